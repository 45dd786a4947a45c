/*
 * Turns presses and drags on a scroll bar into actions for its target, and draws the bar. Drawing,
 * hit testing and dragging share one geometry, worked out from the bounds, value and proportion on
 * demand. A press on an arrow or page area sends an action at once and then from a timer, leaving
 * the value to the target; a knob drag changes the value itself before sending. The part pressed
 * is stored before the action goes out. Mouse up, or the end of tracking, stops both kinds of
 * press.
 */
#include "appkit/nsscroller.h"

#include <algorithm>

#include "appkit/nsrunloop.h"
#include "appkit/nswindow.h"

namespace {

// Indexed by control size, from regular to mini; sizes past the last are read as mini.
const CGFloat kWidths[] = {15, 11, 9};

}  // namespace

// The timer's block holds a bare pointer to this scroller, so the timer must not outlive it.
NSScroller::~NSScroller() {
    stopRepeating();
}

CGFloat NSScroller::scrollerWidthForControlSize(NSUInteger controlSize) {
    return kWidths[std::min<NSUInteger>(controlSize, NSMiniControlSize)];
}

// Clamping keeps the knob inside its slot. No action is sent, so a target can call this while
// answering one.
void NSScroller::setFloatValue(float newValue, CGFloat newProportion) {
    value = std::clamp(newValue, 0.0f, 1.0f);
    proportion = std::clamp<CGFloat>(newProportion, 0, 1);
    setNeedsDisplay(true);
}

CGFloat NSScroller::length() const {
    return isVertical() ? bounds().size.height : bounds().size.width;
}

CGFloat NSScroller::thickness() const {
    return isVertical() ? bounds().size.width : bounds().size.height;
}

CGFloat NSScroller::arrowLength() const {
    // Arrows only where the slot keeps room for a knob as long as they are.
    CGFloat arrow = thickness();
    // A bar 15 thick needs a length of 45; at 44 it has no arrows and the slot takes the whole
    // length.
    return length() >= 3 * arrow ? arrow : 0;
}

void NSScroller::knobExtent(CGFloat& start, CGFloat& size) const {
    CGFloat arrow = arrowLength();
    CGFloat slot = std::max<CGFloat>(0, length() - 2 * arrow);
    // The knob is at least as long as the bar is thick, or fills a shorter slot; the inner min
    // keeps the lower bound from passing the upper. With length 200, thickness 15 and proportion
    // 0.25, the slot is 170 and the knob 42.5; value 0.5 starts it at 15 + 127.5 * 0.5 = 78.75.
    size = std::clamp<CGFloat>(slot * proportion, std::min(slot, thickness()), slot);
    start = arrow + (slot - size) * value;
}

NSRect NSScroller::alongAxis(CGFloat start, CGFloat size) const {
    NSRect b = bounds();
    if (isVertical())
        return CGRectMake(b.origin.x, b.origin.y + start, b.size.width, size);
    return CGRectMake(b.origin.x + start, b.origin.y, size, b.size.height);
}

NSRect NSScroller::rectForPart(NSScrollerPart part) const {
    CGFloat arrow = arrowLength();
    CGFloat knobStart = 0, knobSize = 0;
    knobExtent(knobStart, knobSize);
    // With everything in view (proportion 1) or the scroller disabled, the knob and page areas are
    // empty, so they neither draw nor take a press.
    bool usable = isEnabled() && proportion < 1;
    switch (part) {
        case NSScrollerDecrementLine:
            return alongAxis(0, arrow);
        case NSScrollerIncrementLine:
            return alongAxis(length() - arrow, arrow);
        case NSScrollerKnobSlot:
            return alongAxis(arrow, std::max<CGFloat>(0, length() - 2 * arrow));
        case NSScrollerKnob:
            return usable ? alongAxis(knobStart, knobSize) : alongAxis(0, 0);
        case NSScrollerDecrementPage:
            return usable ? alongAxis(arrow, knobStart - arrow) : alongAxis(0, 0);
        case NSScrollerIncrementPage:
            // Runs from the knob's end to the far arrow: in the example above, from 121.25 for
            // 63.75, ending at 185.
            return usable ? alongAxis(knobStart + knobSize, length() - arrow - knobStart - knobSize)
                          : alongAxis(0, 0);
        default:
            return alongAxis(0, 0);
    }
}

NSScrollerPart NSScroller::testPart(NSPoint point) const {
    if (!NSPointInRect(point, bounds()))
        return NSScrollerNoPart;
    // The slot is left out because it overlaps the knob and both page areas; it is the answer only
    // when none of these parts holds the point.
    for (NSScrollerPart part : {NSScrollerDecrementLine, NSScrollerIncrementLine, NSScrollerKnob,
                                NSScrollerDecrementPage, NSScrollerIncrementPage})
        if (NSPointInRect(point, rectForPart(part)))
            return part;
    return NSScrollerKnobSlot;
}

void NSScroller::mouseDown(NSEvent* event) {
    if (!isEnabled())
        return;
    NSPoint at = convertPointFromView(event->locationInWindow(), nullptr);
    NSScrollerPart part = testPart(at);
    if (part == NSScrollerNoPart || part == NSScrollerKnobSlot)
        return;
    hit = part;
    if (part == NSScrollerKnob) {
        CGFloat start = 0, size = 0;
        knobExtent(start, size);
        dragging = true;
        // Where on the knob it was taken: a press at 90 on a knob starting at 78.75 gives 11.25,
        // which keeps the knob from jumping to the pointer.
        grab = axisOf(at) - start;
    } else {
        pointer = at;
        // Started before the first action, so whatever ends the press during that action also
        // finds the timer to stop.
        startRepeating();
    }
    sendAction(action(), target());
}

