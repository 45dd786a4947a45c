// A multi-pane view with three coloured panes under themed tabs in an X
// window. The first pane shows; a click through XTest on the third tab
// shows the third pane (the bound value follows) and draws that tab as the
// front one. Kept as "x11_multipane_first.png" and "x11_multipane.png" in
// the build folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "appkit/nsapplication.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "base/updatehandler.h"
#include "frame/mac/cocoawindow.h"
#include "gui/graphics/ubrush.h"
#include "gui/values/unumericvalue.h"
#include "gui/views/udrawport.h"
#include "gui/views/uframe.h"
#include "gui/views/umultipane.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "x11display.h"
#include "x11pixels.h"

// After the other headers: Xlib's macros clash with their names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace Kestrovan {
namespace {

constexpr uint32_t kColours[] = {0xd03030, 0x30a030, 0x3030d0};

// A pane filled with one colour.
class ColourPane : public UView {
public:
    ColourPane(const char* title, uint32_t colour)
        : UView(URect(0, 0, 260, 120), title), colour(colour) {}
    void drawContent(const URect& region) override {
        {
            UDrawPort port(this);
            port.setBrush(UBrush(UColor(uint32(colour))));
            port.paintRect(getLocalRect());
        }
        UView::drawContent(region);
    }
    uint32_t colour;
};

class MultiPaneX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
        app->discardEventsMatchingMask(NSAnyEventMask);
        setPlatformWindowMaker(createCocoaPlatformWindow);
        scheme.initColors();
        scheme.initFonts();
        saved = UScheme::mainScheme;
        UScheme::mainScheme = &scheme;
    }
    void TearDown() override {
        if (window)
            window->closeWindow();
        if (value)
            value->dropReference();
        UScheme::mainScheme = saved;
        setPlatformWindowMaker(nullptr);
        if (backend) {
            app->discardEventsMatchingMask(NSAnyEventMask);
            NSSetWindowBackend(nullptr);
        }
    }
    void pump(double seconds = 0.3) {
        backend->sync();
        while (NSEvent* event = app->nextEventMatchingMask(
                   NSAnyEventMask, NSDate::dateWithTimeIntervalSinceNow(seconds),
                   NSDefaultRunLoopMode, true))
            app->sendEvent(event);
        UpdateHandler::instance()->deliverDeferredChanges(nullptr);
    }
    Point origin() {
        NSWindow* ns = static_cast<NSWindow*>(window->getNativeWindow());
        ::Window child;
        int x = 0, y = 0;
        XTranslateCoordinates(backend->display(), backend->xwindow(ns),
                              DefaultRootWindow(backend->display()), 0, 0, &x, &y, &child);
        return Point(x, y);
    }
    void clickAt(const Point& where) {
        const Point o = origin();
        XTestFakeMotionEvent(backend->display(), -1, o.h + where.h, o.v + where.v, CurrentTime);
        pump();
        XTestFakeButtonEvent(backend->display(), 1, True, CurrentTime);
        XTestFakeButtonEvent(backend->display(), 1, False, CurrentTime);
        pump();
    }
    // The window drawn anew right before the picture.
    cairo_surface_t* shoot(const char* name) {
        pump();
        window->invalidate();
        window->updateNow();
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
    static Point inWindow(UView* view) {
        Point p;
        view->viewToWindowPoint(p);
        return p;
    }

    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
    UScheme scheme;
    UScheme* saved = nullptr;
    UWindow* window = nullptr;
    UIntValue* value = nullptr;
};

TEST_F(MultiPaneX11Test, AClickOnATabShowsItsPane) {
    XTestFakeMotionEvent(backend->display(), -1, 5, 5, CurrentTime);
    pump(0.1);
    window = new UWindow(URect(160, 160, 480, 400), "panes", UWindow::kPanelStyle);
    auto* back = new UFrame(URect(0, 0, 320, 240), UFrame::kSolidRect, nullptr);
    window->addView(back);
    auto* panes = new UMultiPane(URect(10, 10, 310, 230), UMultiPane::kTabsTop);
    const char* titles[] = {"Red", "Green", "Blue"};
    for (int32 i = 0; i < 3; i++) panes->addView(new ColourPane(titles[i], kColours[i]));
    value = new UIntValue(0, 0);
    panes->setValue(value);
    back->addView(panes);
    ASSERT_TRUE(window->open());
    pump();

    ASSERT_GT(panes->getTabWidth(), 0);
    EXPECT_EQ(value->getMax(), 2);
    const Point at = inWindow(panes);
    // A point inside the pane area, in window coordinates.
    const Point content(at.h + panes->getBounds().left + 40, at.v + panes->getBounds().top + 30);
    URect third;
    panes->getTabRect(2, third);
    third.offset(at.h, at.v);

    cairo_surface_t* before = shoot("x11_multipane_first.png");
    ASSERT_NE(before, nullptr);
    EXPECT_TRUE(near(pixelAt(before, content.h, content.v), kColours[0], 8))
        << std::hex << pixelAt(before, content.h, content.v);
    int inked = 0;
    for (int y = third.top; y < third.bottom; y++)
        for (int x = third.left; x < third.right; x++) inked += dark(pixelAt(before, x, y));
    EXPECT_GT(inked, 10) << "the third tab shows its title";

    clickAt(Point((third.left + third.right) / 2, (third.top + third.bottom) / 2));
    EXPECT_EQ(panes->getActiveIndex(), 2);
    EXPECT_EQ(value->getValue(), 2);
    cairo_surface_t* after = shoot("x11_multipane.png");
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(near(pixelAt(after, content.h, content.v), kColours[2], 8))
        << std::hex << pixelAt(after, content.h, content.v);
    // The front tab's face changed colour.
    const Point face(third.left + 4, (third.top + third.bottom) / 2);
    EXPECT_NE(pixelAt(before, face.h, face.v), pixelAt(after, face.h, face.v));
    // The frame's border lies outside the content, left of it.
    EXPECT_FALSE(near(pixelAt(after, at.h + 2, content.v), kColours[2], 8));
    cairo_surface_destroy(before);
    cairo_surface_destroy(after);
}

}  // namespace
}  // namespace Kestrovan
