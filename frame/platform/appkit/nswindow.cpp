/*
 * Keeps a window's frame, its stacking and key state, its event routing and the pixel buffer its
 * views draw into. Invalidated rectangles collect until a display pass turns them into
 * non-overlapping whole-pixel rectangles, lays the background, draws the view tree clipped to them
 * and hands the result to the window backend. Mouse presses are hit tested once and the view found
 * is tracked until the press ends, while keys go to the first responder. State changes reach the
 * delegate, then the observers, then the notification centre. The application object holds which
 * window is key and main, so the windows here read and change that shared state.
 */
#include "appkit/nswindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nscolor.h"
#include "appkit/nsforeignwindow.h"
#include "appkit/nsimage.h"
#include "appkit/nsnotificationcenter.h"
#include "appkit/nsscreen.h"
#include "appkit/nstextview.h"
#include "appkit/nstooltipwindow.h"
#include "coregraphics/cgimage.h"
#include "coregraphics/cgobjects.h"

namespace {
// Every window takes the next number at construction, so numbers are not reused when windows go
// away.
NSInteger nextNumber = 1;
// Stamps start at 1 because 0 is what orderBack() assigns: any window ordered front then sorts
// above one sent back on the same level.
uint64_t nextStamp = 1;
}  // namespace

NSWindow::NSWindow(NSRect contentRect, NSUInteger styleMask)
    : NSWindow(contentRect, styleMask, nullptr) {}

NSWindow::NSWindow(NSRect contentRect, NSUInteger styleMask, NSForeignWindow* host)
    : frameRect(contentRect), foreignHost(host), style(styleMask), number(nextNumber++) {
    // A hosted window ignores the origin it was given and sits at the host's top-left corner. As y
    // grows upward, a host at y 200 with height 300 and a content height of 50 give y = 200 + 300
    // - 50 = 450.
    if (foreignHost) {
        foreignHost->retain();
        NSRect parent = foreignHost->frame();
        frameRect.origin.x = parent.origin.x;
        frameRect.origin.y = parent.origin.y + parent.size.height - contentRect.size.height;
    }
    content = new NSView(CGRectMake(0, 0, contentRect.size.width, contentRect.size.height));
    // Events the views do not handle climb the responder chain and end at the window, which is how
    // NSModalPanel::keyDown gets keys its views passed on.
    content->setNextResponder(this);
    content->setWindow(this);
    // The buffer must exist before the application and the backend hear of the window, since both
    // may then ask it to draw or be read.
    makeBuffer();
    NSApplication::sharedApplication()->addWindow(this);
    NSGetWindowBackend()->windowCreated(this);
}

NSWindow::~NSWindow() {
    NSToolTipWindow::hideToolTipInWindow(this);
    if (parent)
        parent->removeChildWindow(this);
    // Parent and child links are plain pointers without a reference, so both directions are cut
    // here; a child outliving its parent simply has none.
    for (NSWindow* child : children) child->parent = nullptr;
    NSGetWindowBackend()->windowClosed(this);
    NSApplication::sharedApplication()->removeWindow(this);
    // The responder may be a view inside the content, so the pointer is dropped before that tree
    // is released.
    responder = nullptr;
    if (content) {
        content->setWindow(nullptr);
        content->release();
    }
    if (ownFieldEditor)
        ownFieldEditor->release();
    CGContextRelease(context);
    if (foreignHost)
        foreignHost->release();
    if (surface)
        cairo_surface_destroy(surface);
    CGImageRelease(backgroundPattern);
}

