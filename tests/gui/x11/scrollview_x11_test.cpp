// A list of coloured rows in a scroll view built by the view builder's
// "scrollview" element, scrolled through its value on X: the pixels that
// stay visible are moved on the window and the exposed rows drawn. The
// screenshot is kept as "x11_scrolled_list.png" in the build folder. The
// builder's "separated" element puts a split bar between its views, and
// split bars draw the splitter of their orientation.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "appkit/nsapplication.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "base/updatehandler.h"
#include "frame/mac/cocoawindow.h"
#include "gui/controls/uscrollview.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/values/fcontroller.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"
#include "gui/views/useparatorview.h"
#include "gui/views/uwindow.h"
#include "x11display.h"
#include "x11pixels.h"

namespace Kestrovan {
namespace {

constexpr int32 kRow = 20;

// Rows of 20 pixels in three colours, in turn.
class RowList : public UView {
public:
    explicit RowList(int32 rows) : UView(URect(0, 0, 160, rows * kRow), "rows") {}
    void drawContent(const URect& region) override {
        UDrawPort port(this);
        for (int32 row = 0; row * kRow < getHeight(); row++) {
            port.setBrush(UBrush(UColor(kPaneColours[row % 3])));
            port.paintRect(URect(0, row * kRow, getWidth(), (row + 1) * kRow));
        }
        UView::drawContent(region);
    }
};

class NoScrollValues : public FController {
public:
    UValue* getValue(const char*) override { return nullptr; }
};

class ScrollViewX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        UpdateHandler::instance(true);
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
};

TEST_F(ScrollViewX11Test, AScrolledListMovesItsPixelsAndDrawsTheRowsThatShowUp) {
    NoScrollValues controller;
    UIWizard wizard;
    wizard.addDescription(
        "<template name=\"List\" size=\"0,0,200,150\">"
        "<scrollview size=\"0,0,200,150\" style=\"vscroll\"><view size=\"0,0,10,10\"/>"
        "</scrollview></template>");
    UView* root = wizard.createView("List", &controller, nullptr);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildCount(), 1);
    auto* scroll = dynamic_cast<UScrollView*>(root->getFirstChild());
    ASSERT_NE(scroll, nullptr);
    ASSERT_NE(scroll->getVerticalBar(), nullptr);
    ASSERT_NE(scroll->getContentView(), nullptr);
    // The list replaces the built content, which goes back to us.
    UView* built = scroll->getContentView();
    auto* list = new RowList(30);
    scroll->setContentView(list);
    built->dropReference();

    auto* window = new UWindow(URect(80, 80, 280, 230), "list", UWindow::kPanelStyle);
    window->setBackgroundColor(UBrush(UColor(uint32(0xffffff))));
    window->addView(root);
    ASSERT_TRUE(window->open());
    window->updateNow();
    pump();

    scroll->setVerticalPosition(30);
    UpdateHandler::instance()->deliverDeferredChanges(nullptr);
    EXPECT_EQ(list->getFrame().top, -30);
    pump();

    auto* ns = static_cast<NSWindow*>(window->getNativeWindow());
    backend->sync();
    cairo_surface_t* shot = backend->screenshot(ns);
    ASSERT_NE(shot, nullptr);
    const std::string file = std::string(SCREENSHOT_FOLDER) + "/x11_scrolled_list.png";
    EXPECT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);
    // Window rows 0..150 show content rows 30..180: window row y shows
    // list row (y + 30) / 20.
    for (int y : {2, 12, 25, 60, 95, 140}) {
        uint32_t expected = kPaneColours[((y + 30) / kRow) % 3];
        EXPECT_TRUE(near(pixelAt(shot, 40, y), expected, 8))
            << "row " << y << ": " << std::hex << pixelAt(shot, 40, y);
    }
    cairo_surface_destroy(shot);
    window->closeWindow();
}

