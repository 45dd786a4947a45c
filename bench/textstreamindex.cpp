// The text stream viewer's line index over texts of 100,000, 1,000,000 and
// 10,000,000 short lines in memory. Each run reports its time scaled to
// 100,000 lines, so that the table's ratio of the large texts to the
// smallest is the growth of the time per line: an index that grows in
// fixed steps and copies itself each time shows here as a ratio far
// above 1 (goal: 1.5). A vector that doubles, filled with as many
// positions, shows what the index's own storage costs.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "containers/fmemorystream.h"
#include "gui/views/utextstreamviewer.h"

using namespace Kestrovan;

namespace {

constexpr double kScaleLines = 100000;

// "abcdef\n" repeated: one text per line count, made once.
std::string& textOf(int64_t lines) {
    static std::map<int64_t, std::unique_ptr<std::string>> texts;
    std::unique_ptr<std::string>& text = texts[lines];
    if (!text) {
        text = std::make_unique<std::string>();
        text->reserve(size_t(lines) * 7);
        for (int64_t i = 0; i < lines; i++) text->append("abcdef\n");
    }
    return *text;
}

// Memory the system hands out afresh costs a page fault a page, which on a
// loaded virtual machine outweighs the indexing many times over: the heap
// keeps what it was given, so that every size is measured on warm memory
// after its first pass, as the smallest is anyway.
void keepHeapMemory() {
    static bool done = false;
    if (done)
        return;
    done = true;
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

void IndexPer100kLines(benchmark::State& state) {
    keepHeapMemory();
    const int64_t lines = state.range(0);
    std::string& text = textOf(lines);
    auto* stream = new FMemoryStream(text.data(), int32(text.size()));
    for (auto _ : state) {
        std::vector<int64> starts;
        auto start = std::chrono::steady_clock::now();
        UTextStreamViewer::collectLineStarts(stream, starts);
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (int64_t(starts.size()) != lines) {
            state.SkipWithError("wrong line count");
            break;
        }
        state.SetIterationTime(took.count() * kScaleLines / double(lines));
    }
    stream->dropReference();
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(IndexPer100kLines)
    ->ArgName("lines")
    ->Arg(100000)
    ->Arg(1000000)
    ->Arg(10000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// For comparison: the same positions pushed into a vector that doubles.
void VectorPer100kLines(benchmark::State& state) {
    keepHeapMemory();
    const int64_t lines = state.range(0);
    for (auto _ : state) {
        std::vector<int64> starts;
        auto start = std::chrono::steady_clock::now();
        for (int64_t i = 0; i < lines; i++) starts.push_back(i * 7);
        benchmark::DoNotOptimize(starts.data());
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count() * kScaleLines / double(lines));
    }
}
BENCHMARK(VectorPer100kLines)
    ->ArgName("lines")
    ->Arg(100000)
    ->Arg(1000000)
    ->Arg(10000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
