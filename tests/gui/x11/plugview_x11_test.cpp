// A plug-in's own editor in a framework window on X: the plug-in's view is
// handed an NSView parent at the place of its UPlugView and puts a view of
// its own into it; the window's white shows around it. A view double (plain
// blue) is kept as "x11_plugview.png", the editor plug-in's view (plain
// green, loaded from its bundle) as "x11_plugin_editor.png".
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "appkit/nsapplication.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "base/updatehandler.h"
#include "frame/mac/cocoawindow.h"
#include "frame/mac/plugin/uplugview.h"
#include "gui/graphics/ubrush.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "support/editorplugin.h"
#include "support/plugviewdoubles.h"
#include "x11display.h"
#include "x11pixels.h"

// After the other headers: Xlib's macros clash with their names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace Kestrovan {
namespace {

// Two tests open a window, place a plug-in's view in it, and compare single pixels of the window
// as the X server holds it with the flat colours below. The fixture installs the X back end,
// window maker and scheme that both tests rely on. Each test opens its window, pumps events until
// they stop coming, redraws, pumps again and only then takes the shot. Each also closes its window
// in its own body, while the local plug-in object still exists.
constexpr uint32_t kPlugBlue = 0x0080ff;
constexpr uint32_t kWhite = 0xffffff;
constexpr uint32_t kEditorGreen = 0x1ab333;

// GoogleTest builds a new fixture for each test, but the window back end, the window maker and the
// main scheme outlive it, so what SetUp installs TearDown has to take out again.
class PlugViewX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
        // Events left in the shared application's queue would otherwise be handled by this test's
        // first pump.
        app->discardEventsMatchingMask(NSAnyEventMask);
        setPlatformWindowMaker(createCocoaPlatformWindow);
        scheme.initColors();
        scheme.initFonts();
        saved = UScheme::mainScheme;
        // The main scheme now points into the fixture, so the saved pointer must be back before
        // the fixture is destroyed.
        UScheme::mainScheme = &scheme;
    }
    void TearDown() override {
        // Still set when a failed ASSERT left the test early; the tests null it after closing, so
        // it is not closed twice.
        if (window)
            window->closeWindow();
        UScheme::mainScheme = saved;
        setPlatformWindowMaker(nullptr);
        // TearDown runs even if SetUp ended early, so there may be no back end.
        if (backend) {
            app->discardEventsMatchingMask(NSAnyEventMask);
            NSSetWindowBackend(nullptr);
        }
    }
    // The wait starts afresh for each event: the loop ends once none has come for the given
    // seconds, so a call takes at least that long. Deferred changes are delivered last, after the
    // events that may have caused them.
    void pump(double seconds = 0.3) {
        backend->sync();
        while (NSEvent* event = app->nextEventMatchingMask(
                   NSAnyEventMask, NSDate::dateWithTimeIntervalSinceNow(seconds),
                   NSDefaultRunLoopMode, true))
            app->sendEvent(event);
        UpdateHandler::instance()->deliverDeferredChanges(nullptr);
    }
    // What the server shows of the window, kept as a PNG in the build
    // folder and read back.
    cairo_surface_t* shoot(unsigned long xid, const char* name) {
        // Requests still on their way must reach the server first, or the image could lack the
        // latest drawing.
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
        // The stride counts bytes, so the row offset is added before the cast to 32-bit pixels.
        // The low 24 bits are taken as red, green and blue as they stand, which needs a visual
        // with that layout.
        for (int y = 0; y < attributes.height; y++)
            for (int x = 0; x < attributes.width; x++)
                reinterpret_cast<uint32_t*>(data + y * stride)[x] =
                    uint32_t(XGetPixel(image, x, y) & 0xffffff);
        // Cairo must be told that its pixels were written directly.
        cairo_surface_mark_dirty(shot);
        XDestroyImage(image);
        const std::string file = std::string(SCREENSHOT_FOLDER) + "/" + name;
        EXPECT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(shot);
        // The caller owns the returned surface and destroys it.
        return cairo_image_surface_create_from_png(file.c_str());
    }

    // Declared first, so it is destroyed after the other members.
    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
    UScheme scheme;
    UScheme* saved = nullptr;
    UWindow* window = nullptr;
};

