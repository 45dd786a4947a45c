// Reducing a 4000 x 4000 bitmap to 500 x 500: the progressive stretch (three
// halvings, then the last bilinear step) against one bilinear pass, which
// samples only 2 x 2 of every 8 x 8 source pixels. The halvings read every
// source pixel, so their time over the single pass is what the better
// picture costs.
#include <benchmark/benchmark.h>

#include "gui/graphics/udibitmap.h"

using namespace Kestrovan;

namespace {

constexpr int32 kSource = 4000;
constexpr int32 kTarget = 500;

UDIBitmap* pattern() {
    static UDIBitmap* made = [] {
        auto* bitmap = new UDIBitmap(Point(kSource, kSource), 32);
        for (int32 y = 0; y < kSource; y++) {
            uint8* p = bitmap->getRow(y);
            for (int32 x = 0; x < kSource; x++, p += 4) {
                p[0] = 255;
                p[1] = uint8(x * 7);
                p[2] = uint8(y * 3);
                p[3] = uint8((x ^ y) & 0xFF);
            }
        }
        return bitmap;
    }();
    return made;
}

void stretch(benchmark::State& state, bool progressive) {
    UDIBitmap* source = pattern();
    UDIBitmap target(Point(kTarget, kTarget), 32);
    for (auto _ : state) {
        target.stretchFrom(source, progressive);
        benchmark::DoNotOptimize(target.getRow(kTarget / 2));
    }
}

void ProgressiveStretch(benchmark::State& state) {
    stretch(state, true);
}
void SingleBilinearPass(benchmark::State& state) {
    stretch(state, false);
}

BENCHMARK(ProgressiveStretch)->Unit(benchmark::kMillisecond);
BENCHMARK(SingleBilinearPass)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
