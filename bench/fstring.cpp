// Widening and narrowing Latin text in place, against calling iconv directly
// on the same bytes: 1 MB in one text, and 1 MB in short texts of 8 to 4096
// bytes (each way); comparing texts ignoring case, against strcasecmp.
#include "base/fstring.h"

#include <benchmark/benchmark.h>
#include <iconv.h>
#include <strings.h>

#include <string>
#include <vector>

using namespace Kestrovan;

namespace {

// Times the in-place code page conversions of String against iconv on the same Windows-1252 bytes,
// and its comparison ignoring case against strcasecmp. The conversions all draw on one cached text
// and the comparisons on one cached list, so both sides see equal input. Since String converts in
// place, its benchmarks refill their strings with the timer paused before each pass, while the
// iconv ones reread an unchanged input. Throughput counts the single-byte characters in both
// directions, which makes widening and narrowing rates directly comparable.
constexpr size_t kTextSize = 1 << 20;

// Windows Latin 1 prose with accented letters.
const std::string& latinText() {
    // The text is built on the first call and kept, so later calls only hand out a reference.
    static const std::string text = [] {
        // The literal is split after \xE9 and \xE7 because a hex escape swallows every hex digit
        // behind it, and the "e" or "a" that follows would become part of the number.
        const std::string words =
            "Caf\xE9 cr\xE8me br\xFBl\xE9"
            "e, na\xEFve fa\xE7"
            "ade; ";
        std::string t;
        while (t.size() < kTextSize) t += words;
        // The phrase is 33 bytes long, so 31776 copies make 1048608 bytes, and the last 32 are cut
        // off to leave exactly 1048576.
        t.resize(kTextSize);
        return t;
    }();
    return text;
}

// Opening the descriptor and allocating the output happen once, outside the loop, so only the
// conversion is timed. outputSize must hold the whole result, because iconv stops early when it
// runs out of room.
void runIconvIn(benchmark::State& state, const char* to, const char* from, const char* input,
                size_t inputSize, size_t outputSize) {
    iconv_t descriptor = iconv_open(to, from);
    std::vector<char> output(outputSize);
    for (auto _ : state) {
        // iconv advances both pointers and counts both sizes down, so all four are set afresh in
        // each iteration; otherwise the second one would start at the end of the input.
        char* in = const_cast<char*>(input);
        size_t inLeft = inputSize;
        char* out = output.data();
        size_t outLeft = output.size();
        iconv(descriptor, &in, &inLeft, &out, &outLeft);
        benchmark::DoNotOptimize(output.data());
    }
    iconv_close(descriptor);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTextSize));
}

// Each iteration widens 1 MB cut into texts of the given length, each a
// String of its own.
void StringWidenShort(benchmark::State& state) {
    const auto length = static_cast<size_t>(state.range(0));
    // The registered lengths all divide 1 MB, so no tail is dropped: length 8 gives 131072 texts
    // and 4096 gives 256.
    const size_t texts = kTextSize / length;
    std::vector<std::string> pieces(texts);
    // assignText8 is passed no length, so each piece is a string of its own with a terminating
    // zero at its end.
    for (size_t i = 0; i < texts; i++) pieces[i] = latinText().substr(i * length, length);
    std::vector<String> strings(texts);
    for (auto _ : state) {
        // The previous pass left the strings 16 bits wide. The Latin bytes are put back here, with
        // the clock stopped so that the refill is not measured.
        state.PauseTiming();
        for (size_t i = 0; i < texts; i++) strings[i].assignText8(pieces[i].c_str());
        state.ResumeTiming();
        for (String& s : strings) benchmark::DoNotOptimize(s.widen(1252));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * texts * length));
}
BENCHMARK(StringWidenShort)->ArgName("length")->Arg(8)->Arg(32)->Arg(256)->Arg(4096);

// The same texts through one iconv descriptor, each into an output of its
// own.
void IconvWidenShort(benchmark::State& state) {
    const auto length = static_cast<size_t>(state.range(0));
    const size_t texts = kTextSize / length;
    // UTF-16LE names its byte order, so iconv writes no byte order mark. With one, the output of
    // exactly 2 bytes per character would be too small.
    iconv_t descriptor = iconv_open("UTF-16LE", "CP1252");
    std::vector<char> output(2 * length);
    for (auto _ : state) {
        for (size_t i = 0; i < texts; i++) {
            char* in = const_cast<char*>(latinText().data() + i * length);
            size_t inLeft = length;
            char* out = output.data();
            size_t outLeft = output.size();
            iconv(descriptor, &in, &inLeft, &out, &outLeft);
            benchmark::DoNotOptimize(output.data());
        }
    }
    iconv_close(descriptor);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * texts * length));
}
BENCHMARK(IconvWidenShort)->ArgName("length")->Arg(8)->Arg(32)->Arg(256)->Arg(4096);

