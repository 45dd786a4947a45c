// The command registry and its binding table: registration with keys and
// tables, refusals, removal, renaming, defaults, pending bindings, the hooks
// of the menus and the order of the table under random operations.
#include "edit/commands/gcommandmanager.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/updatehandler.h"
#include "components/fmessage.h"
#include "containers/cmarray.h"
#include "edit/commands/gmacrocommand.h"
#include "gui/values/uvalue.h"
#include "support/virtualkeys.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// The bindings of a command, as packed keys in table order.
std::vector<uint32> boundKeys(const GCommandManager& manager, const char* category,
                              const char* name) {
    // When collectKeys finds nothing the result is an empty vector, so a command without bindings
    // and an unknown command look the same to the caller.
    CmArray found;
    std::vector<uint32> keys;
    if (manager.collectKeys(category, name, found))
        for (int32 i = 0; i < found.getCount(); i++)
            keys.push_back(static_cast<GKeyCommand*>(found.at(i))->getKey().toInt());
    return keys;
}

// The command that the key reaches through the table, "category/name".
std::string keyTarget(const GCommandManager& manager, const UKeyCode& key) {
    // A key without a binding gives an empty string. The binding holds the names of its command,
    // so a target is reported even if no such command is registered.
    GKeyCommand* binding = manager.findKeyCommand(key);
    return binding
               ? std::string(binding->getCategory().chars8()) + "/" + binding->getName().chars8()
               : "";
}

// Compares neighbours only, which is enough for a total order. Equal neighbours pass, since one
// command may have several bindings, and a table of no or one entry counts as sorted.
bool tableIsSorted(const GCommandManager& manager) {
    const CmOrderedArray& table = manager.getKeyCommands();
    for (int32 i = 1; i < table.getCount(); i++)
        if (table.at(i - 1)->compare(table.at(i)) > 0)
            return false;
    return true;
}

// A handler that records the actions it is offered and answers as told.
class ActionRecorder : public CmObject {
public:
    // A message without an "Action" object is answered with 0 and not recorded, so the recorder
    // takes no part in it whatever its answer is set to.
    int32 handleMessage(FMessage& message) override {
        auto* action = static_cast<GAction*>(message.getObject("Action"));
        if (!action)
            return 0;
        // Builds entries such as "Interpret File/Save"; " key " and the packed key follow only
        // when the action carries a "KeyCommand" that is not zero, which tells a firing by key
        // from one by menu.
        seen.push_back(std::string(message.getID()) + " " + action->getCategory().chars8() + "/" +
                       action->getName().chars8() +
                       (action->getInt64("KeyCommand")
                            ? " key " + std::to_string(action->getInt64("KeyCommand"))
                            : ""));
        return answer;
    }
    std::vector<std::string> seen;
    int32 answer = 1;
};

// The hooks are plain function pointers without a context argument, so what they see goes into
// globals. A test clears these before it counts, because entries of earlier tests may still be
// there.
std::vector<std::string> gRemoved;
void rememberRemoved(GCommand* command) {
    gRemoved.push_back(std::string(command->getCategory().chars8()) + "/" +
                       command->getName().chars8());
}
int gMacroRebuilds = 0;
void countMacroRebuild(GCommandManager&, CmObject*) {
    gMacroRebuilds++;
}
std::vector<std::string> gMenuKeys;
// A null command is written as "*" and a null key as 0, so these calls can be recorded too.
void rememberMenuKey(GCommandManager&, GCommand* command, const UKeyCode* key) {
    gMenuKeys.push_back(std::string(command ? command->getName().chars8() : "*") + " " +
                        std::to_string(key ? key->toInt() : 0));
}

}  // namespace

