/*
 * Keeps a picture floating over a view by drawing it into a separate overlay window. The
 * constructor opens the overlay and registers the sprite as its dependent; place turns an anchor
 * position into the rect's top-left, and show erases the view's visible area on the overlay before
 * calling the draw function. Without a view or an overlay the sprite still tracks its position and
 * shown state but draws nothing.
 */
#include "gui/views/usprite.h"

#include "gui/views/udrawport.h"
#include "gui/views/uoverlaywindow.h"

namespace Kestrovan {

USprite::USprite(UView* view, const URect& rect, int32 data2, DrawFunction draw,
                 const UPoint& anchor, int32 data1)
    : drawFunction(draw), rect(rect), view(view), data1(data1), data2(data2) {
    anchorOffset = UPoint(anchor.h - rect.left, anchor.v - rect.top);
    if (UWindow* window = view ? view->getWindow() : nullptr) {
        overlay = new UOverlayWindow(window, 0);
        overlay->open();
        overlay->attachDependent(this);
    }
}

USprite::~USprite() {
    // The member is cleared before the close, so a notice sent while the window goes down no
    // longer matches in objectUpdated.
    if (UOverlayWindow* old = overlay) {
        overlay = nullptr;
        old->detachDependent(this);
        old->closeWindow();  // drops the sprite's reference
    }
}

void USprite::objectUpdated(CmObject* changed, int32 message) {
    if (changed && changed == overlay && message == 2) {
        overlay->detachDependent(this);
        overlay = nullptr;
    }
    CmObject::objectUpdated(changed, message);
}

void USprite::place(const UPoint& where) {
    position = where;
    // With a rect left of 10 and an anchor at 14 the offset is 4, so placing the anchor at 50 puts
    // the left edge at 46.
    rect.moveTo(Point(where.h - anchorOffset.h, where.v - anchorOffset.v));
}

void USprite::moveTo(void* context, const UPoint& where) {
    if (where.h == position.h && where.v == position.v)
        return;
    bool wasShown = shown;
    if (wasShown)
        hide(context);
    place(where);
    if (wasShown)
        show(context, &rect);
}

void USprite::setPosition(const UPoint& where) {
    place(where);
}

void USprite::hide(void*) {
    shown = false;
}

void USprite::show(void*, const URect*) {
    shown = true;
    if (!overlay || !view)
        return;
    UDrawPort port(static_cast<UView*>(overlay));
    // The view's content origin on the overlay, which lies over its window.
    Point origin;
    view->localToScreenPoint(origin);
    origin.h -= overlay->getFrame().left;
    origin.v -= overlay->getFrame().top;
    URect visible;
    if (!view->getVisibleRect(visible))
        visible = URect();
    // The clip is set before the port is translated, so it is moved to overlay coordinates by
    // hand: with the view's origin at (50, 20) on the overlay, a visible area of (0, 0, 80, 60)
    // becomes (50, 20, 130, 80). The erase and the draw function come after the translation and
    // use view coordinates.
    URect clip(visible);
    clip.offset(origin.h, origin.v);
    port.setClipRect(clip);
    port.getTransform().translate(origin);
    overlay->eraseRect(port, visible);
    if (drawFunction)
        drawFunction(&port, this);
}

void USprite::getUncoveredRects(const URect& o, const URect& n, URect& first, URect& second,
                                URect& rest) {
    // Closed intervals: rectangles whose edges touch meet.
    bool touch = n.left <= o.right && o.left <= n.right && n.top <= o.bottom && o.top <= n.bottom;
    if (!touch || o.isEqual(n)) {
        first = URect(0, 0, 0, 0);
        second = URect(0, 0, 0, 0);
        rest = o;
        return;
    }
    // Old (0, 0, 10, 10) and new (3, 4, 13, 14) give first (0, 0, 10, 4), second (0, 4, 3, 10) and
    // rest (3, 4, 10, 10), which is the overlap.
    int32 dx = n.left - o.left, dy = n.top - o.top;
    if (dy >= 0) {
        first = URect(o.left, o.top, o.right, n.top);
        if (dx >= 0) {
            second = URect(o.left, n.top, n.left, o.bottom);
            rest = URect(n.left, n.top, o.right, o.bottom);
        } else {
            second = URect(n.right, n.top, o.right, o.bottom);
            rest = URect(o.left, n.top, n.right, o.bottom);
        }
    } else {
        first = URect(o.left, n.bottom, o.right, o.bottom);
        if (dx >= 0) {
            second = URect(o.left, o.top, n.left, n.bottom);
            rest = URect(n.left, o.top, o.right, n.bottom);
        } else {
            second = URect(n.right, o.top, o.right, n.bottom);
            rest = URect(o.left, o.top, n.right, n.bottom);
        }
    }
}

}  // namespace Kestrovan
