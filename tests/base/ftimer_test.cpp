#include "base/ftimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "corefoundation/cfrunloop.h"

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
    std::thread::id mainThread = std::this_thread::get_id();
    bool offMainThread = false;
};

void runMainLoop(double seconds) {
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, seconds, false);
}

}  // namespace

TEST(Timer, CreateWithoutCallbackAnswersNull) {
    EXPECT_EQ(nullptr, Timer::create(nullptr, 16));
}

TEST(Timer, FiresEveryPeriodOnTheMainThread) {
    CountingCallback callback;
    Timer* timer = Timer::create(&callback, 16);
    ASSERT_NE(nullptr, timer);
    runMainLoop(0.25);
    EXPECT_GE(callback.fired, 3);  // about 15; fewer on a loaded machine
    EXPECT_LE(callback.fired, 17);
    EXPECT_EQ(timer, callback.last);
    EXPECT_FALSE(callback.offMainThread);
    timer->dropReference();
}

TEST(Timer, FiresInsideANestedLoop) {
    struct Modal : ITimerCallback {
        void onTimer(Timer*) override {
            if (calls++ == 0)
                runMainLoop(0.1);  // as a modal dialog would
        }
        int calls = 0;
    } modal;
    CountingCallback callback;
    Timer* outer = Timer::create(&modal, 5);
    Timer* inner = Timer::create(&callback, 16);
    runMainLoop(0.12);
    EXPECT_GE(callback.fired, 3);
    outer->dropReference();
    inner->dropReference();
}

TEST(Timer, CreatedOnAnotherThreadFiresOnTheMainThread) {
    CountingCallback callback;
    Timer* timer = nullptr;
    std::thread creator([&] { timer = Timer::create(&callback, 16); });
    creator.join();
    ASSERT_NE(nullptr, timer);
    runMainLoop(0.1);
    EXPECT_GE(callback.fired, 2);
    EXPECT_FALSE(callback.offMainThread);
    timer->dropReference();
}

TEST(Timer, NeverFiresAfterStopOrLastRelease) {
    CountingCallback stopped, released;
    Timer* a = Timer::create(&stopped, 16);
    Timer* b = Timer::create(&released, 16);
    runMainLoop(0.05);
    a->stop();
    a->stop();  // harmless
    b->dropReference();
    int firedA = stopped.fired, firedB = released.fired;
    runMainLoop(0.1);
    EXPECT_EQ(firedA, stopped.fired);
    EXPECT_EQ(firedB, released.fired);
    a->dropReference();
}
