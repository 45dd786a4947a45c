/*
 * Draws a cross-hair by invalidating bands of its view and painting again when the view redraws.
 * The cursor holds position, visibility and erase mode, and its draw reads them during the
 * repaints that update forces, so their order of change matters. The mover passes points on to a
 * cursor it owns, and the view feeds the mover from mouse events and draws the cursor after its
 * content.
 */
#include "gui/views/ucrosshaircursor.h"

#include "gui/graphics/ucolor.h"
#include "gui/views/udrawport.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

UCrossHairCursor::Settings makeDefaults() {
    UCrossHairCursor::Settings s;
    s.maskColor = UColor(int32(4)).getRGB();  // "Gray 20"
    s.lineColor = UColor(int32(0)).getRGB();  // "Black"
    return s;
}

}  // namespace

const UCrossHairCursor::Settings& UCrossHairCursor::defaultSettings() {
    static const Settings defaults = makeDefaults();
    return defaults;
}

// Starts as a copy, so changing the settings leaves the defaults intact for a reset.
UCrossHairCursor::Settings& UCrossHairCursor::settings() {
    static Settings current = defaultSettings();
    return current;
}

// Packed at start-up, as the first cursor or preference would otherwise.
static const bool settingsMade = (UCrossHairCursor::settings(), true);

UCrossHairCursor::UCrossHairCursor(UView* view, int32 flags) : view(view), flags(flags) {}

// Copies the settings but invalidates nothing, so a cursor already on screen changes its look only
// when it is next redrawn.
void UCrossHairCursor::applySettings() {
    const Settings& s = settings();
    pen.color.setRGB(s.lineColor);
    pen.dotted = static_cast<int16>(s.lineStyle);
    brush.getColor().setRGB(s.maskColor);
    maskWidth = clampMaskWidth(s.maskWidth);
}

void UCrossHairCursor::show() {
    if (state & kShown)
        return;
    state |= kShown;
    update(0);
}

void UCrossHairCursor::hide() {
    if (!(state & kShown))
        return;
    state &= ~kShown;
    // The bands are only marked invalid; the cursor vanishes with the window's next regular
    // redraw.
    update(kNoUpdateNow);
}

void UCrossHairCursor::moveTo(const UPoint& p) {
    if (p.h == position.h && p.v == position.v)
        return;
    int32 mode = 0;
    if (p.v == position.v)
        mode = kKeepHorizontal;  // only x changed: the horizontal line stays
    else if (p.h == position.h)
        mode = kKeepVertical;
    if (!(state & kShown)) {
        position = p;
        return;
    }
    // A move takes two repaints. The first runs at the old position with the shown bit off, so the
    // content returns and draw only mends the line that stays. The second runs at the new position
    // with the bit on. Each update must come before the next change of state, because draw reads
    // the state as it paints.
    eraseMode = mode;
    state &= ~kShown;
    update(mode);
    eraseMode = 0;
    state |= kShown;
    position = p;
    update(mode);
}

void UCrossHairCursor::getLineRects(LineRects& out) {
    URect visible;
    if (view)
        view->getVisibleRect(visible);
    const int32 w = maskWidth;
    // The band must enclose all that paintLines puts there. With mask width 2 and x 100, h is 2
    // and the band runs from 98 to 104, around a mask from 99 to 102.
    const int32 h = (2 * w + 1) / 2;
    out.vertical = URect(position.h - h, visible.top, position.h + 2 * w, visible.bottom);
    if (flags & kNoHorizontalLine)
        out.horizontal = URect(0, 0, 0, 0);
    else
        out.horizontal = URect(visible.left, position.v - h, visible.right, position.v + 2 * w);
}

void UCrossHairCursor::update(int32 mode) {
    if (!view)
        return;
    LineRects rects;
    getLineRects(rects);
    UWindow* window = view->getWindow();
    if (!(mode & kKeepHorizontal) && !rects.horizontal.isEmpty()) {
        view->invalidRect(rects.horizontal);
        // Repaints now, while the state that belongs to this step still holds.
        if (window && !(mode & kNoUpdateNow))
            window->updateNow();
    }
    if (!(mode & kKeepVertical) && !rects.vertical.isEmpty()) {
        view->invalidRect(rects.vertical);
        if (window && !(mode & kNoUpdateNow))
            window->updateNow();
    }
}

void UCrossHairCursor::draw(const URect& updateRect) {
    // A hidden cursor paints only during the first half of a move, when a line has to be mended.
    if (!view || (!(state & kShown) && eraseMode == 0))
        return;
    LineRects rects;
    getLineRects(rects);
    if (!updateRect.overlaps(rects.horizontal) && !updateRect.overlaps(rects.vertical))
        return;
    UDrawPort port(view);
    paintLines(port, rects);
}

