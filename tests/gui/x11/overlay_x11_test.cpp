// A rubber band and a sprite over a window of views in an X window: a
// click through XTest starts the band, the pointer moved through XTest
// drags it, and the band shows on the transparent overlay over the window
// while the window's own pixels stay as they were; a second click passes
// through the overlay to the window. The screenshot is kept as
// "x11_rubber_band.png" in the build folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "appkit/nsapplication.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "base/updatehandler.h"
#include "components/fmessenger.h"
#include "frame/mac/cocoaeventhandler.h"
#include "frame/mac/cocoawindow.h"
#include "gui/views/udrawport.h"
#include "gui/views/uoverlaywindow.h"
#include "gui/views/urubberband.h"
#include "gui/views/usprite.h"
#include "gui/views/uwindow.h"
#include "x11display.h"
#include "x11pixels.h"
#include "x11pump.h"

// Xlib after the test framework: its macros (None, Bool) would break it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace Kestrovan {
namespace {

// A white area that starts a selection band where it is clicked.
class OverlayCanvas : public UView {
public:
    explicit OverlayCanvas(const URect& frame) : UView(frame, "canvas") {}
    ~OverlayCanvas() override {
        if (band)
            band->dropReference();
    }
    void drawContent(const URect& region) override {
        draws++;
        {
            UDrawPort port(this);
            port.setBrush(UBrush(UColor(uint32(0xffffff))));
            port.paintRect(getLocalRect());
            port.setBrush(UBrush(UColor(uint32(0x2040c0))));
            port.paintRect(URect(0, 0, 40, 40));
        }
        UView::drawContent(region);
    }
    bool onMouseDown(const Point& p) override {
        clicks++;
        if (!band)
            band = new URubberBand(this, URect(p.h, p.v, p.h, p.v), UPoint(p.h, p.v),
                                   URubberBand::kSelection);
        return true;
    }
    URubberBand* band = nullptr;
    int draws = 0;
    int clicks = 0;
};

void drawMarker(UDrawPort* port, USprite* sprite) {
    port->setBrush(UBrush(UColor(uint32(0x20a020))));
    port->paintRect(sprite->getRect());
}

class OverlayX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
        app->discardEventsMatchingMask(NSAnyEventMask);
        UpdateHandler::instance();
        setPlatformWindowMaker(createCocoaPlatformWindow);
    }
    void TearDown() override {
        setPlatformWindowMaker(nullptr);
        if (backend) {
            app->discardEventsMatchingMask(NSAnyEventMask);
            NSSetWindowBackend(nullptr);
        }
    }
    void pump(double seconds = 0.3) { pumpX11Events(app, backend.get(), seconds); }
    // The pointer to a point of the window (window coordinates).
    void pointTo(NSWindow* ns, int h, int v) {
        ::Window child;
        int x = 0, y = 0;
        XTranslateCoordinates(backend->display(), backend->xwindow(ns),
                              DefaultRootWindow(backend->display()), 0, 0, &x, &y, &child);
        XTestFakeMotionEvent(backend->display(), -1, x + h, y + v, CurrentTime);
    }
    void click() {
        XTestFakeButtonEvent(backend->display(), 1, True, CurrentTime);
        XTestFakeButtonEvent(backend->display(), 1, False, CurrentTime);
    }
    // What the screen shows over the window (the overlays included: the
    // window's own image leaves out what lies over it).
    cairo_surface_t* screenOver(NSWindow* ns) {
        backend->sync();
        Display* display = backend->display();
        ::Window child;
        int x = 0, y = 0;
        XTranslateCoordinates(display, backend->xwindow(ns), DefaultRootWindow(display), 0, 0, &x,
                              &y, &child);
        int width = int(ns->frame().size.width), height = int(ns->frame().size.height);
        XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, unsigned(width),
                                  unsigned(height), AllPlanes, ZPixmap);
        if (!image)
            return nullptr;
        cairo_surface_t* shot = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        unsigned char* data = cairo_image_surface_get_data(shot);
        const int stride = cairo_image_surface_get_stride(shot);
        auto channel = [](unsigned long value, unsigned long mask) -> uint32_t {
            if (!mask)
                return 0;
            int shift = __builtin_ctzl(mask);
            return uint32_t(((value & mask) >> shift) * 255 / (mask >> shift));
        };
        for (int row = 0; row < height; row++) {
            auto* out = reinterpret_cast<uint32_t*>(data + size_t(row) * size_t(stride));
            for (int column = 0; column < width; column++) {
                unsigned long value = XGetPixel(image, column, row);
                out[column] = 0xff000000u | channel(value, image->red_mask) << 16 |
                              channel(value, image->green_mask) << 8 |
                              channel(value, image->blue_mask);
            }
        }
        XDestroyImage(image);
        cairo_surface_mark_dirty(shot);
        return shot;
    }
    // The pointer in the view's coordinates, as the back end sees it.
    UPoint mouseIn(UView* view) {
        NSPoint screen = backend->mouseLocation();
        double height = backend->screens().front().frame.size.height;
        Point p(int32(screen.x), int32(height - screen.y));
        view->screenToLocalPoint(p);
        return UPoint(p.h, p.v);
    }

    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
};

