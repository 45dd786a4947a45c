/*
 * Checks presets, preset lists, preset pointers and multi presets, mostly by sending an object
 * through a stored form and reading back names, flags and values. Lists and presets go through
 * both an attribute tree and an object archive, and the two forms do not keep the same things. The
 * pointer tests rest on shared state: a global registry of pointers, which must return to its
 * earlier count after each test, and the update handler, which holds deferred changes until it is
 * told to deliver them. Objects are reference counted, so many checks are counts of holders.
 */
#include "components/fpreset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/updatehandler.h"
#include "components/fpresetpointer.h"
#include "containers/cmstring.h"
#include "containers/fattributes.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "presethelpers.h"
#include "storage/fnewarchive.h"

using namespace Kestrovan;
using KestrovanTest::nameAt;
using KestrovanTest::settings;
using KestrovanTest::valueOf;

namespace {

// Writes the object with an object archive and reads it back.
template <class T>
Held<T> throughArchive(T& object) {
    Held<FMemoryStream> stream(new FMemoryStream);
    {
        // The writer lives in its own block so that it is gone before the stream is rewound and
        // read.
        FNewArchive writer(stream.get(), FArchive::kWriting);
        EXPECT_TRUE(writer.storeObject(&object, true));
    }
    stream->rewind();
    FNewArchive reader(stream.get(), FArchive::kReading);
    // The archive is asked for T's own class name, which is what the unchecked cast below relies
    // on. The Held takes over the reference that comes with the loaded object.
    CmObject* read = reader.loadObject(T::kClassName, true);
    EXPECT_EQ(0, reader.getError());
    return Held<T>(static_cast<T*>(read));
}

// --- FPreset ----------------------------------------------------------------------

TEST(FPreset, AttributesCarryNameObjectAndFlags) {
    struct Case {
        uint32 flags;
        bool noModify;
        bool unrenamed;
    };
    // The tree stores the flags by their absence: bit 1 clear writes "No Modify", bit 2 clear
    // writes "Unrenamed". With flags 2, for example, only "No Modify" is there, and reading it
    // back must give 2 again.
    for (Case c :
         {Case{0, true, true}, Case{1, false, true}, Case{2, true, false}, Case{3, false, false}}) {
        Held<FPreset> preset(new FPreset(settings(7), u"Bass"));
        preset->setFlags(c.flags);
        Held<FAttributes> tree(new FAttributes);
        ASSERT_TRUE(preset->saveAttributes(*tree));
        EXPECT_EQ(c.noModify, tree->contains("No Modify")) << c.flags;
        EXPECT_EQ(c.unrenamed, tree->contains("Unrenamed")) << c.flags;

        Held<FPreset> read(new FPreset);
        ASSERT_TRUE(read->loadAttributes(*tree));
        EXPECT_EQ(c.flags, read->getFlags());
        EXPECT_EQ(std::u16string(u"Bass"),
                  std::u16string(const_cast<FString&>(read->getName()).chars16()));
        EXPECT_EQ(7, valueOf(read->getObject()));
    }
}

// Because both entries are negative, a tree with neither reads as both bits set, 1 + 2 = 3. The
// missing object is no failure: the load succeeds and the object stays null.
TEST(FPreset, ATreeWithoutFlagEntriesGivesAModifiableRenamedPreset) {
    Held<FAttributes> tree(new FAttributes);
    tree->setString16("Name", u"Lead", true);
    Held<FPreset> preset(new FPreset);
    ASSERT_TRUE(preset->loadAttributes(*tree));
    EXPECT_EQ(3u, preset->getFlags());
    EXPECT_EQ(nullptr, preset->getObject());
}

TEST(FPreset, ArchiveFormKeepsEverythingAndOldClassNameReads) {
    FPreset preset(settings(9), u"Pad");
    preset.setFlags(2);
    Held<FPreset> read = throughArchive(preset);
    ASSERT_TRUE(read);
    EXPECT_EQ(2u, read->getFlags());
    EXPECT_EQ(0, read->compare(&preset));
    EXPECT_EQ(9, valueOf(read->getObject()));

    // The factory must keep answering to the names with the double P, and what it makes must
    // report the present class name.
    Held<FObject> old(ClassFactory::instance()->createByName("PPreset"));
    ASSERT_TRUE(old);
    EXPECT_TRUE(old->isOfClass("FPreset", false));
    Held<FObject> oldList(ClassFactory::instance()->createByName("PPresetList"));
    ASSERT_TRUE(oldList);
    EXPECT_TRUE(oldList->isOfClass("FPresetList", false));
}

TEST(FPreset, ACopySharesTheObject) {
    FPreset preset(settings(1), u"A");
    Held<FPreset> copy(preset.clone());
    EXPECT_EQ(preset.getObject(), copy->getObject());
    // One reference for each of the two presets. The constructor therefore takes over the
    // reference settings() returns instead of adding its own, and the clone adds one.
    EXPECT_EQ(2, preset.getObject()->getReferenceCount());
}

// --- FPresetList ------------------------------------------------------------------

TEST(FPresetList, AddPresetAppendsOrInserts) {
    FPresetList list(u"Synth");
    // The result is the index the preset got, and -1 as position means the end. A preset may have
    // no object, as "Two" shows.
    EXPECT_EQ(0, list.addPreset(settings(1), u"One", true, -1));
    EXPECT_EQ(1, list.addPreset(nullptr, u"Two", false, -1));
    EXPECT_EQ(0, list.addPreset(settings(3), u"Zero", true, 0));
    EXPECT_EQ(u"Zero", nameAt(list, 0));
    EXPECT_EQ(u"One", nameAt(list, 1));
    // With three presets in the list, position 9 lies past the end: the add is refused with -1 and
    // the count stays at 3.
    EXPECT_EQ(-1, list.addPreset(settings(4), u"Far", true, 9));
    EXPECT_EQ(3, list.countPresets());
    // Indexes run from 0 to 2 here, so 3 and -1 are the nearest ones outside on either side. Both
    // give null.
    EXPECT_EQ(nullptr, list.getPresetName(3));
    EXPECT_EQ(nullptr, list.getPresetObject(-1));
}

TEST(FPresetList, FixedPresetsAreNeitherRenamedNorRemoved) {
    FPresetList list(u"Synth");
    list.addPreset(settings(1), u"User", true, -1);
    list.addPreset(settings(2), u"Factory", false, -1);
    EXPECT_FALSE(list.renamePreset(1, u"Mine"));
    EXPECT_FALSE(list.removePreset(1));
    // Adding a preset with a name does not count as a rename; only renamePreset sets the mark, and
    // clearPresetNameChanged takes it off.
    EXPECT_FALSE(list.isPresetNameChanged(0));
    EXPECT_TRUE(list.renamePreset(0, u"Mine"));
    EXPECT_TRUE(list.isPresetNameChanged(0));
    list.clearPresetNameChanged(0);
    EXPECT_FALSE(list.isPresetNameChanged(0));
    // The result tells whether anything was removed, so the second call, with no fixed preset
    // left, gives false.
    EXPECT_TRUE(list.removeFixedPresets());
    EXPECT_FALSE(list.removeFixedPresets());
    ASSERT_EQ(1, list.countPresets());
    EXPECT_EQ(u"Mine", nameAt(list, 0));
    EXPECT_TRUE(list.removePreset(0));
    EXPECT_EQ(0, list.countPresets());
}

TEST(FPresetList, AttributesKeepUserPresetsAndSubLists) {
    FPresetList list(u"Synth");
    list.addPreset(settings(1), u"User", true, -1);
    list.addPreset(settings(2), u"Factory", false, -1);
    // A user preset without an object. It is left out of the stored form just as the fixed one is,
    // so one of the three presets comes back.
    list.addPreset(nullptr, u"Empty", true, -1);
    FPresetList* sub = list.addSubList(u"Drums");
    sub->addPreset(settings(5), u"Kick", true, -1);
    list.addSubList(u"Nothing");

    Held<FAttributes> tree(new FAttributes);
    ASSERT_TRUE(list.saveAttributes(*tree));
    Held<FPresetList> read(new FPresetList);
    ASSERT_TRUE(read->loadAttributes(*tree));
    EXPECT_TRUE(read->hasID(ConstString(u"Synth")));
    ASSERT_EQ(1, read->countPresets());
    EXPECT_EQ(u"User", nameAt(*read, 0));
    EXPECT_EQ(1, valueOf(read->getPresetObject(0)));
    // A sub-list with nothing to store is left out.
    ASSERT_EQ(1, read->countSubLists());
    FPresetList* drums = read->findSubList(u"Drums");
    ASSERT_NE(nullptr, drums);
    EXPECT_EQ(5, valueOf(drums->getPresetObject(0)));
    // Sub-lists are found by exact name; a different case does not match.
    EXPECT_EQ(nullptr, read->findSubList(u"drums"));

    // Only fixed presets: the ID alone, and false.
    FPresetList fixed(u"Fixed");
    fixed.addPreset(settings(1), u"F", false, -1);
    Held<FAttributes> fixedTree(new FAttributes);
    EXPECT_FALSE(fixed.saveAttributes(*fixedTree));
    EXPECT_TRUE(fixedTree->contains("ID"));
    EXPECT_FALSE(fixedTree->contains("Presets"));

    // Loading from a tree without an ID fails, and it also empties the list: the preset read above
    // is gone afterwards.
    Held<FAttributes> noID(new FAttributes);
    EXPECT_FALSE(read->loadAttributes(*noID));
    EXPECT_EQ(0, read->countPresets());
}

// Unlike the attribute form, the archive form drops the sub-lists as well as the fixed presets.
// Code that needs the sub-lists back has to store the attributes.
TEST(FPresetList, ArchiveFormKeepsUserPresetsOnly) {
    FPresetList list(u"Synth");
    list.addPreset(settings(1), u"User", true, -1);
    list.addPreset(settings(2), u"Factory", false, -1);
    list.addSubList(u"Sub")->addPreset(settings(3), u"S", true, -1);
    Held<FPresetList> read = throughArchive(list);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->hasID(ConstString(u"Synth")));
    ASSERT_EQ(1, read->countPresets());
    EXPECT_EQ(u"User", nameAt(*read, 0));
    EXPECT_EQ(0, read->countSubLists());
}

