// A tree viewer on X: an entry dragged through XTest from its row onto
// another folder's row in the same viewer. While the drag hovers there the
// folder's title is highlighted as the drop target, and the screenshot
// "x11_tree_viewer_drop.png" in the build folder keeps that moment; the
// release moves the entry into the folder.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "appkit/nsapplication.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "base/updatehandler.h"
#include "edit/trees/gtree.h"
#include "edit/treeviewer/gtreeviewer.h"
#include "frame/mac/cocoaeventhandler.h"
#include "frame/mac/cocoawindow.h"
#include "gui/core/ucontroller.h"
#include "gui/graphics/ubrush.h"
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

constexpr uint32_t kTarget = 0xe02020;

// Runs a step the first time its drop target is the folder it waits for.
class WatchedViewer : public GTreeViewer {
public:
    using GTreeViewer::GTreeViewer;
    bool canAcceptDrag(const UPoint& point, UDragPack* pack) override {
        bool answer = GTreeViewer::canAcceptDrag(point, pack);
        if (step && informer->getDropTarget() == awaited) {
            auto once = std::move(step);
            step = nullptr;
            once();
        }
        return answer;
    }
    GTreeEntry* awaited = nullptr;
    std::function<void()> step;
};

class TreeViewerX11Threaded : public ::testing::Test {
protected:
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
        saved = UScheme::mainScheme;
        UScheme::mainScheme = &scheme;
    }
    void TearDown() override {
        UScheme::mainScheme = saved;
        if (handler)
            handler->dropReference();
        if (controller)
            controller->dropReference();
        setPlatformWindowMaker(nullptr);
        if (backend) {
            app->discardEventsMatchingMask(NSAnyEventMask);
            NSSetWindowBackend(nullptr);
        }
    }
    // Handles everything the server has sent (drainX11Events), then the
    // values' deferred changes and the drawing they bring.
    void pump(NSWindow* ns) { settleX11Window(app, backend.get(), ns); }
    void rootOf(NSWindow* ns, int x, int y, int& rootX, int& rootY) {
        ::Window child;
        XTranslateCoordinates(backend->display(), backend->xwindow(ns),
                              DefaultRootWindow(backend->display()), x, y, &rootX, &rootY, &child);
    }

    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
    UController* controller = nullptr;
    CocoaEventHandler* handler = nullptr;
    UScheme scheme;
    UScheme* saved = nullptr;
};