TEST_F(OverlayX11Test, ABandShowsOverTheWindowWhoseContentStaysUntouched) {
    auto* window = new UWindow(URect(100, 100, 420, 320), "band", UWindow::kPanelStyle);
    window->setBackgroundColor(UBrush(UColor(uint32(0xffffff))));
    auto* canvas = new OverlayCanvas(URect(10, 10, 310, 210));
    window->addView(canvas);
    ASSERT_TRUE(window->open());
    window->updateNow();
    pump();
    auto* ns = static_cast<NSWindow*>(window->getNativeWindow());
    int displays = ns->displayCount();
    int draws = canvas->draws;

    pointTo(ns, 60, 50);
    click();
    pump();
    ASSERT_NE(canvas->band, nullptr) << "the click reached the canvas";
    pointTo(ns, 210, 150);
    pump(0.1);
    UPoint mouse = mouseIn(canvas);
    EXPECT_EQ(mouse.h, 200);
    EXPECT_EQ(mouse.v, 140);
    canvas->band->track(mouse);
    ASSERT_TRUE(canvas->band->isShown());
    // A sprite too, on an overlay of its own.
    USprite sprite(canvas, URect(250, 20, 270, 40), 0, drawMarker, UPoint(250, 20), 0);
    sprite.show(nullptr, nullptr);
    pump();

    cairo_surface_t* shot = nullptr;
    {
        shot = screenOver(ns);
        ASSERT_NE(shot, nullptr);
        const std::string file = std::string(SCREENSHOT_FOLDER) + "/x11_rubber_band.png";
        EXPECT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);
    }
    // The band covers (50, 40) to (200, 140) of the canvas: (60, 50) to
    // (210, 150) of the window.
    uint32_t inside = pixelAt(shot, 130, 100);
    EXPECT_NE(inside, 0xffffffu) << "the translucent fill tints the white";
    EXPECT_GT((inside >> 16) & 0xff, 0xc0u) << "and lets it show through";
    EXPECT_LT(pixelAt(shot, 60, 100) & 0xff, (inside & 0xff) - 0x30) << "the dark edge";
    EXPECT_EQ(pixelAt(shot, 250, 100), 0xffffffu) << "beside the band";
    EXPECT_EQ(pixelAt(shot, 20, 20), 0x2040c0u) << "the window's content shows through";
    EXPECT_EQ(pixelAt(shot, 270, 40), 0x20a020u) << "the sprite";
    cairo_surface_destroy(shot);
    // Nothing of the window was drawn again, and its buffer is untouched.
    EXPECT_EQ(ns->displayCount(), displays);
    EXPECT_EQ(canvas->draws, draws);
    EXPECT_EQ(ns->pixelAt(130, 100) & 0xffffffu, 0xffffffu);

    // A click over the band passes through the overlay to the window.
    click();
    pump();
    EXPECT_EQ(canvas->clicks, 2);

    canvas->band->dropReference();
    canvas->band = nullptr;
    pump();
    cairo_surface_t* after = screenOver(ns);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(pixelAt(after, 130, 100), 0xffffffu) << "the band went with its overlay";
    cairo_surface_destroy(after);
    window->closeWindow();
    FMessenger::instance()->dispatchPosted();
}

}  // namespace
}  // namespace Kestrovan
