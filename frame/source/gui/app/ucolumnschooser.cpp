/*
 * Shows, hides, moves and resizes the columns of a column list in a modal dialog. The controller
 * keeps two lists, the one being edited and its counterpart, and each accepted input changes the
 * first at once. The table stores no data: its definition reads the working list on every draw, so
 * a changed list only needs a repaint. OK and Cancel copy one list over the other where the mode
 * requires it and then post the window's close. The lambda at the top makes the dialog reachable
 * from the column header.
 */
#include "gui/app/ucolumnschooser.h"

#include <cstring>

#include "base/bitset.h"
#include "gui/app/uchoosecolumnstext.h"
#include "gui/app/ustandarddialog.h"
#include "gui/core/ucontroller.h"
#include "gui/descriptions/ftagnode.h"
#include "gui/descriptions/fviewnode.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/lists/ucolumnview.h"
#include "gui/lists/umatrixview.h"
#include "gui/values/uvalue.h"
#include "gui/views/udesktop.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

constexpr int32 kChanged = 1;
// Scheme colours of the check marks, and the scheme's element that frames
// the check boxes.
constexpr int32 kDataFieldFore = 13;
constexpr int32 kLabelColorInactive = 21;
constexpr int32 kCheckBoxElement = 7;
constexpr int32 kCheckBoxSize = 13;
// Leaves 13 - 2 * 3 = 7 units a side for the mark inside the box.
constexpr int32 kCheckInset = 3;

// Narrows a copy, so the element's own name stays as it is; a null character pointer is replaced
// because strcmp must not get one.
bool nameIs(const String& name, const char* text) {
    String narrow(name);
    narrow.narrow(0);
    return std::strcmp(narrow.chars8() ? narrow.chars8() : "", text) == 0;
}

// The header's "More..." runs the chooser on its own list, in place.
const bool registered = [] {
    // Stored in a static hook during static initialisation. run() returns after the dialog has
    // closed, so the reference from new can be dropped right behind it.
    UColumnView::columnChooser = [](UColumnList* list, bool inPlace) {
        auto* controller = new UColumnsController(list, inPlace);
        controller->run();
        controller->dropReference();
    };
    return true;
}();

}  // namespace

// --- Controller -------------------------------------------------------------------------

UColumnsController::UColumnsController(UColumnList* list, bool inPlaceEditing)
    : inPlace(inPlaceEditing ? 1 : 0) {
    // The caller's list gets a reference of its own, while the copy already carries the one from
    // new. The destructor can therefore drop one on each, whichever role they were given.
    list->addReference();
    auto* copy = new UColumnList(*list);
    copy->setWidthSource(list->getWidthSource());
    if (inPlace) {
        workingList = list;
        otherList = copy;
    } else {
        workingList = copy;
        otherList = list;
    }
    // Attached once the roles are settled: only changes of the working list have to repaint the
    // table.
    workingList->attachDependent(this);
    addBoolValue(this, kUpTag, "up");
    addBoolValue(this, kDownTag, "down");
    addBoolValue(this, kShowTag, "show");
    addBoolValue(this, kHideTag, "hide");
    addBoolValue(this, kOkTag, "ok");
    addBoolValue(this, kCancelTag, "cancel");
    // The range starts at 0 for all columns; the selected column's own minimum is checked when a
    // number arrives.
    addIntValue(0, kMaxWidth, this, kWidthTag, "width");
}

UColumnsController::~UColumnsController() {
    // Detached first, because dropping the reference may destroy the list.
    workingList->detachDependent(this);
    workingList->dropReference();
    otherList->dropReference();
}

const char* UColumnsController::getTemplateText() {
    return kChooseColumnsText;
}

void UColumnsController::run() {
    UIWizard* current = UIWizard::currentWizard();
    auto* wizard = new UIWizard;
    // If creating the wizard made it the current one, the earlier one is put back, so this wizard
    // serves the chooser alone.
    if (UIWizard::currentWizard() == wizard)
        UIWizard::setCurrentWizard(current);
    wizard->addDescription(getTemplateText());
    // Keeps the controller alive until the modal loop has ended and matrixView is cleared.
    addReference();
    UStandardDialog::runTemplate("chooseColumnsDlg", this, 0, nullptr, wizard, nullptr, nullptr);
    // The table went with the dialog; a null pointer also lets createView build a new one on
    // another run.
    matrixView = nullptr;
    dropReference();
    wizard->dropReference();
}

