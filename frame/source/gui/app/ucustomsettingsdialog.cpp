/*
 * Runs the dialog in which the user shows, hides and reorders the items of a view's settings. run
 * makes the controller, whose createView builds two lists, one of shown and one of hidden items.
 * The lists keep no copy: each row is looked up in the settings when needed, so a change there
 * shifts rows at once. Button presses arrive in objectUpdated by tag and lead to showItems or
 * moveItems, which change the settings directly and rebuild; OK only closes the dialog. Notices
 * from the settings come in the same way and refresh both lists.
 */
#include "gui/app/ucustomsettingsdialog.h"

#include <cstring>
#include <vector>

#include "components/fpresetpool.h"
#include "containers/cmarray.h"
#include "containers/translatedstring.h"
#include "gui/descriptions/ftagnode.h"
#include "gui/descriptions/fviewnode.h"
#include "gui/descriptions/ucustomviewsettings.h"
#include "gui/lists/umatrixview.h"
#include "gui/popups/upresetcontroller.h"
#include "gui/values/uvalue.h"
#include "gui/values/uvaluecontainer.h"
#include "gui/views/udrawport.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

constexpr uint32 kSetupWindowStyle = 0x2000;
constexpr int32 kHeaderHeight = 16;
constexpr int32 kTitleIndent = 3;

TranslatedString setupTitle{u"Setup...", nullptr};

bool nameIs(const String& name, const char* text) {
    // Works on a copy because narrow converts the string in place; the caller's name keeps its
    // form.
    String narrow(name);
    narrow.narrow(65001);
    return std::strcmp(narrow.isEmpty() ? "" : narrow.chars8(), text) == 0;
}

// "Setup..." of the "Customize View" menu runs the dialog.
const bool registered = [] {
    // The assignment is the purpose; the bool exists so that it runs while static objects are set
    // up.
    UCustomViewSettings::setupDialog = &UCustomSettingsDlgController::run;
    return true;
}();

}  // namespace

// --- UCustomItemsDef -----------------------------------------------------------------

UCustomItemsDef::UCustomItemsDef(UCustomViewSettings* settings, int32 hidden)
    : settings(settings), hidden(hidden) {}

bool UCustomItemsDef::isListed(UCustomSettingsItem* item) {
    // hidden is 0 for the shown list and 1 for the hidden one. A fixed item, or one whose
    // condition fails, is in neither, so the two row counts need not add up to the number of
    // items.
    return !item->isFixed() && settings->testItemCondition(item) &&
           (item->isHidden() ? 1 : 0) == hidden;
}

UCustomSettingsItem* UCustomItemsDef::getItem(int32 row) {
    if (row < 0 || !settings)
        return nullptr;
    const CmArray& items = settings->getItems();
    for (int32 i = 0; i < items.getCount(); i++) {
        auto* item = static_cast<UCustomSettingsItem*>(items.at(i));
        // row counts down on listed items only, since the && skips it for the others. With A
        // fixed, B shown, C hidden and D shown, row 0 of the shown list is B and row 1 is D.
        if (isListed(item) && row-- == 0)
            return item;
    }
    return nullptr;
}

// Uses the same test as getItem, so each row below this count finds an item. settings must not be
// null; createView makes no list without it.
int32 UCustomItemsDef::countRows() {
    int32 rows = 0;
    const CmArray& items = settings->getItems();
    for (int32 i = 0; i < items.getCount(); i++)
        if (isListed(static_cast<UCustomSettingsItem*>(items.at(i))))
            rows++;
    return rows;
}

void UCustomItemsDef::update(bool redraw) {
    if (!matrixView)
        return;
    // A new count goes through setRowCount. With an equal count the rows are redrawn only on
    // request, for changes of title or order that the count does not show.
    int32 rows = countRows();
    if (rows != matrixView->getRowCount())
        matrixView->setRowCount(rows);
    else if (redraw)
        matrixView->redrawRow(-1);
}

bool UCustomItemsDef::drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row) {
    UCustomSettingsItem* item = getItem(row);
    if (!item || column != 0)
        return false;
    URect text(cell);
    text.left += kTitleIndent;
    port.drawStringInRect(item->title.isEmpty() ? u"" : item->title.chars16(), text, 1, 0);
    return true;
}

