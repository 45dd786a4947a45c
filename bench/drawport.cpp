// Views drawing through their drawing ports onto a window's screen (the
// window-system stand-in's offscreen back end) against the same pixels drawn
// with raw Cairo on an image surface like the window's buffer (ARGB32, the
// window's size, y down from the top-left as the views' flipped coordinates
// are): 10,000 mixed primitives in one view, and a pass over a window of 400
// views that each open a port and draw a framed cell. Each baseline first
// checks that it draws exactly the port's pixels, and fails otherwise.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstring>

#include "appkit/nsoffscreenbackend.h"
#include "appkit/nswindow.h"
#include "gui/standinwindow.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscreen.h"
#include "gui/views/uwindow.h"

using namespace Kestrovan;

namespace {

constexpr int kCount = 10000;
constexpr int kWidth = 800, kHeight = 600;

struct Scene {
    Scene() {
        NSSetWindowBackend(&backend);
        window.setNativeObject(&native);
        window.attachHeadless();
        for (int row = 0; row < 20; row++)
            for (int column = 0; column < 20; column++) {
                auto* cell = new UView(
                    URect(column * 40, row * 30, column * 40 + 40, row * 30 + 30), "cell");
                window.addView(cell);
                cells[row * 20 + column] = cell;
            }
    }
    ~Scene() { NSSetWindowBackend(nullptr); }
    cairo_surface_t* screen() const { return native.window->buffer(); }
    NSAutoreleasePool pool;
    NSOffscreenBackend backend;
    StandInNativeWindow native{CGRectMake(0, 0, kWidth, kHeight)};
    UWindow window{URect(0, 0, kWidth, kHeight)};
    UView* cells[400] = {};
};

// The window's buffer as raw Cairo sees it. Pens and brushes draw without
// antialiasing unless asked, one-pixel lines on pixel centres.
struct RawScreen {
    RawScreen()
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight)),
          cr(cairo_create(surface)) {
        cairo_set_line_width(cr, 1);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    }
    ~RawScreen() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    RawScreen(const RawScreen&) = delete;
    RawScreen& operator=(const RawScreen&) = delete;
    cairo_surface_t* surface;
    cairo_t* cr;
};

// Starts both sides from the same white screen.
void clearToWhite(cairo_surface_t* surface) {
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
}

bool samePixels(cairo_surface_t* a, cairo_surface_t* b) {
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    int stride = cairo_image_surface_get_stride(a);
    if (stride != cairo_image_surface_get_stride(b) ||
        cairo_image_surface_get_height(a) != cairo_image_surface_get_height(b))
        return false;
    return std::memcmp(cairo_image_surface_get_data(a), cairo_image_surface_get_data(b),
                       size_t(stride) * size_t(cairo_image_surface_get_height(a))) == 0;
}

void portPrimitivesOnce(UDrawPort& port, const UBrush& brush) {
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
}

// The port's calls as Cairo calls: strokes moved by half a pixel, the
// ellipse a closed pie in its rectangle less one pixel across and half a
// pixel down, the pen black and the brush red.
void rawPrimitivesOnce(cairo_t* cr) {
    for (int i = 0; i < kCount; i++) {
        double x = (i * 37) % (kWidth - 40), y = (i * 53) % (kHeight - 40);
        switch (i % 4) {
            case 0:
                cairo_set_source_rgb(cr, 0, 0, 0);
                cairo_move_to(cr, x + 0.5, y + 0.5);
                cairo_line_to(cr, x + 30.5, y + 17.5);
                cairo_stroke(cr);
                break;
            case 1:
                cairo_set_source_rgb(cr, 0, 0, 0);
                cairo_rectangle(cr, x + 0.5, y + 0.5, 29, 19);
                cairo_stroke(cr);
                break;
            case 2:
                cairo_set_source_rgb(cr, 1, 0, 0);
                cairo_rectangle(cr, x, y, 30, 20);
                cairo_fill(cr);
                break;
            case 3:
                cairo_set_source_rgb(cr, 1, 0, 0);
                cairo_save(cr);
                cairo_translate(cr, x + 15, y + 10.25);
                cairo_scale(cr, 14.5, 9.75);
                cairo_move_to(cr, 0, 0);
                cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
                cairo_close_path(cr);
                cairo_restore(cr);
                cairo_fill(cr);
                break;
        }
    }
}