TEST(FPresetList, MergeMovesPresetsAndSubLists) {
    FPresetList target(u"T");
    target.addPreset(settings(1), u"Same", true, -1);
    target.addSubList(u"A")->addPreset(settings(2), u"A1", true, -1);
    // Made with new so that the test can drop it right after the merge. What the target took over
    // must outlive the source.
    auto* source = new FPresetList(u"S");
    source->addPreset(settings(3), u"Same", true, -1);
    source->addSubList(u"A")->addPreset(settings(4), u"A2", true, -1);
    source->addSubList(u"B")->addPreset(settings(5), u"B1", true, -1);

    target.merge(source);
    source->dropReference();
    // Equal names are not detected: both stay.
    ASSERT_EQ(2, target.countPresets());
    EXPECT_EQ(3, valueOf(target.getPresetObject(1)));
    ASSERT_EQ(2, target.countSubLists());
    // Sub-lists, unlike presets, are matched by name: "A" exists on both sides, so its presets are
    // joined, 1 + 1 = 2, while "B" is new to the target and comes over whole.
    EXPECT_EQ(2, target.findSubList(u"A")->countPresets());
    ASSERT_NE(nullptr, target.findSubList(u"B"));
    EXPECT_EQ(5, valueOf(target.findSubList(u"B")->getPresetObject(0)));
}

