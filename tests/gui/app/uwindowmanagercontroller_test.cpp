// The organizer of window layouts (built from its template, one at a time),
// its buttons and switches, the list definition's clicks, keys and in-place
// editing, and the name dialog with its "Locked" setting.
#include "gui/app/uwindowmanagercontroller.h"

#include <gtest/gtest.h>

#include "containers/iptr.h"
#include "gui/app/unewlayoutdialog.h"
#include "gui/app/windowlayoutfixture.h"
#include "gui/controls/ulabel.h"
#include "gui/controls/utextedit.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/lists/umatrixclient.h"
#include "gui/lists/umatrixview.h"
#include "gui/values/ustringvalue.h"
#include "storage/ualert.h"
#include "support/alertboxstandin.h"
#include "support/recordingplatformmenu.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

int alerts = 0;
// Shows nothing, counts the call and answers 1. The bool out-parameter is left as the caller set
// it.
int32 countAlert(const char16*, int32, const char16*, const char16*, const char16*, bool*) {
    alerts++;
    return 1;
}

// Drives the organizer through its values, list definitions and key handler instead of real input.
// The window is looked up on the desktop for each question and never stored, so a closed organizer
// shows up as null and not as a stale pointer.
class OrganizerTest : public WindowLayoutFixture {
protected:
    void SetUp() override {
        WindowLayoutFixture::SetUp();
        // Initialised, the manager signals every change: the lists refresh
        // while the buttons act.
        UWindowManager::initialize();
        alerts = 0;
        KestrovanTest::standInForAlertBox(&countAlert);
    }
    UWindow* organizer() { return desktop->findWindowByControllerId("UWindowManagerController"); }
    // Neither cast is checked: the lookup by controller id is what guarantees the type. Gives null
    // while no organizer is open.
    UWindowManagerController* organizerController() {
        UWindow* window = organizer();
        return window ? static_cast<UWindowManagerController*>(
                            static_cast<FController*>(window->getController()))
                      : nullptr;
    }
    // EXPECT and not ASSERT, since a gtest ASSERT can only leave a function returning void.
    // Callers therefore repeat the null check before they use the result.
    UWindowManagerController* openIt() {
        UWindowManagerController::openOrganizer();
        UWindowManagerController* made = organizerController();
        EXPECT_NE(made, nullptr);
        return made;
    }
    // Presses the controller's button (its maximum, then back).
    static void pressButton(UWindowManagerController* c, const char* name) {
        UValue* value = c->getValue(name);
        // Leaves only this helper when the name is unknown; the calling test goes on.
        ASSERT_NE(value, nullptr) << name;
        value->setValueAndPerform(value->getMax());
        // Back with setValue and not setValueAndPerform, so that one press performs once.
        value->setValue(value->getMin());
    }
    static void selectAll(UMatrixView* view) {
        for (int32 row = 0; row < view->getRowCount(); row++) view->selectRow(row);
    }
    // Unchecked cast, valid for the organizer's two lists, which both use this definition.
    static UWindowManagerDef* def(UMatrixView* view) {
        return static_cast<UWindowManagerDef*>(view->getMatrixDef());
    }
    // Call it before openIt, as the tests here do. With a count of 3 the workspace list then shows
    // three rows and workspace 0 is the active one.
    void workspaces(int32 count) {
        for (int32 i = 0; i < count; i++) {
            auto* layout = new UWindowLayout;
            layout->setFlag(UWindowLayout::kCaptured, true);
            manager->getGlobalLayouts().append(layout);
        }
        manager->initWorkspaces(nullptr);
    }
    void click(UMatrixView* view, int32 column, int32 row, bool twice) {
        // The answer to the double-click question has to be in place before editCell runs, because
        // the definition is called directly and no real mouse event stands behind it.
        platform.doubleClickAnswer = twice;
        controller->setMouseEvent(Point(0, 0), 1);
        def(view)->editCell(URect(0, 0, 40, 16), column, row, false);
    }
};

}  // namespace

