// The text stream viewer's line index over texts of 100,000, 1,000,000 and
// 10,000,000 short lines in memory. Each run reports its time scaled to
// 100,000 lines, so that the table's ratio of the large texts to the
// smallest is the growth of the time per line: an index that grows in
// fixed steps and copies itself each time shows here as a ratio far
// above 1.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/views/utextstreamviewer.h"
#include "storage/fmemorystream.h"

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

void IndexPer100kLines(benchmark::State& state) {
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

}  // namespace
