/*
 * Lets the user choose a colour of a set, or a default entry, from a strip of cells that opens
 * beside a small colour control. UColorSetPopup keeps the choice as an index with -1 for the
 * default, and its openPopup hands over to UColorSetView::popup, which makes a temporary view and
 * runs it through UPopupSelector. The selector drives the view through findCell, highlightCell and
 * getSelectedCell. Cells are numbered one higher than set indexes, because cell 0 is the default,
 * and the two numberings meet in openPopup and popup.
 */
#include "gui/popups/ucolorsetpopup.h"

#include <algorithm>

#include "components/fmessage.h"
#include "containers/translatedstring.h"
#include "gui/graphics/ubrush.h"
#include "gui/graphics/ucolorset.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/ugeometry.h"
#include "gui/graphics/upen.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/uvalue.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "gui/views/uwindowshape.h"

namespace Kestrovan {

namespace {

TranslatedString defaultColorText{u"Default Color", {}};
TranslatedString noChangeText{u"No Change", {}};

constexpr int32 kDefaultColor = 7;     // Gray 50
constexpr int32 kSmallDataFont = 5;    // "smalldata"
constexpr int32 kTooltipBack = 32;     // "tooltipback"
constexpr int32 kTooltipFore = 33;     // "tooltipfore"
constexpr int32 kArrowLevel = 110;

UScheme* currentScheme() {
    return UScheme::getCurrent(UScheme::mainScheme);
}

URect unionOf(const URect& a, const URect& b) {
    return URect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom));
}

}  // namespace

// --- UColorSetPopup ---------------------------------------------------------------------

UColorSetPopup::UColorSetPopup(UColorSet* colorSet, const URect& frame, int32 style,
                               const char16* title)
    : UOptionPopup(frame, style | kAddedStyle, nullptr, title, -1),
      colorSet(colorSet),
      defaultColor(int32(kDefaultColor)) {
    if (colorSet)
        colorSet->addReference();
    // An index of the set, or -1 for the default entry.
    auto* index = new UIntValue(-1, colorSet ? colorSet->getCount() - 1 : -1);
    index->setValue(-1);
    setValue(index);
    index->dropReference();
}

// The copy shares the source's value, so both controls show and change the same choice; the set is
// shared too, with a reference of its own.
UColorSetPopup::UColorSetPopup(const UColorSetPopup& source, ControlCopyTag tag)
    : UOptionPopup(source.getFrame(), source.style, source.getValue(), nullptr, -1),
      colorSet(source.colorSet),
      defaultIndex(source.defaultIndex),
      defaultColor(source.defaultColor) {
    (void)tag;
    copyViewFields(source);
    if (colorSet)
        colorSet->addReference();
}

UColorSetPopup::~UColorSetPopup() {
    if (colorSet)
        colorSet->dropReference();
}

CmObject* UColorSetPopup::clone() const {
    return new UColorSetPopup(*this, ControlCopyTag());
}

void UColorSetPopup::setDefaultIndex(int32 index) {
    // The index is turned into a colour each time openPopup runs, so the strip follows the set's
    // colour at that moment.
    defaultIndex = index;
    defaultColor = UColor(int32(kDefaultColor));
}

int32 UColorSetPopup::handleMessage(FMessage& message) {
    // Answers the wheel message here, before the base class can act on it.
    if ((style & kNoWheel) && message.isMessage("Wheel"))
        return 0;
    return UOptionPopup::handleMessage(message);
}

// A false answer means that draw paints nothing at all.
bool UColorSetPopup::getShownColor(UColor& out) {
    if ((style & kBlankWhenDisabled) && !isEnabled())
        return false;
    const int32 index = getIntValue();
    if (index == -1) {
        if (style & kBlankDefault)
            return false;
        out = defaultColor;
        return true;
    }
    out = colorSet ? colorSet->getColor(index) : UColor(int32(1));
    return true;
}

void UColorSetPopup::drawContent(const URect&) {
    UDrawPort port(this);
    draw(port);
}

void UColorSetPopup::draw(UDrawPort& port) {
    UColor colour;
    if (!getShownColor(colour))
        return;
    const URect& r = getBounds();
    port.setBrush(UBrush(colour));
    port.paintRect(r);
    if (style & kArrow) {
        // The arrow fills a box 4 wide and 8 high, centred in the control: in bounds of 24 by 20
        // at (0, 0) it starts at (10, 6). Its points form a triangle pointing right, towards the
        // side where the strip opens, and the first point is repeated to close it.
        const Point at(r.left + (r.getWidth() - 4) / 2, r.top + (r.getHeight() - 8) / 2);
        UPolygon arrow;
        for (const Point& p : {Point(0, 0), Point(4, 4), Point(0, 8), Point(0, 0)})
            arrow.addPoint(Point(at.h + p.h, at.v + p.v));
        // The arrow's colour depends on the brightness of the colour beneath it, so that it stands
        // out on light and dark alike.
        port.setBrush(UBrush(UColor(int32(colour.isBrighterThan(kArrowLevel) ? 0 : 1))));
        port.fillPolygon(arrow);
    }
}

