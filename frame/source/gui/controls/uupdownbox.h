// UUpDownBox: a small arrow control. As a stepper it is split into two
// halves with an arrow each (up and down, or left and right); pressing a
// half steps the value at once, again after 200 ms and then every 50 ms
// while the button is held. As a single button its value is at its maximum
// while the button is pressed and back at its minimum after the release
// ("repeat" re-triggers every 50 ms after the first 300 ms).
#pragma once

#include "gui/controls/ucontrol.h"
#include "gui/graphics/ubrush.h"
#include "gui/graphics/ucolor.h"

namespace Kestrovan {

class UDrawPort;

class UUpDownBox : public UControl {
    FCLASS(UUpDownBox, UControl)

public:
    // The style word.
    enum : int32 {
        kUpDown = 0x1,
        kLeftRight = 0x2,
        kUp = 0x4,
        kDown = 0x8,
        kLeft = 0x10,
        kRight = 0x20,
        kTransparent = 0x40,
        kRepeat = 0x80,
        // The value box's look: arrows in the skin colour
        // "datafieldledgadget" on plain halves.
        kLed = 0x100,
    };
    // The timings of a press, in milliseconds.
    static constexpr int32 kFirstStep = 200;
    static constexpr int32 kFirstRepeat = 300;
    static constexpr int32 kRepeatInterval = 50;

    // Without a value the control makes its own (0..100).
    UUpDownBox(const URect& frame, int32 style, UValue* value, const char16* title);

    CmObject* clone() const override;
    void drawContent(const URect& region) override;
    // A "transparent" box never redraws itself.
    bool redrawRect(const URect& rect) override;
    // Always true: runs the press until the release.
    bool onMouseDown(const Point& where) override;

    virtual void stepDown();
    virtual void stepUp();

    bool isStepper() const { return (style & (kUpDown | kLeftRight)) != 0; }
    // The stepper's halves: the one that steps down and the one that steps
    // up.
    void getHalves(URect& down, URect& up) const;
    // +1 on the half that steps up, -1 on the one that steps down, 0
    // outside both (and for a single button).
    int32 getDirectionAt(const Point& p) const;
    const UColor& getArrowColor() const { return arrowColor; }
    // The brush of the halves in the LED look.
    void setBoxBrush(const UBrush& brush) { boxBrush = brush; }

protected:
    UUpDownBox(const UUpDownBox& source, ControlCopyTag tag);
    void pressSingle();
    void pressStepper(const Point& where);
    void drawPressed(const URect& rect);

    UColor arrowColor;
    UBrush boxBrush;
};

}  // namespace Kestrovan
