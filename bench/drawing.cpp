// Drawing through the physical drawing device against the same drawing with
// raw Cairo and Pango calls: 10,000 mixed primitives and 10,000 short texts.
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>

#include "gui/graphics/udibitmap.h"
#include "gui/graphics/uoffscreen.h"

using namespace Kestrovan;

namespace {

// Primitives or texts per iteration. As a multiple of four it gives each primitive kind 2,500
// turns, and up to 10,000 the index fits the four digits of the texts.
constexpr int kCount = 10000;
constexpr int kWidth = 800, kHeight = 600;

void devicePrimitives(benchmark::State& state) {
    UDIBitmap bitmap(Point(kWidth, kHeight), 32);
    // The device gets the bitmap's address; declared first, the bitmap is destroyed after it.
    UOffscreen device(&bitmap);
    UBrush brush(int32(12));
    for (auto _ : state) {
        for (int i = 0; i < kCount; i++) {
            // The strides scatter the shapes. The remainders stop at 759 and 559, so a 30 by 20
            // shape ends by 789 and 579, inside the 800 by 600 bitmap. The raw version uses the
            // same positions.
            int32 x = (i * 37) % (kWidth - 40), y = (i * 53) % (kHeight - 40);
            switch (i % 4) {
                case 0:
                    device.moveTo(UPoint(x, y));
                    device.lineTo(UPoint(x + 30, y + 17));
                    break;
                case 1:
                    device.frameRect(URect(x, y, x + 30, y + 20));
                    break;
                case 2:
                    device.setBrush(brush);
                    device.paintRect(URect(x, y, x + 30, y + 20));
                    break;
                case 3:
                    device.fillEllipse(URect(x, y, x + 30, y + 20), 0, float(2 * M_PI));
                    break;
            }
        }
        // Completes pending drawing inside the timed loop, so that its cost counts; the raw
        // version flushes its surface at the same point.
        CGContextSynchronize(device.getContext());
    }
}

void rawPrimitives(benchmark::State& state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    // A fresh context draws antialiased, as the device's context does.
    cairo_set_line_width(cr, 1);
    for (auto _ : state) {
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
                    // The half-pixel offset centres the 1-wide stroke on pixel centres, so the
                    // edges cover whole pixels. The 29 by 19 path plus half a line width on each
                    // side spans 30 by 20.
                    cairo_rectangle(cr, x + 0.5, y + 0.5, 29, 19);
                    cairo_stroke(cr);
                    break;
                case 2:
                    cairo_set_source_rgb(cr, 1, 0, 0);
                    cairo_rectangle(cr, x, y, 30, 20);
                    cairo_fill(cr);
                    break;
                case 3:
                    cairo_save(cr);
                    // The unit circle becomes an ellipse 29 wide and 19.5 high around the middle
                    // of the 30 by 20 box. The path survives cairo_restore, which undoes the
                    // scaling. The fill is red because case 2 set that source one step earlier.
                    cairo_translate(cr, x + 15, y + 10);
                    cairo_scale(cr, 14.5, 9.75);
                    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
                    cairo_restore(cr);
                    cairo_fill(cr);
                    break;
            }
        }
        cairo_surface_flush(surface);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

void deviceTexts(benchmark::State& state) {
    UDIBitmap bitmap(Point(kWidth, kHeight), 32);
    UOffscreen device(&bitmap);
    device.setFont(UFont(2, 12));
    char16 text[] = u"Item 0000";
    for (auto _ : state) {
        for (int i = 0; i < kCount; i++) {
            // Writes i from its last digit backwards, with leading zeros: for 1234, index 8 gets 4
            // and index 5 gets 1.
            for (int d = 0, n = i; d < 4; d++, n /= 10) text[8 - d] = char16(u'0' + n % 10);
            device.drawString(text,
                              UPoint((i * 37) % (kWidth - 80), 12 + (i * 53) % (kHeight - 20)));
        }
        CGContextSynchronize(device.getContext());
    }
}

void rawTexts(benchmark::State& state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    // A font map of its own, not the shared default, so the resolution set next stays local.
    PangoFontMap* map = pango_cairo_font_map_new();
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 72);
    PangoContext* context = pango_font_map_create_context(map);
    PangoFontDescription* description = pango_font_description_from_string("DejaVu Sans 12px");
    cairo_set_source_rgb(cr, 0, 0, 0);
    // One layout for every text: the least work raw Pango can do.
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_font_description(layout, description);
    char text[] = "Item 0000";
    for (auto _ : state) {
        for (int i = 0; i < kCount; i++) {
            for (int d = 0, n = i; d < 4; d++, n /= 10) text[8 - d] = char('0' + n % 10);
            pango_layout_set_text(layout, text, -1);
            // The current point is the left end of the baseline, not the top of the text; the
            // added 12 leaves room above the first rows.
            cairo_move_to(cr, (i * 37) % (kWidth - 80), 12 + (i * 53) % (kHeight - 20));
            // The line belongs to the layout and must not be freed here.
            pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(layout, 0));
        }
        cairo_surface_flush(surface);
    }
    g_object_unref(layout);
    pango_font_description_free(description);
    g_object_unref(context);
    g_object_unref(map);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

}  // namespace

// One iteration is a whole pass of 10,000, so 1 ms means 100 ns for each primitive or text.
BENCHMARK(devicePrimitives)->Unit(benchmark::kMillisecond);
BENCHMARK(rawPrimitives)->Unit(benchmark::kMillisecond);
BENCHMARK(deviceTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(rawTexts)->Unit(benchmark::kMillisecond);
