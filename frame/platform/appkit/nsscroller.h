// Scroll bars of the window-system stand-in: a track with a line arrow at
// each end and a knob whose place is the float value (0 to 1) and whose
// length is the knob proportion of the slot; vertical when it is taller
// than wide. A press on an arrow, on the slot beside the knob or on the knob
// sets the hit part and sends the action; dragging the knob moves the
// value and sends the action at each step. Disabled: the track alone.
#pragma once

#include "appkit/nscontrol.h"

enum NSScrollerPart : NSInteger {
    NSScrollerNoPart = 0,
    NSScrollerDecrementPage = 1,
    NSScrollerKnob = 2,
    NSScrollerIncrementPage = 3,
    NSScrollerDecrementLine = 4,
    NSScrollerIncrementLine = 5,
    NSScrollerKnobSlot = 6
};

class NSScroller : public NSControl {
public:
    explicit NSScroller(NSRect frame) : NSControl(frame) {}
    const char* className() const override { return "NSScroller"; }

    // The thickness of a scroller: 15 regular, 11 small, 9 mini.
    static CGFloat scrollerWidthForControlSize(NSUInteger controlSize);

    float floatValue() const { return value; }
    CGFloat knobProportion() const { return proportion; }
    // Both clamped to 0...1.
    void setFloatValue(float value, CGFloat proportion);
    NSScrollerPart hitPart() const { return hit; }
    bool isVertical() const { return frame().size.height >= frame().size.width; }

    // A part's rectangle in own coordinates (empty where it has no room).
    NSRect rectForPart(NSScrollerPart part) const;
    // The part under a point in own coordinates.
    NSScrollerPart testPart(NSPoint point) const;

    void drawRect(NSRect dirty) override;
    void mouseDown(NSEvent* event) override;
    void mouseDragged(NSEvent* event) override;
    void mouseUp(NSEvent* event) override;

private:
    // Along the scroller's axis.
    CGFloat length() const;
    CGFloat thickness() const;
    CGFloat arrowLength() const;
    void knobExtent(CGFloat& start, CGFloat& size) const;
    NSRect alongAxis(CGFloat start, CGFloat size) const;
    CGFloat axisOf(NSPoint p) const { return isVertical() ? p.y : p.x; }

    float value = 0;
    CGFloat proportion = 0;
    NSScrollerPart hit = NSScrollerNoPart;
    bool dragging = false;
    CGFloat grab = 0;  // where on the knob it was taken
};