TEST(FPresetList, CloneCopiesPresetsAndSubLists) {
    FPresetList list(u"L");
    list.addPreset(settings(1), u"P", true, -1);
    list.addSubList(u"S");
    Held<FPresetList> copy(list.clone());
    EXPECT_EQ(1, copy->countPresets());
    EXPECT_EQ(1, copy->countSubLists());
    // The copy has preset entries of its own, so renaming one leaves the other alone, but both
    // entries share one settings object.
    EXPECT_NE(list.getPresets().at(0), copy->getPresets().at(0));
    EXPECT_EQ(list.getPresetObject(0), copy->getPresetObject(0));
}

// --- Pointers and multi presets ---------------------------------------------------

// Records what it is told.
class Client : public CmObject {
public:
    void objectUpdated(CmObject* changed, int32 message) override {
        heard.push_back(changed);
        messages.push_back(message);
    }
    // Plain pointers without a reference, meant for comparing with objects a test still holds.
    // Each entry belongs to the message at the same index.
    std::vector<CmObject*> heard;
    std::vector<int32> messages;
};

class FPresetPointerTest : public ::testing::Test {
protected:
    // Asks for the update handler before any pointer is made, so that it exists by the time a
    // change is signalled.
    void SetUp() override { UpdateHandler::instance(); }
    // Runs after the test's own variables are destroyed. Delivering what is still deferred keeps
    // it out of the next test, and the count then shows whether a pointer was left in the
    // registry.
    void TearDown() override {
        UpdateHandler::instance()->deliverDeferredChanges(nullptr);
        EXPECT_EQ(before, FPresetPointerList::registry().getCount());
    }
    // Taken when the fixture is built. The registry is global, so tests compare with this number
    // and not with zero.
    int32 before = FPresetPointerList::registry().getCount();
};

