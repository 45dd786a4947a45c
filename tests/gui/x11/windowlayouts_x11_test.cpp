// The organizer of window layouts on an X screen: three workspaces, the
// first active (its number cell marked) and the third locked (its lock box
// crossed). A click on the second workspace's lock box, played through
// XTest by a second connection while this thread dispatches, locks it. The
// screenshot is kept as "x11_window_layouts.png" in the build folder, with
// checks of the marker, the crosses and the empty box.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "appkit/nsapplication.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "base/updatehandler.h"
#include "components/fmessenger.h"
#include "frame/mac/cocoaeventhandler.h"
#include "frame/mac/cocoawindow.h"
#include "gui/app/uwindowlayout.h"
#include "gui/app/uwindowmanager.h"
#include "gui/app/uwindowmanagercontroller.h"
#include "gui/controls/ucheckbox.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/graphics/ucolor.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/lists/umatrixclient.h"
#include "gui/lists/umatrixview.h"
#include "gui/views/ucursor.h"
#include "gui/views/udesktop.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "storage/fdefaults.h"
#include "x11display.h"
#include "x11pixels.h"
#include "x11pump.h"

// Last: Xlib defines names that the headers above use.
#include <X11/extensions/XTest.h>

namespace Kestrovan {
namespace {

class WindowLayoutsX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        UpdateHandler::instance(true);
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
        app->discardEventsMatchingMask(NSAnyEventMask);
        setPlatformWindowMaker(createCocoaPlatformWindow);
        handler = new CocoaEventHandler;
        for (UScheme* each : {static_cast<UScheme*>(&scheme), &dialogScheme}) {
            each->initColors();
            each->initFonts();
        }
        savedMain = UScheme::mainScheme;
        savedDialog = UScheme::dialogScheme;
        UScheme::mainScheme = &scheme;
        UScheme::dialogScheme = &dialogScheme;
        UCheckBoxBase::registerSchemeControls();
        previousPool = FDefaultPool::instance();
        FDefaultPool::setInstance(&defaults);
        UWindowManager::releaseInstance();
        manager = UWindowManager::instance();
    }
    void TearDown() override {
        if (UWindow* organizer = findOrganizer())
            organizer->closeWindow();
        FMessenger::instance()->dispatchPosted();
        UWindowManager::releaseInstance();
        FDefaultPool::setInstance(previousPool);
        UIWizard::releaseDefault();
        UScheme::mainScheme = savedMain;
        UScheme::dialogScheme = savedDialog;
        UScheme::overrideScheme = nullptr;
        UCursor::releaseRegistry();
        if (handler)
            handler->dropReference();
        setPlatformWindowMaker(nullptr);
        if (backend) {
            app->discardEventsMatchingMask(NSAnyEventMask);
            NSSetWindowBackend(nullptr);
        }
    }
    static UWindow* findOrganizer() {
        UDesktop* desktop = UDesktop::peekInstance();
        return desktop ? desktop->findWindowByControllerId("UWindowManagerController") : nullptr;
    }
    // Handles everything the server has sent (drainX11Events), then the
    // values' deferred changes and the drawing they bring.
    void pump(NSWindow* ns) { settleX11Window(app, backend.get(), ns); }
    void click(NSWindow* ns, const Point& at) {
        ::Window child;
        int left = 0, top = 0;
        XTranslateCoordinates(backend->display(), backend->xwindow(ns),
                              DefaultRootWindow(backend->display()), 0, 0, &left, &top, &child);
        std::string name = DisplayString(backend->display());
        std::atomic<bool> played{false};
        std::thread player([&played, name, at, left, top] {
            Display* own = XOpenDisplay(name.c_str());
            if (!own) {
                played = true;
                return;
            }
            // The pace of a user's hand, so that the press, moves and release
            // come at distinct moments; nothing is checked until all are handled.
            auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(120)); };
            XTestFakeMotionEvent(own, -1, left + at.h, top + at.v, CurrentTime);
            XSync(own, False);
            pause();
            XTestFakeButtonEvent(own, 1, True, CurrentTime);
            XSync(own, False);
            pause();
            XTestFakeButtonEvent(own, 1, False, CurrentTime);
            XSync(own, False);
            XCloseDisplay(own);
            played = true;
        });
        // Handled as they come, until the last of them has been handled.
        EXPECT_TRUE(pumpX11EventsUntil(app, backend.get(), [&played] { return played.load(); }));
        player.join();
        pump(ns);
    }
    static Point inWindow(UView* view, int x, int y) {
        Point p(x, y);
        view->localToWindowPoint(p);
        return p;
    }

    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
    CocoaEventHandler* handler = nullptr;
    USystemScheme scheme;
    UScheme dialogScheme;
    UScheme* savedMain = nullptr;
    UScheme* savedDialog = nullptr;
    FDefaultPool defaults;
    FDefaultPool* previousPool = nullptr;
    UWindowManager* manager = nullptr;
};

