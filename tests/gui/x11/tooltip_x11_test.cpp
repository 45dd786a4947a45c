// Tooltips and the desktop's pointer on a real X server: the framework puts
// the view's tooltip rectangle on the window's content view; the pointer
// moved into it through XTest brings up the tooltip window
// (override-redirect, drawn with Cairo and Pango) below and to the right of
// it, a move onto a view without one takes it down; the desktop reads and
// moves the X pointer.
#include <cairo.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "appkit/nsapplication.h"
#include "appkit/nstooltipwindow.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "frame/mac/cocoaeventhandler.h"
#include "frame/mac/cocoawindow.h"
#include "gui/views/udesktop.h"
#include "gui/views/utooltip.h"
#include "gui/views/uwindow.h"
#include "x11display.h"
#include "x11pixels.h"

// After the other headers: Xlib's macros clash with their names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace Kestrovan {
namespace {

int channel(uint32_t rgb, int shift) {
    return int((rgb >> shift) & 0xff);
}

class ToolTipX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
        int event, error, major, minor;
        ASSERT_TRUE(XTestQueryExtension(display(), &event, &error, &major, &minor))
            << "the X server has no XTest";
        app->discardEventsMatchingMask(NSAnyEventMask);
        handler = new CocoaEventHandler;
        setPlatformWindowMaker(createCocoaPlatformWindow);
    }
    void TearDown() override {
        UToolTipCollection::hide();
        setPlatformWindowMaker(nullptr);
        if (!backend)
            return;
        if (handler)
            handler->dropReference();
        app->discardEventsMatchingMask(NSAnyEventMask);
        backend->sync();
        NSSetWindowBackend(nullptr);
    }
    Display* display() { return backend->display(); }
    void pump(double seconds = 0.2) {
        backend->sync();
        while (NSEvent* event = app->nextEventMatchingMask(
                   NSAnyEventMask, NSDate::dateWithTimeIntervalSinceNow(seconds),
                   NSDefaultRunLoopMode, true))
            app->sendEvent(event);
    }
    void pointerTo(int x, int y) {
        XTestFakeMotionEvent(display(), DefaultScreen(display()), x, y, CurrentTime);
        backend->sync();
    }
    Point pointer() {
        ::Window root, child;
        int x = 0, y = 0, wx = 0, wy = 0;
        unsigned int mask = 0;
        XQueryPointer(display(), DefaultRootWindow(display()), &root, &child, &x, &y, &wx, &wy,
                      &mask);
        return Point(x, y);
    }
    // What a mouse move over the window does for its tooltip: the mouse, as
    // the desktop reads it, in the window's coordinates.
    void mouseMoved(UWindow* window) {
        Point where;
        ASSERT_TRUE(UDesktop::instance()->getMousePosition(where));
        window->screenToLocalPoint(where);
        UToolTipCollection::instance()->update(window, where);
        backend->sync();
    }

    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
    CocoaEventHandler* handler = nullptr;
};

TEST_F(ToolTipX11Test, TheDesktopReadsAndMovesTheXPointer) {
    UDesktop* desktop = UDesktop::instance();
    desktop->moveMouseTo(UPoint(321, 234));
    backend->sync();
    EXPECT_EQ(pointer(), Point(321, 234));
    pointerTo(400, 300);
    int32 x = 0, y = 0;
    ASSERT_EQ(desktop->getMousePositionXY(x, y), kResultOk);
    EXPECT_EQ(Point(x, y), Point(400, 300));
    EXPECT_EQ(desktop->setMousePosition(10, 20), kResultOk);
    backend->sync();
    EXPECT_EQ(pointer(), Point(10, 20));
}