// --- UCustomSettingsDlgController ---------------------------------------------------------

UCustomSettingsDlgController::UCustomSettingsDlgController(const char* templateName,
                                                           UCustomViewSettings* settings)
    : UDialogController(templateName), values(new UValueContainer), settings(settings) {
    // The controller is passed as the values' listener, and the tags given here are what
    // objectUpdated switches on.
    values->addBoolValue(this, kShowItemsTag, "showItems");
    values->addBoolValue(this, kHideItemsTag, "hideItems");
    values->addBoolValue(this, kMoveUpTag, "moveUp");
    values->addBoolValue(this, kMoveDownTag, "moveDown");
    if (settings)
        settings->attachDependent(this);
}

UCustomSettingsDlgController::~UCustomSettingsDlgController() {
    forgetLists();
    if (presetController)
        presetController->dropReference();
    if (settings)
        settings->detachDependent(this);
    values->dropReference();
}

void UCustomSettingsDlgController::run(UCustomViewSettings* settings) {
    auto* controller =
        new UCustomSettingsDlgController(UCustomViewSettings::kSetupTemplate, settings);
    controller->runDialog(kSetupWindowStyle, TranslatedString::get(setupTitle), nullptr);
    // The lists are let go as soon as the dialog is over, even if something else still holds the
    // controller. forgetLists nulls the pointers, so the destructor's second call does nothing.
    controller->forgetLists();
    controller->dropReference();
}

void UCustomSettingsDlgController::forgetLists() {
    for (UCustomItemsDef** list : {&shownItems, &hiddenItems})
        if (*list) {
            (*list)->dropReference();
            *list = nullptr;
        }
}

UValue* UCustomSettingsDlgController::getValue(const char* name) {
    return values->getValue(name);
}

IController* UCustomSettingsDlgController::getController(const char* name) {
    if (!name || std::strcmp(name, "Preset") != 0 || !settings || settings->name.isEmpty())
        return nullptr;
    // Made on the first request and then reused until the destructor drops it. When the pool has
    // no list the result is null, and the next request tries again.
    if (!presetController) {
        String listName(settings->name);
        listName.widen(65001);
        FPresetList* list = FPresetPool::instance()->getPresetList(listName.chars16(), 0, nullptr);
        if (list) {
            auto* listValue =
                new UPresetListValue(settings, list, static_cast<IPresetStorage*>(settings));
            presetController = new UPresetController(listValue);
            listValue->dropReference();
        }
    }
    return presetController;
}

UView* UCustomSettingsDlgController::createView(FTagNode* element) {
    if (!element || !settings)
        return nullptr;
    // "visibleItems" gives 0, "hiddenItems" 1, and another name -1, for which no view is made. The
    // 0 or 1 is also the hidden value of the list's definition.
    int32 hidden = nameIs(element->name, "visibleItems")  ? 0
                   : nameIs(element->name, "hiddenItems") ? 1
                                                          : -1;
    if (hidden < 0)
        return nullptr;
    UCustomItemsDef*& remembered = hidden ? hiddenItems : shownItems;
    URect rect(0, 0, 150, 200);
    // The tag test guards the cast: only an element that is a view node has a rectangle. getRect
    // hands over a reference, dropped once the values are copied; without a rectangle the list is
    // 150 by 200.
    if (element->getTagId() >= FTagNode::kView)
        if (URect* r = static_cast<FViewNode*>(element)->getRect()) {
            rect = *r;
            r->dropReference();
        }
    auto* definition = new UCustomItemsDef(settings, hidden);
    uint64 style = uint64(UScrollView::kVScroll) | UScrollView::kBorder | UMatrixView::kSelect;
    // The view takes over the definition's reference; the controller keeps
    // one of its own until the dialog is over.
    auto* view = new UMatrixView(rect, style, definition, nullptr, kHeaderHeight, 0);
    definition->addReference();
    // When a list of the same kind is built again, the newer one takes the place; the buttons and
    // updateLists then act on that one.
    if (remembered)
        remembered->dropReference();
    remembered = definition;
    // Gives the new view its first row count; until then it does not know how many items there
    // are.
    definition->update(false);
    return view;
}

