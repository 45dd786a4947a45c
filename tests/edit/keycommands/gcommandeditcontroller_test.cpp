// The Key Commands dialog run modally over a test template: the views it
// builds, the macro section hidden at first, binding a key with the
// reassign question, removing a key, the search with its wrap, the
// selection kept for the next opening, and OK writing the key-command file
// while other closes keep the changes unwritten.
#include "edit/keycommands/gcommandeditcontroller.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "edit/trees/gtreeentry.h"
#include "edit/treeviewer/gtreeviewerbase.h"
#include "gui/controls/ukeycodeedit.h"
#include "gui/lists/ustringlist.h"
#include "gui/popups/upresetcontroller.h"
#include "keycommandsfixture.h"
#include "storage/fxmlarchive.h"
#include "support/fontconfigleaks.h"
#include "support/scripteddialogs.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Each test hands run a lambda that works on the live controller and its window. Checks after run
// can only use what outlives the dialog: the manager, the last command, the alerts and the
// key-command file. The helpers turn rows and keys into plain strings, so that a failed comparison
// prints readable text.
class KeyCommandsDialogTest : public KeyCommandsFixture {
protected:
    // Reads the rows from the list control, not from the manager, so a test sees whether the list
    // was rebuilt after a change. A null list gives an empty vector, because the loop condition
    // tests the pointer before the count.
    std::vector<std::string> keyRows(GCommandEditController& controller) {
        std::vector<std::string> rows;
        UStringList* list = controller.getKeyList();
        for (int32 i = 0; list && i < list->getCount(); i++)
            rows.push_back(utf8(list->getString(i)));
        return rows;
    }
    // Expected rows and alert texts come from the key's own toString, while the results of keysOf
    // are compared with written-out names such as Command+S.
    static std::string display(const UKeyCode& key) {
        String text;
        key.toString(text, true);
        return utf8(text);
    }
    // Looks only for the file's existence, not its contents, so it proves writing only if no such
    // file was there when the test began.
    bool keyFileWritten() {
        return FXmlArchive::fileExists(ConstString(GCommandManager::kKeyCommandsFile));
    }
};

TEST_F(KeyCommandsDialogTest, OpensWithItsViewsTheMacrosHiddenAndTheLastCommandSelected) {
    // Set before run, because the dialog takes its first selection from the last command while it
    // opens.
    GCommandManager::getLastCommand().assignFrom(*manager.findCommand("Edit", "Undo"));
    run([&](GCommandEditController& controller, UWindow* window) {
        ASSERT_TRUE(window->isOfClass("UModalDialog", true));
        ASSERT_NE(controller.getCommandInformer(), nullptr);
        ASSERT_NE(controller.getMacroInformer(), nullptr);
        ASSERT_NE(controller.getKeyInput(), nullptr);
        ASSERT_NE(controller.getAltKeySetList(), nullptr);
        ASSERT_NE(controller.getMacroSection(), nullptr);
        // The section exists without a parent: hiding takes it out of the view tree while the
        // controller still holds it, which lets showMacros put it back.
        EXPECT_EQ(controller.getMacroSection()->getParent(), nullptr) << "hidden at first";
        EXPECT_TRUE(controller.testCondition(ConstString("macroCommands")));
        EXPECT_FALSE(controller.testCondition(ConstString("other")));
        EXPECT_EQ(selectedName(controller), "Edit/Undo");
        // The row belongs to Edit/Undo, so the key list was filled for the selection made at
        // opening and not only for a later click.
        EXPECT_EQ(keyRows(controller), std::vector<std::string>{display(UKeyCode(u'Z', 0, kCmd))});

        press(controller, "showMacros");
        EXPECT_NE(controller.getMacroSection()->getParent(), nullptr);
        // The 0 switches the section off again; the press without a value switched it on.
        press(controller, "showMacros", 0);
        EXPECT_EQ(controller.getMacroSection()->getParent(), nullptr);

        // The dialog's own opening command closes it.
        Held<GAction> open(new GAction("File", "Key Commands"));
        // The message only borrows the action. The reference stays with open, which is declared
        // first and so is destroyed after the message.
        FMessage interpret("Interpret");
        interpret.setObject("Action", open.get(), FMessage::kBorrow);
        // A result of 1 means that the controller took the message; one it can't use gives 0, as
        // the window size test shows.
        EXPECT_EQ(controller.notify(interpret), 1);
        EXPECT_NE(window->getWindowState() & UWindow::kClosed, 0u);
    });
    EXPECT_FALSE(keyFileWritten()) << "closing without OK writes nothing";
    EXPECT_FALSE(alerts().size());
}