void NSScroller::startRepeating() {
    // Keeps at most one timer alive.
    stopRepeating();
    repeater =
        NSTimer::timerWithTimeInterval(kRepeatInterval, true, [this](NSTimer*) { repeatPress(); });
    repeater->retain();
    // The first repeat has a delay of its own; later ones follow at the interval.
    repeater->setFireDate(NSDate::now() + kFirstRepeat);
    // Also while a modal panel runs (the open panel) and while the mouse is
    // tracked.
    NSRunLoop::currentRunLoop()->addTimer(repeater, NSRunLoopCommonModes);
}

void NSScroller::stopRepeating() {
    if (!repeater)
        return;
    NSTimer* timer = repeater;
    // Cleared first, so a nested call finds nothing left to release.
    repeater = nullptr;
    timer->invalidate();
    timer->release();
}

void NSScroller::repeatPress() {
    // A scroller disabled while held ends its press (the window ends it
    // when its tracking ends, mouseTrackingEnded).
    if (!isEnabled() || !window() || !window()->isVisible()) {
        stopRepeating();
        return;
    }
    // Only while the pointer is on the part pressed: the page press stops
    // where the knob reaches the pointer, and goes on when the pointer moves
    // on beyond it.
    if (testPart(pointer) != hit)
        return;
    sendAction(action(), target());
}

void NSScroller::mouseDragged(NSEvent* event) {
    NSPoint at = convertPointFromView(event->locationInWindow(), nullptr);
    // Lets a held arrow or page press follow the pointer, which the next repeat tests.
    if (repeater)
        pointer = at;
    if (!dragging)
        return;
    CGFloat start = 0, size = 0;
    knobExtent(start, size);
    CGFloat arrow = arrowLength();
    CGFloat travel = length() - 2 * arrow - size;
    // A knob that fills its slot cannot move, and the division below needs a positive travel.
    if (travel <= 0)
        return;
    // With the knob above, a pointer at 110 gives (110 - 11.25 - 15) / 127.5, about 0.66.
    float next = float(std::clamp<CGFloat>((axisOf(at) - grab - arrow) / travel, 0, 1));
    // A pointer moving on past either end sends no further actions.
    if (next == value)
        return;
    value = next;
    setNeedsDisplay(true);
    hit = NSScrollerKnob;
    sendAction(action(), target());
}

void NSScroller::mouseUp(NSEvent*) {
    mouseTrackingEnded();
}

void NSScroller::mouseTrackingEnded() {
    dragging = false;
    stopRepeating();
}

void NSScroller::drawRect(NSRect) {
    NSGraphicsContext* current = NSGraphicsContext::currentContext();
    CGContextRef context = current ? current->graphicsPort() : nullptr;
    if (!context)
        return;
    CGContextSaveGState(context);
    NSRect b = bounds();
    CGContextSetRGBFillColor(context, 0.92, 0.92, 0.92, 1);
    CGContextFillRect(context, b);
    CGContextSetRGBStrokeColor(context, 0.75, 0.75, 0.75, 1);
    CGContextSetLineWidth(context, 1);
    // The half-unit inset keeps the line, 1 wide, wholly inside the bounds.
    CGContextStrokeRect(context, NSInsetRect(b, 0.5, 0.5));
    // The arrows: a small triangle pointing outwards at each end.
    CGFloat arrow = arrowLength();
    if (arrow > 0) {
        CGFloat ink = isEnabled() ? 0.35 : 0.7;
        CGContextSetRGBFillColor(context, ink, ink, ink, 1);
        for (NSScrollerPart part : {NSScrollerDecrementLine, NSScrollerIncrementLine}) {
            NSRect r = rectForPart(part);
            CGFloat cx = r.origin.x + r.size.width / 2, cy = r.origin.y + r.size.height / 2;
            CGFloat s = arrow * 0.25;
            bool back = part == NSScrollerDecrementLine;
            CGContextBeginPath(context);
            if (isVertical()) {
                // The tip lies towards the bar's start for the decrement arrow and towards its end
                // for the other.
                CGFloat tip = back ? cy - s : cy + s, base = back ? cy + s : cy - s;
                CGContextMoveToPoint(context, cx, tip);
                CGContextAddLineToPoint(context, cx - s, base);
                CGContextAddLineToPoint(context, cx + s, base);
            } else {
                CGFloat tip = back ? cx - s : cx + s, base = back ? cx + s : cx - s;
                CGContextMoveToPoint(context, tip, cy);
                CGContextAddLineToPoint(context, base, cy - s);
                CGContextAddLineToPoint(context, base, cy + s);
            }
            CGContextClosePath(context);
            CGContextFillPath(context);
        }
    }
    NSRect knob = rectForPart(NSScrollerKnob);
    // Empty when disabled or when everything is in view; only the slot and arrows then show.
    if (!NSIsEmptyRect(knob)) {
        NSAddRoundedRect(context, NSInsetRect(knob, 2, 2), thickness() / 2);
        CGContextSetRGBFillColor(context, 0.52, 0.52, 0.52, 1);
        CGContextFillPath(context);
    }
    CGContextRestoreGState(context);
}
