// Carbon platform windows offscreen: the class and attributes by kind and
// style, placement below the menu bar, the root view with its class
// registered once, mouse events reaching the framework window, a refused
// close keeping the window, and the modal states.
#include "frame/mac/carbon/carbonwindow.h"

#include <gtest/gtest.h>

#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nsevent.h"
#include "appkit/nsoffscreenbackend.h"
#include "appkit/nswindow.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"

using namespace Kestrovan;

namespace {

// A framework window whose type the test chooses and which logs what reaches it. Mouse events are
// recorded and then passed to the base class, so normal handling still runs.
class CarbonKindWindow : public UWindow {
public:
    CarbonKindWindow(int32 kind, const URect& frame, uint32 style)
        : UWindow(frame, "carbon", style), kind(kind) {}
    // Together with the style bits this answer decides the native window class, so it must be
    // settled before open is called.
    int32 getWindowType() const override { return kind; }
    bool handleMouseEvent(int32 k, const Point& where, int16 buttons, int32 modifiers) override {
        mouse.push_back({k, where.h, where.v, buttons, modifiers});
        return UWindow::handleMouseEvent(k, where, buttons, modifiers);
    }
    // Counts the request before deciding, so a refused close is still seen. A refusal never gets
    // to the base class.
    bool requestClose() override {
        ++closeRequests;
        return refuseClose ? false : UWindow::requestClose();
    }
    struct Mouse {
        int32 kind, h, v;
        int16 buttons;
        int32 modifiers;
    };
    int32 kind;
    std::vector<Mouse> mouse;
    int closeRequests = 0;
    bool refuseClose = false;
};

// Fixture with an offscreen screen of 1440 by 900 and a menu bar of 22, the number the placement
// test expects as the smallest top.
class CarbonWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend.setScreens({NSOffscreenBackend::screenOfSize(0, 0, 1440, 900, 22)});
        NSSetWindowBackend(&backend);
    }
    void TearDown() override {
        // An open window is closed; one that failed to open only loses the reference from its
        // creation. This must happen while the backend is still set.
        for (UWindow* window : windows) {
            if (window->isWindowOpen())
                window->closeWindow();
            else
                window->dropReference();
        }
        NSApp->discardEventsMatchingMask(NSAnyEventMask);
        NSSetWindowBackend(nullptr);
    }
    // The default frame is left, top, right, bottom, so the window is 300 wide and 200 high. It is
    // listed before opening, which lets TearDown clean up even if open fails.
    CarbonKindWindow* open(int32 kind, uint32 style,
                           const URect& frame = URect(100, 200, 400, 400)) {
        auto* window = new CarbonKindWindow(kind, frame, style);
        windows.push_back(window);
        EXPECT_TRUE(window->open());
        return window;
    }
    static WindowRef native(UWindow* window) {
        return static_cast<WindowRef>(window->getNativeWindow());
    }

    // The pool comes first so that it is drained last, after the other members are gone.
    NSAutoreleasePool pool;
    NSOffscreenBackend backend;
    std::vector<UWindow*> windows;
};

}  // namespace

TEST_F(CarbonWindowTest, KindAndStyleChooseClassAndAttributes) {
    const uint32 carbon = CarbonWindow::kCarbonCompositing;
    // Each row gives attributes that must be set and attributes that must be missing. Style bit
    // 0x1 brings the title bar and 0x80 live resizing. For kind 3 the same 0x1 changes the class
    // instead, from simple to floating. Attributes in neither column are not checked.
    struct Case {
        int32 kind;
        uint32 style;
        WindowClass windowClass;
        WindowAttributes present, absent;
    } cases[] = {
        {0, carbon, kDocumentWindowClass, kWindowNoTitleBarAttribute | kWindowCompositingAttribute,
         kWindowLiveResizeAttribute},
        {0, carbon | 0x80 | 0x1, kDocumentWindowClass, kWindowLiveResizeAttribute,
         kWindowNoTitleBarAttribute},
        // A modal dialog never has a close or collapse box.
        {2, carbon | 0x80 | 0x10 | 0x8, kMovableModalWindowClass, 0,
         kWindowCloseBoxAttribute | kWindowCollapseBoxAttribute},
        {3, carbon, kSimpleWindowClass, 0, 0},
        {3, carbon | 0x1, kFloatingWindowClass, kWindowNoTitleBarAttribute, 0},
        // Without compositing.
        {0, CarbonWindow::kCarbonWindow | 0x80, kDocumentWindowClass, 0,
         kWindowCompositingAttribute},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        UWindow* window = open(c.kind, c.style);
        WindowRef ref = native(window);
        ASSERT_NE(nullptr, ref);
        WindowClass windowClass = 0;
        WindowAttributes attributes = 0;
        GetWindowClass(ref, &windowClass);
        GetWindowAttributes(ref, &attributes);
        EXPECT_EQ(c.windowClass, windowClass);
        // Every bit of the mask must be set, so comparing with the mask itself is needed. A mask
        // of 0 passes for any window, which is how rows leave a column open.
        EXPECT_EQ(c.present, attributes & c.present);
        EXPECT_EQ(0u, attributes & c.absent);
        CarbonWindow* platform = CarbonWindow::ofWindow(window);
        ASSERT_NE(nullptr, platform);
        EXPECT_TRUE(platform->updateToolTips(window, u"tip"));
    }
    // The root view's class is registered once for all these windows.
    EXPECT_NE(nullptr, CarbonWindowNS::getRegisterer().classRef);
}

