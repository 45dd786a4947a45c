// Events posted from other threads, and autorelease pools per thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nsoffscreenbackend.h"
#include "base/blockedthread.h"

namespace {

// Exercises the application's event queue and the autorelease pools from several threads at once.
// The fixture installs an offscreen back end and empties the queue around each test, because the
// application is a single shared object that outlives the test. Worker threads post or inject
// events while the main thread takes them out and checks them. The last test needs no fixture: it
// follows object lifetimes through an atomic counter that the destructors raise on either thread.
class AtomicCountedObject : public NSObject {
public:
    explicit AtomicCountedObject(std::atomic<int>& deleted) : deleted(deleted) {}
    ~AtomicCountedObject() override { deleted++; }
    std::atomic<int>& deleted;
};

class NSApplicationThreaded : public ::testing::Test {
protected:
    void SetUp() override {
        NSSetWindowBackend(&backend);
        app->discardEventsMatchingMask(NSAnyEventMask);
    }
    void TearDown() override {
        app->discardEventsMatchingMask(NSAnyEventMask);
        // The back end is a member of the fixture, so it has to be uninstalled before the fixture
        // is destroyed.
        NSSetWindowBackend(nullptr);
    }
    static NSEvent* defined(short subtype, NSInteger data1) {
        return NSEvent::otherEventWithType(NSApplicationDefined, {0, 0}, 0, 0, 0, subtype, data1,
                                           0);
    }
    // Declared first and so destroyed last: events autoreleased in a test body outside an inner
    // pool live until the fixture goes.
    NSAutoreleasePool pool;
    NSOffscreenBackend backend;
    NSApplication* app = NSApplication::sharedApplication();
};

TEST_F(NSApplicationThreaded, EventsPostedFromThreadsArriveWholeAndInEachThreadsOrder) {
    constexpr int kThreads = 4, kEach = 250;
    std::vector<std::thread> threads;
    // The thread number is captured by value, as the loop changes it while earlier threads already
    // run.
    for (int t = 0; t < kThreads; t++)
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; i++) {
                // The thread's own pool lets its event go once the queue
                // holds it.
                NSAutoreleasePool local;
                NSApplication::sharedApplication()->postEvent(defined(short(t), i), false);
            }
        });
    // Holds the data1 expected next from each thread. Threads may interleave freely, but after
    // events 0 and 1 of thread 2, next[2] is 2 and only data1 2 passes.
    std::vector<NSInteger> next(kThreads, 0);
    int received = 0;
    while (received < kThreads * kEach) {
        NSAutoreleasePool turn;
        // The ten-second limit turns a lost event into a null result instead of a test that hangs.
        NSEvent* event = app->nextEventMatchingMask(
            NSAnyEventMask, NSDate::dateWithTimeIntervalSinceNow(10), NSDefaultRunLoopMode, true);
        ASSERT_NE(event, nullptr) << "after " << received << " events";
        // These bounds are asserted, not just expected, because the subtype indexes the vector
        // below.
        ASSERT_GE(event->subtype(), 0);
        ASSERT_LT(event->subtype(), kThreads);
        EXPECT_EQ(event->data1(), next[size_t(event->subtype())]++);
        received++;
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(app->queuedCount(), 0u);
}

TEST_F(NSApplicationThreaded, APostFromAnotherThreadEndsAWaitWithoutDeadline) {
    const std::atomic<pid_t> waiter{KestrovanTest::currentThreadId()};
    std::thread poster([&waiter] {
        // Posted once the main thread waits.
        EXPECT_TRUE(KestrovanTest::waitUntilBlocked(waiter, [](long) { return true; }));
        NSAutoreleasePool local;
        NSApplication::sharedApplication()->postEvent(defined(9, 0), false);
    });
    // With no deadline, only the other thread's post can end this wait.
    NSEvent* event = app->nextEventMatchingMask(NSAnyEventMask, NSDate::distantFuture(),
                                                NSDefaultRunLoopMode, true);
    poster.join();
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->subtype(), 9);
}

TEST_F(NSApplicationThreaded, InjectedEventsFromAThreadUpdateTheInputState) {
    std::thread injector([this] {
        NSAutoreleasePool local;
        backend.injectEvent(
            NSEvent::mouseEventWithType(NSRightMouseDown, {30, 40}, NSShiftKeyMask, 0, 0, 1));
    });
    injector.join();
    // One bit per button: the right button is number 1, so its bit is 1 << 1 = 2. The state is
    // already current although the event is still queued.
    EXPECT_EQ(NSEvent::pressedMouseButtons(), 2u);
    EXPECT_EQ(NSEvent::modifierFlagsNow(), NSUInteger(NSShiftKeyMask));
    EXPECT_EQ(NSEvent::mouseLocation().x, 30);
    NSEvent* event =
        app->nextEventMatchingMask(NSAnyEventMask, nullptr, NSDefaultRunLoopMode, true);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->buttonNumber(), 1);
    backend.injectEvent(NSEvent::mouseEventWithType(NSRightMouseUp, {30, 40}, 0, 0, 0, 1));
    EXPECT_EQ(NSEvent::pressedMouseButtons(), 0u);
}

TEST(NSObjectThreaded, PoolsBelongToTheirThreadAndAThreadsStrayObjectsGoWithIt) {
    std::atomic<int> deleted{0};
    NSAutoreleasePool mainPool;
    NSObject* shared = new AtomicCountedObject(deleted);
    std::thread worker([&] {
        {
            NSAutoreleasePool local;
            // A reference taken here and handed to this thread's pool.
            shared->retain()->autorelease();
            (new AtomicCountedObject(deleted))->autorelease();
            // The extra reference to the shared object and the new object both wait in this
            // thread's pool, not in mainPool.
            EXPECT_EQ(NSAutoreleasePool::pendingCount(), 2u);
        }
        // The inner pool deleted its own object, while the shared one only fell back from two
        // references to one.
        EXPECT_EQ(deleted.load(), 1);
        // Without a pool the object stays usable until the thread ends.
        NSObject* stray = (new AtomicCountedObject(deleted))->autorelease();
        EXPECT_EQ(stray->retainCount(), 1u);
    });
    worker.join();
    EXPECT_EQ(deleted.load(), 2);
    EXPECT_EQ(shared->retainCount(), 1u);
    shared->release();
    EXPECT_EQ(deleted.load(), 3);
}

}  // namespace
