// The tree view and the windows browser on X. A tree view with a column
// header and a selected row is kept as "x11_tree_view.png". The browser
// lists three test windows; a click through XTest on the back-most one's
// row and then on "Activate" brings that window to the front
// ("x11_windows_browser.png" keeps the browser with the chosen row).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "base/updatehandler.h"
#include "edit/trees/gtree.h"
#include "edit/treeviewer/gtreeselection.h"
#include "edit/treeviewer/gtreeview.h"
#include "edit/treeviewer/gtreeviewer.h"
#include "edit/windowsbrowser/gwindowsbrowser.h"
#include "edit/windowsbrowser/gwindowsinformer.h"
#include "frame/mac/cocoaeventhandler.h"
#include "frame/mac/cocoawindow.h"
#include "gui/controls/ucontrol.h"
#include "gui/core/ucontroller.h"
#include "gui/graphics/ubrush.h"
#include "gui/values/uvalue.h"
#include "gui/views/udesktop.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "x11display.h"
#include "x11pixels.h"
#include "x11pump.h"

// Last: Xlib defines names that the headers above use.
#include <X11/extensions/XTest.h>

namespace Kestrovan {
namespace {

// Puts a tree view and the windows browser into real X windows and checks them by their own state
// and by screenshot pixels. Each test starts with the X backend and a fixture-owned colour scheme
// installed, and ends with both taken out again. Row rectangles come from the viewer, are turned
// into root positions and are played as pointer events by a second X connection on its own thread,
// while the test thread dispatches what arrives. Checks follow only after the pump, when events
// and deferred drawing have been handled.
class WindowsBrowserX11Threaded : public ::testing::Test {
protected:
    // The backend must be installed before the event discard and before a test opens a window, as
    // both go through it.
    void SetUp() override {
        UpdateHandler::instance(true);
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
        app->discardEventsMatchingMask(NSAnyEventMask);
        setPlatformWindowMaker(createCocoaPlatformWindow);
        controller = new UController;
        handler = new CocoaEventHandler;
        scheme.initColors();
        scheme.initFonts();
        // The scheme in use is kept for TearDown: the fixture's own one is a member and dies with
        // it, so the global pointer must not outlive the test.
        saved = UScheme::mainScheme;
        UScheme::mainScheme = &scheme;
    }
    // The test framework runs this even when SetUp stopped early, for instance without a display,
    // so handler, controller and backend may still be null.
    void TearDown() override {
        UScheme::mainScheme = saved;
        if (handler)
            handler->dropReference();
        if (controller)
            controller->dropReference();
        setPlatformWindowMaker(nullptr);
        if (backend) {
            // Leftover events are thrown away while the backend is still installed, so that none
            // reaches the next test.
            app->discardEventsMatchingMask(NSAnyEventMask);
            NSSetWindowBackend(nullptr);
        }
    }
    // Handles everything the server has sent (drainX11Events), then the
    // values' deferred changes and the drawing they bring.
    void pump(NSWindow* ns) { settleX11Window(app, backend.get(), ns); }
    // The root position of a point of a view.
    void rootOf(UView* view, int x, int y, int& rootX, int& rootY) {
        Point point(x, y);
        // Converts the point in place, from the view's coordinates to the window's; the X call
        // then adds the window's position on the root.
        view->localToWindowPoint(point);
        auto* ns = static_cast<NSWindow*>(view->getWindow()->getNativeWindow());
        ::Window child;
        XTranslateCoordinates(backend->display(), backend->xwindow(ns),
                              DefaultRootWindow(backend->display()), point.h, point.v, &rootX,
                              &rootY, &child);
    }
    // Clicks at the root points one after the other through XTest.
    void clickAll(const std::vector<std::pair<int, int>>& points, NSWindow* ns) {
        // The name is copied into the thread, which opens its own connection from it: the
        // backend's connection stays with the dispatching thread alone.
        std::string name = DisplayString(backend->display());
        std::atomic<bool> played{false};
        std::thread player([&played, name, points] {
            Display* own = XOpenDisplay(name.c_str());
            if (!own) {
                // Without a connection no click is played, but the flag must still be set or the
                // pump below would wait for it in vain.
                played = true;
                return;
            }
            // The pace of a user's hand, so that the press, moves and release
            // come at distinct moments; nothing is checked until all are handled.
            auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
            for (auto [x, y] : points) {
                XTestFakeMotionEvent(own, -1, x, y, CurrentTime);
                // Makes the server take the motion before the pause; left in the output buffer,
                // the requests could go out together and the pauses would space nothing.
                XSync(own, False);
                pause(150);
                XTestFakeButtonEvent(own, 1, True, CurrentTime);
                XSync(own, False);
                pause(80);
                XTestFakeButtonEvent(own, 1, False, CurrentTime);
                XSync(own, False);
                // One click thus takes at least 150 + 80 + 600 = 830 ms.
                pause(600);  // no double click
            }
            XCloseDisplay(own);
            played = true;
        });
        // Handled as they come, until the last of them has been handled.
        EXPECT_TRUE(pumpX11EventsUntil(app, backend.get(), [&played] { return played.load(); }));
        // The thread holds a reference to the local flag, so it has to end before this method
        // returns.
        player.join();
        // The flag tells only that the server took the last release; what that brought may still
        // wait to be handled here.
        pump(ns);
    }