// Return on a category of the command tree opens it, and again closes it,
// with the Store column hidden or shown.
TEST_F(KeyCommandsDialogTest, ReturnOnACategoryOpensAndClosesIt) {
    GCommandManager::getLastCommand().assignFrom(*manager.findCommand("Edit", "Undo"));
    // Each state gets a dialog of its own, so the second round starts again from the opening
    // selection and not from what the first round left expanded.
    for (int32 storeShown : {0, 1}) {
        SCOPED_TRACE(storeShown ? "Store shown" : "Store hidden");
        run([&](GCommandEditController& controller, UWindow*) {
            press(controller, "storageFilter", storeShown);
            GTreeViewerBase* viewer = controller.getCommandViewer();
            ASSERT_NE(viewer, nullptr);
            ASSERT_NE(viewer->getFocusEntry(), nullptr);
            GTreeEntry* category = viewer->getFocusEntry()->getParentEntry();
            ASSERT_NE(category, nullptr);
            // The viewer sends Return to its focused entry. The focus starts on Undo, so it has to
            // move up to the category first.
            viewer->setFocusEntry(category, false, true, true);
            ASSERT_TRUE(category->hasFlag(GTreeEntry::kExpanded)) << "shows the last command";
            // Return is given as a virtual key with character 0 and no modifiers, unlike the
            // letter keys elsewhere, which give a character and virtual key 0.
            const UKeyCode returnKey(0, GTreeViewerBase::kReturnKey, 0);
            EXPECT_TRUE(viewer->onKeyDown(returnKey));
            EXPECT_FALSE(category->hasFlag(GTreeEntry::kExpanded));
            EXPECT_TRUE(viewer->onKeyDown(returnKey));
            EXPECT_TRUE(category->hasFlag(GTreeEntry::kExpanded));
        });
    }
}

TEST_F(KeyCommandsDialogTest, AssigningAKeyOfAnotherCommandAsksAndCancelKeepsBoth) {
    const std::string commandS = display(UKeyCode(u'S', 0, kCmd));
    run([&](GCommandEditController& controller, UWindow*) {
        ASSERT_TRUE(controller.selectCommand("Edit", "Copy"));
        UKeyCodeEdit* input = controller.getKeyInput();
        // Typing a key only looks up its owner and shows it; no command gains or loses a key until
        // assignKeyCommand is pressed.
        input->onKeyDown(UKeyCode(u's', 0, kCmd));
        EXPECT_EQ(valueText(controller, "assignedCommand"), "File - Save");

        // One scripted answer, the second button, which is Cancel. It is used up by the next
        // question, and the press after that, with no answer left, goes through as Assign.
        answers() = {2};
        press(controller, "assignKeyCommand");
        ASSERT_EQ(alerts().size(), 1u);
        // The alert is recorded as its text and its two buttons joined by bars. Copying the key's
        // text char by char into UTF-16 holds for ASCII only.
        EXPECT_EQ(alerts()[0], u"\"" + std::u16string(commandS.begin(), commandS.end()) +
                                   u"\" is already used as key command by \"File->Save\".\n"
                                   u"Do you want to reassign this existing key command?|Assign|"
                                   u"Cancel");
        EXPECT_EQ(keysOf("File", "Save"), std::vector<std::string>{"Command+S"});
        EXPECT_EQ(keysOf("Edit", "Copy"), std::vector<std::string>{"Command+C"});

        press(controller, "assignKeyCommand");
        EXPECT_EQ(alerts().size(), 2u);
        // Reassigning moves the key: it leaves File/Save and is added behind the Command+C that
        // Edit/Copy already had, so a key has one owner and a command can have several keys.
        EXPECT_TRUE(keysOf("File", "Save").empty());
        EXPECT_EQ(keysOf("Edit", "Copy"), (std::vector<std::string>{"Command+C", "Command+S"}));
        EXPECT_EQ(keyRows(controller).size(), 2u);
        EXPECT_EQ(valueText(controller, "assignedCommand"), "Edit - Copy");

        // The key list shows it already: nothing happens, nothing is asked.
        press(controller, "assignKeyCommand");
        EXPECT_EQ(alerts().size(), 2u);

        // Finding the command of a key.
        input->onKeyDown(UKeyCode(u'o', 0, kCmd));
        press(controller, "findCommandFromKey");
        EXPECT_EQ(selectedName(controller), "File/Open");
    });
    // Counted again once the dialog has gone: closing it with changed keys asks no further
    // question.
    EXPECT_TRUE(alerts().size() == 2);
}

