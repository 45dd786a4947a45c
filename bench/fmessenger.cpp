// The messenger: an idle delivery pass (nothing posted, no lock taken),
// posting and delivering one message, and unique posting against a queue
// that holds messages for other receivers (a walk of the queue). The
// baselines: a mutex-guarded std::deque of owned messages checked for being
// empty, a message pushed, popped and handed to its receiver by a virtual
// call, and a search of such a queue for the receiver's message.
#include "components/fmessenger.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>

using namespace Kestrovan;

namespace {

class Sink : public CmObject {
public:
    int32 handleMessage(FMessage&) override { return ++handled; }
    int32 handled = 0;
};

void IdlePass(benchmark::State& state) {
    FMessenger* messenger = FMessenger::instance();
    for (auto _ : state) messenger->dispatchPosted();
}
BENCHMARK(IdlePass);

void PostAndDeliver(benchmark::State& state) {
    FMessenger* messenger = FMessenger::instance();
    Sink sink;
    for (auto _ : state) {
        messenger->post(&sink, new FMessage("Idle"));
        messenger->dispatchPosted();
    }
    benchmark::DoNotOptimize(sink.handled);
}
BENCHMARK(PostAndDeliver);

void UniquePostBehindOthers(benchmark::State& state) {
    FMessenger* messenger = FMessenger::instance();
    Sink sink;
    Sink other;
    for (int64 i = 0; i < state.range(0); i++) messenger->post(&other, new FMessage("other"));
    messenger->post(&sink, new FMessage("handleMouseMove"));
    for (auto _ : state) messenger->post(&sink, new FMessage("handleMouseMove"), true, 0);
    messenger->cancelPosted(&sink);
    messenger->cancelPosted(&other);
}
BENCHMARK(UniquePostBehindOthers)->ArgName("queued")->Arg(10)->Arg(1000);

// The plain queue: what a post stores and what a delivery pass takes.
struct PlainQueue {
    struct Entry {
        CmObject* receiver;
        std::unique_ptr<FMessage> message;
    };
    std::mutex lock;
    std::deque<Entry> entries;
    std::atomic<int32> count{0};
};

void PlainIdlePass(benchmark::State& state) {
    PlainQueue queue;
    for (auto _ : state) {
        if (queue.count.load(std::memory_order_acquire) != 0) {
            std::lock_guard<std::mutex> guard(queue.lock);
            queue.entries.clear();
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(PlainIdlePass);

void PlainPostAndDeliver(benchmark::State& state) {
    PlainQueue queue;
    Sink sink;
    for (auto _ : state) {
        {
            std::lock_guard<std::mutex> guard(queue.lock);
            queue.entries.push_back({&sink, std::make_unique<FMessage>("Idle")});
            queue.count++;
        }
        PlainQueue::Entry entry;
        {
            std::lock_guard<std::mutex> guard(queue.lock);
            entry = std::move(queue.entries.front());
            queue.entries.pop_front();
            queue.count--;
        }
        entry.receiver->handleMessage(*entry.message);
    }
    benchmark::DoNotOptimize(sink.handled);
}
BENCHMARK(PlainPostAndDeliver);

// A unique post: the queue searched for the receiver's message of the same
// name, the new message dropped when one is there.
void PlainUniquePostBehindOthers(benchmark::State& state) {
    PlainQueue queue;
    Sink sink;
    Sink other;
    for (int64 i = 0; i < state.range(0); i++)
        queue.entries.push_back({&other, std::make_unique<FMessage>("other")});
    queue.entries.push_back({&sink, std::make_unique<FMessage>("handleMouseMove")});
    for (auto _ : state) {
        std::unique_ptr<FMessage> message = std::make_unique<FMessage>("handleMouseMove");
        std::lock_guard<std::mutex> guard(queue.lock);
        auto found = std::find_if(queue.entries.begin(), queue.entries.end(), [&](auto& entry) {
            return entry.receiver == &sink &&
                   std::strcmp(entry.message->getMessageID(), message->getMessageID()) == 0;
        });
        if (found == queue.entries.end())
            queue.entries.push_back({&sink, std::move(message)});
    }
}
BENCHMARK(PlainUniquePostBehindOthers)->ArgName("queued")->Arg(10)->Arg(1000);

}  // namespace
