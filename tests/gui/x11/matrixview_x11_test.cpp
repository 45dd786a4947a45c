// A matrix view on X: a header over three columns, striped rows with grid
// lines, a selected row and the focus cell's veil, then scrolled by the
// wheel through XTest. The screenshots are kept as "x11_matrix_view.png"
// and "x11_matrix_view_scrolled.png" in the build folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "appkit/nsapplication.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "base/updatehandler.h"
#include "frame/mac/cocoawindow.h"
#include "gui/graphics/ubrush.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/lists/umatrixclient.h"
#include "gui/lists/umatrixdef.h"
#include "gui/lists/umatrixview.h"
#include "gui/views/udesktop.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "x11display.h"
#include "x11pixels.h"

// Last: Xlib defines names that the headers above use.
#include <X11/extensions/XTest.h>

namespace Kestrovan {
namespace {

// Stands at index 8 of the grid's colours below. The test expects it behind row 1 but not behind
// row 4.
constexpr uint32_t kStripe = 0xe0e8f0;

// Each cell shows "row:column" in the text colour the grid set.
class TextDef : public UMatrixDef {
public:
    // Only the last digit of the row is drawn, so row 23 in column 1 reads "r3:1". The column is
    // added to '0' as it is, which gives a digit for columns 0 to 9; the test has three.
    bool drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row) override {
        std::u16string text = u"r" + std::u16string(1, char16_t(u'0' + row % 10)) + u":" +
                              std::u16string(1, char16_t(u'0' + column));
        port.drawStringInRect(text.c_str(), cell, 0, 3);
        return true;
    }
};

// Unlike a click that starts a tracking loop, the wheel needs no second thread: the test queues
// the events on the backend's own connection, and pump() handles them afterwards. As the backend,
// window maker and main scheme are process-wide, TearDown resets them before the members they
// point to are destroyed.
class MatrixViewX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        UpdateHandler::instance(true);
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
        UScheme::mainScheme = saved;
        setPlatformWindowMaker(nullptr);
        if (backend) {
            app->discardEventsMatchingMask(NSAnyEventMask);
            NSSetWindowBackend(nullptr);
        }
    }
    void pump(NSWindow* ns) {
        // Sends the buffered requests and waits for the server, so that the events they cause are
        // on their way before the queue is read.
        backend->sync();
        // The time limit is worked out anew for each event, so the loop ends only after 0.3 s
        // without one. Every call therefore takes at least that long.
        while (NSEvent* event = app->nextEventMatchingMask(
                   NSAnyEventMask, NSDate::dateWithTimeIntervalSinceNow(0.3), NSDefaultRunLoopMode,
                   true))
            app->sendEvent(event);
        // Comes before displayIfNeeded, so that what the deferred changes mark for redrawing is
        // drawn in the same pass. The last sync lets the drawing reach the server before a
        // screenshot.
        UpdateHandler::instance()->deliverDeferredChanges(nullptr);
        ns->displayIfNeeded();
        backend->sync();
    }
    // The caller destroys the returned surface, and must expect null when the screenshot failed.
    cairo_surface_t* shoot(NSWindow* ns, const char* file) {
        cairo_surface_t* shot = backend->screenshot(ns);
        EXPECT_NE(shot, nullptr);
        if (!shot)
            return nullptr;
        const std::string name = std::string(SCREENSHOT_FOLDER) + "/" + file;
        EXPECT_EQ(cairo_surface_write_to_png(shot, name.c_str()), CAIRO_STATUS_SUCCESS);
        return shot;
    }

    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
    UScheme scheme;
    UScheme* saved = nullptr;
};