TEST_F(TreeViewerX11Threaded, AnEntryDraggedOntoAFolderRowHighlightsItAndMovesThere) {
    int event, error, major, minor;
    ASSERT_TRUE(XTestQueryExtension(backend->display(), &event, &error, &major, &minor));
    auto* tree = new GTree(u"Root", nullptr, 0);
    GTreeEntry* alpha = tree->insertEntry(tree->getRoot(), u"Alpha", -1);
    GTreeEntry* gamma = tree->insertEntry(tree->getRoot(), u"Gamma", -1);
    GTreeEntry* moved = tree->insertEntry(alpha, u"moved", -1);
    moved->changeFlag(GTreeEntry::kMayHaveChildren, false);
    tree->insertEntry(alpha, u"stays", -1)->changeFlag(GTreeEntry::kMayHaveChildren, false);
    auto* informer = new GTreeInformer(tree, 0);
    GTreeDrawStyle& style = informer->getStyle();
    style.setBrush(UBrush(UColor(kBack)));
    style.colors[GTreeDrawStyle::kSelectedBackground] = UColor(kSelected);
    style.colors[GTreeDrawStyle::kDropTargetBackground] = UColor(kTarget);

    auto* window = new UWindow(URect(120, 120, 380, 320), "tree viewer", UWindow::kPanelStyle);
    window->setBackgroundColor(UBrush(UColor(kBack)));
    auto* viewer = new WatchedViewer(URect(0, 0, 260, 200), informer, 0);
    tree->setExpanded(alpha, true);
    window->addView(viewer);
    ASSERT_TRUE(window->open());
    window->updateNow();
    auto* ns = static_cast<NSWindow*>(window->getNativeWindow());
    pump(ns);

    auto rowY = [&](GTreeEntry* entry) { return viewer->getRowTop(viewer->rowOfEntry(entry)) + 8; };
    GTreeRowInfo info;
    info.entry = gamma;
    URect gammaRow;
    ASSERT_TRUE(viewer->getEntryRowRect(info, gammaRow));
    int startX = 0, startY = 0, endX = 0, endY = 0;
    rootOf(ns, 6 + 40 + 6, rowY(moved), startX, startY);
    rootOf(ns, gammaRow.left + 40, rowY(gamma), endX, endY);

    cairo_surface_t* shot = nullptr;
    viewer->awaited = gamma;
    // While the drag hovers, the drag feedback's overlay lies over the
    // window on the server, so the moment is kept from the window's own
    // buffer, which the server shows.
    viewer->step = [&] {
        window->updateNow();
        ns->displayIfNeeded();
        cairo_surface_t* buffer = ns->buffer();
        cairo_surface_flush(buffer);
        shot = cairo_image_surface_create(CAIRO_FORMAT_RGB24, cairo_image_surface_get_width(buffer),
                                          cairo_image_surface_get_height(buffer));
        cairo_t* copy = cairo_create(shot);
        cairo_set_source_surface(copy, buffer, 0, 0);
        cairo_paint(copy);
        cairo_destroy(copy);
    };
    std::string name = DisplayString(backend->display());
    std::atomic<bool> played{false};
    std::thread player([&played, name, startX, startY, endX, endY] {
        Display* own = XOpenDisplay(name.c_str());
        if (!own) {
            played = true;
            return;
        }
        // The pace of a user's hand, so that the press, moves and release
        // come at distinct moments; nothing is checked until all are handled.
        auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
        XTestFakeMotionEvent(own, -1, startX, startY, CurrentTime);
        XSync(own, False);
        pause(150);
        XTestFakeButtonEvent(own, 1, True, CurrentTime);
        XSync(own, False);
        pause(300);
        for (int step = 1; step <= 6; step++) {
            XTestFakeMotionEvent(own, -1, startX + (endX - startX) * step / 6,
                                 startY + (endY - startY) * step / 6, CurrentTime);
            XSync(own, False);
            pause(100);
        }
        XTestFakeMotionEvent(own, -1, endX + 2, endY, CurrentTime);
        XSync(own, False);
        pause(300);
        XTestFakeButtonEvent(own, 1, False, CurrentTime);
        XSync(own, False);
        XCloseDisplay(own);
        played = true;
    });
    // Handled as they come, until the last of them has been handled.
    EXPECT_TRUE(pumpX11EventsUntil(app, backend.get(), [&played] { return played.load(); }));
    player.join();
    pump(ns);

    ASSERT_NE(shot, nullptr) << "the drag never hovered over the folder";
    const std::string file = std::string(SCREENSHOT_FOLDER) + "/x11_tree_viewer_drop.png";
    EXPECT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);
    // Right of the folder's icon, left of its text: the drop target's colour.
    EXPECT_TRUE(near(pixelAt(shot, gammaRow.left + 21, gammaRow.top + 8), kTarget, 8))
        << std::hex << pixelAt(shot, gammaRow.left + 21, gammaRow.top + 8);
    EXPECT_TRUE(near(pixelAt(shot, 240, gammaRow.top + 8), kBack, 8));
    cairo_surface_destroy(shot);

    EXPECT_EQ(moved->getParentEntry(), gamma) << "the drop moved the entry";
    EXPECT_EQ(informer->getDropTarget(), nullptr);
    // On the server afterwards: the highlight is gone.
    window->updateNow();
    pump(ns);
    cairo_surface_t* after = backend->screenshot(ns);
    ASSERT_NE(after, nullptr);
    EXPECT_FALSE(near(pixelAt(after, gammaRow.left + 21, gammaRow.top + 8), kTarget, 8));
    cairo_surface_destroy(after);

    window->removeView(viewer);
    viewer->dropReference();
    window->closeWindow();
    informer->dropReference();
    tree->dropReference();
}

}  // namespace
}  // namespace Kestrovan
