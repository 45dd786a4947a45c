// A compact preset view in a real X window: the framed box titled
// "Presets" with the preset option menu and the "Store" and "Remove"
// buttons in one row, kept as "x11_preset_view.png" in the build folder and
// checked on a few pixels; then a click through XTest from a second
// connection on "Remove" takes the current preset away, and the menu shows
// no preset ("x11_preset_view_removed.png").
#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "appkit/nsapplication.h"
#include "appkit/nsrunloop.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "base/updatehandler.h"
#include "components/fpreset.h"
#include "containers/iptr.h"
#include "frame/mac/cocoaeventhandler.h"
#include "frame/mac/cocoaplatformmenu.h"
#include "frame/mac/cocoawindow.h"
#include "gui/core/ucontroller.h"
#include "gui/graphics/ubrush.h"
#include "gui/graphics/ufont.h"
#include "gui/menus/upresetlistvalue.h"
#include "gui/popups/upresetoptionmenu.h"
#include "gui/popups/upresetview.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "support/presetdoubles.h"
#include "x11display.h"
#include "x11pixels.h"

// After the other headers: Xlib's macros clash with their names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace Kestrovan {
namespace {

void pause(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Dark pixels in a rectangle of the shot (window coordinates).
int inkIn(cairo_surface_t* shot, const Rect& r) {
    int inked = 0;
    for (int y = r.top; y < r.bottom; y++)
        for (int x = r.left; x < r.right; x++) inked += dark(pixelAt(shot, x, y));
    return inked;
}

// Pixels that are not dark: the light text of the LED field.
int lightIn(cairo_surface_t* shot, const Rect& r) {
    return (r.right - r.left) * (r.bottom - r.top) - inkIn(shot, r);
}

class PresetViewX11Threaded : public ::testing::Test {
protected:
    void SetUp() override {
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
        app->discardEventsMatchingMask(NSAnyEventMask);
        setPlatformWindowMaker(createCocoaPlatformWindow);
        PlatformMenus::factory = &createCocoaPlatformMenu;
        controller = new UController;
        handler = new CocoaEventHandler;
        scheme.initColors();
        scheme.initFonts();
        scheme.setMetric(0, 4);
        saved = UScheme::mainScheme;
        UScheme::mainScheme = &scheme;
        window = new UWindow(URect(200, 200, 500, 300), "presets", UWindow::kPanelStyle);
        window->setBackgroundColor(UBrush(UColor(uint32(0xffffff))));
    }
    void TearDown() override {
        if (window)
            window->closeWindow();
        UScheme::mainScheme = saved;
        if (handler)
            handler->dropReference();
        if (controller)
            controller->dropReference();
        PlatformMenus::factory = nullptr;
        setPlatformWindowMaker(nullptr);
        if (backend) {
            app->discardEventsMatchingMask(NSAnyEventMask);
            NSSetWindowBackend(nullptr);
        }
    }
    NSWindow* ns() { return static_cast<NSWindow*>(window->getNativeWindow()); }
    void pump(double seconds) {
        backend->sync();
        while (NSEvent* event = app->nextEventMatchingMask(
                   NSAnyEventMask, NSDate::dateWithTimeIntervalSinceNow(seconds),
                   NSDefaultRunLoopMode, true))
            app->sendEvent(event);
        ns()->displayIfNeeded();
        backend->sync();
    }
    // The view's rectangle in the window's content.
    static Rect inWindow(UView* view) {
        Point p;
        view->viewToWindowPoint(p);
        const URect& f = view->getFrame();
        return Rect(p.h, p.v, p.h + f.getWidth(), p.v + f.getHeight());
    }
    cairo_surface_t* shoot(const char* name) {
        window->updateNow();
        pump(0.2);
        cairo_surface_t* shot = backend->screenshot(ns());
        if (!shot)
            return nullptr;
        const std::string file = std::string(SCREENSHOT_FOLDER) + "/" + name;
        EXPECT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);
        return shot;
    }

    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
    UController* controller = nullptr;
    CocoaEventHandler* handler = nullptr;
    USystemScheme scheme;
    UScheme* saved = nullptr;
    UWindow* window = nullptr;
};

TEST_F(PresetViewX11Threaded, CompactViewDrawsItsRowAndRemoveTakesThePresetAway) {
    Held<FPresetList> list(new FPresetList(u"X11 Presets"));
    list->addPreset(FAttributes::newTree(), u"Warm", true, -1);
    list->addPreset(FAttributes::newTree(), u"Cold", true, -1);
    KestrovanTest::RecordingPresetStorage storage;
    CmObject owner;
    Held<UPresetListValue> value(new UPresetListValue(&owner, list.get(), &storage));
    value->setValue(0);
    auto* view = new UPresetView(Point(10, 10), value.get(), true);
    window->addView(view);
    // The field has the LED look (a dark field in the text display's own
    // font): its text is given a light colour here.
    UFont led(scheme.getFont(UScheme::findFont("smalldata")));
    led.setColor(UColor(uint32(0xffff00)));
    view->getOptionMenu()->setFont(led);
    ASSERT_TRUE(window->open());
    EXPECT_EQ(view->getWidth(), 264);

    cairo_surface_t* shot = shoot("x11_preset_view.png");
    ASSERT_NE(shot, nullptr);
    UView* frame = view->getFirstChild();
    UView* menu = view->getOptionMenu();
    UView* store = frame->getChildAfter(menu);
    UView* remove = frame->getLastChild();
    const Rect box = inWindow(view), field = inWindow(menu), storeRect = inWindow(store),
               removeRect = inWindow(remove);
    // One row: the field, then "Store", then "Remove", 4 pixels apart.
    EXPECT_EQ(storeRect.left - field.right, 4);
    EXPECT_EQ(removeRect.left - storeRect.right, 4);
    EXPECT_EQ(field.top, storeRect.top);
    // The title "Presets" over the frame's top edge, the current preset's
    // name light in the dark field, the buttons' titles.
    EXPECT_GT(inkIn(shot, Rect(box.left + 4, box.top, box.left + 60, field.top)), 10);
    const Rect text(field.left + 2, field.top + 2, field.right - 16, field.bottom - 2);
    EXPECT_TRUE(dark(pixelAt(shot, field.left + 1, field.bottom - 2)));
    const int nameLight = lightIn(shot, text);
    EXPECT_GT(nameLight, 10);
    EXPECT_GT(inkIn(shot, Rect(storeRect.left + 8, storeRect.top + 4, storeRect.right - 8,
                               storeRect.bottom - 4)),
              10);
    EXPECT_GT(inkIn(shot, Rect(removeRect.left + 8, removeRect.top + 4, removeRect.right - 8,
                               removeRect.bottom - 4)),
              10);
    // Right of the box: the window's white background.
    EXPECT_TRUE(near(pixelAt(shot, box.right + 10, box.top + 10), 0xffffff, 2))
        << std::hex << pixelAt(shot, box.right + 10, box.top + 10);
    cairo_surface_destroy(shot);

    // The user clicks "Remove" from a second connection.
    Point centre(remove->getWidth() / 2, remove->getHeight() / 2);
    remove->localToScreenPoint(centre);
    std::string problem;
    std::thread user([&] {
        Display* display = XOpenDisplay(nullptr);
        if (!display) {
            problem = "no second connection";
            return;
        }
        XTestFakeMotionEvent(display, DefaultScreen(display), centre.h, centre.v, 0);
        XFlush(display);
        pause(150);
        XTestFakeButtonEvent(display, 1, True, 0);
        XFlush(display);
        pause(150);
        XTestFakeButtonEvent(display, 1, False, 0);
        XFlush(display);
        XCloseDisplay(display);
    });
    for (int i = 0; i < 40 && list->countPresets() == 2; i++) pump(0.05);
    user.join();
    ASSERT_TRUE(problem.empty()) << problem;
    EXPECT_EQ(list->countPresets(), 1);
    EXPECT_EQ(std::u16string(list->getPresetName(0)), u"Cold");
    EXPECT_EQ(value->getValue(), -1);

    // The value's change reaches the field with the deferred changes.
    UpdateHandler::instance()->deliverDeferredChanges(nullptr);
    cairo_surface_t* after = shoot("x11_preset_view_removed.png");
    ASSERT_NE(after, nullptr);
    // The field shows "-" now: less light than the name had.
    const int dashLight = lightIn(after, text);
    EXPECT_GT(dashLight, 0);
    EXPECT_LT(dashLight, nameLight);
    cairo_surface_destroy(after);
    // The view's value refers to the list: the window goes first.
    window->closeWindow();
    window = nullptr;
}

}  // namespace
}  // namespace Kestrovan
