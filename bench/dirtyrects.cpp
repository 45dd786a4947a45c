// The display pass's dirty rectangles made disjoint: the window's pass over
// its invalidated rectangles (NSDisjointPixelRects) and the content view's
// merge of the rectangles it is asked to draw (mergeDirtyRects), each for a
// comb of 64 overlapping rectangles (a spine and 63 teeth) against one
// rectangle. Both sweep over the edges: the comb costs about as many
// rectangles' work as it has, not a power of their number.
#include <benchmark/benchmark.h>

#include <vector>

#include "appkit/nswindow.h"
#include "frame/mac/cocoaview.h"

namespace {

std::vector<NSRect> comb() {
    std::vector<NSRect> rects{CGRectMake(0, 0, 1280, 10)};
    for (int tooth = 1; tooth < 64; tooth++) rects.push_back(CGRectMake(tooth * 20, 0, 4, 200));
    return rects;
}

void MergeOneRectangle(benchmark::State& state) {
    const std::vector<NSRect> one{CGRectMake(10, 10, 300, 200)};
    for (auto _ : state)
        benchmark::DoNotOptimize(DWQLCocoa1250611512_CocoaView::mergeDirtyRects(one));
}
BENCHMARK(MergeOneRectangle);

void MergeComb64(benchmark::State& state) {
    const std::vector<NSRect> rects = comb();
    for (auto _ : state)
        benchmark::DoNotOptimize(DWQLCocoa1250611512_CocoaView::mergeDirtyRects(rects));
}
BENCHMARK(MergeComb64);

void DisjointOneRectangle(benchmark::State& state) {
    const std::vector<NSRect> one{CGRectMake(10, 10, 300, 200)};
    for (auto _ : state) benchmark::DoNotOptimize(NSDisjointPixelRects(one));
}
BENCHMARK(DisjointOneRectangle);

void DisjointComb64(benchmark::State& state) {
    const std::vector<NSRect> rects = comb();
    for (auto _ : state) benchmark::DoNotOptimize(NSDisjointPixelRects(rects));
}
BENCHMARK(DisjointComb64);

}  // namespace

BENCHMARK_MAIN();
