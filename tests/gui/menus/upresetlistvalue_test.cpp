// The preset list value: the flat index over a tree of lists and hooks, its
// texts, recalls through a state store and into a watched object, storing
// with the name checks (overwrite, read only, name callback, failing adds,
// folder lists), rename, remove, copies and the controller hook's actions.
#include "gui/menus/upresetlistvalue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/classfactory.h"
#include "components/ffilepresetlist.h"
#include "components/fmessage.h"
#include "containers/cmstring.h"
#include "containers/iptr.h"
#include "gui/menus/upresetcontrollerhook.h"
#include "gui/values/valuetesting.h"
#include "storage/fnpath.h"
#include "support/presetdoubles.h"
#include "support/scripteddialogs.h"
#include "support/temporaryfolder.h"

using namespace Kestrovan;
using KestrovanTest::FailingPresetList;
using KestrovanTest::NumberedObject;
using KestrovanTest::RecordingPresetHook;
using KestrovanTest::RecordingPresetStorage;
using KestrovanTest::RegisteredHookLists;
using KestrovanTest::ScriptedDialogs;
using KestrovanTest::ValueWatcher;

namespace {

std::u16string textOf(UValue* value) {
    String text;
    value->toString(text);
    return text.chars16();
}

// The value's text at an index, without recalling anything.
std::u16string textAt(UValue* value, int32 index) {
    // With notification off, setValue stores the index without a recall. The old index is put back
    // before notification returns; the other way round, restoring it would recall a preset.
    const int32 kept = value->getValue();
    value->enableNotification(false);
    value->setValue(index);
    std::u16string text = textOf(value);
    value->setValue(kept);
    value->enableNotification(true);
    return text;
}

// A tree with a numbered attribute tree per preset:
//   root: A(1) ""(2) C(3, read only); Folder: B(4) D(5); Other: E(6);
//   Other/Deep: F(7). Flat indexes 0-2, 3-4, 5, 6.
FAttributes* numbered(int64 number) {
    // The new tree's reference passes to the caller, who hands it on to addPreset or puts it in a
    // holder.
    FAttributes* tree = FAttributes::newTree();
    tree->setInt64("Number", number);
    return tree;
}

void buildTree(FPresetList& root) {
    root.addPreset(numbered(1), u"A", true, -1);
    // The empty name is deliberate: such a preset is shown by a text made from its position,
    // "Preset 2" for inner index 1.
    root.addPreset(numbered(2), u"", true, -1);
    // The third argument says whether the preset may be changed; false makes C the read-only one.
    root.addPreset(numbered(3), u"C", false, -1);
    FPresetList* folder = root.addSubList(u"Folder");
    folder->addPreset(numbered(4), u"B", true, -1);
    folder->addPreset(numbered(5), u"D", true, -1);
    FPresetList* other = root.addSubList(u"Other");
    other->addPreset(numbered(6), u"E", true, -1);
    other->addSubList(u"Deep")->addPreset(numbered(7), u"F", true, -1);
}

std::vector<std::u16string> namesOf(FPresetList& list) {
    std::vector<std::u16string> names;
    for (int32 i = 0; i < list.countPresets(); i++) names.push_back(list.getPresetName(i));
    return names;
}

// Gives -1 when the preset has no object or one that is not an attribute tree. The object is used
// as borrowed, which suits the lists in memory but not a folder list, whose objects come with a
// reference to drop.
int64 numberOf(FPresetList& list, int32 index) {
    int64 number = -1;
    CmObject* object = list.getPresetObject(index);
    if (object && object->isOfClass(FAttributes::kClassName, true))
        static_cast<FAttributes*>(object)->getInt64("Number", number);
    return number;
}

// Each test gets a fresh tree, storage and dialog script. The value points at the owner, the list
// and the storage, so it is declared after them and goes away first.
class PresetListValueTest : public ::testing::Test {
protected:
    void SetUp() override { buildTree(*root); }
    // A value over the tree with the storage, watched for its changes.
    UPresetListValue* makeValue() {
        // The watcher is made right after the value, so it hears changes from the first choice on
        // but nothing from the construction.
        value.reset(new UPresetListValue(&owner, root.get(), &storage));
        watcher = std::make_unique<ValueWatcher>(value.get());
        return value.get();
    }
    // Changes are delivered late, so they are flushed first. Clearing the list afterwards makes
    // each call return just what came since the previous one, as "1:" followed by the value's
    // index.
    std::vector<std::string> heard() {
        KestrovanTest::deliverChanges();
        std::vector<std::string> changes = watcher->heard;
        watcher->heard.clear();
        return changes;
    }
    void TearDown() override {
        // The watcher refers to the value and therefore has to go before it.
        watcher.reset();
        value.reset();
    }

