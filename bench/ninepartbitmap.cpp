// Drawing a nine-part bitmap (a 30 x 30 source cut at 10 and 20, edges and
// centre stretched) into a 300 x 200 offscreen, against the nine plain
// bitmap draws it consists of, made directly.
#include <benchmark/benchmark.h>

#include "gui/graphics/ubitmap.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/udynamicbitmap.h"
#include "gui/graphics/uoffscreen.h"

using namespace Kestrovan;

namespace {

// Measures what a nine-part bitmap costs over nine direct draws that cover the same areas. Both
// benchmarks stretch the same generated 30 x 30 source into an equal 32-bit offscreen and
// synchronize the context inside the timed loop. The source is returned with a reference that the
// caller has to drop.
UBitmap* source() {
    auto* bitmap = new UBitmap(Point(30, 30));
    bitmap->fill(UColor(uint32(0x808080)));
    for (int32 y = 0; y < 30; y++)
        for (int32 x = 0; x < 30; x++) {
            // A pixel takes 4 bytes. The largest value written is 29 * 8 = 232, so the gradient
            // never wraps in a byte.
            uint8* p = bitmap->getRow(y) + x * 4;
            p[1] = uint8(x * 8), p[2] = uint8(y * 8);
        }
    bitmap->setChanged();
    return bitmap;
}

const URect kDestination(0, 0, 300, 200);

void NinePartDraw(benchmark::State& state) {
    UBitmap* bitmap = source();
    auto* nine = new UDynamicBitmap(bitmap, 0, URect(10, 10, 20, 20));
    UDIBitmap target(Point(300, 200), 32);
    // The device draws into target, so it is declared after it and destroyed first.
    UOffscreen device(&target);
    for (auto _ : state) {
        nine->draw(&device, URect(0, 0, 30, 30), kDestination, 4);
        CGContextSynchronize(device.getContext());
    }
    nine->dropReference();
    bitmap->dropReference();
}

void NinePlainDraws(benchmark::State& state) {
    UBitmap* bitmap = source();
    UDIBitmap target(Point(300, 200), 32);
    UOffscreen device(&target);
    const int32 sx[4] = {0, 10, 20, 30}, sy[4] = {0, 10, 20, 30};
    // Corners keep their 10 x 10 size and the middle takes the rest: row 1, column 1 stretches
    // (10, 10, 20, 20) to (10, 10, 290, 190).
    const int32 dx[4] = {0, 10, 290, 300}, dy[4] = {0, 10, 190, 200};
    for (auto _ : state) {
        for (int32 row = 0; row < 3; row++)
            for (int32 column = 0; column < 3; column++)
                device.drawBitmapRect(bitmap,
                                      URect(sx[column], sy[row], sx[column + 1], sy[row + 1]),
                                      URect(dx[column], dy[row], dx[column + 1], dy[row + 1]), 4);
        CGContextSynchronize(device.getContext());
    }
    bitmap->dropReference();
}

BENCHMARK(NinePartDraw);
BENCHMARK(NinePlainDraws);

}  // namespace

BENCHMARK_MAIN();
