// What the Key Commands tests share: a command manager of their own with a
// few commands, keys and a macro; the alert answered by the test and
// recorded; the description with the template "KeyCommands" the program
// itself does not have; and the dialog run modally, with the test's script
// in place of the platform's loop.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "containers/cmarray.h"
#include "edit/commands/gcommandmanager.h"
#include "edit/commands/gmacrocommand.h"
#include "edit/keycommands/gcommandeditcontroller.h"
#include "edit/keycommands/gcommandinformer.h"
#include "edit/trees/gtree.h"
#include "edit/trees/gtreeentry.h"
#include "edit/treeviewer/gtreeviewerbase.h"
#include "gui/app/dialogfixture.h"
#include "gui/app/umodaldialog.h"
#include "gui/core/uapplication.h"
#include "gui/descriptions/uiwizard.h"
#include "storage/ualert.h"
#include "support/alertboxstandin.h"
#include "support/virtualkeys.h"

namespace KestrovanTest {

// The names tie the views to the controller, so they must match the ones it uses. Some values the
// tests press, such as "storageFilter" and "addToMacro", have no control here and are reached
// through the controller alone.
inline const char* const kKeyCommandsTemplate =
    "<skin><templates>"
    "<template name=\"KeyCommands\" title=\"Key Commands\" size=\"0,0,620,460\">"
    "<view name=\"commandTree\" size=\"0,0,300,300\"/>"
    "<view name=\"keyList\" size=\"310,0,200,100\"/>"
    "<view name=\"keyInput\" size=\"310,110,200,20\"/>"
    "<button name=\"assignKeyCommand\" title=\"Assign\" size=\"310,140,90,20\"/>"
    "<button name=\"showMacros\" title=\"Show Macros\" size=\"410,140,100,20\"/>"
    "<view name=\"altKeySetList\" size=\"310,170,200,120\"/>"
    "<view name=\"macroControls\" size=\"0,310,620,140\">"
    "<view name=\"macroView\" size=\"0,0,300,140\"/>"
    "<button name=\"newMacro\" title=\"New Macro\" size=\"310,0,100,20\"/>"
    "</view>"
    "<button name=\"ok\" title=\"OK\" size=\"520,430,90,20\"/>"
    "</template></templates></skin>";

// Tests derive from this class and call its SetUp first and its TearDown last. The manager is a
// member and therefore new for each test, while the alerts, the answers and the last command are
// static and need resetting.
class KeyCommandsFixture : public DialogFixture {
protected:
    void SetUp() override {
        // Comes first because the temporary folder used below belongs to the base fixture.
        DialogFixture::SetUp();
        // The preferences and the application's folder in the temporary
        // folder (the fixture puts the folders back).
        Kestrovan::UController::getPreferencesFolder().setFromPosixPath((folder / "prefs").c_str());
        Kestrovan::UController::getApplicationFolder().setFromPosixPath((folder / "app").c_str());
        Kestrovan::setApplication(&applicationStandIn);
        // Both lists are static, so entries of an earlier test would still be in them.
        alerts().clear();
        answers().clear();
        // The plus sign turns the lambda into a plain function pointer, which works only without
        // captures. That is why the alerts and the answers are kept in static functions and not in
        // members.
        KestrovanTest::standInForAlertBox(+[](const char16* text, int32_t, const char16* b1,
                                              const char16* b2, const char16*, bool*) -> int32_t {
            // Recorded as "text|first|second", with a missing title left empty. The third button
            // is not recorded.
            alerts().push_back(std::u16string(text ? text : u"") + u"|" + (b1 ? b1 : u"") + u"|" +
                               (b2 ? b2 : u""));
            // Without a prepared answer the alert returns 1. Answers are used from the front, once
            // each: after {2}, the first alert gets 2 and the next one 1.
            if (answers().empty())
                return 1;
            int32_t answer = answers().front();
            answers().erase(answers().begin());
            return answer;
        });
        manager.setMacrosEnabled(true);
        // The tests count on exactly these entries and their order, for example four categories
        // and 12 entries in the command tree. A command added here changes those numbers.
        manager.registerCommandWithKey("File", "Save", Kestrovan::UKeyCode(u's', 0, kCmd));
        manager.registerCommandWithKey("File", "Open", Kestrovan::UKeyCode(u'o', 0, kCmd));
        manager.registerCommandWithKey("Edit", "Copy", Kestrovan::UKeyCode(u'c', 0, kCmd));
        manager.registerCommandWithKey("Edit", "Undo", Kestrovan::UKeyCode(u'z', 0, kCmd));
        // These two commands have no keys, which the tests of an empty Keys cell need.
        manager.registerCommand("Edit", "Paste Special");
        manager.registerCommand("View", "Zoom In");
        Kestrovan::GMacroCommand* twice = manager.createMacro("Twice", u"Twice");
        // The same command is used twice on purpose, so that steps can only be told apart by their
        // place.
        twice->appendCommand(manager.findCommand("Edit", "Copy"));
        twice->appendCommand(manager.findCommand("Edit", "Copy"));
        wizard.addDescription(kKeyCommandsTemplate);
        // The last command is kept by the class and not by this manager. It is copied here and put
        // back in TearDown, so nothing done in a test leaks out.
        lastCommand.assignFrom(Kestrovan::GCommandManager::getLastCommand());
    }
    void TearDown() override {
        Kestrovan::GCommandManager::getLastCommand().assignFrom(lastCommand);
        manager.removeAll();
        Kestrovan::setApplication(nullptr);
        DialogFixture::TearDown();
    }

