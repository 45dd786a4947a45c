// A matrix view's column header on X, driven through XTest: an edge dragged
// wider, a title dragged behind its neighbour and two sorting clicks. The
// presses are made while the header tracks the mouse, so a second
// connection plays the pointer from a thread of its own. The header's
// screenshot is kept as "x11_column_header.png" in the build folder.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "base/updatehandler.h"
#include "frame/mac/cocoaeventhandler.h"
#include "frame/mac/cocoawindow.h"
#include "gui/graphics/ubrush.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/lists/ucolumnview.h"
#include "gui/lists/umatrixdef.h"
#include "gui/lists/umatrixview.h"
#include "gui/views/ucursor.h"
#include "gui/views/udesktop.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "x11display.h"
#include "x11pixels.h"
#include "x11pump.h"

// Last: Xlib defines names that the headers above use.
#include <X11/extensions/XTest.h>

namespace Kestrovan {
namespace {

class ColumnHeaderX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        UpdateHandler::instance(true);
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
        app->discardEventsMatchingMask(NSAnyEventMask);
        setPlatformWindowMaker(createCocoaPlatformWindow);
        handler = new CocoaEventHandler;
        scheme.initColors();
        scheme.initFonts();
        saved = UScheme::mainScheme;
        UScheme::mainScheme = &scheme;
    }
    void TearDown() override {
        UScheme::mainScheme = saved;
        // The hover cursors the header asked for by name.
        UCursor::releaseRegistry();
        if (handler)
            handler->dropReference();
        setPlatformWindowMaker(nullptr);
        if (backend) {
            app->discardEventsMatchingMask(NSAnyEventMask);
            NSSetWindowBackend(nullptr);
        }
    }
    // Handles everything the server has sent (drainX11Events), then the
    // values' deferred changes and the drawing they bring.
    void pump(NSWindow* ns) { settleX11Window(app, backend.get(), ns); }
    // Presses at the first point, moves through the others and releases,
    // played by a second connection while this thread dispatches (the
    // header's tracking loop runs inside the press).
    void gesture(NSWindow* ns, std::vector<std::pair<int, int>> points) {
        ::Window child;
        int left = 0, top = 0;
        XTranslateCoordinates(backend->display(), backend->xwindow(ns),
                              DefaultRootWindow(backend->display()), 0, 0, &left, &top, &child);
        std::string name = DisplayString(backend->display());
        std::atomic<bool> played{false};
        std::thread player([&played, name, points, left, top] {
            Display* own = XOpenDisplay(name.c_str());
            if (!own) {
                played = true;
                return;
            }
            // The pace of a user's hand, so that the press, moves and release
            // come at distinct moments; nothing is checked until all are handled.
            auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(120)); };
            XTestFakeMotionEvent(own, -1, left + points[0].first, top + points[0].second,
                                 CurrentTime);
            XSync(own, False);
            pause();
            XTestFakeButtonEvent(own, 1, True, CurrentTime);
            XSync(own, False);
            pause();
            for (size_t i = 1; i < points.size(); i++) {
                XTestFakeMotionEvent(own, -1, left + points[i].first, top + points[i].second,
                                     CurrentTime);
                XSync(own, False);
                pause();
            }
            XTestFakeButtonEvent(own, 1, False, CurrentTime);
            XSync(own, False);
            XCloseDisplay(own);
            played = true;
        });
        // Handled as they come, until the last of them has been handled.
        EXPECT_TRUE(pumpX11EventsUntil(app, backend.get(), [&played] { return played.load(); }));
        player.join();
        pump(ns);
    }

    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
    CocoaEventHandler* handler = nullptr;
    UScheme scheme;
    UScheme* saved = nullptr;
};