UView* UColumnsController::createView(FTagNode* element) {
    if (!element || matrixView || !nameIs(element->name, "columns"))
        return nullptr;
    URect rect(0, 0, 200, 300);
    // The tag is tested before the cast to a view node; without a rectangle the 200 x 300 default
    // stays. getRect hands over a reference, dropped after the copy.
    if (element->getTagId() >= FTagNode::kView)
        if (URect* r = static_cast<FViewNode*>(element)->getRect()) {
            rect = *r;
            r->dropReference();
        }
    // These are the table's own two columns, for check box and title, not the ones being edited.
    auto* columns = new UColumnList(UColumnList::kMove | UColumnList::kSize);
    columns->addColumn(20, nullptr, -1, 0, nullptr);
    columns->addColumn(100, nullptr, 100, 0, nullptr);
    uint64 style = uint64(UScrollView::kVScroll) | UScrollView::kBorder | UMatrixView::kSelect |
                   UMatrixView::kExclusive | UMatrixView::kSelectAlways |
                   UMatrixView::kPlainClickSelectsOne;
    matrixView = new UMatrixView(rect, style, new UColumnsDef(this), columns, 16, 0);
    matrixView->setRowCount(workingList->getCount());
    updateButtons(selectedRow());
    return matrixView;
}

int32 UColumnsController::selectedRow() const {
    return matrixView ? matrixView->getFirstSelectedRow() : -1;
}

void UColumnsController::updateButtons(int32 row) {
    UColumn* column = workingList->getColumnAt(row);
    if (!column)
        return;
    if (UValue* width = getValueByTag(kWidthTag))
        width->setValue(column->getWidth(), false);
    if (UValue* show = getValueByTag(kShowTag))
        show->setEnabled(!column->isVisible());
    if (UValue* hide = getValueByTag(kHideTag))
        hide->setEnabled(column->isVisible());
    // Of 4 movable columns, row 0 can only go down and row 3 only up; a column without the movable
    // flag gets neither button.
    int32 selected = selectedRow();
    bool movable = column->hasFlag(UColumn::kMovable);
    if (UValue* up = getValueByTag(kUpTag))
        up->setEnabled(movable && selected > 0);
    if (UValue* down = getValueByTag(kDownTag))
        down->setEnabled(movable && selected >= 0 && selected < workingList->getCount() - 1);
}

void UColumnsController::toggleColumn(int32 row) {
    UColumn* column = workingList->getColumnAt(row);
    if (!column)
        return;
    // Visibility is set for the whole list through a bit set indexed by the column's number. The
    // row would be the wrong index, since it changes when columns are moved.
    if (column->hasFlag(UColumn::kHideable)) {
        BitSet bits;
        workingList->getVisibleColumns(bits);
        bits.toggleBit(column->getNumber());
        workingList->setVisibleColumns(bits);
    }
    updateButtons(row);
}

void UColumnsController::closeDialog() {
    if (UDesktop* desktop = UDesktop::peekInstance())
        if (UWindow* window = desktop->findWindowByController(this))
            window->postClose();
}