    static std::vector<std::u16string>& alerts() {
        static std::vector<std::u16string> shown;
        return shown;
    }
    static std::vector<int32_t>& answers() {
        static std::vector<int32_t> given;
        return given;
    }

    // Runs the dialog over the manager; the script sees the controller.
    void run(std::function<void(Kestrovan::GCommandEditController&, Kestrovan::UWindow*)> script) {
        auto* controller = new Kestrovan::GCommandEditController(&manager);
        // The script runs inside runDialog, in place of the modal loop. It captures local
        // variables by reference, so it is taken out again before this method returns.
        runs.script = [&](Kestrovan::UWindow* window) { script(*controller, window); };
        controller->runDialog(0x3001, u"Key Commands", nullptr);
        runs.script = nullptr;
        // The controller is released here; a script must not keep it or its objects for use after
        // run().
        controller->dropReference();
    }

    // Takes the manager as an argument so that a test can also ask the global one; the shorter
    // form below asks the fixture's.
    static std::vector<std::string> keysOf(Kestrovan::GCommandManager& manager,
                                           const char* category, const char* name) {
        Kestrovan::CmArray found;
        std::vector<std::string> keys;
        manager.collectKeys(category, name, found);
        for (int32_t i = 0; i < found.getCount(); i++) {
            Kestrovan::String text;
            // False gives the form the tests compare with, such as "Command+S"; the cells use the
            // display form, asked for with true.
            static_cast<Kestrovan::GKeyCommand*>(found.at(i))->getKey().toString(text, false);
            text.narrow(65001);
            keys.emplace_back(text.isEmpty() ? "" : text.chars8());
        }
        return keys;
    }
    std::vector<std::string> keysOf(const char* category, const char* name) {
        return keysOf(manager, category, name);
    }
    static std::string utf8(const Kestrovan::String& text) {
        // Narrowing changes the string itself, so it is done on a copy. 65001 is the code page
        // number of UTF-8.
        Kestrovan::String copy(text);
        copy.narrow(65001);
        return copy.isEmpty() ? "" : copy.chars8();
    }
    static std::string valueText(Kestrovan::GCommandEditController& controller, const char* name) {
        Kestrovan::String text;
        controller.getValue(name)->toString(text);
        return utf8(text);
    }
    static void press(Kestrovan::GCommandEditController& controller, const char* name,
                      int32_t value = 1) {
        // Sets the value and runs its action, as a click on the control would. The name is not
        // checked, so a misspelled one ends in a null pointer here.
        controller.getValue(name)->setValueAndPerform(value);
    }
    // Gives "File/Save" for a selected command and "-" for none, so a test can compare both cases
    // as text.
    static std::string selectedName(Kestrovan::GCommandEditController& controller) {
        Kestrovan::GCommand* command = controller.getSelectedCommand();
        return command ? std::string(command->getCategory().chars8()) + "/" +
                             command->getName().chars8()
                       : "-";
    }

    struct ApplicationStandIn : Kestrovan::UApplication {
    } applicationStandIn;
    Kestrovan::GCommandManager manager;
    Kestrovan::UIWizard wizard;
    Kestrovan::GCommand lastCommand;
};

}  // namespace KestrovanTest