void UCustomSettingsDlgController::updateLists(bool redraw) {
    if (hiddenItems)
        hiddenItems->update(redraw);
    if (shownItems)
        shownItems->update(redraw);
}

void UCustomSettingsDlgController::objectUpdated(CmObject* changed, int32 message) {
    // Tested first, since the settings are no UValue and would otherwise be passed on to the base
    // class.
    if (changed == settings) {
        updateLists(true);
        return;
    }
    if (!changed || !changed->isOfClass(UValue::kClassName, true)) {
        UDialogController::objectUpdated(changed, message);
        return;
    }
    switch (static_cast<UValue*>(changed)->getTag()) {
        case kOkTag:
            closeDialog();
            break;
        case kShowItemsTag:
        case kHideItemsTag:
            if (shownItems && hiddenItems)
                showItems(static_cast<UValue*>(changed)->getTag() == kShowItemsTag);
            break;
        case kMoveUpTag:
        case kMoveDownTag:
            if (shownItems)
                moveItems(static_cast<UValue*>(changed)->getTag() == kMoveUpTag);
            break;
        default:
            break;
    }
}

void UCustomSettingsDlgController::showItems(bool show) {
    // Showing takes the selected rows of the hidden list, hiding those of the shown list.
    UCustomItemsDef* source = show ? hiddenItems : shownItems;
    UMatrixView* view = source ? source->getMatrixView() : nullptr;
    if (!view)
        return;
    // Collect first, change afterwards: setHidden takes an item out of the source list and moves
    // the later rows up. With rows 0 and 1 selected, hiding row 0 at once would make the old row 1
    // the new row 0, and getItem(1) would return the wrong item.
    std::vector<UCustomSettingsItem*> collected;
    for (int32 row = 0; row < view->getRowCount(); row++)
        if (view->isRowSelected(row))
            if (UCustomSettingsItem* item = source->getItem(row); item && !item->isFixed())
                collected.push_back(item);
    for (UCustomSettingsItem* item : collected) item->setHidden(!item->isHidden());
    if (collected.empty())
        return;
    // No redraw is asked for: each collected item leaves one list for the other, so both counts
    // change and setRowCount is called for both.
    updateLists(false);
    settings->setCurrentVariant(-1);
    settings->rebuild();
}

void UCustomSettingsDlgController::moveItems(bool up) {
    UMatrixView* view = shownItems ? shownItems->getMatrixView() : nullptr;
    if (!view)
        return;
    int32 first = -1, last = -1;
    for (int32 row = 0; row < view->getRowCount(); row++)
        if (view->isRowSelected(row)) {
            if (first < 0)
                first = row;
            last = row;
        }
    if (first < 0)
        return;
    // The anchor is the item just outside the selected span. With rows 2 and 4 selected, up takes
    // row 1 and down row 5. At the top or bottom end getItem returns null and nothing moves.
    UCustomSettingsItem* anchor = shownItems->getItem(up ? first - 1 : last + 1);
    if (!anchor)
        return;
    CmArray moved(0, 10);
    int32 rows = view->getRowCount();
    for (int32 i = 0; i < rows; i++) {
        // Up collects from the top and down from the bottom, so the first item in moved is the one
        // nearest the anchor. With 5 rows, down starts at row 4.
        int32 row = up ? i : rows - 1 - i;
        if (view->isRowSelected(row))
            if (UCustomSettingsItem* item = shownItems->getItem(row); item && !item->isFixed())
                moved.add(item);
    }
    if (up)
        settings->moveItemsBefore(anchor, moved);
    else
        settings->moveItemsAfter(anchor, moved);
    // Holds back the drawing while the selection is cleared and set again, so the steps between
    // are not seen.
    UWindow* window = view->getWindow();
    if (window)
        window->setUpdateDeferred(true);
    view->deselectAll();
    // The selection belongs to row numbers, but the items now sit in other rows, so each row's
    // item is looked up in moved. The row count still holds, because moving changes neither hidden
    // nor fixed.
    for (int32 row = 0; row < rows; row++)
        if (moved.indexOf(shownItems->getItem(row)) >= 0)
            view->selectRow(row);
    if (window)
        window->setUpdateDeferred(false);
    view->redrawRow(-1);
    settings->setCurrentVariant(-1);
    settings->rebuild();
}

}  // namespace Kestrovan
