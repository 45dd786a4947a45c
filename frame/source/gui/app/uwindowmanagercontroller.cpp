/*
 * Runs the organizer window in which the user creates, renames, locks, removes and activates
 * window layouts and workspaces. Buttons and switches are values of the controller; their changes
 * reach its objectUpdated, which calls the global UWindowManager. Notifications from the manager
 * arrive in the same method and refresh both lists. Each list has a UWindowManagerDef that stores
 * no entries but asks the manager by row number whenever it draws or edits. A row number is thus
 * good only until the manager's list changes, so loops over selected rows collect the numbers
 * before changing anything.
 */
#include "gui/app/uwindowmanagercontroller.h"

#include <cstring>

#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "containers/iptr.h"
#include "gui/app/ubaseview.h"
#include "gui/app/uwindowlayout.h"
#include "gui/app/uwindowlayouttexts.h"
#include "gui/app/uwindowmanager.h"
#include "gui/app/uwindowmanagertext.h"
#include "gui/controls/ulabel.h"
#include "gui/core/ucontroller.h"
#include "gui/descriptions/ftagnode.h"
#include "gui/descriptions/fviewnode.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/graphics/ubrush.h"
#include "gui/graphics/upen.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/lists/umatrixclient.h"
#include "gui/lists/umatrixview.h"
#include "gui/menus/umenu.h"
#include "gui/values/ustringvalue.h"
#include "gui/views/udesktop.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "storage/fdefaults.h"
#include "storage/ualert.h"

