// Fills with a shadow on a bitmap context: the group boxes' title plate
// (200 x 30, offset (2, 2), black at a third) with the blur 1.5 and hard,
// against the same fill without a shadow: the shadow costs a mask of the
// shape, its blur and a second fill, so its goal is a multiple of the plain
// fill's time.
#include <benchmark/benchmark.h>

#include <vector>

#include "coregraphics/cgimage.h"

namespace {

constexpr size_t kWidth = 400, kHeight = 200;

void fill(benchmark::State& state, bool shadow, CGFloat blur) {
    std::vector<unsigned char> pixels(kWidth * kHeight * 4);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context = CGBitmapContextCreate(pixels.data(), kWidth, kHeight, 8, kWidth * 4,
                                                 space, kCGImageAlphaPremultipliedFirst);
    CGFloat black[4] = {0, 0, 0, 0.333};
    CGColorRef colour = CGColorCreate(space, black);
    if (shadow)
        CGContextSetShadowWithColor(context, CGSizeMake(2, -2), blur, colour);
    CGContextSetRGBFillColor(context, 0.9, 0.9, 0.9, 0.9);
    for (auto _ : state) CGContextFillRect(context, CGRectMake(100, 80, 200, 30));
    CGContextSynchronize(context);
    benchmark::DoNotOptimize(pixels.data());
    CGColorRelease(colour);
    CGContextRelease(context);
    CGColorSpaceRelease(space);
}

void plainFill(benchmark::State& state) {
    fill(state, false, 0);
}

void hardShadowFill(benchmark::State& state) {
    fill(state, true, 0);
}

void softShadowFill(benchmark::State& state) {
    fill(state, true, 1.5);
}

}  // namespace

BENCHMARK(plainFill)->Unit(benchmark::kMicrosecond);
BENCHMARK(hardShadowFill)->Unit(benchmark::kMicrosecond);
BENCHMARK(softShadowFill)->Unit(benchmark::kMicrosecond);
