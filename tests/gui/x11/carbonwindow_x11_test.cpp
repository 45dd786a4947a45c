// Framework windows on Carbon platform windows under X, driven through
// XTest: a window with a root view (style 0x100000) and one without
// compositing (0x80000) take clicks and the wheel, draw their views, and
// keep a screenshot.
#include <cairo.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "components/fmessage.h"
#include "frame/mac/carbonwindow.h"
#include "frame/mac/cocoawindow.h"
#include "gui/views/udesktop.h"
#include "gui/views/udrawport.h"
#include "gui/views/uwindow.h"
#include "x11display.h"
#include "x11pixels.h"

// After the stand-in's headers: Xlib's macros would break them.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

using namespace Kestrovan;

namespace {

// A filled view that logs clicks and wheel steps.
class Swatch : public UView {
public:
    Swatch(const URect& frame, uint32 colour, std::vector<std::string>& log)
        : UView(frame, "swatch"), colour(colour), log(log) {}
    bool drawBackground(const URect&) override {
        UDrawPort port(this);
        port.setBrush(UBrush(UColor(colour)));
        port.paintRect(getLocalRect());
        return true;
    }
    bool onMouseDown(const Point& p) override {
        log.push_back("down " + std::to_string(p.h) + "," + std::to_string(p.v));
        return true;
    }
    int32 handleMessage(FMessage& message) override {
        if (!message.isMessage("Wheel"))
            return UView::handleMessage(message);
        log.push_back("wheel " + std::to_string(message.getInt("Axis")) + " " +
                      std::to_string(message.getInt("Distance")));
        return 1;
    }
    uint32 colour;
    std::vector<std::string>& log;
};

class CarbonWindowX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
        app->discardEventsMatchingMask(NSAnyEventMask);
        setPlatformWindowMaker(createCocoaPlatformWindow);
    }
    void TearDown() override {
        for (UWindow* window : windows)
            if (window->isWindowOpen())
                window->closeWindow();
        if (backend) {
            app->discardEventsMatchingMask(NSAnyEventMask);
            NSSetWindowBackend(nullptr);
        }
    }
    UWindow* open(const URect& frame, uint32 style) {
        auto* window = new UWindow(frame, "carbon", style);
        windows.push_back(window);
        EXPECT_TRUE(window->open());
        return window;
    }
    NSWindow* ns(UWindow* window) {
        return GetStandInWindow(static_cast<WindowRef>(window->getNativeWindow()));
    }
    void pointAt(UWindow* window, int h, int v) {
        Display* x = backend->display();
        ::Window child;
        int ox, oy;
        XTranslateCoordinates(x, backend->xwindow(ns(window)), DefaultRootWindow(x), 0, 0, &ox, &oy,
                              &child);
        XTestFakeMotionEvent(x, -1, ox + h, oy + v, CurrentTime);
        XSync(x, False);
    }
    void button(unsigned number) {
        XTestFakeButtonEvent(backend->display(), number, True, CurrentTime);
        XTestFakeButtonEvent(backend->display(), number, False, CurrentTime);
        XSync(backend->display(), False);
    }
    void pump(double seconds = 0.3) {
        backend->sync();
        while (NSEvent* event = app->nextEventMatchingMask(
                   NSAnyEventMask, NSDate::dateWithTimeIntervalSinceNow(seconds),
                   NSDefaultRunLoopMode, true))
            app->sendEvent(event);
    }

    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
    std::vector<UWindow*> windows;
    std::vector<std::string> log;
};

}  // namespace

TEST_F(CarbonWindowX11Test, BothCarbonStylesTakeClicksAndWheelsAndDraw) {
    struct Case {
        uint32 style;
        const char* file;
    } cases[] = {
        {uint32(CarbonWindow::kCarbonCompositing) | UWindow::kFrame, "carbon_rootview_x11.png"},
        {uint32(CarbonWindow::kCarbonWindow) | UWindow::kFrame, "carbon_plain_x11.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        log.clear();
        UWindow* window = open(URect(80, 80, 360, 260), c.style);
        window->setBackgroundColor(UBrush(UColor(uint32(0xd0d8e0))));
        window->addView(new Swatch(URect(40, 30, 140, 110), 0xc03020, log));
        ASSERT_NE(nullptr, CarbonWindow::ofWindow(window));
        CarbonWindow::ofWindow(window)->setVisible(true);
        pump();
        pointAt(window, 60, 50);
        pump(0.1);
        button(1);
        button(5);
        pump();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ("down 20,20", log.front());
        bool wheel = false;
        for (const std::string& line : log) wheel |= line.rfind("wheel 1 ", 0) == 0;
        EXPECT_TRUE(wheel);

        window->invalidate();
        window->updateNow();
        pump(0.1);
        backend->sync();
        cairo_surface_t* shot = backend->screenshot(ns(window));
        ASSERT_NE(nullptr, shot);
        const std::string file = std::string(SCREENSHOT_FOLDER) + "/" + c.file;
        EXPECT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_write_to_png(shot, file.c_str()));
        cairo_surface_flush(shot);
        EXPECT_TRUE(near(pixelAt(shot, 90, 70), 0xc03020)) << std::hex << pixelAt(shot, 90, 70);
        EXPECT_TRUE(near(pixelAt(shot, 10, 10), 0xd0d8e0)) << std::hex << pixelAt(shot, 10, 10);
        EXPECT_FALSE(near(pixelAt(shot, 200, 150), 0xc03020));
        cairo_surface_destroy(shot);
        windows.pop_back();
        window->closeWindow();
    }
}
