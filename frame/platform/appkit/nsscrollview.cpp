/*
 * The clip view's bounds origin is the one scroll position here, and the scrollers only mirror it.
 * The wheel and the scrollers' action work out a new origin and hand it to scrollToPoint, which
 * clamps it, stores it and has the scroll view write it back into the scrollers. Layout changes
 * and the document's frame observer enter at reflectScrolledClipView, which clamps the origin
 * again before updating the knobs. The subview tree keeps the clip view and scrollers alive, so
 * the pointers held here are not owning ones.
 */
#include "appkit/nsscrollview.h"

#include <algorithm>

#include "appkit/nsscroller.h"

// --- NSClipView ----------------------------------------------------------------------

NSView* NSClipView::documentView() const {
    return subviews().empty() ? nullptr : subviews().front();
}

// A document 500 high in a clip view 200 high gives a maxY of 300, so a proposed y of 350 becomes
// 300 and -20 becomes 0. With no document the whole equals what is shown, and the origin can only
// be 0, 0.
NSPoint NSClipView::constrainScrollPoint(NSPoint proposed) const {
    NSView* document = documentView();
    NSSize shown = frame().size;
    NSSize whole = document ? document->frame().size : shown;
    // The floor of 0 matters when the document is smaller than the clip view: std::clamp needs an
    // upper bound that is not below the lower.
    CGFloat maxX = std::max<CGFloat>(0, whole.width - shown.width);
    CGFloat maxY = std::max<CGFloat>(0, whole.height - shown.height);
    return {std::clamp<CGFloat>(proposed.x, 0, maxX), std::clamp<CGFloat>(proposed.y, 0, maxY)};
}

// An origin that clamps to the present one returns early, so callers that must refresh the
// scrollers regardless call reflectScrolledClipView themselves.
void NSClipView::scrollToPoint(NSPoint point) {
    NSPoint constrained = constrainScrollPoint(point);
    NSPoint now = bounds().origin;
    if (constrained.x == now.x && constrained.y == now.y)
        return;
    setBoundsOrigin(constrained);
    if (auto* scroll = dynamic_cast<NSScrollView*>(superview()))
        scroll->reflectScrolledClipView();
}

// --- NSScrollView --------------------------------------------------------------------

NSScrollView::NSScrollView(NSRect frame)
    : NSView(frame),
      clip(new NSClipView(CGRectMake(0, 0, frame.size.width, frame.size.height))),
      self(std::make_shared<NSScrollView*>(this)) {
    addSubview(clip);
    clip->release();  // the tree holds it
}

// Observers left on documents share the cell, not the view, so after this they read null instead
// of a dangling pointer.
NSScrollView::~NSScrollView() {
    *self = nullptr;
}

// The 15 by 15 frame is a placeholder until tile runs. The release gives up the creating
// reference, so the returned pointer is good only while the scroller stays a subview.
NSScroller* NSScrollView::makeScroller() {
    auto* scroller = new NSScroller(CGRectMake(0, 0, 15, 15));
    scroller->setTarget(this);
    scroller->setAction("scrollerAction:");
    addSubview(scroller);
    scroller->release();
    return scroller;
}

// Takes the member by reference so that it becomes null, which tile and the has... methods read as
// no scroller. The target goes first, so a scroller still held elsewhere cannot send to this view.
void NSScrollView::dropScroller(NSScroller*& scroller) {
    if (!scroller)
        return;
    scroller->setTarget(nullptr);
    scroller->removeFromSuperview();
    scroller = nullptr;
}

void NSScrollView::setHasVerticalScroller(bool on) {
    if (on && !vertical)
        vertical = makeScroller();
    else if (!on)
        dropScroller(vertical);
    // Runs even when the scroller was already there, which picks up a changed control size.
    tile();
}

void NSScrollView::setHasHorizontalScroller(bool on) {
    if (on && !horizontal)
        horizontal = makeScroller();
    else if (!on)
        dropScroller(horizontal);
    tile();
}

void NSScrollView::setBorderType(NSBorderType type) {
    border = type;
    tile();
}

void NSScrollView::observe(NSView* document) {
    std::shared_ptr<NSScrollView*> alive = self;
    document->frameObservers.push_back([alive](const char*, NSView*) {
        if (NSScrollView* view = *alive)
            view->reflectScrolledClipView();
    });
}

// Setting the same view again returns before anything is touched, which keeps the scroll position
// and avoids a second observer on it.
void NSScrollView::setDocumentView(NSView* view) {
    if (NSView* old = clip->documentView()) {
        if (old == view)
            return;
        old->removeFromSuperview();
    }
    clip->setBoundsOrigin({0, 0});
    if (view) {
        clip->addSubview(view);
        observe(view);
    }
    reflectScrolledClipView();
}