TEST_F(FPresetPointerTest, TheRegistryWatchesEachTargetOnce) {
    Held<CmString> target(new CmString(u"t"));
    Client first, second;
    auto* a = new FPresetPointer(target.get(), &first);
    auto* b = new FPresetPointer(target.get(), &second);
    EXPECT_EQ(before + 2, FPresetPointerList::registry().getCount());
    target->signalChange(5);
    // Exactly one message each. If the registry watched the target once per pointer, two pointers
    // on one target would bring every change twice.
    EXPECT_EQ(std::vector<int32>{5}, first.messages);
    EXPECT_EQ(std::vector<int32>{5}, second.messages);

    // Dropping one of two pointers must not end the watch on the target, as the other still needs
    // it. Only its own client falls silent.
    a->dropReference();
    target->signalChange(6);
    EXPECT_EQ(2u, second.messages.size());
    EXPECT_EQ(1u, first.messages.size());
    b->dropReference();
    target->signalChange(7);
    EXPECT_EQ(2u, second.messages.size());
    // Just the Held is left: neither the pointers nor the registry keep a reference to the target.
    EXPECT_EQ(1, target->getReferenceCount());
}

TEST_F(FPresetPointerTest, ReplaceTellsEveryClientButTheExcludedOne) {
    Held<CmString> old(new CmString(u"old"));
    Held<CmString> fresh(new CmString(u"new"));
    Client first, second;
    Held<FPresetPointer> a(new FPresetPointer(old.get(), &first));
    Held<FPresetPointer> b(new FPresetPointer(old.get(), &second));
    // Called on one pointer, the change reaches all pointers to the old target, so b moves to the
    // new one too. The excluded client is the one that asked and needs no telling.
    a->replaceTarget(fresh.get(), &first);
    EXPECT_EQ(fresh.get(), a->getTarget());
    EXPECT_EQ(fresh.get(), b->getTarget());
    EXPECT_TRUE(first.heard.empty());
    ASSERT_EQ(1u, second.heard.size());
    EXPECT_EQ(fresh.get(), second.heard[0]);
    EXPECT_EQ(1, old->getReferenceCount());
    // One reference for the Held and one for each of the two pointers; the old target is back to
    // its Held alone.
    EXPECT_EQ(3, fresh->getReferenceCount());
    // The registry now hears the new target.
    fresh->signalChange(9);
    EXPECT_EQ(9, first.messages.back());
}

