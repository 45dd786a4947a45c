// A tab view and a cross-hair view in an X window. A click through XTest on
// the second tab selects it (the bound value follows) and redraws the
// first two tabs only; moving the pointer into the cross-hair view shows a
// black vertical and horizontal line through the pointer over grey mask
// bands on the view's green content (only there). Kept as "x11_tabs_first.png",
// "x11_tabs_second.png" and "x11_crosshair.png" in the build folder.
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
#include "gui/views/ucrosshaircursor.h"
#include "gui/views/udrawport.h"
#include "gui/views/uframe.h"
#include "gui/views/uscheme.h"
#include "gui/views/utabview.h"
#include "gui/views/uwindow.h"
#include "x11display.h"
#include "x11pixels.h"

// After the other headers: Xlib's macros clash with their names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace Kestrovan {
namespace {

constexpr uint32_t kGreen = 0x00c000;

// A cross-hair view on green content.
class GreenCrossHairView : public UCrossHairView {
public:
    using UCrossHairView::UCrossHairView;
    void drawContent(const URect& region) override {
        {
            UDrawPort port(this);
            port.setBrush(UBrush(UColor(uint32(kGreen))));
            port.paintRect(getLocalRect());
        }
        UCrossHairView::drawContent(region);
    }
};

class TabCrossHairX11Test : public ::testing::Test {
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
        settings = UCrossHairCursor::settings();
        UCrossHairCursor::settings() = UCrossHairCursor::defaultSettings();
    }
    void TearDown() override {
        if (window)
            window->closeWindow();
        if (value)
            value->dropReference();
        UCrossHairCursor::settings() = settings;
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
    void moveTo(const Point& where) {
        const Point o = origin();
        XTestFakeMotionEvent(backend->display(), -1, o.h + where.h, o.v + where.v, CurrentTime);
        pump();
    }
    void clickAt(const Point& where) {
        moveTo(where);
        XTestFakeButtonEvent(backend->display(), 1, True, CurrentTime);
        XTestFakeButtonEvent(backend->display(), 1, False, CurrentTime);
        pump();
    }
    // The whole window drawn anew right before the picture: an expose from
    // another program's window going away may have cleared it meanwhile.
    cairo_surface_t* shoot(const char* name) {
        UpdateHandler::instance()->deliverDeferredChanges(nullptr);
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
    static Rect inWindow(UView* view) {
        Point p;
        view->viewToWindowPoint(p);
        const URect& f = view->getFrame();
        return Rect(p.h, p.v, p.h + f.getWidth(), p.v + f.getHeight());
    }
    // A checksum of the pixels of the rectangle.
    static uint64_t sumOf(cairo_surface_t* png, const Rect& r) {
        uint64_t sum = 0;
        for (int y = r.top; y < r.bottom; y++)
            for (int x = r.left; x < r.right; x++) sum = sum * 31 + pixelAt(png, x, y);
        return sum;
    }

    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
    UScheme scheme;
    UScheme* saved = nullptr;
    UWindow* window = nullptr;
    UIntValue* value = nullptr;
    UCrossHairCursor::Settings settings;
};

TEST_F(TabCrossHairX11Test, AClickSelectsATabAndThePointerShowsTheCrossHair) {
    // The pointer away from where the window opens.
    XTestFakeMotionEvent(backend->display(), -1, 5, 5, CurrentTime);
    pump(0.1);
    window = new UWindow(URect(150, 150, 470, 390), "tabs", UWindow::kPanelStyle);
    auto* back = new UFrame(URect(0, 0, 320, 240), UFrame::kSolidRect, nullptr);
    window->addView(back);
    auto* tabs = new UTabView(URect(10, 10, 310, 40), 0);
    for (const char* title : {"One", "Two", "Three"})
        tabs->addView(new UView(URect(0, 0, 10, 10), title));
    value = new UIntValue(0, 0);
    tabs->setValue(value);
    back->addView(tabs);
    auto* cross = new GreenCrossHairView(URect(10, 60, 310, 230));
    back->addView(cross);
    ASSERT_TRUE(window->open());
    pump();

    ASSERT_GT(tabs->getTabWidth(), 0);
    EXPECT_EQ(value->getMax(), 2);
    URect tab[3];
    for (int32 i = 0; i < 3; i++) {
        tabs->getTabRect(i, tab[i]);
        tab[i].offset(inWindow(tabs).left, inWindow(tabs).top);
    }
    cairo_surface_t* before = shoot("x11_tabs_first.png");
    ASSERT_NE(before, nullptr);
    for (int32 i = 0; i < 3; i++) {
        int inked = 0;
        for (int y = tab[i].top; y < tab[i].bottom; y++)
            for (int x = tab[i].left; x < tab[i].right; x++) inked += dark(pixelAt(before, x, y));
        EXPECT_GT(inked, 10) << "tab " << i << " shows its title";
    }

    clickAt(Point((tab[1].left + tab[1].right) / 2, (tab[1].top + tab[1].bottom) / 2));
    EXPECT_EQ(tabs->getActiveIndex(), 1);
    EXPECT_EQ(value->getValue(), 1);
    cairo_surface_t* after = shoot("x11_tabs_second.png");
    ASSERT_NE(after, nullptr);
    EXPECT_NE(sumOf(before, tab[0]), sumOf(after, tab[0])) << "the first tab is plain now";
    EXPECT_NE(sumOf(before, tab[1]), sumOf(after, tab[1])) << "the second is selected";
    EXPECT_EQ(sumOf(before, tab[2]), sumOf(after, tab[2]));
    cairo_surface_destroy(before);
    cairo_surface_destroy(after);

    // The pointer into the cross-hair view.
    const Rect area = inWindow(cross);
    const Point at(area.left + 120, area.top + 70);
    moveTo(Point(at.h - 30, at.v - 20));
    moveTo(at);
    UCrossHairCursor* cursor = cross->getCrossHair();
    ASSERT_TRUE(cursor->isShown());
    EXPECT_EQ(cursor->getPosition(), Point(120, 70));
    cairo_surface_t* png = shoot("x11_crosshair.png");
    ASSERT_NE(png, nullptr);
    const uint32_t mask = UCrossHairCursor::getMaskColor();
    EXPECT_TRUE(dark(pixelAt(png, at.h, area.top + 10))) << "the vertical line";
    EXPECT_TRUE(dark(pixelAt(png, area.left + 10, at.v))) << "the horizontal line";
    EXPECT_TRUE(near(pixelAt(png, at.h + 1, area.top + 10), mask, 40)) << "its mask";
    EXPECT_TRUE(near(pixelAt(png, area.left + 10, at.v + 1), mask, 40));
    EXPECT_TRUE(near(pixelAt(png, at.h + 20, at.v + 20), kGreen, 30)) << "the content";
    EXPECT_TRUE(near(pixelAt(png, at.h - 30, area.top + 10), kGreen, 30)) << "no old line";
    cairo_surface_destroy(png);
}

}  // namespace
}  // namespace Kestrovan
