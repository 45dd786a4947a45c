// Widening and narrowing 1 MB of Latin text in place, against calling iconv
// directly on the same bytes.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "base/fstring.h"

using namespace Kestrovan;

namespace {

// Compares String with iconv on one cached 1 MB Windows-1252 text, widening it to UTF-16 and
// narrowing it back. The String benchmarks reload their one string before each conversion with the
// timer paused, because the conversion overwrites it. The iconv benchmarks share a loop that
// converts from a fixed input into a buffer allocated beforehand.
constexpr size_t kTextSize = 1 << 20;

// Windows Latin 1 prose with accented letters.
const std::string& latinText() {
    static const std::string text = [] {
        const std::string words =
            "Caf\xE9 cr\xE8me br\xFBl\xE9"
            "e, na\xEFve fa\xE7"
            "ade; ";
        std::string t;
        while (t.size() < kTextSize) t += words;
        // The loop overshoots by part of a phrase, so the text is cut to the exact size that the
        // iconv calls and the byte counts assume.
        t.resize(kTextSize);
        return t;
    }();
    return text;
}

void runIconv(benchmark::State& state, const char* to, const char* from, const char* input,
              size_t inputSize, size_t outputSize) {
    iconv_t descriptor = iconv_open(to, from);
    std::vector<char> output(outputSize);
    for (auto _ : state) {
        // These four variables are consumed by iconv, so they are reset for every iteration.
        char* in = const_cast<char*>(input);
        size_t inLeft = inputSize;
        char* out = output.data();
        size_t outLeft = output.size();
        iconv(descriptor, &in, &inLeft, &out, &outLeft);
        benchmark::DoNotOptimize(output.data());
    }
    iconv_close(descriptor);
    // Bytes are counted on the single-byte side in either direction, although the 16-bit side is
    // twice as large.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTextSize));
}

void StringWiden(benchmark::State& state) {
    String s;
    for (auto _ : state) {
        state.PauseTiming();
        s.assignText8(latinText().c_str());
        state.ResumeTiming();
        benchmark::DoNotOptimize(s.widen(1252));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTextSize));
}
BENCHMARK(StringWiden)->Unit(benchmark::kMillisecond);

void IconvWiden(benchmark::State& state) {
    runIconv(state, "UTF-16LE", "CP1252", latinText().data(), kTextSize, kTextSize * 2);
}
BENCHMARK(IconvWiden)->Unit(benchmark::kMillisecond);

void StringNarrow(benchmark::State& state) {
    // The wide original is made once before the loop, and each iteration narrows a copy of it.
    String wide(latinText().c_str());
    wide.widen(1252);
    String s;
    for (auto _ : state) {
        state.PauseTiming();
        s.assignString(wide);
        state.ResumeTiming();
        benchmark::DoNotOptimize(s.narrow(1252));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTextSize));
}
BENCHMARK(StringNarrow)->Unit(benchmark::kMillisecond);

void IconvNarrow(benchmark::State& state) {
    String wide(latinText().c_str());
    wide.widen(1252);
    runIconv(state, "CP1252", "UTF-16LE", reinterpret_cast<const char*>(wide.chars16()),
             kTextSize * 2, kTextSize + 1);
}
BENCHMARK(IconvNarrow)->Unit(benchmark::kMillisecond);

}  // namespace
