// A popup menu on a real X server, opened at a point of the window the
// mouse was last in: the menu window of the pop-up button cell
// (override-redirect, drawn with Cairo and Pango) with a submenu, a
// checked entry, a separator and a disabled entry, driven through XTest
// from a second connection while the menu's tracking loop runs.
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
#include "appkit/nsx11backend.h"
#include "components/fmessage.h"
#include "frame/mac/cocoaplatformmenu.h"
#include "frame/mac/cocoawindow.h"
#include "gui/menus/umenu.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"
#include "x11display.h"
#include "x11pixels.h"

// After the other headers: Xlib's macros clash with their names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "x11screen.h"

namespace Kestrovan {
namespace {

class Recorder : public CmObject {
public:
    int32 handleMessage(FMessage& message) override {
        messages.push_back(message.getMessageID());
        return 1;
    }
    std::vector<std::string> messages;
};

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
};

// The mapped override-redirect windows larger than a pixel, left to right.
std::vector<Box> menuWindows(Display* display) {
    std::vector<Box> found;
    ::Window root, parent, *children = nullptr;
    unsigned int count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    for (unsigned int i = 0; i < count; i++) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes))
            continue;
        if (attributes.map_state == IsViewable && attributes.override_redirect &&
            attributes.width > 1 && attributes.height > 1)
            found.push_back({attributes.x, attributes.y, attributes.width, attributes.height});
    }
    if (children)
        XFree(children);
    std::sort(found.begin(), found.end(), [](const Box& a, const Box& b) { return a.x < b.x; });
    return found;
}

