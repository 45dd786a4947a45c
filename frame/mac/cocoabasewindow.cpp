/*
 * Carries out the window operations that come down to drawing or coordinates on the native content
 * view. Rectangles go through unflipped, while points bound for the screen are turned over against
 * the main screen's height. Derived classes supply the native window and the content view; either
 * may be null, so direct calls on them are guarded. The tooltip methods share one retained string,
 * which an update replaces and a removal drops.
 */
#include "frame/mac/cocoabasewindow.h"

#include <cmath>

#include "appkit/nsscreen.h"
#include "appkit/nsstringobject.h"
#include "appkit/nswindow.h"
#include "frame/mac/cocoaconversions.h"
#include "gui/graphics/ubrush.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

// Gives 0 when there is no screen; a y flipped against it is then simply negated.
double primaryScreenHeight() {
    NSScreen* screen = getMainScreen();
    return screen ? screen->frame().size.height : 0;
}

// Turns edges into origin and size: left 10, top 20, right 110, bottom 70 becomes origin (10, 20),
// size 100 by 50.
NSRect toNSRect(const Rect& r) {
    return CGRectMake(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

}  // namespace

CocoaBaseWindow::CocoaBaseWindow(UWindow* window, void* parent)
    : window(window), parentWindow(parent) {}

CocoaBaseWindow::~CocoaBaseWindow() = default;

int32 CocoaBaseWindow::getInterface(const FUID& iid, void** obj) {
    if (iid == IPlatformWindow::iid) {
        // This reference belongs to the caller, who gives it back with dropReference.
        addReference();
        *obj = static_cast<IPlatformWindow*>(this);
        return kResultOk;
    }
    return CmObject::getInterface(iid, obj);
}

void* CocoaBaseWindow::getNativeWindow() {
    return nativeWindow;
}

void CocoaBaseWindow::invalidateRect(const Rect& r) {
    NSSend(contentView, &NSView::setNeedsDisplayInRect, toNSRect(r));
}

void CocoaBaseWindow::clearRect(const Rect&) {
    const UBrush* brush = window ? window->getBackgroundColor() : nullptr;
    if (!brush || brush->alpha != 0.0f || !contentView)
        return;
    // The clear colour fills the whole content view, whatever was asked.
    NSGraphicsContext* current = NSGraphicsContext::currentContext();
    // Without a current graphics context, as outside of drawing, nothing is cleared.
    if (current && current->graphicsPort())
        CGContextClearRect(current->graphicsPort(), contentView->frame());
}

void CocoaBaseWindow::localToScreen(Point& p) {
    if (!nativeWindow || !contentView)
        return;
    NSPoint base = contentView->convertPointToBase({double(p.h), double(p.v)});
    NSPoint screen = nativeWindow->convertBaseToScreen(base);
    p.h = int32(screen.x);
    // Screen y grows upwards from the bottom: with a height of 1000, y 300 becomes v 700. The cast
    // drops fractions.
    p.v = int32(primaryScreenHeight() - screen.y);
}

void CocoaBaseWindow::scrollRect(const Rect& r, const Point& delta) {
    if (!contentView) {
        if (window)
            window->UView::invalidRect(URect(r));
        return;
    }
    // Keeps the part of r whose pixels still lie inside r after the move. With rows 0 to 50 and
    // delta.v -10, rows 10 to 50 are copied to 0 to 40.
    Rect source(r);
    if (delta.v < 0)
        source.top -= delta.v;
    else
        source.bottom -= delta.v;
    if (delta.h < 0)
        source.left -= delta.h;
    else
        source.right -= delta.h;
    NSRect from = toNSRect(source);
    // Pending drawing must land first, or the copy would carry outdated pixels along.
    contentView->displayIfNeededInRect(from);
    contentView->scrollRectBy(from, CGSizeMake(delta.h, delta.v));
    // The strips the copy uncovers are redrawn; in the example above that is 50 - 10 = 40, so rows
    // 40 to 50.
    int32 width = r.right - r.left, height = r.bottom - r.top;
    if (delta.v < 0)
        contentView->setNeedsDisplayInRect(CGRectMake(r.left, r.bottom + delta.v, width, -delta.v));
    else if (delta.v > 0)
        contentView->setNeedsDisplayInRect(CGRectMake(r.left, r.top, width, delta.v));
    if (delta.h < 0)
        contentView->setNeedsDisplayInRect(CGRectMake(r.right + delta.h, r.top, -delta.h, height));
    else if (delta.h > 0)
        contentView->setNeedsDisplayInRect(CGRectMake(r.left, r.top, delta.h, height));
}

bool CocoaBaseWindow::updateToolTips(UView* view, const char16* text) {
    if (!contentView || !view)
        return true;
    URect visible;
    view->getVisibleFrame(visible);
    Point corner(0, 0);
    view->viewToWindowPoint(corner);
    Rect tip(visible.left + corner.h, visible.top + corner.v, visible.right + corner.h,
             visible.bottom + corner.v);
    NSWindow* shown = contentView->window();
    NSPoint mouse = shown ? shown->mouseLocationOutsideOfEventStream() : NSPoint{0, 0};
    int32 mx = int32(mouse.x);
    int32 my = int32(contentView->frame().size.height - mouse.y);
    // Distances from the mouse to the four edges. For a tip 100 wide and 20 high at the origin and
    // the mouse at (50, 5) they are 50, 50, 5 and 15, so top becomes 6 and the mouse is just
    // outside.
    int32 dl = mx - tip.left, dr = tip.right - mx, dt = my - tip.top, db = tip.bottom - my;
    if (dl < dr && dl < dt && dl < db)
        tip.left = mx + 1;
    else if (dr < dt && dr < db)
        tip.right = mx - 1;
    else if (dt < db)
        tip.top = my + 1;
    else
        tip.bottom = my - 1;
    contentView->removeAllToolTips();
    if (toolTipOwner)
        toolTipOwner->release();
    toolTipOwner = nullptr;
    String owned(text ? text : u"");
    toolTipOwner = toNSString(owned);
    // Holds the string until the next update or removeToolTips releases it.
    toolTipOwner->retain();
    contentView->addToolTipRect(toNSRect(tip), toolTipOwner->UTF8String());
    return true;
}

bool CocoaBaseWindow::removeToolTips() {
    NSSend(contentView, &NSView::removeAllToolTips);
    if (toolTipOwner)
        toolTipOwner->release();
    toolTipOwner = nullptr;
    return true;
}

}  // namespace Kestrovan
