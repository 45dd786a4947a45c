// The row and column layout calculator in wrap mode over 1000 children: the
// time of one layout against one frame of 16 ms (goal: a tenth of it). The
// view's width changes between two values every layout, so that every child
// really moves.
#include <benchmark/benchmark.h>

#include <chrono>

#include "gui/views/uview.h"
#include "gui/views/uviewlayouter.h"

namespace {

using namespace Kestrovan;

constexpr double kFrameSeconds = 0.016;

struct Flow {
    Flow() {
        view = new UView(URect(0, 0, 800, 600), "flow");
        root.addView(view);
        for (int i = 0; i < 1000; i++)
            view->addView(new UView(URect(0, 0, 20 + i % 7 * 3, 16), "cell"));
    }
    UView root{URect(0, 0, 2000, 2000), "root"};
    UView* view;
};

void layoutFlow(benchmark::State& state, uint32 flags) {
    Flow flow;
    UViewLayouter layouter(flags);
    layouter.setMargins(4, 4);
    int32 widths[2] = {800, 610};
    int64_t turn = 0;
    for (auto _ : state) {
        flow.view->setFrame(URect(0, 0, widths[turn++ & 1], 600), false);
        auto start = std::chrono::steady_clock::now();
        layouter.layout(flow.view);
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

void WrapLayoutOf1000Views(benchmark::State& state) {
    layoutFlow(state, UViewLayouter::kWordWrap);
}
BENCHMARK(WrapLayoutOf1000Views)->UseManualTime()->Unit(benchmark::kMicrosecond);

// With stretch flags every line is placed on trial first.
void StretchedWrapLayoutOf1000Views(benchmark::State& state) {
    layoutFlow(state, UViewLayouter::kWordWrap | UViewLayouter::kStretchMargin |
                          UViewLayouter::kStretchSpacing);
}
BENCHMARK(StretchedWrapLayoutOf1000Views)->UseManualTime()->Unit(benchmark::kMicrosecond);

void AspectWrapLayoutOf1000Views(benchmark::State& state) {
    layoutFlow(state,
               UViewLayouter::kWordWrap | UViewLayouter::kWrapKeepsAspect | UViewLayouter::kClip);
}
BENCHMARK(AspectWrapLayoutOf1000Views)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The baseline: one frame of the 60 Hz display.
void OneFrame(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(kFrameSeconds);
}
BENCHMARK(OneFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