namespace Kestrovan {

namespace {

// The message of a changed value. Both objectUpdated methods ignore other messages from values,
// while the controller reacts to the manager whatever the message is.
constexpr int32 kChanged = 1;
// The named colours of the drawing: the active marker, the lock's cross,
// greyed text and the box's frame; the scheme's list background.
constexpr int32 kMarkerColour = 19;
constexpr int32 kCrossColour = 18;
constexpr int32 kGreyColour = 7;
constexpr int32 kFrameColour = 0;
constexpr int32 kListBackground = 28;
// Alignment codes of the port's text drawing.
constexpr int32 kAlignLeft = 1;
constexpr int32 kAlignRight = 2;
// The gap between cell edge and text. editCell shifts the rename field by the same amount, so that
// the edited text starts where the drawn name does.
constexpr int32 kTextInset = 3;
// Return, Escape and Enter as virtual keys.
constexpr uint8 kReturnKey = 4;
constexpr uint8 kEscapeKey = 6;
constexpr uint8 kEnterKey = 19;
// The header height and view flags of the lists.
constexpr int32 kHeaderHeight = 0x10;

// Compares with a narrowed copy, so the element's own name stays as it is. A null element matches
// nothing, and a name without characters is compared as "".
bool nameIs(FTagNode* element, const char* text) {
    if (!element)
        return false;
    String narrow(element->name);
    narrow.narrow(0);
    return std::strcmp(narrow.chars8() ? narrow.chars8() : "", text) == 0;
}

// Makes the manager when it is missing, so callers here need no null test. The controller's
// destructor uses peekInstance instead, because it must not bring a released manager back.
UWindowManager* manager() {
    return UWindowManager::instance();
}

// The rectangle given in the view template, or 290 by 200 when the element is null, is not a view
// node or has no rectangle. The tag test has to come before the cast to FViewNode. getRect hands
// out a reference, which is dropped once the rectangle has been copied.
URect rectOf(FTagNode* element) {
    URect rect(0, 0, 290, 200);
    if (element && element->getTagId() >= FTagNode::kView)
        if (URect* given = static_cast<FViewNode*>(element)->getRect()) {
            rect = *given;
            given->dropReference();
        }
    return rect;
}

bool isDoubleClick() {
    UController* platform = UController::peekInstance();
    return platform && platform->isDoubleClick();
}

}  // namespace

// --- The controller -----------------------------------------------------------------------

UWindowManagerController::UWindowManagerController() {
    UWindowManager* windows = manager();
    // One entry per value that the view template can bind to by name. The names must also agree
    // with the getValue calls below, which look up "keepOpen" and "projectLayouts". Three of the
    // switches start from the manager's present flags.
    struct {
        int32 tag;
        const char* name;
        bool on;
    } const made[] = {
        {kNewWorkspace, "newWorkspace", false},
        {kRemoveWorkspace, "removeWorkspace", false},
        {kActivateWorkspace, "activateWorkspace", false},
        {kNewLayout, "newLayout", false},
        {kRemoveLayout, "removeLayout", false},
        {kRestoreLayout, "restoreLayout", false},
        {kWorkspaceToLayout, "workspace2layout", false},
        {kLayoutToWorkspace, "layout2workspace", false},
        {kOk, "ok", false},
        {kUseIDs, "useIDs", windows->usesLayoutIDs()},
        {kKeepOpen, "keepOpen", true},
        {kProjectLayouts, "projectLayouts", windows->usesProjectLayouts()},
        {kAutoInstantiate, "autoInstantiateLayouts", windows->autoInstantiates()},
    };
    for (const auto& entry : made) {
        UValue* value = addBoolValue(this, entry.tag, entry.name);
        if (value && entry.on)
            value->setValue(1);
    }
    // From here on the manager's changes arrive in objectUpdated. The destructor undoes this, so
    // that the manager does not notify a deleted controller.
    windows->attachDependent(this);
}

UWindowManagerController::~UWindowManagerController() {
    // The switch has to be read before removeAllValues below, which takes the value away. It is
    // stored as 1 or 0 in the defaults.
    if (UValue* keepOpen = getValue("keepOpen"))
        if (FDefaultPool* pool = FDefaultPool::instance())
            pool->setInt(UWindowManager::kDefaultsGroup, UWindowManager::kKeepOpenKey,
                         keepOpen->getValue() >= 1 ? 1 : 0);
    if (UWindowManager* windows = UWindowManager::peekInstance())
        windows->detachDependent(this);
    removeAllValues();
}

// The views stay with the source's window: the copy builds its own when a
// view tree is made with it.
UWindowManagerController::UWindowManagerController(const UWindowManagerController& source,
                                                   CopyTag) {
    addCopiesOf(source);
}

UValueContainer* UWindowManagerController::clone() const {
    return new UWindowManagerController(*this, CopyTag());
}

const char* UWindowManagerController::getTemplateText() {
    return kWindowLayoutManagerText;
}

// Shows the organizer. A window that already has this kind of controller is brought to the front,
// so a second call does not open a second organizer.
void UWindowManagerController::openOrganizer() {
    UDesktop* desktop = UDesktop::instance();
    if (UWindow* existing = desktop->findWindowByControllerId("UWindowManagerController")) {
        existing->toFront();
        return;
    }
    auto* controller = new UWindowManagerController;
    // The skin's template when it has one, else the compiled-in one.
    UView* view = nullptr;
    if (UIWizard* wizard = UIWizard::peekDefault()) {
        UIDescription* description = wizard->peekDescription();
        if (description && description->findTemplate(kTemplateName))
            view = wizard->createView(kTemplateName, controller, nullptr);
    }
    if (!view) {
        // A new wizard may make itself the current one. The earlier one is then put back, since
        // this wizard serves for a single view and its reference is dropped a few lines further
        // on.
        UIWizard* current = UIWizard::currentWizard();
        auto* wizard = new UIWizard;
        if (UIWizard::currentWizard() == wizard)
            UIWizard::setCurrentWizard(current);
        wizard->addDescription(getTemplateText());
        view = wizard->createView(kTemplateName, controller, nullptr);
        wizard->dropReference();
    }
    // The window takes the view over; without a window it goes.
    UWindow* window = nullptr;
    if (view && view->isOfClass("UBaseView", true))
        window =
            static_cast<UBaseView*>(view)->openWindow(UBaseView::kPanelKind, false, true, nullptr);
    if (window) {
        desktop->addChildWindow(window);
        desktop->updateFocus(window);
    } else if (view) {
        view->dropReference();
    }
    // Gives up the reference that came with new, on success and on failure alike. The controller
    // must not be used after this line.
    controller->dropReference();
}

// Supplies the two lists where the template names them. Each is built once: when its pointer is
// already set, a further element of that name gets null, as does an element of another name.
UView* UWindowManagerController::createView(FTagNode* element) {
    if (nameIs(element, "layoutList") && !layoutListView) {
        layoutListView = createListView(rectOf(element), kLayoutList);
        return layoutListView;
    }
    if (nameIs(element, "workspaceList") && !workspaceListView) {
        workspaceListView = createListView(rectOf(element), kWorkspaceList);
        return workspaceListView;
    }
    return nullptr;
}

// The heading over the layout list. It follows the "projectLayouts" value rather than the
// manager's flag and falls back to the global title when the value is missing.
const char16* UWindowManagerController::getLayoutsTitle() {
    UValue* project = getValue("projectLayouts");
    return WindowLayoutTexts::get(project && project->getValue() >= 1 ? WindowLayoutTexts::inProject
                                                                      : WindowLayoutTexts::global);
}

// Keeps the label named "layoutsTitle", because its text has to change later when the project
// layouts are switched on or off. The view itself is returned unchanged.
UView* UWindowManagerController::viewCreated(UView* view, FTagNode* element) {
    if (view && nameIs(element, "layoutsTitle") && view->isOfClass("ULabel", true)) {
        titleLabel = static_cast<ULabel*>(view);
        titleLabel->setTitle(getLayoutsTitle());
    }
    return view;
}

UMatrixView* UWindowManagerController::createListView(const URect& rect, int32 kind) {
    using namespace WindowLayoutTexts;
    // The order of the columns is fixed: drawCell and editCell go by the indexes 0 number, 1 name,
    // 2 lock and 3 ID. Only workspaces get the ID column. The first figures add up to 290 with it
    // (25 + 185 + 55 + 25), the same as the default width in rectOf.
    auto* columns = new UColumnList(UColumnList::kSize);
    columns->addColumn(25, u"#", 15, 0, nullptr);
    columns->addColumn(185, get(name), 50, 0, nullptr);
    columns->addColumn(55, get(locked), 15, 0, nullptr);
    if (kind == kWorkspaceList)
        columns->addColumn(25, get(id), 15, 0, nullptr);
    auto* definition = new UWindowManagerDef(kind);
    auto* view = new UMatrixView(rect, kListStyle, definition, columns, kHeaderHeight, 0);
    UWindowManager* windows = manager();
    view->setRowCount(definition->getRowCount());
    const int32 active = kind == kWorkspaceList
                             ? windows->getActiveWorkspaceIndex()
                             : windows->getCurrentList().indexOf(windows->getActiveLayout());
    // Starts with the active entry selected. The layout list also needs a non-null active layout,
    // so that the result of looking up a null pointer is not taken for a row.
    if (active >= 0 && (kind == kWorkspaceList || windows->getActiveLayout()))
        view->selectRow(active);
    definition->setKeepOpenValue(getValue("keepOpen"));
    return view;
}

// Brings a list in line with the manager. With an unchanged count the rows are just redrawn and
// the selection stays. With a different count the selection is cleared, since a selected number
// may now stand for another entry.
void UWindowManagerController::refreshList(UMatrixView* view) {
    if (!view)
        return;
    UWindowManager* windows = manager();
    const int32 count =
        view == workspaceListView ? windows->countWorkspaces() : windows->countLayouts();
    if (view->getRowCount() == count) {
        view->redrawRow(-1);
    } else {
        view->setRowCount(count);
        view->deselectAll();
    }
}

// The numbers come out in ascending order, which removeEntries relies on. A null view gives an
// empty result.
std::vector<int32> UWindowManagerController::selectedRows(UMatrixView* view) {
    std::vector<int32> rows;
    for (int32 row = 0; view && row < view->getRowCount(); row++)
        if (view->isRowSelected(row))
            rows.push_back(row);
    return rows;
}

// Receives both the manager's notifications and the changes of the controller's own values. The
// manager is tested first because its message is not checked and it is not a value.
void UWindowManagerController::objectUpdated(CmObject* changed, int32 message) {
    if (changed && changed == UWindowManager::peekInstance()) {
        refreshList(layoutListView);
        refreshList(workspaceListView);
        if (UWindow* window = layoutListView ? layoutListView->getWindow() : nullptr)
            window->updateNow();
        return;
    }
    if (message != kChanged || !changed || !changed->isOfClass("UValue", true))
        return;
    auto* value = static_cast<UValue*>(changed);
    const int32 tag = value->getTag();
    const bool isSwitch = tag == kUseIDs || tag == kKeepOpen || tag == kProjectLayouts ||
                          tag == kOk || tag == kAutoInstantiate;
    // Buttons act only at their maximum, switches on every change. A button with the maximum 1
    // therefore runs its command on going to 1, and its return to 0 ends here. "keepOpen" passes
    // this test but has no case below: it is read when an entry is activated and when the
    // controller is deleted.
    if (!isSwitch && value->getValue() != value->getMax())
        return;
    UWindowManager* windows = manager();
    switch (tag) {
        case kNewWorkspace:
        case kNewLayout:
            addEntry(tag);
            break;
        case kRemoveWorkspace:
        case kRemoveLayout:
            removeEntries(tag);
            break;
        case kActivateWorkspace:
        case kRestoreLayout:
            activateEntry(tag);
            break;
        case kUseIDs:
            windows->setUseLayoutIDs(value->getValue() >= 1);
            // The switch changes which column is greyed and whether a missing ID shows as "-", so
            // the whole workspace list has to be redrawn.
            if (workspaceListView)
                workspaceListView->invalidate();
            break;
        case kProjectLayouts:
            windows->setUseProjectLayouts(value->getValue() >= 1);
            // The manager's current list is now a different one, with possibly another count, so
            // the layout list and its title must both follow.
            refreshList(layoutListView);
            if (titleLabel)
                titleLabel->setTitle(getLayoutsTitle());
            break;
        case kOk:
            if (value->getValue() >= 1) {
                windows->updateMenus();
                closeOrganizer();
            }
            break;
        case kLayoutToWorkspace:
            if (layoutListView && workspaceListView)
                for (int32 row : selectedRows(layoutListView)) windows->layoutToWorkspace(row);
            break;
        case kWorkspaceToLayout:
            if (layoutListView && workspaceListView)
                for (int32 row : selectedRows(workspaceListView)) windows->workspaceToLayout(row);
            break;
        case kAutoInstantiate:
            windows->setAutoInstantiate(value->getValue() >= 1);
            break;
        default:
            break;
    }
}

// Makes an entry without the name dialog and opens the rename field on its row instead. A negative
// index means that nothing was made, and the list stays as it is.
void UWindowManagerController::addEntry(int32 tag) {
    UMatrixView* view = tag == kNewWorkspace ? workspaceListView : layoutListView;
    if (!view)
        return;
    UWindowManager* windows = manager();
    const int32 index =
        tag == kNewWorkspace ? windows->newWorkspace(false) : windows->newLayout(false);
    if (index < 0)
        return;
    // The list must know the new count before the new row can be scrolled to and selected.
    refreshList(view);
    view->scrollToCell(1, index);
    view->deselectAll();
    view->selectRow(index);
    int32 left = 0;
    int32 right = 0;
    if (UColumnList* columns = view->getColumnList())
        columns->getColumnExtent(1, left, right);
    const int32 height = view->getRowHeight();
    // Builds the name cell's rectangle from the column's extent and the row height. With a row
    // height of 16, index 3 gives top 48 and bottom 64.
    if (auto* definition = static_cast<UWindowManagerDef*>(view->getMatrixDef()))
        definition->beginRename(URect(left, index * height, right, (index + 1) * height), index);
}

void UWindowManagerController::removeEntries(int32 tag) {
    UMatrixView* view = tag == kRemoveWorkspace ? workspaceListView : layoutListView;
    if (!view)
        return;
    UWindowManager* windows = manager();
    const bool workspaces = tag == kRemoveWorkspace;
    // The selection is taken first: every removal refreshes the list, which
    // clears it.
    const std::vector<int32> rows = selectedRows(view);
    // Goes from the last row to the first, so that a removal does not move the rows still to come.
    // With rows 1 and 3 selected, 3 goes first and 1 is still the same entry; the other way round,
    // the old 3 would have become 2. Each workspace that the manager refuses to remove brings up
    // its own alert, and the loop goes on.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        if (!workspaces) {
            windows->removeLayout(*row);
        } else if (!windows->removeWorkspace(*row)) {
            showAlert(WindowLayoutTexts::get(WindowLayoutTexts::cannotRemove), 0,
                      WindowLayoutTexts::get(WindowLayoutTexts::ok));
        }
    }
    view->setRowCount(workspaces ? windows->countWorkspaces() : windows->countLayouts());
    view->deselectAll();
}