TEST_F(ScrollViewX11Test, SeparatedViewsGetASplitBar) {
    NoScrollValues controller;
    UIWizard wizard;
    wizard.addDescription(
        "<template name=\"Split\" size=\"0,0,200,100\">"
        "<separated min-topleft=\"20\"><view size=\"0,0,98,100\"/>"
        "<view size=\"102,0,200,100\"/></separated></template>");
    UView* root = wizard.createView("Split", &controller, nullptr);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildCount(), 3);
    auto* bar = dynamic_cast<USeparatorView*>(root->getLastChild());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getFrame(), URect(98, 0, 102, 100));  // a gap of 4 centred on the old one
    EXPECT_EQ(bar->getMinimumTopLeft(), 20);
    root->dropReference();
}

// A side-by-side bar shows the scheme's splitter with its two long sides
// only; a stacked bar shows it framed. Kept as "x11_split_bars.png".
TEST_F(ScrollViewX11Test, SplitBarsDrawTheSplitterOfTheirOrientation) {
    UScheme scheme;
    scheme.initColors();
    scheme.initFonts();
    UScheme* savedScheme = UScheme::mainScheme;
    UScheme::mainScheme = &scheme;
    const uint32_t back = scheme.getColor(UScheme::findColor("windowback")).getRGB();
    const uint32_t lower = scheme.getColor(UScheme::findColor("datafieldbottom")).getRGB();
    const uint32_t upper = scheme.getColor(UScheme::findColor("datafieldtop")).getRGB();
    ASSERT_FALSE(near(back, lower, 8));
    ASSERT_FALSE(near(back, upper, 8));

    auto* root = new UView(URect(0, 0, 200, 200), nullptr);
    auto* left = new UView(URect(0, 0, 98, 100), nullptr);
    auto* right = new UView(URect(102, 0, 200, 100), nullptr);
    auto* sideBySide = new USeparatorView(left, right, 0, nullptr);
    auto* top = new UView(URect(0, 100, 200, 148), nullptr);
    auto* bottom = new UView(URect(0, 152, 200, 200), nullptr);
    auto* stacked = new USeparatorView(top, bottom, USeparatorView::kVertical, nullptr);
    for (UView* view :
         {left, right, static_cast<UView*>(sideBySide), top, bottom, static_cast<UView*>(stacked)})
        root->addView(view);
    ASSERT_EQ(sideBySide->getFrame(), URect(98, 0, 102, 100));
    ASSERT_EQ(stacked->getFrame(), URect(0, 148, 200, 152));

    auto* window = new UWindow(URect(80, 80, 280, 280), "split", UWindow::kPanelStyle);
    window->setBackgroundColor(UBrush(UColor(uint32(0xffffff))));
    window->addView(root);
    ASSERT_TRUE(window->open());
    window->updateNow();
    pump();
    auto* ns = static_cast<NSWindow*>(window->getNativeWindow());
    backend->sync();
    cairo_surface_t* shot = backend->screenshot(ns);
    ASSERT_NE(shot, nullptr);
    const std::string file = std::string(SCREENSHOT_FOLDER) + "/x11_split_bars.png";
    EXPECT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);
    // Side by side (the first five probes) the sides run the bar's length
    // and its ends stay open; stacked, the top and bottom lines run across.
    struct Probe {
        int x, y;
        uint32_t colour;
    } probes[] = {{98, 50, lower},   {101, 50, upper}, {99, 50, back},
                  {99, 0, back},     {100, 99, back},  {100, 148, lower},
                  {100, 151, upper}, {100, 149, back}, {100, 150, back}};
    for (const Probe& p : probes)
        EXPECT_TRUE(near(pixelAt(shot, p.x, p.y), p.colour, 8))
            << p.x << "," << p.y << ": " << std::hex << pixelAt(shot, p.x, p.y) << " not "
            << p.colour;
    cairo_surface_destroy(shot);
    window->closeWindow();
    UScheme::mainScheme = savedScheme;
}

}  // namespace
}  // namespace Kestrovan
