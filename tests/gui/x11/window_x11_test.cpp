// A framework window of nested views in an X window: the display pass draws
// the view tree; a click (through XTest) on one cell recolours it, and only
// that cell's strip is drawn again and copied to X; a resize and an expose
// redraw the tree. The screenshots are kept as "x11_window_views.png" and
// "x11_window_resized.png" in the build folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "frame/mac/cocoaeventhandler.h"
#include "frame/mac/cocoawindow.h"
#include "gui/views/udrawport.h"
#include "gui/views/uwindow.h"
#include "x11display.h"
#include "x11pixels.h"

// Xlib after the test framework: its macros (None, Bool) would break it.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace Kestrovan {
namespace {

// A cell that fills itself with its colour and notes every region it drew;
// a click gives it its second colour.
class Cell : public UView {
public:
    Cell(const URect& frame, uint32 colour, uint32 clicked)
        : UView(frame, "cell"), colour(colour), clicked(clicked) {}
    void drawContent(const URect& region) override {
        drawn.push_back(region);
        {
            UDrawPort port(this);
            port.setBrush(UBrush(UColor(colour)));
            port.paintRect(getLocalRect());
        }
        UView::drawContent(region);
    }
    bool onMouseDown(const Point& p) override {
        if (UView::onMouseDown(p))
            return true;
        colour = clicked;
        invalidate();
        return true;
    }
    uint32 colour, clicked;
    std::vector<URect> drawn;
};

class WindowX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
        app->discardEventsMatchingMask(NSAnyEventMask);
        setPlatformWindowMaker(createCocoaPlatformWindow);
    }
    void TearDown() override {
        setPlatformWindowMaker(nullptr);
        if (backend) {
            app->discardEventsMatchingMask(NSAnyEventMask);
            NSSetWindowBackend(nullptr);
        }
    }
    // Hands the stand-in's queued events to their windows until none comes
    // for a moment.
    void pump(double seconds = 0.3) {
        backend->sync();
        while (NSEvent* event = app->nextEventMatchingMask(
                   NSAnyEventMask, NSDate::dateWithTimeIntervalSinceNow(seconds),
                   NSDefaultRunLoopMode, true))
            app->sendEvent(event);
    }
    cairo_surface_t* shoot(UWindow* window, const char* name) {
        backend->sync();
        auto* ns = static_cast<NSWindow*>(window->getNativeWindow());
        cairo_surface_t* shot = backend->screenshot(ns);
        if (!shot)
            return nullptr;
        const std::string file = std::string(SCREENSHOT_FOLDER) + "/" + name;
        EXPECT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);
        return shot;
    }

    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
};

