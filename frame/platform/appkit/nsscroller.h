// Scroll bars of the window-system stand-in: a track with a line arrow at
// each end and a knob whose place is the float value (0 to 1) and whose
// length is the knob proportion of the slot; vertical when it is taller
// than wide. A press on an arrow, on the slot beside the knob or on the knob
// sets the hit part and sends the action; dragging the knob moves the
// value and sends the action at each step. A press held on an arrow or on
// the slot sends the action again after kFirstRepeat and then every
// kRepeatInterval (on the platform clock) while the pointer stays on the
// part pressed (a page press pauses once the knob has come to the pointer),
// until the press ends: the button released, or the window's tracking of
// the press ended by another route (another button, the pointer lost to a
// grab, the scroller or its window going). Disabled: the track alone.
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

class NSTimer;

class NSScroller : public NSControl {
public:
    // The timings of a held press, in seconds.
    static constexpr double kFirstRepeat = 0.3;
    static constexpr double kRepeatInterval = 0.05;

    explicit NSScroller(NSRect frame) : NSControl(frame) {}
    ~NSScroller() override;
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
    void mouseTrackingEnded() override;

private:
    // Along the scroller's axis.
    CGFloat length() const;
    CGFloat thickness() const;
    CGFloat arrowLength() const;
    void knobExtent(CGFloat& start, CGFloat& size) const;
    NSRect alongAxis(CGFloat start, CGFloat size) const;
    CGFloat axisOf(NSPoint p) const { return isVertical() ? p.y : p.x; }
    // The repeats of a held press on an arrow or the slot.
    void startRepeating();
    void stopRepeating();
    void repeatPress();

    float value = 0;
    CGFloat proportion = 0;
    NSScrollerPart hit = NSScrollerNoPart;
    bool dragging = false;
    CGFloat grab = 0;  // where on the knob it was taken
    NSTimer* repeater = nullptr;
    NSPoint pointer{};  // where the held press is, in own coordinates
};
