/*
 * Hosts a framework window's content view inside a view or window owned by someone else, or inside
 * a borderless window made for a foreign parent. The constructor works out the host, adds the
 * content view and then starts a size observer if there is a native window. From there, host moves
 * and resizes arrive as notifications, pass through the observer to reportFrame, and end in the
 * framework window as a screen frame and base bounds. The content view reports when it enters or
 * leaves a window, which creates or drops the observer. Views, observer and child point at each
 * other without owning references back to the child, so teardown cuts these links first.
 */
#include "frame/mac/cocoachildwindow.h"

#include <algorithm>

#include "appkit/nsforeignwindow.h"
#include "appkit/nsnotificationcenter.h"
#include "appkit/nsscreen.h"
#include "appkit/nswindow.h"
#include "frame/mac/autoreleasepool.h"
#include "frame/mac/cocoaconversions.h"
#include "frame/mac/cocoaview.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

// Gives 0 when there is no screen, so reportFrame still runs but yields tops measured from zero.
double primaryScreenHeight() {
    NSScreen* screen = getMainScreen();
    return screen ? screen->frame().size.height : 0;
}

// The content view of a child window: it tells its platform window when it
// moves into another window or out of any.
class ChildContentView : public DWQLCocoa1250611512_CocoaView {
public:
    ChildContentView(UView* view, NSObject* parent, CocoaChildWindow* child)
        : DWQLCocoa1250611512_CocoaView(view, parent), child(child) {}
    void viewDidMoveToWindow() override {
        DWQLCocoa1250611512_CocoaView::viewDidMoveToWindow();
        if (child)
            child->hostWindowChanged();
    }
    // Not owned. Null while the view is being added to its host and again once the child window is
    // being destroyed; moves between windows are then ignored.
    CocoaChildWindow* child;
};

}  // namespace

}  // namespace Kestrovan

using namespace Kestrovan;

// Reads the window from the child's content view at this moment, so the child must have set
// contentView and put it in the host beforehand. With no window nothing is registered.
DWQLCocoa1250611512_ChildWindowSizeObserver::DWQLCocoa1250611512_ChildWindowSizeObserver(
    CocoaChildWindow* child)
    : childWindow(child) {
    NSView* content = child ? child->getContentView() : nullptr;
    NSWindow* window = content ? content->window() : nullptr;
    if (!window)
        return;
    // The closure holds a bare pointer to this observer, which is why the destructor has to
    // unregister it.
    auto changed = [this](const NSNotification&) { windowSizeChanged(); };
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    center->addObserver(this, changed, "NSWindowDidMoveNotification", window);
    center->addObserver(this, changed, "NSWindowDidResizeNotification", window);
}

DWQLCocoa1250611512_ChildWindowSizeObserver::~DWQLCocoa1250611512_ChildWindowSizeObserver() {
    NSNotificationCenter::defaultCenter()->removeObserver(this);
}

void DWQLCocoa1250611512_ChildWindowSizeObserver::windowSizeChanged() {
    if (childWindow)
        childWindow->reportFrame();
}

DWQLCocoa1250611512_NSOpenGLView::DWQLCocoa1250611512_NSOpenGLView(NSRect frame, UWindow* window)
    : NSView(frame), openGLChildWindow(window) {}

// Once the child window's destructor has cleared the pointer, a late draw does nothing.
void DWQLCocoa1250611512_NSOpenGLView::drawRect(NSRect) {
    if (openGLChildWindow)
        openGLChildWindow->drawRect(openGLChildWindow->getFrame());
}

NSView* DWQLCocoa1250611512_NSOpenGLView::hitTest(NSPoint) {
    return superview();
}