void portPerViewOnce(Scene& scene, const UBrush& brush) {
    for (UView* cell : scene.cells) {
        UDrawPort port(cell);
        port.setBrush(brush);
        port.paintRect(URect(1, 1, 39, 29));
        port.frameRect(URect(0, 0, 40, 30));
    }
}

// The same cells drawn as the window's display pass draws its views: the
// pass holds one screen of the window on the context it was handed (the
// content view's, focused once), and every view's port finds that screen.
void portPerViewInPassOnce(Scene& scene, const UBrush& brush) {
    CGContextRef context = scene.native.beginWindowDrawing();
    auto* screen = new UScreen(&scene.window, context);
    portPerViewOnce(scene, brush);
    screen->dropReference();
    scene.native.endWindowDrawing(context);
}

// Each cell as a port opens it: its place and clip saved and set, a fill
// and a frame, then restored.
void rawPerViewOnce(cairo_t* cr) {
    for (int i = 0; i < 400; i++) {
        double x = (i % 20) * 40, y = (i / 20) * 30;
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rectangle(cr, 0, 0, 40, 30);
        cairo_clip(cr);
        cairo_set_source_rgb(cr, 0.2, 0.4, 0.8);
        cairo_rectangle(cr, 1, 1, 38, 28);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_rectangle(cr, 0.5, 0.5, 39, 29);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
}

const UBrush kRed(UColor(uint32(0xff0000)));
const UBrush kBlue(UColor(uint32(0x3366cc)));

void portPrimitives(benchmark::State& state) {
    Scene scene;
    UView* view = scene.cells[0];
    view->setFrame(URect(0, 0, kWidth, kHeight), false);
    UDrawPort port(view);
    for (auto _ : state) {
        portPrimitivesOnce(port, kRed);
        CGContextSynchronize(scene.native.window->graphicsContext());
    }
}

void rawPrimitives(benchmark::State& state) {
    {
        Scene scene;
        UView* view = scene.cells[0];
        view->setFrame(URect(0, 0, kWidth, kHeight), false);
        clearToWhite(scene.screen());
        {
            UDrawPort port(view);
            portPrimitivesOnce(port, kRed);
        }
        RawScreen check;
        clearToWhite(check.surface);
        rawPrimitivesOnce(check.cr);
        if (!samePixels(scene.screen(), check.surface)) {
            state.SkipWithError("the raw drawing differs from the port's");
            return;
        }
    }
    RawScreen screen;
    for (auto _ : state) {
        rawPrimitivesOnce(screen.cr);
        cairo_surface_flush(screen.surface);
    }
}

void portPerView(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        portPerViewOnce(scene, kBlue);
        CGContextSynchronize(scene.native.window->graphicsContext());
    }
    state.SetItemsProcessed(state.iterations() * 400);
}

void portPerViewInPass(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        portPerViewInPassOnce(scene, kBlue);
        CGContextSynchronize(scene.native.window->graphicsContext());
    }
    state.SetItemsProcessed(state.iterations() * 400);
}

// Whether a pass of the ports, outside a display pass and inside one, draws
// exactly what the raw pass draws.
bool portsDrawAsRaw() {
    RawScreen check;
    clearToWhite(check.surface);
    rawPerViewOnce(check.cr);
    for (auto pass : {&portPerViewOnce, &portPerViewInPassOnce}) {
        Scene scene;
        clearToWhite(scene.screen());
        pass(scene, kBlue);
        if (!samePixels(scene.screen(), check.surface))
            return false;
    }
    return true;
}

void rawPerView(benchmark::State& state) {
    if (!portsDrawAsRaw()) {
        state.SkipWithError("the raw drawing differs from the port's");
        return;
    }
    RawScreen screen;
    for (auto _ : state) {
        rawPerViewOnce(screen.cr);
        cairo_surface_flush(screen.surface);
    }
    state.SetItemsProcessed(state.iterations() * 400);
}

}  // namespace

BENCHMARK(portPrimitives)->Unit(benchmark::kMillisecond);
BENCHMARK(rawPrimitives)->Unit(benchmark::kMillisecond);
BENCHMARK(portPerView)->Unit(benchmark::kMicrosecond);
BENCHMARK(portPerViewInPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(rawPerView)->Unit(benchmark::kMicrosecond);