// Each iteration narrows 1 MB of 16-bit text cut into texts of the given
// length, each a String of its own.
void StringNarrowShort(benchmark::State& state) {
    const auto length = static_cast<size_t>(state.range(0));
    const size_t texts = kTextSize / length;
    // The wide originals are prepared once and never narrowed themselves; each pass narrows fresh
    // copies of them.
    std::vector<String> wide(texts);
    for (size_t i = 0; i < texts; i++) {
        wide[i].assignText8(latinText().substr(i * length, length).c_str());
        wide[i].widen(1252);
    }
    std::vector<String> strings(texts);
    for (auto _ : state) {
        state.PauseTiming();
        for (size_t i = 0; i < texts; i++) strings[i].assignString(wide[i]);
        state.ResumeTiming();
        for (String& s : strings) benchmark::DoNotOptimize(s.narrow(1252));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * texts * length));
}
BENCHMARK(StringNarrowShort)->ArgName("length")->Arg(8)->Arg(32)->Arg(256)->Arg(4096);

// The same texts through one iconv descriptor, each into an output of its
// own.
void IconvNarrowShort(benchmark::State& state) {
    const auto length = static_cast<size_t>(state.range(0));
    const size_t texts = kTextSize / length;
    String wide(latinText().c_str());
    wide.widen(1252);
    iconv_t descriptor = iconv_open("CP1252", "UTF-16LE");
    std::vector<char> output(length + 1);
    for (auto _ : state) {
        for (size_t i = 0; i < texts; i++) {
            // The offset is added before the cast, so it counts 16-bit units: with length 8, text
            // 3 starts at unit 24, which is byte 48.
            char* in =
                const_cast<char*>(reinterpret_cast<const char*>(wide.chars16() + i * length));
            size_t inLeft = 2 * length;
            char* out = output.data();
            size_t outLeft = output.size();
            iconv(descriptor, &in, &inLeft, &out, &outLeft);
            benchmark::DoNotOptimize(output.data());
        }
    }
    iconv_close(descriptor);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * texts * length));
}
BENCHMARK(IconvNarrowShort)->ArgName("length")->Arg(8)->Arg(32)->Arg(256)->Arg(4096);

// Names that differ only in case, and names that differ near the end.
const std::vector<std::string>& names() {
    // The list holds 128 names in pairs, the mixed-case form at an even index and its lower-case
    // twin right after it.
    static const std::vector<std::string> made = [] {
        std::vector<std::string> list;
        for (int i = 0; i < 64; i++) {
            std::string name = "Patch Bank " + std::to_string(i) + " Firmware Image.SYX";
            list.push_back(name);
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            list.push_back(name);
        }
        return list;
    }();
    return made;
}

// Neighbours are compared, which gives 127 comparisons a pass. The 64 at odd i differ only in case
// and have to be read to the end, while the 63 at even i meet a different number after "Patch Bank
// ".
void StringCompareIgnoringCase(benchmark::State& state) {
    std::vector<String> strings;
    for (const std::string& name : names()) {
        strings.emplace_back(name.c_str());
        // With the argument 1 the strings are widened before timing starts, so the same
        // comparisons run on 16-bit text.
        if (state.range(0))
            strings.back().widen(1252);
    }
    for (auto _ : state) {
        for (size_t i = 1; i < strings.size(); i++)
            benchmark::DoNotOptimize(strings[i].compareFrom(0, strings[i - 1], -1, true));
    }
    state.SetItemsProcessed(state.iterations() * int64(strings.size() - 1));
}
BENCHMARK(StringCompareIgnoringCase)->ArgName("wide")->Arg(0)->Arg(1);

void StrcasecmpCompare(benchmark::State& state) {
    const std::vector<std::string>& list = names();
    for (auto _ : state) {
        // This visits the same pairs in the same order as the String benchmark, so the items per
        // second can be set side by side.
        for (size_t i = 1; i < list.size(); i++)
            benchmark::DoNotOptimize(strcasecmp(list[i].c_str(), list[i - 1].c_str()));
    }
    state.SetItemsProcessed(state.iterations() * int64(list.size() - 1));
}
BENCHMARK(StrcasecmpCompare);

// One String serves all iterations, refilled with the full 1 MB while the timer is paused.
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
    runIconvIn(state, "UTF-16LE", "CP1252", latinText().data(), kTextSize, kTextSize * 2);
}
BENCHMARK(IconvWiden)->Unit(benchmark::kMillisecond);

void StringNarrow(benchmark::State& state) {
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
    // The input is 2 bytes per character, so its size is twice kTextSize. The pointer leads into
    // wide, which has to stay alive and unchanged until the run ends.
    runIconvIn(state, "CP1252", "UTF-16LE", reinterpret_cast<const char*>(wide.chars16()),
               kTextSize * 2, kTextSize + 1);
}
BENCHMARK(IconvNarrow)->Unit(benchmark::kMillisecond);

}  // namespace