namespace Kestrovan {

CocoaChildWindow::CocoaChildWindow(UWindow* window, void* host) : CocoaBaseWindow(window, host) {
    AutoreleasePool pool;
    // The handle must have been an NSObject pointer when it became void*, because the cast back
    // does not adjust the address.
    auto* object = static_cast<NSObject*>(host);
    NSView* hostView = nullptr;
    if (auto* foreign = dynamic_cast<NSForeignWindow*>(object)) {
        // A window of its own inside the foreign parent, at its top-left.
        URect f = window ? window->getFrame() : URect();
        // The size is held to at least 1 by 1, so an empty frame still gives a usable native
        // window.
        embedded =
            new NSWindow(CGRectMake(0, 0, std::max(1, f.getWidth()), std::max(1, f.getHeight())),
                         NSBorderlessWindowMask, foreign);
        // Closing must not release the window, because the destructor calls close and then release
        // itself.
        embedded->setReleasedWhenClosed(false);
        nativeWindow = embedded;
        hostView = embedded->contentView();
    } else if (auto* hostWindow = dynamic_cast<NSWindow*>(object)) {
        nativeWindow = hostWindow;
        hostView = hostWindow->contentView();
    } else if (auto* view = dynamic_cast<NSView*>(object)) {
        hostView = view;
        // Null when the host view is not in a window yet; hostWindowChanged fills it in later.
        nativeWindow = view->window();
    }
    // Without a framework window there is no content view or observer, hence the null checks on
    // contentView in the other methods.
    if (!window)
        return;
    if (window->getStyle() & kOpenGLStyle) {
        const URect& f = window->getFrame();
        contentView = new DWQLCocoa1250611512_NSOpenGLView(
            CGRectMake(f.left, f.top, f.getWidth(), f.getHeight()), window);
    } else {
        // Told of window changes once it is in the host.
        contentView = new ChildContentView(window, nativeWindow, nullptr);
        const URect& f = window->getFrame();
        // The view starts at the host's origin whatever the frame's left and top are; moveTo
        // places it.
        contentView->setFrame(CGRectMake(0, 0, f.getWidth(), f.getHeight()));
    }
    NSSend(hostView, &NSView::addSubview, contentView);
    // Linked only after addSubview, so that entering the host does not call hostWindowChanged on a
    // half-built object.
    if (auto* view = dynamic_cast<ChildContentView*>(contentView))
        view->child = this;
    if (nativeWindow)
        sizeObserver = new DWQLCocoa1250611512_ChildWindowSizeObserver(this);
    // A window of its own is where it is from the start.
    if (embedded)
        reportFrame();
}

CocoaChildWindow::~CocoaChildWindow() {
    AutoreleasePool pool;
    // The observer goes first, so no move or resize is reported while the rest is taken apart.
    if (sizeObserver)
        sizeObserver->release();
    sizeObserver = nullptr;
    if (contentView) {
        if (auto* view = dynamic_cast<ChildContentView*>(contentView)) {
            // Cleared before the view leaves its superview, since that removal would otherwise
            // call back into this object through viewDidMoveToWindow.
            view->child = nullptr;
            view->setFrameworkView(nullptr);
        }
        if (auto* gl = dynamic_cast<DWQLCocoa1250611512_NSOpenGLView*>(contentView))
            gl->setFrameworkWindow(nullptr);
        contentView->removeFromSuperviewWithoutNeedingDisplay();
        contentView->release();
        contentView = nullptr;
    }
    if (embedded) {
        embedded->close();
        embedded->release();
        embedded = nullptr;
        nativeWindow = nullptr;
    }
}

void CocoaChildWindow::setVisible(bool visible) {
    if (!embedded)
        return;
    if (visible)
        embedded->orderFront();
    else
        embedded->orderOut();
}

void CocoaChildWindow::moveTo(const Point& topLeft) {
    if (!contentView)
        return;
    if (embedded) {
        // The window moves in its parent (y up on the screen).
        NSRect f = embedded->frame();
        // Moves by the difference from the last place, with y reversed. From place (0, 0) and
        // screen origin (300, 500), a move to (10, 20) gives (310, 480).
        embedded->setFrameOrigin(CGPointMake(f.origin.x + topLeft.h - placeInParent.h,
                                             f.origin.y - (topLeft.v - placeInParent.v)));
        placeInParent = topLeft;
        return;
    }
    contentView->setFrameOrigin(CGPointMake(topLeft.h, topLeft.v));
}

void CocoaChildWindow::setSize(const Point& size) {
    if (!contentView)
        return;
    if (embedded) {
        // The top-left stays where it is.
        NSRect f = embedded->frame();
        // The origin is the bottom-left corner, so it shifts by the change in height: y 100 and
        // height 200 resized to 150 gives y 150, and the top edge stays at 300.
        embedded->setFrame(
            CGRectMake(f.origin.x, f.origin.y + f.size.height - size.v, size.h, size.v), false);
    }
    contentView->setFrameSize(CGSizeMake(size.h, size.v));
    if (auto* gl = dynamic_cast<DWQLCocoa1250611512_NSOpenGLView*>(contentView))
        gl->update();
    reportFrame();
}

void CocoaChildWindow::updateNow() {
    // Draws pending areas at once, but just while the window is on screen.
    if (nativeWindow && nativeWindow->isVisible() && contentView)
        contentView->displayIfNeeded();
}

void CocoaChildWindow::reportFrame() {
    if (!nativeWindow || !contentView || !window)
        return;
    double p = primaryScreenHeight();
    // The view's whole area in the window's base coordinates (y up).
    NSRect r = contentView->convertRectToBase(contentView->bounds());
    NSPoint s = nativeWindow->convertBaseToScreen(r.origin);
    int32 width = int32(r.size.width), height = int32(r.size.height);
    int32 left = int32(s.x);
    // Turns the bottom edge on the screen into a top measured downwards: screen height 1000, view
    // height 100 and s.y 300 give top 600 and bottom 700.
    int32 top = int32(p) - height - int32(s.y);
    URect frame(left, top, left + width, top + height);
    // Unlike the frame, these bounds keep the window's base coordinates, with y upwards.
    int32 bx = int32(r.origin.x), by = int32(r.origin.y);
    URect bounds(bx, by, bx + width, by + height);
    window->updateFrameFromPlatform(frame, bounds);
    window->signalChange(11);
}

void CocoaChildWindow::hostWindowChanged() {
    NSWindow* now = contentView ? contentView->window() : nullptr;
    nativeWindow = now;
    if (now) {
        // Entering a window without an observer registers for that window and reports at once, as
        // the place on the screen was unknown until now.
        if (!sizeObserver) {
            sizeObserver = new DWQLCocoa1250611512_ChildWindowSizeObserver(this);
            reportFrame();
        }
        return;
    }
    // Out of any window there is nothing to watch; dropping the observer lets the next window get
    // a new one.
    if (sizeObserver)
        sizeObserver->release();
    sizeObserver = nullptr;
}

}  // namespace Kestrovan