TEST_F(ToolTipX11Test, TheTooltipWindowFollowsTheViewUnderThePointer) {
    auto* window = new UWindow(URect(200, 200, 500, 400), "tips", UWindow::kPanelStyle);
    auto* tempo = new UView(URect(20, 20, 120, 60), "tempo");
    tempo->setTooltip(u"Tempo\nin beats per minute");
    window->addView(tempo);
    window->addView(new UView(URect(150, 20, 250, 60), "plain"));
    // The pointer starts outside the window, wherever an earlier test left
    // it: its first moves come below.
    pointerTo(0, 0);
    ASSERT_TRUE(window->open());
    window->updateNow();
    pump();
    auto* native = static_cast<NSWindow*>(window->getNativeWindow());
    ::Window child;
    int left = 0, top = 0;
    XTranslateCoordinates(display(), backend->xwindow(native), DefaultRootWindow(display()), 0, 0,
                          &left, &top, &child);

    // Over the tempo view the framework sets the window's tooltip rectangle
    // over the view, its edge nearest the mouse (the bottom) just past it:
    // nothing shows until the pointer moves into it.
    pointerTo(left + 70, top + 40);
    pump();
    mouseMoved(window);
    EXPECT_EQ(NSToolTipWindow::current(), nullptr);
    pointerTo(left + 70, top + 35);
    pump();
    NSToolTipWindow* tip = NSToolTipWindow::current();
    ASSERT_NE(tip, nullptr);
    // With a comma for the line break.
    EXPECT_EQ(tip->text(), u"Tempo,in beats per minute");
    EXPECT_EQ(NSToolTipWindow::ownerView(), native->contentView());
    int tipLeft = 0, tipTop = 0;
    XTranslateCoordinates(display(), backend->xwindow(tip), DefaultRootWindow(display()), 0, 0,
                          &tipLeft, &tipTop, &child);
    EXPECT_EQ(tipLeft, left + 70);
    EXPECT_EQ(tipTop, top + 35 + NSToolTipWindow::kMouseOffset);

    cairo_surface_t* shot = backend->screenshot(tip);
    ASSERT_NE(shot, nullptr);
    const std::string file = std::string(SCREENSHOT_FOLDER) + "/x11_tooltip.png";
    EXPECT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);
    int width = cairo_image_surface_get_width(shot);
    int height = cairo_image_surface_get_height(shot);
    EXPECT_GT(width, 100) << "room for the whole text";
    uint32_t ground = pixelAt(shot, width - 2, height - 2);
    EXPECT_GT(channel(ground, 16), 240);  // pale yellow: red and green high, blue lower
    EXPECT_GT(channel(ground, 8), 240);
    EXPECT_LT(channel(ground, 0), 230);
    uint32_t border = pixelAt(shot, 0, height / 2);
    EXPECT_LT(channel(border, 16), 180);
    int dark = 0;
    for (int x = NSToolTipWindow::kMargin; x < width - NSToolTipWindow::kMargin; x++)
        for (int y = NSToolTipWindow::kMargin; y < height - NSToolTipWindow::kMargin; y++)
            dark += channel(pixelAt(shot, x, y), 8) < 120;
    EXPECT_GT(dark, 20) << "the text is drawn";
    cairo_surface_destroy(shot);

    // Within the same rectangle the tooltip stays the same window.
    pointerTo(left + 80, top + 30);
    pump();
    EXPECT_EQ(NSToolTipWindow::current(), tip);

    // Onto a view without a tooltip: it goes as the pointer leaves the
    // rectangle, and the framework removes the rectangle.
    pointerTo(left + 200, top + 40);
    pump();
    EXPECT_EQ(NSToolTipWindow::current(), nullptr);
    mouseMoved(window);
    EXPECT_EQ(NSToolTipWindow::ownerView(), nullptr);
    EXPECT_TRUE(native->contentView()->toolTips().empty());

    // Back into the tempo view, then the window closes: the tooltip goes with it.
    pointerTo(left + 70, top + 40);
    pump();
    mouseMoved(window);
    pointerTo(left + 70, top + 35);
    pump();
    ASSERT_NE(NSToolTipWindow::current(), nullptr);
    window->closeWindow();
    EXPECT_EQ(NSToolTipWindow::current(), nullptr);
}

}  // namespace
}  // namespace Kestrovan