TEST(GCommandManager, RegistrationBindsAKeyOnceAndToTheFirstCommand) {
    GCommandManager manager;
    UKeyCode save(u's', 0, kCmd);
    GCommand* command = manager.registerCommandWithKey("File", "Save", save);
    ASSERT_NE(command, nullptr);
    // Registering again returns the existing command. Its list of defaults grows to two entries,
    // while the table keeps the single binding.
    EXPECT_EQ(manager.registerCommandWithKey("File", "Save", save), command);
    EXPECT_EQ(command->countDefaultKeys(), 2) << "the key is listed again";
    EXPECT_EQ(boundKeys(manager, "File", "Save"), std::vector<uint32>{save.toInt()});

    // A capital S with Command alone is the same key as the small one. "Save As" may list it as
    // its default, but the binding stays with "Save", which came first.
    GCommand* saveAs = manager.registerCommandWithKey("File", "Save As", UKeyCode(u'S', 0, kCmd));
    EXPECT_EQ(saveAs->countDefaultKeys(), 1);
    EXPECT_TRUE(boundKeys(manager, "File", "Save As").empty());
    EXPECT_EQ(keyTarget(manager, UKeyCode(u'S', 0, kCmd)), "File/Save");

    // An empty or null category or name is refused with null, whereas a known pair with another
    // title simply gives back the command that exists.
    EXPECT_EQ(manager.registerCommandWithKey("", "Save", save), nullptr);
    EXPECT_EQ(manager.registerCommandWithKey("File", nullptr, save), nullptr);
    EXPECT_EQ(manager.registerCommand("File", "Save", u"Other Title"), command);
    EXPECT_EQ(manager.registerCommand(nullptr, "Save"), nullptr);
}

TEST(GCommandManager, KeysAreStoredLowerCaseAndMatchedNormalised) {
    GCommandManager manager;
    // No command has been registered here: a binding can be made from the names alone.
    EXPECT_TRUE(manager.addKeyCommand("Edit", "Copy", UKeyCode(u'C', 0, kCmd)));
    const GKeyCommand* binding = manager.findKeyCommand(UKeyCode(u'c', 0, kCmd));
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(binding->getKey().character, u'c');
    // The letter C is 67, so the virtual key is 147, which still fits the byte that holds it. The
    // character is 0 here, and the lookup must reach the same binding through normalisation.
    EXPECT_EQ(manager.findKeyCommand(UKeyCode(0, 'C' + 80, kCmd)), binding)
        << "the letter as a virtual key is the same key";
    // Case is folded in the character only. Shift is a modifier like the others and makes a
    // different key.
    EXPECT_EQ(manager.findKeyCommand(UKeyCode(u'c', 0, kCmd | UKeyCode::kShift)), nullptr);
    EXPECT_FALSE(manager.addKeyCommand("Edit", "Other", UKeyCode(u'c', 0, kCmd)))
        << "a key is bound to one command";

    // Modifiers alone are no key: nothing is bound, but the answer is true and
    // registration still lists the key as a default.
    EXPECT_TRUE(manager.addKeyCommand("Edit", "Paste", UKeyCode(0, 0, kCmd)));
    EXPECT_FALSE(manager.hasKeyCommand("Edit", "Paste"));
    GCommand* paste = manager.registerCommandWithKey("Edit", "Paste", UKeyCode(0, 0, kCmd));
    EXPECT_EQ(paste->countDefaultKeys(), 1);
    EXPECT_FALSE(manager.hasKeyCommand("Edit", "Paste"));
    // Contrast with the key above that has a modifier and nothing else: that one is listed as a
    // default, this wholly empty one is not.
    GCommand* plain = manager.registerCommandWithKey("Edit", "Plain", UKeyCode());
    EXPECT_EQ(plain->countDefaultKeys(), 0) << "an empty key is not listed";
}

TEST(GCommandManager, CommandTableSignExtendsTheCharacterByte) {
    GCommandManager manager;
    // The character is a signed byte, so 0xE9 is held as -23 and widens to 0xFFE9 instead of
    // 0x00E9. The two arrow entries have no character and differ only in Shift, which must keep
    // them apart in the table.
    const GCommandManager::TableEntry table[] = {
        {"Edit", "Accent", int8(0xE9), 0, kCmd},
        {"Navigate", "Left", 0, 11, 0},
        {"Navigate", "Select Left", 0, 11, UKeyCode::kShift},
    };
    manager.registerCommandTable(table, 3);
    GCommand* accent = manager.findCommand("Edit", "Accent");
    ASSERT_NE(accent, nullptr);
    EXPECT_EQ(accent->getDefaultKey(0).character, char16(0xFFE9));
    EXPECT_EQ(keyTarget(manager, UKeyCode(0, 11, 0)), "Navigate/Left");
    EXPECT_EQ(keyTarget(manager, UKeyCode(0, 11, UKeyCode::kShift)), "Navigate/Select Left");
    // The count decides how many entries are read, so with 0 nothing is registered and the three
    // bindings from before remain.
    manager.registerCommandTable(table, 0);
    EXPECT_EQ(manager.getKeyCommands().getCount(), 3);
}

