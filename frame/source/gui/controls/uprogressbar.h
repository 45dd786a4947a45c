// Progress bars: two controls that show an integer value as a bar.
// UPlatformProgressBar is backed by the platform's native progress indicator
// (the scheme makes it for its control kind 8); UCustomProgressBar draws the
// bar itself through the scheme, with a percentage text and an optional
// frame. Both share one style word:
//   0x1 border: the drawn bar keeps a 2-pixel frame around its content;
//   0x2 the drawn bar shows no percentage text;
//   0x4 indeterminate: the position is not shown; an animation runs instead
//       (a timer that steps the native indicator, or a block that slides to
//       and fro across the drawn bar).
// The indeterminate machinery exists exactly while the style has 0x4. A bar
// made without a value binds a fresh UProgressIntValue (range 0..1).
#pragma once

#include "gui/controls/uplatformcontrol.h"
#include "gui/graphics/uanimation.h"

namespace Kestrovan {

class UDrawDevice;

class UPlatformProgressBar : public UPlatformControl {
    FCLASS(UPlatformProgressBar, UPlatformControl)

public:
    enum Style : int32 { kBorder = 0x1, kNoText = 0x2, kIndeterminate = 0x4 };
    // The interval of the timer that steps the native indeterminate bar.
    static constexpr int32 kTimerInterval = 50;

    UPlatformProgressBar(const URect& frame, UValue* value, int32 style);
    // With a progress value of its own.
    UPlatformProgressBar(const URect& frame, int32 style);
    // Destroys the timer.
    ~UPlatformProgressBar() override;
    UPlatformProgressBar(const UPlatformProgressBar&) = delete;
    UPlatformProgressBar& operator=(const UPlatformProgressBar&) = delete;
    CmObject* clone() const override;

    // Stores the style, tells the native control and makes the timer follow.
    void setStyle(int32 newStyle) override;
    // While indeterminate the value's own changes are not shown.
    void objectUpdated(CmObject* changed, int32 message) override;
    // The timer's "Timer" steps the native control (handled); the rest goes
    // to the control.
    int32 handleMessage(FMessage& message) override;
    bool getValueText(const Point&, bool, UValue*&, String&) override { return false; }
    // Shows its value only.
    bool isUserEditable() override { return false; }

    CmObject* getTimer() const { return timer; }

    // Registers the scheme's progress bar (kind 8); the start-up procedure
    // "UPlatformProgressBar" calls it.
    static bool registerSchemeControl();

private:
    void followStyle();

    CmObject* timer = nullptr;
};

class UCustomProgressBar;

// The block of an indeterminate drawn bar: 100 pixels wide, 10 pixels a
// tick of 40 ms, running out on the right by up to 100 pixels, turning and
// running back.
class UProgressAnimation : public UAnimation {
    FCLASS(UProgressAnimation, UAnimation)

public:
    static constexpr int32 kInterval = 40;
    static constexpr int32 kBlockWidth = 100;

    explicit UProgressAnimation(CmObject* owner);
    CmObject* clone() const override;

    // Moves the block one step and redraws the owner; always goes on.
    int32 step() override;
    // Draws the block in the bar's rectangle; false unless the device is a
    // draw port.
    bool draw(UDrawDevice* port, const URect& rect);
    using UAnimation::draw;

    int32 getPosition() const { return position; }
    int32 getStep() const { return stepWidth; }
    // 1 moving right, 0 moving left.
    int32 getDirection() const { return direction; }

private:
    int32 position = 0;
    int32 stepWidth = 10;
    int32 direction = 1;
};

class UCustomProgressBar : public UControl {
    FCLASS(UCustomProgressBar, UControl)

public:
    enum Style : int32 { kBorder = 0x1, kNoText = 0x2, kIndeterminate = 0x4 };

    UCustomProgressBar(const URect& frame, UValue* value, int32 style);
    // With a progress value of its own.
    UCustomProgressBar(const URect& frame, int32 style);
    // Stops and releases the animation.
    ~UCustomProgressBar() override;
    UCustomProgressBar(const UCustomProgressBar&) = delete;
    UCustomProgressBar& operator=(const UCustomProgressBar&) = delete;
    CmObject* clone() const override;

    // (0, 0, width, height), inset by 2 with a border.
    void updateBounds() override;
    // Starts the animation for the indeterminate style, ends it otherwise.
    void updateAnimation();
    void setStyle(int32 newStyle) override;
    // The animation, else the bar filled to the value with its percentage,
    // else an empty bar (no range, or the value disabled).
    void drawContent(const URect& region) override;
    // The scheme's frame around the content for the border style.
    bool drawBackground(const URect& region) override;
    bool getValueText(const Point&, bool, UValue*&, String&) override { return false; }
    // Shows its value only.
    bool isUserEditable() override { return false; }

    UProgressAnimation* getAnimation() const { return animation; }

    // The percentage text for a normalised position: "%d %%" with the whole
    // percent (truncated).
    static void formatPercent(float normalized, String& text);

private:
    UProgressAnimation* animation = nullptr;
};

}  // namespace Kestrovan