// Activates the first selected row only, even if several are selected. The organizer closes
// afterwards unless "keepOpen" is on, and it does so without a selection too.
void UWindowManagerController::activateEntry(int32 tag) {
    UMatrixView* view = tag == kActivateWorkspace ? workspaceListView : layoutListView;
    if (!view)
        return;
    const int32 row = view->getFirstSelectedRow();
    if (row >= 0) {
        if (tag == kActivateWorkspace)
            manager()->activateWorkspace(row);
        else
            manager()->activateLayout(row);
    }
    UValue* keepOpen = getValue("keepOpen");
    if (!keepOpen || keepOpen->getValue() < 1)
        closeOrganizer();
}

// Finds the window by this controller and posts the close instead of closing at once, because the
// callers are still handling a change of one of the window's own values.
void UWindowManagerController::closeOrganizer() {
    if (UWindow* window = UDesktop::instance()->findWindowByController(this))
        window->postClose();
}

// --- The list definition ------------------------------------------------------------------

UWindowManagerDef::~UWindowManagerDef() {
    setKeepOpenValue(nullptr);
}

// When the view goes away, an open edit control is removed first. This has to happen before the
// base method replaces matrixView, which is the only way here to reach the old view.
void UWindowManagerDef::setMatrixView(UMatrixView* view) {
    if (!view && matrixView && matrixView->getEditControl())
        matrixView->setEditControl(nullptr, false);
    UMatrixDef::setMatrixView(view);
}

