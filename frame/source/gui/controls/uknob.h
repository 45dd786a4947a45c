// The knobs: rotary controls that show the value's normalised position as
// a handle on a circle and change it by dragging, by the wheel (both axes)
// or through the popup slider. How a drag maps to the value is the knob
// mode that all knobs share (gui/core/uknobmode.h): circular, relative
// circular or linear. A knob has a dead sector (the gap) at the bottom
// unless it is an "alphaDial" or its value wraps.
//
// UKnob draws itself with lines; UBitmapKnob moves (and optionally
// rotates) a handle bitmap over a background bitmap; UAnimatedKnob shows
// one frame of a film strip per position.
#pragma once

#include "gui/controls/ucontrol.h"

namespace Kestrovan {

class UBitmap;
class UDIBitmap;
class UDrawPort;
class UFilmStrip;

class UKnob : public UControl {
    FCLASS(UKnob, UControl)

public:
    // The style word.
    enum : int32 {
        kPopupSlider = 0x2,
        kAlphaDial = 0x4,
        kInvert = 0x8,
        kLinear = 0x10,
        kRotateHandle = 0x40,
        kShowValue = 0x80,
    };
    // The knob modes.
    enum Mode : int16 { kCircularMode = 0, kRelativeCircularMode = 1, kLinearMode = 2 };

    // Without a value the control makes its own (0..100).
    UKnob(const URect& frame, int32 style, UValue* value);
    UKnob();

    // "Wheel" on either axis turns the knob.
    int32 handleMessage(FMessage& message) override;
    CmObject* clone() const override;
    void drawContent(const URect& region) override;
    // Always true: the press resets, pops up the slider or drags.
    bool onMouseDown(const Point& where) override;
    // Only inside the circle.
    bool hitTest(const Point& p) override;

    // Removes the handle drawn last.
    virtual void eraseHandle(UDrawPort& port, bool force);
    // Everything but the handle.
    virtual void drawBody(UDrawPort& port, bool force);
    // The handle at a point; the point is remembered.
    virtual void drawHandle(UDrawPort& port, const UPoint& position, bool force);

    // The value's normalised position, 1 - it with "invert".
    double getShownPosition();
    // Where the handle lies for the shown position.
    void getHandlePoint(UPoint& point);
    // The normalised position a point of the view stands for.
    float valueFromPoint(const UPoint& point);
    // A dead sector at the bottom: not "alphaDial", the value not wrapping.
    bool hasGap();
    int32 getRadius() const { return radius; }
    const UPoint& getHandlePosition() const { return handlePosition; }

protected:
    UKnob(const UKnob& source, ControlCopyTag tag);

    int32 radius = 0;
    UPoint handlePosition{-1, -1};
};

class UBitmapKnob : public UKnob {
    FCLASS(UBitmapKnob, UKnob)

public:
    // Keeps a reference on each bitmap given (either may be null); the
    // handle stays inside the frame; "rotate-handle" rotates a copy of the
    // handle into a buffer of its size.
    UBitmapKnob(const URect& frame, int32 style, UValue* value, UBitmap* handle,
                UBitmap* background, const UPoint& offset);
    UBitmapKnob() = default;
    ~UBitmapKnob() override;

    CmObject* clone() const override;
    void eraseHandle(UDrawPort& port, bool force) override;
    void drawBody(UDrawPort& port, bool force) override;
    void drawHandle(UDrawPort& port, const UPoint& position, bool force) override;

    UBitmap* getHandleBitmap() const { return handle; }
    UBitmap* getBackground() const { return background; }
    UDIBitmap* getRotationBuffer() const { return rotationBuffer; }
    // The handle's angle for the raw value (clockwise from straight up);
    // false when the value has no range.
    bool getRotationAngle(double& angle);

protected:
    UBitmapKnob(const UBitmapKnob& source, ControlCopyTag tag);

    UDIBitmap* rotationBuffer = nullptr;
    UBitmap* handle = nullptr;
    UBitmap* background = nullptr;
    UPoint backgroundOffset;
};

class UAnimatedKnob : public UKnob {
    FCLASS(UAnimatedKnob, UKnob)

public:
    // Keeps a reference on the film strip.
    UAnimatedKnob(const URect& frame, int32 style, UValue* value, UFilmStrip* filmStrip);
    UAnimatedKnob() = default;
    ~UAnimatedKnob() override;

    CmObject* clone() const override;
    void eraseHandle(UDrawPort&, bool) override {}
    void drawBody(UDrawPort&, bool) override {}
    void drawHandle(UDrawPort& port, const UPoint& position, bool force) override;

    UFilmStrip* getFilmStrip() const { return filmStrip; }

protected:
    UAnimatedKnob(const UAnimatedKnob& source, ControlCopyTag tag);

    UFilmStrip* filmStrip = nullptr;
};

}  // namespace Kestrovan