TEST_F(WindowX11Test, OnlyTheClickedCellsStripIsDrawnAgain) {
    auto* window = new UWindow(URect(100, 100, 400, 300), "views", UWindow::kPanelStyle);
    window->setBackgroundColor(UBrush(UColor(uint32(0xffffff))));
    auto* panel = new Cell(URect(10, 10, 290, 190), 0xdddddd, 0xdddddd);
    window->addView(panel);
    Cell* cells[3];
    for (int i = 0; i < 3; i++) {
        cells[i] = new Cell(URect(10 + 90 * i, 10, 90 + 90 * i, 170), 0x2040c0, 0xc02020);
        panel->addView(cells[i]);
    }
    auto* nested = new Cell(URect(10, 100, 70, 150), 0x20a020, 0x20a020);
    cells[1]->addView(nested);
    ASSERT_TRUE(window->open());
    window->updateNow();
    pump();
    EXPECT_FALSE(cells[0]->drawn.empty()) << "the display pass drew the tree";
    EXPECT_FALSE(nested->drawn.empty());

    for (Cell* cell : {panel, cells[0], cells[1], cells[2], nested}) cell->drawn.clear();
    long pixelsBefore = backend->flushPaintedPixels();
    // A click in the middle cell, above the nested one, through XTest.
    NSWindow* ns = static_cast<NSWindow*>(window->getNativeWindow());
    ::Window child;
    int x = 0, y = 0;
    XTranslateCoordinates(backend->display(), backend->xwindow(ns),
                          DefaultRootWindow(backend->display()), 0, 0, &x, &y, &child);
    XTestFakeMotionEvent(backend->display(), -1, x + 150, y + 40, CurrentTime);
    XTestFakeButtonEvent(backend->display(), 1, True, CurrentTime);
    XTestFakeButtonEvent(backend->display(), 1, False, CurrentTime);
    pump();
    window->updateNow();
    pump();

    EXPECT_EQ(cells[1]->colour, 0xc02020u);
    ASSERT_FALSE(cells[1]->drawn.empty());
    EXPECT_TRUE(cells[1]->drawn.back().isEqual(Rect(0, 0, 80, 160)));
    EXPECT_TRUE(cells[0]->drawn.empty()) << "a neighbour outside the strip is not drawn";
    EXPECT_TRUE(cells[2]->drawn.empty());
    // Only the strip went to X: 80 x 160 pixels, not the window's 300 x 200.
    EXPECT_EQ(backend->flushPaintedPixels() - pixelsBefore, 80L * 160L);

    cairo_surface_t* shot = shoot(window, "x11_window_views.png");
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(pixelAt(shot, 150, 40), 0xc02020u);   // the clicked cell
    EXPECT_EQ(pixelAt(shot, 60, 40), 0x2040c0u);    // its neighbour
    EXPECT_EQ(pixelAt(shot, 130, 140), 0x20a020u);  // the nested view, drawn again on top
    EXPECT_EQ(pixelAt(shot, 5, 5), 0xffffffu);      // the window's background
    cairo_surface_destroy(shot);

    // Growing the window by 40 pixels redraws the tree into the new area.
    panel->setAttachFlags(UView::kAttachAll);
    window->setSize(UPoint(340, 240));
    window->updateNow();
    pump();
    cairo_surface_t* grown = shoot(window, "x11_window_resized.png");
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(cairo_image_surface_get_width(grown), 340);
    EXPECT_EQ(pixelAt(grown, 320, 220), 0xddddddu) << "the panel followed the new size";
    EXPECT_EQ(pixelAt(grown, 150, 40), 0xc02020u);
    cairo_surface_destroy(grown);

    // An expose paints from the buffer: the views are not asked again.
    int exposes = backend->exposePaintCount();
    for (Cell* cell : {panel, cells[0], cells[1], cells[2], nested}) cell->drawn.clear();
    XClearArea(backend->display(), backend->xwindow(ns), 0, 0, 0, 0, True);
    pump();
    EXPECT_GT(backend->exposePaintCount(), exposes);
    EXPECT_TRUE(cells[0]->drawn.empty());
    cairo_surface_t* exposed = shoot(window, "x11_window_exposed.png");
    ASSERT_NE(exposed, nullptr);
    EXPECT_EQ(pixelAt(exposed, 60, 40), 0x2040c0u);
    cairo_surface_destroy(exposed);

    window->closeWindow();
}

TEST_F(WindowX11Test, PortDrawingOutsideThePassIsFlushedOnceAndOnlyWhereItWent) {
    auto* window = new UWindow(URect(100, 100, 400, 300), "ports", UWindow::kPanelStyle);
    Cell* cells[4];
    for (int i = 0; i < 4; i++) {
        cells[i] = new Cell(URect(10 + 40 * i, 10, 40 + 40 * i, 40), 0x2040c0, 0x2040c0);
        window->addView(cells[i]);
    }
    ASSERT_TRUE(window->open());
    window->updateNow();
    pump();
    NSWindow* ns = static_cast<NSWindow*>(window->getNativeWindow());
    int flushes = ns->flushCount();
    for (Cell* cell : cells) {
        UDrawPort port(cell);
        port.setBrush(UBrush(UColor(uint32(0x00ff00))));
        port.paintRect(cell->getLocalRect());
    }
    EXPECT_EQ(ns->flushCount(), flushes) << "nothing copied to X per port";
    CocoaEventHandler::flushPendingWindows();
    EXPECT_EQ(ns->flushCount(), flushes + 1);
    cairo_surface_t* shot = shoot(window, "x11_window_ports.png");
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(pixelAt(shot, 135, 25), 0x00ff00u);
    cairo_surface_destroy(shot);
    window->closeWindow();
}

}  // namespace
}  // namespace Kestrovan
