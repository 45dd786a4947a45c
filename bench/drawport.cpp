// Views drawing through their drawing ports onto a window's screen (the
// window-system stand-in's offscreen back end) against the same drawing with
// plain context calls: 10,000 mixed primitives in one view, and a pass over
// a window of 400 views that each open a port and draw a framed cell.
#include <benchmark/benchmark.h>

#include <cmath>

#include "appkit/nsoffscreenbackend.h"
#include "appkit/nswindow.h"
#include "gui/standinwindow.h"
#include "gui/views/udrawport.h"
#include "gui/views/uwindow.h"

using namespace Kestrovan;

namespace {

constexpr int kCount = 10000;
constexpr int kWidth = 800, kHeight = 600;

struct Scene {
    Scene() {
        NSSetWindowBackend(&backend);
        window.setNativeObject(&native);
        window.openWindow();
        for (int row = 0; row < 20; row++)
            for (int column = 0; column < 20; column++) {
                auto* cell = new UView(
                    URect(column * 40, row * 30, column * 40 + 40, row * 30 + 30), "cell");
                window.addView(cell);
                cells[row * 20 + column] = cell;
            }
    }
    ~Scene() { NSSetWindowBackend(nullptr); }
    NSAutoreleasePool pool;
    NSOffscreenBackend backend;
    StandInNativeWindow native{CGRectMake(0, 0, kWidth, kHeight)};
    UWindow window{URect(0, 0, kWidth, kHeight)};
    UView* cells[400] = {};
};

void portPrimitives(benchmark::State& state) {
    Scene scene;
    UView* view = scene.cells[0];
    view->setFrame(URect(0, 0, kWidth, kHeight), false);
    UBrush brush(UColor(uint32(0xff0000)));
    UDrawPort port(view);
    for (auto _ : state) {
        for (int i = 0; i < kCount; i++) {
            int32 x = (i * 37) % (kWidth - 40), y = (i * 53) % (kHeight - 40);
            switch (i % 4) {
                case 0:
                    port.moveTo(UPoint(x, y));
                    port.lineTo(UPoint(x + 30, y + 17));
                    break;
                case 1:
                    port.frameRect(URect(x, y, x + 30, y + 20));
                    break;
                case 2:
                    port.setBrush(brush);
                    port.paintRect(URect(x, y, x + 30, y + 20));
                    break;
                case 3:
                    port.fillEllipse(URect(x, y, x + 30, y + 20), 0, float(2 * M_PI));
                    break;
            }
        }
        CGContextSynchronize(scene.native.window->graphicsContext());
    }
}

void rawPrimitives(benchmark::State& state) {
    Scene scene;
    CGContextRef context = scene.native.beginWindowDrawing();
    for (auto _ : state) {
        for (int i = 0; i < kCount; i++) {
            double x = (i * 37) % (kWidth - 40), y = (i * 53) % (kHeight - 40);
            switch (i % 4) {
                case 0:
                    CGContextSetRGBStrokeColor(context, 0, 0, 0, 1);
                    CGContextBeginPath(context);
                    CGContextMoveToPoint(context, x + 0.5, y + 0.5);
                    CGContextAddLineToPoint(context, x + 30.5, y + 17.5);
                    CGContextStrokePath(context);
                    break;
                case 1:
                    CGContextSetRGBStrokeColor(context, 0, 0, 0, 1);
                    CGContextStrokeRect(context, CGRectMake(x + 0.5, y + 0.5, 29, 19));
                    break;
                case 2:
                    CGContextSetRGBFillColor(context, 1, 0, 0, 1);
                    CGContextFillRect(context, CGRectMake(x, y, 30, 20));
                    break;
                case 3:
                    CGContextFillEllipseInRect(context, CGRectMake(x + 0.5, y + 0.5, 29, 19));
                    break;
            }
        }
        CGContextSynchronize(context);
    }
    scene.native.endWindowDrawing(context);
}

void portPerView(benchmark::State& state) {
    Scene scene;
    UBrush brush(UColor(uint32(0x3366cc)));
    for (auto _ : state) {
        for (UView* cell : scene.cells) {
            UDrawPort port(cell);
            port.setBrush(brush);
            port.paintRect(URect(1, 1, 39, 29));
            port.frameRect(URect(0, 0, 40, 30));
        }
        CGContextSynchronize(scene.native.window->graphicsContext());
    }
    state.SetItemsProcessed(state.iterations() * 400);
}

void rawPerView(benchmark::State& state) {
    Scene scene;
    CGContextRef context = scene.native.beginWindowDrawing();
    for (auto _ : state) {
        for (int i = 0; i < 400; i++) {
            double x = (i % 20) * 40, y = (i / 20) * 30;
            CGContextSaveGState(context);
            CGContextTranslateCTM(context, x, y);
            CGContextClipToRect(context, CGRectMake(0, 0, 40, 30));
            CGContextSetRGBFillColor(context, 0.2, 0.4, 0.8, 1);
            CGContextFillRect(context, CGRectMake(1, 1, 38, 28));
            CGContextSetRGBStrokeColor(context, 0, 0, 0, 1);
            CGContextStrokeRect(context, CGRectMake(0.5, 0.5, 39, 29));
            CGContextRestoreGState(context);
        }
        CGContextSynchronize(context);
    }
    scene.native.endWindowDrawing(context);
    state.SetItemsProcessed(state.iterations() * 400);
}

}  // namespace

BENCHMARK(portPrimitives)->Unit(benchmark::kMillisecond);
BENCHMARK(rawPrimitives)->Unit(benchmark::kMillisecond);
BENCHMARK(portPerView)->Unit(benchmark::kMicrosecond);
BENCHMARK(rawPerView)->Unit(benchmark::kMicrosecond);
