/*
 * Checks that a Timer calls its callback periodically on the main thread, whichever thread created
 * it, and stops when told to or when its last reference is dropped. Firing depends on the main run
 * loop, so the tests run that loop with cfRunLoopUntil until enough calls were counted.
 * CountingCallback records the calls, the timer passed in and whether a call came on a wrong
 * thread.
 */
#include "base/ftimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "corefoundation/cfrunloop.h"
#include "platform/corefoundation/cfrunloopwaits.h"

using namespace Kestrovan;

namespace {

class CountingCallback : public ITimerCallback {
public:
    void onTimer(Timer* timer) override {
        fired++;
        last = timer;
        if (std::this_thread::get_id() != mainThread)
            offMainThread = true;
    }
    std::atomic<int> fired{0};
    Timer* last = nullptr;
    // Taken at construction, so the callback must be created on the main thread for the comparison
    // to mean anything.
    std::thread::id mainThread = std::this_thread::get_id();
    bool offMainThread = false;
};

}  // namespace

TEST(Timer, CreateWithoutCallbackAnswersNull) {
    EXPECT_EQ(nullptr, Timer::create(nullptr, 16));
}

TEST(Timer, FiresEveryPeriodOnTheMainThread) {
    CountingCallback callback;
    // Taken before the timer exists, so the elapsed time covers every period. Three firings of 16
    // ms need at least 48 ms, less the 1 ms tolerance.
    const CFAbsoluteTime made = CFAbsoluteTimeGetCurrent();
    Timer* timer = Timer::create(&callback, 16);
    ASSERT_NE(nullptr, timer);
    EXPECT_TRUE(KestrovanTest::cfRunLoopUntil([&] { return callback.fired >= 3; }));
    // Never more than one firing a period (a loaded machine fires fewer).
    EXPECT_LE(callback.fired * 0.016, CFAbsoluteTimeGetCurrent() - made + 0.001);
    EXPECT_EQ(timer, callback.last);
    EXPECT_FALSE(callback.offMainThread);
    timer->dropReference();
}

TEST(Timer, FiresInsideANestedLoop) {
    struct Modal : ITimerCallback {
        void onTimer(Timer*) override {
            // The count rises before the nested loop begins, so just the first call nests and a
            // later one returns at once.
            if (calls++ == 0)  // as a modal dialog would
                KestrovanTest::cfRunLoopUntil([this] { return inner->fired >= 3; });
        }
        CountingCallback* inner = nullptr;
        int calls = 0;
    } modal;
    CountingCallback callback;
    modal.inner = &callback;
    Timer* outer = Timer::create(&modal, 5);
    Timer* inner = Timer::create(&callback, 16);
    // The outer timer fires again once its nested loop has ended.
    EXPECT_TRUE(KestrovanTest::cfRunLoopUntil([&] { return modal.calls >= 2; }));
    EXPECT_GE(callback.fired, 3);
    outer->dropReference();
    inner->dropReference();
}

TEST(Timer, CreatedOnAnotherThreadFiresOnTheMainThread) {
    CountingCallback callback;
    Timer* timer = nullptr;
    std::thread creator([&] { timer = Timer::create(&callback, 16); });
    // The join makes the pointer written by the other thread readable here, and shows that the
    // timer outlives its creating thread.
    creator.join();
    ASSERT_NE(nullptr, timer);
    EXPECT_TRUE(KestrovanTest::cfRunLoopUntil([&] { return callback.fired >= 2; }));
    EXPECT_FALSE(callback.offMainThread);
    timer->dropReference();
}

TEST(Timer, NeverFiresAfterStopOrLastRelease) {
    CountingCallback stopped, released;
    Timer* a = Timer::create(&stopped, 16);
    Timer* b = Timer::create(&released, 16);
    // Both timers must have fired first; otherwise silence afterwards would prove nothing.
    EXPECT_TRUE(KestrovanTest::cfRunLoopUntil([&] { return stopped.fired && released.fired; }));
    a->stop();
    a->stop();  // harmless
    b->dropReference();
    int firedA = stopped.fired, firedB = released.fired;
    // A timer due after several more periods fires without another firing.
    EXPECT_TRUE(KestrovanTest::cfRunLoopPast(0.1));
    EXPECT_EQ(firedA, stopped.fired);
    EXPECT_EQ(firedB, released.fired);
    // stop() does not give up the reference, so it is still dropped here.
    a->dropReference();
}