TEST(GCommandManager, LookupsAreCaseSensitive) {
    GCommandManager manager;
    manager.registerCommand("File", "Save");
    EXPECT_NE(manager.findCommand("File", "Save"), nullptr);
    // Names are compared exactly, in contrast to the characters of keys, which are folded to lower
    // case.
    EXPECT_EQ(manager.findCommand("file", "save"), nullptr);
    EXPECT_EQ(manager.findCommand("File", "save"), nullptr);
    EXPECT_EQ(manager.findCategory("FILE"), nullptr);
    EXPECT_STREQ(manager.findCommand("File", "Save")->getTitle().chars8(), "Save")
        << "without a translation the title is the name";
}

TEST(GCommandManager, ClosedRegistryRefusesEveryAddition) {
    GCommandManager manager;
    manager.registerCommand("File", "Open");
    // Closing works from this point on: what was registered before stays and can be found, while
    // commands, categories and bindings are refused until the registry is opened again.
    manager.setClosed(true);
    const GCommandManager::TableEntry table[] = {{"File", "New", 'n', 0, kCmd}};
    manager.registerCommandTable(table, 1);
    EXPECT_EQ(manager.findCommand("File", "New"), nullptr);
    EXPECT_EQ(manager.createCommand("File", "Close", nullptr, nullptr), nullptr);
    EXPECT_EQ(manager.registerCommand("File", "Close"), nullptr);
    EXPECT_NE(manager.registerCommand("File", "Open"), nullptr) << "existing commands are found";
    EXPECT_FALSE(manager.addCategory("View"));
    // A binding counts as an addition even when its command already exists.
    EXPECT_FALSE(manager.addKeyCommand("File", "Open", UKeyCode(u'o', 0, kCmd)));
    EXPECT_EQ(manager.adoptCommand(new GCommand("File", "Adopted", u"Adopted")), nullptr);
    EXPECT_EQ(manager.findCommand("File", "Adopted"), nullptr);
    manager.setClosed(false);
    EXPECT_TRUE(manager.addCategory("View"));
}

// Two commands list the same key as their default. The order of registration decides which of them
// has it after a reset, whatever the table held in the meantime.
TEST(GCommandManager, ResetGivesEachKeyBackToTheFirstCommandListingIt) {
    GCommandManager manager;
    UKeyCode keyZ(u'z', 0, kCmd);
    manager.registerCommandWithKey("Edit", "Undo", keyZ);
    manager.registerCommandWithKey("Edit", "Redo", UKeyCode(u'z', 0, kCmd | UKeyCode::kShift));
    manager.registerCommandWithKey("Tools", "Zoom", keyZ);
    // The key must be free first, because addKeyCommand refuses one that is bound to another
    // command.
    manager.removeKeyCommand(keyZ);
    manager.addKeyCommand("Tools", "Zoom", keyZ);
    // A pending binding is added only to show that the reset discards it.
    manager.addPendingKeyCommand(new GKeyCommand("Later", "Thing", UKeyCode(u'l', 0, kCmd)));
    EXPECT_EQ(keyTarget(manager, keyZ), "Tools/Zoom");
    EXPECT_TRUE(manager.resetToDefaults());
    EXPECT_EQ(keyTarget(manager, keyZ), "Edit/Undo");
    EXPECT_EQ(keyTarget(manager, UKeyCode(u'z', 0, kCmd | UKeyCode::kShift)), "Edit/Redo");
    EXPECT_EQ(manager.getPendingKeyCommands().getCount(), 0);
    // Three defaults are listed but two bindings result: "Zoom" finds its key already taken by
    // "Undo".
    EXPECT_EQ(manager.getKeyCommands().getCount(), 2);
}

TEST(GCommandManager, AdoptedCommandTakesItsPendingKeysOverLaterBindings) {
    GCommandManager manager;
    UKeyCode keyK(u'k', 0, kCmd);
    // A pending binding waits for a command that is not registered yet. It does not reserve its
    // key, which is why "Keep" can still be given the same one below.
    manager.addPendingKeyCommand(new GKeyCommand("Tools", "Knife", keyK));
    manager.addPendingKeyCommand(new GKeyCommand("Tools", "Other", UKeyCode(u'o', 0, kCmd)));
    manager.addKeyCommand("Edit", "Keep", keyK);
    // Registering "Knife" brings its pending key into force: the binding of "Keep" is dropped, the
    // key goes to "Knife", and the entry leaves the pending list. "Other" goes on waiting and does
    // not create a command.
    GCommand* knife = manager.registerCommand("Tools", "Knife");
    ASSERT_NE(knife, nullptr);
    EXPECT_EQ(keyTarget(manager, keyK), "Tools/Knife");
    EXPECT_FALSE(manager.hasKeyCommand("Edit", "Keep"));
    EXPECT_EQ(manager.getPendingKeyCommands().getCount(), 1);
    EXPECT_EQ(manager.findCategory("Tools")->countCommands(), 1);
}

