// A rack of three expandable views in an X window, each with a grey header
// and an expansion box: a click through XTest on the second header opens
// its green body below it and the rack lays the third view out further
// down; a click on the first view's box opens that one too; a second click
// on the header closes it again. Kept as "x11_rack_collapsed.png",
// "x11_rack_expanded.png" and "x11_rack_both.png" in the build folder and
// checked on a few pixels of the files.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "base/updatehandler.h"
#include "frame/mac/cocoawindow.h"
#include "gui/controls/uexpansionbox.h"
#include "gui/core/utemplateviewbuilder.h"
#include "gui/graphics/ubrush.h"
#include "gui/values/fcontroller.h"
#include "gui/values/unumericvalue.h"
#include "gui/views/udrawport.h"
#include "gui/views/uexpandview.h"
#include "gui/views/uframe.h"
#include "gui/views/urackview.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "x11display.h"
#include "x11pixels.h"

// After the other headers: Xlib's macros clash with their names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace Kestrovan {
namespace {

constexpr uint32_t kHeader = 0x808080, kBody = 0x00c000;

// A view filled with one colour.
class FilledView : public UView {
public:
    FilledView(const URect& frame, uint32_t colour) : UView(frame, nullptr), colour(colour) {}
    void drawContent(const URect&) override {
        UDrawPort port(this);
        port.setBrush(UBrush(UColor(uint32(colour))));
        port.paintRect(getLocalRect());
    }
    uint32_t colour;
};

class ExpandViewsX11Test : public ::testing::Test {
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
        previousBuilder = UTemplateViewBuilder::createView;
        // The body template: a green view 60 high.
        UTemplateViewBuilder::createView = [](const char*, IController*) -> UView* {
            return new FilledView(URect(0, 0, 200, 60), kBody);
        };
    }
    void TearDown() override {
        if (window)
            window->closeWindow();
        for (UValue* value : values) value->dropReference();
        UTemplateViewBuilder::createView = previousBuilder;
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
    void clickAt(const Point& where) {
        NSWindow* ns = static_cast<NSWindow*>(window->getNativeWindow());
        ::Window child;
        int x = 0, y = 0;
        XTranslateCoordinates(backend->display(), backend->xwindow(ns),
                              DefaultRootWindow(backend->display()), 0, 0, &x, &y, &child);
        XTestFakeMotionEvent(backend->display(), -1, x + where.h, y + where.v, CurrentTime);
        XTestFakeButtonEvent(backend->display(), 1, True, CurrentTime);
        XTestFakeButtonEvent(backend->display(), 1, False, CurrentTime);
        pump();
    }
    cairo_surface_t* shoot(const char* name) {
        UpdateHandler::instance()->deliverDeferredChanges(nullptr);
        window->updateNow();
        pump();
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
    static int count(cairo_surface_t* png, const Rect& r, uint32_t colour, int tolerance = 30) {
        int found = 0;
        for (int y = r.top; y < r.bottom; y++)
            for (int x = r.left; x < r.right; x++)
                found += near(pixelAt(png, x, y), colour, tolerance);
        return found;
    }

    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
    UScheme scheme;
    UScheme* saved = nullptr;
    UWindow* window = nullptr;
    std::vector<UValue*> values;
    UTemplateViewBuilder::CreateView previousBuilder = nullptr;
};

TEST_F(ExpandViewsX11Test, AHeaderClickOpensItsBodyAndTheRackLaysItsViewsOutAgain) {
    window = new UWindow(URect(140, 140, 380, 380), "rack", UWindow::kPanelStyle);
    auto* back = new UFrame(URect(0, 0, 240, 240), UFrame::kSolidRect, nullptr);
    window->addView(back);
    auto* rack = new URackView(URect(20, 10, 220, 10), nullptr);
    back->addView(rack);
    std::vector<UExpandView*> views;
    std::vector<UExpansionBox*> boxes;
    auto* builder = new FController;
    for (const char* name : {"one", "two", "three"}) {
        auto* value = new UIntValue(0, 1);
        values.push_back(value);
        auto* view =
            new UExpandView(URect(0, 0, 200, 20), UExpandView::kTitleExpand, nullptr, value);
        view->addView(new FilledView(URect(0, 0, 200, 20), kHeader));
        auto* box = new UExpansionBox(URect(5, 5, 20, 20), value, UExpansionBox::kOpaque,
                                      USwitchBase::kImmediate);
        view->addView(box);
        view->setExpansion("Body", builder);
        view->setName(name);
        rack->addView(view);
        views.push_back(view);
        boxes.push_back(box);
    }
    builder->dropReference();
    ASSERT_TRUE(window->open());
    pump();

    cairo_surface_t* png = shoot("x11_rack_collapsed.png");
    ASSERT_NE(png, nullptr);
    Rect third = inWindow(views[2]);
    EXPECT_EQ(third.top, 10 + 40);
    EXPECT_TRUE(near(pixelAt(png, third.left + 100, third.top + 10), kHeader, 30));
    EXPECT_EQ(count(png, Rect(20, 10, 220, 70), kBody), 0);
    // The box: framed in named colour 0 with a plus sign, filled with
    // named colour 1 around it.
    Rect box = inWindow(boxes[0]);
    const uint32_t pen = UColor(int32(0)).getRGB(), fill = UColor(int32(1)).getRGB();
    EXPECT_TRUE(near(pixelAt(png, box.left + 4, box.top + 2), pen, 40));  // the plus's stem
    EXPECT_TRUE(near(pixelAt(png, box.left + 2, box.top + 2), fill, 40));
    EXPECT_TRUE(near(pixelAt(png, box.left + 12, box.top + 12), kHeader, 30));  // outside 9 x 9
    cairo_surface_destroy(png);

    // A click on the second header through the X server: it opens alone.
    Rect second = inWindow(views[1]);
    clickAt(Point(second.left + 120, second.top + 10));
    EXPECT_TRUE(views[1]->isExpanded());
    EXPECT_EQ(values[1]->getValue(), 1);
    png = shoot("x11_rack_expanded.png");
    ASSERT_NE(png, nullptr);
    third = inWindow(views[2]);
    EXPECT_EQ(third.top, 10 + 20 + 80);
    EXPECT_TRUE(near(pixelAt(png, second.left + 100, second.top + 20 + 30), kBody, 30));
    EXPECT_TRUE(near(pixelAt(png, third.left + 100, third.top + 10), kHeader, 30));
    // The second box shows the minus sign: no stem above its bar.
    box = inWindow(boxes[1]);
    EXPECT_TRUE(near(pixelAt(png, box.left + 4, box.top + 4), pen, 40));
    EXPECT_TRUE(near(pixelAt(png, box.left + 4, box.top + 2), fill, 40));
    cairo_surface_destroy(png);

    // The first box opens the first view through the shared value; the
    // box is no header click, so the second stays open.
    box = inWindow(boxes[0]);
    clickAt(Point(box.left + 4, box.top + 4));
    EXPECT_TRUE(views[0]->isExpanded());
    EXPECT_TRUE(views[1]->isExpanded());
    png = shoot("x11_rack_both.png");
    ASSERT_NE(png, nullptr);
    third = inWindow(views[2]);
    EXPECT_EQ(third.top, 10 + 2 * 80);
    EXPECT_GT(count(png, Rect(20, 30, 220, 90), kBody), 200 * 50);
    EXPECT_TRUE(near(pixelAt(png, third.left + 100, third.top + 10), kHeader, 30));
    cairo_surface_destroy(png);

    // A second click on the second header closes it.
    second = inWindow(views[1]);
    clickAt(Point(second.left + 120, second.top + 10));
    EXPECT_FALSE(views[1]->isExpanded());
    EXPECT_EQ(inWindow(views[2]).top, 10 + 80 + 20);
}

}  // namespace
}  // namespace Kestrovan
