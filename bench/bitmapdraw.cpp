// Drawing a 256 x 256 bitmap into an offscreen of the same size: keyed with
// white for the drawing (mode 3: the keyed image kept with the bitmap) and in
// the disabled look (mode 5: a greyed working copy each time), against the
// plain draw (mode 4) of the same bitmap from its cached image.
#include <benchmark/benchmark.h>

#include "gui/graphics/ubitmap.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/uoffscreen.h"

using namespace Kestrovan;

namespace {

constexpr int32 kSide = 256;

// Stripes of white and colour, so that keying and greying have work to do.
UBitmap* stripes() {
    auto* bitmap = new UBitmap(Point(kSide, kSide));
    bitmap->fill(UColor(uint32(0xFFFFFF)));
    for (int32 y = 0; y < kSide; y++)
        for (int32 x = 0; x < kSide; x += 2) {
            uint8* p = bitmap->getRow(y) + x * 4;
            p[1] = uint8(x), p[2] = uint8(y), p[3] = 0x80;
        }
    bitmap->setChanged();
    return bitmap;
}

void drawInMode(benchmark::State& state, int16 mode) {
    UBitmap* bitmap = stripes();
    UDIBitmap target(Point(kSide, kSide), 32);
    UOffscreen device(&target);
    URect all(0, 0, kSide, kSide);
    for (auto _ : state) {
        device.drawBitmapRect(bitmap, all, all, mode);
        CGContextSynchronize(device.getContext());
    }
    state.SetItemsProcessed(state.iterations());
    bitmap->dropReference();
}

void BitmapDrawPlain(benchmark::State& state) {
    drawInMode(state, 4);
}
void BitmapDrawKeyed(benchmark::State& state) {
    drawInMode(state, 3);
}
void BitmapDrawDisabled(benchmark::State& state) {
    drawInMode(state, 5);
}

BENCHMARK(BitmapDrawPlain);
BENCHMARK(BitmapDrawKeyed);
BENCHMARK(BitmapDrawDisabled);

}  // namespace

BENCHMARK_MAIN();