// Holds a reference to the value, since the definition reads it in activateRow. The new reference
// is taken before the old one is dropped, so setting the same value again cannot release it in
// between. Null just lets go, as the destructor does.
void UWindowManagerDef::setKeepOpenValue(UValue* value) {
    if (value)
        value->addReference();
    if (keepOpen)
        keepOpen->dropReference();
    keepOpen = value;
}

// The entry at the row in the manager's workspaces or its current layout list. It can be null for
// a row that no longer exists, so callers test it.
UWindowLayout* UWindowManagerDef::entryAt(int32 row) {
    UWindowManager* windows = manager();
    return kind == UWindowManagerController::kWorkspaceList ? windows->getWorkspace(row)
                                                            : windows->getLayout(row);
}

int32 UWindowManagerDef::getRowCount() {
    UWindowManager* windows = manager();
    return kind == UWindowManagerController::kWorkspaceList ? windows->countWorkspaces()
                                                            : windows->countLayouts();
}

// A missing entry yields the manager's "Not found" text, so false means that an existing entry has
// an empty name.
bool UWindowManagerDef::getRowText(int32 row, String& text) {
    UWindowManager* windows = manager();
    text = kind == UWindowManagerController::kWorkspaceList ? windows->getWorkspaceName(row)
                                                            : windows->getLayoutName(row);
    return !text.isEmpty();
}

