// UAnimation: changes the look of a bitmap over time on a timer: at each
// tick it advances its state and has its owner redrawn; while it plays on an
// animated bitmap the bitmap asks it to draw first; at its end it tells its
// owner "AnimationDone". UFilmStripAnimation plays the frames of a film
// strip, UBlendAnimation fades a bitmap out and in, URotateAnimation turns
// it once around.
//
// The timers (UTimer) and the views that animations redraw live in higher
// libraries; they reach this one through the hooks below, which those
// libraries set in their static initialisation.
#pragma once

#include "base/fslotregistry.h"
#include "containers/cmobject.h"
#include "gui/graphics/ugeometry.h"

namespace Kestrovan {

class UAnimatedBitmap;
class UBitmap;
class UDIBitmap;
class UDrawDevice;
class UFilmStrip;

class UAnimation : public CmObject {
    FCLASS(UAnimation, CmObject)

public:
    enum Flags : uint16 {
        kRepeatMask = 0x000F,
        kForward = 0x0010,
        kBackward = 0x0020,
        kPingPong = 0x0030,
        kDirectionMask = 0x00F0,
        kInterrupt = 0x0040,
        kDoneDrawDisable = 0x0100,
        kDoneDrawNothing = 0x0200,
        kStopped = 0x1000,
    };

    // The hooks: a running timer that sends "Timer" (object "Timer": the
    // timer) to the target every interval, and its end; the redraw of an
    // owner that is a view (invalidated, its window updated at once when
    // asked; the answer is the window's update result).
    typedef CmObject* (*MakeTimer)(CmObject* target, int32 tag, int32 interval);
    typedef void (*DestroyTimer)(CmObject* timer);
    typedef int32 (*RedrawView)(CmObject* view, bool updateNow);
    static inline MakeTimer makeTimer = nullptr;
    static inline const FSlot makeTimerSlot{&makeTimer, "UAnimation::makeTimer",
                                            "kestrovan_gui_graphics",
                                            FSlot::filledBy("kestrovan_gui_app")};
    static inline DestroyTimer destroyTimer = nullptr;
    static inline const FSlot destroyTimerSlot{&destroyTimer, "UAnimation::destroyTimer",
                                               "kestrovan_gui_graphics",
                                               FSlot::filledBy("kestrovan_gui_app")};
    static inline RedrawView redrawView = nullptr;
    static inline const FSlot redrawViewSlot{&redrawView, "UAnimation::redrawView",
                                             "kestrovan_gui_graphics",
                                             FSlot::filledBy("kestrovan_gui_views")};

    // Stopped, no timer.
    UAnimation(CmObject* owner, int32 interval);
    ~UAnimation() override;
    UAnimation(const UAnimation&) = delete;
    UAnimation& operator=(const UAnimation&) = delete;

    // "blend" or "rotate" on an animated bitmap; null for any other bitmap
    // or name.
    static UAnimation* create(const char* mode, CmObject* owner, UBitmap* bitmap);

    // Draws the bitmap in its current state; 0 when it drew nothing (the
    // bitmap then draws itself).
    virtual int32 draw(UDrawDevice* device, const URect& sourceRect, const URect& destRect);
    // Sets up the first state before the timer starts; non-zero to start.
    virtual int32 prepare() { return 1; }
    // One tick: non-zero to go on, 0 when the animation has ended.
    virtual int32 step() { return 0; }

    // Clears the stopped bit; makes the timer when none runs and prepare
    // agrees.
    void start();
    // Sets the stopped bit and ends the timer at once (no "AnimationDone").
    void stop();
    // Sets the stopped bit only: the step rules end the animation.
    void requestStop() { flags |= kStopped; }
    // Invalidates an owner that is a view, updating its window when asked.
    int32 redrawOwner(bool updateNow);

    // The tick: only this animation's own "Timer" is handled.
    int32 handleMessage(FMessage& message) override;

    bool isRunning() const { return timer != nullptr; }
    bool isStopped() const { return (flags & kStopped) != 0; }
    uint16 getFlags() const { return flags; }
    void setFlags(uint16 value) { flags = value; }
    int32 getInterval() const { return interval; }
    CmObject* getOwner() const { return owner; }
    void setOwner(CmObject* newOwner) { owner = newOwner; }
    CmObject* getTimer() const { return timer; }

protected:
    bool ownerIsView() const;
    void endTimer();

    int32 interval;
    CmObject* owner;
    CmObject* timer = nullptr;
    uint16 flags = kStopped;
};

class UFilmStripAnimation : public UAnimation {
    FCLASS(UFilmStripAnimation, UAnimation)

public:
    // The strip's interval; the strip gets a reference.
    UFilmStripAnimation(CmObject* owner, UFilmStrip* strip);
    ~UFilmStripAnimation() override;
    CmObject* clone() const override;

    int32 draw(UDrawDevice* device, const URect& sourceRect, const URect& destRect) override;
    int32 prepare() override;
    int32 step() override;

    int32 getFrame() const { return frame; }
    UFilmStrip* getFilmStrip() const { return strip; }

private:
    UFilmStrip* strip;
    int32 frame = 0;
    uint8 direction = kForward;
};

class UBlendAnimation : public UAnimation {
    FCLASS(UBlendAnimation, UAnimation)

public:
    static constexpr int32 kInterval = 20;
    enum Phase : int32 { kFadingOut = 0, kHoldingOut = 1, kFadingIn = 2, kHoldingIn = 3 };

    UBlendAnimation(CmObject* owner, UAnimatedBitmap* bitmap);
    CmObject* clone() const override;

    int32 draw(UDrawDevice* device, const URect& sourceRect, const URect& destRect) override;
    int32 prepare() override;
    int32 step() override;

    int32 getAlpha() const { return alpha; }
    int32 getPhase() const { return phase; }
    void setHoldTime(int32 milliseconds) { holdTime = milliseconds; }

private:
    int32 cycleCheck();

    UAnimatedBitmap* bitmap;
    int32 alpha = 255;
    int32 target = 255;
    int32 holdTime = 0;
    int32 holdEnd = 0;
    int32 phase = kFadingOut;
};

class URotateAnimation : public UAnimation {
    FCLASS(URotateAnimation, UAnimation)

public:
    static constexpr int32 kInterval = 10;

    URotateAnimation(CmObject* owner, UAnimatedBitmap* bitmap);
    ~URotateAnimation() override;
    CmObject* clone() const override;

    int32 draw(UDrawDevice* device, const URect& sourceRect, const URect& destRect) override;
    int32 prepare() override;
    int32 step() override;

    float getAngle() const { return angle; }

private:
    UAnimatedBitmap* bitmap;
    UDIBitmap* picture = nullptr;
    UDIBitmap* rotated = nullptr;
    float angle = 0;
    bool pictureCopied = false;
};

}  // namespace Kestrovan