// Waits up to 30 s for count menu windows.
std::vector<Box> waitForMenus(Display* display, size_t count) {
    for (int i = 0; i < 1500; i++) {
        std::vector<Box> found = menuWindows(display);
        if (found.size() >= count)
            return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return menuWindows(display);
}

class MenuX11Threaded : public ::testing::Test {
protected:
    void SetUp() override {
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
        NSApp->discardEventsMatchingMask(NSAnyEventMask);
        PlatformMenus::factory = &createCocoaPlatformMenu;
    }
    void TearDown() override {
        if (backend) {
            NSApp->discardEventsMatchingMask(NSAnyEventMask);
            NSSetWindowBackend(nullptr);
        }
    }
    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
};

TEST_F(MenuX11Threaded, APopupWithASubmenuHandsBackTheEntryChosenWithTheMouse) {
    Recorder recorder;
    auto* menu = new UMenu(u"Popup");
    menu->addCommandItem(u"Checked", 1, &recorder)->setChecked(true);
    menu->addSeparator();
    menu->addCommandItem(u"Disabled", 2, &recorder)->setEnabled(false);
    auto* sub = new UMenu(u"More");
    menu->addItem(sub);
    UMenuItem* deep = sub->addCommandItem(u"Deep", 7, &recorder);
    sub->addCommandItem(u"Deeper", 8, &recorder);

    // The menu opens at the point, in the window the mouse was last in.
    setPlatformWindowMaker(createCocoaPlatformWindow);
    auto* window =
        new UWindow(URect(100, 100, 500, 400), "menu owner", UWindow::kFrame | UWindow::kTitle);
    ASSERT_TRUE(window->open());
    UDesktop::instance()->setMouseWindow(window);

    // The user, on a connection of its own while the menu tracks.
    std::string problem;
    cairo_surface_t* shot = nullptr;
    Box outer, inner;
    std::thread user([&] {
        Display* display = XOpenDisplay(nullptr);
        if (!display) {
            problem = "no second connection";
            return;
        }
        auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(150)); };
        auto moveTo = [&](int x, int y) {
            XTestFakeMotionEvent(display, DefaultScreen(display), x, y, 0);
            XFlush(display);
            pause();
        };
        std::vector<Box> menus = waitForMenus(display, 1);
        if (menus.empty()) {
            problem = "the menu window did not appear";
        } else {
            outer = menus[0];
            // Rows from the top: 4 padding, Checked, separator, Disabled, More.
            int moreY = outer.y + 4 + NSMenuWindow::kRowHeight * 2 +
                        NSMenuWindow::kSeparatorHeight + NSMenuWindow::kRowHeight / 2;
            moveTo(outer.x + 30, outer.y + 15);
            moveTo(outer.x + 30, moreY);
            menus = waitForMenus(display, 2);
            if (menus.size() < 2) {
                problem = "the submenu did not open";
            } else {
                inner = menus[1];
                const int width = inner.x + inner.width - outer.x;
                const int height =
                    std::max(outer.y + outer.height, inner.y + inner.height) - outer.y;
                // Shot again until both windows show what the pointer did:
                // the More row highlighted and the submenu drawn.
                const int moreRow =
                    4 + NSMenuWindow::kRowHeight * 2 + NSMenuWindow::kSeparatorHeight + 2;
                auto drawn = [&](cairo_surface_t* picture) {
                    const uint32_t more = pixelAt(picture, outer.width - 30, moreRow);
                    const uint32_t below = pixelAt(picture, inner.x - outer.x + inner.width - 5,
                                                   inner.y - outer.y + 6);
                    return (more & 0xFF) > 180 && (more >> 16) < 100 && (below >> 16) > 230;
                };
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                for (;;) {
                    shot = grabScreen(display, outer.x, outer.y, width, height);
                    if (!shot || drawn(shot) || std::chrono::steady_clock::now() >= deadline)
                        break;
                    cairo_surface_destroy(shot);
                    shot = nullptr;
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                // Along the More row into the submenu, then down to Deep.
                int deepY = inner.y + 4 + NSMenuWindow::kRowHeight / 2;
                moveTo(inner.x + 20, moreY);
                moveTo(inner.x + 30, deepY);
                XTestFakeButtonEvent(display, 1, True, 0);
                XFlush(display);
                pause();
                XTestFakeButtonEvent(display, 1, False, 0);
                XFlush(display);
            }
        }
        if (!problem.empty()) {
            // End the tracking (the application's queue takes events from
            // any thread).
            NSApp->postEvent(NSEvent::keyEventWithType(NSKeyDown, {0, 0}, 0, 0, 0, u"\x1b", u"\x1b",
                                                       false, kVK_Escape),
                             false);
        }
        XCloseDisplay(display);
    });

    UMenuItem* chosen = nullptr;
    int32 tag = 0;
    int32 leaf = menu->popup(Point(200, 150), -1, &tag, UMenu::kNoPreselection, &chosen);
    user.join();
    window->closeWindow();
    ASSERT_TRUE(problem.empty()) << problem;
    EXPECT_EQ(chosen, deep);
    EXPECT_EQ(tag, 7);
    EXPECT_EQ(leaf, 3);
    EXPECT_TRUE(recorder.messages.empty()) << "the platform does not choose the entry";
    EXPECT_TRUE(NSMenuTracking::openWindows().empty());
    EXPECT_EQ(outer.x, 200);
    EXPECT_EQ(outer.y, 150);

    ASSERT_NE(shot, nullptr);
    const std::string file = std::string(SCREENSHOT_FOLDER) + "/x11_menu_popup.png";
    EXPECT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);
    auto channel = [](uint32_t rgb, int shift) { return int((rgb >> shift) & 0xFF); };
    // The background, the separator line, the highlighted More row (blue)
    // and the unhighlighted submenu.
    uint32_t background = pixelAt(shot, outer.width - 5, 4 + 3);
    EXPECT_GT(channel(background, 16), 230);
    uint32_t separator = pixelAt(shot, outer.width / 2, 4 + NSMenuWindow::kRowHeight + 4);
    EXPECT_LT(channel(separator, 16), 215);
    EXPECT_GT(channel(separator, 16), 180);
    int moreRow = 4 + NSMenuWindow::kRowHeight * 2 + NSMenuWindow::kSeparatorHeight + 2;
    uint32_t highlighted = pixelAt(shot, outer.width - 30, moreRow);
    EXPECT_GT(channel(highlighted, 0), 180);
    EXPECT_LT(channel(highlighted, 16), 100);
    uint32_t submenu = pixelAt(shot, inner.x - outer.x + inner.width - 5, inner.y - outer.y + 6);
    EXPECT_GT(channel(submenu, 16), 230);
    // Some darker pixels where the check mark and the titles are.
    int dark = 0;
    for (int x = 4; x < 18; x++)
        for (int y = 6; y < 24; y++) dark += channel(pixelAt(shot, x, y), 8) < 120;
    EXPECT_GT(dark, 3) << "the check mark";
    cairo_surface_destroy(shot);
    menu->dropReference();
}

}  // namespace
}  // namespace Kestrovan
