/*
 * Keeps a value between a minimum and a maximum and translates it to and from a knob position.
 * Mouse and key events lead to userSets, which clamps, stores, redraws and sends the action; the
 * program's setters go through setDoubleValue, which sends nothing. valueAtPoint and knobRect are
 * inverses and must use the same travel, the width less one knob.
 */
#include "appkit/nsslider.h"

#include <algorithm>
#include <cmath>

#include "appkit/nswindow.h"

// The focus ring is part of drawRect, so a change of focus needs a redraw.
bool NSSlider::becomeFirstResponder() {
    setNeedsDisplay(true);
    return true;
}

bool NSSlider::resignFirstResponder() {
    setNeedsDisplay(true);
    return true;
}

// A minimum above the maximum pulls the maximum up with it, which keeps the range valid for
// std::clamp. From 0 to 1, a minimum of 5 leaves minimum, maximum and value all at 5.
void NSSlider::setMinValue(double value) {
    minimum = value;
    maximum = std::max(maximum, minimum);
    setDoubleValue(current);
}

// The mirror case: a maximum below the minimum pulls the minimum down.
void NSSlider::setMaxValue(double value) {
    maximum = value;
    minimum = std::min(minimum, maximum);
    setDoubleValue(current);
}

void NSSlider::setDoubleValue(double value) {
    double kept = std::clamp(value, minimum, maximum);
    if (kept == current)
        return;
    current = kept;
    setNeedsDisplay(true);
}

int NSSlider::intValue() const {
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    return int(std::lround(current));
}

// A negative step counts as unset, like 0; the default range of 0 to 1 then gives 0.01.
double NSSlider::keyIncrement() const {
    return keyStep > 0 ? keyStep : (maximum - minimum) / 100;
}

// Half a knob is taken off so that the knob's centre lands under the pointer. In a width of 116
// the travel is 100, and x 58 gives 50 along it, the middle of the range. Without travel or range
// the minimum is returned, which avoids dividing by zero.
double NSSlider::valueAtPoint(NSPoint point) const {
    NSRect b = bounds();
    CGFloat travel = b.size.width - kKnobSize;
    if (travel <= 0 || maximum <= minimum)
        return minimum;
    CGFloat along = std::clamp<CGFloat>(point.x - b.origin.x - kKnobSize / 2, 0, travel);
    return minimum + (maximum - minimum) * along / travel;
}

NSRect NSSlider::knobRect() const {
    NSRect b = bounds();
    CGFloat travel = std::max<CGFloat>(0, b.size.width - kKnobSize);
    // An empty range puts the knob at the left end instead of dividing by zero.
    CGFloat share = maximum > minimum ? (current - minimum) / (maximum - minimum) : 0;
    return NSRect{{b.origin.x + travel * share, b.origin.y + (b.size.height - kKnobSize) / 2},
                  {kKnobSize, kKnobSize}};
}

bool NSSlider::hasFocus() const {
    return window() && window()->firstResponder() == this;
}

// Nothing is sent when the clamped value is unchanged, as with an arrow key at the end of the
// range. The action goes last, so its target already reads the new value.
void NSSlider::userSets(double value) {
    double kept = std::clamp(value, minimum, maximum);
    if (kept == current)
        return;
    current = kept;
    setNeedsDisplay(true);
    sendAction(action(), target());
}

void NSSlider::mouseDown(NSEvent* event) {
    if (!isEnabled())
        return;
    tracking = true;
    userSets(valueAtPoint(convertPointFromView(event->locationInWindow(), nullptr)));
}

// A drag counts only once the slider has accepted a press while enabled.
void NSSlider::mouseDragged(NSEvent* event) {
    if (tracking && isEnabled())
        userSets(valueAtPoint(convertPointFromView(event->locationInWindow(), nullptr)));
}

// Keys the slider has no use for, and every key while it is disabled, go on to NSControl. Steps
// past an end are clamped in userSets.
void NSSlider::keyDown(NSEvent* event) {
    if (!isEnabled()) {
        NSControl::keyDown(event);
        return;
    }
    const double step = keyIncrement();
    switch (event->keyCode()) {
        case kVK_LeftArrow:
        case kVK_DownArrow:
            userSets(current - step);
            return;
        case kVK_RightArrow:
        case kVK_UpArrow:
            userSets(current + step);
            return;
        case kVK_PageDown:
            userSets(current - 10 * step);
            return;
        case kVK_PageUp:
            userSets(current + 10 * step);
            return;
        case kVK_Home:
            userSets(minimum);
            return;
        case kVK_End:
            userSets(maximum);
            return;
        default:
            NSControl::keyDown(event);
    }
}

void NSSlider::drawRect(NSRect) {
    NSGraphicsContext* graphics = NSGraphicsContext::currentContext();
    CGContextRef context = graphics ? graphics->graphicsPort() : nullptr;
    if (!context)
        return;
    CGContextSaveGState(context);
    NSRect b = bounds();
    const bool enabled = isEnabled();
    // The track, as wide as the knob travels, and filled up to the knob.
    NSRect track{{b.origin.x + kKnobSize / 2 - 2, b.origin.y + b.size.height / 2 - 2},
                 {std::max<CGFloat>(0, b.size.width - kKnobSize + 4), 4}};
    // The track reaches 2 points beyond the knob centre's extremes to make room for its rounded
    // ends: in a width of 116 the centre runs from 8 to 108 and the track from 6 to 110.
    NSAddRoundedRect(context, track, 2);
    CGFloat grey = enabled ? 0.72 : 0.85;
    CGContextSetRGBFillColor(context, grey, grey, grey, 1);
    CGContextFillPath(context);
    if (!enabled) {
        // This early return needs its own restore to balance the save above.
        CGContextRestoreGState(context);
        return;
    }
    NSRect knob = knobRect();
    NSRect filled = track;
    // The fill ends at the knob's centre, so the knob drawn next hides its end.
    filled.size.width = std::max<CGFloat>(0, knob.origin.x + kKnobSize / 2 - track.origin.x);
    NSAddRoundedRect(context, filled, 2);
    CGContextSetRGBFillColor(context, 0.20, 0.47, 0.90, 1);
    CGContextFillPath(context);
    // The knob: white with a grey rim, ringed in blue while focused.
    CGContextSetRGBFillColor(context, 1, 1, 1, 1);
    CGContextFillEllipseInRect(context, NSInsetRect(knob, 1, 1));
    CGContextSetLineWidth(context, 1);
    CGContextSetRGBStrokeColor(context, 0.55, 0.55, 0.55, 1);
    CGContextStrokeEllipseInRect(context, NSInsetRect(knob, 1.5, 1.5));
    if (hasFocus()) {
        CGContextSetLineWidth(context, 2);
        CGContextSetRGBStrokeColor(context, 0.20, 0.47, 0.90, 1);
        // Two points wide around an inset of 1, the ring covers the grey rim and still stays
        // inside knobRect.
        CGContextStrokeEllipseInRect(context, NSInsetRect(knob, 1, 1));
    }
    CGContextRestoreGState(context);
}
