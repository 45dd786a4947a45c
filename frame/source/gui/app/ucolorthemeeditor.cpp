/*
 * Lets the user edit a colour theme in a two-column table of swatches and ids, with a row of
 * presets below it and a Close button. UThemeMatrixDef draws the cells and turns a cell edit into
 * a colour, rename, remove or add dialog, changing the theme's items directly. A chosen colour
 * goes through the theme manager, with which UColorThemeView registers to keep the table current.
 * The definition's editItem is shared between the two: it marks the item being coloured, so that
 * the view does not redraw the whole table for it.
 */
#include "gui/app/ucolorthemeeditor.h"

#include "base/classfactory.h"
#include "containers/translatedstring.h"
#include "gui/controls/ucontrol.h"
#include "gui/graphics/ubrush.h"
#include "gui/graphics/ucolorselector.h"
#include "gui/graphics/ufont.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/lists/umatrixview.h"
#include "gui/menus/ucolortheme.h"
#include "gui/menus/ucolorthememanager.h"
#include "gui/menus/upresetlistvalue.h"
#include "gui/popups/upresetview.h"
#include "gui/values/ustringvalue.h"
#include "gui/values/uvalue.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"
#include "storage/ucommondialog.h"

namespace Kestrovan {

namespace {

TranslatedString panelTitle{u"Color Theme", {}};
TranslatedString closeTitle{u"Close", {}};
TranslatedString addItemText{u"Add Item", {}};
TranslatedString renameTitle{u"Rename Item", {}};
TranslatedString namePrompt{u"Name:", {}};

[[maybe_unused]] constexpr uint32 kPanelStyle =
    UWindow::kSizable | UWindow::kCloseButton | UWindow::kTitle | UWindow::kFrame |
    UWindow::kRememberSize | UWindow::kRememberPosition;  // 0x30D1
constexpr uint64 kListStyle = 0x180016;  // vlines, hlines, border, title, vscroll
constexpr uint32 kListFlags = 0x10;
constexpr int32 kSwatchWidth = 20;
constexpr int32 kPresetHeight = 60;
constexpr int32 kSchemeColorCount = 39;
constexpr int32 kListFont = 9;
constexpr int32 kAddRowColour = 7;  // Gray 50

// Falls back to the main scheme when there is no view or the view has no scheme. The result can
// still be null, which the callers test for.
UScheme* schemeFor(UView* view) {
    UScheme* scheme = view ? view->getScheme() : nullptr;
    return scheme ? scheme : UScheme::getCurrent(UScheme::mainScheme);
}

// The fallback covers a missing scheme and nothing else; a metric the scheme returns is used as it
// is.
int32 metric(UScheme* scheme, int32 index, int32 fallback) {
    return scheme ? scheme->getMetric(index) : fallback;
}

UColorThemeManager* manager() {
    return UColorThemeManager::instance();
}

}  // namespace

// --- UThemeMatrixDef --------------------------------------------------------------------

UThemeMatrixDef::UThemeMatrixDef(UColorTheme* theme) : theme(theme) {}

// One row more than there are items, for "Add Item". Five items give six rows: 0 to 4 are items
// and row 5 adds one. Without a theme that row is the only one.
int32 UThemeMatrixDef::getRowCount() const {
    return (theme ? theme->getItems().size() : 0) + 1;
}

void UThemeMatrixDef::showRowCount() {
    if (matrixView)
        matrixView->setRowCount(getRowCount());
}

bool UThemeMatrixDef::drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row) {
    // A null item is what marks the "Add Item" row, here and in editCell(), so getItemAt() has to
    // give null for the row after the last item.
    UColorThemeItem* item = theme ? theme->getItemAt(row) : nullptr;
    if (item && column == kSwatchColumn) {
        port.setBrush(UBrush(item->getColor()));
        port.paintRect(cell);
    } else if (item && column == kIdColumn) {
        port.drawStringInRect(String(item->getId()).chars16(), cell, 1, 2);
    } else if (!item && column == kIdColumn) {
        // Without a scheme the text is drawn in whatever font the port has.
        if (UScheme* scheme = schemeFor(matrixView)) {
            UFont font(scheme->getFont(kListFont));
            font.setColor(UColor(int32(kAddRowColour)));
            port.setFont(font);
        }
        String text;
        text.assignText16(u"<");
        text.appendText16(TranslatedString::get(addItemText));
        text.appendText16(u"...>");
        port.drawStringInRect(text.chars16(), cell, 1, 2);
    }
    return true;
}

