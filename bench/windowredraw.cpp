// A window of 400 views on the window-system stand-in's offscreen back end:
// the time of a full redraw (goal: under a frame, 16 ms) and of the display
// pass after one view is invalidated.
#include <benchmark/benchmark.h>

#include "appkit/nsoffscreenbackend.h"
#include "appkit/nswindow.h"

namespace {

class Cell : public NSView {
public:
    Cell(NSRect frame, double shade) : NSView(frame), shade(shade) {}
    bool isFlipped() const override { return true; }
    // Takes the context from the window, so a cell can draw only while it belongs to one.
    void drawRect(NSRect) override {
        CGContextRef context = window()->graphicsContext();
        NSRect b = bounds();
        CGContextSetRGBFillColor(context, shade, 0.5, 1 - shade, 1);
        CGContextFillRect(context, CGRectMake(1, 1, b.size.width - 2, b.size.height - 2));
        CGContextSetRGBStrokeColor(context, 0, 0, 0, 1);
        // The half-unit inset centres the one-unit line on whole pixels: a path at 0.5 covers 0 to
        // 1.
        CGContextStrokeRect(context, CGRectMake(0.5, 0.5, b.size.width - 1, b.size.height - 1));
    }
    double shade;
};

// The back end is set before the window is made and withdrawn after the window is released, since
// the window lives on it.
struct Grid {
    Grid() {
        NSSetWindowBackend(&backend);
        window = new NSWindow(CGRectMake(0, 0, 800, 600), NSTitledWindowMask);
        for (int row = 0; row < 20; row++)
            for (int column = 0; column < 20; column++) {
                // Cells of 40 x 30 in 20 columns and 20 rows fill the 800 x 600 content exactly.
                auto* cell = new Cell(CGRectMake(column * 40, row * 30, 40, 30),
                                      (row * 20 + column) / 400.0);
                window->contentView()->addSubview(cell);
                // The superview retains the cell, so the creating reference is given up here.
                cell->release();
            }
        window->orderFront();
        // The first drawing happens here, outside the timed loops.
        window->display();
    }
    ~Grid() {
        window->release();
        NSSetWindowBackend(nullptr);
    }
    NSOffscreenBackend backend;
    NSWindow* window;
};

void BM_FullRedrawOf400Views(benchmark::State& state) {
    Grid grid;
    for (auto _ : state) grid.window->display();
    state.SetItemsProcessed(state.iterations() * 400);
}
BENCHMARK(BM_FullRedrawOf400Views)->Unit(benchmark::kMillisecond);

void BM_OneViewInvalidated(benchmark::State& state) {
    Grid grid;
    // Index 210 is row 10, column 10, a cell in the middle with its origin at (400, 300).
    NSView* cell = grid.window->contentView()->subviews()[210];
    for (auto _ : state) {
        // Marked anew in every pass, because displaying clears the mark and the next pass would
        // draw nothing.
        cell->setNeedsDisplay(true);
        grid.window->displayIfNeeded();
    }
}
BENCHMARK(BM_OneViewInvalidated)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
