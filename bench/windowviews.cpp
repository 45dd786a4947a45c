// A framework window of 400 views (20 x 20 cells of 40 x 30, each drawing
// a framed cell through its own drawing port) on the window-system
// stand-in, offscreen and on X11 (when a display can be opened):
//  - Ports: every cell draws through a port outside the display pass, then
//    the window is flushed once, as the idle pass does;
//  - DisplayPass: the whole window is invalidated and updated, so that the
//    display pass draws the view tree and copies it to X once.
// The X11 figures over the offscreen ones are the cost of showing a window
// (scripts/bench.sh prints them; no goal is kept, since CI has no display).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <memory>

#include "appkit/nsoffscreenbackend.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "frame/mac/cocoaeventhandler.h"
#include "frame/mac/cocoawindow.h"
#include "gui/views/udrawport.h"
#include "gui/views/uwindow.h"

using namespace Kestrovan;

namespace {

class Cell : public UView {
public:
    explicit Cell(const URect& frame) : UView(frame, "cell") {}
    void drawContent(const URect& region) override {
        draw();
        UView::drawContent(region);
    }
    void draw() {
        UDrawPort port(this);
        port.setBrush(brush);
        port.paintRect(URect(1, 1, 39, 29));
        port.frameRect(URect(0, 0, 40, 30));
    }
    UBrush brush{UColor(uint32(0x3366cc))};
};

struct Scene {
    explicit Scene(bool x11) {
        if (x11) {
            // A virtual server may take a moment to accept a new client.
            for (int attempt = 0; attempt < 20 && !display; attempt++) {
                display.reset(NSX11Backend::open(nullptr));
                if (!display)
                    usleep(100000);
            }
            if (!display)
                return;
            NSSetWindowBackend(display.get());
        } else {
            NSSetWindowBackend(&offscreen);
        }
        setPlatformWindowMaker(createCocoaPlatformWindow);
        window = new UWindow(URect(50, 50, 850, 650), "cells", UWindow::kPanelStyle);
        for (int row = 0; row < 20; row++)
            for (int column = 0; column < 20; column++) {
                auto* cell =
                    new Cell(URect(column * 40, row * 30, column * 40 + 40, row * 30 + 30));
                window->addView(cell);
                cells[row * 20 + column] = cell;
            }
        ready = window->open();
        window->updateNow();
        if (display)
            display->sync();
    }
    ~Scene() {
        if (window)
            window->closeWindow();
        setPlatformWindowMaker(nullptr);
        NSSetWindowBackend(nullptr);
    }
    void sync() {
        if (display)
            display->sync();
        else
            CGContextSynchronize(
                static_cast<NSWindow*>(window->getNativeWindow())->graphicsContext());
    }
    NSAutoreleasePool pool;
    NSOffscreenBackend offscreen;
    std::unique_ptr<NSX11Backend> display;
    UWindow* window = nullptr;
    Cell* cells[400] = {};
    bool ready = false;
};

void ports(benchmark::State& state, bool x11) {
    Scene scene(x11);
    if (!scene.ready) {
        state.SkipWithError("no X display");
        return;
    }
    for (auto _ : state) {
        for (Cell* cell : scene.cells) cell->draw();
        // One flush per pass, as the idle pass does (without its 20 ms
        // spacing, which would measure the clock).
        static_cast<NSWindow*>(scene.window->getNativeWindow())->flushWindowIfNeeded();
        scene.sync();
    }
    state.SetItemsProcessed(state.iterations() * 400);
}

void displayPass(benchmark::State& state, bool x11) {
    Scene scene(x11);
    if (!scene.ready) {
        state.SkipWithError("no X display");
        return;
    }
    for (auto _ : state) {
        scene.window->invalidate();
        scene.window->updateNow();
        scene.sync();
    }
    state.SetItemsProcessed(state.iterations() * 400);
}

void PortsOffscreen(benchmark::State& state) {
    ports(state, false);
}
void PortsX11(benchmark::State& state) {
    ports(state, true);
}
void DisplayPassOffscreen(benchmark::State& state) {
    displayPass(state, false);
}
void DisplayPassX11(benchmark::State& state) {
    displayPass(state, true);
}

}  // namespace

BENCHMARK(PortsOffscreen)->Unit(benchmark::kMillisecond);
BENCHMARK(PortsX11)->Unit(benchmark::kMillisecond);
BENCHMARK(DisplayPassOffscreen)->Unit(benchmark::kMillisecond);
BENCHMARK(DisplayPassX11)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