    Held<FailingPresetList> root{new FailingPresetList(u"Root")};
    CmObject owner;
    RecordingPresetStorage storage;
    ScriptedDialogs dialogs;
    Held<UPresetListValue> value;
    std::unique_ptr<ValueWatcher> watcher;
};

TEST_F(PresetListValueTest, FlatIndexWalksSubListsBreadthFirst) {
    UPresetListValue* presets = makeValue();
    EXPECT_EQ(presets->getPresetCount(), 7);
    // The range starts at -1, the state in which no preset is chosen; the top is the count less
    // one, 7 - 1 = 6.
    EXPECT_EQ(presets->getMin(), -1);
    EXPECT_EQ(presets->getMax(), 6);
    EXPECT_EQ(textOf(presets), u"-");
    // Each row gives the flat index, the text shown, the list that holds the preset and the index
    // inside that list. Presets of the root have no prefix, and Deep shows just its own name, not
    // "Other".
    const struct {
        int32 index;
        const char16* text;
        const char16* list;
        int32 inner;
    } cases[] = {{0, u"A", u"Root", 0},
                 {1, u"Preset 2", u"Root", 1},
                 {2, u"C", u"Root", 2},
                 {3, u"Folder - B", u"Folder", 0},
                 {4, u"Folder - D", u"Folder", 1},
                 {5, u"Other - E", u"Other", 0},
                 {6, u"Deep - F", u"Deep", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(textAt(presets, c.index), c.text);
        // The index goes in flat and comes out relative to the list found: 4 becomes 1 in Folder,
        // and Folder's base index is 4 - 1 = 3.
        int32 inner = c.index;
        FPresetList* holder = nullptr;
        ASSERT_TRUE(presets->locate(inner, holder));
        EXPECT_EQ(std::u16string(String(holder->getID()).chars16()), c.list);
        EXPECT_EQ(inner, c.inner);
        EXPECT_EQ(presets->getBaseIndex(holder), c.index - c.inner);
    }
    // Seven presets end at index 6, so 7 is the first index that no list holds.
    int32 outside = 7;
    FPresetList* holder = nullptr;
    EXPECT_FALSE(presets->locate(outside, holder));
    // A list outside the tree has no base index, which is reported as -1.
    FPresetList stranger(u"Stranger");
    EXPECT_EQ(presets->getBaseIndex(&stranger), -1);
}

TEST_F(PresetListValueTest, EmptyListShowsTheNoneText) {
    Held<FPresetList> empty(new FPresetList(u"Empty"));
    Held<UPresetListValue> presets(new UPresetListValue(&owner, empty.get(), &storage));
    EXPECT_EQ(presets->getMin(), -1);
    EXPECT_EQ(presets->getMax(), -1);
    EXPECT_EQ(textOf(presets.get()), u"-");
    presets->setNoneText(u"(none)");
    EXPECT_EQ(textOf(presets.get()), u"(none)");
    // The top of the range is -1 for an empty list, so 3 is pulled down to -1 and nothing is
    // recalled.
    presets->setValue(3);
    EXPECT_EQ(presets->getValue(), -1);
    EXPECT_TRUE(storage.restored.empty());
    EXPECT_FALSE(presets->canModifyCurrent());
    EXPECT_FALSE(presets->removeCurrentPreset());
    EXPECT_FALSE(presets->renameCurrentPreset());
}

TEST_F(PresetListValueTest, ChoosingRecallsThroughTheStoreAndSignalsOnlyANewIndex) {
    UPresetListValue* presets = makeValue();
    // Flat index 3 is Folder's B, whose tree carries the number 4; that number is what the storage
    // sees.
    presets->setValue(3);
    EXPECT_EQ(storage.restored, (std::vector<int64>{4}));
    EXPECT_EQ(heard(), (std::vector<std::string>{"1:3"}));
    // Choosing the same index again recalls the preset once more, which brings back its state
    // after edits, but is no change to signal.
    presets->setValue(3);
    EXPECT_EQ(storage.restored, (std::vector<int64>{4, 4}));
    EXPECT_TRUE(heard().empty());

    FMessage select("MenuSelect");
    // The tag of the menu message is taken as the flat index; 6 is Deep's F with the number 7.
    select.setInt("Tag", 6);
    EXPECT_EQ(presets->handleMessage(select), 1);
    EXPECT_EQ(presets->getValue(), 6);
    EXPECT_EQ(storage.restored.back(), 7);
    FMessage other("Something");
    EXPECT_EQ(presets->handleMessage(other), 1);

    // With notification off only the index is stored (the option menus
    // walk the states so).
    presets->enableNotification(false);
    // The -1 state drops out of the range while notification is off, so a menu that walks the
    // states does not list it.
    EXPECT_EQ(presets->getMin(), 0);
    presets->setValue(0);
    presets->enableNotification(true);
    EXPECT_EQ(presets->getValue(), 0);
    // Still the three recalls from above, 4, 4 and 7: the silent choice of 0 added none.
    EXPECT_EQ(storage.restored.size(), 3u);
}

TEST_F(PresetListValueTest, PresetWithoutObjectIsReportedAndCleared) {
    // Broken becomes the root's fourth preset and takes flat index 3, which moves Folder's B on to
    // 4.
    root->addPreset(nullptr, u"Broken", true, -1);
    UPresetListValue* presets = makeValue();
    presets->setValue(1);
    // Throws away the change from choosing index 1, so that the check at the end sees what the
    // broken preset caused.
    heard();
    dialogs.alertAnswers = {1};
    presets->setValue(3);
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].text, u"Preset is invalid!");
    EXPECT_EQ(dialogs.alerts[0].button1, u"OK");
    EXPECT_EQ(presets->getValue(), -1);
    // The value does not stay on the broken preset nor return to 1; the last thing watchers hear
    // is that nothing is chosen.
    EXPECT_EQ(heard().back(), "1:-1");
}