// Draws one cell. Columns 0, 1 and 3 choose text, alignment and colour and share the drawing at
// the end; column 2 paints the lock box itself and returns early.
bool UWindowManagerDef::drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row) {
    UWindowManager* windows = manager();
    UWindowLayout* entry = entryAt(row);
    const bool workspaceList = kind == UWindowManagerController::kWorkspaceList;
    String text;
    URect place(cell);
    int32 align = kAlignLeft;
    bool grey = false;
    switch (column) {
        case 0:
            if (workspaceList && entry && entry == windows->getActiveWorkspace()) {
                URect marker(cell);
                marker.inset(1);
                port.setBrush(UBrush(kMarkerColour));
                port.paintRect(marker);
            }
            text.format8("%ld", long(row) + 1);
            place.right -= kTextInset;
            align = kAlignRight;
            // In the workspace list either the number or the ID is grey, depending on the
            // manager's layout ID flag. With IDs in use this column is grey and column 3 normal;
            // without them it is the reverse. The layout list has no ID column, so its numbers
            // stay normal.
            grey = windows->usesLayoutIDs() && workspaceList;
            break;
        case 1:
            place.left += kTextInset;
            getRowText(row, text);
            break;
        case 2: {
            if (!entry)
                return true;
            URect box(cell);
            box.inset(2);
            // Makes the box a square at the left of the cell by taking its height as its width,
            // however wide the column is.
            box.right = box.left + box.getHeight();
            port.setPen(UPen(kFrameColour));
            UScheme* scheme = UScheme::getCurrent(UScheme::mainScheme);
            port.setBrush(scheme ? scheme->getBrush(kListBackground) : UBrush(kListBackground));
            port.paintRect(box);
            port.frameRect(box);
            if (entry->isLocked()) {
                box.inset(2);
                UPen cross(kCrossColour);
                cross.width = 2;
                port.setPen(cross);
                port.moveTo(UPoint(box.left, box.top));
                port.lineTo(UPoint(box.right, box.bottom));
                port.moveTo(UPoint(box.right, box.top));
                port.lineTo(UPoint(box.left, box.bottom));
            }
            return true;
        }
        case 3:
            place.left += kTextInset;
            // An ID below 0 counts as unset. It shows "-" while IDs are in use and otherwise
            // leaves the text empty, so nothing is drawn.
            if (entry && entry->getID() >= 0)
                text.format8("%ld", long(entry->getID()));
            else if (windows->usesLayoutIDs())
                text.assignText8("-");
            grey = !windows->usesLayoutIDs();
            break;
        default:
            return true;
    }
    if (text.isEmpty())
        return true;
    if (!grey) {
        port.drawStringInRect(text.chars16(), place, align, 0);
        return true;
    }
    // The greyed font is set on the port itself, so the former font is put back afterwards.
    // Otherwise whatever is drawn next with this port would be grey as well.
    UFont kept(port.getFont());
    UFont greyed(kept);
    greyed.setColor(UColor(kGreyColour));
    port.setFont(greyed);
    port.drawStringInRect(text.chars16(), place, align, 0);
    port.setFont(kept);
    return true;
}

