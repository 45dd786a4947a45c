// The messenger between threads: posting from other threads, delivery by the
// main run loop, and the lock order when receivers go during a pass.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "components/fmessenger.h"
#include "support/messagerecorder.h"

using namespace Kestrovan;
using KestrovanTest::MessageRecorder;
using KestrovanTest::newMessage;

namespace {

FMessenger& messenger() {
    return *FMessenger::instance();
}

// Aborts the test program when a scope is not left within the time: a
// deadlock fails instead of hanging.
class Watchdog {
public:
    explicit Watchdog(int seconds)
        : thread([this, seconds] {
              std::unique_lock<std::mutex> lock(mutex);
              if (!changed.wait_for(lock, std::chrono::seconds(seconds), [this] { return done; })) {
                  fprintf(stderr, "Watchdog: deadlock\n");
                  std::abort();
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        changed.notify_all();
        thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    std::thread thread;
};

// Ends with the message that owns it: tells that it is going, then takes
// back what is posted to it, as receivers do.
class CancellingObject : public CmObject {
public:
    explicit CancellingObject(std::atomic<bool>& going) : going(going) {}
    ~CancellingObject() override {
        going = true;
        messenger().cancelPosted(this);
    }
    CancellingObject* clone() const override { return new CancellingObject(going); }

private:
    std::atomic<bool>& going;
};

}  // namespace

TEST(FMessengerThreaded, LosesNothingPostedFromAnotherThread) {
    constexpr int32 kCount = 100000;
    MessageRecorder receiver;
    std::vector<uint8> seen(kCount + 1, 0);
    int32 delivered = 0;
    receiver.handler = [&](FMessage& message) {
        int64 n = message.getInt("n");
        ASSERT_TRUE(n >= 1 && n <= kCount);
        seen[n]++;
        delivered++;
    };
    std::atomic<bool> finished{false};
    std::thread poster([&] {
        for (int32 n = 1; n <= kCount; n++) messenger().post(&receiver, newMessage("n", n));
        finished = true;
    });
    while (!finished || messenger().hasPosted(&receiver, nullptr)) messenger().dispatchPosted();
    poster.join();
    messenger().dispatchPosted();
    EXPECT_EQ(delivered, kCount);
    EXPECT_EQ(std::count(seen.begin() + 1, seen.end(), 1), kCount);
    // In posting order.
    EXPECT_TRUE(std::is_sorted(receiver.numbers.begin(), receiver.numbers.end()));
}

TEST(FMessengerThreaded, TheMainRunLoopDelivers) {
    MessageRecorder receiver;
    receiver.handler = [](FMessage&) { CFRunLoopStop(CFRunLoopGetMain()); };
    std::thread poster(
        [&] { messenger().post(&receiver, newMessage("FirmwareUploadSuccessful")); });
    poster.join();
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10.0, false);
    EXPECT_EQ(receiver.ids, (std::vector<std::string>{"FirmwareUploadSuccessful"}));
}

TEST(FMessengerThreaded, OnlyTheMainThreadDelivers) {
    MessageRecorder receiver;
    messenger().post(&receiver, newMessage("main only"));
    std::thread other([] { messenger().dispatchPosted(); });
    other.join();
    EXPECT_TRUE(receiver.ids.empty());
    messenger().dispatchPosted();
    EXPECT_EQ(receiver.ids.size(), 1u);
}

// A handler destroys a receiver (taking back its messages needs the queue)
// while another thread posts a duplicate whose release ends an object that
// takes back its own messages (which needs the delivery pass to end).
TEST(FMessengerThreaded, AHandlerDestroysAReceiverWhileAnotherThreadPosts) {
    Watchdog watchdog(20);
    MessageRecorder target;
    auto* doomed = new MessageRecorder;
    MessageRecorder starter;
    std::atomic<bool> going{false};
    std::thread poster;
    starter.handler = [&](FMessage&) {
        poster = std::thread([&] {
            FMessage* duplicate = newMessage("dup");
            duplicate->setObject("owned", new CancellingObject(going), FMessage::kOwn);
            messenger().post(&target, duplicate, true, 0);
        });
        while (!going) std::this_thread::yield();
        doomed->dropReference();
    };
    messenger().post(&target, newMessage("dup"), false, 3);
    messenger().post(doomed, newMessage("never"), false, 3);
    messenger().post(&starter, newMessage("start"));
    messenger().dispatchPosted();
    poster.join();
    EXPECT_EQ(starter.ids.size(), 1u);
    EXPECT_FALSE(messenger().hasPosted(doomed, nullptr));
    messenger().cancelPosted(&target);
}

TEST(FMessengerThreaded, AReceiverMayGoOnceItsNameIsUnregisteredWhileAnotherThreadSends) {
    Watchdog watchdog(20);
    std::atomic<bool> stop{false};
    std::atomic<int> inside{0};
    std::atomic<int> delivered{0};
    FMessage message("ping");
    std::thread sender([&] {
        while (!stop) {
            if (messenger().sendByName("threaded receiver", &message))
                delivered++;
        }
    });
    for (int round = 0; round < 300; round++) {
        auto* receiver = new MessageRecorder;
        receiver->handler = [&](FMessage&) {
            inside++;
            std::this_thread::yield();
            inside--;
        };
        ASSERT_TRUE(messenger().registerReceiver("threaded receiver", receiver));
        while (delivered.load() < round / 2) std::this_thread::yield();
        ASSERT_TRUE(messenger().unregisterReceiver("threaded receiver"));
        // No send by name is still in the receiver.
        EXPECT_EQ(inside.load(), 0);
        receiver->dropReference();
    }
    stop = true;
    sender.join();
    EXPECT_GT(delivered.load(), 0);
}