void UColumnsController::objectUpdated(CmObject* changed, int32 message) {
    // Toggling and moving change only the list; the table catches up here, and updateNow shows the
    // result without waiting for the next paint.
    if (changed == workingList) {
        if (matrixView && matrixView->isWindowOpen()) {
            matrixView->invalidate();
            if (UWindow* window = matrixView->getWindow())
                window->updateNow();
        }
        return;
    }
    if (!changed || !changed->isOfClass(UValue::kClassName, true)) {
        UValueContainer::objectUpdated(changed, message);
        return;
    }
    auto* value = static_cast<UValue*>(changed);
    switch (value->getTag()) {
        case kUpTag:
        case kDownTag: {
            // Only a value above 0 is a press; the button's return to its minimum must not move
            // the column again.
            if (!matrixView || value->getValue() <= 0)
                return;
            int32 from = selectedRow();
            int32 to = value->getTag() == kUpTag ? from - 1 : from + 1;
            // Row 0 moved up gives -1 and is refused. With nothing selected, from is -1 and "down"
            // would give 0, so from is tested too.
            if (from < 0 || to < 0 || to >= matrixView->getRowCount())
                return;
            workingList->moveColumn(from, to);
            // The selection follows the column, so repeated presses carry it further.
            matrixView->selectRow(to);
            matrixView->scrollToCell(0, to);
            return;
        }
        case kShowTag:
        case kHideTag:
            // Both buttons toggle, which relies on updateButtons enabling only the one that fits
            // the column's state.
            if (matrixView && value->getValue() > 0)
                toggleColumn(selectedRow());
            return;
        case kWidthTag: {
            UColumn* column = matrixView ? workingList->getColumnAt(selectedRow()) : nullptr;
            if (!column)
                return;
            int32 width = value->getValue();
            // A number below the column's minimum is ignored, not raised, and the column keeps its
            // last width.
            if (width < column->getMinWidth())
                return;
            column->setWidth(width);
            workingList->deferChange(kChanged);
            return;
        }
        case kOkTag:
        case kCancelTag:
            // Two of the four cases need a copy: OK when a copy was edited, and Cancel when the
            // list was edited in place. In the other two the caller's list is already right. The
            // signal after assign tells the list's dependents.
            if (value->getTag() == kOkTag && !inPlace) {
                otherList->assign(*workingList);
                otherList->signalChange(kChanged);
            } else if (value->getTag() == kCancelTag && inPlace) {
                workingList->assign(*otherList);
                workingList->signalChange(kChanged);
            }
            closeDialog();
            return;
        default:
            return;
    }
}

// --- Definition -------------------------------------------------------------------------

bool UColumnsDef::drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row) {
    UColumn* shown = controller->getWorkingList()->getColumnAt(row);
    if (!shown)
        return false;
    if (column == 0) {
        UScheme* scheme = UScheme::getCurrent(UScheme::mainScheme);
        // Centres the box: in a cell of 20 x 16 it starts 3 from the left and 1 from the top, as
        // the halves are rounded down.
        int32 left = cell.left + (cell.getWidth() - kCheckBoxSize) / 2;
        int32 top = cell.top + (cell.getHeight() - kCheckBoxSize) / 2;
        URect box(left, top, left + kCheckBoxSize, top + kCheckBoxSize);
        if (scheme)
            scheme->drawElement(port, box, kCheckBoxElement, nullptr);
        if (shown->isVisible() && scheme) {
            URect mark(box.left + kCheckInset, box.top + kCheckInset, box.right - kCheckInset,
                       box.bottom - kCheckInset);
            // A visible column that cannot be hidden gets the inactive colour, which shows that a
            // click will not change it.
            scheme->drawCheckMark(
                port, mark,
                scheme->getColor(shown->hasFlag(UColumn::kHideable) ? kDataFieldFore
                                                                    : kLabelColorInactive));
        }
        return true;
    }
    // Left-aligned without inset, vertically centred, in the port's font.
    port.drawStringInRect(shown->getTitle().chars16(), cell, 1, 0);
    return true;
}

bool UColumnsDef::editCell(const URect&, int32 column, int32 row, bool) {
    if (!controller->getWorkingList()->getColumnAt(row))
        return false;
    bool doubleClick = false;
    // The double click matters only for the title; without a platform controller a click there
    // toggles nothing.
    if (column != 0)
        if (UController* platform = UController::peekInstance())
            doubleClick = platform->isDoubleClick();
    if (column == 0 || doubleClick)
        controller->toggleColumn(row);
    return true;
}

bool UColumnsDef::selectRow(int32 row) {
    // Keeps the width field and the buttons in step with the selected row.
    controller->updateButtons(row);
    return true;
}

}  // namespace Kestrovan
