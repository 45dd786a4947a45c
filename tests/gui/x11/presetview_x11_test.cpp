// A compact preset view in a real X window: the framed box titled
// "Presets" with the preset option menu and the "Store" and "Remove"
// buttons in one row, kept as "x11_preset_view.png" in the build folder and
// checked on a few pixels; then a click through XTest from a second
// connection on "Remove" takes the current preset away, and the menu shows
// no preset ("x11_preset_view_removed.png").
#include <cairo.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "base/updatehandler.h"
#include "components/fpreset.h"
#include "containers/iptr.h"
#include "gui/graphics/ufont.h"
#include "gui/menus/upresetlistvalue.h"
#include "gui/popups/upresetoptionmenu.h"
#include "gui/popups/upresetview.h"
#include "support/presetdoubles.h"
#include "x11pixels.h"
// Last: it brings Xlib, whose macros clash with the names above.
#include "cocoawindowfixture.h"

namespace Kestrovan {
namespace {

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

class PresetViewX11Threaded : public CocoaWindowX11Test {
protected:
    PresetViewX11Threaded() : CocoaWindowX11Test(URect(200, 200, 500, 300), "presets") {}
    void SetUp() override {
        CocoaWindowX11Test::SetUp();
        scheme.setMetric(0, 4);
    }
    // The view's rectangle in the window's content.
    static Rect inWindow(UView* view) {
        Point p;
        view->viewToWindowPoint(p);
        const URect& f = view->getFrame();
        return Rect(p.h, p.v, p.h + f.getWidth(), p.v + f.getHeight());
    }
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
        click(display, centre.h, centre.v);
        XCloseDisplay(display);
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (list->countPresets() == 2 && std::chrono::steady_clock::now() < deadline)
        pump(nativeWindow(), 0.05);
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
