// The sliders, knobs and up-down boxes in an X window: plain, framed,
// volume, value-bar, ramp, bitmap, ribbon and vertical sliders, drawn,
// bitmap and animated knobs, and the up-down box's forms; kept as
// "x11_sliders.png" in the build folder and checked on a few pixels. A
// click through XTest on a stepper's upper half steps its value, and the
// value bar shows the new value in "x11_sliders_stepped.png".
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "appkit/nsapplication.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "base/updatehandler.h"
#include "frame/mac/cocoawindow.h"
#include "gui/controls/ubitmapslider.h"
#include "gui/controls/uknob.h"
#include "gui/controls/uslider.h"
#include "gui/controls/uupdownbox.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/ufilmstrip.h"
#include "gui/values/unumericvalue.h"
#include "gui/views/uframe.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "x11display.h"
#include "x11pixels.h"

// Xlib after the test framework: its macros (None, Bool) would break it.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace Kestrovan {
namespace {

// A bitmap of frames stacked from the top, each filled with its colour.
UDIBitmap* frames(int32 width, int32 height, const uint32_t* colours, int32 count) {
    auto* bitmap = new UDIBitmap(Point(width, height * count), 32);
    for (int32 y = 0; y < height * count; y++) {
        uint8* row = bitmap->getRow(y);
        const uint32_t colour = colours[y / height];
        for (int32 x = 0; x < width; x++) {
            row[x * 4 + 0] = 0xff;
            row[x * 4 + 1] = uint8(colour >> 16);
            row[x * 4 + 2] = uint8(colour >> 8);
            row[x * 4 + 3] = uint8(colour);
        }
    }
    return bitmap;
}

UDIBitmap* solidFrames(int32 width, int32 height, uint32_t colour) {
    return frames(width, height, &colour, 1);
}

class SlidersX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
        app->discardEventsMatchingMask(NSAnyEventMask);
        setPlatformWindowMaker(createCocoaPlatformWindow);
        scheme.initColors();
        scheme.initFonts();
        scheme.setSkinColor("valuebar", UColor(Rgb::kRed));
        scheme.setSkinColor("valuebarhandle", UColor(Rgb::kBlue));
        scheme.setSkinColor("valuebarback", UColor(Rgb::kGreen));
        scheme.setSkinColor("datafieldledgadget", UColor(Rgb::kOrange));
        saved = UScheme::mainScheme;
        UScheme::mainScheme = &scheme;
    }
    void TearDown() override {
        if (window)
            window->closeWindow();
        UScheme::mainScheme = saved;
        setPlatformWindowMaker(nullptr);
        if (backend) {
            app->discardEventsMatchingMask(NSAnyEventMask);
            NSSetWindowBackend(nullptr);
        }
    }
    template <class View>
    View* add(View* view) {
        back->addView(view);
        return view;
    }
    void pump(double seconds = 0.3) {
        backend->sync();
        while (NSEvent* event = app->nextEventMatchingMask(
                   NSAnyEventMask, NSDate::dateWithTimeIntervalSinceNow(seconds),
                   NSDefaultRunLoopMode, true))
            app->sendEvent(event);
    }
    // The screenshot, kept under the name and read back from the file.
    cairo_surface_t* shoot(const char* name) {
        UpdateHandler::instance()->deliverDeferredChanges(nullptr);
        window->updateNow();
        pump();
        backend->sync();
        cairo_surface_t* shot =
            backend->screenshot(static_cast<NSWindow*>(window->getNativeWindow()));
        if (!shot)
            return nullptr;
        const std::string file = std::string(SCREENSHOT_FOLDER) + "/" + name;
        EXPECT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(shot);
        return cairo_image_surface_create_from_png(file.c_str());
    }
    static Rect inWindow(UView* view) {
        Point p;
        view->viewToWindowPoint(p);
        const URect& f = view->getFrame();
        return Rect(p.h, p.v, p.h + f.getWidth(), p.v + f.getHeight());
    }
    static int count(cairo_surface_t* png, const Rect& r, uint32_t colour, int tolerance = 40) {
        int found = 0;
        for (int y = r.top; y < r.bottom; y++)
            for (int x = r.left; x < r.right; x++)
                found += near(pixelAt(png, x, y), colour, tolerance);
        return found;
    }

    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
    UScheme scheme;
    UScheme* saved = nullptr;
    UWindow* window = nullptr;
    UFrame* back = nullptr;
};