TEST_F(OrganizerTest, OpensOnceFromItsTemplateWithBothListsAndItsSwitches) {
    // Turned on before opening: the useIDs switch is expected to start at 1, taking its state from
    // the manager.
    manager->setUseLayoutIDs(true);
    UWindowManagerController* c = openIt();
    ASSERT_NE(c, nullptr);
    UWindow* window = organizer();
    EXPECT_EQ(window->getWindowType(), UWindow::kPanel);
    ASSERT_NE(c->getLayoutListView(), nullptr);
    ASSERT_NE(c->getWorkspaceListView(), nullptr);
    EXPECT_EQ(c->getLayoutListView()->getColumnList()->getCount(), 3);
    EXPECT_EQ(c->getWorkspaceListView()->getColumnList()->getCount(), 4);
    ASSERT_NE(c->getTitleLabel(), nullptr);
    EXPECT_EQ(std::u16string(c->getTitleLabel()->getTitle()), u"Workspace Presets (Global)");
    EXPECT_EQ(c->getValue("useIDs")->getValue(), 1);
    EXPECT_EQ(c->getValue("keepOpen")->getValue(), 1);
    EXPECT_EQ(c->getValue("projectLayouts")->getValue(), 0);
    EXPECT_EQ(c->getValue("autoInstantiateLayouts")->getValue(), 1);
    // An unknown name answers null, which pressButton relies on for its own check.
    EXPECT_EQ(c->getValue("nothing"), nullptr);

    UWindowManagerController::openOrganizer();  // to front, not again
    int count = 0;
    for (UWindow* open : desktop->getWindows())
        count += open->getController() == window->getController() ? 1 : 0;
    EXPECT_EQ(count, 1);

    // The switches set the manager's flags; the title follows the list.
    c->getValue("projectLayouts")->setValueAndPerform(1);
    EXPECT_TRUE(manager->usesProjectLayouts());
    EXPECT_EQ(std::u16string(c->getTitleLabel()->getTitle()), u"Workspace Presets (in Project)");
    c->getValue("useIDs")->setValueAndPerform(0);
    EXPECT_FALSE(manager->usesLayoutIDs());
    c->getValue("autoInstantiateLayouts")->setValueAndPerform(0);
    EXPECT_FALSE(manager->autoInstantiates());
}

TEST_F(OrganizerTest, NewLayoutIsSelectedAndItsNameOpenedForTyping) {
    UWindowManagerController* c = openIt();
    ASSERT_NE(c, nullptr);
    pressButton(c, "newLayout");
    ASSERT_EQ(manager->countLayouts(), 1);
    // compareFrom answers 0 for equal text, so 0 is the match here and in the checks below.
    EXPECT_EQ(manager->getLayoutName(0).compareFrom(0, ConstString("Layout 1")), 0);
    UMatrixView* list = c->getLayoutListView();
    EXPECT_EQ(list->getRowCount(), 1);
    EXPECT_TRUE(list->isRowSelected(0));
    // The new row is already in editing, so the grid has an edit control without any click. The
    // cast is unchecked and holds because names are edited as text.
    auto* edit = static_cast<UTextEdit*>(list->getGrid()->getEditControl());
    ASSERT_NE(edit, nullptr);
    // Stands for typing and confirming: performing the value is what carries the text on to the
    // layout's name.
    static_cast<UStringValue*>(edit->getValue())->setStringAndPerform(u"Overview");
    EXPECT_EQ(manager->getLayoutName(0).compareFrom(0, ConstString("Overview")), 0);

    // Converting copies between the lists.
    pressButton(c, "layout2workspace");
    // This test sets up no workspaces, so the one counted is the copy of layout row 0, which is
    // still selected after the renaming.
    EXPECT_EQ(manager->countWorkspaces(), 1);
    EXPECT_TRUE(manager->getWorkspace(0)->isWorkspace());
}

TEST_F(OrganizerTest, RemovingKeepsTheActiveWorkspaceAndWarnsOnce) {
    workspaces(3);
    UWindowManagerController* c = openIt();
    ASSERT_NE(c, nullptr);
    UMatrixView* list = c->getWorkspaceListView();
    ASSERT_EQ(list->getRowCount(), 3);
    // The selection includes the active workspace 0, so the removal meets a row it must refuse: of
    // three selected rows two go and one stays.
    selectAll(list);
    pressButton(c, "removeWorkspace");
    EXPECT_EQ(manager->countWorkspaces(), 1);
    EXPECT_EQ(manager->getActiveWorkspaceIndex(), 0);
    EXPECT_EQ(alerts, 1);
    // Nothing here asks the list to refresh; it follows the manager's change signal.
    EXPECT_EQ(list->getRowCount(), 1);

    selectAll(c->getLayoutListView());
    pressButton(c, "removeLayout");
    // Unlike the workspace list, the layout list may end up empty.
    EXPECT_EQ(manager->countLayouts(), 0);
}