void NSWindow::makeBuffer() {
    // Sizes are rounded to whole pixels and kept at 1 or more, so an empty frame still has a
    // surface and a context to draw into.
    int w = std::max(1, int(std::lround(frameRect.size.width)));
    int h = std::max(1, int(std::lround(frameRect.size.height)));
    // The old surface is kept until its pixels are copied; on the first call, from the
    // constructor, there is none.
    cairo_surface_t* old = surface;
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    CGContextRelease(context);
    context = CGStandIn::createSurfaceContext(surface, size_t(w), size_t(h));
    // A new buffer shows the window's background, and what the old one
    // showed keeps its place at the top-left, so that a resize does not
    // flash before the views draw again.
    paintBackground(CGRectMake(0, 0, w, h));
    if (old) {
        cairo_t* cr = cairo_create(surface);
        cairo_surface_flush(old);
        int oldHeight = cairo_image_surface_get_height(old);
        // The buffer's rows run top down; the window's content keeps its top.
        cairo_set_source_surface(cr, old, 0, 0);
        // Only the overlap of both sizes is copied. Going from 200x100 to 150x120 copies 150x100
        // and leaves the 20 new rows at the bottom showing the background.
        cairo_rectangle(cr, 0, 0, std::min(w, cairo_image_surface_get_width(old)),
                        std::min(h, oldHeight));
        cairo_fill(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(old);
    }
}

void NSWindow::setLevel(NSInteger level) {
    if (level == windowLevel)
        return;
    // A window off the screen only stores the level; orderFront() tells the backend when it is
    // shown.
    windowLevel = level;
    if (visible)
        NSGetWindowBackend()->windowOrdered(this);
}

void NSWindow::setTitle(const std::string& text) {
    title = text;
    NSGetWindowBackend()->windowTitleChanged(this);
}

void NSWindow::notify(const char* name) {
    if (NSWindowDelegate* d = windowDelegate) {
        // Maps a notification name to the delegate method for it. Names are compared as text, so a
        // new notification needs a row here to reach the delegate; without one it still reaches
        // the observers and the notification centre.
        static const struct {
            const char* name;
            void (NSWindowDelegate::*method)(NSWindow*);
        } calls[] = {
            {"NSWindowWillCloseNotification", &NSWindowDelegate::windowWillClose},
            {"NSWindowDidBecomeKeyNotification", &NSWindowDelegate::windowDidBecomeKey},
            {"NSWindowDidResignKeyNotification", &NSWindowDelegate::windowDidResignKey},
            {"NSWindowDidBecomeMainNotification", &NSWindowDelegate::windowDidBecomeMain},
            {"NSWindowDidResignMainNotification", &NSWindowDelegate::windowDidResignMain},
            {"NSWindowDidMoveNotification", &NSWindowDelegate::windowDidMove},
            {"NSWindowDidResizeNotification", &NSWindowDelegate::windowDidResize},
            {"NSWindowDidMiniaturizeNotification", &NSWindowDelegate::windowDidMiniaturize},
            {"NSWindowDidDeminiaturizeNotification", &NSWindowDelegate::windowDidDeminiaturize},
        };
        for (const auto& call : calls)
            if (std::strcmp(call.name, name) == 0)
                (d->*call.method)(this);
    }
    // The loop runs over a copy, so an observer may add or remove observers while it is called.
    auto list = observers;
    for (auto& observer : list) observer(name, this);
    NSNotificationCenter::defaultCenter()->postNotificationName(name, this);
}

void NSWindow::center() {
    NSRect area = screen().visibleFrame;
    double x = area.origin.x + (area.size.width - frameRect.size.width) / 2;
    // Two thirds of the spare height go below the window and one third above. In an area 1000
    // high, a window 400 high gets 600 * 2 / 3 = 400 below it and 200 above.
    double y = area.origin.y + (area.size.height - frameRect.size.height) * 2 / 3;
    setFrameOrigin({std::floor(x), std::floor(y)});
}

void NSWindow::performZoom() {
    // Zooming toggles between the screen's visible frame, which the delegate may replace, and the
    // frame saved at the last zoom.
    NSRect target = unzoomed;
    if (!zoomed) {
        target = screen().visibleFrame;
        if (windowDelegate)
            target = windowDelegate->windowWillUseStandardFrame(this, target);
    }
    // The delegate is asked before any state changes, so a refusal leaves both the zoom flag and
    // the saved frame as they were.
    if (windowDelegate && !windowDelegate->windowShouldZoom(this, target))
        return;
    if (!zoomed)
        unzoomed = frameRect;
    zoomed = !zoomed;
    setFrame(target, visible);
}

void NSWindow::miniaturize() {
    // The flag keeps a repeated call from sending the notification twice.
    if (miniaturized)
        return;
    miniaturized = true;
    notify("NSWindowDidMiniaturizeNotification");
}

void NSWindow::deminiaturize() {
    if (!miniaturized)
        return;
    miniaturized = false;
    notify("NSWindowDidDeminiaturizeNotification");
}

void NSWindow::setBackgroundColor(CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    background[0] = r;
    background[1] = g;
    background[2] = b;
    background[3] = a;
    // A plain colour replaces any pattern, as paintBackground() prefers the pattern while there is
    // one.
    CGImageRelease(backgroundPattern);
    backgroundPattern = nullptr;
    invalidate(CGRectMake(0, 0, frameRect.size.width, frameRect.size.height));
}

void NSWindow::setBackgroundColor(NSColor* colour) {
    if (!colour)
        return;
    NSImage* picture = colour->patternImage();
    // The new tile is retained before the call below, which releases the current pattern: the two
    // may be the same image. The pattern is stored only after that call, since it resets the field
    // to null. The call merely invalidates, so the next pass already finds the pattern in place.
    CGImageRef tiled = picture ? CGImageRetain(picture->CGImage()) : nullptr;
    setBackgroundColor(colour->redComponent(), colour->greenComponent(), colour->blueComponent(),
                       colour->alphaComponent());
    backgroundPattern = tiled;
}

void NSWindow::paintBackground(NSRect part) {
    // The old pixels are cleared first, or a translucent background would blend with what was
    // there and grow denser with each pass.
    CGContextClearRect(context, part);
    if (backgroundPattern) {
        CGContextSaveGState(context);
        CGContextClipToRect(context, part);
        // The tile is anchored at the window's origin and not at the part's, so parts painted in
        // different passes join without a seam; the clip keeps the drawing inside the part.
        CGContextDrawTiledImage(context,
                                CGRectMake(0, 0, CGFloat(CGImageGetWidth(backgroundPattern)),
                                           CGFloat(CGImageGetHeight(backgroundPattern))),
                                backgroundPattern);
        CGContextRestoreGState(context);
        return;
    }
    CGContextSetRGBFillColor(context, background[0], background[1], background[2], background[3]);
    CGContextFillRect(context, part);
}

void NSWindow::setOpaque(bool on) {
    if (on == opaque)
        return;
    opaque = on;
    NSGetWindowBackend()->windowTransparencyChanged(this);
}

void NSWindow::setIgnoresMouseEvents(bool on) {
    if (on == ignoresMouse)
        return;
    ignoresMouse = on;
    // The backend gets the same call as for a change of opacity, so it has to look at both
    // settings there.
    NSGetWindowBackend()->windowTransparencyChanged(this);
}

void NSWindow::setShape(const std::vector<NSRect>& rects) {
    // Rectangles without an area are left out, and an empty outline stands for a window without a
    // shape.
    outline.clear();
    for (const NSRect& r : rects)
        if (r.size.width > 0 && r.size.height > 0)
            outline.push_back(r);
    NSGetWindowBackend()->windowShapeChanged(this);
}

bool NSWindow::shapeContains(CGFloat x, CGFloat v) const {
    if (x < 0 || v < 0 || x >= frameRect.size.width || v >= frameRect.size.height)
        return false;
    if (outline.empty())
        return true;
    // Right and far edges are exclusive: a rectangle from 0 with width 10 contains 0 but not 10,
    // so neighbouring rectangles do not both claim their common edge.
    for (const NSRect& r : outline)
        if (x >= r.origin.x && x < r.origin.x + r.size.width && v >= r.origin.y &&
            v < r.origin.y + r.size.height)
            return true;
    return false;
}

NSWindow* NSWindow::fromHandle(void* handle) {
    if (!handle)
        return nullptr;
    // The handle is only compared with the windows the application lists and is not dereferenced,
    // so a pointer to a window that has been destroyed does no harm and gives null.
    for (NSWindow* w : NSApplication::sharedApplication()->windows())
        if (static_cast<void*>(w) == handle)
            return w;
    return nullptr;
}

void NSWindow::setViewsNeedDisplay(bool on) {
    if (on)
        invalidate(CGRectMake(0, 0, frameRect.size.width, frameRect.size.height));
    else {
        // The union and the list must be cleared together: displayIfNeeded() decides by the union
        // but draws the list.
        dirty = CGRectMake(0, 0, 0, 0);
        dirtyList.clear();
    }
}

NSPoint NSWindow::mouseLocationOutsideOfEventStream() const {
    return convertScreenToBase(NSGetWindowBackend()->mouseLocation());
}

void NSWindow::performClose() {
    // Only this path asks the delegate; close() goes ahead without asking.
    if (windowDelegate && !windowDelegate->windowShouldClose(this))
        return;
    close();
}

void NSWindow::setFrame(NSRect frame, bool displayNow) {
    NSRect old = frameRect;
    // The new frame is stored first because makeBuffer(), invalidate() and the notified code read
    // it.
    frameRect = frame;
    // Children move by the same distance before any notification goes out, so observers find them
    // already in place.
    moveChildren(frame.origin.x - old.origin.x, frame.origin.y - old.origin.y);
    if (old.size.width != frame.size.width || old.size.height != frame.size.height) {
        // The buffer is replaced before the content is resized, so anything the views draw in
        // response goes into a buffer of the new size.
        makeBuffer();
        if (content)
            content->setFrame(CGRectMake(0, 0, frame.size.width, frame.size.height));
        invalidate(CGRectMake(0, 0, frame.size.width, frame.size.height));
        notify("NSWindowDidResizeNotification");
    }
    if (old.origin.x != frame.origin.x || old.origin.y != frame.origin.y)
        notify("NSWindowDidMoveNotification");
    // The backend is told even when the frame is unchanged; only the notifications depend on a
    // real difference.
    NSGetWindowBackend()->windowFrameChanged(this);
    if (displayNow)
        displayIfNeeded();
}

void NSWindow::moveChildren(CGFloat dx, CGFloat dy) {
    if (dx == 0 && dy == 0)
        return;
    // Each child goes through setFrame(), which moves its own children in turn. A parent going
    // from (100, 100) to (110, 95) shifts the whole family by +10 and -5, and sizes stay as they
    // are.
    for (NSWindow* child : children) {
        NSRect f = child->frameRect;
        f.origin.x += dx;
        f.origin.y += dy;
        child->setFrame(f, false);
    }
}

void NSWindow::setFrameOrigin(NSPoint origin) {
    setFrame({origin, frameRect.size}, false);
}

void NSWindow::setFrameTopLeftPoint(NSPoint topLeft) {
    // The origin is the bottom-left corner, so a top at y 900 with a height of 300 puts it at y
    // 600.
    setFrameOrigin({topLeft.x, topLeft.y - frameRect.size.height});
}

NSPoint NSWindow::convertBaseToScreen(NSPoint p) const {
    return {p.x + frameRect.origin.x, p.y + frameRect.origin.y};
}

NSPoint NSWindow::convertScreenToBase(NSPoint p) const {
    return {p.x - frameRect.origin.x, p.y - frameRect.origin.y};
}

NSScreenInfo NSWindow::screen() const {
    auto screens = NSGetWindowBackend()->screens();
    // The first screen is the answer when the window overlaps none, and an empty record when there
    // are no screens.
    NSScreenInfo best = screens.empty() ? NSScreenInfo{} : screens.front();
    double bestArea = 0;
    for (const NSScreenInfo& s : screens) {
        NSRect part = NSIntersectionRect(s.frame, frameRect);
        double area = part.size.width * part.size.height;
        // The screen showing the largest part of the window wins. The comparison is strict, so of
        // two equal parts the earlier screen is kept.
        if (area > bestArea) {
            bestArea = area;
            best = s;
        }
    }
    return best;
}

void NSWindow::setContentView(NSView* view) {
    if (view == content)
        return;
    // The new view is retained before anything is released: it may hang under the old content or
    // another superview, whose reference goes away below.
    if (view)
        view->retain();
    if (content) {
        // Must come before the old content is released, so that the responder and the tracked view
        // do not point into a tree that is gone.
        viewLeaving(content);
        content->setWindow(nullptr);
        content->setNextResponder(nullptr);
        content->release();
    }
    // A null view leaves the window without content; displaying then does nothing and hit testing
    // finds no view.
    content = view;
    if (content) {
        content->removeFromSuperview();
        content->setFrame(CGRectMake(0, 0, frameRect.size.width, frameRect.size.height));
        content->setNextResponder(this);
        content->setWindow(this);
        invalidate(CGRectMake(0, 0, frameRect.size.width, frameRect.size.height));
    }
}

void NSWindow::orderFront() {
    visible = true;
    // The parent takes its stamp before its children do, so on the same level they end up above
    // it: parent 5, first child 6.
    orderStamp = nextStamp++;
    for (NSWindow* child : children) child->orderFront();
    NSGetWindowBackend()->windowOrdered(this);
}

void NSWindow::orderBack() {
    visible = true;
    // Several windows sent back all share the stamp 0, and orderedWindows() leaves them in the
    // application's order. Children keep their own stamps.
    orderStamp = 0;
    NSGetWindowBackend()->windowOrdered(this);
}

void NSWindow::orderOut() {
    if (!visible)
        return;
    visible = false;
    // A window off the screen gets no release.
    endTracking();
    NSToolTipWindow::hideToolTipInWindow(this);
    for (NSWindow* child : children) child->orderOut();
    NSApplication* app = NSApplication::sharedApplication();
    // Remembered now, because resigning clears the application's key window and the test further
    // down would fail.
    const bool wasKey = app->keyWindow() == this;
    if (wasKey)
        resignKeyWindow();
    if (app->mainWindow() == this)
        resignMainWindow();
    NSGetWindowBackend()->windowOrdered(this);
    // The keyboard goes to the window below, as the window system hands it
    // on: else the keys would reach no window until the user clicks one.
    if (NSWindow* next = wasKey ? app->nextKeyWindow(this) : nullptr) {
        next->makeKeyWindow();
        next->makeMainWindow();
    }
}

// Lists the visible windows from front to back, without those living in a foreign host.
std::vector<NSWindow*> NSWindow::orderedWindows() {
    std::vector<NSWindow*> list;
    for (NSWindow* w : NSApplication::sharedApplication()->windows())
        if (w->visible && !w->foreignHost)
            list.push_back(w);
    // The level decides first and the later stamp second, so a window on level 3 with stamp 1
    // comes before one on level 0 with stamp 9. The stable sort keeps equal windows in the
    // application's order.
    std::stable_sort(list.begin(), list.end(), [](NSWindow* a, NSWindow* b) {
        if (a->windowLevel != b->windowLevel)
            return a->windowLevel > b->windowLevel;
        return a->orderStamp > b->orderStamp;
    });
    return list;
}

void NSWindow::makeKeyWindow() {
    NSApplication* app = NSApplication::sharedApplication();
    if (app->keyWindow() == this || !canBecomeKeyWindow())
        return;
    // The old key window resigns before this one takes over, so code notified of the resignation
    // sees no key window yet.
    NSSend(app->keyWindow(), &NSWindow::resignKeyWindow);
    becomeKeyWindow();
}

void NSWindow::makeMainWindow() {
    NSApplication* app = NSApplication::sharedApplication();
    if (app->mainWindow() == this || !canBecomeMainWindow())
        return;
    NSSend(app->mainWindow(), &NSWindow::resignMainWindow);
    becomeMainWindow();
}

void NSWindow::makeKeyAndOrderFront() {
    orderFront();
    makeKeyWindow();
    makeMainWindow();
}

void NSWindow::becomeKeyWindow() {
    NSApplication::sharedApplication()->setKeyWindow(this);
    notify("NSWindowDidBecomeKeyNotification");
}

void NSWindow::resignKeyWindow() {
    // The application's key window is cleared only if it is still this one, so a late call cannot
    // take the role from another window.
    if (NSApplication::sharedApplication()->keyWindow() == this)
        NSApplication::sharedApplication()->setKeyWindow(nullptr);
    notify("NSWindowDidResignKeyNotification");
}

void NSWindow::becomeMainWindow() {
    NSApplication::sharedApplication()->setMainWindow(this);
    notify("NSWindowDidBecomeMainNotification");
}

void NSWindow::resignMainWindow() {
    if (NSApplication::sharedApplication()->mainWindow() == this)
        NSApplication::sharedApplication()->setMainWindow(nullptr);
    notify("NSWindowDidResignMainNotification");
}

bool NSWindow::isKeyWindow() const {
    return NSApplication::sharedApplication()->keyWindow() == this;
}

bool NSWindow::isMainWindow() const {
    return NSApplication::sharedApplication()->mainWindow() == this;
}

void NSWindow::close() {
    // Sent while the window is still on the screen and may still be key. Closing hides the window
    // but does not release it here.
    notify("NSWindowWillCloseNotification");
    closed = true;
    orderOut();
}

void NSWindow::addChildWindow(NSWindow* child, NSWindowOrderingMode) {
    if (!child || child == this)
        return;
    // A window has one parent at a time, so adding it here first takes it out of the old parent's
    // list.
    if (child->parent)
        child->parent->removeChildWindow(child);
    child->parent = this;
    children.push_back(child);
    // Ordering the child front gives it a later stamp than its visible parent; under a hidden
    // parent it waits for the parent's orderFront().
    if (visible)
        child->orderFront();
}

void NSWindow::removeChildWindow(NSWindow* child) {
    if (!child || child->parent != this)
        return;
    std::erase(children, child);
    child->parent = nullptr;
}

bool NSWindow::makeFirstResponder(NSResponder* next) {
    if (next == responder)
        return true;
    // The old responder is asked first, and its refusal leaves everything as it was.
    if (responder && !responder->resignFirstResponder())
        return false;
    // The old responder has already resigned at this point, so if the new one refuses the window
    // is left without one, and keys go to the window itself.
    if (next && (!next->acceptsFirstResponder() || !next->becomeFirstResponder())) {
        responder = nullptr;
        return false;
    }
    responder = next;
    // The view that accepted may name another responder to receive the keys, so firstResponder can
    // differ from the one passed in.
    if (next)
        if (NSResponder* taker = next->responderTakingOver())
            responder = taker;
    return true;
}

void NSWindow::viewLeaving(NSView* view) {
    // Climbs from the responder through its superviews, so it also finds responders deep inside
    // the leaving view. A responder that is not a view, such as the window, is not inside.
    auto inside = [view](NSResponder* responder) {
        for (auto* v = dynamic_cast<NSView*>(responder); v; v = v->superview())
            if (v == view)
                return true;
        return false;
    };
    // The responder is dropped without being asked to resign, so it cannot refuse while its view
    // leaves.
    if (inside(responder))
        responder = nullptr;
    if (inside(tracking))
        endTracking();
    NSToolTipWindow::hideToolTipOfView(view);
}

void NSWindow::endTracking() {
    // Cleared first: the view may end up here again while it is told.
    NSView* ended = tracking;
    tracking = nullptr;
    if (ended)
        ended->mouseTrackingEnded();
}

NSTextView* NSWindow::fieldEditor(bool create, NSObject* client) {
    // An editor supplied by the delegate comes first and is not stored, so the delegate is asked
    // on each call.
    if (windowDelegate)
        if (NSTextView* supplied = windowDelegate->windowWillReturnFieldEditor(this, client))
            return supplied;
    // The window's own editor is made on first demand and then serves every client. With create
    // false the result may be null.
    if (!ownFieldEditor && create) {
        ownFieldEditor = new NSTextView;
        ownFieldEditor->setFieldEditor(true);
    }
    return ownFieldEditor;
}

namespace {

// Gathers key views depth first, a parent before its subviews and these in their order. A hidden
// view takes its whole subtree out of the loop.
void collectKeyViews(NSView* view, std::vector<NSView*>& out) {
    if (!view || view->isHidden())
        return;
    if (view->canBecomeKeyView())
        out.push_back(view);
    for (NSView* child : view->subviews()) collectKeyViews(child, out);
}

}  // namespace

void NSWindow::selectKeyViewFollowingView(NSView* view) {
    std::vector<NSView*> views;
    collectKeyViews(content, views);
    if (views.empty())
        return;
    auto at = std::find(views.begin(), views.end(), view);
    // Steps on with a wrap: after index 2 of 3 views comes (2 + 1) % 3 = 0. A view not in the
    // list, null included, starts at the first.
    size_t next = at == views.end() ? 0 : size_t(at - views.begin() + 1) % views.size();
    makeFirstResponder(views[next]);
}

void NSWindow::selectKeyViewPrecedingView(NSView* view) {
    std::vector<NSView*> views;
    collectKeyViews(content, views);
    if (views.empty())
        return;
    auto at = std::find(views.begin(), views.end(), view);
    size_t index = at == views.end() ? 0 : size_t(at - views.begin());
    // Adding the size before subtracting keeps the unsigned index from wrapping below zero: index
    // 0 of 3 gives (0 + 3 - 1) % 3 = 2. An unlisted view counts as index 0 and so leads to the
    // last.
    makeFirstResponder(views[(index + views.size() - 1) % views.size()]);
}

void NSWindow::sendEvent(NSEvent* event) {
    if (!event)
        return;
    // A window that ignores the mouse still handles keys, modifier changes and application-defined
    // events.
    if (ignoresMouse && event->type() != NSKeyDown && event->type() != NSKeyUp &&
        event->type() != NSFlagsChanged && event->type() != NSApplicationDefined)
        return;
    // Handling may close the window or take views out of it: the window and
    // the responders it hands the event to stay until the pool drains.
    retain()->autorelease();
    for (NSResponder* kept :
         {static_cast<NSResponder*>(content), responder, static_cast<NSResponder*>(tracking)})
        if (kept)
            kept->retain()->autorelease();
    // Finds the view under the event and keeps it alive too, as it need not be one of those
    // retained above. It runs only for the events that need a position.
    auto target = [this, event]() -> NSView* {
        NSView* hit = content ? content->hitTest(event->locationInWindow()) : nullptr;
        if (hit)
            hit->retain()->autorelease();
        return hit;
    };
    switch (event->type()) {
        case NSLeftMouseDown:
        case NSRightMouseDown:
        case NSOtherMouseDown:
            // The press that makes the window key is not used up by that: it goes on to the view
            // below.
            if (!isKeyWindow() && canBecomeKeyWindow())
                makeKeyAndOrderFront();
            // A press while another is held ends the tracking of that one.
            endTracking();
            tracking = target();
            if (tracking) {
                // The view becomes first responder before it sees the press, so its handler can
                // already rely on having the keyboard.
                if (tracking->acceptsFirstResponder())
                    makeFirstResponder(tracking);
                if (event->type() == NSLeftMouseDown)
                    tracking->mouseDown(event);
                else if (event->type() == NSRightMouseDown)
                    tracking->rightMouseDown(event);
                else
                    tracking->otherMouseDown(event);
            }
            break;
        // Drags go to the view that took the press and not to the one under the pointer, so a drag
        // may leave the view or the window.
        case NSLeftMouseDragged:
            NSSend(tracking, &NSResponder::mouseDragged, event);
            break;
        case NSRightMouseDragged:
            NSSend(tracking, &NSResponder::rightMouseDragged, event);
            break;
        case NSOtherMouseDragged:
            NSSend(tracking, &NSResponder::otherMouseDragged, event);
            break;
        case NSLeftMouseUp:
        case NSRightMouseUp:
        case NSOtherMouseUp:
            // The view gets its release before mouseTrackingEnded(). If its handler already ended
            // the tracking, for instance by closing the window, the call below finds nothing to
            // end.
            if (tracking) {
                if (event->type() == NSLeftMouseUp)
                    tracking->mouseUp(event);
                else if (event->type() == NSRightMouseUp)
                    tracking->rightMouseUp(event);
                else
                    tracking->otherMouseUp(event);
            }
            // The release of any button ends the press tracked.
            endTracking();
            break;
        case NSMouseEntered:
            // Sent to the content view without a hit test, as crossing the window's border
            // concerns the whole content.
            NSSend(content, &NSResponder::mouseEntered, event);
            break;
        case NSMouseExited:
            NSToolTipWindow::hideToolTipInWindow(this);
            NSSend(content, &NSResponder::mouseExited, event);
            break;
        case NSMouseMoved:
            NSSend(target(), &NSResponder::mouseMoved, event);
            // After the views: they may set their rectangles as the mouse moves.
            NSToolTipWindow::mouseMovedInWindow(this, event->locationInWindow(),
                                                convertBaseToScreen(event->locationInWindow()));
            break;
        case NSScrollWheel:
            NSSend(target(), &NSResponder::scrollWheel, event);
            break;
        case NSKeyDown:
            // Without a first responder the window takes the key itself, which lets a panel react
            // to Return and Escape.
            NSSend(responder ? responder : this, &NSResponder::keyDown, event);
            break;
        case NSKeyUp:
            NSSend(responder ? responder : this, &NSResponder::keyUp, event);
            break;
        case NSFlagsChanged:
            NSSend(responder ? responder : this, &NSResponder::flagsChanged, event);
            break;
        case NSAppKitDefined:
            // The pointer went to a grab elsewhere: no release comes here.
            if (event->subtype() == NSWindowLostMouseEventType)
                endTracking();
            break;
        default:
            break;
    }
}

void NSWindow::invalidate(NSRect windowRect) {
    // Parts outside the window are cut off, and a rectangle entirely outside causes no drawing.
    NSRect part = NSIntersectionRect(windowRect,
                                     CGRectMake(0, 0, frameRect.size.width, frameRect.size.height));
    if (NSIsEmptyRect(part))
        return;
    // The union is extended before the list is touched, so when the list is full at 64 the single
    // rectangle replacing it already covers the new part.
    dirty = NSUnionRect(dirty, part);
    // Many small rectangles are drawn as their union.
    if (dirtyList.size() < 64)
        dirtyList.push_back(part);
    else
        dirtyList.assign(1, dirty);
}

namespace {

// Whole pixels, so that antialiased edges are redrawn whole.
NSRect wholePixels(NSRect r) {
    // Both edges are rounded outward, and the width comes from the rounded edges: x 1.4 with width
    // 2.2 ends at 3.6 and becomes 1 to 4, width 3.
    return CGRectMake(std::floor(r.origin.x), std::floor(r.origin.y),
                      std::ceil(r.origin.x + r.size.width) - std::floor(r.origin.x),
                      std::ceil(r.origin.y + r.size.height) - std::floor(r.origin.y));
}

}  // namespace

std::vector<NSRect> NSDisjointPixelRects(const std::vector<NSRect>& rects) {
    // A sweep from the window's top down over the rectangles' horizontal
    // edges: between two edges lies a band, and the runs the rectangles
    // open there cover, joined, are its rectangles. A band whose runs are
    // those of the band above grows that band's rectangles instead of adding
    // its own. The open rectangles are kept sorted by their left edge, so a
    // band costs the rectangles open in it, not all of them.
    std::vector<NSRect> whole;
    // Whole numbers make the exact edge comparisons below reliable. Empty rectangles are dropped
    // first; with none left there are no bands and the result is empty.
    whole.reserve(rects.size());
    for (const NSRect& r : rects)
        if (!NSIsEmptyRect(r))
            whole.push_back(wholePixels(r));
    auto highOf = [](const NSRect& r) { return r.origin.y + r.size.height; };
    // The rectangles by their top edge, and by their bottom edge, each from
    // the top down.
    std::vector<size_t> byHigh(whole.size()), byLow(whole.size());
    for (size_t i = 0; i < whole.size(); i++) byHigh[i] = byLow[i] = i;
    std::sort(byHigh.begin(), byHigh.end(),
              [&](size_t a, size_t b) { return highOf(whole[a]) > highOf(whole[b]); });
    std::sort(byLow.begin(), byLow.end(),
              [&](size_t a, size_t b) { return whole[a].origin.y > whole[b].origin.y; });
    std::vector<double> edges;
    edges.reserve(2 * whole.size());
    for (const NSRect& r : whole) {
        edges.push_back(r.origin.y);
        edges.push_back(highOf(r));
    }
    // Sorted from the top down without repeats, so each neighbouring pair bounds a band of some
    // height. Rectangles (0,0,10,10) and (5,5,10,10) give the edges 15, 10, 5, 0 and thus three
    // bands.
    std::sort(edges.begin(), edges.end(), std::greater<double>());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

    // A multiset, as two rectangles may have the same left and right edges. Each remembers its own
    // iterator, which stays valid as others come and go, so closing one removes just that entry.
    std::multiset<std::pair<double, double>> open;
    std::vector<std::multiset<std::pair<double, double>>::iterator> openAt(whole.size());
    size_t nextOpened = 0, nextClosed = 0;
    std::vector<NSRect> out;
    std::vector<std::pair<double, double>> above, joined;
    size_t aboveStart = 0;
    for (size_t band = 0; band + 1 < edges.size(); band++) {
        double high = edges[band], low = edges[band + 1];
        // Those whose top edge the sweep has reached open; those whose
        // bottom edge lies at or above the band's top close (each opened at
        // an earlier band, its top being higher than its bottom).
        while (nextOpened < byHigh.size() && highOf(whole[byHigh[nextOpened]]) >= high) {
            size_t i = byHigh[nextOpened++];
            openAt[i] = open.emplace(whole[i].origin.x, whole[i].origin.x + whole[i].size.width);
        }
        while (nextClosed < byLow.size() && whole[byLow[nextClosed]].origin.y >= high)
            open.erase(openAt[byLow[nextClosed++]]);
        joined.clear();
        // The runs come sorted by left edge, so comparing with the last joined one is enough.
        // Touching runs join as well: 0 to 5 and 5 to 9 become 0 to 9. In the example above, the
        // middle band joins 0 to 10 and 5 to 15 into 0 to 15.
        for (const auto& run : open)
            if (!joined.empty() && run.first <= joined.back().second)
                joined.back().second = std::max(joined.back().second, run.second);
            else
                joined.push_back(run);
        // The rectangles from aboveStart on belong to the band above and must end exactly at this
        // band's top. Growing them downward lowers the origin and adds the height. Both records of
        // the band above stay unchanged, so the next band can extend the same rectangles again.
        if (!joined.empty() && joined == above && aboveStart < out.size() &&
            out[aboveStart].origin.y == high) {
            for (size_t i = aboveStart; i < out.size(); i++) {
                out[i].size.height += high - low;
                out[i].origin.y = low;
            }
            continue;
        }
        // A band with no runs adds nothing but still becomes the band above, so rectangles below a
        // gap start anew. The example ends with (5,10,10,5), (0,5,15,5) and (0,0,10,5), whose
        // areas add up to 175: 200 less the overlap of 25.
        aboveStart = out.size();
        for (const auto& run : joined)
            out.push_back(CGRectMake(run.first, low, run.second - run.first, high - low));
        above = joined;
    }
    return out;
}

void NSWindow::displayIfNeeded() {
    if (NSIsEmptyRect(dirty) || !content)
        return;
    NSRect area = wholePixels(dirty);
    // The union and the list are both emptied before the views draw, so what a view invalidates
    // while drawing is kept for the next pass.
    dirty = CGRectMake(0, 0, 0, 0);
    // The pass draws each pixel of the invalidated rectangles once: they
    // become whole-pixel rectangles that do not overlap, the window's
    // background is laid in them, and all drawing is clipped to them. A
    // view drawing more than it was asked (a fill of its whole frame, or of
    // rectangles it joined) cannot reach pixels the pass did not clear, and
    // a translucent fill is never laid twice over the same pixel.
    passRects = NSDisjointPixelRects(dirtyList.empty() ? std::vector<NSRect>{area} : dirtyList);
    dirtyList.clear();
    displays++;
    // Saving the state confines the clip to this pass; drawing outside a pass must not inherit it.
    CGContextSaveGState(context);
    CGContextClipToRects(context, passRects.data(), passRects.size());
    for (const NSRect& part : passRects) paintBackground(part);
    drawing = true;
    content->drawTree(context, area);
    drawing = false;
    CGContextRestoreGState(context);
    passRects.clear();
    // The area is noted first so that the flush sends just this part, joined with anything drawn
    // earlier and not yet shown.
    noteDrawn(area);
    flushWindow();
}

void NSWindow::display() {
    invalidate(CGRectMake(0, 0, frameRect.size.width, frameRect.size.height));
    displayIfNeeded();
}

void NSWindow::noteDrawn(NSRect windowRect) {
    NSRect area = NSIntersectionRect(windowRect,
                                     CGRectMake(0, 0, frameRect.size.width, frameRect.size.height));
    // Collects what was drawn into one bounding rectangle, so several drawings can share a flush.
    if (!NSIsEmptyRect(area))
        unflushed = NSUnionRect(unflushed, area);
}

void NSWindow::flushWindow() {
    NSRect area = unflushed;
    // An explicit flush with nothing noted sends the whole window; flushWindowIfNeeded() does
    // nothing in that case.
    if (NSIsEmptyRect(area))
        area = CGRectMake(0, 0, frameRect.size.width, frameRect.size.height);
    // Reset before the backend is called, so drawing noted during that call counts for the next
    // flush.
    unflushed = CGRectMake(0, 0, 0, 0);
    // Cairo may hold drawing back, so it has to finish before the surface's memory is read.
    cairo_surface_flush(surface);
    flushes++;
    NSGetWindowBackend()->windowFlushed(this, area);
}

void NSWindow::flushWindowIfNeeded() {
    if (!NSIsEmptyRect(unflushed))
        flushWindow();
}

uint32_t NSWindow::pixelAt(int x, int v) const {
    cairo_surface_flush(surface);
    int w = cairo_image_surface_get_width(surface);
    int h = cairo_image_surface_get_height(surface);
    // Outside the buffer the result is 0, the same value a fully transparent pixel has.
    if (x < 0 || v < 0 || x >= w || v >= h)
        return 0;
    // Rows are found by the stride, which may exceed the width in bytes. The value is cairo's
    // ARGB32 with colours multiplied by alpha, so half-transparent red reads 0x80800000.
    const unsigned char* row = cairo_image_surface_get_data(surface) +
                               size_t(v) * size_t(cairo_image_surface_get_stride(surface));
    return reinterpret_cast<const uint32_t*>(row)[x];
}

void NSModalPanel::keyDown(NSEvent* event) {
    // The keys handled here stop at the panel; all others go on through the base class.
    switch (event->keyCode()) {
        case kVK_Return:
        case kVK_ANSI_KeypadEnter:
            ok();
            return;
        case kVK_Escape:
            cancel();
            return;
        default:
            NSPanel::keyDown(event);
    }
}
