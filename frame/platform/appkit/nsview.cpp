/*
 * Implements the view tree: geometry, ownership, resizing, invalidation, drawing and hit testing.
 * Conversions rest on toWindow, which folds the chain of superviews into an offset and a y
 * direction. Changes mark window rectangles dirty through setNeedsDisplayInRect, and drawTree
 * later paints a view before its children, clipped to the area asked for. Drawing outside that
 * pass must be bracketed by lockFocusIfCanDraw and unlockFocus. A superview holds a reference on
 * each child, while the child's pointer back is not retained.
 */
#include "appkit/nsview.h"

#include <algorithm>

#include "appkit/nstooltipwindow.h"
#include "appkit/nstrackingarea.h"
#include "appkit/nswindow.h"

NSRect NSIntersectionRect(NSRect a, NSRect b) {
    double l = std::max(a.origin.x, b.origin.x);
    double r = std::min(a.origin.x + a.size.width, b.origin.x + b.size.width);
    double t = std::max(a.origin.y, b.origin.y);
    double u = std::min(a.origin.y + a.size.height, b.origin.y + b.size.height);
    // Rectangles that only touch do not intersect: spans 0 to 10 and 10 to 20 give the zero
    // rectangle, whose origin means nothing.
    if (r <= l || u <= t)
        return CGRectMake(0, 0, 0, 0);
    return CGRectMake(l, t, r - l, u - t);
}

bool NSIsEmptyRect(NSRect r) {
    return r.size.width <= 0 || r.size.height <= 0;
}

NSRect NSUnionRect(NSRect a, NSRect b) {
    // An empty rectangle adds nothing; otherwise a zero rectangle would stretch the union to the
    // origin.
    if (NSIsEmptyRect(a))
        return b;
    if (NSIsEmptyRect(b))
        return a;
    double l = std::min(a.origin.x, b.origin.x);
    double r = std::max(a.origin.x + a.size.width, b.origin.x + b.size.width);
    double t = std::min(a.origin.y, b.origin.y);
    double u = std::max(a.origin.y + a.size.height, b.origin.y + b.size.height);
    return CGRectMake(l, t, r - l, u - t);
}

bool NSPointInRect(NSPoint p, NSRect r) {
    // The low edges belong to the rectangle and the high edges do not, so a point on the border of
    // two adjacent rectangles is in just one of them.
    return p.x >= r.origin.x && p.x < r.origin.x + r.size.width && p.y >= r.origin.y &&
           p.y < r.origin.y + r.size.height;
}

bool NSIntersectsRect(NSRect a, NSRect b) {
    return !NSIsEmptyRect(NSIntersectionRect(a, b));
}

bool NSEqualRects(NSRect a, NSRect b) {
    return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
           a.size.height == b.size.height;
}

NSRect NSInsetRect(NSRect r, CGFloat dx, CGFloat dy) {
    return CGRectMake(r.origin.x + dx, r.origin.y + dy, r.size.width - 2 * dx,
                      r.size.height - 2 * dy);
}

namespace {
// currentContext returns a pointer into this vector, so it must not be kept across a push, which
// may move the elements.
std::vector<NSGraphicsContext>& focusStack() {
    static std::vector<NSGraphicsContext> stack;
    return stack;
}
}  // namespace

NSGraphicsContext* NSGraphicsContext::currentContext() {
    return focusStack().empty() ? nullptr : &focusStack().back();
}

void NSGraphicsContext::push(CGContextRef port, NSWindow* window) {
    NSGraphicsContext context;
    context.port = port;
    context.window = window;
    focusStack().push_back(context);
}

void NSGraphicsContext::pop() {
    if (!focusStack().empty())
        focusStack().pop_back();
}

void NSGraphicsContext::flushGraphics() {
    NSSend(window, &NSWindow::flushWindow);
}

void NSRectFill(NSRect rect) {
    if (NSGraphicsContext* context = NSGraphicsContext::currentContext())
        CGContextFillRect(context->graphicsPort(), rect);
}

NSView::NSView(NSRect frame) : frameRect(frame) {}

