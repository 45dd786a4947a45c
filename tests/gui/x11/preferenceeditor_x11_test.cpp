// The preference editor on X: a tree of two pages, the first page's
// controls on the right. A click through XTest on the second page's row
// selects it and shows its page; "x11_preference_editor.png" keeps the
// dialog with the chosen row. A page of a long name widens the tree and,
// chosen, grows the dialog to show its header whole
// ("x11_preference_editor_wide.png").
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
#include "edit/preferences/gpreferenceeditor.h"
#include "edit/preferences/gpreferencemanager.h"
#include "edit/preferences/gpreferencevalue.h"
#include "edit/trees/gtree.h"
#include "edit/trees/gtreeentry.h"
#include "edit/trees/gtreeinformer.h"
#include "edit/treeviewer/gtreeview.h"
#include "edit/treeviewer/gtreeviewerbase.h"
#include "frame/mac/cocoaeventhandler.h"
#include "frame/mac/cocoawindow.h"
#include "gui/controls/utextdisplay.h"
#include "gui/core/ucontroller.h"
#include "gui/graphics/ubrush.h"
#include "gui/values/uvalue.h"
#include "gui/views/uscheme.h"
#include "storage/fdefaults.h"
#include "x11display.h"
#include "x11pixels.h"
#include "x11pump.h"

// Last: Xlib defines names that the headers above use.
#include <X11/extensions/XTest.h>

namespace Kestrovan {
namespace {

class PreferenceEditorX11Threaded : public ::testing::Test {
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
        previousPool = FDefaultPool::instance();
        FDefaultPool::setInstance(&defaults);
        GPreferenceManager::setInstance(manager);
    }
    void TearDown() override {
        GPreferenceManager::setInstance(nullptr);
        manager->dropReference();
        FDefaultPool::setInstance(previousPool);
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
    void click(int x, int y, NSWindow* ns) {
        std::string name = DisplayString(backend->display());
        std::atomic<bool> played{false};
        std::thread player([&played, name, x, y] {
            Display* own = XOpenDisplay(name.c_str());
            if (!own) {
                played = true;
                return;
            }
            // The pace of a user's hand, so that the press, moves and release
            // come at distinct moments; nothing is checked until all are handled.
            auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
            XTestFakeMotionEvent(own, -1, x, y, CurrentTime);
            XSync(own, False);
            pause(150);
            XTestFakeButtonEvent(own, 1, True, CurrentTime);
            XSync(own, False);
            pause(80);
            XTestFakeButtonEvent(own, 1, False, CurrentTime);
            XSync(own, False);
            pause(300);
            XCloseDisplay(own);
            played = true;
        });
        // Handled as they come, until the last of them has been handled.
        EXPECT_TRUE(pumpX11EventsUntil(app, backend.get(), [&played] { return played.load(); }));
        player.join();
        pump(ns);
    }

    // A click on the middle of the entry's row, near its left end.
    void clickRow(GTreeViewerBase* viewer, GTreeEntry* entry, NSWindow* ns) {
        GTreeRowInfo info;
        info.entry = entry;
        URect row;
        ASSERT_TRUE(viewer->getEntryRowRect(info, row));
        Point target(row.left + 12, row.top + row.getHeight() / 2);
        viewer->localToWindowPoint(target);
        ::Window child;
        int rootX = 0, rootY = 0;
        XTranslateCoordinates(backend->display(), backend->xwindow(ns),
                              DefaultRootWindow(backend->display()), target.h, target.v, &rootX,
                              &rootY, &child);
        click(rootX, rootY, ns);
    }
    // Opens the editor at the place and lets it settle; its window.
    NSWindow* openAt(GPreferenceEditor* editor, const UPoint& place) {
        editor->setPosition(place);
        if (!editor->open())
            return nullptr;
        auto* ns = static_cast<NSWindow*>(editor->getNativeWindow());
        editor->updateNow();
        if (ns)
            pump(ns);
        return ns;
    }

    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
    UController* controller = nullptr;
    CocoaEventHandler* handler = nullptr;
    UScheme scheme;
    UScheme* saved = nullptr;
    FDefaultPool defaults;
    FDefaultPool* previousPool = nullptr;
    GPreferenceManager* manager = new GPreferenceManager;
};

TEST_F(PreferenceEditorX11Threaded, AClickOnAPageRowShowsThatPage) {
    int event, error, major, minor;
    ASSERT_TRUE(XTestQueryExtension(backend->display(), &event, &error, &major, &minor));
    const char16* audio[] = {u"Audio", nullptr};
    const char16* display[] = {u"Display", nullptr};
    manager->addPreference(new GPreferenceValue(GPreferenceValue::kNumber, u"Volume", nullptr),
                           audio, nullptr);
    manager->addPreference(new GPreferenceValue(GPreferenceValue::kText, u"Name", nullptr), display,
                           nullptr);
    manager->addPreference(new GPreferenceValue(GPreferenceValue::kNumber, u"Zoom", nullptr),
                           display, nullptr);

    auto* editor = new GPreferenceEditor(manager->getTree(), 0);
    GTreeViewerBase* viewer = editor->getTreeViewer();
    ASSERT_NE(viewer, nullptr);
    GTreeDrawStyle& style = viewer->getInformer()->getStyle();
    style.setBrush(UBrush(UColor(kBack)));
    style.colors[GTreeDrawStyle::kSelectedBackground] = UColor(kSelected);
    NSWindow* ns = openAt(editor, UPoint(60, 60));
    ASSERT_NE(ns, nullptr);
    const char16* displayPath[] = {u"Display", nullptr};
    GTreeEntry* displayPage = manager->findEntry(displayPath, false);
    ASSERT_NE(displayPage, nullptr);
    ASSERT_NE(viewer->getFocusEntry(), displayPage) << "the first page shows first";
    UView* firstPage = editor->getCurrentPage();

    clickRow(viewer, displayPage, ns);
    EXPECT_EQ(viewer->getFocusEntry(), displayPage) << "the click chose the row";
    EXPECT_NE(editor->getCurrentPage(), firstPage) << "and its page shows";
    String header;
    editor->getTitleDisplay()->getValue()->toString(header);
    EXPECT_STREQ(header.chars8(), "Display");

    cairo_surface_t* shot = backend->screenshot(ns);
    ASSERT_NE(shot, nullptr);
    const std::string file = std::string(SCREENSHOT_FOLDER) + "/x11_preference_editor.png";
    EXPECT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);
    GTreeRowInfo info;
    info.entry = displayPage;
    URect row;
    ASSERT_TRUE(viewer->getEntryRowRect(info, row));
    // The selected title's highlight lies somewhere along the row.
    Point start(row.left, row.top + 2);
    viewer->localToWindowPoint(start);
    bool highlighted = false;
    for (int x = start.h; x < start.h + row.getWidth() && !highlighted; x++)
        highlighted = near(pixelAt(shot, x, start.v), kSelected, 8);
    EXPECT_TRUE(highlighted);
    Point empty(row.left + 20, row.bottom + 60);
    viewer->localToWindowPoint(empty);
    EXPECT_TRUE(near(pixelAt(shot, empty.h, empty.v), kBack, 8))
        << std::hex << pixelAt(shot, empty.h, empty.v);
    cairo_surface_destroy(shot);