// Without a theme the "Add Item" row is still drawn, but editing it does nothing. The answer is
// true in every case, including the empty swatch cell of that row.
bool UThemeMatrixDef::editCell(const URect&, int32 column, int32 row, bool) {
    UColorThemeItem* item = theme ? theme->getItemAt(row) : nullptr;
    if (item && column == kSwatchColumn)
        editColour(item);
    else if (item && column == kIdColumn)
        renameItem(item, row);
    else if (!item && column == kIdColumn && theme)
        addItem();
    return true;
}

void UThemeMatrixDef::editColour(UColorThemeItem* item) {
    // Set for as long as the selector runs: objectUpdated() needs it to know which item to change,
    // and colorThemeChanged() compares against it.
    editItem = item;
    UColorSelector selector(0);
    selector.setColor(item->getColor());
    // Attached after setColor(), so the starting colour is not taken for a choice, and detached
    // before the local selector goes out of scope.
    selector.attachDependent(this);
    selector.run();
    selector.detachDependent(this);
    editItem = nullptr;
}

void UThemeMatrixDef::renameItem(UColorThemeItem* item, int32 row) {
    String name(item->getId());
    String result;
    // Any answer but 1 leaves the item alone. A confirmed empty name is different: it removes the
    // item.
    if (CommonDialogGlobals::runInputDialog(TranslatedString::get(renameTitle),
                                            TranslatedString::get(namePrompt), name.chars16(),
                                            result, false) != 1)
        return;
    if (result.isEmpty()) {
        // The item must not be used after this. The table then needs its row count anew, while a
        // rename keeps the count and redraws one row.
        theme->removeItem(item);
        showRowCount();
    } else {
        item->id.assignText8(result.chars8());
        if (matrixView)
            matrixView->redrawRow(row);
    }
}

// Offers the names of the 39 scheme colours, each with "scheme." in front, as the choices of the
// combo dialog.
void UThemeMatrixDef::addItem() {
    auto* names = new UStringListValue;
    for (int32 i = 0; i < kSchemeColorCount; i++) {
        String id("scheme.");
        id.appendText8(UScheme::getColorName(i));
        names->addString(id.chars16());
    }
    String result;
    if (CommonDialogGlobals::runComboDialog(TranslatedString::get(addItemText),
                                            TranslatedString::get(namePrompt), u"", result,
                                            names) == 1 &&
        !result.isEmpty()) {
        theme->getItem(result.chars8(), true);
        // The count is read from the theme again, not raised by one, so it is right whether or not
        // getItem() added an item.
        showRowCount();
    }
    // Reached on both paths, so the list is released after a cancelled dialog too.
    names->dropReference();
}

void UThemeMatrixDef::objectUpdated(CmObject* changed, int32 message) {
    // Without an item being edited, a selector's change is passed on like that of any other
    // object.
    if (!changed || !changed->isOfClass(UColorSelector::kClassName, true) || !editItem) {
        CmObject::objectUpdated(changed, message);
        return;
    }
    const UColor& chosen = static_cast<UColorSelector*>(changed)->getColor();
    // An unchanged colour stops here and the theme is not applied again.
    if (chosen == editItem->getColor())
        return;
    // Takes the high byte of each 16-bit component to the range 0 to 1: 65280 >> 8 is 255 and
    // gives 1.0, and 32768 >> 8 is 128 and gives about 0.502.
    editItem->setComponents(float(chosen.red >> 8) / 255.0f, float(chosen.green >> 8) / 255.0f,
                            float(chosen.blue >> 8) / 255.0f);
    // The item has to hold its new components before the theme is applied. The view skips its full
    // redraw for this item, so the row is redrawn below.
    manager()->applyTheme(theme, editItem);
    if (matrixView)
        matrixView->redrawRow(matrixView->getFocusRow());
}

// --- UColorThemeView --------------------------------------------------------------------

UColorThemeView::UColorThemeView(const URect& frame, UColorTheme* theme) : UView(frame, nullptr) {
    const int32 margin = metric(schemeFor(this), 0, 8);
    // Leaves 60 at the bottom for the presets. They start one margin below the list, so with a
    // margin of 8 they have 52 in height.
    const URect listFrame(0, 0, frame.getWidth(), frame.getHeight() - kPresetHeight);
    definition = new UThemeMatrixDef(theme);
    auto* columns = new UColumnList(UColumnList::kMove | UColumnList::kSize);
    columns->addColumn(kSwatchWidth, nullptr, -1, 0, nullptr);
    // The id column takes the rest of the width: in a list 384 wide, 20 goes to the swatch and 364
    // to the id.
    columns->addColumn(listFrame.getWidth() - kSwatchWidth, nullptr, -1, 0, nullptr);
    auto* list = new UMatrixView(listFrame, kListStyle, definition, columns, -1, kListFlags);
    list->setAttachFlags(kAttachAll);
    list->setRowCount(definition->getRowCount());
    // The list has to be the first child, because colorThemeChanged() looks for it at index 0.
    addView(list);

    UColorThemeManager* themes = manager();
    auto* presets = new UPresetListValue(theme, themes->getPresetList(theme), themes);
    auto* presetView =
        new UPresetView(Point(listFrame.left, listFrame.bottom + margin), presets, true);
    presetView->setAttachFlags(kAttachBottom);
    addView(presetView);
    // Gives up the reference from new once the preset view has the value.
    presets->dropReference();

    // Registered last, when the children a notification works on are in place.
    themes->addDependent(this, 0);
}