TEST_F(SlidersX11Test, DrawsEachKindAndAClickStepsTheStepper) {
    window = new UWindow(URect(120, 120, 600, 380), "sliders", UWindow::kPanelStyle);
    back = new UFrame(URect(0, 0, 480, 260), UFrame::kSolidRect, nullptr);
    window->addView(back);

    auto* half = new UIntValue(0, 100);
    half->setValue(50);
    auto* quarter = new UIntValue(0, 100);
    quarter->setValue(25);
    auto* unit = new UFloatValue(0.0f, 1.0f);
    unit->setFloatValue(0.5f, false);

    add(new USlider(URect(20, 20, 140, 40), USlider::kHorizontal, half));
    add(new USlider(URect(160, 16, 280, 44), USlider::kHorizontal | USlider::kBorder, quarter));
    add(new UVolumeSlider(URect(300, 20, 420, 40), USlider::kVolume, half));
    auto* bar =
        add(new USlider(URect(20, 60, 140, 76), USlider::kHorizontal | USlider::kPopup, half));
    add(new USlider(URect(160, 60, 290, 80), USlider::kHorizontalSmall | USlider::kRamp, quarter));
    UDIBitmap* track = solidFrames(120, 16, Rgb::kYellow);
    UDIBitmap* grip = solidFrames(10, 16, Rgb::kMagenta);
    auto* bitmapSlider = add(new UBitmapSlider(URect(300, 60, 420, 76), USlider::kHorizontal, half,
                                               grip, track, UPoint()));
    track->dropReference();
    grip->dropReference();

    add(new USlider(URect(20, 100, 40, 220), USlider::kVertical, quarter));
    const uint32_t shades[5] = {0x000040, 0x000080, 0x0000c0, 0x0000ff, 0x4040ff};
    UDIBitmap* strip = frames(32, 32, shades, 5);
    auto* ribbon = new UFilmStrip(strip, 5, UFilmStrip::kVertical, 0, 0);
    auto* ribbonSlider = add(
        new URibbonSlider(URect(60, 100, 92, 132), USlider::kHorizontal, half, ribbon, 0, nullptr));
    auto* knob = add(new UKnob(URect(110, 100, 170, 160), 0, unit));
    UDIBitmap* dial = solidFrames(60, 60, Rgb::kCyan);
    UDIBitmap* dot = solidFrames(8, 8, Rgb::kRed);
    auto* bitmapKnob = add(new UBitmapKnob(URect(190, 100, 250, 160), UKnob::kRotateHandle, unit,
                                           dot, dial, UPoint()));
    dial->dropReference();
    dot->dropReference();
    auto* animated = add(new UAnimatedKnob(URect(270, 100, 302, 132), 0, unit, ribbon));
    ribbon->dropReference();
    strip->dropReference();

    auto* stepper =
        add(new UUpDownBox(URect(330, 100, 346, 132), UUpDownBox::kUpDown, half, nullptr));
    add(new UUpDownBox(URect(360, 100, 392, 116), UUpDownBox::kLeftRight, half, nullptr));
    add(new UUpDownBox(URect(400, 100, 416, 116), UUpDownBox::kDown, nullptr, nullptr));
    auto* led = add(new UUpDownBox(URect(330, 150, 346, 182),
                                   UUpDownBox::kUpDown | UUpDownBox::kLed, half, nullptr));
    auto* hidden = add(new UUpDownBox(
        URect(360, 150, 376, 182), UUpDownBox::kUpDown | UUpDownBox::kTransparent, half, nullptr));
    half->dropReference();
    quarter->dropReference();
    unit->dropReference();

    ASSERT_TRUE(window->open());
    cairo_surface_t* png = shoot("x11_sliders.png");
    ASSERT_NE(png, nullptr);
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);

    // The value bar: red up to the handle (16 long, at 104 x 0.5), the blue
    // handle, green after it.
    const Rect b = inWindow(bar);
    const int barRow = (b.top + b.bottom) / 2;
    EXPECT_TRUE(near(pixelAt(png, b.left + 20, barRow), Rgb::kRed))
        << std::hex << pixelAt(png, b.left + 20, barRow);
    EXPECT_TRUE(near(pixelAt(png, b.left + 60, barRow), Rgb::kBlue));
    EXPECT_TRUE(near(pixelAt(png, b.left + 100, barRow), Rgb::kGreen));
    // The bitmap slider: its handle (10 long, at 110 x 0.5) on the track.
    const Rect s = inWindow(bitmapSlider);
    EXPECT_TRUE(near(pixelAt(png, s.left + 60, s.top + 8), Rgb::kMagenta));
    EXPECT_TRUE(near(pixelAt(png, s.left + 20, s.top + 8), Rgb::kYellow));
    // The ribbon and the animated knob show the middle frame of five.
    EXPECT_TRUE(
        near(pixelAt(png, inWindow(ribbonSlider).left + 16, inWindow(ribbonSlider).top + 16),
             shades[2]));
    EXPECT_TRUE(
        near(pixelAt(png, inWindow(animated).left + 16, inWindow(animated).top + 16), shades[2]));
    // The drawn knob has ink on its circle and none in its corner; the
    // bitmap knob shows its dial and its red handle at the top.
    const Rect k = inWindow(knob);
    EXPECT_GT(count(png, k, UColor(int32(9)).getRGB()), 60);
    EXPECT_EQ(count(png, Rect(k.left, k.top, k.left + 6, k.top + 6), UColor(int32(9)).getRGB()), 0);
    const Rect d = inWindow(bitmapKnob);
    EXPECT_TRUE(near(pixelAt(png, d.left + 2, d.bottom - 3), Rgb::kCyan));
    EXPECT_GT(count(png, Rect(d.left + 20, d.top, d.right - 20, d.top + 16), Rgb::kRed), 20);
    // The LED stepper's arrows are in the skin's colour; the transparent
    // one shows what lies behind it.
    EXPECT_GT(count(png, inWindow(led), Rgb::kOrange), 4);
    const Rect h = inWindow(hidden);
    const uint32_t behind = pixelAt(png, h.right + 6, (h.top + h.bottom) / 2);
    EXPECT_EQ(count(png, h, behind, 2), h.getWidth() * h.getHeight());
    cairo_surface_destroy(png);

    // A click on the stepper's upper half, through XTest: one step up.
    NSWindow* ns = static_cast<NSWindow*>(window->getNativeWindow());
    ::Window child;
    int x = 0, y = 0;
    XTranslateCoordinates(backend->display(), backend->xwindow(ns),
                          DefaultRootWindow(backend->display()), 0, 0, &x, &y, &child);
    const Rect up = inWindow(stepper);
    XTestFakeMotionEvent(backend->display(), -1, x + up.left + 8, y + up.top + 4, CurrentTime);
    XTestFakeButtonEvent(backend->display(), 1, True, CurrentTime);
    XTestFakeButtonEvent(backend->display(), 1, False, CurrentTime);
    pump();
    EXPECT_EQ(stepper->getValue()->getValue(), 51);
    png = shoot("x11_sliders_stepped.png");
    ASSERT_NE(png, nullptr);
    // The bar's handle moved on with the value: 104 x 0.51 = 53.
    EXPECT_TRUE(near(pixelAt(png, b.left + 53, barRow), Rgb::kBlue));
    EXPECT_TRUE(near(pixelAt(png, b.left + 52, barRow), Rgb::kRed));
    cairo_surface_destroy(png);
}

}  // namespace
}  // namespace Kestrovan