TEST_F(KeyCommandsDialogTest, RemovingTheKeyInTheInputClearsItAndTheAssignedCommand) {
    run([&](GCommandEditController& controller, UWindow*) {
        ASSERT_TRUE(controller.selectCommand("File", "Save"));
        controller.getKeyInput()->onKeyDown(UKeyCode(u's', 0, kCmd));
        EXPECT_EQ(valueText(controller, "assignedCommand"), "File - Save");
        // Row 0 is Command+S, the only key of File/Save and the same key that was typed into the
        // input, so the removal has to show in the list, in the input and in the assigned command.
        controller.getKeyList()->selectRow(0);

        // The first press is answered with Cancel; the second finds no scripted answer left and
        // confirms.
        answers() = {2};
        press(controller, "removeKeyCommand");
        EXPECT_EQ(keysOf("File", "Save").size(), 1u) << "Cancel keeps it";
        press(controller, "removeKeyCommand");
        EXPECT_TRUE(keysOf("File", "Save").empty());
        EXPECT_TRUE(keyRows(controller).empty());
        EXPECT_TRUE(controller.getKeyInput()->getKey().isEmpty());
        EXPECT_EQ(valueText(controller, "assignedCommand"), "");
        // The manager has changed already, but the modified state is all that records it until OK
        // writes the file.
        EXPECT_TRUE(controller.isModified());

        // Its default key back, taken from whoever holds it.
        manager.addKeyCommand("View", "Zoom In", UKeyCode(u's', 0, kCmd));
        // Works on the selected command, which is still File/Save, since removing its key does not
        // move the selection.
        press(controller, "resetCurrent");
        EXPECT_EQ(keysOf("File", "Save"), std::vector<std::string>{"Command+S"});
        EXPECT_TRUE(keysOf("View", "Zoom In").empty());
    });
}

TEST_F(KeyCommandsDialogTest, SearchFindsTheNextTitleOrCategoryIgnoringCaseAndWrapsOnce) {
    run([&](GCommandEditController& controller, UWindow*) {
        UValue* text = controller.getValue("searchText");
        // No last command was set before this run, so nothing is selected, and selectedName shows
        // that as a dash.
        EXPECT_EQ(selectedName(controller), "-");
        // Setting the text searches at once; the search button is needed only to go on to the next
        // match.
        text->fromString(u"o");
        // The dialog's tree is sorted by title.
        EXPECT_EQ(selectedName(controller), "Edit/Copy") << "nothing selected: from the top";
        // Each press goes on from the selected command. With "o" the matches are Copy, Undo, Open
        // and Zoom In by title, and Twice through Macro; Save has no such letter and is passed
        // over.
        press(controller, "search");
        EXPECT_EQ(selectedName(controller), "Edit/Undo");
        press(controller, "search");
        EXPECT_EQ(selectedName(controller), "File/Open");
        press(controller, "search");
        EXPECT_EQ(selectedName(controller), "Macro/Twice") << "by its category's name";
        press(controller, "search");
        EXPECT_EQ(selectedName(controller), "View/Zoom In");
        // Zoom In was the last match, so the search goes past the end and starts again at the top.
        press(controller, "search");
        EXPECT_EQ(selectedName(controller), "Edit/Copy") << "wrapped to the top";

        // A category's name selects its first command.
        text->fromString(u"VIEW");
        EXPECT_EQ(selectedName(controller), "View/Zoom In");
        // No match anywhere: the selection stays.
        text->fromString(u"nothing like it");
        // The search passes the end once and then gives up, so a text without a match ends here
        // instead of going round forever.
        EXPECT_EQ(selectedName(controller), "View/Zoom In");
    });
}