TEST_F(PresetListValueTest, HookEntriesFollowThePresets) {
    Held<FPresetList> five(new FPresetList(u"Five"));
    for (int64 i = 0; i < 5; i++) five->addPreset(numbered(i), u"P", true, -1);
    Held<RecordingPresetHook> hook(new RecordingPresetHook);
    {
        // The hooks have to be registered before the value is made, because the value gets its
        // hook list during construction.
        RegisteredHookLists lists({static_cast<IPresetValueHook*>(hook.get())});
        Held<UPresetListValue> presets(new UPresetListValue(&owner, five.get(), &storage));
        ASSERT_EQ(lists.made.size(), 1u);
        // Five presets take 0 to 4, the separator takes 5 and the three actions take 6 to 8.
        EXPECT_EQ(presets->getMax(), 8);
        EXPECT_EQ(textAt(presets.get(), 5), u"~-~");
        EXPECT_EQ(textAt(presets.get(), 6), u"A");
        EXPECT_EQ(textAt(presets.get(), 8), u"C");
        // The separator can be chosen but runs no action.
        presets->setValue(5);
        EXPECT_TRUE(hook->performed.empty());
        presets->setValue(7);
        // Index 7 lies one past the first action at 6, so the hook is asked for action 1, with the
        // value's own owner and storage.
        EXPECT_EQ(hook->performed, (std::vector<int32>{1}));
        EXPECT_EQ(hook->lastOwner, &owner);
        EXPECT_EQ(hook->lastStorage, &storage);
        // An action is not a preset, so nothing remains chosen after it has run.
        EXPECT_EQ(presets->getValue(), -1);

        // A copy keeps the same hooks in a list of its own; each value
        // empties only its own list.
        Held<UPresetListValue> copy(presets->clone());
        ASSERT_EQ(lists.made.size(), 2u);
        EXPECT_EQ(copy->getMax(), 8);
        // One reference is the test's own and one belongs to each of the two hook lists. Dropping
        // the first value has to release exactly one of them.
        EXPECT_EQ(hook->getReferenceCount(), 3);
        presets.reset();
        EXPECT_EQ(hook->getReferenceCount(), 2);
        // The copy still reaches the hook after the original is gone: 8 - 6 = 2.
        copy->setValue(8);
        EXPECT_EQ(hook->performed.back(), 2);
    }
    EXPECT_EQ(hook->getReferenceCount(), 1);
}

