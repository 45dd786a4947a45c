// Progress bars of the window-system stand-in: a bar filled from the left
// to the value's place between the minimum and the maximum, or, while
// indeterminate, striped along its whole length; drawn with Cairo.
#pragma once

#include "appkit/nscontrol.h"

class NSProgressIndicator : public NSView {
public:
    explicit NSProgressIndicator(NSRect frame) : NSView(frame) {}
    const char* className() const override { return "NSProgressIndicator"; }
    bool isFlipped() const override { return true; }

    void setMinValue(double value);
    void setMaxValue(double value);
    double minValue() const { return minimum; }
    double maxValue() const { return maximum; }
    void setDoubleValue(double value);
    double doubleValue() const { return current; }
    void setIndeterminate(bool on);
    bool isIndeterminate() const { return indeterminate; }
    void startAnimation(NSObject*) { animating = true; }
    void stopAnimation(NSObject*) { animating = false; }
    bool isAnimating() const { return animating; }
    void setControlSize(NSUInteger value) { size = value; }
    NSUInteger controlSize() const { return size; }
    // The filled part (0 to 1) of a determinate bar.
    double fraction() const;

    void drawRect(NSRect dirty) override;

private:
    double minimum = 0;
    double maximum = 100;
    double current = 0;
    bool indeterminate = true;
    bool animating = false;
    NSUInteger size = NSRegularControlSize;
};