TEST_F(KeyCommandsDialogTest, OkWritesTheKeyFileAndTheNextOpeningSelectsTheLastSelection) {
    run([&](GCommandEditController& controller, UWindow*) {
        ASSERT_TRUE(controller.selectCommand("View", "Zoom In"));
        // No key was changed in this run, so the file expected below shows that OK writes it even
        // for an unmodified table.
        press(controller, "ok");
    });
    EXPECT_TRUE(keyFileWritten());
    // The last command is static and outlives the controller, which is how the second run finds
    // its selection.
    EXPECT_STREQ(GCommandManager::getLastCommand().getName().chars8(), "Zoom In");
    run([&](GCommandEditController& controller, UWindow*) {
        EXPECT_EQ(selectedName(controller), "View/Zoom In");
    });

    // Answers the reset question with its first button, Reset All.
    answers() = {1};
    run([&](GCommandEditController& controller, UWindow*) {
        // Removed directly in the manager, so that File/Save has no key and the reset has
        // something visible to restore.
        manager.removeKeys("File", "Save");
        press(controller, "resetAll");
        EXPECT_EQ(keysOf("File", "Save"), std::vector<std::string>{"Command+S"});
    });
    EXPECT_EQ(alerts().back(), u"Do you want to reset all key commands?|Reset All|Cancel");
}

}  // namespace

namespace {

TEST_F(KeyCommandsDialogTest, TheManagerRunsTheDialogOnlyWhenTheDescriptionHasItsTemplate) {
    int opened = 0;
    // The script is set directly and not through run, because here the manager itself has to open
    // the dialog.
    runs.script = [&](UWindow* window) {
        opened++;
        EXPECT_EQ(std::u16string(window->getTitle()), u"Key Commands");
        window->closeWindow();
    };
    manager.runKeyCommandsDialog();
    EXPECT_EQ(opened, 1);

    // This wizard has no description loaded, so the template can't be found while it is the
    // current one.
    UIWizard other;
    UIWizard* previous = UIWizard::setCurrentWizard(&other);
    manager.runKeyCommandsDialog();
    EXPECT_EQ(opened, 1) << "no template, no dialog";
    // The previous wizard must be put back before other goes out of scope, or the current wizard
    // would point to a destroyed local.
    UIWizard::setCurrentWizard(previous);
    // The lambda captures opened by reference, so it must not stay installed after the test
    // returns.
    runs.script = nullptr;
}

}  // namespace

namespace {

TEST_F(KeyCommandsDialogTest, TheHiddenMacroSectionFollowsTheWindowsSize) {
    run([&](GCommandEditController& controller, UWindow* window) {
        UView* section = controller.getMacroSection();
        ASSERT_NE(section, nullptr);
        ASSERT_EQ(section->getParent(), nullptr);
        // A copy, because the resize changes the section's frame; a reference would show the new
        // values on both sides of the comparison.
        URect before(section->getFrame());
        URect old(window->getBounds());
        URect grown(window->getFrame());
        // The two amounts differ, so a mix-up of width and height would fail the test.
        grown.right += 40;
        grown.bottom += 30;
        // The window tells its controller ("MsgWindowSized" with the old size).
        window->setFrame(grown, false);
        // The template's view is attached on all sides: the section
        // stretches to the right and down.
        const URect& after = section->getFrame();
        EXPECT_EQ(after.left, before.left);
        EXPECT_EQ(after.top, before.top);
        // Compared with the growth the window really took and not with a fixed 40, so the check
        // holds even if the window adjusts the frame it was given.
        EXPECT_EQ(after.right - before.right, window->getWidth() - old.getWidth());
        EXPECT_EQ(after.bottom - before.bottom, window->getHeight() - old.getHeight());
        // Without this the test would also pass if neither the window nor the section had grown,
        // since both differences would be 0.
        EXPECT_GT(after.right, before.right);

        // The message has the right name but no old size to compute a growth from, so the
        // controller must leave it unhandled.
        FMessage incomplete("MsgWindowSized");
        EXPECT_EQ(controller.notify(incomplete), 0) << "without its objects";
    });
}

}  // namespace