TEST_F(PresetListValueTest, WatchedObjectIsFoundRecalledAndFollowed) {
    Held<FPresetList> objects(new FPresetList(u"Objects"));
    for (int32 i = 0; i < 3; i++) objects->addPreset(new NumberedObject(10 + i), u"N", true, -1);
    Held<NumberedObject> watched(new NumberedObject(11));
    // The int16 argument picks the constructor for a watched object. With 0, the presets are
    // objects of the watched kind, and the current index is found by comparing: 11 equals the
    // second of 10, 11 and 12.
    Held<UPresetListValue> presets(new UPresetListValue(watched.get(), objects.get(), int16(0)));
    EXPECT_EQ(presets->getValue(), 1);
    EXPECT_EQ(presets->getWatchedObject(), watched.get());

    // The value's own pointer takes a copy of the preset's object; another
    // pointer to the object it watched keeps that object.
    FPresetPointer other(watched.get(), nullptr);
    // A recall replaces the object behind the value's pointer. The new object is neither the old
    // one nor the list's own, so later edits cannot reach into the preset.
    presets->setValue(2);
    auto* recalled = static_cast<NumberedObject*>(presets->getWatchedObject());
    ASSERT_NE(recalled, watched.get());
    EXPECT_EQ(recalled->number, 12);
    EXPECT_NE(recalled, objects->getPresetObject(2));
    EXPECT_EQ(other.getTarget(), watched.get());
    EXPECT_EQ(presets->getValue(), 2);

    // A change of the watched object looks it up again.
    recalled->number = 10;
    recalled->signalChange(1);
    KestrovanTest::deliverChanges();
    EXPECT_EQ(presets->getValue(), 0);
    // No preset carries 99, so the value falls back to -1.
    recalled->number = 99;
    recalled->signalChange(1);
    KestrovanTest::deliverChanges();
    EXPECT_EQ(presets->getValue(), -1);
}

TEST_F(PresetListValueTest, AttributeModeLoadsAndStoresTheWatchedObject) {
    Held<FPresetList> trees(new FPresetList(u"Trees"));
    trees->addPreset(numbered(42), u"Answer", true, -1);
    Held<NumberedObject> watched(new NumberedObject(5));
    // With 1, the presets are attribute trees: a recall loads the tree into the watched object,
    // which stays the same object, and a store saves the object into a new tree.
    Held<UPresetListValue> presets(new UPresetListValue(watched.get(), trees.get(), int16(1)));
    // The watched object holds 5 and the single preset 42, so nothing is current at first.
    EXPECT_EQ(presets->getValue(), -1);
    presets->setValue(0);
    EXPECT_EQ(watched->number, 42);
    EXPECT_EQ(presets->getWatchedObject(), watched.get());

    watched->number = 7;
    dialogs.names = {u"Seven"};
    EXPECT_TRUE(presets->storePreset(nullptr));
    // The new preset is added behind "Answer" and becomes current at index 1.
    EXPECT_EQ(presets->getValue(), 1);
    EXPECT_EQ(numberOf(*trees, 1), 7);
}