TEST_F(FPresetPointerTest, MultiPresetReportsOneDeferredChange) {
    auto* multi = new FMultiPreset;
    Held<CmString> part(new CmString(u"p"));
    // addPointer takes over a reference, as the calls with fresh settings below show. The Held
    // needs its own, so one is added first.
    part->addReference();
    multi->addPointer(part.get());
    Client watcher;
    Held<FPresetPointer> toMulti(new FPresetPointer(multi, &watcher));
    part->signalChange(3);
    part->signalChange(4);
    // Two changes of the same element are noted as one changed object, and the watcher hears
    // nothing yet.
    EXPECT_EQ(1, multi->getChangedObjects().getCount());
    UpdateHandler::instance()->deliverDeferredChanges(nullptr);
    EXPECT_EQ(0, multi->getChangedObjects().getCount());
    // Delivery turns the messages 3 and 4 into a single message 1 from the multi preset and
    // empties the list of changed objects.
    EXPECT_EQ(std::vector<int32>{1}, watcher.messages);
    toMulti.reset();
    multi->dropReference();
}

TEST_F(FPresetPointerTest, MultiPresetStoresItsTargets) {
    FMultiPreset live;
    live.addPointer(settings(1));
    live.addPointer(settings(2));
    Held<FMultiPreset> read = throughArchive(live);
    ASSERT_TRUE(read);
    // What comes from an archive is a live multi preset, while clone() below gives a copy.
    // Recalling depends on this difference.
    EXPECT_FALSE(read->isCopy());
    EXPECT_EQ(2, valueOf(read->getElementTarget(1)));

    Held<FAttributes> tree(new FAttributes);
    ASSERT_TRUE(live.saveAttributes(*tree));
    Held<FMultiPreset> fromTree(new FMultiPreset);
    ASSERT_TRUE(fromTree->loadAttributes(*tree));
    EXPECT_EQ(1, valueOf(fromTree->getElementTarget(0)));
    Held<FAttributes> empty(new FAttributes);
    EXPECT_FALSE(fromTree->loadAttributes(*empty));

    // A copy is a snapshot that equals its source element by element.
    Held<FMultiPreset> snapshot(live.clone());
    EXPECT_TRUE(snapshot->isCopy());
    // Cloning a snapshot must keep its elements, not only cloning a live multi preset.
    Held<FMultiPreset> again(snapshot->clone());
    EXPECT_EQ(2, again->getElements().getCount());
    EXPECT_TRUE(FMultiPreset().isEqual(Held<FMultiPreset>(new FMultiPreset).get()));
}

TEST_F(FPresetPointerTest, RecallingAMultiPresetReplacesItsTargets) {
    FMultiPreset live;
    live.addPointer(settings(1));
    Client elementClient, multiClient;
    // Points at the same object as the multi preset's first element, so it shows whether a recall
    // also reaches pointers outside the multi preset.
    Held<FPresetPointer> toElement(new FPresetPointer(live.getElementTarget(0), &elementClient));
    Held<FPresetPointer> toMulti(new FPresetPointer(&live, &multiClient));

    FMultiPreset stored;
    stored.addPointer(settings(8));
    Held<FMultiPreset> snapshot(stored.clone());
    // The pointer does not move to the snapshot. The live multi preset stays its target, and the
    // snapshot's elements replace the live ones, here 1 by 8, which is why the client is told of
    // the live object.
    toMulti->replaceTarget(snapshot.get(), nullptr);
    EXPECT_EQ(8, valueOf(live.getElementTarget(0)));
    EXPECT_EQ(8, valueOf(toElement->getTarget()));
    EXPECT_EQ(1u, elementClient.heard.size());
    ASSERT_EQ(1u, multiClient.heard.size());
    EXPECT_EQ(&live, multiClient.heard[0]);
    // Lets go of the multi preset, which lives on the stack, before it is destroyed.
    toMulti.reset();
}

}  // namespace
