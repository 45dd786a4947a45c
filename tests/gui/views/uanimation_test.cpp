// Animations on timers: film strips once, in ping-pong and backward, the
// blend's alpha, the rotation's turn and its drawing, the end with
// "AnimationDone", and the stop rules.
#include "gui/graphics/uanimation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/fmessage.h"
#include "gui/graphics/udelegatedbitmap.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/ufilmstrip.h"
#include "gui/graphics/uoffscreen.h"
#include "gui/views/uview.h"
#include "support/manualanimationtimers.h"

using namespace Kestrovan;
using KestrovanTest::ManualAnimationTimers;

namespace {

// A view that keeps the messages it gets.
class OwnerView : public UView {
public:
    OwnerView() : UView(URect(0, 0, 10, 10), "owner") {}
    int32 handleMessage(FMessage& message) override {
        received.push_back(message.getMessageID());
        // The pointer is stored without taking a reference, so it serves for comparing addresses
        // while the test still holds the animation.
        animation = message.getObject("Animation");
        return 1;
    }
    std::vector<std::string> received;
    CmObject* animation = nullptr;
};

// Records the frame of the strip animation at each redraw of its owner.
struct FrameRecorder {
    // The redraw hook receives no pointer to the recorder, so the watched animation and the frame
    // list are static. Two live recorders therefore share them, and the newer one decides what is
    // recorded.
    static inline UFilmStripAnimation* watched = nullptr;
    static inline std::vector<int32> frames;
    static int32 redraw(CmObject*, bool) {
        frames.push_back(watched->getFrame());
        return 0;
    }
    // Keeps the hook that was installed before, so that recorders can nest: the destructors run in
    // reverse order and the last one puts the original hook back. The frame list starts empty for
    // each recorder.
    FrameRecorder(UFilmStripAnimation* animation) : previous(UAnimation::redrawView) {
        watched = animation;
        frames.clear();
        UAnimation::redrawView = redraw;
    }
    ~FrameRecorder() { UAnimation::redrawView = previous; }
    UAnimation::RedrawView previous;
};

// The caller owns the returned strip and must drop it. The 8 x 32 bitmap gives four frames of 8 x
// 8 below one another, shown for 40 ms each. The local bitmap reference is given up once the film
// strip has been built.
UFilmStrip* fourFrames() {
    auto* strip = new UBitmap(Point(8, 32));
    strip->fill(UColor(uint32(0x808080)));
    auto* film = new UFilmStrip(strip, 4, UFilmStrip::kVertical, 40, 0);
    strip->dropReference();
    return film;
}

TEST(UFilmStripAnimation, PlaysOnceAndTellsItsOwner) {
    ManualAnimationTimers timers;
    OwnerView owner;
    UFilmStrip* strip = fourFrames();
    auto* animation = new UFilmStripAnimation(&owner, strip);
    animation->setFlags(UAnimation::kStopped | UAnimation::kForward);
    // The recorder must be in place before start, or the first redraws would go to the hook it
    // replaces and be missing from the list.
    FrameRecorder recorder(animation);
    animation->start();
    ASSERT_EQ(timers.made, 1);
    EXPECT_EQ(timers.intervals[0], 40);
    for (int i = 0; i < 4; i++) EXPECT_EQ(timers.tick(animation), 1);
    EXPECT_EQ(FrameRecorder::frames, (std::vector<int32>{0, 1, 2, 3}));
    // Frame 3 has been shown but the animation still runs: the end comes on the tick that finds no
    // further frame, so the owner has heard nothing after four ticks.
    EXPECT_TRUE(owner.received.empty());
    EXPECT_EQ(timers.tick(animation), 1);  // the fifth tick ends it
    EXPECT_FALSE(animation->isRunning());
    EXPECT_EQ(timers.destroyed, 1);
    EXPECT_EQ(owner.received, (std::vector<std::string>{"AnimationDone"}));
    EXPECT_EQ(owner.animation, animation);
    // The tick that ends the animation asks for no redraw, so the list stays at the four frames
    // shown.
    EXPECT_EQ(FrameRecorder::frames.size(), 4u);
    animation->dropReference();
    strip->dropReference();
}

TEST(UFilmStripAnimation, PingPongRepeatsAndBackwardStartsAtTheEnd) {
    ManualAnimationTimers timers;
    OwnerView owner;
    UFilmStrip* strip = fourFrames();
    auto* animation = new UFilmStripAnimation(&owner, strip);
    animation->setFlags(UAnimation::kStopped | UAnimation::kPingPong | 1);
    FrameRecorder recorder(animation);
    animation->start();
    for (int i = 0; i < 12; i++) EXPECT_EQ(timers.tick(animation), 1);
    // The upper turn shows frame 3 once, but frame 0 comes twice: the way down ends on it and the
    // next cycle starts with it. One cycle is thus seven ticks (0 1 2 3 2 1 0), and the other five
    // of the twelve begin the second.
    EXPECT_EQ(FrameRecorder::frames, (std::vector<int32>{0, 1, 2, 3, 2, 1, 0, 0, 1, 2, 3, 2}));
    // A stop request without "interrupt" ends at the end of the cycle.
    animation->requestStop();
    int ticks = 0;
    // The limit of 20 turns a stop that does not come into a failed count instead of an endless
    // loop.
    while (animation->isRunning() && ticks < 20) {
        timers.tick(animation);
        ticks++;
    }
    EXPECT_EQ(ticks, 3);  // shows 1, 0, then the turn back ends it
    EXPECT_EQ(owner.received.size(), 1u);
    animation->dropReference();

    auto* backward = new UFilmStripAnimation(&owner, strip);
    backward->setFlags(UAnimation::kStopped | UAnimation::kBackward);
    // This clears the shared frame list and watches the second animation. The first recorder is
    // still alive, but its animation has ended and been dropped, so nothing more is recorded for
    // it.
    FrameRecorder again(backward);
    backward->start();
    while (backward->isRunning()) timers.tick(backward);
    EXPECT_EQ(FrameRecorder::frames, (std::vector<int32>{3, 2, 1, 0}));
    backward->dropReference();
    strip->dropReference();
}

TEST(UFilmStripAnimation, InterruptStopsAtTheNextTickAndForeignMessagesAreLeft) {
    ManualAnimationTimers timers;
    OwnerView owner;
    UFilmStrip* strip = fourFrames();
    auto* animation = new UFilmStripAnimation(&owner, strip);
    animation->setFlags(UAnimation::kStopped | UAnimation::kForward | UAnimation::kInterrupt | 1);
    animation->start();
    // The message has the right id but carries another object as its timer. The animation must
    // answer 0 and not advance, since several timers can send the same id. The object lives on the
    // stack, hence the borrowed reference.
    FMessage other("Timer");
    CmObject stranger;
    other.setObject("Timer", &stranger, FMessage::kBorrow);
    EXPECT_EQ(animation->handleMessage(other), 0);
    FMessage notTimer("Tick");
    EXPECT_EQ(animation->handleMessage(notTimer), 0);
    EXPECT_EQ(timers.tick(animation), 1);
    // One frame of four has been shown. With kInterrupt the next tick ends the run, where the
    // ping-pong test above had to play on to the end of its cycle. The owner is told in both
    // cases.
    animation->requestStop();
    EXPECT_EQ(timers.tick(animation), 1);
    EXPECT_FALSE(animation->isRunning());
    EXPECT_EQ(owner.received.size(), 1u);
    // stop ends a running timer without "AnimationDone".
    animation->start();
    EXPECT_TRUE(animation->isRunning());
    animation->stop();
    EXPECT_FALSE(animation->isRunning());
    // The count is still 1, from the interrupted run: the restarted run was cut off by stop and
    // added no message.
    EXPECT_EQ(owner.received.size(), 1u);
    animation->dropReference();
    strip->dropReference();
}

TEST(UFilmStripAnimation, DrawsTheCurrentFrameCentredOrNothingWhenStopped) {
    auto* strip = new UBitmap(Point(4, 8));
    strip->fill(UColor(uint32(0x0000FF)));
    // Two frames of 4 x 4 from a 4 x 8 bitmap, smaller than the 8 x 8 target so that centring
    // shows.
    auto* film = new UFilmStrip(strip, 2, UFilmStrip::kVertical, 100, 0);
    UFilmStripAnimation animation(nullptr, film);
    UDIBitmap target(Point(8, 8), 32);
    {
        // The offscreen lives in its own block so that it is gone, and its drawing finished,
        // before the target's pixels are read.
        UOffscreen offscreen(&target);
        EXPECT_EQ(animation.draw(&offscreen, URect(0, 0, 8, 8), URect(0, 0, 8, 8)), 1);
    }
    EXPECT_EQ(target.getRow(0)[0], 0);  // stopped: nothing drawn
    // Clearing kStopped is enough for draw to show the current frame; no timer is started in this
    // test.
    animation.setFlags(UAnimation::kForward);
    {
        UOffscreen offscreen(&target);
        EXPECT_EQ(animation.draw(&offscreen, URect(0, 0, 8, 8), URect(0, 0, 8, 8)), 1);
    }
    EXPECT_EQ(target.getRow(2)[0], 0);
    // The margin is (8 - 4) / 2 = 2, so the frame covers columns and rows 2 to 5. The checks take
    // a pixel on its left edge, its last pixel (5, 5) and the first one outside at (6, 6).
    EXPECT_EQ(target.getRow(3)[2 * 4], 255);  // the 4 x 4 frame at (2, 2)
    EXPECT_EQ(target.getRow(5)[5 * 4 + 3], 255);
    EXPECT_EQ(target.getRow(6)[6 * 4], 0);
    animation.setFlags(UAnimation::kForward | UAnimation::kDoneDrawNothing);
    // A fresh target is needed because the old one still holds the frame drawn before. The draw
    // call returns 1 here too, although it leaves the pixels alone.
    UDIBitmap untouched(Point(8, 8), 32);
    {
        UOffscreen offscreen(&untouched);
        EXPECT_EQ(animation.draw(&offscreen, URect(0, 0, 8, 8), URect(0, 0, 8, 8)), 1);
    }
    EXPECT_EQ(untouched.getRow(4)[4 * 4], 0);
    film->dropReference();
    strip->dropReference();
}

TEST(UBlendAnimation, FadesOutAndInByEightAndStopsNearItsTarget) {
    ManualAnimationTimers timers;
    auto* source = new UBitmap(Point(2, 2));
    UAnimatedBitmap animated(source);
    UBitmap plain(Point(2, 2));
    // A blend needs an animated bitmap, so a plain one gives null, as does a name that create does
    // not know.
    EXPECT_EQ(UAnimation::create("blend", nullptr, &plain), nullptr);
    EXPECT_EQ(UAnimation::create("spin", nullptr, &animated), nullptr);
    UAnimation* made = UAnimation::create("blend", nullptr, &animated);
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->isOfClass("UBlendAnimation", true));
    EXPECT_EQ(made->getFlags(), 0x1030);
    EXPECT_EQ(made->getInterval(), 20);
    auto* blend = static_cast<UBlendAnimation*>(made);
    blend->start();
    std::vector<int32> alphas;
    // The alpha starts at 255 and falls by 8: 247 after one tick, 255 - 31 * 8 = 7 after 31, then
    // it is held at 0. It climbs the same way, 31 * 8 = 248 and then 255 instead of 256, so a full
    // pulse takes 64 ticks.
    for (int i = 0; i < 64; i++) {
        EXPECT_EQ(timers.tick(blend), 1);
        alphas.push_back(blend->getAlpha());
    }
    EXPECT_EQ(alphas[0], 247);
    EXPECT_EQ(alphas[30], 7);
    EXPECT_EQ(alphas[31], 0);
    EXPECT_EQ(alphas[32], 8);
    EXPECT_EQ(alphas[62], 248);
    EXPECT_EQ(alphas[63], 255);
    EXPECT_TRUE(blend->isRunning());  // ping-pong pulses on
    // Asked to stop while fading in: ends within 8 of its target (255).
    for (int i = 0; i < 32; i++) timers.tick(blend);
    ASSERT_EQ(blend->getPhase(), UBlendAnimation::kFadingIn);
    blend->requestStop();
    int ticks = 0;
    while (blend->isRunning() && ticks < 100) {
        timers.tick(blend);
        ticks++;
    }
    EXPECT_EQ(blend->getAlpha(), 255);
    // The stop was asked for at alpha 0. After 31 ticks the alpha would be 248, which is 7 short
    // of 255, so it is set to the target and the run ends one tick sooner than a full fade.
    EXPECT_EQ(ticks, 31);
    made->dropReference();