namespace {

// A copy taken while the dialog runs, through the face a caller holds: the
// same manager and values, a preset controller of its own that stores
// through the copy, and none of the dialog's views, which stay with the
// controller that runs it.
TEST_F(KeyCommandsDialogTest, ACopySharesTheValuesAndKeepsNoneOfTheDialogsViews) {
    // Declared outside the lambda because the clone has to outlive the run; the test owns its
    // reference and drops it at the end.
    CmObject* copied = nullptr;
    run([&](GCommandEditController& controller, UWindow*) {
        auto* presetController = static_cast<UPresetController*>(controller.getController("Preset"));
        ASSERT_NE(presetController, nullptr);
        copied = static_cast<CmObject&>(controller).clone();
        ASSERT_NE(copied, nullptr);
        ASSERT_TRUE(copied->isExactClass(GCommandEditController::kClassName));
        auto* copy = static_cast<GCommandEditController*>(copied);
        EXPECT_EQ(copy->getManager(), &manager);
        EXPECT_STREQ(copy->getTemplateName(), controller.getTemplateName());
        auto* own = static_cast<UPresetController*>(copy->getController("Preset"));
        ASSERT_NE(own, nullptr);
        EXPECT_NE(own, presetController);
        // The cast converts the copy to its storage interface before comparing, as the address of
        // a base can differ from that of the whole object.
        EXPECT_EQ(own->getPresetListValue()->getPresetStorage(),
                  static_cast<IPresetStorage*>(copy));
        // Two preset controllers, but one preset list behind them, so a preset stored through
        // either is in the list of both.
        EXPECT_EQ(own->getPresetListValue()->getPresetList(),
                  presetController->getPresetListValue()->getPresetList());
        // The casts bring the getters to one pointer type for the list; a null pointer stays null
        // through them.
        for (UView* view : {static_cast<UView*>(copy->getKeyList()),
                            static_cast<UView*>(copy->getKeyInput()),
                            static_cast<UView*>(copy->getAltKeySetList()),
                            copy->getMacroSection()})
            EXPECT_EQ(view, nullptr);
        // The informers are shared objects, not copies, and through them the copy still reaches
        // the viewer while the dialog is open.
        EXPECT_EQ(copy->getCommandInformer(), controller.getCommandInformer());
        EXPECT_EQ(copy->getMacroInformer(), controller.getMacroInformer());
        EXPECT_EQ(copy->getCommandViewer(), controller.getCommandViewer());
        EXPECT_EQ(copy->isModified(), controller.isModified());
        ASSERT_EQ(copy->getValues().getValueCount(), controller.getValues().getValueCount());
        for (const char* name : {"ok", "resetAll", "searchText", "assignedCommand"})
            EXPECT_EQ(copy->getValue(name), controller.getValue(name)) << name;
        // Sharing a value does not redirect it: during the run it still reports to the dialog's
        // controller, not to the copy.
        EXPECT_EQ(copy->getValue("ok")->getTarget(), static_cast<CmObject*>(&controller));
    });
    // The dialog's controller is gone with its run: the copy keeps what it
    // shared, and the values report to nobody now.
    ASSERT_NE(copied, nullptr);
    auto* copy = static_cast<GCommandEditController*>(copied);
    UValue* search = copy->getValue("searchText");
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->getTarget(), nullptr);
    // With no target left, the change only stores the text and starts no search.
    search->fromString(u"Zoom");
    EXPECT_EQ(valueText(*copy, "searchText"), "Zoom");
    EXPECT_EQ(copy->getCommandViewer(), nullptr) << "the viewer has left its informer";
    copied->dropReference();
}