TEST_F(OrganizerTest, CellClicksActivateOnDoubleClickToggleLocksAndEditIDs) {
    workspaces(3);
    UWindowManagerController* c = openIt();
    ASSERT_NE(c, nullptr);
    UMatrixView* list = c->getWorkspaceListView();

    click(list, 0, 2, false);
    // A single click in column 0 leaves the active workspace alone; the same click as a double one
    // moves it from 0 to 2.
    EXPECT_EQ(manager->getActiveWorkspaceIndex(), 0);
    click(list, 0, 2, true);
    EXPECT_EQ(manager->getActiveWorkspaceIndex(), 2);
    EXPECT_NE(organizer(), nullptr);  // keep open is on

    selectAll(list);
    // One click in the lock column on row 0 acts on the whole selection, so all three workspaces
    // end up locked.
    click(list, 2, 0, false);
    for (int32 i = 0; i < 3; i++) EXPECT_TRUE(manager->getWorkspace(i)->isLocked()) << i;

    // The ID menu, only with layout IDs: "5" sets 5, "Undefined" -1.
    RecordingPlatformMenu::Script menus;
    RecordingPlatformMenu::use(&menus);
    // Both choices in this test fit an ID of item index minus one: item 6 gives 5, item 0 gives
    // -1.
    menus.choose = [](UMenu* menu) { return menu->getItem(6); };
    click(list, 3, 1, false);
    // With layout IDs off the same click opens no menu at all, so the script has nothing to log.
    EXPECT_TRUE(menus.log.empty());
    manager->setUseLayoutIDs(true);
    click(list, 3, 1, false);
    EXPECT_EQ(manager->getWorkspaceID(1), 5);
    menus.choose = [](UMenu* menu) { return menu->getItem(0); };
    click(list, 3, 1, false);
    EXPECT_EQ(manager->getWorkspaceID(1), -1);
    // The script is a local variable, so it must be detached before the test returns and the
    // pointer to it dangles.
    RecordingPlatformMenu::use(nullptr);

    // IDs typed into the ID cell; a text without a number is undefined.
    def(list)->beginEditID(URect(0, 0, 30, 16), 1);
    auto* edit = static_cast<UTextEdit*>(list->getGrid()->getEditControl());
    ASSERT_NE(edit, nullptr);
    static_cast<UStringValue*>(edit->getValue())->setStringAndPerform(u"5");
    EXPECT_EQ(manager->getWorkspaceID(1), 5);
    def(list)->beginEditID(URect(0, 0, 30, 16), 1);
    // Fetched again because a new edit has begun; the control from the previous edit must not be
    // reused.
    edit = static_cast<UTextEdit*>(list->getGrid()->getEditControl());
    static_cast<UStringValue*>(edit->getValue())->setStringAndPerform(u"none");
    EXPECT_EQ(manager->getWorkspaceID(1), -1);
    // Row -1 is no row, and the click is answered as not handled.
    EXPECT_FALSE(def(list)->editCell(URect(), 1, -1, false));
}

TEST_F(OrganizerTest, ActivatingClosesTheOrganizerUnlessItIsKeptOpen) {
    workspaces(2);
    UWindowManagerController* c = openIt();
    ASSERT_NE(c, nullptr);
    // Clears whatever opening has selected, so that row 1 is the only row the button can act on.
    c->getWorkspaceListView()->deselectAll();
    c->getWorkspaceListView()->selectRow(1);
    pressButton(c, "activateWorkspace");
    // Closing goes through a posted message, so the queue is emptied first; otherwise the window
    // would still be there even if a close were pending.
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ(manager->getActiveWorkspaceIndex(), 1);
    EXPECT_NE(organizer(), nullptr);

    c->getValue("keepOpen")->setValueAndPerform(0);
    UWindowManagerDef* definition = def(c->getWorkspaceListView());
    // Workspace 1 is already active from the button press, yet the key still closes the organizer
    // now that keepOpen is off.
    EXPECT_TRUE(definition->onKeyDown(UKeyCode(0, 4)));  // Return: the selected row
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ(organizer(), nullptr);
    // Starts at 1, so the 0 below can only have come from the stored setting.
    int32 stored = 1;
    ASSERT_TRUE(pool.getInt("Window Manager", "Keep Open", &stored));
    EXPECT_EQ(stored, 0);
}