TEST_F(MatrixViewX11Test, HeaderStripesSelectionAndFocusCellThenScrolledByTheWheel) {
    Display* display = backend->display();
    int event, error, major, minor;
    ASSERT_TRUE(XTestQueryExtension(display, &event, &error, &major, &minor));

    auto* columns = new UColumnList(UColumnList::kSize);
    // Three columns of 70 pixels: the first covers x 0 to 69, the second 70 to 139, the third
    // starts at 140. The x positions of the pixel checks below depend on these widths.
    columns->addColumn(70, u"Port", -1, 0, nullptr);
    columns->addColumn(70, u"Device", -1, 0, nullptr);
    columns->addColumn(70, u"State", -1, 0, nullptr);
    auto* view =
        new UMatrixView(URect(0, 0, 260, 200),
                        UScrollView::kTitle | UScrollView::kVScroll | UMatrixView::kHLines |
                            UMatrixView::kVLines | UMatrixView::kSelect | UMatrixView::kFocusCell |
                            UMatrixView::kFocusWithoutKeyFocus | UMatrixView::kExtLastCol,
                        new TextDef, columns, -1, UMatrixView::kStripes);
    UMatrixClient* grid = view->getGrid();
    const uint32_t colours[UMatrixClient::kColorCount] = {
        kBack, 0x000000, kSelected, kBack, 0x000000, kLine, kBack, 0xffe000, kStripe};
    for (int32 i = 0; i < UMatrixClient::kColorCount; i++) grid->setColor(i, UColor(colours[i]));
    // The rows must exist before one is selected or focused. Forty are also enough to scroll: at
    // 16 pixels each they would need 640, and the view is 200 high.
    view->setRowCount(40);
    view->selectRow(2);
    // The focus cell is put outside the selected row 2, so its veil is seen over the plain
    // background and not over the selection colour.
    view->setFocusRow(0);
    view->setFocusColumn(1);

    auto* window = new UWindow(URect(100, 100, 360, 300), "matrix", UWindow::kPanelStyle);
    window->setBackgroundColor(UBrush(UColor(kBack)));
    window->addView(view);
    ASSERT_TRUE(window->open());
    view->setBackgroundBrush(UBrush(UColor(kBack)));
    UDesktop::instance()->setFocusView(nullptr);
    window->updateNow();
    auto* ns = static_cast<NSWindow*>(window->getNativeWindow());
    pump(ns);

    int32 header = view->getHeaderHeight();
    int32 rowHeight = view->getRowHeight();
    ASSERT_GT(header, 0);
    ASSERT_GT(rowHeight, 0);
    // The view starts at the window's top left corner, so only the header is added. With a header
    // of 20 and rows of 16, row 2 has its middle at 20 + 32 + 8 = 60.
    auto rowY = [&](int32 row) { return header + row * rowHeight + rowHeight / 2; };
    cairo_surface_t* shot = shoot(ns, "x11_matrix_view.png");
    ASSERT_NE(shot, nullptr);
    // The header shows its titles: dark ink above the rows.
    int ink = 0;
    for (int y = 0; y < header; y++)
        for (int x = 0; x < 200; x++) ink += dark(pixelAt(shot, x, y));
    EXPECT_GT(ink, 10) << "titles in the header";
    EXPECT_TRUE(near(pixelAt(shot, 60, rowY(1)), kStripe, 4))
        << std::hex << pixelAt(shot, 60, rowY(1));
    EXPECT_TRUE(near(pixelAt(shot, 60, rowY(2)), kSelected, 4))
        << std::hex << pixelAt(shot, 60, rowY(2));
    EXPECT_TRUE(near(pixelAt(shot, 60, rowY(4)), kBack, 4));
    // The line takes the last pixel of the first column, x 69.
    EXPECT_TRUE(near(pixelAt(shot, 69, rowY(4)), kLine, 4)) << "line between the columns";
    // The focus cell (row 0, column 1) under the light blue veil.
    uint32_t veiled = pixelAt(shot, 135, rowY(0) - 3);
    EXPECT_FALSE(near(veiled, kBack, 4)) << std::hex << veiled;
    EXPECT_GT(int(veiled & 0xff), int(veiled >> 16 & 0xff)) << "bluish";
    EXPECT_TRUE(near(pixelAt(shot, 35, rowY(0) - 3), kBack, 4)) << "not the cell beside it";
    cairo_surface_destroy(shot);

    // The wheel over the list scrolls it: the selected row moves up.
    ::Window child;
    int left = 0, top = 0;
    XTranslateCoordinates(display, backend->xwindow(ns), DefaultRootWindow(display), 0, 0, &left,
                          &top, &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), left + 100, top + 100, CurrentTime);
    for (int notch = 0; notch < 2; notch++) {
        // X reports the wheel as buttons: 5 is one step down, and each step is a press with its
        // release.
        XTestFakeButtonEvent(display, 5, True, CurrentTime);
        XTestFakeButtonEvent(display, 5, False, CurrentTime);
    }
    pump(ns);
    // The first pump handles the wheel events, updateNow draws what they changed, and the second
    // pump brings that to the server before the screenshot.
    window->updateNow();
    pump(ns);
    // The grid moves up inside the view, so its top turns negative: a top of -48 means 48 pixels
    // scrolled.
    int32 scrolled = -grid->getFrame().top;
    EXPECT_GT(scrolled, 0) << "the wheel scrolled the list";
    shot = shoot(ns, "x11_matrix_view_scrolled.png");
    ASSERT_NE(shot, nullptr);
    // Drawn again where it went: the selected row moved up with the rows.
    int32 selectedY = rowY(2) - scrolled;
    // The header stays in place, so a row that moved up under it can't be checked. With a header
    // of 20 and rows of 16, a scroll of 48 puts row 2 at 60 - 48 = 12, and the check is skipped.
    if (selectedY > header + 2) {
        EXPECT_TRUE(near(pixelAt(shot, 60, selectedY), kSelected, 4))
            << std::hex << pixelAt(shot, 60, selectedY);
    }
    // After less than a full row, the old position could still lie inside the selected row, so its
    // colour would prove nothing.
    if (scrolled >= rowHeight) {
        EXPECT_FALSE(near(pixelAt(shot, 60, rowY(2)), kSelected, 4)) << "the old place is redrawn";
    }
    cairo_surface_destroy(shot);
    window->closeWindow();
}

}  // namespace
}  // namespace Kestrovan
