// The screens of an X server with two monitors on one X screen (RandR
// monitors, as a desktop with two displays sets them): the window system
// lists both with their bounds, the primary first, a centred window lands
// within one monitor instead of across the seam, and a change of the
// primary monitor leaves open windows where they are. The screenshot of the
// whole X screen is kept as "x11_two_monitors.png" in the build folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "appkit/nsapplication.h"
#include "appkit/nsscreen.h"
#include "appkit/nsx11backend.h"
#include "frame/mac/cocoaeventhandler.h"
#include "frame/mac/cocoawindow.h"
#include "frame/mac/platforminfo.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"
#include "x11display.h"
#include "x11pixels.h"
#include "x11screen.h"

// Xlib after the test framework: its macros (None, Bool) would break it.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace Kestrovan {
namespace {

// Two monitors side by side on the X screen: a full-height one on the left
// and, on the right, the primary one, a quarter shorter and top-aligned.
class TwoMonitorsX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
        CocoaEventHandler::instance();
        app->discardEventsMatchingMask(NSAnyEventMask);
        setPlatformWindowMaker(createCocoaPlatformWindow);

        Display* x = backend->display();
        ::Window root = DefaultRootWindow(x);
        width = DisplayWidth(x, DefaultScreen(x));
        height = DisplayHeight(x, DefaultScreen(x));
        half = width / 2;
        // The left monitor takes the server's output, so that the monitor
        // the server made for it gives way; the right one is virtual.
        XRRScreenResources* resources = XRRGetScreenResources(x, root);
        ASSERT_NE(resources, nullptr);
        ASSERT_GE(resources->noutput, 1);
        XRRMonitorInfo* left = XRRAllocateMonitor(x, 1);
        left->name = leftName = XInternAtom(x, "KESTROVAN-LEFT", False);
        left->x = 0, left->y = 0, left->width = half, left->height = height;
        left->mwidth = 300, left->mheight = 200;
        left->outputs[0] = resources->outputs[0];
        XRRMonitorInfo* right = XRRAllocateMonitor(x, 0);
        right->name = rightName = XInternAtom(x, "KESTROVAN-RIGHT", False);
        right->primary = True;
        right->x = half, right->y = 0, right->width = width - half;
        right->height = height * 3 / 4;
        right->mwidth = 300, right->mheight = 150;
        XRRSetMonitor(x, root, left);
        XRRSetMonitor(x, root, right);
        XSync(x, False);
        XRRFreeMonitors(left);
        XRRFreeMonitors(right);
        XRRFreeScreenResources(resources);
        defined = true;
    }
    void TearDown() override {
        setPlatformWindowMaker(nullptr);
        if (!backend)
            return;
        if (defined) {
            ::Window root = DefaultRootWindow(backend->display());
            XRRDeleteMonitor(backend->display(), root, leftName);
            XRRDeleteMonitor(backend->display(), root, rightName);
            XSync(backend->display(), False);
        }
        app->discardEventsMatchingMask(NSAnyEventMask);
        NSSetWindowBackend(nullptr);
    }
    void pump(double seconds = 0.3) {
        backend->sync();
        while (NSEvent* event = app->nextEventMatchingMask(
                   NSAnyEventMask, NSDate::dateWithTimeIntervalSinceNow(seconds),
                   NSDefaultRunLoopMode, true))
            app->sendEvent(event);
    }
    // Where the window's content is on the X screen (top-left, y down).
    void placeOnX(UWindow* window, int& x, int& y) {
        backend->sync();
        ::Window child;
        XTranslateCoordinates(backend->display(),
                              backend->xwindow(static_cast<NSWindow*>(window->getNativeWindow())),
                              DefaultRootWindow(backend->display()), 0, 0, &x, &y, &child);
    }

    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
    int width = 0, height = 0, half = 0;
    Atom leftName = 0, rightName = 0;
    bool defined = false;
};

TEST_F(TwoMonitorsX11Test, TheScreensAreTheMonitorsThePrimaryFirst) {
    std::vector<NSScreen*> screens = NSScreen::screens();
    ASSERT_EQ(screens.size(), 2u);
    // Screen space has its origin at the primary's bottom-left corner.
    const NSRect primary = screens[0]->frame();
    EXPECT_EQ(primary.origin.x, 0);
    EXPECT_EQ(primary.origin.y, 0);
    EXPECT_EQ(primary.size.width, width - half);
    EXPECT_EQ(primary.size.height, height * 3 / 4);
    const NSRect other = screens[1]->frame();
    EXPECT_EQ(other.origin.x, -half);
    EXPECT_EQ(other.origin.y, height * 3 / 4 - height);
    EXPECT_EQ(other.size.width, half);
    EXPECT_EQ(other.size.height, height);

    // The framework's screen coordinates: the primary's top-left at (0, 0).
    IPlatformInfo* info = getPlatformInfo();
    ASSERT_EQ(info->getScreenCount(), 2);
    Rect r;
    ASSERT_TRUE(info->getScreenRect(0, false, r));
    EXPECT_TRUE(r.isEqual(Rect(0, 0, width - half, height * 3 / 4))) << r.right << "," << r.bottom;
    ASSERT_TRUE(info->getScreenRect(1, false, r));
    EXPECT_TRUE(r.isEqual(Rect(-half, 0, 0, height))) << r.left << "," << r.bottom;
    ASSERT_TRUE(info->getDesktopRect(r));
    EXPECT_TRUE(r.isEqual(Rect(-half, 0, width - half, height)));

    // The pointer's place converts the same way both ways.
    ASSERT_EQ(backend->warpMouse(CGPointMake(-100, 50)), 0);
    backend->sync();
    const NSPoint mouse = backend->mouseLocation();
    EXPECT_EQ(mouse.x, -100);
    EXPECT_EQ(mouse.y, 50);
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    ::Window root, child;
    XQueryPointer(backend->display(), DefaultRootWindow(backend->display()), &root, &child, &rootX,
                  &rootY, &x, &y, &mask);
    EXPECT_EQ(rootX, half - 100);
    EXPECT_EQ(rootY, height * 3 / 4 - 50);
}