TEST_F(CarbonWindowTest, PlacementKeepsTheTopBelowTheMenuBar) {
    // The window asks for top 0 and a height of 300. It must be moved down to 22 and not cut, so
    // its bottom ends at 322.
    UWindow* window = open(0, CarbonWindow::kCarbonCompositing, URect(100, 0, 400, 300));
    QDRect r;
    GetWindowBounds(native(window), kWindowStructureRgn, &r);
    EXPECT_EQ(22, r.top);
    EXPECT_EQ(300, r.bottom - r.top);
    // The framework's own frame has to follow the correction; otherwise its idea of the window
    // would be 22 off from the native one.
    EXPECT_EQ(22, window->getFrame().top);
    EXPECT_EQ(300, window->getFrame().getHeight());

    // A later move obeys the same limit. Only the vertical position is corrected: left becomes 50
    // as asked, and the height stays 300.
    CarbonWindow::ofWindow(window)->moveTo(Point(50, 0));
    GetWindowBounds(native(window), kWindowStructureRgn, &r);
    EXPECT_EQ(22, r.top);
    EXPECT_EQ(50, r.left);
    EXPECT_EQ(300, r.bottom - r.top);
}

TEST_F(CarbonWindowTest, RootViewDeliversMouseAndCloseToTheFramework) {
    // Without style bit 0x1 there is no title bar, so window and content share their top edge and
    // the coordinates below need no offset.
    CarbonKindWindow* window = open(0, CarbonWindow::kCarbonCompositing | 0x80);
    CarbonWindow* platform = CarbonWindow::ofWindow(window);
    ASSERT_NE(nullptr, platform->getRootView());
    HIRect frame;
    HIViewGetFrame(platform->getRootView(), &frame);
    EXPECT_EQ(300, frame.size.width);

    NSWindow* ns = GetStandInWindow(native(window));
    // Event locations count from the bottom left, framework points from the top left. Height minus
    // 40 therefore has to arrive as v = 40, with h unchanged at 30.
    double height = ns->frame().size.height;
    ns->sendEvent(NSEvent::mouseEventWithType(NSLeftMouseDown, {30, height - 40}, NSControlKeyMask,
                                              0, ns->windowNumber(), 1));
    ASSERT_FALSE(window->mouse.empty());
    EXPECT_EQ(2, window->mouse.back().kind);
    EXPECT_EQ(30, window->mouse.back().h);
    EXPECT_EQ(40, window->mouse.back().v);
    EXPECT_EQ(4, window->mouse.back().buttons);  // Control-click: right

    // The close is asked for through the native window and must pass through requestClose once.
    // After a refusal both the framework window and the native one must still be usable.
    window->refuseClose = true;
    ns->performClose();
    EXPECT_EQ(1, window->closeRequests);
    EXPECT_TRUE(window->isWindowOpen());
    EXPECT_TRUE(IsValidWindowPtr(native(window)));
}

TEST_F(CarbonWindowTest, ModalStatesEndAndZoomIsANoOpWhenAlreadyThere) {
    UWindow* window = open(2, CarbonWindow::kCarbonCompositing | 0x80);
    CarbonWindow* platform = CarbonWindow::ofWindow(window);
    // The call returns with state 1 still set, and from then on the window is the application's
    // modal one. State 2 ends that and must clear the modal window again, or other windows would
    // stay blocked.
    platform->runModal(1);
    EXPECT_EQ(1, platform->getState());
    EXPECT_EQ(native(window), GetAppModalWindow());
    platform->runModal(2);
    EXPECT_EQ(2, platform->getState());
    EXPECT_EQ(nullptr, GetAppModalWindow());

    // State 0 is the normal state the window is already in, so asking for it must not resize the
    // window. The right edge is compared before and after.
    QDRect before;
    GetWindowBounds(native(window), kWindowStructureRgn, &before);
    platform->setWindowState(0);
    QDRect after;
    GetWindowBounds(native(window), kWindowStructureRgn, &after);
    EXPECT_EQ(before.right, after.right);
    // State 1 collapses the window, and state 0 then has real work to do: it expands the window
    // again.
    platform->setWindowState(1);
    EXPECT_TRUE(IsWindowCollapsed(native(window)));
    platform->setWindowState(0);
    EXPECT_FALSE(IsWindowCollapsed(native(window)));
}