TEST_F(WindowLayoutsX11Test, TheWorkspaceListMarksTheActiveOneAndAClickLocksAnother) {
    int event, error, major, minor;
    ASSERT_TRUE(XTestQueryExtension(backend->display(), &event, &error, &major, &minor));
    for (const char* name : {"Tracking", "Mixing", "Mastering"}) {
        auto* layout = new UWindowLayout;
        layout->setName(ConstString(name));
        layout->setFlag(UWindowLayout::kCaptured, true);
        manager->getGlobalLayouts().append(layout);
    }
    manager->initWorkspaces(nullptr);
    manager->getWorkspace(2)->setFlag(UWindowLayout::kLocked, true);

    UWindowManagerController::openOrganizer();
    UWindow* organizer = findOrganizer();
    ASSERT_NE(organizer, nullptr);
    auto* ns = static_cast<NSWindow*>(organizer->getNativeWindow());
    ASSERT_NE(ns, nullptr);
    auto* controller = static_cast<UWindowManagerController*>(
        static_cast<FController*>(organizer->getController()));
    UMatrixView* list = controller->getWorkspaceListView();
    ASSERT_NE(list, nullptr);
    organizer->updateNow();
    pump(ns);

    // The lock box of the second row: column 2, vertically centred.
    UMatrixClient* grid = list->getGrid();
    const int32 rowHeight = list->getRowHeight();
    int32 lockLeft = 0, lockRight = 0, numberLeft = 0, numberRight = 0;
    list->getColumnList()->getColumnExtent(2, lockLeft, lockRight);
    list->getColumnList()->getColumnExtent(0, numberLeft, numberRight);
    const int32 box = rowHeight - 4;  // inset by 2 and square
    click(ns, inWindow(grid, lockLeft + 2 + box / 2, rowHeight + rowHeight / 2));
    EXPECT_TRUE(manager->getWorkspace(1)->isLocked());
    EXPECT_FALSE(manager->getWorkspace(0)->isLocked());

    organizer->invalidate();
    organizer->updateNow();
    pump(ns);
    cairo_surface_t* shot = backend->screenshot(ns);
    ASSERT_NE(shot, nullptr);
    const std::string file = std::string(SCREENSHOT_FOLDER) + "/x11_window_layouts.png";
    EXPECT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);
    auto at = [&](int x, int y) {
        Point p = inWindow(grid, x, y);
        return pixelAt(shot, p.h, p.v);
    };
    auto rgb = [](int32 index) { return UColor(index).getRGB() & 0xffffffu; };
    // The active workspace's number cell is filled with the marker colour.
    EXPECT_TRUE(near(at(numberLeft + 3, rowHeight / 2), rgb(19), 8))
        << std::hex << at(numberLeft + 3, rowHeight / 2);
    // The locked rows' boxes are crossed in the named colour 18 (blue; the
    // selection veil lightens it in the selected row) through their
    // centre; the first row's box is empty there.
    ASSERT_EQ(rgb(18), 0x0000ffu);
    auto blueInk = [](uint32_t pixel) { return (pixel >> 16) < 0x80 && (pixel & 0xff) > 0xc0; };
    const int32 centreX = lockLeft + 2 + box / 2;
    auto crossed = [&](int32 row) {
        int ink = 0;
        for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++)
                ink += blueInk(at(centreX + dx, row * rowHeight + rowHeight / 2 + dy)) ? 1 : 0;
        return ink;
    };
    EXPECT_GT(crossed(1), 0) << "the second row, locked by the click";
    EXPECT_GT(crossed(2), 0) << "the third row, locked before";
    EXPECT_EQ(crossed(0), 0) << "the first row, not locked";
    cairo_surface_destroy(shot);
}

}  // namespace
}  // namespace Kestrovan