    // Neither ping-pong nor repeat: ends when the alpha reaches 0.
    UBlendAnimation once(nullptr, &animated);
    once.setFlags(UAnimation::kStopped);
    once.start();
    ticks = 0;
    while (once.isRunning() && ticks < 100) {
        timers.tick(&once);
        ticks++;
    }
    // 255 / 8 is a little under 32, so the 32nd tick reaches 0, and that same tick ends the run.
    EXPECT_EQ(ticks, 32);
    EXPECT_EQ(once.getAlpha(), 0);
    source->dropReference();
}

TEST(URotateAnimation, TurnsOnceInSixtyFourTicksAndDrawsTheTurnedPicture) {
    ManualAnimationTimers timers;
    // Red above, blue below.
    auto* source = new UBitmap(Point(20, 20));
    source->fill(UColor(uint32(0x0000FF)));
    for (int32 y = 0; y < 10; y++)
        for (int32 x = 0; x < 20; x++) {
            // A pixel is four bytes, with red at index 1 and blue at index 3. The bitmap was
            // filled with blue, so swapping these two in the upper ten rows makes them red and
            // leaves the other bytes as filled.
            uint8* p = source->getRow(y) + x * 4;
            p[1] = 255, p[3] = 0;
        }
    // The rows were written directly, so the bitmap has to be told that its pixels changed before
    // it is drawn.
    source->setChanged();
    UAnimatedBitmap animated(source);
    UAnimation* made = UAnimation::create("rotate", nullptr, &animated);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getInterval(), 10);
    auto* rotate = static_cast<URotateAnimation*>(made);
    // Draws into a fresh target and names the colour at (10, 3), in the middle near the top edge.
    // The threshold of 200 leaves room for pixels blended by the rotation.
    auto topPixel = [&] {
        UDIBitmap target(Point(20, 20), 32);
        {
            UOffscreen offscreen(&target);
            rotate->draw(&offscreen, URect(0, 0, 20, 20), URect(0, 0, 20, 20));
        }
        const uint8* p = target.getRow(3) + 10 * 4;
        return std::string(p[1] > 200 ? "red" : p[3] > 200 ? "blue" : "other");
    };
    rotate->start();
    EXPECT_EQ(topPixel(), "red");
    for (int i = 0; i < 31; i++) EXPECT_EQ(timers.tick(rotate), 1);  // 3.1 rad
    // 3.1 rad is just short of half a turn (3.1416), so the blue half is now on top and the
    // sampled point lies well inside it.
    EXPECT_EQ(topPixel(), "blue");
    int ticks = 31;
    while (rotate->isRunning() && ticks < 100) {
        timers.tick(rotate);
        ticks++;
    }
    // At 0.1 rad a tick, 63 ticks make 6.3 rad, just past the full turn of 6.283; the tick after
    // that ends the run.
    EXPECT_EQ(ticks, 64);
    made->dropReference();
    source->dropReference();
}

}  // namespace