TEST(GCommandManager, RemovalDropsBindingsTellsTheMenusAndRebuildsMacros) {
    GCommandManager manager;
    // Hooks and menu services are static, shared by all managers, so this test has to undo them at
    // its end or they would act in later tests.
    GCommandManager::addCommandRemovedHook(rememberRemoved);
    GCommandManager::setMacroMenuServices([](const char16*) { return new CmObject; },
                                          countMacroRebuild);
    manager.setMacrosEnabled(true);
    Held<CmObject> menu(manager.createMacroMenu());
    // Cleared after the menu is made, so that only calls caused by the steps below are counted.
    gRemoved.clear();
    gMacroRebuilds = 0;
    manager.registerCommandWithKey("Edit", "Cut", UKeyCode(u'x', 0, kCmd));
    manager.registerCommandWithKey("Edit", "Copy", UKeyCode(u'c', 0, kCmd));
    manager.registerCommandWithKey("Macro", "Tidy", UKeyCode(u't', 0, kCmd));

    manager.removeCommand("Edit", "Cut");
    EXPECT_EQ(manager.findCommand("Edit", "Cut"), nullptr);
    EXPECT_EQ(manager.findKeyCommand(UKeyCode(u'x', 0, kCmd)), nullptr);
    EXPECT_EQ(gRemoved, std::vector<std::string>{"Edit/Cut"});
    manager.removeCommand("Edit", "Cut");
    manager.removeCommand("Nowhere", "Cut");
    EXPECT_EQ(gRemoved.size(), 1u) << "removing what is missing does nothing";
    // Neither registering "Tidy" in the "Macro" category nor removing commands of other categories
    // rebuilds the macro menus.
    EXPECT_EQ(gMacroRebuilds, 0);

    manager.removeCommand("Macro", "Missing");
    EXPECT_EQ(gMacroRebuilds, 1) << "the macro menus are rebuilt even when nothing went";
    manager.removeCommand("Macro", "Tidy");
    EXPECT_EQ(gMacroRebuilds, 2);

    // Removing the category removes its remaining command, "Copy", and tells the hook about it,
    // but unlike removeCommand it does not touch the key table.
    EXPECT_EQ(manager.removeCategory("Edit"), 0);
    EXPECT_EQ(manager.findCategory("Edit"), nullptr);
    EXPECT_NE(manager.findKeyCommand(UKeyCode(u'c', 0, kCmd)), nullptr)
        << "a removed category leaves its bindings";
    EXPECT_EQ(gRemoved.back(), "Edit/Copy");
    GCommandManager::removeCommandRemovedHook(rememberRemoved);
    // The menu leaves the manager while Held still keeps it alive, and before the services are
    // cleared.
    manager.removeMacroMenu(menu.get());
    GCommandManager::setMacroMenuServices(nullptr, nullptr);
}

TEST(GCommandManager, RemovalAnnouncesADeferredChange) {
    UpdateHandler* handler = UpdateHandler::instance();
    // Collects the messages of the changes it hears about, so the test can tell when they arrive
    // as well as what they are.
    struct Watcher : CmObject {
        std::vector<int32> heard;
        void objectUpdated(CmObject*, int32 message) override { heard.push_back(message); }
    } watcher;
    GCommandManager manager;
    manager.attachDependent(&watcher);
    manager.registerCommand("File", "Open");
    manager.removeCommand("File", "Open");
    EXPECT_TRUE(watcher.heard.empty()) << "deferred";
    handler->deliverDeferredChanges(nullptr);
    // The number of announcements is left open, since the registration may cause one too; the
    // checks fix only that there is at least one and that each carries 1.
    EXPECT_FALSE(watcher.heard.empty());
    for (int32 message : watcher.heard) EXPECT_EQ(message, 1);
    manager.detachDependent(&watcher);
}

