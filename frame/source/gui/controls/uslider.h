// USlider: the linear slider, a handle that moves along a horizontal or
// vertical track and shows the normalised position of the bound value. The
// user drags the handle, clicks on the track (by the mouse mode: jump,
// touch, ramp or relative), turns the wheel or uses the arrow, page, Home,
// End and Space keys. A "popup" slider is a value bar that opens the popup
// slider on a press. The scheme makes plain sliders for control kind 5.
#pragma once

#include "gui/controls/ucontrol.h"

namespace Kestrovan {

class UDrawPort;

class USlider : public UControl {
    FCLASS(USlider, UControl)

public:
    // The style word.
    enum : int32 {
        kVertical = 0x1,
        kVerticalSmall = 0x2,
        kVerticalSmallReversed = 0x4,
        kHorizontal = 0x8,
        kHorizontalSmall = 0x10,
        kHorizontalSmallReversed = 0x20,
        kNoReverse = 0x40,
        kJump = 0x80,
        kTouch = 0x100,
        kRamp = 0x200,
        kBorder = 0x400,
        kPopup = 0x800,
        kVolume = 0x1000,
        kMouseTransparent = 0x2000,
        kRelative = 0x4000,
        // Bitmap sliders: no background unless the track is drawn by force.
        kNoBackground = 0x8000,
        kLightStripLinear = 0x10000,
        kLightStripLinearMax = 0x20000,
        kLightStripBilinear = 0x40000,
        kScale = 0x80000,
        kTiled = 0x100000,
        kSegments = 0x200000,
        kShowValue = 0x400000,
        kSplit = 0x800000,
        kSplitCentered = 0x1000000,
        kSplitReversed = 0x2000000,
    };
    // The mouse modes (the global slider mode and the style's mode words).
    enum Mode : int32 { kJumpMode = 0, kTouchMode = 1, kRampMode = 2, kRelativeMode = 3 };
    // The end zones of a small ramp slider hold arrows, this long each.
    static constexpr int32 kEndZone = 12;

    // Without a value the control makes its own (0..100).
    USlider(const URect& frame, int32 style, UValue* value);
    // A value of its own, 'initial' in min..max, made without telling
    // anybody; with a default, the value snaps to it.
    USlider(const URect& frame, int32 style, int32 initial, int32 min, int32 max);
    USlider(const URect& frame, int32 style, int32 initial, int32 min, int32 max,
            int32 defaultValue);

    // "Wheel": the horizontal wheel moves a horizontal slider; a small
    // reversed style turns the wheel's direction.
    int32 handleMessage(FMessage& message) override;
    CmObject* clone() const override;
    void drawContent(const URect& region) override;
    // Only with "border": the frame's rectangle with the scheme's frame.
    bool drawBackground(const URect& region) override;
    // Takes the cached position from the value (when it is enabled).
    bool redrawRect(const URect& rect) override;
    // False only for a press off the handle of a "mousetransparent" slider.
    bool onMouseDown(const Point& where) override;
    bool onKeyDown(const UKeyCode& key) override;
    bool drawFocus(bool) override { return true; }
    void updateBounds() override;
    void attached(UView* parent) override;

    virtual int32 getHandleSize() { return handleSize; }
    virtual void setHandleSize(int32 size) { handleSize = size; }
    virtual void drawTrack(UDrawPort& port, const URect& updateRect, bool force);
    virtual void drawHandle(UDrawPort& port, URect& handleRect, bool force);
    // The handle's rectangle for a normalised value; the travel (the
    // handle's run along the track) when asked.
    virtual void getHandleRect(URect& rect, float normalized, int32* travel);

    // The handle size by the style, the bounds, cached position 0.
    bool resetGeometry();
    // The normalised value a point stands for, the handle grabbed 'offset'
    // pixels from its left (or top) edge; fine movement goes a tenth as far
    // from the reference. Clamped to 0..1.
    float positionToNormalized(const UPoint& p, int32 travel, bool fine, float reference,
                               int32 offset);

    bool isVertical() const {
        return (style & (kVertical | kVerticalSmall | kVerticalSmallReversed)) != 0;
    }
    bool isSmall() const;
    bool isReversed() const;
    bool hasRampEndZones() const;
    float getCachedPosition() const { return cachedPosition; }

    // The scheme's factory of control kind 5.
    static UView* createSchemeControl(const URect& frame, int32 style, UValue* value,
                                      const char16* title);

protected:
    USlider(const USlider& source, ControlCopyTag tag);
    // The handle size rule of the style.
    void applyHandleSizeRule();
    void trackPointer(const Point& where, bool onHandle, int32 grab, const Point& shift,
                      int32 travel, float start);
    void rampTowards(const Point& where, URect handle, int32 grab);
    void drawEndZoneArrows(UDrawPort& port);

    int32 handleSize = 16;
    float cachedPosition = 0.0f;
};

// The volume slider: a slider under its own name.
class UVolumeSlider : public USlider {
    FCLASS(UVolumeSlider, USlider)

public:
    UVolumeSlider(const URect& frame, int32 style, UValue* value) : USlider(frame, style, value) {}
    CmObject* clone() const override { return new UVolumeSlider(*this, ControlCopyTag()); }

protected:
    UVolumeSlider(const UVolumeSlider& source, ControlCopyTag tag) : USlider(source, tag) {}
};

}  // namespace Kestrovan