    // Declared first and so destroyed last, after the backend.
    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
    UController* controller = nullptr;
    CocoaEventHandler* handler = nullptr;
    UScheme scheme;
    UScheme* saved = nullptr;
};

TEST_F(WindowsBrowserX11Threaded, ATreeViewShowsItsHeaderAndSelectedRow) {
    auto* tree = new GTree(u"Root", nullptr, 0);
    GTreeEntry* alpha = tree->insertEntry(tree->getRoot(), u"Alpha", -1);
    tree->insertEntry(tree->getRoot(), u"Beta", -1);
    auto* informer = new GTreeInformer(tree, 0);
    informer->getStyle().setBrush(UBrush(UColor(kBack)));
    informer->getStyle().colors[GTreeDrawStyle::kSelectedBackground] = UColor(kSelected);

    auto* window = new UWindow(URect(100, 100, 340, 300), "tree view", UWindow::kPanelStyle);
    window->setBackgroundColor(UBrush(UColor(kBack)));
    // 240 x 200 fills the window's content: 340 - 100 wide and 300 - 100 high.
    auto* view = new GTreeView(URect(0, 0, 240, 200), informer, 0x6, 0x13, 16);
    window->addView(view);
    ASSERT_TRUE(window->open());
    auto* ns = static_cast<NSWindow*>(window->getNativeWindow());
    GTreeViewerBase* viewer = view->getViewer();
    viewer->setFocusEntry(alpha, false, false, true);
    window->updateNow();
    pump(ns);

    cairo_surface_t* shot = backend->screenshot(ns);
    ASSERT_NE(shot, nullptr);
    const std::string file = std::string(SCREENSHOT_FOLDER) + "/x11_tree_view.png";
    EXPECT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);
    GTreeRowInfo info;
    info.entry = alpha;
    URect row;
    // The rectangle is in the viewer's coordinates, hence the conversion before a pixel of the
    // window's screenshot is read.
    ASSERT_TRUE(viewer->getEntryRowRect(info, row));
    Point inside(row.left + 22, row.top + 8);
    viewer->localToWindowPoint(inside);
    EXPECT_TRUE(near(pixelAt(shot, inside.h, inside.v), kSelected, 8))
        << std::hex << pixelAt(shot, inside.h, inside.v);
    Point empty(200, 150);
    viewer->localToWindowPoint(empty);
    EXPECT_TRUE(near(pixelAt(shot, empty.h, empty.v), kBack, 8));
    // A row flush with the window's top would give 8 here, and fail.
    EXPECT_GE(inside.v, 2 + 16) << "the rows start below the 16-pixel header";
    cairo_surface_destroy(shot);

