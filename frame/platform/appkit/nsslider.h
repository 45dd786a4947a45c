// Sliders of the window-system stand-in: a horizontal track with a round
// knob whose place is the value between the minimum and the maximum. A
// press on the track puts the knob under the mouse and dragging moves it;
// with the keyboard focus the arrow keys move it by the key step, Page Up
// and Page Down by ten steps, Home and End to the ends. Every change the
// user makes sends the action. The focused slider rings its knob; a
// disabled one shows the track alone, greyed, and takes nothing.
#pragma once

#include "appkit/nscontrol.h"

class NSSlider : public NSControl {
public:
    explicit NSSlider(NSRect frame) : NSControl(frame) {}
    const char* className() const override { return "NSSlider"; }
    bool acceptsFirstResponder() override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // The range; the value is kept inside it.
    void setMinValue(double value);
    void setMaxValue(double value);
    double minValue() const { return minimum; }
    double maxValue() const { return maximum; }
    // Set without sending the action.
    void setDoubleValue(double value);
    double doubleValue() const { return current; }
    void setIntValue(int value) { setDoubleValue(value); }
    // The value rounded to the nearest whole number.
    int intValue() const;
    // What one arrow key moves; 0 (the default): a hundredth of the range.
    void setKeyIncrement(double step) { keyStep = step; }
    double keyIncrement() const;

    // The knob's diameter, and the room the track leaves at each end for it.
    static constexpr CGFloat kKnobSize = 16;
    // The value a point (own coordinates) stands for.
    double valueAtPoint(NSPoint point) const;
    // The knob's rectangle at the value (own coordinates).
    NSRect knobRect() const;

    void drawRect(NSRect dirty) override;
    void mouseDown(NSEvent* event) override;
    void mouseDragged(NSEvent* event) override;
    void keyDown(NSEvent* event) override;

private:
    bool hasFocus() const;
    // The value the user chose: kept in the range and, when it changed,
    // shown and sent.
    void userSets(double value);

    double minimum = 0;
    double maximum = 1;
    double current = 0;
    double keyStep = 0;
    bool tracking = false;
};
