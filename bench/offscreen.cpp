// The life of a short-lived offscreen on a 400 x 300 bitmap (made, a small
// rectangle painted, ended so that the drawing reaches the bitmap) against
// the same work on a raw Cairo image surface of the same size: on a bitmap
// kept from one life to the next against a surface kept likewise, and on a
// new bitmap for every life against a new surface for every life.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include "gui/graphics/udibitmap.h"
#include "gui/graphics/uoffscreen.h"

using namespace Kestrovan;

namespace {

constexpr int32 kWidth = 400, kHeight = 300;

void paintOnce(UBitmap* bitmap, const UBrush& brush) {
    UOffscreen offscreen(bitmap);
    offscreen.setBrush(brush);
    offscreen.paintRect(URect(10, 10, 30, 20));
}

void paintOnce(cairo_surface_t* surface) {
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.2, 0.4, 0.8);
    cairo_rectangle(cr, 10, 10, 20, 10);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
}

void OffscreenLife(benchmark::State& state) {
    UDIBitmap bitmap(Point(kWidth, kHeight), 32);
    UBrush brush(UColor(uint32(0x3366CC)));
    for (auto _ : state) paintOnce(&bitmap, brush);
    benchmark::DoNotOptimize(bitmap.getRow(15)[40]);
}

void RawCairoSurfaceKept(benchmark::State& state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    for (auto _ : state) paintOnce(surface);
    cairo_surface_destroy(surface);
}

void OffscreenLifeNewBitmap(benchmark::State& state) {
    UBrush brush(UColor(uint32(0x3366CC)));
    for (auto _ : state) {
        auto* bitmap = new UDIBitmap(Point(kWidth, kHeight), 32);
        paintOnce(bitmap, brush);
        benchmark::DoNotOptimize(bitmap->getRow(15)[40]);
        bitmap->dropReference();
    }
}

void RawCairoSurfaceLife(benchmark::State& state) {
    for (auto _ : state) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
        paintOnce(surface);
        cairo_surface_destroy(surface);
    }
}

}  // namespace

BENCHMARK(RawCairoSurfaceKept);
BENCHMARK(OffscreenLife);
BENCHMARK(RawCairoSurfaceLife);
BENCHMARK(OffscreenLifeNewBitmap);
BENCHMARK_MAIN();