// The table is ordered by the names of the commands, so a rename has to move bindings. "Alpha"
// starts before "Middle" and "Zulu" and, as "Zz Top", belongs after both, and its two bindings
// must move together.
TEST(GCommandManager, RenameMovesTheBindingsToTheirSortedPlace) {
    GCommandManager manager;
    GCommandManager::setMenuKeyUpdater(rememberMenuKey);
    gMenuKeys.clear();
    manager.registerCommandWithKey("Edit", "Alpha", UKeyCode(u'a', 0, kCmd));
    manager.registerCommandWithKey("Edit", "Alpha", UKeyCode(u'b', 0, kCmd));
    manager.registerCommandWithKey("Edit", "Middle", UKeyCode(u'm', 0, kCmd));
    manager.registerCommandWithKey("Edit", "Zulu", UKeyCode(u'z', 0, kCmd));
    EXPECT_EQ(manager.renameCommand("Edit", "Alpha", u"Zz Top"), 0);
    EXPECT_TRUE(tableIsSorted(manager));
    GCommand* renamed = manager.findCommand("Edit", "Zz Top");
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(std::u16string(renamed->getTitle().chars16()), u"Zz Top");
    EXPECT_EQ(
        boundKeys(manager, "Edit", "Zz Top"),
        (std::vector<uint32>{UKeyCode(u'a', 0, kCmd).toInt(), UKeyCode(u'b', 0, kCmd).toInt()}))
        << "found, in their order";
    EXPECT_TRUE(boundKeys(manager, "Edit", "Alpha").empty());
    // The menu is told once, with the first of the two keys. The registrations above, made after
    // the list was cleared, did not report anything.
    EXPECT_EQ(gMenuKeys, std::vector<std::string>{"Zz Top " +
                                                  std::to_string(UKeyCode(u'a', 0, kCmd).toInt())});
    // A missing command also gives 0, so the result does not tell whether anything was renamed.
    EXPECT_EQ(manager.renameCommand("Edit", "Missing", u"X"), 0);
    GCommandManager::setMenuKeyUpdater(nullptr);
}

TEST(GCommandManager, KeyTextListsTheBoundKeys) {
    GCommandManager manager;
    manager.registerCommandWithKey("Edit", "Undo", UKeyCode(u'z', 0, kCmd));
    manager.registerCommandWithKey("Edit", "Undo", UKeyCode(0, 1, UKeyCode::kOption));
    // The text starts with a known value to show that a failed call leaves it as it was.
    String text("untouched");
    EXPECT_FALSE(manager.getKeyText("Edit", "Redo", text));
    EXPECT_STREQ(text.chars8(), "untouched");
    EXPECT_TRUE(manager.getKeyText("Edit", "Undo", text));
    // The keys come in table order, joined by a comma and enclosed in one pair of brackets.
    EXPECT_STREQ(text.chars8(), "(Command+Z, Option+Backspace)");
}

TEST(GCommandManager, RemoveAllEmptiesTheRegistry) {
    GCommandManager manager;
    GCommandManager::addCommandRemovedHook(rememberRemoved);
    gRemoved.clear();
    manager.registerCommandWithKey("Edit", "Cut", UKeyCode(u'x', 0, kCmd));
    manager.registerCommand("File", "Open");
    manager.addCategory("File");  // a second category of the same name
    manager.createCommand("File", "Twin", nullptr, nullptr);
    manager.addPendingKeyCommand(new GKeyCommand("Later", "Thing", UKeyCode(u'l', 0, kCmd)));
    manager.removeAll();
    EXPECT_EQ(manager.getCategories().getCount(), 0);
    EXPECT_EQ(manager.getKeyCommands().getCount(), 0);
    EXPECT_EQ(manager.getPendingKeyCommands().getCount(), 0);
    // The hook hears of "Cut", "Open" and "Twin". The pending entry is dropped as well but is not
    // a command, so it is not reported.
    EXPECT_EQ(gRemoved.size(), 3u);
    GCommandManager::removeCommandRemovedHook(rememberRemoved);
}

