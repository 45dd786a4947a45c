// The about dialog on an X screen: the splash window with the application's
// name, whose status line shows each start-up text at once; a click on the
// about box, through XTest, closes it. The screenshots are kept as
// "x11_splash.png" and "x11_splash_status.png" in the build folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "appkit/nsapplication.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "frame/mac/cocoawindow.h"
#include "gui/app/uaboutdialog.h"
#include "gui/core/uapplication.h"
#include "gui/views/uscheme.h"
#include "x11display.h"
#include "x11pixels.h"

// Xlib after the test framework: its macros (None, Bool) would break it.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace Kestrovan {
namespace {

// Pixels of the rectangle that differ from the colour.
int countOther(cairo_surface_t* image, int left, int top, int right, int bottom, uint32_t colour) {
    // The right and bottom edges are excluded, and a pixel counts on any difference from the
    // colour. Zero therefore means a perfectly plain area, while drawn text gives a count above
    // zero.
    int n = 0;
    for (int y = top; y < bottom; y++)
        for (int x = left; x < right; x++) n += pixelAt(image, x, y) != colour ? 1 : 0;
    return n;
}

// Registers itself as the application for as long as it lives and takes itself out again, so the
// global pointer doesn't outlive the fixture.
class SplashApplication : public UApplication {
public:
    SplashApplication() : UApplication(kStandAlone) { setApplication(this); }
    ~SplashApplication() override { setApplication(nullptr); }
};

class AboutDialogX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
        // The application object is shared by the tests, so events left in its queue are thrown
        // away before a new window can receive them.
        app->discardEventsMatchingMask(NSAnyEventMask);
        setPlatformWindowMaker(createCocoaPlatformWindow);
        scheme.initColors();
        scheme.initFonts();
        savedDialog = UScheme::dialogScheme;
        UScheme::dialogScheme = &scheme;
        UApplication::applicationName().assignText8("Pulse Splash");
    }
    void TearDown() override {
        UScheme::dialogScheme = savedDialog;
        UScheme::overrideScheme = nullptr;
        setPlatformWindowMaker(nullptr);
        // The backend may be absent if no display could be opened. It is detached here, while the
        // fixture still owns it; its destruction follows after this method.
        if (backend) {
            app->discardEventsMatchingMask(NSAnyEventMask);
            NSSetWindowBackend(nullptr);
        }
    }
    // Flushes what was sent to the X server, then handles events until none has arrived for the
    // given time. Every call therefore takes at least that long, and each event starts the wait
    // afresh.
    void pump(double seconds = 0.3) {
        backend->sync();
        while (NSEvent* event = app->nextEventMatchingMask(
                   NSAnyEventMask, NSDate::dateWithTimeIntervalSinceNow(seconds),
                   NSDefaultRunLoopMode, true))
            app->sendEvent(event);
    }
    // Returns null if the window has no native one or no picture could be taken. Otherwise the
    // surface belongs to the caller, who must destroy it.
    cairo_surface_t* shoot(UWindow* window, const char* name) {
        backend->sync();
        auto* ns = static_cast<NSWindow*>(window->getNativeWindow());
        cairo_surface_t* shot = ns ? backend->screenshot(ns) : nullptr;
        if (!shot)
            return nullptr;
        const std::string file = std::string(SCREENSHOT_FOLDER) + "/" + name;
        EXPECT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);
        return shot;
    }

    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
    UScheme scheme;
    UScheme* savedDialog = nullptr;
    SplashApplication application;
};

TEST_F(AboutDialogX11Test, TheSplashShowsTheNameAndEachStatusAtOnce) {
    // The cast gives the null picture a type, so the constructor taking a bitmap is chosen.
    auto* splash = new UAboutDialog(true, static_cast<UBitmap*>(nullptr), false, u"Splash");
    splash->show();
    application.setSplashWindow(splash);
    pump();
    cairo_surface_t* shot = shoot(splash, "x11_splash.png");
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(cairo_image_surface_get_width(shot), 400);
    EXPECT_EQ(cairo_image_surface_get_height(shot), 200);
    // The colour is sampled near the corner instead of being written down, so the checks hold
    // whatever colour the scheme gives.
    uint32_t background = pixelAt(shot, 2, 2);
    // The low threshold, 20 of 200 x 40 = 8000 pixels, proves that something is drawn without
    // depending on the font.
    EXPECT_GT(countOther(shot, 100, 80, 300, 120, background), 20) << "the name in the middle";
    EXPECT_EQ(countOther(shot, 10, 150, 390, 190, background), 0) << "an empty status line";
    cairo_surface_destroy(shot);

    // Drawn at once, without an event pass.
    application.showStartupStatus(u"CoreMIDI");
    // There is no pump() before this picture. Text that waited for an event to be drawn would be
    // missing from it.
    cairo_surface_t* status = shoot(splash, "x11_splash_status.png");
    ASSERT_NE(status, nullptr);
    EXPECT_GT(countOther(status, 10, 150, 390, 190, background), 20) << "the status text";
    EXPECT_EQ(pixelAt(status, 2, 2), background);
    cairo_surface_destroy(status);

    application.closeSplash();
    EXPECT_EQ(application.getSplashWindow(), nullptr);
    pump(0.1);
}

TEST_F(AboutDialogX11Test, AClickClosesTheAboutBox) {
    auto* about = new UAboutDialog(false, static_cast<UBitmap*>(nullptr), true, u"About");
    // The click closes the box, which drops the reference from new. This one keeps it valid for
    // the check afterwards.
    about->addReference();
    ASSERT_TRUE(about->open());
    about->updateNow();
    pump();
    ASSERT_TRUE(about->isOpen());
    NSWindow* ns = static_cast<NSWindow*>(about->getNativeWindow());
    ASSERT_NE(ns, nullptr);
    ::Window child;
    int x = 0, y = 0;
    // XTest moves the pointer in screen coordinates, so the window's corner is first translated to
    // the root window's. The click then lands 200 to the right of it and 100 below.
    XTranslateCoordinates(backend->display(), backend->xwindow(ns),
                          DefaultRootWindow(backend->display()), 0, 0, &x, &y, &child);
    XTestFakeMotionEvent(backend->display(), -1, x + 200, y + 100, CurrentTime);
    XTestFakeButtonEvent(backend->display(), 1, True, CurrentTime);
    XTestFakeButtonEvent(backend->display(), 1, False, CurrentTime);
    // The faked click travels through the X server, so the box can react only once its events are
    // fetched here.
    pump();
    EXPECT_FALSE(about->isOpen());
    about->dropReference();
}

}  // namespace
}  // namespace Kestrovan
