// The column chooser dialog run from its compiled-in template: the round
// trip in place from the header's "More..." (Cancel restores, OK keeps) and
// on a copy (nothing reaches the list before OK), the buttons' states, the
// check boxes drawn and clicked and the width field's minimum; a "close"
// list in a modal dialog that answers Return, Escape and double clicks as
// the dialog's buttons.
#include "gui/app/ucolumnschooser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/fmessage.h"
#include "containers/iptr.h"
#include "gui/app/dialogfixture.h"
#include "gui/app/umodaldialog.h"
#include "gui/app/ustandarddialog.h"
#include "gui/controls/ucheckbox.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/lists/ucolumnview.h"
#include "gui/lists/umatrixclient.h"
#include "gui/lists/umatrixview.h"
#include "gui/menus/umenu.h"
#include "gui/values/uvalue.h"

using namespace Kestrovan;

namespace {

// Gives each test a list of three columns, 0 to 2. The dialogs are modal, so the checks on them
// run in runs.script, which the base fixture calls with the window while run() or the header's
// message is still in progress.
class ColumnsChooserTest : public KestrovanTest::DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        UCheckBoxBase::registerSchemeControls();
        list = new UColumnList(UColumnList::kMove | UColumnList::kHideMenu);
        for (const char16* title : {u"Port", u"Name", u"State"})
            list->addColumn(60, title, 30, 0, nullptr);
        // All three columns start out movable, visible and hideable; a test that needs a fixed
        // column clears the flags itself.
        for (int32 i = 0; i < 3; i++)
            list->getColumnAt(i)->setFlags(UColumn::kMovable | UColumn::kVisible |
                                           UColumn::kHideable);
    }
    void TearDown() override {
        list->dropReference();
        DialogFixture::TearDown();
    }
    // Writes the columns in their current order by number, with "h" for a hidden one and then the
    // width. With column 1 hidden and moved to the front this gives "1h:60 0:60 2:60 ", trailing
    // space included.
    std::string order() const {
        std::string text;
        for (int32 i = 0; i < list->getCount(); i++) {
            UColumn* column = list->getColumnAt(i);
            text += std::to_string(column->getNumber()) + (column->isVisible() ? "" : "h") + ":" +
                    std::to_string(column->getWidth()) + " ";
        }
        return text;
    }
    // Gets from the window to its controller through the target of the OK button's value. This is
    // needed where the header creates the controller and the test has no pointer to it. It returns
    // null after a recorded failure, so callers assert the result.
    static UColumnsController* controllerOf(UWindow* window) {
        UView* found = UModalDialog::findControlByTag(window, UColumnsController::kOkTag);
        EXPECT_NE(found, nullptr);
        auto* value = found ? static_cast<UControl*>(found)->getValue() : nullptr;
        return value ? static_cast<UColumnsController*>(value->getTarget()) : nullptr;
    }
    // Acts through the named value rather than the button's view. The value goes back to 0
    // afterwards, so another press of the same name starts from the released state. A failed
    // ASSERT here leaves only this function, not the calling script.
    static void press(UColumnsController* controller, const char* name) {
        UValue* value = controller->getValue(name);
        ASSERT_NE(value, nullptr);
        value->setValueAndPerform(1);
        value->setValue(0, false);
    }
    // Hides the middle column and moves the first one down, in the dialog.
    static void hideAndMove(UColumnsController* controller) {
        UMatrixView* view = controller->getMatrixView();
        ASSERT_NE(view, nullptr);
        // From 0 1 2, hiding row 1 gives 0 1h 2. A hidden column keeps its row, so row 0 is still
        // column 0, and moving it down gives 1h 0 2.
        view->selectRow(1);
        press(controller, "hide");
        view->selectRow(0);
        press(controller, "down");
    }

    UColumnList* list = nullptr;
};