TEST_F(PresetListValueTest, StoreAsksForANameAndMakesTheNewPresetCurrent) {
    UPresetListValue* presets = makeValue();
    presets->setValue(3);
    heard();
    dialogs.names = {u"New"};
    EXPECT_TRUE(presets->storePreset(nullptr));
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0].title, u"Type In Preset Name");
    EXPECT_EQ(dialogs.questions[0].prompt, u"Name");
    // The current preset's own name is offered, without the "Folder - " that its text shows.
    EXPECT_EQ(dialogs.questions[0].initial, u"B");
    EXPECT_EQ(storage.owners, (std::vector<CmObject*>{&owner}));
    // Into the current preset's sub-list.
    FPresetList* folder = root->getSubList(0);
    EXPECT_EQ(namesOf(*folder), (std::vector<std::u16string>{u"B", u"D", u"New"}));
    // Inner index 2 in Folder plus Folder's base index 3 gives 5, which was the index of E before
    // the store.
    EXPECT_EQ(presets->getValue(), 5);
    EXPECT_EQ(heard(), (std::vector<std::string>{"1:5"}));

    // A read-only current preset gives no default name; a title replaces
    // the standard one; a cancel stores nothing.
    presets->enableNotification(false);
    presets->setValue(2);
    presets->enableNotification(true);
    dialogs.names = {ScriptedDialogs::cancelName()};
    EXPECT_FALSE(presets->storePreset(u"Save Theme"));
    EXPECT_EQ(dialogs.questions[1].title, u"Save Theme");
    EXPECT_EQ(dialogs.questions[1].initial, u"");
    EXPECT_EQ(root->countPresets(), 3);

    // The state is made before the name is asked, so a storage that fails ends the store without a
    // third question; "Never" is not used.
    storage.failCreate = true;
    dialogs.names = {u"Never"};
    EXPECT_FALSE(presets->storePreset(nullptr));
    EXPECT_EQ(dialogs.questions.size(), 2u);
}

TEST_F(PresetListValueTest, StoreOverAnExistingNameAsksToOverwrite) {
    UPresetListValue* presets = makeValue();
    dialogs.names = {u"A", u"A"};
    // The first store is answered with the second button, Cancel, and the next one with the first,
    // Overwrite.
    dialogs.alertAnswers = {2, 1};
    EXPECT_FALSE(presets->storePreset(nullptr));
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].text,
              u"There already is a preset named\n\"A\"!\nDo you want to overwrite it?");
    EXPECT_EQ(dialogs.alerts[0].button1, u"Overwrite");
    EXPECT_EQ(dialogs.alerts[0].button2, u"Cancel");
    EXPECT_EQ(numberOf(*root, 0), 1);

    EXPECT_TRUE(presets->storePreset(nullptr));
    EXPECT_EQ(namesOf(*root), (std::vector<std::u16string>{u"A", u"", u"C"}));
    // The storage numbers its states, and the cancelled store had already made the first. The
    // overwriting one is therefore 2, in A's old place at the front.
    EXPECT_EQ(numberOf(*root, 0), 2);
    EXPECT_EQ(presets->getValue(), 0);
}

TEST_F(PresetListValueTest, FailedAddKeepsThePresetItWouldReplace) {
    UPresetListValue* presets = makeValue();
    // Nothing is current, so the store goes into the root, the list that refuses to add.
    root->failAdds = true;
    dialogs.names = {u"A"};
    dialogs.alertAnswers = {1};
    EXPECT_FALSE(presets->storePreset(nullptr));
    // The overwrite was confirmed but the add fails, so A must still be there with its old number
    // 1. Giving up the old preset before the new one is in would lose both.
    EXPECT_EQ(namesOf(*root), (std::vector<std::u16string>{u"A", u"", u"C"}));
    EXPECT_EQ(numberOf(*root, 0), 1);
    EXPECT_EQ(presets->getValue(), -1);
}

TEST_F(PresetListValueTest, ReadOnlyNameAsksAgainOrCancels) {
    UPresetListValue* presets = makeValue();
    dialogs.names = {u"C", u"Fresh"};
    // Answering the alert with its first button leads back to the name question, where "Fresh" is
    // free and gets stored.
    dialogs.alertAnswers = {1};
    EXPECT_TRUE(presets->storePreset(nullptr));
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].text,
              u"There already is a preset named\n\"C\"!\nIt is read only. You can not overwrite "
              u"it!");
    EXPECT_EQ(dialogs.alerts[0].button1, u"OK");
    EXPECT_EQ(dialogs.questions.size(), 2u);
    EXPECT_EQ(namesOf(*root), (std::vector<std::u16string>{u"A", u"", u"C", u"Fresh"}));

    dialogs.names = {u"C", u""};
    // The second store meets the read-only name again and ends without a preset, so the root keeps
    // its four.
    dialogs.alertAnswers = {2};
    EXPECT_FALSE(presets->storePreset(nullptr));
    EXPECT_EQ(root->countPresets(), 4);
}