// For a bordered view of 200 by 100 with a regular vertical scroller (15), the clip view gets 200
// - 2 - 15 = 183 by 98 and the scroller starts at x 184. With both scrollers the corner where they
// would meet is left to neither.
void NSScrollView::tile() {
    NSSize size = frame().size;
    CGFloat inset = border == NSNoBorder ? 0 : 1;
    CGFloat vw = vertical ? NSScroller::scrollerWidthForControlSize(vertical->controlSize()) : 0;
    CGFloat hh =
        horizontal ? NSScroller::scrollerWidthForControlSize(horizontal->controlSize()) : 0;
    CGFloat width = std::max<CGFloat>(0, size.width - 2 * inset - vw);
    CGFloat height = std::max<CGFloat>(0, size.height - 2 * inset - hh);
    clip->setFrame(CGRectMake(inset, inset, width, height));
    if (vertical)
        vertical->setFrame(CGRectMake(inset + width, inset, vw, height));
    if (horizontal)
        horizontal->setFrame(CGRectMake(inset, inset + height, width, hh));
    // The clip view's new size changes both the furthest origin and the knob proportions.
    reflectScrolledClipView();
}

void NSScrollView::resizeSubviewsWithOldSize(NSSize) {
    tile();
}

void NSScrollView::reflectScrolledClipView() {
    // A document that shrank leaves the origin within it.
    NSPoint origin = clip->bounds().origin;
    NSPoint constrained = clip->constrainScrollPoint(origin);
    // Sets the origin directly because scrollToPoint would call back into this method.
    if (constrained.x != origin.x || constrained.y != origin.y)
        clip->setBoundsOrigin(constrained);
    NSView* document = clip->documentView();
    NSSize shown = clip->frame().size;
    NSSize whole = document ? document->frame().size : shown;
    auto reflect = [](NSScroller* scroller, CGFloat at, CGFloat visible, CGFloat total) {
        if (!scroller)
            return;
        CGFloat range = total - visible;
        bool scrolls = range > 0;
        scroller->setEnabled(scrolls);
        // With 200 of 500 points shown at origin 150, the range is 300, the value 0.5 and the
        // proportion 0.4. Without a range the division is skipped and the knob fills the slot.
        scroller->setFloatValue(scrolls ? float(at / range) : 0, scrolls ? visible / total : 1);
    };
    reflect(vertical, constrained.y, shown.height, whole.height);
    reflect(horizontal, constrained.x, shown.width, whole.width);
}

void NSScrollView::scrollerAction(NSScroller* scroller) {
    bool isVertical = scroller == vertical;
    NSView* document = clip->documentView();
    if (!document)
        return;
    NSPoint origin = clip->bounds().origin;
    // A reference into origin, so the switch moves one axis and leaves the other as it was.
    CGFloat& at = isVertical ? origin.y : origin.x;
    CGFloat shown = isVertical ? clip->frame().size.height : clip->frame().size.width;
    CGFloat total = isVertical ? document->frame().size.height : document->frame().size.width;
    switch (scroller->hitPart()) {
        case NSScrollerDecrementLine:
            at -= kLineScroll;
            break;
        case NSScrollerIncrementLine:
            at += kLineScroll;
            break;
        case NSScrollerDecrementPage:
            // A page keeps one line of overlap: 200 points shown move by 188. The lower bound
            // keeps a tiny clip view moving by at least a line.
            at -= std::max<CGFloat>(kLineScroll, shown - kLineScroll);
            break;
        case NSScrollerIncrementPage:
            at += std::max<CGFloat>(kLineScroll, shown - kLineScroll);
            break;
        case NSScrollerKnob:
        case NSScrollerKnobSlot:
            // The inverse of the value set in reflectScrolledClipView: 0.5 of a range of 300 gives
            // 150.
            at = scroller->floatValue() * std::max<CGFloat>(0, total - shown);
            break;
        default:
            return;
    }
    clip->scrollToPoint(origin);
    // Needed when scrollToPoint returned early: it brings the scroller's own value back in step
    // with the origin.
    reflectScrolledClipView();
}

// A positive delta lowers the origin; a deltaY of 1 moves it by 36 points.
void NSScrollView::scrollWheel(NSEvent* event) {
    NSPoint origin = clip->bounds().origin;
    origin.x -= event->deltaX() * 3 * kLineScroll;
    origin.y -= event->deltaY() * 3 * kLineScroll;
    clip->scrollToPoint(origin);
}

bool NSScrollView::respondsToSelector(SEL action) const {
    return NSEqualSelectors(action, "scrollerAction:");
}

// The action counts as handled for any NSScroller, but only this view's own two move the document.
bool NSScrollView::tryToPerform(SEL action, NSObject* sender) {
    auto* scroller = dynamic_cast<NSScroller*>(sender);
    if (!NSEqualSelectors(action, "scrollerAction:") || !scroller)
        return false;
    if (scroller == vertical || scroller == horizontal)
        scrollerAction(scroller);
    return true;
}

void NSScrollView::drawRect(NSRect) {
    if (border == NSNoBorder)
        return;
    NSGraphicsContext* current = NSGraphicsContext::currentContext();
    CGContextRef context = current ? current->graphicsPort() : nullptr;
    if (!context)
        return;
    NSRect all = bounds();
    CGContextSetRGBStrokeColor(context, border == NSLineBorder ? 0 : 0.5,
                               border == NSLineBorder ? 0 : 0.5, border == NSLineBorder ? 0 : 0.5,
                               1);
    CGContextSetLineWidth(context, 1);
    // The half-point inset keeps the one-point stroke wholly inside the bounds, in the strip that
    // tile leaves around the clip view.
    CGContextStrokeRect(context, CGRectMake(all.origin.x + 0.5, all.origin.y + 0.5,
                                            all.size.width - 1, all.size.height - 1));
}