NSView::~NSView() {
    // The tooltip's owner is a plain pointer and would dangle once this view is gone.
    if (NSToolTipWindow::ownerView() == this)
        NSToolTipWindow::hideToolTip();
    for (NSTrackingArea* area : areas) area->release();
    for (NSView* child : children) {
        // A child that someone else retains outlives this view, so its links back are cut before
        // the release.
        child->parent = nullptr;
        child->setNextResponder(nullptr);
        child->release();
    }
}

NSRect NSView::bounds() const {
    return {boundsOrigin, frameRect.size};
}

void NSView::setFrame(NSRect frame) {
    NSRect old = frameRect;
    // The old area is marked in the superview before the frame changes, because the view may no
    // longer cover it afterwards; the new area is marked below.
    if (owner && parent)
        parent->setNeedsDisplayInRect(old);
    frameRect = frame;
    if (autoresizesSubviews &&
        (old.size.width != frame.size.width || old.size.height != frame.size.height))
        resizeSubviewsWithOldSize(old.size);
    setNeedsDisplay(true);
    if (postsFrameChanges && !NSEqualRects(old, frame)) {
        // Iterates over a copy, so an observer may add or remove observers during the call.
        auto list = frameObservers;
        for (auto& observer : list) observer("NSViewFrameDidChangeNotification", this);
    }
}

NSInteger NSView::addToolTipRect(NSRect rect, const std::string& text) {
    tips.push_back({rect, text});
    // Tags start at 1 and follow the order of adding, which lets 0 stand for no rectangle.
    // findRect derives the same numbers.
    return NSInteger(tips.size());
}

void NSView::removeAllToolTips() {
    tips.clear();
    if (NSToolTipWindow::ownerView() == this)
        NSToolTipWindow::hideToolTip();
}

void NSView::displayIfNeededInRect(NSRect rect) {
    if (owner && NSIntersectsRect(owner->dirtyRect(), convertRectToView(rect, nullptr)))
        owner->displayIfNeeded();
}

void NSView::scrollRectBy(NSRect rect, NSSize delta) {
    if (!canDraw() || (delta.width == 0 && delta.height == 0))
        return;
    // In window coordinates (y up), then in the buffer's rows (y down).
    NSRect from = NSIntersectionRect(convertRectToView(rect, nullptr),
                                     convertRectToView(visibleRect(), nullptr));
    // Converting both the start and the moved point turns the delta into window directions: in a
    // view whose y runs down, a delta of 10 in height becomes a dy of -10.
    NSPoint moved =
        convertPointToView({rect.origin.x + delta.width, rect.origin.y + delta.height}, nullptr);
    NSPoint origin = convertPointToView(rect.origin, nullptr);
    double dx = moved.x - origin.x, dy = moved.y - origin.y;
    cairo_surface_t* surface = owner->buffer();
    cairo_surface_flush(surface);
    double height = cairo_image_surface_get_height(surface);
    // Pixels that would land outside the visible part are dropped.
    NSRect to = NSIntersectionRect(
        CGRectMake(from.origin.x + dx, from.origin.y + dy, from.size.width, from.size.height),
        convertRectToView(visibleRect(), nullptr));
    if (NSIsEmptyRect(to))
        return;
    // Copied through a snapshot, since source and target overlap.
    cairo_surface_t* copy = cairo_surface_create_similar_image(
        surface, CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(surface), int(height));
    cairo_t* cr = cairo_create(copy);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cr = cairo_create(surface);
    // Window y counts up and buffer rows count down: in a buffer 200 high, a target at y 50 with
    // height 30 starts at row 120.
    cairo_rectangle(cr, to.origin.x, height - to.origin.y - to.size.height, to.size.width,
                    to.size.height);
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // The snapshot is shifted by the move, with dy negated for the same reason, and the source
    // operator replaces the old pixels instead of blending over them.
    cairo_set_source_surface(cr, copy, dx, -dy);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(copy);
    cairo_surface_mark_dirty(surface);
    // The moved pixels reach the screen with the window's next flush.
    owner->noteDrawn(to);
}