TEST_F(PresetListValueTest, NameCallbackRefusesExistingNamesWithoutAsking) {
    // Supplies names in place of the dialog. An empty answer returns false, which ends the store
    // like a cancelled question.
    struct Namer : IPresetNameCallback {
        bool getPresetName(CmObject*, String& name) override {
            name = String(answer.c_str());
            return !answer.empty();
        }
        std::u16string answer;
    } namer;
    UPresetListValue* presets = makeValue();
    presets->setNameCallback(&namer);
    namer.answer = u"A";
    // With a callback there is no overwrite question: a taken name just fails the store.
    EXPECT_FALSE(presets->storePreset(nullptr));
    namer.answer = u"Named";
    EXPECT_TRUE(presets->storePreset(nullptr));
    EXPECT_TRUE(dialogs.alerts.empty());
    EXPECT_TRUE(dialogs.questions.empty());
    // "Named" joins the root behind A, the unnamed preset and C, so its index is 3.
    EXPECT_EQ(presets->getValue(), 3);
    namer.answer.clear();
    EXPECT_FALSE(presets->storePreset(nullptr));
}

TEST_F(PresetListValueTest, DeferredStateIsMadeForTheName) {
    // Notes the name when the storage is handed a string object and then lets the recording
    // storage make the state as usual.
    struct NameSeen : RecordingPresetStorage {
        FAttributes* createPresetState(CmObject* named) override {
            if (named && named->isOfClass(CmString::kClassName, true))
                seen.push_back(static_cast<CmString*>(named)->chars16());
            return RecordingPresetStorage::createPresetState(named);
        }
        std::vector<std::u16string> seen;
    } namedStorage;
    // The owner is null, so any object the storage receives must come from the deferred store and
    // not from the value's owner.
    Held<UPresetListValue> presets(new UPresetListValue(nullptr, root.get(), &namedStorage));
    presets->setDeferredState(true);
    dialogs.names = {u"Later"};
    EXPECT_TRUE(presets->storePreset(nullptr));
    EXPECT_EQ(namedStorage.seen, (std::vector<std::u16string>{u"Later"}));
    // One call in all: the state is made once, after the name is known, and not a second time for
    // the owner.
    EXPECT_EQ(namedStorage.owners.size(), 1u);
    EXPECT_EQ(numberOf(*root, 3), 1);

    // Without the flag the state is made before the name is asked.
    presets->setDeferredState(false);
    dialogs.names = {ScriptedDialogs::cancelName()};
    EXPECT_FALSE(presets->storePreset(nullptr));
    // The count rises to 2 although the question was cancelled, as the state came first; it was
    // made for the null owner.
    EXPECT_EQ(namedStorage.owners.size(), 2u);
    EXPECT_EQ(namedStorage.owners.back(), nullptr);
}

TEST_F(PresetListValueTest, RenameChecksTheNewName) {
    UPresetListValue* presets = makeValue();
    presets->setValue(3);
    heard();
    // Keeping the name counts as a success, but raises no alert about the name being taken and
    // signals no change.
    dialogs.names = {u"B"};
    EXPECT_TRUE(presets->renameCurrentPreset());
    EXPECT_TRUE(dialogs.alerts.empty());
    EXPECT_TRUE(heard().empty());

    // A taken name asks again (the read-only alert), the next is taken.
    dialogs.names = {u"D", u"Bee"};
    dialogs.alertAnswers = {1};
    EXPECT_TRUE(presets->renameCurrentPreset());
    EXPECT_EQ(dialogs.questions.back().initial, u"B");
    EXPECT_EQ(namesOf(*root->getSubList(0)), (std::vector<std::u16string>{u"Bee", u"D"}));
    // The index stays 3, yet the rename is signalled because the text shown for it has changed.
    EXPECT_EQ(heard(), (std::vector<std::string>{"1:3"}));

    dialogs.names = {ScriptedDialogs::cancelName()};
    EXPECT_FALSE(presets->renameCurrentPreset());

    // The value's text form renames too.
    presets->fromString(u"Bea");
    EXPECT_EQ(textOf(presets), u"Folder - Bea");

    // A read-only preset is not renamed and nothing is asked.
    presets->setValue(2);
    const size_t asked = dialogs.questions.size();
    EXPECT_FALSE(presets->canModifyCurrent());
    EXPECT_FALSE(presets->renameCurrentPreset());
    EXPECT_EQ(dialogs.questions.size(), asked);
}

