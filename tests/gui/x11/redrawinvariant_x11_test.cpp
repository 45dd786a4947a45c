// A framework window on X made of nested translucent views, each one a veil
// of colour over what lies beneath. Whatever the window goes through, parts
// invalidated again and again (overlapping, touching, a few pixels apart),
// views changed and moved, exposures from the server and a resize wider and
// back, what the screen shows equals the window drawn anew as a whole, pixel
// for pixel. The pictures of each step are kept as
// "x11_redraw_veils_<step>_{shown,full}.png" in the build folder.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "appkit/nsapplication.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "frame/mac/cocoawindow.h"
#include "fullredraw.h"
#include "gui/graphics/ubrush.h"
#include "gui/views/udrawport.h"
#include "gui/views/uwindow.h"
#include "x11display.h"
#include "x11pump.h"

// After the stand-in's headers: Xlib's macros would break them.
#include <X11/Xlib.h>

namespace Kestrovan {
namespace {

// A view that lays a translucent colour over its whole frame.
class Veil : public UView {
public:
    Veil(const URect& frame, uint32 rgb, float alpha, bool followsWidth = false)
        : UView(frame, "veil"), colour(rgb), alpha(alpha) {
        if (followsWidth)
            setFlag(kAttachLeft | kAttachRight, true);
    }
    bool drawBackground(const URect&) override {
        UDrawPort port(this);
        UBrush brush{UColor(colour)};
        brush.alpha = alpha;
        port.setBrush(brush);
        port.paintRect(getLocalRect());
        return true;
    }
    void recolour(uint32 rgb) {
        colour = rgb;
        invalidate();
    }

private:
    uint32 colour;
    float alpha;
};

class RedrawInvariantX11Test : public ::testing::Test {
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
    // Events are handled until the condition holds, then the pending ones;
    // the windows' display pass follows.
    bool handleEventsUntil(const std::function<bool()>& condition) {
        const bool held = pumpX11EventsUntil(app, backend.get(), condition);
        app->updateWindows();
        backend->sync();
        return held;
    }
    void expectAsFullRedraw(NSWindow* native, const char* step) {
        RedrawComparison c =
            compareWithFullRedraw(*backend, native, std::string("x11_redraw_veils_") + step);
        EXPECT_EQ(c.differing, 0) << step << ": " << describeDifference(c);
    }

    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
};

TEST_F(RedrawInvariantX11Test, NestedTranslucentViewsDrawAsAFullRedrawAfterEveryChange) {
    auto* window = new UWindow(URect(80, 80, 400, 300), "veils", UWindow::kWindowStyle);
    window->setBackgroundColor(UBrush(UColor(uint32(0xffffff))));
    // A group shaded grey, two rows in it, boxes in the rows, and a box
    // straddling both rows: every pixel lies under one to four veils.
    auto* group = new Veil(URect(10, 10, 300, 200), 0x000000, 0.12f, true);
    auto* upper = new Veil(URect(10, 20, 280, 60), 0x2040a0, 0.2f, true);
    auto* lower = new Veil(URect(10, 64, 280, 104), 0x2040a0, 0.2f);
    auto* inUpper = new Veil(URect(100, 5, 200, 35), 0xa02020, 0.3f);
    auto* inLower = new Veil(URect(40, 5, 160, 35), 0x20a020, 0.3f);
    auto* across = new Veil(URect(200, 40, 260, 150), 0x808000, 0.25f);
    window->addView(group);
    group->addView(upper);
    group->addView(lower);
    upper->addView(inUpper);
    lower->addView(inLower);
    group->addView(across);
    ASSERT_TRUE(window->open());
    auto* native = static_cast<NSWindow*>(window->getNativeWindow());
    ASSERT_NE(native, nullptr);
    // Shown once the server maps it.
    ASSERT_TRUE(handleEventsUntil([&] {
        cairo_surface_t* shot = backend->screenshot(native);
        if (shot)
            cairo_surface_destroy(shot);
        return shot != nullptr;
    }));
    expectAsFullRedraw(native, "opened");

    // The same parts invalidated over and over, as values shown in two rows
    // change: overlapping, touching and a few pixels apart, each time drawn.
    for (int round = 0; round < 10; round++) {
        inUpper->invalidate();
        inLower->invalidate();
        upper->invalidRect(URect(0, 30, 280, 40));
        lower->invalidRect(URect(5, 0, 120, 3));
        across->invalidRect(URect(10, 10, 30, 90));
        group->invalidRect(URect(round * 7, round * 5, round * 7 + 40, round * 5 + 30));
        app->updateWindows();
    }
    handleEventsUntil([] { return true; });
    expectAsFullRedraw(native, "invalidated");

    // Changes: a colour, a move over the others, a size.
    inUpper->recolour(0x6020a0);
    across->setFrame(URect(150, 30, 230, 170), true);
    inLower->setFrame(URect(40, 5, 240, 38), true);
    handleEventsUntil([] { return true; });
    expectAsFullRedraw(native, "changed");

    // The server asks for the window again.
    Display* display = backend->display();
    XClearArea(display, backend->xwindow(native), 0, 0, 0, 0, True);
    XClearArea(display, backend->xwindow(native), 20, 30, 100, 60, True);
    handleEventsUntil([] { return true; });
    expectAsFullRedraw(native, "exposed");

    // Wider, then back: the views that follow the window's width change
    // with it.
    NSSize before = native->frame().size;
    XResizeWindow(display, backend->xwindow(native), unsigned(before.width + 120),
                  unsigned(before.height + 40));
    EXPECT_TRUE(
        handleEventsUntil([&] { return native->frame().size.width == before.width + 120; }));
    expectAsFullRedraw(native, "wider");
    XResizeWindow(display, backend->xwindow(native), unsigned(before.width),
                  unsigned(before.height));
    EXPECT_TRUE(handleEventsUntil([&] { return native->frame().size.width == before.width; }));
    expectAsFullRedraw(native, "narrowed");

    window->closeWindow();
}

}  // namespace
}  // namespace Kestrovan