TEST_F(TwoMonitorsX11Test, ACentredWindowLandsWithinOneMonitor) {
    ASSERT_EQ(UDesktop::instance()->getScreenCount(), 2);
    // One window where the program opens its first, one mostly on the left
    // monitor; both centred.
    auto* main = new UWindow(URect(0, 0, 300, 200), "main", UWindow::kPanelStyle);
    main->setBackgroundColor(UBrush(UColor(uint32(0x2040c0))));
    auto* left = new UWindow(URect(-half + 40, 40, -half + 340, 240), "left", UWindow::kPanelStyle);
    left->setBackgroundColor(UBrush(UColor(uint32(0xc02020))));
    for (UWindow* window : {main, left}) {
        window->centerOnScreen();
        ASSERT_TRUE(window->open());
        window->updateNow();
    }
    pump();

    int x = 0, y = 0;
    placeOnX(main, x, y);
    EXPECT_EQ(x, half + (width - half - 300) / 2) << "in the middle of the primary monitor";
    EXPECT_EQ(y, (height * 3 / 4 - 200) / 2);
    int lx = 0, ly = 0;
    placeOnX(left, lx, ly);
    EXPECT_EQ(lx, (half - 300) / 2) << "in the middle of the left monitor";
    EXPECT_EQ(ly, (height - 200) / 2);

    backend->sync();
    cairo_surface_t* shot = grabScreen(backend->display(), 0, 0, width, height);
    ASSERT_NE(shot, nullptr);
    const std::string file = std::string(SCREENSHOT_FOLDER) + "/x11_two_monitors.png";
    EXPECT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(pixelAt(shot, x + 150, y + 100), 0x2040c0u);
    EXPECT_EQ(pixelAt(shot, lx + 150, ly + 100), 0xc02020u);
    // Nothing of either window at the seam.
    for (int row : {y + 100, ly + 100}) {
        EXPECT_NE(pixelAt(shot, half, row), 0x2040c0u) << row;
        EXPECT_NE(pixelAt(shot, half - 1, row), 0xc02020u) << row;
    }
    cairo_surface_destroy(shot);
    main->closeWindow();
    left->closeWindow();
}

// The primary monitor is removed under a window open on the other one,
// which takes its place: the window stays where it is on the X screen
// while its frame follows into the new screen space, so that the program's
// 20 pixel resize keeps its top-left and a window opened at its frame
// lands on it.
TEST_F(TwoMonitorsX11Test, AMonitorChangeKeepsOpenWindowsWhereTheyAreAndNewOnesWithThem) {
    auto* main =
        new UWindow(URect(-half + 100, 100, -half + 400, 300), "main", UWindow::kPanelStyle);
    main->setBackgroundColor(UBrush(UColor(uint32(0x2040c0))));
    ASSERT_TRUE(main->open());
    main->updateNow();
    pump();
    int x = 0, y = 0;
    placeOnX(main, x, y);
    const URect before = main->getFrame();

    // The primary monitor goes; the left one is the primary one now.
    XRRDeleteMonitor(backend->display(), DefaultRootWindow(backend->display()), rightName);
    backend->sync();

    // The frame follows once the window system has seen the change.
    for (int turn = 0; turn < 100 && main->getFrame().isEqual(before); turn++) pump(0.05);
    EXPECT_EQ(main->getFrame().left, before.left + half) << "the frame did not follow";
    EXPECT_EQ(main->getFrame().top, before.top);

    main->setSize(UPoint(320, 220));
    pump();
    int movedX = 0, movedY = 0;
    placeOnX(main, movedX, movedY);
    EXPECT_EQ(movedX, x);
    EXPECT_EQ(movedY, y);

    const URect frame = main->getFrame();
    auto* popup = new UWindow(URect(frame.left, frame.top, frame.left + 120, frame.top + 60),
                              "popup", UWindow::kPanelStyle);
    ASSERT_TRUE(popup->open());
    pump();
    int popupX = 0, popupY = 0;
    placeOnX(popup, popupX, popupY);
    EXPECT_EQ(popupX, x);
    EXPECT_EQ(popupY, y);
    popup->closeWindow();
    main->closeWindow();
}

}  // namespace
}  // namespace Kestrovan
