// Option menus on a real X server, chosen with XTest clicks from a second
// connection while their popups run: in menu mode the value's menu pops up
// under the field and the third entry is clicked; in list mode a popup list
// (a selector window) opens under the field and a row is clicked; a port
// value in list mode opens its own list of ports; the plain look's frame and
// a title's place are drawn. The screenshots are kept as
// "x11_option_menu_menu.png", "x11_option_menu_list.png",
// "x11_option_menu_ports.png" and "x11_option_menu_looks.png" in the build
// folder.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nsmenuwindow.h"
#include "appkit/nsrunloop.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "cocoawindowfixture.h"
#include "devices/pdevice.h"
#include "devices/pportfilter.h"
#include "devices/pportvalue.h"
#include "frame/mac/cocoaeventhandler.h"
#include "frame/mac/cocoaplatformmenu.h"
#include "frame/mac/cocoawindow.h"
#include "gui/core/ucontroller.h"
#include "gui/graphics/ubrush.h"
#include "gui/menus/umenuvalue.h"
#include "gui/popups/uoptionmenu.h"
#include "gui/popups/upopupselector.h"
#include "gui/values/unumericvalue.h"
#include "gui/views/udesktop.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "support/recordingpopupstringlist.h"
#include "support/recordingportregistry.h"
#include "support/typedport.h"
#include "x11display.h"
#include "x11pixels.h"
#include "x11pump.h"

// After the other headers: Xlib's macros clash with their names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "x11menuwindow.h"
#include "x11screen.h"