TEST(GCommandManager, TableStaysSortedUnderRandomOperations) {
    // A fixed seed gives the same numbers in each run, so the round and step printed on a failure
    // can be reached again.
    std::mt19937 random(20261214);
    // "Edit" and "edit", like "A" and "a" below, differ only in case, which puts the exact
    // comparison of names to work in the ordering.
    const char* categories[] = {"Edit", "File", "Navigate", "Macro", "edit"};
    const char* names[] = {"A", "B", "Copy", "Save", "Left", "a", "Zoom", "Save As"};
    for (int round = 0; round < 20; round++) {
        GCommandManager manager;
        for (int step = 0; step < 300; step++) {
            const char* category = categories[random() % 5];
            const char* name = names[random() % 8];
            // The letters run from a to h, the virtual key is 0 in two of three cases and
            // otherwise 11 to 14, and the modifiers take any of 16 values. So small a range makes
            // the same keys and commands meet often within 300 steps.
            UKeyCode key(char16(u'a' + random() % 8), uint8(random() % 3 ? 0 : 11 + random() % 4),
                         uint8(random() % 16));
            // Seven equal chances: registration has two of them to keep the table filled, and a
            // reset happens in about a quarter of the fifth case.
            switch (random() % 7) {
                case 0:
                case 1:
                    manager.registerCommandWithKey(category, name, key);
                    break;
                case 2:
                    manager.addKeyCommand(category, name, key);
                    break;
                case 3: {
                    // renameCommand wants 16-bit text, so the name is widened first. It may equal
                    // the old name or one already in use, and the order must hold then as well.
                    String wide(names[random() % 8]);
                    wide.widen(0);
                    manager.renameCommand(category, name, wide.chars16());
                    break;
                }
                case 4:
                    manager.removeCommand(category, name);
                    break;
                case 5:
                    random() % 4 ? (void)manager.removeKeyCommand(key)
                                 : (void)manager.resetToDefaults();
                    break;
                default:
                    manager.removeKeys(category, name);
                    break;
            }
            // Checked after each step and fatal, so the step named in the message is the one that
            // broke the order.
            ASSERT_TRUE(tableIsSorted(manager)) << "round " << round << " step " << step;
        }
        // Every binding is found through its command, and no key is bound twice.
        const CmOrderedArray& table = manager.getKeyCommands();
        std::vector<int32> keys;
        for (int32 i = 0; i < table.getCount(); i++) {
            auto* binding = static_cast<GKeyCommand*>(table.at(i));
            EXPECT_TRUE(manager.hasKeyCommand(binding->getCategory().chars8(),
                                              binding->getName().chars8()));
            // The normalised form is compared, since two keys stored differently can still be the
            // same key. The search is linear, which is enough for tables this small.
            EXPECT_EQ(std::count(keys.begin(), keys.end(), binding->getNormalizedKey()), 0);
            keys.push_back(binding->getNormalizedKey());
        }
    }
}

TEST(GCommand, FlagsAndTheStandardCommands) {
    // The category counts together with the name: "Save" is standard in "File" but not in "Edit",
    // and "Undo" is not standard in "View".
    struct Case {
        const char* category;
        const char* name;
        bool hideable;
    } cases[] = {{"File", "Save", false}, {"File", "Quit", false},  {"Edit", "Paste", false},
                 {"Edit", "Save", true},  {"File", "Export", true}, {"View", "Undo", true}};
    for (const Case& c : cases) {
        GCommand command(c.category, c.name, u"T");
        // The flags are 3 for the standard commands too, so that they cannot be hidden follows
        // from their names and not from the flags.
        EXPECT_EQ(command.getFlags(), 3);
        EXPECT_EQ(command.isHideable(), c.hideable) << c.category << "/" << c.name;
        // Only a hideable command can be marked as not implemented; for a standard one such as
        // File/Save the call has no effect.
        command.setImplemented(false);
        EXPECT_EQ(command.isImplemented(), !c.hideable) << c.category << "/" << c.name;
        command.setImplemented(true);
        EXPECT_TRUE(command.isImplemented());
    }
    GCommand plain;
    plain.setFlags(GCommand::kImplemented);
    EXPECT_FALSE(plain.isHideable());
}