TEST_F(PlugViewX11Test, APlugInsEditorShowsInsideAFrameworkWindow) {
    TestPlugView plug;
    plug.size = Rect(0, 0, 160, 90);
    // The double lives on the stack; the test's own reference keeps a release elsewhere from being
    // the last.
    plug.addReference();
    window = new UWindow(URect(200, 200, 520, 400), "plug-in", UWindow::kPanelStyle);
    window->setBackgroundColor(UBrush(UColor(uint32(kWhite))));
    auto* view = new UPlugView(URect(60, 40, 220, 130), "", &plug);
    window->addView(view);
    ASSERT_TRUE(window->open());
    ASSERT_NE(plug.content, nullptr) << "the plug-in was never attached";
    pump();
    // The window draws its white again with the plug-in's view in place, so the shot also shows
    // whether that covers the view.
    window->invalidate();
    window->updateNow();
    pump();

    const unsigned long xid = backend->xwindow(static_cast<NSWindow*>(window->getNativeWindow()));
    cairo_surface_t* png = shoot(xid, "x11_plugview.png");
    ASSERT_NE(png, nullptr);
    // The view spans (60, 40) to (220, 130): (65, 45) and (210, 120) lie inside near opposite
    // corners, (55, 80) and (230, 80) just outside its left and right edges.
    EXPECT_TRUE(near(pixelAt(png, 60 + 5, 40 + 5), kPlugBlue, 8))
        << std::hex << pixelAt(png, 65, 45);
    EXPECT_TRUE(near(pixelAt(png, 60 + 150, 40 + 80), kPlugBlue, 8))
        << std::hex << pixelAt(png, 210, 120);
    EXPECT_TRUE(near(pixelAt(png, 60 - 5, 40 + 40), kWhite, 8)) << std::hex << pixelAt(png, 55, 80);
    EXPECT_TRUE(near(pixelAt(png, 60 + 170, 40 + 40), kWhite, 8));
    cairo_surface_destroy(png);

    window->closeWindow();  // the plug-in is detached before it goes
    window = nullptr;
    EXPECT_EQ(plug.content, nullptr);
    if (plug.frame)
        plug.frame->dropReference();
}

TEST_F(PlugViewX11Test, TheEditorPlugInsViewShowsInsideAFrameworkWindow) {
    KestrovanTest::EditorPlugIn plugIn(TEST_COMPONENT_PLUGINS);
    ASSERT_NE(plugIn.factory, nullptr) << "the editor plug-in did not load";
    window = new UWindow(URect(200, 200, 520, 400), "editor", UWindow::kPanelStyle);
    window->setBackgroundColor(UBrush(UColor(uint32(kWhite))));
    UView* editor = UPlugView::create(plugIn.makeEditor<IPlugView>());
    ASSERT_NE(editor, nullptr);
    // The view was created without a rectangle, so it gets its place before joining the window.
    editor->setFrame(URect(70, 50, 250, 150), false);
    window->addView(editor);
    ASSERT_TRUE(window->open());
    pump();
    window->invalidate();
    window->updateNow();
    pump();

    const unsigned long xid = backend->xwindow(static_cast<NSWindow*>(window->getNativeWindow()));
    cairo_surface_t* png = shoot(xid, "x11_plugin_editor.png");
    ASSERT_NE(png, nullptr);
    // The frame is 180 by 100 from (70, 50): (75, 55) and (240, 140) are inside, (65, 100) and
    // (260, 100) beside it.
    EXPECT_TRUE(near(pixelAt(png, 70 + 5, 50 + 5), kEditorGreen, 8))
        << std::hex << pixelAt(png, 75, 55);
    EXPECT_TRUE(near(pixelAt(png, 70 + 170, 50 + 90), kEditorGreen, 8))
        << std::hex << pixelAt(png, 240, 140);
    EXPECT_TRUE(near(pixelAt(png, 70 - 5, 50 + 50), kWhite, 8));
    EXPECT_TRUE(near(pixelAt(png, 70 + 190, 50 + 50), kWhite, 8));
    cairo_surface_destroy(png);

    window->closeWindow();  // the editor goes before its plug-in is unloaded
    window = nullptr;
}

}  // namespace
}  // namespace Kestrovan
