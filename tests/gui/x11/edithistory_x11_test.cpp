// The Edit History dialog on an X screen over a processor with two branches
// and a registered filter: a click on a row of the list undoes up to it, a
// click on the tree's first row shows that branch in the list, both played
// through XTest by a second connection while this thread dispatches (the
// list's click follows the mouse until the button is up). The screenshot is
// kept as "x11_edit_history.png" in the build folder, with checks of the
// branch view's boxes and bands and of the list's text.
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
#include "edit/commands/gaction.h"
#include "edit/commands/gactionprocessor.h"
#include "edit/history/gactionbranchview.h"
#include "edit/history/gactionprocessorcontroller.h"
#include "edit/history/gactionprocessordef.h"
#include "frame/mac/cocoaeventhandler.h"
#include "frame/mac/cocoawindow.h"
#include "gui/controls/ucheckbox.h"
#include "gui/controls/uscrollview.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/graphics/ucolor.h"
#include "gui/lists/umatrixclient.h"
#include "gui/lists/umatrixview.h"
#include "gui/views/ucursor.h"
#include "gui/views/udesktop.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "gui/views/uwindowfilters.h"
#include "support/recordingactiontarget.h"
#include "x11display.h"
#include "x11pixels.h"
#include "x11pump.h"

// Last: Xlib defines names that the headers above use.
#include <X11/extensions/XTest.h>

namespace Kestrovan {
namespace {

uint32 gClock = 100000;

class Letters : public CmObjectFilter {
public:
    bool accept(CmObject* object) override {
        auto* action = dynamic_cast<GAction*>(object);
        return action && std::string(action->getName().chars8()) != "A";
    }
};

class EditHistoryX11Test : public ::testing::Test {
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
        GActionProcessor::setTickSource(+[]() -> uint32 { return gClock += 5000; });
        GActionProcessor::setUndoBranchesEnabled(true);
        GActionFilterItem::getFilters().removeAll();
        processor = new GActionProcessor;
    }
    void TearDown() override {
        if (dialog)
            dialog->closeWindow();
        if (processor)
            processor->dropReference();
        GActionFilterItem::getFilters().removeAll();
        GActionProcessor::setUndoBranchesEnabled(false);
        GActionProcessor::setTickSource(nullptr);
        while (FMessenger::instance()->hasPosted(nullptr, "UpdateEditMenus"))
            FMessenger::instance()->dispatchPosted();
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
    void record(const char* letter) {
        GAction* action = KestrovanTest::newEditAction(model, {letter}, letter);
        String title;
        title.assignText8(letter);
        action->setTitle(title.chars16());
        processor->performAction(action);
        action->dropReference();
    }
    // Handles everything the server has sent (drainX11Events), then the
    // values' deferred changes and the drawing they bring.
    void pump(NSWindow* ns) { settleX11Window(app, backend.get(), ns); }
    // A click at the window point, played by a second connection while this
    // thread dispatches.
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
    static UView* find(UView* view, const char* className) {
        if (view->isOfClass(className, true))
            return view;
        for (int32 i = 0; i < view->getChildCount(); i++)
            if (UView* found = find(static_cast<UView*>(view->getChildList().at(i)), className))
                return found;
        return nullptr;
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
    KestrovanTest::ActionModel model;
    GActionProcessor* processor = nullptr;
    UWindow* dialog = nullptr;
};

TEST_F(EditHistoryX11Test, ClicksUndoInTheListAndChooseABranchInTheTree) {
    int event, error, major, minor;
    ASSERT_TRUE(XTestQueryExtension(backend->display(), &event, &error, &major, &minor));
    // Branch 0: A B C (B, C undone); branch 1, active: A D E.
    for (const char* letter : {"A", "B", "C"}) record(letter);
    processor->undo();
    processor->undo();
    record("D");
    record("E");
    GActionFilterItem::addFilter(new Letters, true, u"Without A");

    ASSERT_TRUE(GActionProcessorController::showEditHistory(processor, nullptr));
    UWindowModelFilter mine(processor);
    dialog = UDesktop::instance()->findWindow(mine);
    ASSERT_NE(dialog, nullptr);
    auto* ns = static_cast<NSWindow*>(dialog->getNativeWindow());
    ASSERT_NE(ns, nullptr);
    dialog->updateNow();
    pump(ns);

    auto* list = static_cast<UMatrixView*>(find(dialog, UMatrixView::kClassName));
    ASSERT_NE(list, nullptr);
    auto* def = static_cast<GActionProcessorDef*>(list->getMatrixDef());
    GActionProcessorController* controller = def->getController();
    GActionBranchView* branches = nullptr;
    CmDLinkedList scrolls;
    dialog->collectChildrenOfClass(UScrollView::kClassName, scrolls, true);
    for (int32 i = 0; i < scrolls.getCount() && !branches; i++)
        branches = dynamic_cast<GActionBranchView*>(
            static_cast<UScrollView*>(scrolls.at(i))->getContentView());
    ASSERT_NE(branches, nullptr);
    ASSERT_EQ(def->countActionRows(), 3);
    EXPECT_EQ(def->getCurrentRow(), 2);

    // A click on the list's second row undoes up to it: only A stays done.
    UMatrixClient* grid = list->getGrid();
    int32 rowHeight = list->getRowHeight();
    click(ns, inWindow(grid, 60, rowHeight + rowHeight / 2));
    EXPECT_EQ(std::string(processor->getUndoAction()->getName().chars8()), "A");
    EXPECT_EQ(def->getCurrentRow(), 0);

    // A click on the tree's first row shows branch 0 in the list.
    click(ns, inWindow(branches, 150, 15));
    EXPECT_EQ(controller->getSelectedBranch(), 0);
    EXPECT_EQ(def->countActionRows(), 3);
    EXPECT_TRUE(controller->getValue("activateSelected")->isEnabled());

    // The whole dialog drawn anew: after the XTest clicks the row of
    // buttons is missing on the X side until it is drawn again.
    dialog->invalidate();
    dialog->updateNow();
    pump(ns);
    cairo_surface_t* shot = backend->screenshot(ns);
    ASSERT_NE(shot, nullptr);
    const std::string file = std::string(SCREENSHOT_FOLDER) + "/x11_edit_history.png";
    EXPECT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);
    auto at = [&](UView* view, int x, int y) {
        Point p = inWindow(view, x, y);
        return pixelAt(shot, p.h, p.v);
    };
    auto rgb = [](int32 index) { return UColor(index).getRGB() & 0xffffffu; };
    // Row 0, selected: a grey band with the A box executed, B undone.
    EXPECT_EQ(at(branches, 150, 10), rgb(5)) << std::hex << at(branches, 150, 10);
    EXPECT_EQ(at(branches, 19, 7), rgb(20)) << "A executed";
    EXPECT_EQ(at(branches, 59, 7), rgb(6)) << "B undone";
    // Row 1, the active branch: its band and D undone now.
    EXPECT_EQ(at(branches, 150, 50), 0xCAD6ECu);
    EXPECT_EQ(at(branches, 59, 47), rgb(6)) << "D undone";
    // The list's second row carries its title, in grey for an undone
    // action.
    uint32_t back = at(grid, 300, rowHeight + 1);
    int ink = 0;
    for (int y = rowHeight + 1; y < 2 * rowHeight - 1; y++)
        for (int x = 22; x < 160; x++) ink += near(at(grid, x, y), back, 24) ? 0 : 1;
    EXPECT_GT(ink, 3) << "the second row's title";
    cairo_surface_destroy(shot);
}

}  // namespace
}  // namespace Kestrovan