TEST_F(PresetListValueTest, RemoveTakesTheCurrentPresetAway) {
    UPresetListValue* presets = makeValue();
    // Flat index 4 is Folder's D, so B has to be the one left over.
    presets->setValue(4);
    heard();
    EXPECT_TRUE(presets->removeCurrentPreset());
    EXPECT_EQ(namesOf(*root->getSubList(0)), (std::vector<std::u16string>{u"B"}));
    EXPECT_EQ(presets->getValue(), -1);
    // After a removal nothing is chosen, rather than whichever preset moved up into the index.
    EXPECT_EQ(heard(), (std::vector<std::string>{"1:-1"}));
    EXPECT_FALSE(presets->removeCurrentPreset());

    // The list keeps a read-only preset.
    presets->setValue(2);
    // The call reports success and clears the choice even though the list refuses, so the result
    // does not prove that the preset is gone; the count of 3 shows that C stayed.
    EXPECT_TRUE(presets->removeCurrentPreset());
    EXPECT_EQ(root->countPresets(), 3);
    EXPECT_EQ(presets->getValue(), -1);
}

TEST_F(PresetListValueTest, FolderListOverwriteReplacesTheFile) {
    KestrovanTest::TemporaryFolder temporary;
    ASSERT_TRUE(temporary.isValid());
    Held<FNPath> folder(new FNPath(ConstString(temporary.path().c_str()), FPath::kFolder));
    // The list takes over the path's reference, hence the release.
    Held<FFilePresetList> files(new FFilePresetList(folder.release(), nullptr));
    ASSERT_EQ(files->addPreset(numbered(1), u"Mine", true, -1), 0);
    Held<UPresetListValue> presets(new UPresetListValue(&owner, files.get(), &storage));
    // A number far from the stored 1 shows whether the new content reached the file.
    storage.next = 50;
    dialogs.names = {u"Mine"};
    dialogs.alertAnswers = {1};
    EXPECT_TRUE(presets->storePreset(nullptr));
    EXPECT_EQ(namesOf(*files), (std::vector<std::u16string>{u"Mine"}));
    EXPECT_EQ(presets->getValue(), 0);
    // A folder list gives its object together with a reference, so it is held here and not read
    // through numberOf.
    Held<CmObject> stored(files->getPresetObject(0));
    ASSERT_TRUE(stored && stored->isOfClass(FAttributes::kClassName, true));
    int64 number = 0;
    static_cast<FAttributes*>(stored.get())->getInt64("Number", number);
    EXPECT_EQ(number, 50);

    // The folder holds one file of the name.
    Held<FFilePresetList> reread(new FFilePresetList(
        new FNPath(ConstString(temporary.path().c_str()), FPath::kFolder), nullptr));
    EXPECT_EQ(namesOf(*reread), (std::vector<std::u16string>{u"Mine"}));

    // A rename the folder refuses (no file name) is no success.
    dialogs.names = {u"a/b"};
    EXPECT_FALSE(presets->renameCurrentPreset());
    EXPECT_EQ(namesOf(*files), (std::vector<std::u16string>{u"Mine"}));
}

