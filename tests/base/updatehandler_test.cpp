/*
 * Exercises the handler that tells dependents about changes in an object, either at once or from a
 * queue that is delivered later. Watchers write what they hear into a shared log, and each test
 * compares that log with the expected order; Subject counts how often its own hook runs after a
 * change. The fixture creates the handler before a test and checks afterwards that the global
 * pointer is cleared. Subjects mostly live on the stack, so tests detach their dependents before
 * the subject goes out of scope. The last fixture tests add threads, and a separate test covers
 * creation on first use.
 */
#include "base/updatehandler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "base/fcondition.h"

using namespace Kestrovan;

namespace {

// Writes "name:message" into a shared log for every change it hears of and
// may act during the call.
class Watcher : public FObject {
public:
    Watcher(const char* name, std::vector<std::string>* log, std::mutex* logLock = nullptr)
        : name(name), log(log), logLock(logLock) {}

    // The log lock is released before onChange runs. A callback may block until another watcher
    // has logged, as in the two-thread test, and holding the lock there would deadlock.
    void dependencyChanged(FUnknown* changed, int32 message) override {
        {
            // Starts without a mutex, so a watcher made with a null logLock writes its entry
            // unlocked.
            std::unique_lock<std::mutex> guard;
            if (logLock)
                guard = std::unique_lock<std::mutex>(*logLock);
            log->push_back(name + ":" + std::to_string(message));
        }
        if (onChange)
            onChange(changed, message);
    }

    std::string name;
    std::vector<std::string>* log;
    std::mutex* logLock;
    std::function<void(FUnknown*, int32)> onChange;
};

// A changing object that counts its changeDelivered calls.
class Subject : public FObject {
public:
    void changeDelivered() override { delivered++; }
    // Atomic because the stress test signals one subject from several threads.
    std::atomic<int> delivered{0};
};

// Answers no interface at all.
class Mute : public FUnknown {
public:
    int32 getInterface(const FUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    // The count is fixed, so references taken and dropped by others have no effect on a stack
    // instance.
    int32 addReference() override { return 1; }
    int32 dropReference() override { return 1; }
};

class UpdateHandlerTest : public ::testing::Test {
protected:
    void SetUp() override { handler = new UpdateHandler; }
    // Watchers go first, while the handler still exists. The null check then also catches a test
    // that left an extra reference on the handler, since the global pointer would still be set.
    void TearDown() override {
        for (Watcher* watcher : watchers) watcher->dropReference();
        handler->dropReference();
        EXPECT_EQ(nullptr, FObject::getUpdateHandler());
    }

    // The fixture keeps the creating reference and drops it in TearDown, so tests must not drop
    // the returned pointer themselves.
    Watcher* watcher(const char* name) {
        watchers.push_back(new Watcher(name, &log, &logLock));
        return watchers.back();
    }
    // Swapping empties the log under the lock, so each check sees only the entries made since the
    // previous one.
    std::vector<std::string> takeLog() {
        std::lock_guard<std::mutex> guard(logLock);
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }

    UpdateHandler* handler = nullptr;
    std::vector<Watcher*> watchers;
    std::vector<std::string> log;
    std::mutex logLock;
    using Log = std::vector<std::string>;
};

}  // namespace

TEST_F(UpdateHandlerTest, IsTheGlobalHandlerAndHandsOutBothInterfaces) {
    EXPECT_EQ(static_cast<IUpdateHandler*>(handler), FObject::getUpdateHandler());
    IUpdateManager* manager = queryInterface<IUpdateManager>(static_cast<FObject*>(handler));
    ASSERT_EQ(static_cast<IUpdateManager*>(handler), manager);
    IUpdateHandler* updates = queryInterface<IUpdateHandler>(manager);
    EXPECT_EQ(static_cast<IUpdateHandler*>(handler), updates);
    // One reference from SetUp plus one for each of the two queries; both are given back below so
    // that TearDown drops the last.
    EXPECT_EQ(3, handler->getReferenceCount());
    manager->dropReference();
    updates->dropReference();
    EXPECT_TRUE(handler->isOfClass("UpdateHandler", false));
    EXPECT_TRUE(handler->isOfClass("FObject", true));
    EXPECT_FALSE(handler->isOfClass("FObject", false));
}

TEST_F(UpdateHandlerTest, DependentsAreToldInAttachmentOrderThenTheObject) {
    Subject subject;
    for (const char* name : {"A", "B", "C"}) subject.attachDependent(watcher(name));
    subject.signalChange(4);
    EXPECT_EQ((Log{"A:4", "B:4", "C:4"}), takeLog());
    EXPECT_EQ(1, subject.delivered);
    // Message 2 reaches the dependents but not the object's hook.
    subject.signalChange(UpdateHandler::kObjectDestroyed);
    EXPECT_EQ((Log{"A:2", "B:2", "C:2"}), takeLog());
    EXPECT_EQ(1, subject.delivered);
    // A null dependent removes all dependents of the subject, which is about to leave scope.
    subject.detachDependent(nullptr);
}

TEST_F(UpdateHandlerTest, AttachingAPairTwiceTellsItTwice) {
    Subject subject;
    Watcher* a = watcher("A");
    subject.attachDependent(a);
    subject.attachDependent(a);
    subject.signalChange(1);
    EXPECT_EQ((Log{"A:1", "A:1"}), takeLog());
    // One detach removes both attachments of the pair, so detaches need not match attaches in
    // number.
    handler->detachDependent(&subject, a);
    subject.signalChange(1);
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(UpdateHandlerTest, OnlyTheFirstFiveThousandDependentsAreTold) {
    Subject subject;
    Watcher* a = watcher("A");
    int heard = 0;
    a->onChange = [&](FUnknown*, int32) { heard++; };
    // Attaches the same watcher one time more than the limit. Each duplicate counts as a dependent
    // of its own, so exactly kMaxDependents calls are heard and the extra one is dropped, with the
    // result still kResultOk.
    for (int i = 0; i < UpdateHandler::kMaxDependents + 1; i++) subject.attachDependent(a);
    EXPECT_EQ(kResultOk, handler->notifyDependents(&subject, 1));
    EXPECT_EQ(UpdateHandler::kMaxDependents, heard);
    subject.detachDependent(nullptr);
}

TEST_F(UpdateHandlerTest, ADetachDuringADeliveryStopsTheLaterCall) {
    Subject subject;
    Watcher* a = watcher("A");
    Watcher* b = watcher("B");
    Watcher* c = watcher("C");
    for (Watcher* w : {a, b, c}) subject.attachDependent(w);
    // A runs first and removes C while the delivery is under way. C was attached when the delivery
    // began, yet it must not be called any more, while B still is.
    a->onChange = [&](FUnknown* changed, int32) { handler->detachDependent(changed, c); };
    subject.signalChange(1);
    EXPECT_EQ((Log{"A:1", "B:1"}), takeLog());
    subject.detachDependent(nullptr);
}

TEST_F(UpdateHandlerTest, NotifyingWithoutDependentsAnswersOneAndStillReportsDelivery) {
    Subject subject;
    // kResultFalse only says that no dependent was told; the object's hook runs all the same,
    // except for kObjectDestroyed, which leaves the counter at 1 below.
    EXPECT_EQ(kResultFalse, handler->notifyDependents(&subject, 1));
    EXPECT_EQ(1, subject.delivered);
    EXPECT_EQ(kResultFalse, handler->notifyDependents(&subject, UpdateHandler::kObjectDestroyed));
    EXPECT_EQ(1, subject.delivered);
}

TEST_F(UpdateHandlerTest, QueuedChangesAreDeliveredOncePerObjectAndMessage) {
    Subject subject;
    subject.attachDependent(watcher("A"));
    subject.deferChange(1);
    subject.deferChange(1);
    subject.deferChange(2);
    EXPECT_TRUE(takeLog().empty());
    EXPECT_EQ(kResultOk, handler->deliverDeferredChanges(nullptr));
    EXPECT_EQ((Log{"A:1", "A:2"}), takeLog());
    // Two messages were delivered but the hook ran once: message 2 is kObjectDestroyed, which
    // skips it. The repeated message 1 was merged into one entry.
    EXPECT_EQ(1, subject.delivered);
    handler->deliverDeferredChanges(nullptr);
    EXPECT_TRUE(takeLog().empty());
    subject.detachDependent(nullptr);
}

TEST_F(UpdateHandlerTest, QueuingForAnObjectWithoutDependentsQueuesNothing) {
    Subject subject;
    // With no dependents there is nobody to wait for, so the hook runs at once and no entry is
    // stored. A watcher attached afterwards therefore hears nothing from the later delivery.
    EXPECT_EQ(kResultOk, handler->queueDeferredChange(&subject, 1));
    EXPECT_EQ(1, subject.delivered);
    EXPECT_EQ(kResultOk, handler->queueDeferredChange(&subject, UpdateHandler::kObjectDestroyed));
    EXPECT_EQ(1, subject.delivered);
    subject.attachDependent(watcher("A"));
    handler->deliverDeferredChanges(nullptr);
    EXPECT_TRUE(takeLog().empty());
    subject.detachDependent(nullptr);
}

TEST_F(UpdateHandlerTest, DeliveringOneObjectLeavesTheOthersQueued) {
    Subject x, y;
    x.attachDependent(watcher("X"));
    y.attachDependent(watcher("Y"));
    y.deferChange(1);
    x.deferChange(1);
    x.deferChange(3);
    // Only entries for x are taken, in the order they were queued, although y was queued earlier.
    // The entry for y stays until the call with null.
    handler->deliverDeferredChanges(&x);
    EXPECT_EQ((Log{"X:1", "X:3"}), takeLog());
    handler->deliverDeferredChanges(nullptr);
    EXPECT_EQ((Log{"Y:1"}), takeLog());
    x.detachDependent(nullptr);
    y.detachDependent(nullptr);
}

TEST_F(UpdateHandlerTest, DetachingTheLastDependentDiscardsQueuedChanges) {
    Subject subject;
    Watcher* a = watcher("A");
    Watcher* b = watcher("B");
    subject.attachDependent(a);
    subject.attachDependent(b);
    subject.deferChange(1);
    // B is still attached, so the queued change survives and reaches B alone.
    subject.detachDependent(a);
    handler->deliverDeferredChanges(nullptr);
    EXPECT_EQ((Log{"B:1"}), takeLog());
    subject.deferChange(1);
    // Now the last dependent leaves and the queued change goes with it. Attaching A again does not
    // bring it back.
    subject.detachDependent(b);
    subject.attachDependent(a);
    handler->deliverDeferredChanges(nullptr);
    EXPECT_TRUE(takeLog().empty());
    subject.detachDependent(nullptr);
}

TEST_F(UpdateHandlerTest, CancelDropsOnlyTheObjectsQueuedChanges) {
    Subject x, y;
    x.attachDependent(watcher("X"));
    y.attachDependent(watcher("Y"));
    x.deferChange(1);
    y.deferChange(1);
    EXPECT_EQ(kResultOk, handler->cancelDeferredChanges(&x));
    handler->deliverDeferredChanges(nullptr);
    EXPECT_EQ((Log{"Y:1"}), takeLog());
    x.detachDependent(nullptr);
    y.detachDependent(nullptr);
}

TEST_F(UpdateHandlerTest, AChangeQueuedDuringItsObjectsDeliveryWaitsForTheNextCall) {
    Subject x;
    Watcher* a = watcher("A");
    x.attachDependent(a);
    a->onChange = [&](FUnknown*, int32 message) {
        if (message == 5) {
            // While x is being delivered, its queued changes are held back, so the nested call
            // below delivers nothing. Message 7 stays queued until the outer delivery has ended,
            // and the test for 5 keeps the callback from queuing again.
            x.deferChange(7);
            handler->deliverDeferredChanges(nullptr);
        }
    };
    x.signalChange(5);
    EXPECT_EQ((Log{"A:5"}), takeLog());
    handler->deliverDeferredChanges(nullptr);
    EXPECT_EQ((Log{"A:7"}), takeLog());
    x.detachDependent(nullptr);
}

TEST_F(UpdateHandlerTest, DetachingWithoutAnObjectRemovesTheDependentEverywhere) {
    Subject x, y;
    Watcher* a = watcher("A");
    Watcher* b = watcher("B");
    for (Subject* s : {&x, &y}) {
        s->attachDependent(a);
        s->attachDependent(b);
    }
    // A null object means every object: A disappears from both x and y. The call with a null
    // dependent further down is the reverse and clears x while leaving y alone.
    EXPECT_EQ(kResultOk, handler->detachDependent(nullptr, a));
    x.signalChange(1);
    y.signalChange(2);
    EXPECT_EQ((Log{"B:1", "B:2"}), takeLog());
    EXPECT_EQ(kResultOk, handler->detachDependent(&x, nullptr));
    x.signalChange(3);
    y.signalChange(4);
    EXPECT_EQ((Log{"B:4"}), takeLog());
    y.detachDependent(nullptr);
}

// An object that cannot be identified through an interface query is refused just like a null one.
// The final checks matter as much as the results, since a refused call must neither run a hook nor
// reach a watcher.
TEST_F(UpdateHandlerTest, NullAndMuteArgumentsAnswerOneAndChangeNothing) {
    Subject subject;
    Mute mute;
    Watcher* a = watcher("A");
    EXPECT_EQ(kResultFalse, handler->attachDependent(nullptr, a));
    EXPECT_EQ(kResultFalse, handler->attachDependent(&mute, a));
    EXPECT_EQ(kResultFalse, handler->attachDependent(&subject, nullptr));
    EXPECT_EQ(kResultFalse, handler->detachDependent(nullptr, nullptr));
    EXPECT_EQ(kResultFalse, handler->detachDependent(&mute, nullptr));
    EXPECT_EQ(kResultFalse, handler->notifyDependents(nullptr, 1));
    EXPECT_EQ(kResultFalse, handler->notifyDependents(&mute, 1));
    EXPECT_EQ(kResultFalse, handler->queueDeferredChange(nullptr, 1));
    EXPECT_EQ(kResultFalse, handler->cancelDeferredChanges(&mute));
    EXPECT_EQ(kResultFalse, handler->deliverDeferredChanges(&mute));
    EXPECT_EQ(0, subject.delivered);
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(UpdateHandlerTest, ObjectsSharingAnArrayKeepTheirOwnDependents) {
    // Two objects whose addresses differ only in bit 20 share one array.
    constexpr size_t kMegabyte = 1 << 20;
    void* block = std::aligned_alloc(kMegabyte, 2 * kMegabyte);
    ASSERT_NE(nullptr, block);
    auto* low = new (block) Subject;
    auto* high = new (static_cast<char*>(block) + kMegabyte) Subject;
    Watcher* a = watcher("A");
    Watcher* b = watcher("B");
    Watcher* c = watcher("C");
    // Attachments are interleaved so that low's dependent sits between those of high. Removing it
    // must leave A and C in place and in order.
    high->attachDependent(a);
    low->attachDependent(b);
    high->attachDependent(c);
    low->signalChange(1);
    high->signalChange(2);
    EXPECT_EQ((Log{"B:1", "A:2", "C:2"}), takeLog());
    handler->detachDependent(low, nullptr);
    high->signalChange(3);
    EXPECT_EQ((Log{"A:3", "C:3"}), takeLog());
    handler->detachDependent(high, nullptr);
    // Placement new built these objects inside the block, so their destructors have to be called
    // by hand before the memory is freed.
    low->~Subject();
    high->~Subject();
    std::free(block);
}

TEST_F(UpdateHandlerTest, DeliveriesOnTwoThreadsEachEndTheirOwn) {
    Subject x, y;
    Watcher* a = watcher("A");
    Watcher* b = watcher("B");
    x.attachDependent(a);
    y.attachDependent(b);
    // The in semaphores report that a callback is running, and the release semaphores keep it
    // there until the test lets it go.
    FSemaphore inX, inY, releaseX, releaseY;
    a->onChange = [&](FUnknown*, int32 message) {
        if (message == 10) {
            inX.signal();
            releaseX.wait(-1);
        }
    };
    b->onChange = [&](FUnknown*, int32) {
        inY.signal();
        releaseY.wait(-1);
    };
    std::thread first([&] { x.signalChange(10); });
    // Waiting here makes sure the delivery of x has begun before the second thread starts that of
    // y.
    inX.wait(-1);
    std::thread second([&] { y.signalChange(20); });
    inY.wait(-1);
    // The delivery that began first ends first, while the other still runs.
    releaseX.signal();
    first.join();
    // Ending the first delivery must clear the mark for x, not the one for y, which began later.
    // If the wrong one were cleared, x would still count as busy and A:11 would be missing from
    // the log.
    x.deferChange(11);
    handler->deliverDeferredChanges(&x);
    releaseY.signal();
    second.join();
    EXPECT_EQ((Log{"A:10", "B:20", "A:11"}), takeLog());
    x.detachDependent(nullptr);
    y.detachDependent(nullptr);
}

TEST_F(UpdateHandlerTest, ThreadsMayAttachNotifyQueueAndDetachAtOnce) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 300;
    Subject shared;
    std::atomic<bool> stop{false};
    std::thread deliverer([&] {
        while (!stop) handler->deliverDeferredChanges(nullptr);
    });
    std::vector<std::thread> threads;
    std::atomic<int> heard{0};
    for (int t = 0; t < kThreads; t++) {
        Watcher* w = watcher("W");
        w->onChange = [&](FUnknown*, int32) { heard++; };
        // The watcher pointer is captured by value because the loop variable is gone before the
        // thread ends.
        threads.emplace_back([&, w] {
            for (int i = 0; i < kRounds; i++) {
                shared.attachDependent(w);
                shared.signalChange(1);
                shared.deferChange(2);
                shared.detachDependent(w);
            }
        });
    }
    // The deliverer keeps running until all workers are done, so queued deliveries overlap with
    // the whole run.
    for (auto& thread : threads) thread.join();
    stop = true;
    deliverer.join();
    // Every thread heard at least its own immediate changes, and every
    // immediate change reached the object's hook.
    EXPECT_GE(heard, kThreads * kRounds);
    // The floor is 4 times 300, or 1200. The deferred message 2 is kObjectDestroyed and adds
    // nothing to this counter, whereas heard may exceed the floor because watchers also hear other
    // threads' signals.
    EXPECT_GE(shared.delivered, kThreads * kRounds);
    EXPECT_EQ(kResultFalse, handler->notifyDependents(&shared, 1));
}

// Does not use the fixture, whose SetUp would already have made a handler. Passing false only
// looks for one. The returned pointer adds no reference, so a single drop ends the handler despite
// two calls that returned it.
TEST(UpdateHandlerSingleton, IsMadeOnFirstUseAndOnlyOnce) {
    ASSERT_EQ(nullptr, UpdateHandler::instance(false));
    UpdateHandler* made = UpdateHandler::instance();
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(made, UpdateHandler::instance());
    EXPECT_EQ(static_cast<IUpdateHandler*>(made), FObject::getUpdateHandler());
    made->dropReference();
    EXPECT_EQ(nullptr, UpdateHandler::instance(false));
    EXPECT_EQ(nullptr, FObject::getUpdateHandler());
}
