/*
 * Runs timer-driven animations of bitmaps. start calls prepare and makes a timer, whose messages
 * reach handleMessage; that calls the virtual step, which moves the state on and asks for a redraw
 * of the owner. Painting comes separately through draw, which reads whatever state step has left,
 * so the order of advancing and redrawing matters. When step answers 0 the timer ends and the
 * owner is told. Owners and animated bitmaps are plain pointers without a reference, while the
 * film strip and the rotation's two working bitmaps are counted.
 */
#include "gui/graphics/uanimation.h"

#include <cstring>

#include "components/fmessage.h"
#include "gui/graphics/udelegatedbitmap.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/ufilmstrip.h"
#include "gui/graphics/uoffscreen.h"
#include "mach/platformclock.h"

namespace Kestrovan {

namespace {

// The clock of the controller's tick count: milliseconds, wrapping.
int32 nowMilliseconds() {
    // The cast keeps the low 32 bits, so the count starts over after 2^32 ms, about 49.7 days, and
    // a single value means nothing by itself.
    return int32(uint32(PlatformClock::now() / 1000000u));
}

}  // namespace

// --- UAnimation -----------------------------------------------------------------------

UAnimation::UAnimation(CmObject* owner, int32 interval) : interval(interval), owner(owner) {}

UAnimation::~UAnimation() {
    stop();
}

UAnimation* UAnimation::create(const char* mode, CmObject* owner, UBitmap* bitmap) {
    if (!mode || !bitmap || !bitmap->isOfClass(UAnimatedBitmap::kClassName, true))
        return nullptr;
    auto* animated = static_cast<UAnimatedBitmap*>(bitmap);
    if (std::strcmp(mode, "blend") == 0) {
        auto* blend = new UBlendAnimation(owner, animated);
        // The assignment replaces the constructor's flags, so kStopped is repeated. kPingPong
        // carries the fade past alpha 0 and back in; without it step would end there, as no repeat
        // bit is set.
        blend->flags = kStopped | kPingPong;
        return blend;
    }
    if (std::strcmp(mode, "rotate") == 0)
        return new URotateAnimation(owner, animated);
    return nullptr;
}

int32 UAnimation::draw(UDrawDevice*, const URect&, const URect&) {
    return 0;
}

void UAnimation::start() {
    flags &= uint16(~kStopped);
    // With a timer already running, prepare is skipped: start after requestStop carries on from
    // the present state instead of beginning again.
    if (!timer && makeTimer && prepare())
        timer = makeTimer(this, 0, interval);
}

void UAnimation::endTimer() {
    CmObject* running = timer;
    // Cleared before the timer is destroyed, so a nested call finds null and cannot destroy it
    // twice.
    timer = nullptr;
    if (running && destroyTimer)
        destroyTimer(running);
}

void UAnimation::stop() {
    flags |= kStopped;
    endTimer();
}

bool UAnimation::ownerIsView() const {
    return owner && owner->isOfClass("UView", true);
}

int32 UAnimation::redrawOwner(bool updateNow) {
    if (!ownerIsView() || !redrawView)
        return 0;
    return redrawView(owner, updateNow);
}

int32 UAnimation::handleMessage(FMessage& message) {
    if (!message.isMessage("Timer") || !timer || message.getObject("Timer") != timer)
        return 0;
    if (step())
        return 1;
    // The timer goes before the owner is told: its handler sees isRunning() false and can call
    // start again to get a new timer.
    endTimer();
    if (owner) {
        FMessage done("AnimationDone");
        done.setObject("Animation", this, FMessage::kBorrow);
        owner->handleMessage(done);
    }
    signalChange(1);
    return 1;
}

// --- UFilmStripAnimation --------------------------------------------------------------

UFilmStripAnimation::UFilmStripAnimation(CmObject* owner, UFilmStrip* strip)
    : UAnimation(owner, strip ? strip->getInterval() : 0), strip(strip) {
    if (strip) {
        strip->addReference();
        frame = strip->getFrame();
    }
}

UFilmStripAnimation::~UFilmStripAnimation() {
    // Ends the ticks before the strip they use is given up; the base destructor would do so too
    // late.
    stop();
    if (strip)
        strip->dropReference();
}

// The timer is not copied. A clone of a running animation stands still until start, whose prepare
// then sets the frame anew.
CmObject* UFilmStripAnimation::clone() const {
    auto* copy = new UFilmStripAnimation(owner, strip);
    copy->interval = interval;
    copy->flags = flags;
    copy->frame = frame;
    copy->direction = direction;
    return copy;
}

int32 UFilmStripAnimation::prepare() {
    int32 count = strip ? strip->getFrameCount() : 1;
    if ((flags & kDirectionMask) == kBackward) {
        direction = kBackward;
        frame = count - 1;
    } else {
        direction = kForward;
        frame = 0;
    }
    return 1;
}

// The range is checked on entry because the previous tick may have left frame one past an end.
// With 3 frames forward, three ticks show 0, 1 and 2 and leave 3; the fourth goes back to 0 and,
// without repeat bits, ends with no redraw.
int32 UFilmStripAnimation::step() {
    if ((flags & kStopped) && (flags & kInterrupt))
        return 0;
    int32 count = strip ? strip->getFrameCount() : 1;
    bool pingPong = (flags & kPingPong) == kPingPong;
    // A requested stop counts as the last run, so the frames play out to its end unless kInterrupt
    // is set as well.
    bool last = (flags & kRepeatMask) == 0 || (flags & kStopped);
    if (direction == kForward && frame >= count) {
        if (pingPong) {
            // Turning at the top is no end, even on the last run. The top frame has just been
            // shown, so with 5 frames 4 is followed by 3.
            direction = kBackward;
            frame = count - 2;
        } else {
            frame = 0;
            if (last)
                return 0;
        }
    } else if (direction == kBackward && frame < 0) {
        if (pingPong)
            direction = kForward;
        frame = 0;
        if (last)
            return 0;
    }
    // The current frame shows before it advances.
    redrawOwner(true);
    // The redraw above must be immediate: a deferred one would find frame already advanced,
    // perhaps to a value that draw refuses.
    frame += direction == kForward ? 1 : -1;
    return 1;
}

int32 UFilmStripAnimation::draw(UDrawDevice* device, const URect&, const URect& destRect) {
    if (!strip || frame < 0 || frame > strip->getFrameCount() - 1)
        return 0;
    if (flags & (kStopped | kDoneDrawNothing))
        return 1;
    URect frameRect;
    strip->getFrameRect(frameRect, frame);
    // The frame keeps its natural size; destRect only decides where its centre lies.
    URect at(0, 0, frameRect.getWidth(), frameRect.getHeight());
    at.center(destRect);
    int16 mode = int16(flags & 0x1100);
    strip->drawFrame(device, UPoint(at.left, at.top), frame, mode ? mode : 4);
    return 1;
}

// --- UBlendAnimation ------------------------------------------------------------------

UBlendAnimation::UBlendAnimation(CmObject* owner, UAnimatedBitmap* bitmap)
    : UAnimation(owner, kInterval), bitmap(bitmap) {}

CmObject* UBlendAnimation::clone() const {
    auto* copy = new UBlendAnimation(owner, bitmap);
    copy->flags = flags;
    copy->alpha = alpha;
    copy->target = target;
    copy->holdTime = holdTime;
    copy->holdEnd = holdEnd;
    copy->phase = phase;
    return copy;
}

// target is the alpha that a requested stop returns to. A source with opacity 128 starts at 128
// and fades in first; one with 255, or with -1, starts at 255 and fades out.
int32 UBlendAnimation::prepare() {
    UBitmap* source = bitmap ? bitmap->getSource() : nullptr;
    alpha = target = 255;
    phase = kFadingOut;
    if (source && source->isOfClass("UDIBitmap", true)) {
        int16 own = static_cast<UDIBitmap*>(source)->getOpacity();
        if (own != -1) {
            alpha = target = own;
            phase = own <= 254 ? kFadingIn : kFadingOut;
        }
    }
    return 1;
}

// 0 ends the animation, -1 lets it go on.
int32 UBlendAnimation::cycleCheck() {
    if ((flags & kRepeatMask) == 0 || (flags & kStopped))
        return 0;
    return -1;
}

// Alpha moves by 8 a tick and is clamped at both ends: from 255, 31 ticks reach 7 and the 32nd
// gives -1, set to 0.
int32 UBlendAnimation::step() {
    if ((flags & kStopped) && (flags & kInterrupt))
        return 0;
    int32 now = nowMilliseconds();
    switch (phase) {
        case kFadingOut:
            alpha -= 8;
            if (alpha < 1) {
                alpha = 0;
                if (holdTime) {
                    phase = kHoldingOut;
                    holdEnd = now + holdTime;
                } else {
                    phase = kFadingIn;
                }
                if ((flags & kDirectionMask) != kPingPong && cycleCheck() == 0)
                    return 0;
            }
            break;
        case kFadingIn:
            alpha += 8;
            if (alpha > 254) {
                alpha = 255;
                if (holdTime) {
                    phase = kHoldingIn;
                    holdEnd = now + holdTime;
                } else {
                    phase = kFadingOut;
                }
            }
            // A requested stop ends on the way in, near the starting alpha. Steps of 8 cannot jump
            // a window of 8 on either side: with target 128, alpha 120 is close enough and becomes
            // 128. The redraw is asked for here because returning 0 skips the one below.
            if ((flags & kStopped) && target - alpha <= 8 && alpha - target <= 8) {
                alpha = target;
                redrawOwner(false);
                return 0;
            }
            break;
        default:
            // The hold is tested on ticks alone, so it can outlast holdTime by up to about one
            // interval.
            if (now - holdEnd >= 0)
                phase = phase == kHoldingOut ? kFadingIn : kFadingOut;
            if (cycleCheck() == 0)
                return 0;
            break;
    }
    redrawOwner(false);
    return 1;
}

int32 UBlendAnimation::draw(UDrawDevice* device, const URect& sourceRect, const URect& destRect) {
    UBitmap* source = bitmap ? bitmap->getSource() : nullptr;
    // Draws the source itself, since the animated bitmap would ask its animation to draw again.
    if (device && source)
        device->drawImage(source, sourceRect, destRect, alpha, 6);
    return 1;
}

// --- URotateAnimation -----------------------------------------------------------------

URotateAnimation::URotateAnimation(CmObject* owner, UAnimatedBitmap* bitmap)
    : UAnimation(owner, kInterval), bitmap(bitmap) {}

URotateAnimation::~URotateAnimation() {
    stop();
    if (picture)
        picture->dropReference();
    if (rotated)
        rotated->dropReference();
}

CmObject* URotateAnimation::clone() const {
    auto* copy = new URotateAnimation(owner, bitmap);
    copy->flags = flags;
    copy->angle = angle;
    return copy;
}

int32 URotateAnimation::prepare() {
    angle = 0.0f;
    // The working bitmaps stay, but the next draw copies the source afresh, so changes made
    // between runs show.
    pictureCopied = false;
    return 1;
}

int32 URotateAnimation::step() {
    // Tested before the increment, so the tick that passes the full turn is still drawn: 63 ticks
    // reach about 6.3, and the 64th ends without a redraw.
    bool turned = angle >= 6.283185307179586f;
    angle += 0.1f;
    if (turned)
        return 0;
    redrawOwner(true);
    return 1;
}

int32 URotateAnimation::draw(UDrawDevice* device, const URect& sourceRect, const URect& destRect) {
    UBitmap* source = bitmap ? bitmap->getSource() : nullptr;
    if (!device || !source)
        return 1;
    int32 w = sourceRect.getWidth(), h = sourceRect.getHeight();
    if (!picture) {
        picture = new UDIBitmap(Point(w, h), 32);
        rotated = new UDIBitmap(Point(w, h), 32);
    }
    if (!picture->getRow(0) || !rotated->getRow(0))
        return 1;
    URect all(0, 0, w, h);
    // Copied once per run. Turning this untouched copy on each draw keeps resampling losses from
    // adding up.
    if (!pictureCopied) {
        picture->drawFrom(source, sourceRect, all, 4);
        pictureCopied = true;
    }
    // Cleared whole: the pixels are kept premultiplied, so a colour under
    // alpha 0 would still add to what is drawn over it.
    for (int32 y = 0; y < h; y++) std::memset(rotated->getRow(y), 0, size_t(w) * 4);
    {
        // Turned about the centres through the offscreen context's transform.
        UOffscreen offscreen(rotated);
        CGContextRef context = offscreen.getContext();
        CGImageRef image = picture->getCGImage();
        if (context && image) {
            CGContextSaveGState(context);
            // Core Graphics applies the last transform first: the image is flipped, its centre
            // moved to the origin, turned, and moved back. At angle 0 a height y lands on h - y.
            // Halving in floating point keeps the centre exact for odd sizes.
            CGContextTranslateCTM(context, w / 2.0, h / 2.0);
            CGContextRotateCTM(context, angle);
            CGContextTranslateCTM(context, -w / 2.0, h / 2.0);
            CGContextScaleCTM(context, 1, -1);  // the image's first row on top
            CGContextDrawImage(context, CGRectMake(0, 0, w, h), image);
            CGContextRestoreGState(context);
        }
        // getCGImage hands over a retained image, so it is released even when there was no
        // context; null is accepted.
        CGImageRelease(image);
    }
    rotated->setChanged();
    device->drawBitmapRect(rotated, all, destRect, 4);
    return 1;
}

}  // namespace Kestrovan