    editor->closeWindow();
}

TEST_F(PreferenceEditorX11Threaded, ALongPageNameWidensTheTreeAndItsHeaderGrowsTheDialog) {
    int event, error, major, minor;
    ASSERT_TRUE(XTestQueryExtension(backend->display(), &event, &error, &major, &minor));
    const char16* audio[] = {u"Audio", nullptr};
    const char16* clocks[] = {u"Synchronisation Of Clocks Between Devices And Hosts", nullptr};
    manager->addPreference(new GPreferenceValue(GPreferenceValue::kNumber, u"Volume", nullptr),
                           audio, nullptr);
    manager->addPreference(new GPreferenceValue(GPreferenceValue::kOnOff, u"Follow", nullptr),
                           clocks, nullptr);

    auto* editor = new GPreferenceEditor(manager->getTree(), 0);
    GTreeViewerBase* viewer = editor->getTreeViewer();
    ASSERT_NE(viewer, nullptr);
    viewer->getInformer()->getStyle().setBrush(UBrush(UColor(kBack)));
    const int32 width = editor->getWidth();
    NSWindow* ns = openAt(editor, UPoint(20, 60));
    ASSERT_NE(ns, nullptr);
    GTreeEntry* page = manager->findEntry(clocks, false);
    ASSERT_NE(page, nullptr);
    clickRow(viewer, page, ns);
    ASSERT_EQ(viewer->getFocusEntry(), page) << "the click chose the row";
    EXPECT_GT(editor->getWidth(), width) << "the header grew the dialog";
    pump(ns);

    cairo_surface_t* shot = backend->screenshot(ns);
    ASSERT_NE(shot, nullptr);
    const std::string file = std::string(SCREENSHOT_FOLDER) + "/x11_preference_editor_wide.png";
    EXPECT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);
    // The pixels of a rectangle that stand out of the colour at a point.
    auto inkIn = [&](const Point& from, int right, int bottom, const Point& backAt) {
        const uint32_t back = pixelAt(shot, backAt.h, backAt.v);
        int count = 0;
        for (int y = from.v; y < bottom; y++)
            for (int x = from.h; x < right; x++)
                count += near(pixelAt(shot, x, y), back, 6) ? 0 : 1;
        return count;
    };
    // The whole header shows: text in its last quarter, none in its margin.
    UTextDisplay* header = editor->getTitleDisplay();
    Point origin(0, 0);
    header->localToWindowPoint(origin);
    const int32 w = header->getWidth(), h = header->getHeight();
    const Point headerBack(origin.h + 2, origin.v + h - 2);
    EXPECT_GT(inkIn(Point(origin.h + w * 3 / 4, origin.v + 2), origin.h + w - 6, origin.v + h - 2,
                    headerBack),
              5);
    EXPECT_EQ(inkIn(Point(origin.h + w - 3, origin.v + 2), origin.h + w - 1, origin.v + h - 2,
                    headerBack),
              0);
    // The long title fits the widened tree: its row shows nothing in the
    // last pixels before the tree's vertical bar.
    GTreeRowInfo info;
    info.entry = page;
    URect row;
    ASSERT_TRUE(viewer->getEntryRowRect(info, row));
    Point rowStart(row.left, row.top);
    viewer->localToWindowPoint(rowStart);
    Point treeOrigin(0, 0);
    editor->getTreeView()->localToWindowPoint(treeOrigin);
    const int right = treeOrigin.h + editor->getTreeView()->getVisibleWidth();
    EXPECT_EQ(inkIn(Point(right - 4, rowStart.v + 2), right, rowStart.v + row.getHeight() - 2,
                    Point(right - 2, rowStart.v + row.getHeight() + 4)),
              0);
    cairo_surface_destroy(shot);

    editor->closeWindow();
}

}  // namespace
}  // namespace Kestrovan