bool UColorSetPopup::openPopup(const Point&) {
    if (style & kNoPopup)
        return false;
    URect visible;
    getVisibleRect(visible);
    Point origin(0, 0);
    localToScreenPoint(origin);
    // Moves the visible rectangle to the screen with its top left corner on the control's origin;
    // its right edge and height then place and size the strip.
    visible.offset(origin.h - visible.left, origin.v - visible.top);
    const UColor shownDefault =
        defaultIndex != -1 && colorSet ? colorSet->getColor(defaultIndex) : defaultColor;
    // Passes a cell number in: the value -1 becomes cell 0 and the value 3 becomes cell 4. After a
    // choice the same variable holds a set index, so it goes into the value unchanged.
    int32 chosen = getIntValue() + 1;
    if (UColorSetView::popup(colorSet, chosen, UPoint(visible.right, visible.top), shownDefault,
                             this, kCellWidth, visible.getHeight()))
        getValue()->setValueAndPerform(chosen);
    return true;
}

// --- UColorSetView ----------------------------------------------------------------------

UColorSetView::UColorSetView(int32 cellWidth, int32 cellHeight, UColorSet* colorSet,
                             const UColor& defaultColor, UView* owner, bool showNames)
    : UView(URect(), nullptr),
      UPopupSelector(this, owner),
      colorSet(colorSet),
      defaultColor(defaultColor) {
    // The view takes no reference to the set, so the caller must keep the set alive as long as the
    // view. With 3 colours and cells of 16 by 12 there are 4 cells, the strip is (2, 2, 66, 14),
    // and without names the frame is 68 by 16, which leaves a margin of 2 all round.
    cellsRect = URect(0, 0, getCellCount() * cellWidth, cellHeight);
    cellsRect.offset(2, 2);
    if (showNames)
        measureNames();
    URect whole = nameRect.isEmpty() ? cellsRect : unionOf(cellsRect, nameRect);
    whole.right += 4;
    whole.bottom += 4;
    setFrame(whole, false);
}

UColorSetView::~UColorSetView() {
    if (shape)
        shape->dropReference();
}

int32 UColorSetView::getCellCount() const {
    return (colorSet ? colorSet->getCount() : 0) + 1;
}

// Reserves room for the largest of all the texts that can appear, so the view keeps its size while
// the highlight moves. Without a scheme there is no font to measure with; nameRect then stays
// empty and draw leaves the name out.
void UColorSetView::measureNames() {
    UScheme* scheme = currentScheme();
    if (!scheme)
        return;
    const UFont& font = scheme->getFont(kSmallDataFont);
    URect measured;
    auto take = [&](const char16* text) {
        URect r;
        measureStringRect(font, text, r);
        measured = measured.isEmpty() ? r : unionOf(measured, r);
    };
    take(TranslatedString::get(defaultColorText));
    take(TranslatedString::get(noChangeText));
    for (int32 i = 0; colorSet && i < colorSet->getCount(); i++)
        take(colorSet->getColorName(i).chars16());
    measured.right += 16;
    measured.bottom += 4;
    nameRect = measured;
    // Puts the name area flush with the left edge of the cells and 4 below them.
    nameRect.offset(cellsRect.left - nameRect.left, cellsRect.bottom - nameRect.top + 4);
}

UColor UColorSetView::cellColor(int32 cell) const {
    if (cell == 0)
        return defaultColor;
    return colorSet ? colorSet->getColor(cell - 1) : UColor(int32(1));
}

void UColorSetView::getHighlightName(String& out) const {
    const int32 n = getCellCount();
    // The two special cases come first and also protect the last branch: without a set there is
    // one cell, so a highlight above 0 counts as out of range and the null set is never asked for
    // a name.
    if (highlight < 0 || highlight >= n)
        out.assignText16(TranslatedString::get(noChangeText));
    else if (highlight == 0)
        out.assignText16(TranslatedString::get(defaultColorText));
    else
        out = colorSet->getColorName(highlight - 1);
}

void UColorSetView::drawContent(const URect&) {
    UDrawPort port(this);
    draw(port);
}

