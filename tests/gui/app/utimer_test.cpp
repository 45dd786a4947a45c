// Run-loop timers and delayed messages.
#include "gui/app/utimer.h"

#include "containers/cmarray.h"
#include "corefoundation/cfrunloop.h"
#include "gui/app/umessagetimer.h"
#include "platform/corefoundation/cfrunloopwaits.h"
#include "support/messagerecorder.h"
#include "tests/gui/app/controllerfixture.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Runs two kinds of timer against recording receivers. UTimer tests spin the run loop until enough
// firings have arrived, then spin it for a fixed time to show that none follow. UMessageTimer
// tests create counted timers through newTimer and step the controller with nextPass, comparing
// the ids received with the number of timers alive. That number is static and shared by the tests,
// so a timer left over by one would upset the next.
class TimerTarget : public CmObject {
public:
    int32 handleMessage(FMessage& message) override {
        if (!message.isMessage("Timer"))
            return 0;
        // Kept as a bare pointer without a reference: good for comparing addresses, not for use
        // after the timer is destroyed.
        timers.push_back(message.getObject("Timer"));
        return 1;
    }
    std::vector<CmObject*> timers;
};

// Runs the main run loop until the target has the count of firings.
bool runUntil(const TimerTarget& target, size_t firings) {
    // At least, not exactly: more firings may arrive before the condition is looked at again.
    return KestrovanTest::cfRunLoopUntil([&] { return target.timers.size() >= firings; });
}

class CountedTimer : public UMessageTimer {
public:
    using UMessageTimer::UMessageTimer;
    ~CountedTimer() override { alive--; }
    static inline int alive = 0;
};

CountedTimer* newTimer(CmObject* receiver, int32 delay, const char* id,
                       CmContainer* owner = nullptr) {
    // The destructor takes away what is added here, so a timer built without this helper would
    // pull the count below zero.
    CountedTimer::alive++;
    return new CountedTimer(receiver, delay, newMessage(id), owner);
}

}  // namespace

TEST(UTimer, firesTimerAtItsTargetUntilStopped) {
    TimerTarget target;
    UTimer* timer = new UTimer(&target, 7, 5);
    EXPECT_TRUE(timer->isRunning());
    EXPECT_EQ(timer->getTag(), 7);
    EXPECT_TRUE(runUntil(target, 2));
    ASSERT_GE(target.timers.size(), 2u);
    EXPECT_EQ(target.timers[0], timer);

    // Answers whether there was a running timer to stop, hence false the second time.
    EXPECT_TRUE(timer->stop());
    EXPECT_FALSE(timer->stop());
    size_t fired = target.timers.size();
    EXPECT_TRUE(KestrovanTest::cfRunLoopPast(0.05));
    EXPECT_EQ(target.timers.size(), fired);

    EXPECT_TRUE(timer->restart());
    EXPECT_TRUE(runUntil(target, fired + 1));
    EXPECT_GT(target.timers.size(), fired);
    UTimer::destroy(timer);
    fired = target.timers.size();
    EXPECT_TRUE(KestrovanTest::cfRunLoopPast(0.05));
    EXPECT_EQ(target.timers.size(), fired);
}

TEST(UTimer, aCloneRunsATimerOfItsOwn) {
    TimerTarget target;
    UTimer* timer = new UTimer(&target, 0, 5);
    auto* copy = static_cast<UTimer*>(timer->clone());
    // Destroyed before the run loop turns, so a firing has to come from the copy.
    UTimer::destroy(timer);
    EXPECT_TRUE(runUntil(target, 1));
    ASSERT_FALSE(target.timers.empty());
    EXPECT_EQ(target.timers[0], copy);
    UTimer::destroy(copy);
}

TEST(UTimer, withoutTargetOrPeriodNothingHappens) {
    UTimer* lone = new UTimer(nullptr, 0, 5);
    lone->onTimer();
    EXPECT_TRUE(KestrovanTest::cfRunLoopPast(0.03));
    UTimer::destroy(lone);

    TimerTarget target;
    // A period of 0 never starts the timer, and restart cannot start it either.
    UTimer* never = new UTimer(&target, 0, 0);
    EXPECT_FALSE(never->isRunning());
    EXPECT_FALSE(never->restart());
    EXPECT_TRUE(KestrovanTest::cfRunLoopPast(0.03));
    EXPECT_TRUE(target.timers.empty());
    UTimer::destroy(never);
}

class UMessageTimerTest : public ControllerFixture {};

TEST_F(UMessageTimerTest, deliversOnceAtTheFirstIdlePassAfterTheDelay) {
    MessageRecorder receiver;
    newTimer(&receiver, 0, "Now");
    newTimer(&receiver, 200, "Later");
    nextPass();
    EXPECT_EQ(receiver.ids, std::vector<std::string>{"Now"});
    EXPECT_EQ(CountedTimer::alive, 1);
    PlatformClock::sleep(200 * 1000000ull);
    nextPass();
    EXPECT_EQ(receiver.ids, (std::vector<std::string>{"Now", "Later"}));
    EXPECT_EQ(CountedTimer::alive, 0);
    nextPass();
    EXPECT_EQ(receiver.ids.size(), 2u);
}

TEST_F(UMessageTimerTest, droppingTheOnlyReferenceCancelsIt) {
    MessageRecorder receiver;
    CountedTimer* timer = newTimer(&receiver, 0, "Never");
    EXPECT_EQ(timer->dropReference(), 0);
    // The last reference is gone but deletion waits: the count is still 1 and falls to 0 during
    // the next pass.
    EXPECT_EQ(CountedTimer::alive, 1);
    nextPass();
    EXPECT_TRUE(receiver.ids.empty());
    EXPECT_EQ(CountedTimer::alive, 0);
}

TEST_F(UMessageTimerTest, itLeavesItsOwnerListWhenItFires) {
    MessageRecorder receiver;
    for (int16 mode : {CmContainer::kPointsOnly, CmContainer::kOwns, CmContainer::kShares}) {
        SCOPED_TRACE(mode);
        CmArray owner;
        owner.setOwnership(mode);
        newTimer(&receiver, 0, "Fired", &owner);
        EXPECT_EQ(owner.getCount(), 1);
        nextPass();
        EXPECT_EQ(owner.getCount(), 0);
        EXPECT_EQ(receiver.ids.back(), "Fired");
        // Zero in each mode shows one deletion: a leak would leave 1, a second deletion -1.
        EXPECT_EQ(CountedTimer::alive, 0);
    }
    EXPECT_EQ(receiver.ids.size(), 3u);
}

TEST_F(UMessageTimerTest, otherMessagesAreNotItsBusiness) {
    MessageRecorder receiver;
    CountedTimer* timer = newTimer(&receiver, 0, "Fired");
    FMessage other("Other");
    // The refusal uses nothing up: the timer still delivers its own message in the pass below.
    EXPECT_EQ(timer->handleMessage(other), 0);
    EXPECT_TRUE(receiver.ids.empty());
    nextPass();
    EXPECT_EQ(receiver.ids.size(), 1u);
}