void NSView::removeFromSuperviewWithoutNeedingDisplay() {
    if (!parent)
        return;
    NSView* from = parent;
    // The window is told while the view still has its superview and its window.
    if (owner)
        owner->viewLeaving(this);
    std::erase(from->children, this);
    parent = nullptr;
    setNextResponder(nullptr);
    setWindow(nullptr);
    // Gives back the reference taken in addSubview. It comes last because it may destroy this
    // view.
    release();
}

void NSView::setFrameOrigin(NSPoint origin) {
    setFrame({origin, frameRect.size});
}

void NSView::setFrameSize(NSSize size) {
    setFrame({frameRect.origin, size});
}

void NSView::setBoundsOrigin(NSPoint origin) {
    boundsOrigin = origin;
    setNeedsDisplay(true);
}

void NSView::setHidden(bool hide) {
    if (hide == hidden)
        return;
    // Marked before the flag is set, since setNeedsDisplayInRect ignores a hidden view.
    if (hide)
        setNeedsDisplay(true);
    hidden = hide;
    if (!hide)
        setNeedsDisplay(true);
}

void NSView::resizeSubviewsWithOldSize(NSSize oldSize) {
    for (NSView* child : children) child->resizeWithOldSuperviewSize(oldSize);
}

// Springs and struts: the change of the superview's size is shared among
// the flexible parts of each axis.
void NSView::resizeWithOldSuperviewSize(NSSize oldSize) {
    if (!parent || autoresizing == NSViewNotSizable)
        return;
    NSSize now = parent->frameRect.size;
    NSRect f = frameRect;
    // Each flexible part gets an equal share: when the superview widens by 30 and both the width
    // and the right margin are flexible, the view grows by 15 and its origin stays. With no
    // flexible part the axis is left alone.
    auto share = [](double delta, double& low, double& size, bool lowFlex, bool sizeFlex,
                    bool highFlex) {
        int parts = int(lowFlex) + int(sizeFlex) + int(highFlex);
        if (parts == 0)
            return;
        double each = delta / parts;
        if (lowFlex)
            low += each;
        if (sizeFlex)
            size += each;
    };
    share(now.width - oldSize.width, f.origin.x, f.size.width, autoresizing & NSViewMinXMargin,
          autoresizing & NSViewWidthSizable, autoresizing & NSViewMaxXMargin);
    // In a flipped superview the bottom margin is at the high end.
    bool flipped = parent->isFlipped();
    bool lowY = flipped ? (autoresizing & NSViewMaxYMargin) : (autoresizing & NSViewMinYMargin);
    bool highY = flipped ? (autoresizing & NSViewMinYMargin) : (autoresizing & NSViewMaxYMargin);
    share(now.height - oldSize.height, f.origin.y, f.size.height, lowY,
          autoresizing & NSViewHeightSizable, highY);
    // A superview that shrinks a lot could push the size below zero.
    if (f.size.width < 0)
        f.size.width = 0;
    if (f.size.height < 0)
        f.size.height = 0;
    setFrame(f);
}

void NSView::addSubview(NSView* view) {
    if (!view || view == this)
        return;
    // Retained first, because removeFromSuperview releases the old superview's reference, which
    // may be the last one.
    view->retain();
    view->removeFromSuperview();
    children.push_back(view);
    view->parent = this;
    view->setNextResponder(this);
    // Set after the parent, so that viewDidMoveToWindow already sees the new superview.
    view->setWindow(owner);
    view->setNeedsDisplay(true);
}

void NSView::removeFromSuperview() {
    if (!parent)
        return;
    // Has to happen while the view is still in its window, as there is nothing to invalidate
    // afterwards.
    setNeedsDisplay(true);
    removeFromSuperviewWithoutNeedingDisplay();
}

void NSView::setWindow(NSWindow* window) {
    if (owner == window)
        return;
    owner = window;
    // The whole subtree gets the window, and children hear of the move before their superview
    // does.
    for (NSView* child : children) child->setWindow(window);
    viewDidMoveToWindow();
}