// Handles a click or key on a cell. A double click activates in column 0 and renames in column 1;
// a single click is enough for the lock and the ID. From the keyboard only renaming works. A
// negative row is refused.
bool UWindowManagerDef::editCell(const URect& cell, int32 column, int32 row, bool byKeyboard) {
    if (row < 0)
        return false;
    switch (column) {
        case 0:
            if (!byKeyboard && isDoubleClick())
                activateRow(row);
            break;
        case 1: {
            URect place(cell);
            place.left += kTextInset;
            if (byKeyboard || isDoubleClick())
                beginRename(place, row);
            break;
        }
        case 2:
            if (!byKeyboard)
                toggleLocks();
            break;
        case 3:
            if (!byKeyboard && manager()->usesLayoutIDs())
                chooseID(cell, row);
            break;
        default:
            break;
    }
    return true;
}

void UWindowManagerDef::toggleLocks() {
    UMatrixView* view = getMatrixView();
    if (!view)
        return;
    UWindowManager* windows = manager();
    // The selected rows are collected before the first change, so that a refresh from the manager
    // cannot alter the set halfway.
    std::vector<int32> rows;
    for (int32 row = 0; row < getRowCount(); row++)
        if (view->isRowSelected(row))
            rows.push_back(row);
    for (int32 row : rows) {
        if (kind == UWindowManagerController::kWorkspaceList)
            windows->toggleWorkspaceLock(row);
        else
            windows->toggleLayoutLock(row);
    }
}

// Lets the user pick an ID from a menu under the cell. The item positions are the code: 0 is
// "undefined", 1 the separator and 2 to 10 the digits 1 to 9, so the ID is the position minus 1. A
// negative result leaves the entry unchanged.
void UWindowManagerDef::chooseID(const URect& cell, int32 row) {
    UWindowLayout* entry = entryAt(row);
    UMatrixView* view = getMatrixView();
    if (!entry || !view)
        return;
    Held<UMenu> menu(new UMenu);
    menu->addCommandItem(WindowLayoutTexts::get(WindowLayoutTexts::undefined));
    menu->addSeparator();
    for (int32 digit = 1; digit <= 9; digit++) {
        char16 title[2] = {char16(u'0' + digit), 0};
        menu->addCommandItem(title);
    }
    const int32 current = entry->getID();
    // The reverse of that mapping: ID 5 marks position 6, and -1 marks position 0. Other IDs, such
    // as 0 or 12, have no item and mark nothing.
    const int32 marked = current == -1 ? 0 : (current >= 1 && current <= 9 ? current + 1 : -1);
    Point where(cell.left, cell.bottom);
    // The cell is given in the coordinates of the grid inside the matrix view, so the grid
    // converts the point when there is one.
    if (UView* grid = view->getGrid())
        grid->localToScreenPoint(where);
    else
        view->localToScreenPoint(where);
    const int32 chosen = menu->popup(where, marked, nullptr, UMenu::kNoPreselection);
    if (chosen < 0)
        return;
    // Position 0 gives -1, the unset ID, and position 6 gives 5.
    const int32 id = chosen - 1;
    if (kind == UWindowManagerController::kWorkspaceList)
        manager()->setWorkspaceID(row, id);
    else
        manager()->setLayoutID(row, id);
}