TEST_F(ColumnHeaderX11Test, AnEdgeDragResizesATitleDragMovesAndClicksSort) {
    int event, error, major, minor;
    ASSERT_TRUE(XTestQueryExtension(backend->display(), &event, &error, &major, &minor));

    auto* columns = new UColumnList(UColumnList::kSize | UColumnList::kMove);
    for (const char16* title : {u"Port", u"Device", u"State"})
        columns->addColumn(70, title, 30, 0, nullptr);
    for (int32 i = 0; i < 3; i++)
        columns->getColumnAt(i)->setFlags(UColumn::kVisible | UColumn::kMovable |
                                          UColumn::kSortable);
    auto* view =
        new UMatrixView(URect(0, 0, 300, 120),
                        uint64(UScrollView::kTitle) | UMatrixView::kHLines | UMatrixView::kSelect,
                        new UMatrixDef, columns, 20, 0);
    view->setRowCount(3);
    auto* window = new UWindow(URect(100, 100, 400, 220), "header", UWindow::kPanelStyle);
    window->setBackgroundColor(UBrush(UColor(kBack)));
    window->addView(view);
    ASSERT_TRUE(window->open());
    UColumnView* header = view->getColumnView();
    ASSERT_NE(header, nullptr);
    window->updateNow();
    auto* ns = static_cast<NSWindow*>(window->getNativeWindow());
    pump(ns);
    const int y = 10;

    // The first column's right edge dragged 30 pixels to the right.
    gesture(ns, {{70, y}, {85, y}, {100, y}});
    EXPECT_EQ(columns->getColumnAt(0)->getWidth(), 100);

    // The first title dragged by +130 lands behind the second column.
    gesture(ns, {{40, y}, {100, y}, {170, y}});
    ASSERT_EQ(columns->getCount(), 3);
    EXPECT_EQ(columns->getColumnAt(0)->getNumber(), 1);
    EXPECT_EQ(columns->getColumnAt(1)->getNumber(), 0);

    // Sorting clicks: the first toggles the direction of the sorting
    // column, a click on another column makes it the sorting column.
    columns->setFlags(UColumnList::kSort | UColumnList::kSize);
    columns->setSortingColumn(1);
    gesture(ns, {{30, y}});
    EXPECT_EQ(columns->getSortingColumn(), 1);
    EXPECT_TRUE(columns->hasFlag(UColumnList::kDescending));
    gesture(ns, {{120, y}});
    EXPECT_EQ(columns->getSortingColumn(), 0);
    EXPECT_FALSE(columns->hasFlag(UColumnList::kDescending));

    window->updateNow();
    pump(ns);
    cairo_surface_t* shot = backend->screenshot(ns);
    ASSERT_NE(shot, nullptr);
    const std::string file = std::string(SCREENSHOT_FOLDER) + "/x11_column_header.png";
    EXPECT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);
    // Titles in the header cells; the sort marker in the sorting column's
    // left square (column 0, now the second cell at 70..170).
    auto inkIn = [&](int left, int right) {
        int ink = 0;
        for (int yy = 0; yy < 20; yy++)
            for (int x = left; x < right; x++) ink += dark(pixelAt(shot, x, yy));
        return ink;
    };
    EXPECT_GT(inkIn(5, 65), 5) << "the first title";
    // The marker's strokes stand out of the cell's own colour.
    uint32_t cellColour = pixelAt(shot, 86, 16);
    int marker = 0;
    for (int yy = 4; yy < 14; yy++)
        for (int x = 74; x < 85; x++) marker += near(pixelAt(shot, x, yy), cellColour, 24) ? 0 : 1;
    EXPECT_GT(marker, 3) << "the sort marker";
    EXPECT_GT(inkIn(90, 165), 5) << "the second title";
    // The rows below the header keep the window's background.
    EXPECT_TRUE(near(pixelAt(shot, 150, 100), kBack, 8)) << std::hex << pixelAt(shot, 150, 100);
    cairo_surface_destroy(shot);
    window->closeWindow();
}

}  // namespace
}  // namespace Kestrovan