void UCrossHairCursor::draw(const URect& updateRect, UDrawDevice& port) {
    if (!(state & kShown) && eraseMode == 0)
        return;
    LineRects rects;
    getLineRects(rects);
    if (!updateRect.overlaps(rects.horizontal) && !updateRect.overlaps(rects.vertical))
        return;
    paintLines(port, rects);
}

void UCrossHairCursor::paintLines(UDrawDevice& port, const LineRects& rects) {
    port.setPen(pen);
    port.setBrush(brush);
    const int32 x = position.h;
    const int32 y = position.v;
    const int32 w = maskWidth;
    const URect& H = rects.horizontal;
    const URect& B = rects.vertical;
    if (state & kShown) {
        // Both masks are painted before either line; otherwise the second mask would cover the
        // first line where they cross. Each mask is 2w - 1 pixels wide, so 3 for a width of 2.
        if (!(flags & kNoVerticalLine))
            port.paintRect(URect(x + 1 - w, B.top, x + w, B.bottom));
        if (!(flags & kNoHorizontalLine))
            port.paintRect(URect(H.left + 1, y + 1 - w, H.right, y + w));
        if (!(flags & kNoVerticalLine)) {
            port.moveTo(UPoint(x, B.top));
            port.lineTo(UPoint(x, B.bottom));
        }
        if (!(flags & kNoHorizontalLine)) {
            port.moveTo(UPoint(H.left, y));
            port.lineTo(UPoint(H.right, y));
        }
        return;
    }
    // The vertical band was erased, and the horizontal line is mended across it. For a band from
    // 98 to 104, l is 97 and r is 105, which become the even ends 96 and 106, so the mended
    // stretch reaches past the band on both sides.
    if (eraseMode == kKeepHorizontal && !(flags & kNoHorizontalLine)) {
        const int32 l = B.left - 1;
        const int32 r = B.right + 1;
        const int32 start = 2 * (l / 2);
        const int32 end = 2 * (r - r / 2);
        port.paintRect(URect(start, y + 1 - w, end, y + w));
        port.moveTo(UPoint(start, y));
        port.lineTo(UPoint(end, y));
    } else if (eraseMode == kKeepVertical && !(flags & kNoVerticalLine)) {
        const int32 t = H.top - 1;
        const int32 b = H.bottom + 1;
        const int32 start = 2 * (t / 2);
        const int32 end = 2 * (b - b / 2);
        port.paintRect(URect(x + 1 - w, start, x + w, end));
        port.moveTo(UPoint(x, start));
        port.lineTo(UPoint(x, end));
    }
}

// --- Mover -----------------------------------------------------------------

UCrossHairMover::~UCrossHairMover() {
    if (cursor)
        cursor->dropReference();
}

void UCrossHairMover::setCrossHair(UCrossHairCursor* newCursor) {
    if (cursor)
        cursor->dropReference();
    cursor = newCursor;
}

void UCrossHairMover::draw(const URect& updateRect) {
    if (cursor)
        cursor->draw(updateRect);
}

void UCrossHairMover::moveTo(const UPoint& p) {
    if (cursor)
        cursor->moveTo(adjust(p));
}

void UCrossHairMover::showAt(const UPoint& p) {
    if (!cursor)
        return;
    // Moved first, since a hidden cursor merely stores the point; it then appears at the new place
    // without a repaint at the old one.
    cursor->moveTo(adjust(p));
    cursor->show();
}

void UCrossHairMover::hide() {
    if (cursor)
        cursor->hide();
}

// --- View ------------------------------------------------------------------

UCrossHairView::UCrossHairView(const URect& frame) : UView(frame, nullptr) {
    auto* made = new UCrossHairCursor(this, 0);
    made->applySettings();
    setCrossHair(made);
}

// The mover base is destroyed before UView, so the cursor is released while the view it points to
// still exists.
UCrossHairView::~UCrossHairView() = default;

void UCrossHairView::drawContent(const URect& region) {
    // The content comes first, so that the cursor lies on top of it.
    UView::drawContent(region);
    UCrossHairMover::draw(region);
}

bool UCrossHairView::onMouseMove(const Point& where) {
    UCrossHairMover::moveTo(UPoint(where));
    return true;
}

bool UCrossHairView::onMouseEnter(const Point& where) {
    showAt(UPoint(where));
    return true;
}

bool UCrossHairView::onMouseExit(const Point&) {
    UCrossHairMover::hide();
    return true;
}

}  // namespace Kestrovan