// The result maps a point to the window as x + dx and sy * y + dy, with sy either 1 or -1. The
// window itself counts as not flipped.
void NSView::toWindow(double& dx, double& dy, double& sy) const {
    // Own coordinates to the superview's: x moves by the frame origin less
    // the bounds origin; y keeps its direction when both agree on flipping,
    // and turns within the frame when they do not.
    dx = 0;
    dy = 0;
    sy = 1;
    for (const NSView* v = this; v; v = v->parent) {
        bool parentFlipped = v->parent ? v->parent->isFlipped() : false;
        double ox = v->frameRect.origin.x - v->boundsOrigin.x;
        double a, b;
        if (v->isFlipped() == parentFlipped) {
            a = 1;
            b = v->frameRect.origin.y - v->boundsOrigin.y;
        } else {
            a = -1;
            // A flipped view at y 20 with height 100 and a zero bounds origin in an unflipped
            // superview gets b = 120, so its own y of 10 lies at 110 in the superview.
            b = v->frameRect.origin.y + v->frameRect.size.height + v->boundsOrigin.y;
        }
        // compose: y_parent = a * (sy * y + dy) + b
        dx += ox;
        dy = a * dy + b;
        sy = a * sy;
    }
}

// Goes by way of window coordinates, which a null view stands for. For two views the result makes
// sense only when both hang in the same tree.
NSPoint NSView::convertPointToView(NSPoint p, const NSView* view) const {
    double dx, dy, sy;
    toWindow(dx, dy, sy);
    NSPoint w{p.x + dx, sy * p.y + dy};
    return view ? view->convertPointFromView(w, nullptr) : w;
}

NSPoint NSView::convertPointFromView(NSPoint p, const NSView* view) const {
    if (view)
        p = view->convertPointToView(p, nullptr);
    double dx, dy, sy;
    toWindow(dx, dy, sy);
    return {p.x - dx, (p.y - dy) / sy};
}

NSRect NSView::convertRectToView(NSRect r, const NSView* view) const {
    // Flipping can swap which corner is the lower one, hence the minimum and the absolute size: y
    // 10 to 30 in a flipped view 100 high, placed at the window's origin, becomes 90 and 70, so
    // origin 70 and height 20.
    NSPoint a = convertPointToView(r.origin, view);
    NSPoint b = convertPointToView({r.origin.x + r.size.width, r.origin.y + r.size.height}, view);
    return CGRectMake(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x),
                      std::abs(b.y - a.y));
}

NSRect NSView::convertRectFromView(NSRect r, const NSView* view) const {
    NSPoint a = convertPointFromView(r.origin, view);
    NSPoint b = convertPointFromView({r.origin.x + r.size.width, r.origin.y + r.size.height}, view);
    return CGRectMake(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x),
                      std::abs(b.y - a.y));
}

NSRect NSView::visibleRect() const {
    NSRect visible = bounds();
    // Clipped by the bounds of each superview in turn, in own coordinates. Hidden flags play no
    // part here; canDraw looks at those.
    for (const NSView* v = parent; v; v = v->parent)
        visible = NSIntersectionRect(visible, convertRectFromView(v->bounds(), v));
    return visible;
}

void NSView::setNeedsDisplay(bool flag) {
    if (flag)
        setNeedsDisplayInRect(bounds());
}

void NSView::setNeedsDisplayInRect(NSRect rect) {
    if (!owner || hidden)
        return;
    owner->invalidate(
        NSIntersectionRect(convertRectToView(NSIntersectionRect(rect, visibleRect()), nullptr),
                           convertRectToView(visibleRect(), nullptr)));
}

bool NSView::needsDisplay() const {
    return owner && !NSIsEmptyRect(NSIntersectionRect(owner->dirtyRect(),
                                                      convertRectToView(visibleRect(), nullptr)));
}

void NSView::display() {
    setNeedsDisplay(true);
    displayIfNeeded();
}

void NSView::displayIfNeeded() {
    NSSend(owner, &NSWindow::displayIfNeeded);
}

bool NSView::canDraw() const {
    if (!owner || !owner->graphicsContext() || hidden)
        return false;
    // A view is not drawn either when one of its superviews is hidden, though its own flag stays
    // off.
    for (const NSView* v = parent; v; v = v->parent)
        if (v->hidden)
            return false;
    return true;
}