TEST(GCommand, FiresThroughTheDispatcherAndAnswersTheMenus) {
    // This is the shared manager, so the handler, commands and keys added here are all taken away
    // again at the end.
    GCommandManager* manager = GCommandManager::instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->getCommandHandlers().at(0), manager) << "the manager is its first handler";
    ActionRecorder handler;
    manager->addCommandHandler(&handler);
    // Added twice on purpose: a handler is kept once, otherwise it would be asked twice for each
    // action.
    manager->addCommandHandler(&handler);
    EXPECT_EQ(manager->getCommandHandlers().countEqual(&handler), 1);

    GCommand* copy = manager->registerCommandWithKey("Edit", "Copy", UKeyCode(u'c', 0, kCmd));
    GCommand* save = manager->registerCommand("File", "Save");
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(manager->fireKeyCommand(UKeyCode(u'c', 0, kCmd)));
    EXPECT_FALSE(manager->fireKeyCommand(UKeyCode(0, 0x37, kCmd))) << "Command alone";
    EXPECT_FALSE(manager->fireKeyCommand(UKeyCode(u'q', 0, kCmd)));
    // The key is bound to a name without a command. The press is used up, yet no handler is asked
    // and the last command stays "Copy".
    manager->addKeyCommand("Edit", "Unregistered", UKeyCode(u'u', 0, kCmd));
    EXPECT_TRUE(manager->fireKeyCommand(UKeyCode(u'u', 0, kCmd))) << "taken, nothing fires";
    EXPECT_STREQ(GCommandManager::getLastCommand().getName().chars8(), "Copy");

    FMessage select("MenuSelect");
    EXPECT_EQ(save->handleMessage(select), 1);
    EXPECT_STREQ(GCommandManager::getLastCommand().getName().chars8(), "Copy")
        << "File commands leave the record";
    FMessage canSelect("MenuCanSelect");
    EXPECT_EQ(save->handleMessage(canSelect), 1);
    // The answer of the handler to "CanInterpret" is passed back unchanged to the menu, here -1.
    handler.answer = -1;
    EXPECT_EQ(save->handleMessage(canSelect), -1);
    FMessage other("Other");
    EXPECT_EQ(save->handleMessage(other), 0);
    // Only the firing by key carries the packed key. The presses of Command alone, of the unbound
    // key and of the key without a command have left no entry.
    EXPECT_EQ(handler.seen,
              (std::vector<std::string>{
                  "Interpret Edit/Copy key " + std::to_string(UKeyCode(u'c', 0, kCmd).toInt()),
                  "Interpret File/Save", "CanInterpret File/Save", "CanInterpret File/Save"}));

    save->setFlags(GCommand::kHideable);
    EXPECT_EQ(save->fire(0), -1) << "not implemented";
    manager->removeCommandHandler(&handler);
    manager->removeCommand("Edit", "Copy");
    manager->removeCommand("Edit", "Unregistered");
    // The binding has no command behind it and is removed by name.
    manager->removeKeys("Edit", "Unregistered");
    manager->removeCommand("File", "Save");
}

TEST(GCommandManager, DispatchAsksWindowsThenHandlersThenTheApplication) {
    GCommandManager* manager = GCommandManager::instance();
    ActionRecorder handler;
    handler.answer = 0;
    manager->addCommandHandler(&handler);
    Held<GAction> action(new GAction("View", "Zoom"));
    EXPECT_EQ(performAction(action.get(), true), 0) << "nobody handles it";
    EXPECT_EQ(handler.seen.size(), 1u);

    // The value of the handler comes back as it is, not reduced to 1.
    handler.answer = 2;
    EXPECT_EQ(performAction(action.get(), false), 2);

    // The manager handles this action itself, being one of its own command handlers.
    Held<GAction> toggle(new GAction("Any", "Toggle Alternate Key Commands"));
    FMessage can("CanInterpret");
    // Borrowed: the action stays owned by its Held, and the message must not outlive it.
    can.setObject("Action", toggle.get(), FMessage::kBorrow);
    EXPECT_EQ(manager->handleMessage(can), 1);
    // No action is set in this message, and the manager still answers 1.
    FMessage perform("PerformAction");
    EXPECT_EQ(manager->handleMessage(perform), 1) << "with or without an action";
    manager->removeCommandHandler(&handler);
}

TEST(GCommandManager, EditorActionsGoToTheFirstHandlerThatCanTakeThem) {
    GCommandManager* manager = GCommandManager::instance();
    // Records each message and answers 1, except to "EditorCanInterpret", where it gives its own
    // setting. That separates being asked from being given the action.
    struct EditorHandler : CmObject {
        int32 handleMessage(FMessage& message) override {
            calls.push_back(message.getID());
            return message.isMessage("EditorCanInterpret") ? can : 1;
        }
        int32 can = 0;
        std::vector<std::string> calls;
    } refuses, takes;
    takes.can = 1;
    manager->addCommandHandler(&refuses);
    manager->addCommandHandler(&takes);
    Held<GAction> action(new GAction("Edit", "Delete"));
    FMessage message("Interpret");
    EXPECT_FALSE(manager->interpretInEditor(nullptr, message)) << "no action";
    message.setObject("Action", action.get(), FMessage::kBorrow);
    EXPECT_TRUE(manager->interpretInEditor(nullptr, message));
    // A single entry also shows that the earlier call without an action gave up before asking any
    // handler.
    EXPECT_EQ(refuses.calls, std::vector<std::string>{"EditorCanInterpret"});
    // The first handler that agrees then receives the message itself, under its own name
    // "Interpret". One that declines is not sent it.
    EXPECT_EQ(takes.calls, (std::vector<std::string>{"EditorCanInterpret", "Interpret"}));
    takes.can = 0;
    EXPECT_FALSE(manager->interpretInEditor(nullptr, message));
    manager->removeCommandHandler(&refuses);
    manager->removeCommandHandler(&takes);
}

