// The messenger: an idle delivery pass (nothing posted, no lock taken),
// posting and delivering one message, and unique posting against a queue
// that holds messages for other receivers (a walk of the queue).
#include "components/fmessenger.h"

#include <benchmark/benchmark.h>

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

}  // namespace