namespace Kestrovan {
namespace {

// Dark pixels on the first three rows of a menu of the width: its titles.
int titleInk(cairo_surface_t* shot, int width) {
    int ink = 0;
    for (int y = 4; y < 4 + NSMenuWindow::kRowHeight * 3; y++)
        for (int x = 10; x < std::min(width, 80); x++) ink += dark(pixelAt(shot, x, y));
    return ink;
}

// Dark pixels (all channels below 0x80) in a rectangle of the shot.
int darkPixels(cairo_surface_t* shot, int left, int top, int right, int bottom) {
    int dark = 0;
    for (int v = top; v < bottom; v++)
        for (int h = left; h < right; h++) {
            const uint32_t p = pixelAt(shot, h, v);
            if (((p >> 16) & 0xff) < 0x80 && ((p >> 8) & 0xff) < 0x80 && (p & 0xff) < 0x80)
                dark++;
        }
    return dark;
}

class OptionMenuX11Threaded : public CocoaWindowX11Test {
protected:
    OptionMenuX11Threaded() : CocoaWindowX11Test(URect(200, 200, 420, 280), "options") {}
    UOptionMenu* show(UValue* value, int32 style) {
        auto* menu = new UOptionMenu(URect(20, 20, 180, 40), style, value, nullptr, 0);
        window->addView(menu);
        EXPECT_TRUE(window->open());
        window->updateNow();
        pump(static_cast<NSWindow*>(window->getNativeWindow()));
        return menu;
    }
    // Where the field's lower-left corner is on the screen.
    Point underField(UOptionMenu* menu) {
        Point corner(0, menu->getHeight());
        menu->localToScreenPoint(corner);
        return corner;
    }
};

TEST_F(OptionMenuX11Threaded, MenuModePopsUpTheValuesMenuAndTheClickChoosesATag) {
    auto* ports = new UMenu(u"Ports");
    ports->addCommandItem(u"Port A", 0);
    ports->addCommandItem(u"Port B", 3);
    ports->addCommandItem(u"Port C", 7);
    auto* value = new UMenuValue(ports, true);
    ports->dropReference();
    value->setValue(0);
    UOptionMenu* menu = show(value, UOptionMenu::kThemeLook);
    const Point under = underField(menu);

    std::string problem;
    cairo_surface_t* shot = nullptr;
    int mx = 0, my = 0, mw = 0, mh = 0;
    std::thread user([&] {
        Display* display = XOpenDisplay(nullptr);
        if (!display) {
            problem = "no second connection";
            return;
        }
        bool found = false;
        for (int i = 0; i < 1500 && !found; i++) {  // 30 s at most
            // Higher than three rows: the value's menu.
            found = findMenuWindow(display, 3 * NSMenuWindow::kRowHeight + 1, mx, my, mw, mh);
            if (!found)
                pause(20);
        }
        if (!found) {
            problem = "the menu did not appear";
        } else {
            // Shot again until the menu shows its light rows and their titles.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            for (;;) {
                shot = grabScreen(display, mx, my, mw, mh);
                if (!shot || (!dark(pixelAt(shot, mw - 5, 6)) && titleInk(shot, mw) > 20) ||
                    std::chrono::steady_clock::now() >= deadline)
                    break;
                cairo_surface_destroy(shot);
                shot = nullptr;
                pause(20);
            }
            // The third entry: 4 pixels of padding, then rows.
            click(display, mx + 30,
                  my + 4 + NSMenuWindow::kRowHeight * 2 + NSMenuWindow::kRowHeight / 2);
        }
        XCloseDisplay(display);
    });
    menu->onMouseDown(Point(5, 5));
    user.join();
    ASSERT_TRUE(problem.empty()) << problem;
    EXPECT_EQ(value->getValue(), 7);
    // At the field's lower-left corner (the current entry, the first, over
    // the point).
    EXPECT_EQ(mx, under.h);
    EXPECT_LE(my, under.v);
    EXPECT_GT(my + mh, under.v);
    ASSERT_NE(shot, nullptr);
    save(shot, "x11_option_menu_menu.png");
    // A light menu with dark titles on its rows.
    EXPECT_FALSE(dark(pixelAt(shot, mw - 5, 6)));
    EXPECT_GT(titleInk(shot, mw), 20) << "the entries' titles";
    cairo_surface_destroy(shot);
    value->dropReference();
}

TEST_F(OptionMenuX11Threaded, ListModeOpensAPopupListAndTheClickChoosesARow) {
    KestrovanTest::ScopedPopupStringLists lists;
    auto* value = new UIntValue(2, 7);
    value->setValue(3);
    UOptionMenu* menu = show(value, UOptionMenu::kListMode);
    menu->setMenuRect(URect(0, 0, 140, 120));
    // The pointer away from where the list opens (the highlight follows
    // it).
    XTestFakeMotionEvent(backend->display(), -1, 5, 5, CurrentTime);
    XSync(backend->display(), False);

    // Inside the nested loop: once the popup is drawn, its screenshot, then
    // the user clicks row 4 from another connection.
    std::atomic<int> phase{0};
    std::atomic<int> rowX{0}, rowY{0};
    cairo_surface_t* shot = nullptr;
    int32 rowHeight = 0;
    int ticks = 0;
    NSTimer* timer = NSTimer::timerWithTimeInterval(0.05, true, [&](NSTimer* fired) {
        UPopupSelectorWindow* popup = UPopupSelector::getOpenWindow();
        if (!popup)
            return;
        // Once the popup shows and what the server sent has been handled.
        if (!x11WindowSettled(app, backend.get(),
                              static_cast<NSWindow*>(popup->getNativeWindow())) &&
            ++ticks < 600)
            return;
        fired->invalidate();
        auto* ns = static_cast<NSWindow*>(popup->getNativeWindow());
        popup->updateNow();
        ns->displayIfNeeded();
        backend->sync();
        shot = backend->screenshot(ns);
        rowHeight = lists.last->view->getRowHeight();
        Display* x = backend->display();
        ::Window child;
        int left = 0, top = 0;
        XTranslateCoordinates(x, backend->xwindow(ns), DefaultRootWindow(x), 0, 0, &left, &top,
                              &child);
        rowX = left + 30;
        rowY = top + 4 * rowHeight + rowHeight / 2;
        phase = 1;
    });
    NSRunLoop* loop = NSRunLoop::currentRunLoop();
    loop->addTimer(timer, NSModalPanelRunLoopMode);
    loop->addTimer(timer, NSRunLoopCommonModes);
    std::string problem;
    std::thread user([&] {
        for (int i = 0; i < 1500 && phase == 0; i++) pause(20);  // 30 s at most
        Display* display = XOpenDisplay(nullptr);
        if (!display || phase == 0) {
            problem = display ? "the popup list did not appear" : "no second connection";
            if (display)
                XCloseDisplay(display);
            return;
        }
        click(display, rowX, rowY);
        XCloseDisplay(display);
    });
    menu->onMouseDown(Point(5, 5));
    user.join();
    ASSERT_TRUE(problem.empty()) << problem;
    EXPECT_EQ(value->getValue(), 2 + 4);
    ASSERT_NE(shot, nullptr);
    save(shot, "x11_option_menu_list.png");
    // The value's row (row 1) is selected when the list opens: drawn in the
    // selection colour, the rows around it in the list's background.
    const uint32_t background = pixelAt(shot, 60, rowHeight / 2);
    const uint32_t selected = pixelAt(shot, 60, rowHeight + rowHeight / 2);
    EXPECT_FALSE(near(selected, background, 8))
        << std::hex << selected << " " << background << std::dec << " row height " << rowHeight;
    EXPECT_TRUE(near(pixelAt(shot, 60, 3 * rowHeight + rowHeight / 2), background, 8));
    cairo_surface_destroy(shot);
    value->dropReference();
}

// A view that counts the presses it gets.
class PressCounter : public UView {
public:
    explicit PressCounter(const URect& frame) : UView(frame, nullptr) {}
    bool onMouseDown(const Point&) override {
        presses++;
        return true;
    }
    int presses = 0;
};

// A click outside an open popup list closes it without a choice and does
// not reach the window under it.
TEST_F(OptionMenuX11Threaded, AClickOutsideThePopupListClosesItAndGoesNoFurther) {
    KestrovanTest::ScopedPopupStringLists lists;
    auto* value = new UIntValue(2, 7);
    value->setValue(3);
    // Above the field: in the popup's own coordinates the place would lie
    // on its list.
    auto* below = new PressCounter(URect(60, 2, 160, 18));
    window->addView(below);
    UOptionMenu* menu = show(value, UOptionMenu::kListMode);
    menu->setMenuRect(URect(0, 0, 140, 120));
    Point target(40, 8);
    below->localToScreenPoint(target);

    // Once the popup shows, the user clicks; should the click reach the
    // window under the popup instead, the popup is closed here, so that
    // the test ends.
    std::atomic<int> phase{0};
    int ticks = 0;
    NSTimer* timer = NSTimer::timerWithTimeInterval(0.05, true, [&](NSTimer*) {
        UPopupSelectorWindow* popup = UPopupSelector::getOpenWindow();
        if (phase == 0 && popup &&
            (x11WindowSettled(app, backend.get(),
                              static_cast<NSWindow*>(popup->getNativeWindow())) ||
             ++ticks >= 600))
            phase = 1;
        if (phase == 2 && popup && below->presses > 0)
            popup->closeWindow();
    });
    NSRunLoop* loop = NSRunLoop::currentRunLoop();
    loop->addTimer(timer, NSModalPanelRunLoopMode);
    loop->addTimer(timer, NSRunLoopCommonModes);
    std::string problem;
    std::thread user([&] {
        for (int i = 0; i < 1500 && phase == 0; i++) pause(20);  // 30 s at most
        Display* display = XOpenDisplay(nullptr);
        if (!display || phase == 0) {
            problem = display ? "the popup list did not appear" : "no second connection";
            if (display)
                XCloseDisplay(display);
            return;
        }
        click(display, target.h, target.v);
        phase = 2;
        XCloseDisplay(display);
    });
    menu->onMouseDown(Point(5, 5));
    timer->invalidate();
    user.join();
    ASSERT_TRUE(problem.empty()) << problem;
    EXPECT_EQ(UPopupSelector::getOpenWindow(), nullptr);
    EXPECT_EQ(value->getValue(), 3) << "nothing chosen";
    EXPECT_EQ(below->presses, 0);
    value->dropReference();
}

TEST_F(OptionMenuX11Threaded, APortValueInListModeOpensItsPortListAndTheClickChoosesAPort) {
    KestrovanTest::RecordingPortRegistry registry;
    auto* studio = new PDeviceNode("Studio", nullptr, nullptr);
    auto* device = new PDevice("Synth", studio);
    studio->addChild(device);
    auto* first = new KestrovanTest::TypedInput(device, "Synth In 1", "midi");
    auto* second = new KestrovanTest::TypedInput(device, "Synth In 2", "midi");
    device->addInputPort(first, true);
    device->addInputPort(second, true);
    auto* value = new PPortValue(nullptr, PPortFilter(PPortFilter::kInputs));
    ASSERT_TRUE(value->setPort(first));
    // Rows: "Not Connected", a separator, the two ports.
    UOptionMenu* menu = show(value, UOptionMenu::kListMode);
    XTestFakeMotionEvent(backend->display(), -1, 5, 5, CurrentTime);
    XSync(backend->display(), False);

    std::atomic<int> phase{0};
    std::atomic<int> rowX{0}, rowY{0};
    cairo_surface_t* shot = nullptr;
    const int32 rowHeight = scheme.getMetric(UScheme::findMetric("listrowheight"));
    int ticks = 0;
    NSTimer* timer = NSTimer::timerWithTimeInterval(0.05, true, [&](NSTimer* fired) {
        UPopupSelectorWindow* popup = UPopupSelector::getOpenWindow();
        if (!popup)
            return;
        // Once the popup shows and what the server sent has been handled.
        if (!x11WindowSettled(app, backend.get(),
                              static_cast<NSWindow*>(popup->getNativeWindow())) &&
            ++ticks < 600)
            return;
        fired->invalidate();
        auto* ns = static_cast<NSWindow*>(popup->getNativeWindow());
        popup->updateNow();
        ns->displayIfNeeded();
        backend->sync();
        shot = backend->screenshot(ns);
        Display* x = backend->display();
        ::Window child;
        int left = 0, top = 0;
        XTranslateCoordinates(x, backend->xwindow(ns), DefaultRootWindow(x), 0, 0, &left, &top,
                              &child);
        rowX = left + 40;
        rowY = top + 3 * rowHeight + rowHeight / 2;
        phase = 1;
    });
    NSRunLoop* loop = NSRunLoop::currentRunLoop();
    loop->addTimer(timer, NSModalPanelRunLoopMode);
    loop->addTimer(timer, NSRunLoopCommonModes);
    std::string problem;
    std::thread user([&] {
        for (int i = 0; i < 1500 && phase == 0; i++) pause(20);  // 30 s at most
        Display* display = XOpenDisplay(nullptr);
        if (!display || phase == 0) {
            problem = display ? "the port list did not appear" : "no second connection";
            if (display)
                XCloseDisplay(display);
            return;
        }
        click(display, rowX, rowY);
        XCloseDisplay(display);
    });
    menu->onMouseDown(Point(5, 5));
    user.join();
    ASSERT_TRUE(problem.empty()) << problem;
    EXPECT_EQ(value->getPort(), second);
    ASSERT_NE(shot, nullptr);
    save(shot, "x11_option_menu_ports.png");
    // The current port's row carries the check mark in its first square, the
    // other port's row none; the separator row is a line across its middle.
    EXPECT_GT(darkPixels(shot, 0, 2 * rowHeight, rowHeight, 3 * rowHeight), 4);
    EXPECT_EQ(darkPixels(shot, 0, 3 * rowHeight, rowHeight, 4 * rowHeight), 0);
    EXPECT_GT(darkPixels(shot, 10, rowHeight, 90, 2 * rowHeight), 40);
    // The ports' names are readable: ink right of the check-mark square.
    EXPECT_GT(darkPixels(shot, rowHeight, 3 * rowHeight, 100, 4 * rowHeight), 10);
    EXPECT_GT(darkPixels(shot, rowHeight, 0, 100, rowHeight), 10);  // "Not Connected"
    cairo_surface_destroy(shot);
    value->dropReference();
    studio->dropReference();
}

// The plain-text look with the theme look is framed in the LED gadgets'
// colour; the title of an option menu stands beside the text area and the
// arrow's place (15 pixels).
TEST_F(OptionMenuX11Threaded, ThePlainLookIsFramedAsLedGadgetsAndTheTitleStandsBesideTheArrow) {
    scheme.setSkinColor("datafieldledgadget", UColor(uint32(0xd01010)));
    auto* value = new UIntValue(0, 3);
    auto* led = new UOptionMenu(URect(20, 10, 180, 30), UOptionMenu::kThemeLook | 0x200 | 0x10,
                                value, nullptr, 0);
    auto* titled = new UOptionMenu(URect(20, 50, 300, 70), 0, value, u"Title", 100);
    window->addView(led);
    window->addView(titled);
    ASSERT_TRUE(window->open());
    cairo_surface_t* shot = shoot("x11_option_menu_looks.png");
    ASSERT_NE(shot, nullptr);
    // The first pixel that is not the window's white, along a row from the
    // left, in the window.
    auto firstInk = [&](int32 from, int32 to, int32 v) {
        for (int32 h = from; h < to; h++)
            if (!near(pixelAt(shot, h, v), 0xffffff, 60))
                return h;
        return -1;
    };

    const URect ledFrame = led->getFrame();
    const int32 ledAt =
        firstInk(ledFrame.left - 2, ledFrame.right, ledFrame.top + ledFrame.getHeight() / 2);
    ASSERT_GE(ledAt, 0);
    EXPECT_TRUE(near(pixelAt(shot, ledAt, ledFrame.top + ledFrame.getHeight() / 2), 0xd01010, 40))
        << std::hex << pixelAt(shot, ledAt, ledFrame.top + ledFrame.getHeight() / 2);

    // The title's place starts past the text area and the arrow's place
    // (15 pixels), and the title's first ink 5 pixels into it.
    const URect frame = titled->getFrame();
    const URect title = titled->getTitleRect();
    EXPECT_EQ(title.left, titled->getBounds().right + 15);
    const int32 titleAt = firstInk(frame.left + titled->getArrowRect().right, frame.right,
                                   frame.top + frame.getHeight() / 2);
    ASSERT_GE(titleAt, 0);
    EXPECT_GE(titleAt, frame.left + title.left + 5);
    cairo_surface_destroy(shot);
    value->dropReference();
}

}  // namespace
}  // namespace Kestrovan