void UColorSetView::draw(UDrawPort& port) {
    UScheme* scheme = currentScheme();
    if (scheme) {
        port.setBrush(scheme->getBrush(kTooltipBack));
        port.paintRect(getBounds());
        port.setPen(scheme->getPen(kTooltipFore));
        port.frameRect(cellsRect);
    }
    const int32 n = getCellCount();
    // Divides without remainder, because the constructor made the strip a whole number of cells
    // wide.
    const int32 width = cellsRect.getWidth() / n;
    URect cell(cellsRect.left, cellsRect.top, cellsRect.left + width, cellsRect.bottom);
    for (int32 i = 0; i < n; i++) {
        // The highlighted cell is painted whole in the marking colour and then again, 2 smaller on
        // each side, in its own colour, which leaves a border.
        if (i == highlight) {
            port.setBrush(UBrush(UColor(int32(0))));
            port.paintRect(cell);
            URect inner(cell);
            inner.inset(2);
            port.setBrush(UBrush(cellColor(i)));
            port.paintRect(inner);
        } else {
            port.setBrush(UBrush(cellColor(i)));
            port.paintRect(cell);
        }
        cell.offset(width, 0);
    }
    if (nameRect.isEmpty() || !scheme)
        return;
    port.setBrush(scheme->getBrush(kTooltipBack));
    port.paintRect(nameRect);
    port.setFont(scheme->getFont(kSmallDataFont));
    String name;
    getHighlightName(name);
    port.drawStringInRect(name.chars16(), nameRect, 1, 8);
}

bool UColorSetView::hitTest(const Point& where, int32& index) {
    if (!where.isInside(cellsRect))
        return false;
    // With cells 16 wide starting at 2, a point at 37 gives 35 / 16 = 2, the third cell.
    index = (where.h - cellsRect.left) / (cellsRect.getWidth() / getCellCount());
    return true;
}

void UColorSetView::setHighlight(bool on, int32 index) {
    highlight = on ? index : -1;
    // Before the view is open the highlight is just stored, which is how popup sets the starting
    // cell. Once open, the window is redrawn at once so that the mark keeps up with the mouse.
    if (!isOpen())
        return;
    invalidate();
    if (UWindow* window = getWindow())
        window->updateNow();
}

// The strip is a grid of a single row, so the row is 0 and the column is the cell. Either pointer
// may be null, and neither is written on a miss.
bool UColorSetView::findCell(const Point& where, int32* row, int32* column) {
    int32 index = -1;
    if (!hitTest(where, index))
        return false;
    if (row)
        *row = 0;
    if (column)
        *column = index;
    return true;
}

bool UColorSetView::highlightCell(int32, int32 column, bool on) {
    if (on)
        setHighlight(true, column);
    else if (highlight == column)
        setHighlight(false, -1);
    return true;
}

bool UColorSetView::getSelectedCell(int32* row, int32* column) {
    if (highlight < 0)
        return false;
    if (row)
        *row = 0;
    if (column)
        *column = highlight;
    return true;
}

// Built at the first call and kept until the destructor releases it, so it reflects the layout
// fixed by the constructor. The picture starts out filled with the outside colour, and the cells
// and the name area are then blackened to form the visible window.
UWindowShape* UColorSetView::getWindowShape() {
    if (shape)
        return shape;
    const UColor outside(uint32(0xFF00FF));
    auto* picture = new UDIBitmap(Point(getWidth(), getHeight()), 32);
    picture->fill(outside);
    URect ring(cellsRect);
    // Grows the cell area by 1 on each side so that the edge around the cells belongs to the
    // window too.
    ring.inset(-1);
    for (const URect& area : {ring, nameRect}) {
        // The limits keep the direct pixel writes within the bitmap, and an empty name area adds
        // no pixels.
        for (int32 v = std::max(area.top, 0); v < std::min(area.bottom, getHeight()); v++) {
            uint8* row = picture->getRow(v);
            for (int32 h = std::max(area.left, 0); row && h < std::min(area.right, getWidth()); h++) {
                // A, R, G, B: opaque black lies inside.
                uint8* pixel = row + 4 * h;
                pixel[0] = 0xFF;
                pixel[1] = pixel[2] = pixel[3] = 0;
            }
        }
    }
    picture->setChanged();
    shape = new UWindowShape(picture, outside);
    picture->dropReference();
    return shape;
}

// On entry cell is a cell number, marked as the starting highlight. Only when a choice was made is
// it overwritten, and then with the set index: column 4 gives 3, and column 0 gives -1 for the
// default. Otherwise it is left as it was and the answer is false.
bool UColorSetView::popup(UColorSet* colorSet, int32& cell, const UPoint& where,
                          const UColor& defaultColor, UView* owner, int32 cellWidth,
                          int32 cellHeight) {
    auto* view = new UColorSetView(cellWidth, cellHeight, colorSet, defaultColor, owner, true);
    view->setHighlight(true, cell);
    int32 row = 0, column = -1;
    const bool chosen = view->UPopupSelector::popup(where, &row, &column, 0) == 1;
    if (chosen)
        cell = column - 1;
    view->dropReference();
    return chosen;
}

int32 UColorSetView::popupIndex(UColorSet* colorSet, int32 cell, const UPoint& where,
                                const UColor& defaultColor, UView* owner, int32 cellWidth,
                                int32 cellHeight) {
    int32 chosen = cell;
    popup(colorSet, chosen, where, defaultColor, owner, cellWidth, cellHeight);
    return chosen;
}

}  // namespace Kestrovan
