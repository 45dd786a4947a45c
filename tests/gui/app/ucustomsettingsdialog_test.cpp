// The customisation dialog of a customisable view, run from "Setup..." of
// its menu: the two lists, showing, hiding and moving the selected items
// (the selection follows a move; "fixed" items are in neither list), and
// the customisable view's right click, which shows the menu of the
// innermost customisable view under the mouse.
#include "gui/app/ucustomsettingsdialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "containers/fattributes.h"
#include "containers/iptr.h"
#include "gui/app/dialogfixture.h"
#include "gui/core/ukeycode.h"
#include "gui/descriptions/ucustomview.h"
#include "gui/descriptions/ucustomviewsettings.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/lists/umatrixview.h"
#include "gui/menus/umenu.h"
#include "gui/popups/upresetcontroller.h"
#include "gui/values/uvalue.h"
#include "support/recordingplatformmenu.h"

using namespace Kestrovan;

namespace {

// Gives each item name, V to Z, a 10 by 10 template of the same name, and the dialog a template
// with a view for each list. The item names in SetUp have to match these template names, since the
// tests count the views that the items produce.
const char* kDescription =
    "<skin><templates>"
    "<template name=\"V\" size=\"0,0,10,10\"/><template name=\"W\" size=\"0,0,10,10\"/>"
    "<template name=\"X\" size=\"0,0,10,10\"/><template name=\"Y\" size=\"0,0,10,10\"/>"
    "<template name=\"Z\" size=\"0,0,10,10\"/>"
    "<template name=\"CustomViewSetup\"><row>"
    "<view name=\"visibleItems\" size=\"0,0,120,200\"/>"
    "<view name=\"hiddenItems\" size=\"0,0,120,200\"/>"
    "</row></template>"
    "</templates></skin>";

// Works on a copy, because narrow() converts the string in place. 65001 is the UTF-8 code page. An
// empty string returns early, so no std::string is built from its character pointer.
std::string text(const String& s) {
    String narrow(s);
    narrow.narrow(65001);
    return narrow.isEmpty() ? "" : narrow.chars8();
}

// Holds five items, V to Z, in one settings object shown by one view. The tests change the
// settings through the dialog, then compare order() and rows() with short strings such as "Vh W X
// ".
class CustomSettingsDialogTest : public KestrovanTest::DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        wizard = UIWizard::getDefault();
        wizard->addDescription(kDescription);
        // The previous current wizard is kept so that TearDown can put it back.
        previousCurrent = UIWizard::setCurrentWizard(wizard);
        settings = new UCustomViewSettings("Setup", u"Setup");
        // The title is the first character of the name widened to UTF-16, so name and title read
        // the same here.
        for (const char* n : {"V", "W", "X", "Y", "Z"})
            settings->addItem(new UCustomSettingsItem(n, std::u16string(n, n + 1).c_str(), "", 0));
        view = new UCustomView(settings, &owner, URect(0, 0, 100, 20));
        settings->rebuild();
    }
    // The view goes while its wizard still exists, and the previous wizard is made current again
    // before the default one, current until then, is released.
    void TearDown() override {
        view->dropReference();
        UIWizard::setCurrentWizard(previousCurrent);
        UIWizard::releaseDefault();
        DialogFixture::TearDown();
    }
    // Lists the items in settings order, fixed ones included, with "h" after each hidden one: "Vh
    // W " means V is hidden and W shown.
    std::string order() const {
        std::string out;
        for (int32 i = 0; i < settings->getItems().getCount(); i++) {
            UCustomSettingsItem* item = settings->getItem(i);
            out += text(item->name) + (item->isHidden() ? "h" : "") + " ";
        }
        return out;
    }
    // Lists what one dialog list shows, with "*" after each selected row. The result is empty when
    // the list has no matrix view, and rows without an item are skipped.
    static std::string rows(UCustomItemsDef* list) {
        std::string out;
        UMatrixView* matrix = list->getMatrixView();
        for (int32 row = 0; matrix && row < matrix->getRowCount(); row++)
            if (UCustomSettingsItem* item = list->getItem(row))
                out += text(item->name) + (matrix->isRowSelected(row) ? "*" : "") + " ";
        return out;
    }
    // Acts as a click on the named button: the value is set to 1 and performed, then returned to 0
    // so that the next press starts from the same state. It returns void because ASSERT_NE needs
    // that.
    static void press(UCustomSettingsDlgController* controller, const char* name) {
        UValue* value = controller->getValue(name);
        ASSERT_NE(value, nullptr);
        value->setValueAndPerform(1);
        value->setValue(0, false);
    }
    // Runs "Setup..." with the script inside the dialog.
    void runSetup(std::function<void(UCustomSettingsDlgController*)> script) {
        // The script is captured by copy, as runs.script outlives this call. A failed ASSERT
        // leaves only this lambda, so the test's own script is skipped while the test goes on.
        runs.script = [&, script](UWindow* window) {
            auto* controller = static_cast<UCustomSettingsDlgController*>(window->getController());
            ASSERT_NE(controller, nullptr);
            ASSERT_NE(controller->getShownItems(), nullptr);
            ASSERT_NE(controller->getHiddenItems(), nullptr);
            script(controller);
        };
        settings->runCommand(UCustomViewSettings::kSetupTag);
    }

    KestrovanTest::AnsweringController owner;
    UIWizard* wizard = nullptr;
    UIWizard* previousCurrent = nullptr;
    UCustomViewSettings* settings = nullptr;
    UCustomView* view = nullptr;
};