TEST_F(OrganizerTest, ACopyCopiesTheValuesButNotTheViews) {
    UWindowManagerController* c = openIt();
    ASSERT_NE(c, nullptr);
    // Moved away from its opening value of 1, so the 0 in the copy proves the current state is
    // copied and not a default.
    c->getValue("keepOpen")->setValue(0);
    Held<UValueContainer> made(c->clone());
    // A checked cast, as clone answers the base container type and the test must prove the copy is
    // a full controller.
    auto* copy = dynamic_cast<UWindowManagerController*>(made.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, c);
    // The views belong to the organizer's window; the copy holds none.
    EXPECT_EQ(copy->getLayoutListView(), nullptr);
    EXPECT_EQ(copy->getWorkspaceListView(), nullptr);
    EXPECT_EQ(copy->getTitleLabel(), nullptr);
    ASSERT_EQ(copy->getValueCount(), c->getValueCount());
    for (int32 i = 0; i < c->getValueCount(); i++) {
        // Each value must be a separate object with the same name, number and position, so
        // changing the copy can't alter the organizer.
        EXPECT_NE(copy->getValueAt(i), c->getValueAt(i));
        EXPECT_STREQ(copy->getNameOf(copy->getValueAt(i)), c->getNameOf(c->getValueAt(i)));
        EXPECT_EQ(copy->getValueAt(i)->getValue(), c->getValueAt(i)->getValue());
    }
    EXPECT_EQ(copy->getValue("keepOpen")->getValue(), 0);
}

TEST_F(OrganizerTest, TheListKeysAnswerAsHandledAndEscapeClosesLater) {
    UWindowManagerController* c = openIt();
    ASSERT_NE(c, nullptr);
    UWindowManagerDef* definition = def(c->getLayoutListView());
    EXPECT_TRUE(definition->onKeyDown(UKeyCode(0, 19)));  // Enter, nothing selected
    EXPECT_FALSE(definition->onKeyDown(UKeyCode(u'a')));
    // Answered as not handled although it does start the closing. The window goes only when posted
    // messages are dispatched, so it is still alive while its own key handler returns.
    EXPECT_FALSE(definition->onKeyDown(UKeyCode(0, 6)));  // Escape
    EXPECT_NE(organizer(), nullptr);
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ(organizer(), nullptr);
}

TEST_F(OrganizerTest, TheNameDialogLabelsItsFieldAndKeepsTheLockSetting) {
    Held<UWindowLayout> workspace(new UWindowLayout);
    workspace->setFlag(UWindowLayout::kWorkspace, true);
    workspace->setName(ConstString("Before"));
    Held<UWindowLayout> layout(new UWindowLayout);

    // Has to be set before run, which calls it with the open dialog in place of a user. The script
    // must end by pressing a key that closes the dialog.
    runs.script = [&](UWindow* window) {
        auto* dialog = static_cast<UNewLayoutDialog*>(window);
        EXPECT_EQ(std::u16string(dialog->getNameField()->getTitle()), u"Workspace Name");
        dialog->getNameField()->getValue()->fromString(u"Typed");
        press(window, 0, UModalDialog::kEscapeKey);
    };
    EXPECT_EQ(UNewLayoutDialog::run(workspace.get(), u"New Workspace"), 0);
    // Escape gives 0 and drops the typed text, so the old name stands.
    EXPECT_EQ(workspace->getName().compareFrom(0, ConstString("Before")), 0);

    // A "Locked" value: OK takes it over and its state is kept.
    Held<UValue> locked(new UIntValue(0, 1));
    locked->setValue(1);
    runs.script = [&](UWindow* window) {
        auto* dialog = static_cast<UNewLayoutDialog*>(window);
        EXPECT_EQ(std::u16string(dialog->getNameField()->getTitle()), u"Layout Name");
        dialog->getNameField()->getValue()->fromString(u"Mix");
        press(window, 0, UModalDialog::kReturnKey);
    };
    EXPECT_EQ(UNewLayoutDialog::run(layout.get(), u"New Window Layout", locked.get()), 1);
    EXPECT_EQ(layout->getName().compareFrom(0, ConstString("Mix")), 0);
    EXPECT_TRUE(layout->isLocked());
    // Starts at 0, so the 1 below must come from the settings.
    int32 stored = 0;
    EXPECT_TRUE(pool.getInt("UNewLayoutDialog", "Locked", &stored));
    EXPECT_EQ(stored, 1);

    // Without a "Locked" value nothing is written.
    pool.removeGroup("UNewLayoutDialog", 0);
    // Pressed without typing. The group was cleared just before, so the earlier run's "Locked"
    // entry can't be mistaken for one written by this run.
    runs.script = [&](UWindow* window) { press(window, 0, UModalDialog::kReturnKey); };
    EXPECT_EQ(UNewLayoutDialog::run(layout.get(), u"Recapture Layout"), 1);
    // (The dialog keeps its own position in that group: style 0x2000.)
    EXPECT_FALSE(pool.getInt("UNewLayoutDialog", "Locked", &stored));
}
