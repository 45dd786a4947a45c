// Base64 decoding of 1 MB of 7-bit text in place in a String, against a plain
// table loop over the same characters.
#include "containers/base64.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/fstring.h"

using namespace Kestrovan;

namespace {

// Builds one base64 text on first use and feeds the same characters to both decoders, so their
// throughput compares directly. The String side restores its text before each round, since
// decoding overwrites it, while the table loop only reads the shared text and fills a new buffer.
// Both count encoded characters, not decoded bytes, as the bytes processed.
constexpr int32 kTextSize = 1 << 20;

const std::string& encoded() {
    static const std::string text = [] {
        String plain;
        std::string bytes(kTextSize, ' ');
        // The values run from 32 to 126, so no zero byte cuts short the C string handed on below.
        for (int32 i = 0; i < kTextSize; i++) bytes[i] = static_cast<char>(32 + (i * 7) % 95);
        plain.assignText8(bytes.c_str());
        base64Encode(plain);
        return std::string(plain.chars8(), static_cast<size_t>(plain.length()));
    }();
    return text;
}

void Base64Decode(benchmark::State& state) {
    String text;
    for (auto _ : state) {
        state.PauseTiming();
        // Refilled with the clock stopped, because the round before left decoded text here.
        text.assignText8(encoded().c_str());
        state.ResumeTiming();
        benchmark::DoNotOptimize(base64Decode(text));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * encoded().size()));
}
BENCHMARK(Base64Decode)->Unit(benchmark::kMillisecond);

// Four characters to three bytes through a 256-entry table, into a fresh
// block.
void TableLoopDecode(benchmark::State& state) {
    static const std::vector<uint8> table = [] {
        std::vector<uint8> made(256, 255);
        const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; i++) made[static_cast<uint8>(alphabet[i])] = static_cast<uint8>(i);
        // Padding counts as zero bits, so a padded last group still yields three bytes.
        made['='] = 0;
        return made;
    }();
    const std::string& in = encoded();
    for (auto _ : state) {
        std::string out(in.size() / 4 * 3, '\0');
        size_t o = 0;
        for (size_t i = 0; i < in.size(); i += 4) {
            // TWFu gives 19, 22, 5 and 46, joined to 0x4D616E, the bytes of Man. The length must
            // be a multiple of four.
            uint32 v = uint32(table[uint8(in[i])]) << 18 | uint32(table[uint8(in[i + 1])]) << 12 |
                       uint32(table[uint8(in[i + 2])]) << 6 | table[uint8(in[i + 3])];
            out[o++] = char(v >> 16);
            out[o++] = char(v >> 8);
            out[o++] = char(v);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}
BENCHMARK(TableLoopDecode)->Unit(benchmark::kMillisecond);

}  // namespace