TEST_F(CustomSettingsDialogTest, MovingKeepsTheSelectionAndStopsAtTheEnds) {
    struct Case {
        const char* button;
        std::vector<int32> selected;
        const char* items;
        const char* shown;
    };
    // Selected items move as one block, closing the gaps between them. With rows 1 and 3 (W and Y)
    // moved up, the block starts at row 0, giving W Y V X Z; moved down, it lands after Z, giving
    // V X Z W Y. A block already at the end, or an empty selection, leaves the order alone.
    const Case cases[] = {
        {"moveUp", {1, 3}, "W Y V X Z ", "W* Y* V X Z "},
        {"moveDown", {1, 3}, "V X Z W Y ", "V X Z W* Y* "},
        {"moveUp", {0}, "V W X Y Z ", "V* W X Y Z "},
        {"moveDown", {4}, "V W X Y Z ", "V W X Y Z* "},
        {"moveUp", {}, "V W X Y Z ", "V W X Y Z "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + std::to_string(c.selected.size()));
        // Back to V..Z, showing a variant.
        Held<FAttributes> state(new FAttributes);
        int32 slot = 0;
        for (const char* n : {"V", "W", "X", "Y", "Z"}) {
            auto* entry = new FAttributes;
            entry->setInt64(UCustomViewSettings::kOrderKey, slot++);
            state->setObject(n, entry, FAttributes::kOwn);
        }
        // Each case needs this, since the settings are shared and keep the order left by the case
        // before.
        settings->restoreState(*state);
        ASSERT_EQ(order(), "V W X Y Z ");
        // Set after the restore, so that a later -1 can only come from the dialog run.
        settings->setCurrentVariant(0);
        std::string during;
        runSetup([&](UCustomSettingsDlgController* controller) {
            UMatrixView* shown = controller->getShownItems()->getMatrixView();
            for (int32 row : c.selected) shown->selectRow(row);
            press(controller, c.button);
            // Read while the dialog is still running, as the selection belongs to its list view.
            during = rows(controller->getShownItems());
        });
        EXPECT_EQ(order(), c.items);
        EXPECT_EQ(during, c.shown);
        // Only a move shows the items again.
        EXPECT_EQ(settings->getCurrentVariant(), c.selected.size() == 2 ? -1 : 0);
    }
}

TEST_F(CustomSettingsDialogTest, ShowAndHideMoveItemsBetweenTheListsAndRebuildTheView) {
    // Row 2 is X. The flag is added before the preset state is taken and before the dialog fills
    // its lists.
    settings->getItem(2)->style |= UCustomSettingsItem::kFixed;
    Held<FAttributes> allShown(settings->createPresetState(nullptr));
    std::string before, afterHide, afterShow, afterPreset;
    // No child count can be -1, so this value left over would show that the script did not run.
    int32 viewChildren = -1;
    runSetup([&](UCustomSettingsDlgController* controller) {
        before = rows(controller->getShownItems()) + "| " + rows(controller->getHiddenItems());
        // An empty selection changes nothing.
        press(controller, "showItems");
        UMatrixView* shown = controller->getShownItems()->getMatrixView();
        shown->selectAll();
        press(controller, "hideItems");
        afterHide = rows(controller->getShownItems()) + "| " + rows(controller->getHiddenItems());
        // Counted inside the dialog, which shows that hiding rebuilds the view at once and not on
        // closing.
        viewChildren = view->getChildCount();
        // Row 1 of the hidden list V W Y Z is W. Once W has left, row 1 holds Y, which is why Y is
        // the marked one afterwards.
        controller->getHiddenItems()->getMatrixView()->selectRow(1);
        press(controller, "showItems");
        afterShow = rows(controller->getShownItems()) + "| " + rows(controller->getHiddenItems());
        // A preset applied (as the preset controls do) shows in both lists.
        Held<FAttributes> now(settings->createPresetState(nullptr));
        settings->restorePresetState(nullptr, allShown.get());
        afterPreset = rows(controller->getShownItems()) + "| " + rows(controller->getHiddenItems());
        // Puts back the state from before the preset, so that the checks after the dialog see the
        // result of hiding and showing: W and the fixed X, two children.
        settings->restorePresetState(nullptr, now.get());
    });
    // The fixed X is in neither list and stays in the view.
    EXPECT_EQ(before, "V W Y Z | ");
    EXPECT_EQ(afterHide, "| V W Y Z ");
    EXPECT_EQ(viewChildren, 1);
    // The hidden list keeps its selected row number.
    EXPECT_EQ(afterShow, "W | V Y* Z ");
    EXPECT_EQ(afterPreset, "V W Y Z | ");
    EXPECT_EQ(order(), "Vh W X Yh Zh ");
    EXPECT_EQ(view->getChildCount(), 2);
}