// Opens a text field on the name. The row travels in the field's tag, and objectUpdated of this
// definition gets it back from there when the text changes.
void UWindowManagerDef::beginRename(const URect& cell, int32 row) {
    UWindowLayout* entry = entryAt(row);
    if (entry && getMatrixView())
        getMatrixView()->createTextEditControl(cell, entry->getName().chars16(), this,
                                               kNameTag + row, 1);
}

// Opens a text field on the ID in the same way, with tags counted from kIDTag. An unset ID starts
// as empty text.
void UWindowManagerDef::beginEditID(const URect& cell, int32 row) {
    UWindowLayout* entry = entryAt(row);
    if (!entry || !getMatrixView())
        return;
    String text;
    if (entry->getID() >= 0)
        text.format8("%ld", long(entry->getID()));
    getMatrixView()->createTextEditControl(cell, text.chars16(), this, kIDTag + row, 1);
}

// Takes the result of an edit field. The tag tells what was edited and where: kNameTag + 4 is the
// name in row 4, kIDTag + 4 its ID. Each range covers rows 0 to 999, so the two bases must lie at
// least 1000 apart.
void UWindowManagerDef::objectUpdated(CmObject* changed, int32 message) {
    if (message != kChanged || !changed || !changed->isOfClass("UStringValue", true))
        return;
    auto* value = static_cast<UValue*>(changed);
    const int32 tag = value->getTag();
    String text;
    value->toString(text);
    UWindowManager* windows = manager();
    const bool workspaceList = kind == UWindowManagerController::kWorkspaceList;
    if (tag >= kNameTag && tag < kNameTag + 1000) {
        const int32 row = tag - kNameTag;
        if (workspaceList)
            windows->renameWorkspace(row, text);
        else
            windows->renameLayout(row, text);
    } else if (tag >= kIDTag && tag < kIDTag + 1000) {
        const int32 row = tag - kIDTag;
        int64 number = 0;
        // Text that cannot be read as a number sets the ID to -1, which is unset.
        const int32 id = text.readInt64At(&number, 0, true) ? static_cast<int32>(number) : -1;
        if (workspaceList)
            windows->setWorkspaceID(row, id);
        else
            windows->setLayoutID(row, id);
    }
}

// Activates the entry, then either keeps the organizer in front or closes it. False means only
// that no window was found; the activation has already taken place by then.
bool UWindowManagerDef::activateRow(int32 row) {
    if (kind == UWindowManagerController::kWorkspaceList)
        manager()->activateWorkspace(row);
    else
        manager()->activateLayout(row);
    UMatrixView* view = getMatrixView();
    UWindow* window = view ? view->getWindow() : nullptr;
    if (!window)
        return false;
    if (keepOpen && keepOpen->getValue() >= 1) {
        if (UWindow* document = UDesktop::instance()->findWindowByType(UWindow::kDocumentWindow)) {
            // Since the organizer stays open, the document window is redrawn at once and shows the
            // new arrangement. The organizer is raised last, so that it ends up in front again.
            document->setUpdateDeferred(false);
            document->updateNow();
        }
        window->toFront();
    } else if (FMessenger* messenger = FMessenger::instance()) {
        // The close goes through the messenger, because this method can run from a mouse or key
        // handler of the window that is to close.
        messenger->post(static_cast<CmObject*>(window), new FMessage("closeWindow"));
    }
    return true;
}

// Return and Enter activate the first selected row and count as handled even without a selection.
// Escape posts the close of the window but reports the key as not handled, like the remaining
// keys.
bool UWindowManagerDef::onKeyDown(const UKeyCode& key) {
    UMatrixView* view = getMatrixView();
    if (key.virtualKey == kReturnKey || key.virtualKey == kEnterKey) {
        const int32 row = view ? view->getFirstSelectedRow() : -1;
        if (row >= 0)
            activateRow(row);
        return true;
    }
    if (key.virtualKey == kEscapeKey) {
        if (UWindow* window = view ? view->getWindow() : nullptr)
            window->postClose();
        return false;
    }
    return false;
}

}  // namespace Kestrovan