bool NSView::lockFocusIfCanDraw() {
    if (!canDraw())
        return false;
    CGContextRef context = owner->graphicsContext();
    // On success the saved state, the focus depth and the pushed context stay in place until
    // unlockFocus undoes them, so the caller must pair the calls. After a false result there is
    // nothing to undo.
    CGContextSaveGState(context);
    double dx, dy, sy;
    toWindow(dx, dy, sy);
    // Lets the view draw in its own coordinates, with sy turning the y axis when needed.
    CGContextConcatCTM(context, CGAffineTransformMake(1, 0, 0, sy, dx, dy));
    CGContextClipToRect(context, visibleRect());
    focusDepth++;
    NSGraphicsContext::push(context, owner);
    return true;
}

void NSView::unlockFocus() {
    if (focusDepth == 0 || !owner)
        return;
    focusDepth--;
    // What the view may have drawn waits for the window's next flush.
    owner->noteDrawn(convertRectToView(visibleRect(), nullptr));
    NSGraphicsContext::pop();
    CGContextRestoreGState(owner->graphicsContext());
}

NSView* NSView::hitTest(NSPoint pointInSuperview) {
    if (hidden)
        return nullptr;
    // The point comes in the superview's coordinates; a view without a superview takes window
    // coordinates.
    NSPoint local = parent ? convertPointFromView(pointInSuperview, parent)
                           : convertPointFromView(pointInSuperview, nullptr);
    if (!NSPointInRect(local, bounds()))
        return nullptr;
    NSPoint inSelf = convertPointToView(local, nullptr);
    // Later children are drawn over earlier ones, so the search runs backwards to hit the topmost
    // first. forChild ends up in this view's coordinates, which is what a child expects.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        NSView* child = *it;
        NSPoint forChild = convertPointFromView(inSelf, nullptr);
        if (NSView* hit = child->hitTest(forChild))
            return hit;
    }
    return this;
}

std::vector<NSRect> NSView::getRectsBeingDrawn() const {
    std::vector<NSRect> rects;
    if (!owner)
        return rects;
    NSRect visible = visibleRect();
    for (const NSRect& windowRect : owner->dirtyRects()) {
        // Dirty rectangles are kept in window coordinates; those that miss the visible part are
        // left out, so the list can be empty.
        NSRect mine = NSIntersectionRect(convertRectFromView(windowRect, nullptr), visible);
        if (!NSIsEmptyRect(mine))
            rects.push_back(mine);
    }
    return rects;
}

void NSView::drawTree(CGContextRef context, NSRect area) {
    if (hidden)
        return;
    // The area is in window coordinates, and a subtree is skipped when its view shows nothing of
    // it.
    NSRect mine = NSIntersectionRect(area, convertRectToView(visibleRect(), nullptr));
    if (NSIsEmptyRect(mine))
        return;
    CGContextSaveGState(context);
    double dx, dy, sy;
    toWindow(dx, dy, sy);
    CGContextConcatCTM(context, CGAffineTransformMake(1, 0, 0, sy, dx, dy));
    NSRect local = convertRectFromView(mine, nullptr);
    CGContextClipToRect(context, local);
    focusDepth++;
    NSGraphicsContext::push(context, owner);
    drawRect(local);
    NSGraphicsContext::pop();
    focusDepth--;
    // Restored before the children draw, because each child applies its full transform to the
    // window and would otherwise add it to this one.
    CGContextRestoreGState(context);
    // Children get the reduced area, and their order in the list decides who lies on top.
    for (NSView* child : children) child->drawTree(context, mine);
}

void NSView::addTrackingArea(NSTrackingArea* area) {
    // A second add of the same area is ignored, so there is exactly one reference to release on
    // removal or in the destructor.
    if (!area || std::find(areas.begin(), areas.end(), area) != areas.end())
        return;
    area->retain();
    areas.push_back(area);
}

void NSView::removeTrackingArea(NSTrackingArea* area) {
    auto found = std::find(areas.begin(), areas.end(), area);
    if (found == areas.end())
        return;
    // Taken out of the list before the release, which may destroy the area.
    areas.erase(found);
    area->release();
}