    window->closeWindow();
    // The test's own references go after the window is closed, as its view was built on the
    // informer and, through it, the tree.
    informer->dropReference();
    tree->dropReference();
}

TEST_F(WindowsBrowserX11Threaded, ActivateBringsTheChosenWindowToTheFront) {
    int event, error, major, minor;
    ASSERT_TRUE(XTestQueryExtension(backend->display(), &event, &error, &major, &minor));
    std::vector<UWindow*> windows;
    // The windows span 40 to 200, 220 to 380 and 400 to 560, so they neither overlap nor reach the
    // browser placed at 600.
    int32 x = 40;
    for (const char* title : {"One", "Two", "Three"}) {
        auto* window = new UWindow(URect(x, 420, x + 160, 520), title, UWindow::kPanelStyle);
        ASSERT_TRUE(window->open());
        windows.push_back(window);
        x += 180;
    }
    auto* browser = new GWindowsBrowserWindow;
    browser->setPosition(UPoint(600, 40));
    auto* ns = static_cast<NSWindow*>(browser->getNativeWindow());
    ASSERT_NE(ns, nullptr);
    pump(ns);
    auto* view = static_cast<GWindowsBrowserView*>(browser->getFirstChild());
    GTreeViewerBase* viewer = view->getTreeView()->getViewer();
    view->getTreeView()
        ->getViewer()
        ->getInformer()
        ->getStyle()
        .colors[GTreeDrawStyle::kSelectedBackground] = UColor(kSelected);
    // Entries are looked up by the window pointer they carry, not by title.
    GTreeEntry* one = viewer->getTree()->findEntryByData(windows[0]);
    ASSERT_NE(one, nullptr) << "the browser lists the test windows";
    for (UWindow* window : windows) EXPECT_NE(viewer->getTree()->findEntryByData(window), nullptr);
    // Without this the last check would prove nothing: the window must not be in front already.
    EXPECT_NE(UDesktop::instance()->getWindows().front(), windows[0]);

    UView* activate = nullptr;
    // The button is found by its value's tag, so its place among the children doesn't matter; a
    // control may have no value.
    for (UView* child = view->getLastChild(); child; child = view->getChildBefore(child))
        if (child->isOfClass(UControl::kClassName, true)) {
            UValue* value = static_cast<UControl*>(child)->getValue();
            if (value && value->getTag() == GWindowsBrowserView::kActivateTag)
                activate = child;
        }
    ASSERT_NE(activate, nullptr);
    GTreeRowInfo info;
    info.entry = one;
    URect row;
    ASSERT_TRUE(viewer->getEntryRowRect(info, row));
    int rowX = 0, rowY = 0, buttonX = 0, buttonY = 0;
    rootOf(viewer, row.left + 10, row.top + 8, rowX, rowY);
    rootOf(activate, activate->getWidth() / 2, activate->getHeight() / 2, buttonX, buttonY);
    // The row and the button are clicked in separate calls, so that the selection can be checked
    // and photographed in between.
    clickAll({{rowX, rowY}}, ns);
    ASSERT_TRUE(viewer->getTreeSelection()->holdsEntry(one)) << "the click chose the row";

    cairo_surface_t* shot = backend->screenshot(ns);
    ASSERT_NE(shot, nullptr);
    const std::string file = std::string(SCREENSHOT_FOLDER) + "/x11_windows_browser.png";
    EXPECT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);
    // Between the title's letters: the selected row's colour.
    Point inside(row.left + 2, row.top + 2);
    viewer->localToWindowPoint(inside);
    EXPECT_TRUE(near(pixelAt(shot, inside.h, inside.v), kSelected, 8))
        << std::hex << pixelAt(shot, inside.h, inside.v);
    cairo_surface_destroy(shot);

    clickAll({{buttonX, buttonY}}, ns);
    EXPECT_EQ(UDesktop::instance()->getWindows().front(), windows[0]);

    // The browser goes first, while the windows its entries point to still exist.
    browser->closeWindow();
    for (UWindow* window : windows) window->closeWindow();
}

}  // namespace
}  // namespace Kestrovan
