// A context menu on a real X server: a right click through XTest on a view
// that offers context-menu entries opens the menu at the pointer (the
// window's right click, the base views' context menu and the Cocoa menu
// window), and the entry then clicked reaches the view. The screenshot is
// kept as "x11_context_menu.png" in the build folder.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nsmenuwindow.h"
#include "appkit/nsx11backend.h"
#include "cocoawindowfixture.h"
#include "components/fmessage.h"
#include "gui/menus/umenu.h"
#include "gui/views/uwindow.h"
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

// A view that offers "Rename" and "Delete" in its context menu and records
// the tags chosen.
class EntriesView : public UView {
public:
    explicit EntriesView(const URect& frame) : UView(frame, nullptr) {}
    int32 handleMessage(FMessage& message) override {
        if (message.isMessage("ContextMenu")) {
            asked++;
            CmObject* menu = message.getObject("Menu");
            if (menu && menu->isOfClass(UMenu::kClassName, true)) {
                static_cast<UMenu*>(menu)->addCommandItem(u"Rename", 1, this);
                static_cast<UMenu*>(menu)->addCommandItem(u"Delete", 2, this);
            }
            return 0;
        }
        if (message.isMessage("MenuCanSelect"))
            return 1;
        if (message.isMessage("MenuSelect")) {
            chosen = int32(message.getInt("Tag"));
            return 1;
        }
        return UView::handleMessage(message);
    }
    int asked = 0;
    int32 chosen = 0;
};

// Dark pixels of one menu row (row 0 the first), left part: its title.
int rowInk(cairo_surface_t* shot, int left, int top, int row) {
    int ink = 0;
    const int rowTop = top + 4 + NSMenuWindow::kRowHeight * row;
    for (int v = rowTop; v < rowTop + NSMenuWindow::kRowHeight; v++)
        for (int h = left + 8; h < left + 70; h++) ink += dark(pixelAt(shot, h, v));
    return ink;
}

class ContextMenuX11Threaded : public CocoaWindowX11Test {
protected:
    ContextMenuX11Threaded() : CocoaWindowX11Test(URect(160, 140, 460, 340), "context") {}
};

TEST_F(ContextMenuX11Threaded, ARightClickOnAViewOpensItsContextMenuAtThePointer) {
    auto* view = new EntriesView(URect(40, 30, 240, 150));
    window->addView(view);
    ASSERT_TRUE(window->open());
    ASSERT_TRUE(pumpX11EventsUntil(
        app, backend.get(), [&] { return x11WindowSettled(app, backend.get(), nativeWindow()); }));
    Point target(100, 60);
    view->localToScreenPoint(target);
    const Point windowTopLeft = [&] {
        Point corner(0, 0);
        window->localToScreenPoint(corner);
        return corner;
    }();

    // The user, on a connection of its own: the right click, then, once the
    // menu shows its entries, a click on the second one.
    std::string problem;
    cairo_surface_t* shot = nullptr;
    int mx = 0, my = 0, mw = 0, mh = 0;
    int shotLeft = 0, shotTop = 0;
    std::atomic<bool> done{false};
    std::thread user([&] {
        Display* display = XOpenDisplay(nullptr);
        if (!display) {
            problem = "no second connection";
            done = true;
            return;
        }
        XTestFakeMotionEvent(display, DefaultScreen(display), target.h, target.v, 0);
        XFlush(display);
        pause();
        XTestFakeButtonEvent(display, 3, True, 0);
        XTestFakeButtonEvent(display, 3, False, 0);
        XFlush(display);
        bool found = false;
        for (int i = 0; i < 1500 && !found; i++) {  // 30 s at most
            found = findMenuWindow(display, 2 * NSMenuWindow::kRowHeight, mx, my, mw, mh);
            if (!found)
                pause(20);
        }
        if (!found) {
            problem = "the context menu did not appear";
        } else {
            // The window and the menu over it, shot again until both rows
            // show their titles.
            shotLeft = std::min(mx, int(windowTopLeft.h));
            shotTop = std::min(my, int(windowTopLeft.v));
            const int right = std::max(mx + mw, int(windowTopLeft.h) + 300);
            const int bottom = std::max(my + mh, int(windowTopLeft.v) + 200);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            for (;;) {
                shot = grabScreen(display, shotLeft, shotTop, right - shotLeft, bottom - shotTop);
                if (!shot ||
                    (rowInk(shot, mx - shotLeft, my - shotTop, 0) > 10 &&
                     rowInk(shot, mx - shotLeft, my - shotTop, 1) > 10) ||
                    std::chrono::steady_clock::now() >= deadline)
                    break;
                cairo_surface_destroy(shot);
                shot = nullptr;
                pause(20);
            }
            click(display, mx + 30, my + 4 + NSMenuWindow::kRowHeight * 3 / 2);
        }
        if (!problem.empty())
            NSApp->postEvent(NSEvent::keyEventWithType(NSKeyDown, {0, 0}, 0, 0, 0, u"\x1b", u"\x1b",
                                                       false, kVK_Escape),
                             false);
        XCloseDisplay(display);
        done = true;
    });
    // The right click arrives here; the menu's loop runs inside its
    // handling until the entry is clicked.
    pumpX11EventsUntil(app, backend.get(), [&] { return view->chosen != 0 || done; });
    user.join();
    ASSERT_TRUE(problem.empty()) << problem;
    EXPECT_EQ(view->asked, 1);
    EXPECT_EQ(view->chosen, 2) << "\"Delete\" was clicked";
    // The menu opened at the pointer.
    EXPECT_LE(std::abs(mx - int(target.h)), 2);
    EXPECT_LE(std::abs(my - int(target.v)), 2);
    EXPECT_EQ(mh, 8 + 2 * NSMenuWindow::kRowHeight) << "two entries, no separator";

    ASSERT_NE(shot, nullptr);
    save(shot, "x11_context_menu.png");
    // The menu: light, with a title on each row; the window beside it stays
    // white.
    const int menuLeft = mx - shotLeft, menuTop = my - shotTop;
    EXPECT_FALSE(dark(pixelAt(shot, menuLeft + mw - 5, menuTop + 6)));
    EXPECT_GT(rowInk(shot, menuLeft, menuTop, 0), 10) << "Rename";
    EXPECT_GT(rowInk(shot, menuLeft, menuTop, 1), 10) << "Delete";
    EXPECT_TRUE(near(
        pixelAt(shot, int(windowTopLeft.h) - shotLeft + 20, int(windowTopLeft.v) - shotTop + 180),
        0xffffff, 8));
    cairo_surface_destroy(shot);
}

}  // namespace
}  // namespace Kestrovan
