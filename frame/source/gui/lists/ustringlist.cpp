/*
 * Keeps a list's texts in an owned linked list and lets UStringListDef draw and edit them row by
 * row for the matrix view. Changes to the texts go through the list's methods, which afterwards
 * bring the selection's range and the view's row count into line through countChanged. A user's
 * choice travels from the view's selection into the integer value, which tells the target; the
 * selecting flag holds back reports from the steps in between. An inline edit comes back through
 * the definition's objectUpdated, which writes the text into the row and performs the selection
 * value again. The translating variant pairs each sorted row with its key by a number instead of
 * by position.
 */
#include "gui/lists/ustringlist.h"

#include <algorithm>

#include "containers/cmcontainer.h"
#include "containers/cmstringwithid.h"
#include "containers/itranslator.h"
#include "gui/controls/uformlayouter.h"
#include "gui/controls/utextedit.h"
#include "gui/core/iplatformeventhandler.h"
#include "gui/core/ucontroller.h"
#include "gui/graphics/ubrush.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/ustringvalue.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"
#include "gui/views/uviewsupport.h"

namespace Kestrovan {

namespace {

constexpr int32 kDestroyed = 2;
// The scheme's brush behind list rows.
constexpr int32 kListBackBrush = 28;
// The matrix style bits a string list never has.
constexpr uint32 kRefusedMatrixBits = 0x1000000 | 0x8000000;
constexpr int32 kTextInset = 3;
constexpr int32 kFitSlack = 6;
constexpr int32 kHeaderHeight = 16;
constexpr int32 kTitleColumnWidth = 100;
constexpr int32 kDefaultRowHeight = 16;

// The controller's answer counts whenever there is a controller; the platform's event handler is
// asked only without one. With neither, a click is never a double click.
bool isDoubleClick() {
    if (UController* controller = UController::peekInstance())
        return controller->isDoubleClick();
    IPlatformEventHandler* handler = getPlatformEventHandler();
    return handler && handler->isDoubleClick();
}

// Forms built in code make their lists here.
const bool formMakerRegistered = [] {
    // Runs while the library's static objects are set up, so the maker is in place without a call
    // from elsewhere. The form's style goes in as the matrix style; scroll style and list flags
    // are 0 and there is no title, hence no column list is made here.
    UFormLayouter::stringListMaker = [](const URect& frame, int32 style) -> UView* {
        return new UStringList(frame, 0, style, 0, nullptr);
    };
    return true;
}();

// getString returns a reference, so an index outside the list needs an object that outlives the
// call.
const String& emptyText() {
    // Shared by every list; lives until the process ends.
    static const String empty("");
    return empty;
}

}  // namespace

const char16* translateListText(const char16* text) {
    if (!text || !TranslatorGlobals::translator)
        return text;
    // An empty translation counts as missing, so a row never turns blank because the translator
    // has no text for it.
    const char16* translated = TranslatorGlobals::translator->translate(text);
    return translated && *translated ? translated : text;
}

// --- UStringListDef -------------------------------------------------------------------------

UStringListDef::UStringListDef(UStringList* owner) : list(owner) {}

UStringListDef::~UStringListDef() {
    endRows();
    // An inline editor's value may outlive the definition: it forgets its
    // target.
    FObject::signalChange(kDestroyed);
}

void UStringListDef::beginRows() {
    // Ends a walk that is still open, so that its iterator is not leaked when a pass starts
    // without the last one having ended.
    endRows();
    if (!list)
        return;
    rowWalk = list->getStrings().newIterator();
    rowWalk->first();
    walkRow = 0;
}

void UStringListDef::nextRow() {
    if (!rowWalk)
        return;
    // Iterator and row number must advance together: stringAt takes the iterator's element only
    // when walkRow equals the row it is asked for.
    rowWalk->next();
    walkRow++;
}

void UStringListDef::endRows() {
    delete rowWalk;
    rowWalk = nullptr;
    walkRow = -1;
}

CmString* UStringListDef::stringAt(int32 row) {
    if (!list || row < 0 || row >= list->getCount())
        return nullptr;
    CmObject* element = nullptr;
    // A request for any other row, such as one from editCell outside a drawing pass, falls through
    // to the lookup by index and leaves the walk where it is.
    if (rowWalk && walkRow == row && !rowWalk->done())
        element = rowWalk->current();
    else
        element = list->getStrings().at(row);
    return element ? static_cast<CmString*>(element) : nullptr;
}

bool UStringListDef::drawCell(UDrawPort& port, const URect& cell, int32, int32 row) {
    CmString* string = stringAt(row);
    if (!string)
        return true;
    // The stored text is compared before any translation. The line runs through the middle of the
    // cell: with top 16 and bottom 32 it lies at 16 + 16 / 2 = 24.
    if (*string == String(UStringList::kSeparator)) {
        const int32 middle = cell.top + (cell.bottom - cell.top) / 2;
        port.moveTo(UPoint(cell.left, middle));
        port.lineTo(UPoint(cell.right, middle));
        return true;
    }
    // A copy, so that bold for the marked row does not stick to the list's own font. The colour
    // comes from the port, which keeps whatever text colour was set there before the cell is
    // drawn.
    UFont rowFont(list->getListFont());
    rowFont.setColor(port.getFont().getColor());
    if (row == list->getMarkedRow())
        rowFont.setStyleBits(UFont::kBold);
    port.setFont(rowFont);
    URect area(cell);
    area.left += kTextInset;
    const char16* text = string->chars16();
    if (list->getListFlags() & UStringList::kTranslate)
        text = translateListText(text);
    port.drawStringInRect(text, area, 1, 0);
    return true;
}

bool UStringListDef::editCell(const URect& cell, int32, int32 row, bool forced) {
    // Without a list the flags are 0 and the next test returns, which is why the code below can
    // use the list unchecked.
    const int32 flags = list ? list->getListFlags() : 0;
    if (row < 0 || !(flags & (UStringList::kEditOnDoubleClick | UStringList::kEditOnClick)))
        return false;
    // With flags 0x3 a single click stops here as well, since the double click flag is tested
    // whether or not 0x2 is set. A forced edit skips the test but still needs one of the two
    // flags.
    if ((flags & UStringList::kEditOnDoubleClick) && !forced && !isDoubleClick())
        return false;
    CmString* string = stringAt(row);
    if (!string)
        return true;
    auto* value = new UStringValue(string->chars16());
    auto* edit = new UTextEdit(cell, 1, value, nullptr, -1);
    // Gives up the reference from new once the edit has been built with the value; the pointer is
    // not used after this.
    value->dropReference();
    edit->setFont(list->getListFont());
    if (UScheme* scheme = schemeOf(list))
        edit->setBackground(scheme->getBrush(kListBackBrush));
    edit->setJustification(1);
    // Makes this definition the receiver of the typed text: the value's change arrives in
    // objectUpdated, which recognises it by its class.
    edit->setValueTarget(this, 0);
    list->setEditControl(edit, true);
    return true;
}

bool UStringListDef::getRowText(int32 row, String& text) {
    CmString* string = stringAt(row);
    if (!string)
        return false;
    text = *string;
    return true;
}

void UStringListDef::objectUpdated(CmObject* changed, int32 message) {
    if (changed && list && changed->isOfClass("UStringValue", true)) {
        // The value does not say which row it was opened for, so the row is taken from the view's
        // selection, or from the selection value when the view has none. With neither, the typed
        // text is dropped.
        int32 row = list->getFirstSelectedRow();
        if (row < 0)
            row = list->getSelection();
        if (row < 0)
            return;
        String text = static_cast<UStringValue*>(changed)->getString();
        list->setString(row, text.chars16());
        // The row number is the same as before; performing it again is how the selection's target
        // gets to hear that the row was edited.
        list->getSelectionValue()->setValueAndPerform(row);
        return;
    }
    UMatrixDef::objectUpdated(changed, message);
}

CmObject* UStringListDef::clone() const {
    return new UStringListDef(list);
}

// --- UStringList -----------------------------------------------------------------------------

uint64 UStringList::combinedStyle(int32 scrollStyle, int32 matrixStyle, bool titled) {
    // Both words go through uint32 before they are joined. A negative style would otherwise be
    // sign-extended and fill the other half: scroll style -1 with matrix style 0x1 gives
    // 0xFFFFFFFF00000001.
    uint32 low = uint32(matrixStyle) & ~kRefusedMatrixBits;
    if (titled)
        low |= uint32(UScrollView::kTitle);
    return uint64(uint32(scrollStyle)) << 32 | low;
}

UStringList::UStringList(const URect& frame, int32 scrollStyle, int32 matrixStyle,
                         int32 newListFlags, const char16* title)
    : UMatrixView(frame, combinedStyle(scrollStyle, matrixStyle, title != nullptr),
                  new UStringListDef(this), nullptr, kHeaderHeight, 0),
      listFlags(newListFlags) {
    strings.setOwnership(CmContainer::kOwns);
    selection = new UIntValue(0, 1);
    // An empty list allows the single value -1, no row. countChanged raises the maximum as rows
    // arrive: 3 rows give the range -1 to 2.
    selection->setMin(-1);
    selection->setMax(-1);
    selection->setValue(-1);
    UScheme* scheme = schemeOf(this);
    if (scheme)
        font = scheme->getFont(kListFont);
    int32 rowHeight = scheme ? scheme->getMetric(kRowHeightMetric) : kDefaultRowHeight;
    // Besides giving usable rows, this keeps the remainder below from dividing by zero.
    if (rowHeight <= 0)
        rowHeight = kDefaultRowHeight;
    URect cut(getFrame());
    // Shortens the frame to whole rows, so that no row is cut off at the bottom: a height of 100
    // with rows of 16 loses 100 % 16 = 4 and becomes 96.
    cut.bottom -= cut.getHeight() % rowHeight;
    if (cut.bottom != getFrame().bottom)
        setFrame(cut, false);
    if (title) {
        auto* columns = new UColumnList(UColumnList::kMove | UColumnList::kSize);
        columns->addColumn(kTitleColumnWidth, title, -1, 0, nullptr);
        setColumnList(columns);
    }
    updateClientSize(rowHeight);
    setWheelSteps(-1, rowHeight);
}

UStringList::~UStringList() {
    // The walk's iterator runs over strings, which is destroyed before the base view, so it has to
    // go first.
    if (UStringListDef* def = static_cast<UStringListDef*>(getMatrixDef()))
        def->endRows();
    // Someone else may still hold a reference to the value; without its target it can no longer
    // report on behalf of a list that is gone.
    selection->setTarget(nullptr, 0, false);
    selection->dropReference();
}

CmObject* UStringList::clone() const {
    // Takes the style word apart again into the two halves that combinedStyle joined.
    auto* copy =
        new UStringList(getFrame(), int32(style >> 32), int32(uint32(style)), listFlags, nullptr);
    copy->markedRow = markedRow;
    copy->font = font;
    for (int32 i = 0; i < strings.getCount(); i++)
        copy->strings.append(static_cast<CmString*>(strings.at(i))->clone());
    copy->countChanged();
    return copy;
}

// Has to follow every change in the number of strings and come before a new row is selected,
// because the value's maximum is the last row's index. No strings give -1.
void UStringList::countChanged() {
    const int32 count = strings.getCount();
    selection->setMax(count - 1);
    setRowCount(count);
}

void UStringList::fitColumn(const char16* text) {
    if (!(style & kFitBits) || !columnList || !text)
        return;
    const int32 width = measureStringWidth(font, text) + kFitSlack;
    // Only ever widens: a text 100 wide asks for 106 and changes nothing when the columns already
    // show that much. The comparison is with the column list's visible width, not with the first
    // column's own.
    if (width > columnList->getVisibleWidth())
        if (UColumn* first = columnList->getColumnAt(0))
            columnList->setColumnWidth(first->getNumber(), width);
}

void UStringList::addString(const char16* text) {
    strings.append(new CmString(text ? text : u""));
    countChanged();
    fitColumn(text);
}

void UStringList::insertString(int32 index, const char16* text) {
    auto* string = new CmString(text ? text : u"");
    // A refused index leaves the string with the caller, so it is released here and the counts
    // stay as they were.
    if (!strings.insertAt(index, string)) {
        string->dropReference();
        return;
    }
    countChanged();
    fitColumn(text);
}

void UStringList::addStringSorted(const char16* text) {
    const char16* key = text ? text : u"";
    const bool translate = (listFlags & kTranslate) != 0;
    auto* string = new CmString(translate ? translateListText(key) : key);
    strings.addSorted(string);
    if (translate)
        static_cast<String&>(*string) = String(key);
    countChanged();
    fitColumn(text);
}

void UStringList::setString(int32 index, const char16* text) {
    if (index < 0 || index >= strings.getCount())
        return;
    fitColumn(text);
    static_cast<String&>(*static_cast<CmString*>(strings.at(index))) = String(text ? text : u"");
    redrawRow(index);
}

void UStringList::setStrings(const CmContainer& source) {
    strings.removeAll();
    // Measures all texts first and sets the column width once, instead of once per text. Elements
    // that are not CmStrings are skipped on this path.
    if (style & kFitBits) {
        int32 widest = 0;
        for (int32 i = 0; i < source.getCount(); i++) {
            CmObject* element = source.at(i);
            if (!element || !element->isOfClass("CmString", true))
                continue;
            auto* string = static_cast<CmString*>(element);
            strings.append(string->clone());
            widest = std::max(widest, measureStringWidth(font, string->chars16()));
        }
        if (columnList && widest + kFitSlack > columnList->getVisibleWidth())
            if (UColumn* first = columnList->getColumnAt(0))
                columnList->setColumnWidth(first->getNumber(), widest + kFitSlack);
    } else {
        strings.addAll(source);
    }
    countChanged();
}

int32 UStringList::removeAll() {
    // Remembered before anything is cleared, so that the target hears of -1 once if a row was
    // selected, and not at all otherwise.
    const int32 had = selection->getValue();
    strings.removeAll();
    selecting = true;
    UMatrixView::deselectAll();
    selecting = false;
    selection->setMax(-1);
    setRowCount(0);
    // Reported last: a target that looks at the list from its handler finds it already empty.
    if (had != -1)
        selection->setValueAndPerform(-1);
    return 1;
}

void UStringList::removeString(int32 index) {
    if (index < 0 || index >= strings.getCount())
        return;
    const int32 had = selection->getValue();
    // The view gives up the row while it still exists; selecting keeps that from being reported
    // before the string is gone.
    if (had == index) {
        selecting = true;
        UMatrixView::deselectRow(index);
        selecting = false;
    }
    strings.removeAt(index);
    countChanged();
    if (had == index)
        selection->setValueAndPerform(-1);
}

const String& UStringList::getString(int32 index) const {
    if (index < 0 || index >= strings.getCount())
        return emptyText();
    return *static_cast<CmString*>(strings.at(index));
}

int32 UStringList::getSelection() const {
    return selection->getValue();
}

void UStringList::setSelectionTarget(CmObject* target, int32 tag) {
    selection->setTarget(target, tag, false);
}

void UStringList::selectRow(int32 row) {
    // Selecting a row can make the view clear others through the overridden deselect methods. The
    // flag silences those, and the target receives just the final row.
    selecting = true;
    UMatrixView::selectRow(row);
    selecting = false;
    selection->setValueAndPerform(row);
}

void UStringList::deselectRow(int32 row) {
    UMatrixView::deselectRow(row);
    // The test for -1 keeps a second deselection in a row from reporting again.
    if (!selecting && selection->getValue() != -1)
        selection->setValueAndPerform(-1);
}

void UStringList::deselectAll() {
    UMatrixView::deselectAll();
    if (!selecting && selection->getValue() != -1)
        selection->setValueAndPerform(-1);
}

void UStringList::setListFlags(int32 flags) {
    listFlags = flags;
    redrawRow(-1);
}

void UStringList::setMarkedRow(int32 row) {
    // Both rows are redrawn because the old one loses its bold text and the new one gains it.
    const int32 old = markedRow;
    markedRow = row;
    redrawRow(old);
    redrawRow(row);
}

// --- UStringListWithTranslation ----------------------------------------------------------------

UStringListWithTranslation::UStringListWithTranslation(const URect& frame, int32 matrixStyle,
                                                       const char16* title)
    : UStringList(frame, matrixStyle < 0 ? -1 : 0, matrixStyle, 0, title) {
    // Keys stay in the order they were added while the rows are sorted, so a row's position says
    // nothing about its key; only its id does.
    keys.setOwnership(CmContainer::kOwns);
}

UStringListWithTranslation::~UStringListWithTranslation() = default;

CmObject* UStringListWithTranslation::clone() const {
    auto* copy = new UStringListWithTranslation(getFrame(), int32(uint32(style)), nullptr);
    copy->markedRow = markedRow;
    copy->font = font;
    // Appended in their present order, not sorted again, so rows and keys stand in the copy as
    // they do here.
    for (int32 i = 0; i < strings.getCount(); i++)
        copy->strings.append(static_cast<CmString*>(strings.at(i))->clone());
    for (int32 i = 0; i < keys.getCount(); i++)
        copy->keys.append(static_cast<CmString*>(keys.at(i))->clone());
    copy->countChanged();
    return copy;
}

void UStringListWithTranslation::addString(const char16* text, bool translate,
                                           const char16* second) {
    const char16* given = text ? text : u"";
    // The number of rows so far is also the index the key gets when both lists are equally long:
    // the third text gets id 2 and key 2, even if sorting puts its row first.
    const int32 id = strings.getCount();
    auto* row = new CmStringWithId(translate ? translateListText(given) : given, id);
    keys.append(new CmString(translate ? given : (second ? second : u"")));
    strings.addSorted(row);
    countChanged();
    // Measures the text the row shows, which may be wider than the key.
    fitColumn(row->chars16());
}

const String* UStringListWithTranslation::getString(int32 index, bool shown) const {
    if (index < 0 || index >= strings.getCount())
        return nullptr;
    CmObject* element = strings.at(index);
    if (shown)
        return static_cast<CmString*>(element);
    // A row added through the inherited addString with one argument is a plain CmString without an
    // id, so it has no key to return.
    if (!element->isOfClass("CmStringWithId", true))
        return nullptr;
    CmObject* key = keys.at(static_cast<CmStringWithId*>(element)->getId());
    return key ? static_cast<CmString*>(key) : nullptr;
}

int32 UStringListWithTranslation::removeAll() {
    // Keys are cleared with the rows, so that numbering starts again at 0 for both.
    keys.removeAll();
    return UStringList::removeAll();
}

}  // namespace Kestrovan