// The copy outlives the dialog's controller and stores a preset: the state
// comes from the copy, and the copy recalls it into the manager.
TEST_F(KeyCommandsDialogTest, ACopyStoresAndRecallsPresetsAfterTheDialogsControllerHasGone) {
    KestrovanTest::ScriptedDialogs dialogs;
    dialogs.names = {u"Kept by the copy"};
    CmObject* copied = nullptr;
    run([&](GCommandEditController& controller, UWindow*) {
        ASSERT_NE(controller.getController("Preset"), nullptr);
        copied = static_cast<CmObject&>(controller).clone();
    });
    ASSERT_NE(copied, nullptr);
    auto* copy = static_cast<GCommandEditController*>(copied);
    IController* presets = copy->getController("Preset");
    ASSERT_NE(presets, nullptr);
    auto* list = static_cast<UPresetListValue*>(presets->getValue("preset list"));
    ASSERT_NE(list, nullptr);
    // Stores through the copy's own preset controller; the name comes from the scripted dialog.
    presets->getValue("store preset")->setValueAndPerform(1);
    ASSERT_EQ(dialogs.questions.size(), 1u) << "asked for the name";
    ASSERT_GE(list->getValue(), 0) << "stored";
    String shown;
    list->toString(shown);
    EXPECT_EQ(utf8(shown), "Kept by the copy");

    // Empties the key table, so that the Command+S found below can only come from the recalled
    // preset.
    manager.removeAllKeyCommands();
    // Setting the index it already has is enough to recall the preset; the value need not change.
    list->setValue(list->getValue());
    EXPECT_EQ(keysOf("File", "Save"), std::vector<std::string>{"Command+S"});
    // The modified state is read from the copy, which shows that the recall went through it.
    EXPECT_TRUE(copy->isModified());
    copied->dropReference();
}

// The dialog's views go with its window before the copy is used: every
// operation of the copy finds no view, the macro section included (hidden,
// held by the dialog's controller until it closed).
TEST_F(KeyCommandsDialogTest, ACopyUsedAfterTheDialogsWindowHasGoneReachesNoView) {
    CmObject* copied = nullptr;
    run([&](GCommandEditController& controller, UWindow*) {
        ASSERT_TRUE(controller.selectCommand("File", "Save"));
        // Leaves a pending change: Command+O, the key of File/Open, is typed while File/Save is
        // selected. An assignment that still reached these views would ask and then move the key.
        controller.getKeyInput()->onKeyDown(UKeyCode(u'o', 0, kCmd));
        ASSERT_NE(controller.getMacroSection(), nullptr);
        ASSERT_EQ(controller.getMacroSection()->getParent(), nullptr) << "hidden";
        copied = static_cast<CmObject&>(controller).clone();
    });
    ASSERT_NE(copied, nullptr);
    auto* copy = static_cast<GCommandEditController*>(copied);
    // The calls cover typing, finding, assigning, removing, rebuilding and tree display. With no
    // view left each must return without effect, which the checks below confirm by the selection,
    // the key table and the alerts.
    copy->keyTyped();
    copy->findCommandFromKey();
    copy->assignKeyCommand();
    copy->removeKeyCommand();
    copy->rebuildKeyList();
    copy->refreshAltKeySetList();
    copy->showMacros();
    copy->expandAll(true);
    copy->setStorageFilter(true);
    copy->keyCommandsChanged(true);
    EXPECT_EQ(copy->getSelectedCommand(), nullptr);
    EXPECT_EQ(keysOf("File", "Open"), std::vector<std::string>{"Command+O"});
    EXPECT_TRUE(alerts().empty());
    copied->dropReference();
}

}  // namespace