TEST(GCommand, AButtonValueThatTurnsOnFiresTheCommand) {
    GCommandManager* manager = GCommandManager::instance();
    ActionRecorder handler;
    manager->addCommandHandler(&handler);
    GCommand command("View", "Refresh", u"Refresh");
    // The value starts at 0, which counts as off; objectUpdated looks at the value itself, not at
    // the message number, which is 0 in all three calls.
    UValue value;
    command.objectUpdated(&value, 0);
    EXPECT_TRUE(handler.seen.empty()) << "off does not fire";
    value.setValue(1);
    command.objectUpdated(&value, 0);
    // A sender that is not a value is ignored, so the list below holds just the one firing.
    CmObject notAValue;
    command.objectUpdated(&notAValue, 0);
    EXPECT_EQ(handler.seen, std::vector<std::string>{"Interpret View/Refresh"});
    manager->removeCommandHandler(&handler);
}

TEST(GCommandManager, ClassesAreMadeByNameAndTheManagerCopies) {
    for (const char* name : {"GCommandManager", "GCommand", "GKeyCommand", "GCommandCategory"}) {
        // The factory hands out a new object that the test must release: by its reference count
        // for the commands, bindings and categories, by delete for the manager.
        FObject* made = ClassFactory::instance()->createByName(name);
        ASSERT_NE(made, nullptr) << name;
        EXPECT_STREQ(made->getClassName(), name);
        if (std::string(name) == "GCommand") {
            EXPECT_EQ(static_cast<GCommand*>(made)->getFlags(), 3);
        }
        if (std::string(name) == "GCommandManager")
            delete made;  // its count is not used
        else
            made->dropReference();
    }
    GCommandManager manager;
    manager.registerCommandWithKey("Edit", "Cut", UKeyCode(u'x', 0, kCmd));
    manager.setMacrosEnabled(true);
    // clone returns a plain pointer to the base class, so it is cast and given to a unique_ptr,
    // which deletes it.
    std::unique_ptr<GCommandManager> copy(static_cast<GCommandManager*>(manager.clone()));
    // Making a copy does not turn it into the shared instance.
    EXPECT_NE(GCommandManager::instance(), copy.get());
    GCommand* cut = copy->findCommand("Edit", "Cut");
    ASSERT_NE(cut, nullptr);
    EXPECT_NE(cut, manager.findCommand("Edit", "Cut")) << "the copy has its own commands";
    EXPECT_EQ(keyTarget(*copy, UKeyCode(u'x', 0, kCmd)), "Edit/Cut");
    EXPECT_EQ(copy->getFlags(), manager.getFlags());
    // The macro is made after the first copy, so a second copy is needed to see it. It is
    // registered under "Macro", as the lookup below shows.
    GMacroCommand* macro = manager.createMacro("Tidy", nullptr);
    ASSERT_NE(macro, nullptr);
    macro->appendCommand(manager.findCommand("Edit", "Cut"));
    std::unique_ptr<GCommandManager> second(static_cast<GCommandManager*>(manager.clone()));
    auto* copiedMacro = static_cast<GMacroCommand*>(second->findCommand("Macro", "Tidy"));
    ASSERT_NE(copiedMacro, nullptr);
    ASSERT_EQ(copiedMacro->countCommands(), 1);
    // A macro refers to its commands by pointer. If the copy kept the old pointers, its steps
    // would lead into the original manager, whose commands may be removed first.
    EXPECT_EQ(copiedMacro->getCommand(0), second->findCommand("Edit", "Cut"))
        << "the copy's macro steps through the copy's commands";
    // Emptying the original must leave the commands of the copy alone, which would fail if the two
    // shared their lists.
    manager.removeAll();
    EXPECT_NE(copy->findCommand("Edit", "Cut"), nullptr);
}