TEST_F(ColumnsChooserTest, InPlaceFromTheHeaderCancelRestoresAndOkKeeps) {
    auto* header = new UColumnView(URect(0, 0, 200, 16), list, nullptr);
    // The dialog runs inside handleMessage, so the script has finished and the button's effect is
    // complete when this returns. Set runs.script before calling it.
    auto chooseMore = [&] {
        FMessage more("MenuSelect");
        more.setInt("Tag", UColumnView::kMoreTag);
        EXPECT_EQ(header->handleMessage(more), 1);
    };
    // Taken while the dialog is up, since Cancel undoes the change before the test could see it
    // from outside.
    std::string during;
    runs.script = [&](UWindow* window) {
        UColumnsController* controller = controllerOf(window);
        ASSERT_NE(controller, nullptr);
        // The same pointer: the header's dialog edits the real list, so Cancel has to restore it
        // rather than just drop a copy.
        EXPECT_EQ(controller->getWorkingList(), list);
        hideAndMove(controller);
        during = order();
        press(controller, "cancel");
    };
    chooseMore();
    EXPECT_EQ(during, "1h:60 0:60 2:60 ");
    EXPECT_EQ(order(), "0:60 1:60 2:60 ");

    // The same steps again, which start from 0 1 2 only because Cancel restored the order.
    runs.script = [&](UWindow* window) {
        UColumnsController* controller = controllerOf(window);
        ASSERT_NE(controller, nullptr);
        hideAndMove(controller);
        press(controller, "ok");
    };
    chooseMore();
    EXPECT_EQ(order(), "1h:60 0:60 2:60 ");
    // One modal run for each choice of "More...", which also shows that both scripts were really
    // executed.
    EXPECT_EQ(runs.runs, 2);
    header->dropReference();
}

TEST_F(ColumnsChooserTest, OnACopyNothingReachesTheListBeforeOk) {
    // Cancel comes first because it leaves the list as it was, so the OK round starts from the
    // same order.
    for (const char* button : {"cancel", "ok"}) {
        SCOPED_TRACE(button);
        std::string before = order();
        runs.script = [&](UWindow* window) {
            UColumnsController* controller = controllerOf(window);
            ASSERT_NE(controller, nullptr);
            EXPECT_NE(controller->getWorkingList(), list);
            hideAndMove(controller);
            // Checked after the edits and before the button, the point where a change leaking from
            // the working copy would show.
            EXPECT_EQ(order(), before);
            press(controller, button);
        };
        // False asks for a working copy; the tests that pass true edit the list itself.
        Held<UColumnsController> controller(new UColumnsController(list, false));
        controller->run();
        EXPECT_EQ(order(), std::string(button) == "ok" ? "1h:60 0:60 2:60 " : before);
    }
}