TEST_F(CustomSettingsDialogTest, OtherElementsAndControllersGetNoAnswer) {
    // The controller is used directly, without running the dialog, so these answers don't depend
    // on a window.
    Held<UCustomSettingsDlgController> controller(
        new UCustomSettingsDlgController(UCustomViewSettings::kSetupTemplate, settings));
    EXPECT_EQ(controller->getController("Other"), nullptr);
    EXPECT_NE(controller->getValue("moveDown"), nullptr);
    EXPECT_EQ(controller->getValue("ok"), nullptr);
    EXPECT_STREQ(controller->getClassName(), "UDialogController");
    // The preset controls are made once, over the presets of the name.
    IController* preset = controller->getController("Preset");
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(controller->getController("Preset"), preset);
    EXPECT_TRUE(static_cast<FController*>(preset)->isOfClass("UPresetController", true));
    UValue* presets = preset->getValue("preset list");
    ASSERT_NE(presets, nullptr);
    EXPECT_TRUE(presets->isOfClass("UPresetListValue", true));
    // getValue() adds no reference for the caller, so the test must not drop one.
    EXPECT_EQ(presets->getReferenceCount(), 1);  // the controller's own
    // Without settings there are no presets to offer and no list view to make, and both requests
    // return null.
    Held<UCustomSettingsDlgController> unnamed(
        new UCustomSettingsDlgController(UCustomViewSettings::kSetupTemplate, nullptr));
    EXPECT_EQ(unnamed->getController("Preset"), nullptr);
    EXPECT_EQ(unnamed->createView(nullptr), nullptr);
}

TEST_F(CustomSettingsDialogTest, ARightClickShowsTheMenuOfTheInnermostCustomView) {
    RecordingPlatformMenu::Script menus;
    RecordingPlatformMenu::use(&menus);
    std::vector<std::string> shown;
    // Records the title of the first item, enough to tell the menus apart, and returns null so
    // that no command runs.
    menus.choose = [&](UMenu* menu) -> UMenuItem* {
        shown.push_back(text(String(menu->getItem(0)->getTitle())));
        return nullptr;
    };
    auto* innerSettings = new UCustomViewSettings("Inner", u"Inner");
    innerSettings->addItem(new UCustomSettingsItem("V", u"Inner item", "", 0));
    auto* inner = new UCustomView(innerSettings, &owner, URect(0, 0, 30, 30));
    // A plain view between the two customisable ones, so the search has to go deeper than the
    // direct children.
    auto* host = new UView(URect(60, 0, 100, 20), nullptr);
    view->addView(host);
    host->addView(inner);
    // The button state is set on the controller first, because onMouseDown() receives only the
    // position. Each press goes to the outer view, even when the inner one should answer. The
    // modifiers are global and are cleared again for the next press.
    auto press = [&](const Point& where, int16 buttons, uint32 modifiers) {
        UController::setKeyModifiers(modifiers);
        controller->setMouseEvent(where, buttons);
        view->onMouseDown(where);
        UController::setKeyModifiers(0);
    };
    // The host starts at x 60, so 65,5 is 5,5 inside the inner view, whose menu appears. The next
    // press, at 5,5, lies outside the host and gets the outer menu. The last two, with Option and
    // Command held or with button 1, add no menu.
    press(Point(65, 5), 4, 0);
    press(Point(5, 5), 4, 0);
    press(Point(5, 5), 4, UKeyCode::kOption | UKeyCode::kCommand);
    press(Point(5, 5), 1, 0);
    // The script is a local object, so it is uninstalled before it goes out of scope.
    RecordingPlatformMenu::use(nullptr);
    EXPECT_EQ(shown, (std::vector<std::string>{"Inner item", "V"}));
}

}  // namespace