// A folder list hands out the object it reads from the chosen preset's file:
// that object itself is recalled, and the list's reference is the value's.
TEST_F(PresetListValueTest, AFolderListRecallsTheObjectReadFromTheChosenFile) {
    KestrovanTest::TemporaryFolder temporary;
    ASSERT_TRUE(temporary.isValid());
    Held<FFilePresetList> files(new FFilePresetList(
        new FNPath(ConstString(temporary.path().c_str()), FPath::kFolder), nullptr));
    ASSERT_GE(files->addPreset(numbered(1), u"One", true, -1), 0);
    ASSERT_GE(files->addPreset(numbered(2), u"Two", true, -1), 0);
    const std::vector<std::u16string> names = namesOf(*files);
    // The test does not rely on the order of the files, so it looks the index up by name. A failed
    // search gives the size of the list, which the next check rejects.
    const int32 two = int32(std::find(names.begin(), names.end(), u"Two") - names.begin());
    ASSERT_LT(two, int32(names.size()));
    // The number 0 is in neither file, so the 2 read at the end can only come from the recall.
    Held<FAttributes> watched(numbered(0));
    Held<UPresetListValue> presets(new UPresetListValue(watched.get(), files.get(), int16(0)));
    presets->setValue(two);
    EXPECT_TRUE(dialogs.alerts.empty());
    EXPECT_EQ(presets->getValue(), two);
    CmObject* recalled = presets->getWatchedObject();
    ASSERT_TRUE(recalled && recalled->isOfClass(FAttributes::kClassName, true));
    EXPECT_NE(recalled, watched.get());
    int64 number = 0;
    EXPECT_TRUE(static_cast<FAttributes*>(recalled)->getInt64("Number", number));
    EXPECT_EQ(number, 2);
    EXPECT_EQ(recalled->getReferenceCount(), 1) << "the list's hand-out, held by the value";
}

TEST_F(PresetListValueTest, CopyKeepsStateAndIsRegisteredByName) {
    UPresetListValue* presets = makeValue();
    presets->setValue(5);
    presets->setNoneText(u"none");
    Held<UPresetListValue> copy(presets->clone());
    EXPECT_EQ(copy->getValue(), 5);
    EXPECT_EQ(copy->getNoneText().chars16(), std::u16string(u"none"));
    EXPECT_EQ(copy->getPresetList(), root.get());
    EXPECT_EQ(copy->getOwner(), &owner);
    EXPECT_EQ(copy->getPresetStorage(), &storage);
    // Dropping the copy must leave the original's list and its chosen preset untouched.
    copy.reset();
    EXPECT_EQ(textOf(presets), u"Other - E");

    // A value can also be made from its class name alone, without owner, list or storage; the
    // check that follows proves that it is a UValue.
    Held<FObject> made(ClassFactory::instance()->createByName("UPresetListValue"));
    ASSERT_TRUE(made);
    EXPECT_TRUE(static_cast<CmObject*>(made.get())->isOfClass("UValue", true));
}

TEST_F(PresetListValueTest, ControllerHookRunsTheValuesOperations) {
    UPresetListValue* presets = makeValue();
    // The hook is bound to the value here, which is why the calls below can pass null for both the
    // owner and the storage.
    Held<UPresetControllerHook> hook(new UPresetControllerHook(presets));
    EXPECT_EQ(hook->getActionCount(), 3);
    EXPECT_EQ(std::u16string(hook->getActionTitle(0)), u"Save Preset...");
    EXPECT_EQ(std::u16string(hook->getActionTitle(1)), u"Remove Preset");
    EXPECT_EQ(std::u16string(hook->getActionTitle(2)), u"Rename Preset");
    EXPECT_EQ(hook->getActionTitle(3), nullptr);
    // The interface comes with a reference of its own, which the holder drops.
    Held<IPresetValueHook> face(
        queryInterface<IPresetValueHook>(static_cast<CmObject*>(hook.get())));
    ASSERT_TRUE(face);

    dialogs.names = {u"Hooked"};
    // Saving makes the new preset current, so the rename and the removal that follow act on it.
    // Removal comes last and brings the root back to three presets.
    EXPECT_EQ(face->performAction(0, nullptr, nullptr), 1);
    EXPECT_EQ(root->countPresets(), 4);
    dialogs.names = {u"Renamed"};
    EXPECT_EQ(face->performAction(2, nullptr, nullptr), 1);
    EXPECT_EQ(namesOf(*root).back(), u"Renamed");
    EXPECT_EQ(face->performAction(1, nullptr, nullptr), 1);
    EXPECT_EQ(root->countPresets(), 3);
    EXPECT_EQ(presets->getValue(), -1);

    // A hook without a value has nothing to work on and answers 0, where a bound one answers 1.
    UPresetControllerHook unbound;
    EXPECT_EQ(unbound.performAction(0, nullptr, nullptr), 0);
}

}  // namespace