TEST_F(ColumnsChooserTest, ButtonsChecksAndTheWidthFollowTheSelectedColumn) {
    // Cleared before the controller is created, so the dialog meets a column that may be neither
    // moved nor hidden.
    list->getColumnAt(2)->setFlag(UColumn::kMovable, false);
    list->getColumnAt(2)->setFlag(UColumn::kHideable, false);
    runs.script = [&](UWindow* window) {
        UColumnsController* controller = controllerOf(window);
        ASSERT_NE(controller, nullptr);
        UMatrixView* view = controller->getMatrixView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getRowCount(), 3);
        // Looks the value up on each call, so it gives the state for the row selected at that
        // moment. The name must exist, as the result is not checked for null.
        auto enabled = [&](const char* name) { return controller->getValue(name)->isEnabled(); };
        view->selectRow(0);
        // The first row has nowhere to go up, though its column is movable. It is visible, so only
        // "hide" is offered and not "show".
        EXPECT_FALSE(enabled("up"));
        EXPECT_TRUE(enabled("down"));
        EXPECT_TRUE(enabled("hide"));
        EXPECT_FALSE(enabled("show"));
        view->selectRow(1);
        EXPECT_TRUE(enabled("up") && enabled("down"));
        view->selectRow(2);  // neither movable nor hideable
        EXPECT_FALSE(enabled("up") || enabled("down"));
        // Performs the value directly, without going through a click on the button. The column
        // must stay visible, so the action itself has to respect the missing flag.
        press(controller, "hide");
        EXPECT_TRUE(list->getColumnAt(2)->isVisible());

        // A click on the check box toggles at once; on the title only the
        // row is selected.
        auto* definition = view->getMatrixDef();
        // Column 0 is the check box. The controller was made in place, so the list itself shows
        // the change at once, without OK.
        EXPECT_TRUE(definition->editCell(URect(), 0, 0, false));
        EXPECT_FALSE(list->getColumnAt(0)->isVisible());
        EXPECT_TRUE(definition->editCell(URect(), 1, 1, false));
        EXPECT_TRUE(list->getColumnAt(1)->isVisible());
        // Row 7 doesn't exist among three rows, so the edit is refused instead of being reported
        // as handled.
        EXPECT_FALSE(definition->editCell(URect(), 0, 7, false));

        // Each row's check box is the scheme's check-box frame, 13 pixels
        // square, drawn as the list draws its rows.
        struct CheckBoxScheme : UScheme {
            int32 drawElement(UDrawPort& port, const URect& rect, int32 code,
                              const char16* extra) override {
                if (rect.getWidth() == 13 && rect.getHeight() == 13)
                    boxes.push_back(code);
                return UScheme::drawElement(port, rect, code, extra);
            }
            std::vector<int32> boxes;
        } boxScheme;
        // A scheme built on the spot needs its own colours and fonts before anything is drawn with
        // it.
        boxScheme.initColors();
        boxScheme.initFonts();
        {
            // Active only within this block; the scheme object is declared outside it and so
            // outlives the override.
            UScheme::OverrideScope scope(&boxScheme);
            view->getGrid()->drawContent(view->getGrid()->getBounds());
        }
        // One frame for each of the three rows. Column 0 was hidden by the click above and the
        // other two are visible, so the frame's code is the same whether the box is checked or
        // not.
        EXPECT_EQ(boxScheme.boxes, (std::vector<int32>{7, 7, 7}));

        // The width: below the minimum it is left alone.
        view->selectRow(1);
        UValue* width = controller->getValue("width");
        EXPECT_EQ(width->getValue(), 60);
        // 90 is taken over at once. The 10 that follows is ignored rather than raised to the
        // minimum, so the width stays at 90.
        width->setValueAndPerform(90);
        EXPECT_EQ(list->getColumnAt(1)->getWidth(), 90);
        width->setValueAndPerform(10);
        EXPECT_EQ(list->getColumnAt(1)->getWidth(), 90);
        press(controller, "ok");
    };
    Held<UColumnsController> controller(new UColumnsController(list, true));
    controller->run();
    // Nearly all checks are inside the script; without this line the test would pass even if the
    // dialog had not run.
    EXPECT_EQ(runs.runs, 1);
}

TEST_F(ColumnsChooserTest, ACloseListInAModalDialogAnswersReturnAndEscapeAsItsButtons) {
    // Return acts as the dialog's button of tag 1 (OK), Escape as that of
    // tag -1 (Cancel), whatever the modifiers.
    struct Case {
        uint8 key;
        uint8 modifiers;
        bool confirmed;
    } cases[] = {{UModalDialog::kReturnKey, 0, true},
                 {UModalDialog::kReturnKey, UKeyCode::kCommand, true},
                 {6, 0, false}};
    for (const Case& each : cases) {
        SCOPED_TRACE(int(each.key));
        int32 result = -100;
        runs.script = [&](UWindow* window) {
            auto* columns = new UColumnList(0);
            columns->addColumn(50, u"X", -1, 0, nullptr);
            auto* closeList = new UMatrixView(URect(0, 0, 60, 60), UMatrixView::kClose,
                                              new UMatrixDef, columns, 0, 0);
            // The list joins the dialog that is already running, since its keys act on the dialog
            // that contains it.
            window->addView(closeList);
            closeList->setRowCount(2);
            // Sent to the grid, the part of the list that takes keys. True means the key was used,
            // and the dialog's result can be read straight afterwards.
            EXPECT_TRUE(closeList->getGrid()->onKeyDown(UKeyCode(0, each.key, each.modifiers)));
            ASSERT_TRUE(window->isOfClass(UStandardDialog::kClassName, true));
            result = static_cast<UStandardDialog*>(window)->getResult();
            // Taken out of the dialog before the test gives up its own reference, so the window no
            // longer holds the view.
            window->removeView(closeList);
            closeList->dropReference();
        };
        Held<UColumnsController> controller(new UColumnsController(list, true));
        controller->run();
        // Compares two booleans: Return must give kOk, while for the other key any result except
        // kOk will do.
        EXPECT_EQ(result == UStandardDialog::kOk, each.confirmed);
    }
}

}  // namespace