UColorThemeView::~UColorThemeView() {
    // The manager outlasts this view's registration, so it must not be left with a pointer to a
    // destroyed view.
    manager()->removeDependent(this);
}

void UColorThemeView::colorThemeChanged(UColorTheme* theme, UColorThemeItem* item) {
    auto* first = getChildCount() > 0 ? static_cast<UView*>(getChildList().at(0)) : nullptr;
    if (!first || !first->isOfClass(UMatrixView::kClassName, true))
        return;
    auto* list = static_cast<UMatrixView*>(first);
    // Done before the test below, so the row count is right even when the redraw is skipped.
    list->setRowCount((theme ? theme->getItems().size() : 0) + 1);
    // The null test matters: with no colour being edited getEditItem() is null as well, and a
    // change without an item must redraw everything.
    if (item && item == definition->getEditItem())
        return;
    list->invalidate();
    if (UWindow* window = getWindow())
        window->updateNow();
}

// --- UColorThemePanel -------------------------------------------------------------------

MetaClass UColorThemePanel::metaClass("UColorThemePanel", &UColorThemePanel::create, nullptr,
                                      &CmObject::metaClass);

FObject* UColorThemePanel::create() {
    return static_cast<CmObject*>(new UColorThemePanel);
}

UColorThemePanel::UColorThemePanel()
    : UPanel(URect(0, 0, 400, 300), kPanelStyle, TranslatedString::get(panelTitle)) {
    UScheme* scheme = schemeFor(this);
    const int32 margin = metric(scheme, 0, 8);
    const int32 buttonHeight = metric(scheme, 1, 20);
    const int32 buttonWidth = metric(scheme, 2, 80);

    // With a margin of 8 and a button height of 20 this is (0, 0, 400, 272), and (8, 8, 392, 264)
    // after the inset.
    URect viewFrame(0, 0, 400, 300 - buttonHeight - margin);
    viewFrame.insetXY(margin, margin);
    themeView = new UColorThemeView(viewFrame, manager()->getCurrentTheme());
    themeView->setAttachFlags(kAttachAll);
    addView(themeView);

    URect buttonFrame(0, 0, buttonWidth, buttonHeight);
    // Lines the button up with the view's right edge, one margin below it. With a width of 80 it
    // covers (312, 272, 392, 292), which leaves 8 to the bottom of the panel.
    buttonFrame.offset(viewFrame.right - buttonWidth, viewFrame.bottom + margin);
    if (UView* button = scheme ? scheme->createControl(0, buttonFrame, 0, nullptr,
                                                       TranslatedString::get(closeTitle))
                               : nullptr) {
        button->setAttachFlags(kAttachRight | kAttachBottom);
        if (button->isOfClass(UControl::kClassName, true))
            static_cast<UControl*>(button)->getValue()->setTarget(this, kCloseTag, false);
        addView(button);
    }
    // The starting size is also the smallest, and the largest int32 leaves growth unlimited.
    setSizeLimits(URect(400, 300, 2147483647, 2147483647));
}

// The copy is a plain UPanel, so the reactions defined in this class, such as closing on a skin
// change, do not come with it.
CmObject* UColorThemePanel::clone() const {
    auto* copy = new UPanel(frame, getStyle(), nullptr);
    copyWindowFields(copy);
    return copy;
}

void UColorThemePanel::objectUpdated(CmObject* changed, int32 message) {
    if (changed && changed->isOfClass(UValue::kClassName, true)) {
        auto* value = static_cast<UValue*>(changed);
        // The test for a nonzero value ignores a button's return to zero. Changes of other values
        // end here too and do not reach UPanel.
        if (value->getTag() == kCloseTag && value->getValue() != 0 && value->getTarget() == this)
            postClose();
        return;
    }
    UPanel::objectUpdated(changed, message);
}

// The layout metrics are read once, in the constructor, so the panel closes and does not lay
// itself out again for the new skin.
void UColorThemePanel::skinChanged() {
    postClose();
}

}  // namespace Kestrovan
