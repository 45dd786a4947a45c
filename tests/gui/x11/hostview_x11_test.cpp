// Outside code in X windows. A host view lends its rectangle of a framework
// window to a fake client, which paints through the draw context it is
// handed (a blue ground, a red ellipse framed in black, a green polygon);
// a click through XTest reaches the client in view coordinates. Kept as
// "x11_hostview.png". A child window inside a foreign parent (an X window
// this test makes as another program would) is an X child window of it:
// the client's yellow shows inside the parent's grey, and a click there
// reaches the client. Kept as "x11_foreign_parent.png".
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "appkit/nsapplication.h"
#include "appkit/nsforeignwindow.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "base/classfactory.h"
#include "base/updatehandler.h"
#include "frame/mac/cocoachildwindow.h"
#include "frame/mac/cocoawindow.h"
#include "gui/views/uchildwindow.h"
#include "gui/views/uhostview.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "support/fakehostclient.h"
#include "x11display.h"
#include "x11pixels.h"

// After the other headers: Xlib's macros clash with their names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace Kestrovan {
namespace {

using KestrovanTest::FakeHostClient;

constexpr uint32_t kHostBlue = 0x3050d0;
constexpr uint32_t kHostRed = 0xe02020;
constexpr uint32_t kHostGreen = 0x20b040;
constexpr uint32_t kHostYellow = 0xf0d000;
constexpr unsigned long kHostGrey = 0x808080;

class HostViewX11Test : public ::testing::Test {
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
        UScheme::mainScheme = saved;
        setPlatformWindowMaker(nullptr);
        if (backend) {
            if (foreign)
                XDestroyWindow(backend->display(), foreign);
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
    Point rootOf(unsigned long xid) {
        ::Window child;
        int x = 0, y = 0;
        XTranslateCoordinates(backend->display(), xid, DefaultRootWindow(backend->display()), 0, 0,
                              &x, &y, &child);
        return Point(x, y);
    }
    void clickAt(unsigned long xid, const Point& where) {
        const Point o = rootOf(xid);
        XTestFakeMotionEvent(backend->display(), -1, o.h + where.h, o.v + where.v, CurrentTime);
        pump();
        XTestFakeButtonEvent(backend->display(), 1, True, CurrentTime);
        XTestFakeButtonEvent(backend->display(), 1, False, CurrentTime);
        pump();
    }
    // What the server shows of an X window (its children included), kept
    // as a PNG in the build folder and read back.
    cairo_surface_t* shoot(unsigned long xid, const char* name) {
        backend->sync();
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(backend->display(), xid, &attributes))
            return nullptr;
        XImage* image = XGetImage(backend->display(), xid, 0, 0, unsigned(attributes.width),
                                  unsigned(attributes.height), AllPlanes, ZPixmap);
        if (!image)
            return nullptr;
        cairo_surface_t* shot =
            cairo_image_surface_create(CAIRO_FORMAT_RGB24, attributes.width, attributes.height);
        auto* data = cairo_image_surface_get_data(shot);
        int stride = cairo_image_surface_get_stride(shot);
        for (int y = 0; y < attributes.height; y++)
            for (int x = 0; x < attributes.width; x++)
                reinterpret_cast<uint32_t*>(data + y * stride)[x] =
                    uint32_t(XGetPixel(image, x, y) & 0xffffff);
        cairo_surface_mark_dirty(shot);
        XDestroyImage(image);
        const std::string file = std::string(SCREENSHOT_FOLDER) + "/" + name;
        EXPECT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(shot);
        return cairo_image_surface_create_from_png(file.c_str());
    }
    unsigned long xwindowOf(UWindow* w) {
        return backend->xwindow(static_cast<NSWindow*>(w->getNativeWindow()));
    }
    // A host view made as outside code makes it, with the client set.
    static UHostView* hostFor(FakeHostClient& client) {
        auto* host = ClassFactory::instance()->createInstance<IHostView>(IHostView::iid.bytes());
        host->setClient(&client);
        return static_cast<UHostView*>(host);
    }

    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
    UScheme scheme;
    UScheme* saved = nullptr;
    UWindow* window = nullptr;
    unsigned long foreign = 0;
};

TEST_F(HostViewX11Test, TheClientPaintsThroughItsContextAndHearsTheClick) {
    XTestFakeMotionEvent(backend->display(), -1, 5, 5, CurrentTime);
    pump(0.1);
    FakeHostClient client;
    client.painter = [](IDrawContext* context, const Rect&) {
        Rect all{0, 0, 240, 160};
        context->setFillColor(kHostBlue, 1.0f);
        context->drawRect(&all, 1);
        Rect oval{20, 20, 120, 100};
        context->setFillColor(kHostRed, 1.0f);
        context->setFrameColor(0x000000, 3, 1.0f);
        context->drawEllipse(&oval, 2);
        auto* polygon = ClassFactory::instance()->createInstance<IPolygon>(IPolygon::iid.bytes());
        for (Point p : {Point(150, 30), Point(230, 30), Point(190, 140)}) polygon->addPoint(&p);
        context->setFillColor(kHostGreen, 1.0f);
        context->drawPolygon(polygon, 1);
        polygon->dropReference();
    };
    window = new UWindow(URect(200, 200, 520, 400), "host", UWindow::kPanelStyle);
    UHostView* host = hostFor(client);
    host->setFrame(URect(40, 20, 280, 180), false);
    window->addView(host);
    ASSERT_TRUE(window->open());
    pump();
    window->invalidate();
    window->updateNow();
    pump();

    cairo_surface_t* png = shoot(xwindowOf(window), "x11_hostview.png");
    ASSERT_NE(png, nullptr);
    EXPECT_TRUE(near(pixelAt(png, 40 + 5, 20 + 150), kHostBlue, 8))
        << std::hex << pixelAt(png, 45, 170);
    EXPECT_TRUE(near(pixelAt(png, 40 + 70, 20 + 60), kHostRed, 8))
        << std::hex << pixelAt(png, 110, 80);
    EXPECT_TRUE(dark(pixelAt(png, 40 + 21, 20 + 60)));  // the ellipse's frame on top
    EXPECT_TRUE(near(pixelAt(png, 40 + 190, 20 + 60), kHostGreen, 8));
    // Outside the view the window's own background.
    EXPECT_FALSE(near(pixelAt(png, 10, 190), kHostBlue, 8));
    cairo_surface_destroy(png);

    client.take();
    clickAt(xwindowOf(window), Point(40 + 33, 20 + 44));
    EXPECT_EQ(client.take(), std::vector<std::string>{"client mouse 33,44 m0"});
    window->closeWindow();  // before the client goes
    window = nullptr;
}

TEST_F(HostViewX11Test, AChildWindowLivesInsideAForeignParentsXWindow) {
    // The parent as another program would make it: grey, 300 x 200.
    Display* display = backend->display();
    foreign = XCreateSimpleWindow(display, DefaultRootWindow(display), 300, 250, 300, 200, 0, 0,
                                  kHostGrey);
    XMapRaised(display, foreign);
    XSync(display, False);
    pump(0.2);

    FakeHostClient client;
    client.painter = [](IDrawContext* context, const Rect&) {
        Rect all{0, 0, 160, 100};
        context->setFillColor(kHostYellow, 1.0f);
        context->drawRect(&all, 1);
    };
    auto* parent = new NSForeignWindow(foreign);
    window = new UChildWindow(parent, URect(0, 0, 160, 100));
    UHostView* host = hostFor(client);
    host->setFrame(URect(0, 0, 160, 100), false);
    host->setAttachFlags(UView::kAttachAll);
    window->addView(host);
    ASSERT_TRUE(window->open());
    parent->release();
    pump();

    // An X child of the parent, at its top-left.
    unsigned long ours = xwindowOf(window);
    ASSERT_NE(ours, 0u);
    ::Window root = 0, above = 0, *children = nullptr;
    unsigned int count = 0;
    ASSERT_TRUE(XQueryTree(display, ours, &root, &above, &children, &count));
    if (children)
        XFree(children);
    EXPECT_EQ(above, foreign);
    EXPECT_EQ(rootOf(ours), rootOf(foreign));
    // The framework window knows where it is on the screen.
    EXPECT_EQ(window->getFrame().left, rootOf(foreign).h);
    EXPECT_EQ(window->getFrame().top, rootOf(foreign).v);

    window->invalidate();
    window->updateNow();
    pump();
    cairo_surface_t* png = shoot(foreign, "x11_foreign_parent.png");
    ASSERT_NE(png, nullptr);
    EXPECT_TRUE(near(pixelAt(png, 10, 10), kHostYellow, 8)) << std::hex << pixelAt(png, 10, 10);
    EXPECT_TRUE(near(pixelAt(png, 150, 90), kHostYellow, 8));
    EXPECT_TRUE(near(pixelAt(png, 250, 150), kHostGrey, 8)) << std::hex << pixelAt(png, 250, 150);
    EXPECT_TRUE(near(pixelAt(png, 170, 50), kHostGrey, 8));
    cairo_surface_destroy(png);

    client.take();
    clickAt(ours, Point(20, 30));
    EXPECT_EQ(client.take(), std::vector<std::string>{"client mouse 20,30 m0"});

    // Closing takes our window off the parent, which stays as it was.
    window->closeWindow();
    window = nullptr;
    pump(0.1);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, ours, &attributes)) {
        EXPECT_NE(attributes.map_state, IsViewable);
    }
    ASSERT_TRUE(XGetWindowAttributes(display, foreign, &attributes));
    EXPECT_EQ(attributes.map_state, IsViewable);
}

}  // namespace
}  // namespace Kestrovan
