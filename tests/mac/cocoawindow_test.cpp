// The Cocoa platform windows offscreen: the kind, style and level table, the
// contract's geometry, scrolling, tooltips, the modal modes, the flush list,
// child overlays, the delegate's closing, zooming, resizing and level
// rules, and a popup closed by a click in a Carbon window.
#include "frame/mac/cocoawindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appkit/cgwindowlevel.h"
#include "appkit/nsapplication.h"
#include "appkit/nsoffscreenbackend.h"
#include "appkit/nsrunloop.h"
#include "appkit/nsstringobject.h"
#include "appkit/nswindow.h"
#include "carbon/carbonwindows.h"
#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "frame/mac/cocoaeventhandler.h"
#include "frame/mac/cocoaview.h"
#include "frame/mac/cocoawindowdelegate.h"
#include "frame/mac/cocoawindowflush.h"
#include "frame/mac/platforminfo.h"
#include "gui/graphics/ubitmap.h"
#include "gui/values/fcontroller.h"
#include "gui/views/udesktop.h"
#include "gui/views/upopupwindow.h"
#include "gui/views/uwindow.h"
#include "mac/runloopwaits.h"
#include "support/unknownobject.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// The object behind an interface, without keeping a reference.
}  // namespace

namespace {

class StyledKindWindow : public UWindow {
public:
    StyledKindWindow(int32 kind, const URect& frame, uint32 style)
        : UWindow(frame, "kind", style), kind(kind) {}
    int32 getWindowType() const override { return kind; }
    int32 kind;
};

class CloseController : public FController {
    FCLASS(CloseController, FController)

public:
    int32 notify(FMessage& message) override {
        if (message.isMessage("MsgCloseRequest")) {
            asked++;
            return answer;
        }
        return 0;
    }
    int32 answer = -1;
    int asked = 0;
};

// A platform window over the native window that stands in for a Carbon
// window, as a window made elsewhere and handed over would be.
class CarbonBackedWindow : public CocoaWindow {
public:
    explicit CarbonBackedWindow(WindowRef carbon) : CocoaWindow(nullptr, nullptr) {
        nativeWindow = GetStandInWindow(carbon);
    }
    ~CarbonBackedWindow() override { nativeWindow = nullptr; }  // the Carbon window's own
};

class CocoaWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A primary screen 1440 x 900 with a 22 pixel menu bar, a second one
        // to its right.
        backend.setScreens({NSOffscreenBackend::screenOfSize(0, 0, 1440, 900, 22),
                            NSOffscreenBackend::screenOfSize(1440, 0, 800, 600, 0)});
        NSSetWindowBackend(&backend);
        NSApp->discardEventsMatchingMask(NSAnyEventMask);
    }
    void TearDown() override {
        for (UWindow* window : windows) {
            if (window->isWindowOpen())
                window->closeWindow();
            else
                window->dropReference();
        }
        UDesktop::instance()->setDesktopFrame(0, 0, 0, 0);
        NSApp->discardEventsMatchingMask(NSAnyEventMask);
        getWindowFlushList().removeAll();
        NSSetWindowBackend(nullptr);
    }
    // An opened window of the kind (kept for the tear-down).
    UWindow* open(int32 kind, uint32 style, const URect& frame = URect(100, 200, 400, 400)) {
        auto* window = new StyledKindWindow(kind, frame, style);
        windows.push_back(window);
        EXPECT_TRUE(window->open());
        return window;
    }
    static CocoaWindow* cocoa(UWindow* window) {
        return objectOf<CocoaWindow>(window->getPlatformWindow());
    }
    static NSWindow* native(UWindow* window) {
        return static_cast<NSWindow*>(window->getNativeWindow());
    }

    NSAutoreleasePool pool;
    NSOffscreenBackend backend;
    std::vector<UWindow*> windows;
};

TEST_F(CocoaWindowTest, KindsAndStylesChooseClassMaskAndLevel) {
    const uint32 framed = UWindow::kFrame | UWindow::kTitle | UWindow::kSizable |
                          UWindow::kCloseButton | UWindow::kMinimize;
    struct Case {
        int32 kind;
        uint32 style;
        const char* className;
        NSUInteger mask;
        NSInteger level;
        bool shadow;
    } cases[] = {
        {0, framed, "DWQLCocoa1250611512_DocumentWindow", 15, 0, true},
        // Without "frame" the window is borderless whatever else is set.
        {0, framed & ~UWindow::kFrame, "DWQLCocoa1250611512_DocumentWindow", 0, 0, true},
        // A modal dialog never has a close box.
        {2, framed, "DWQLCocoa1250611512_DocumentWindow", 13, 0, true},
        {2, UWindow::kDialogStyle, "DWQLCocoa1250611512_DocumentWindow", 1, 0, true},
        {1, framed, "DWQLCocoa1250611512_FloatingWindow", 15 | 16, 3, true},
        {3, UWindow::kFrame, "DWQLCocoa1250611512_PopupWindow", 16, 101, false},
        {6, framed, "DWQLCocoa1250611512_OverlayWindow", 0, 0, false},
    };
    for (const Case& c : cases) {
        UWindow* window = open(c.kind, c.style);
        NSWindow* made = native(window);
        ASSERT_NE(made, nullptr) << c.kind;
        EXPECT_STREQ(made->className(), c.className) << c.kind;
        EXPECT_EQ(made->styleMask(), c.mask) << c.kind << " " << c.style;
        EXPECT_EQ(made->level(), c.level) << c.kind;
        EXPECT_EQ(made->hasShadow(), c.shadow) << c.kind;
        EXPECT_EQ(made->preferredBackingLocation(), 1) << c.kind;
        EXPECT_NE(dynamic_cast<DWQLCocoa1250611512_CocoaView*>(made->contentView()), nullptr);
    }
    // "dialogstyle" carries the system background.
    UWindow* dialog = open(2, UWindow::kDialogStyle);
    uint32_t corner = 0;
    native(dialog)->displayIfNeeded();
    corner = native(dialog)->pixelAt(1, 1);
    EXPECT_EQ(corner & 0xffffff, 0xededed);
    // The desktop kind: a platform window without native window, on which
    // everything does nothing.
    UWindow* desktop = open(UWindow::kDesktopWindow, framed);
    IPlatformWindow* platform = desktop->getPlatformWindow();
    ASSERT_NE(platform, nullptr);
    EXPECT_EQ(platform->getNativeWindow(), nullptr);
    platform->setVisible(true);
    platform->moveTo(Point(5, 5));
    platform->setSize(Point(10, 10));
    platform->invalidateRect(Rect(0, 0, 5, 5));
    EXPECT_TRUE(desktop->getFrame().isEqual(Rect(100, 200, 400, 400)));
}

TEST_F(CocoaWindowTest, FramesAreReportedInScreenCoordinatesAndMovesStayOnScreen) {
    UWindow* window = open(0, UWindow::kFrame, URect(100, 200, 400, 400));
    NSWindow* made = native(window);
    // Top-left (100, 200) on a primary screen 900 high: y-up origin 900 -
    // 200 - 200 = 500.
    EXPECT_EQ(made->frame().origin.x, 100);
    EXPECT_EQ(made->frame().origin.y, 500);
    Point origin(0, 0);
    window->windowToScreen(origin);
    EXPECT_EQ(origin.h, 100);
    EXPECT_EQ(origin.v, 200);

    // Content at Cocoa screen point (100, 700): (100, 200) as above.
    made->setFrameTopLeftPoint({100, 700});
    Point p(0, 0);
    cocoa(window)->localToScreen(p);
    EXPECT_EQ(p.h, 100);
    EXPECT_EQ(p.v, 200);
    EXPECT_EQ(window->getFrame().top, 200) << "the move was reported";

    // Below every screen: the point lands on the lower edge of the own
    // screen's visible frame, x clamped into it too.
    cocoa(window)->moveTo(Point(-50, 2000));
    EXPECT_EQ(made->frame().origin.x, 0);
    EXPECT_EQ(made->frame().origin.y + made->frame().size.height, 0);
    EXPECT_EQ(window->getFrame().left, 0);

    // Sizing keeps the top edge.
    cocoa(window)->moveTo(Point(100, 100));
    cocoa(window)->setSize(Point(500, 350));
    EXPECT_TRUE(window->getFrame().isEqual(Rect(100, 100, 600, 450)));
    EXPECT_TRUE(window->getBounds().isEqual(Rect(0, 0, 500, 350)));
}

TEST_F(CocoaWindowTest, ScrollingMovesTheSourceAndInvalidatesOnlyTheUncoveredStrip) {
    UWindow* window = open(0, UWindow::kFrame, URect(100, 100, 200, 150));
    NSWindow* made = native(window);
    made->displayIfNeeded();
    ASSERT_FALSE(made->viewsNeedDisplay());
    cocoa(window)->scrollRect(Rect(0, 0, 100, 50), Point(0, 0));
    EXPECT_FALSE(made->viewsNeedDisplay()) << "no move, nothing uncovered";
    cocoa(window)->scrollRect(Rect(0, 0, 100, 50), Point(0, -10));
    // The bottom strip {0, 40, 100, 10}, y up in the 50 high window.
    NSRect dirty = made->dirtyRect();
    EXPECT_EQ(dirty.origin.x, 0);
    EXPECT_EQ(dirty.origin.y, 0);
    EXPECT_EQ(dirty.size.width, 100);
    EXPECT_EQ(dirty.size.height, 10);
    made->displayIfNeeded();
    cocoa(window)->scrollRect(Rect(0, 0, 100, 50), Point(-20, 0));
    dirty = made->dirtyRect();
    EXPECT_EQ(dirty.origin.x, 80);
    EXPECT_EQ(dirty.size.width, 20);
    EXPECT_EQ(dirty.size.height, 50);
}

TEST_F(CocoaWindowTest, OneTooltipRectangleSitsJustPastTheMouse) {
    UWindow* window = open(0, UWindow::kFrame, URect(0, 100, 300, 300));
    auto* view = new UView(URect(50, 50, 150, 100), "tip");
    window->addView(view);
    // The mouse 2 pixels right of the view's left edge, in its middle: y up
    // in the window 200 high, at window v 75.
    NSWindow* made = native(window);
    backend.warpMouse(made->convertBaseToScreen({52, 200 - 75}));
    CocoaWindow* platform = cocoa(window);
    {
        NSAutoreleasePool inner;
        EXPECT_TRUE(platform->updateToolTips(view, u"Upload"));
        EXPECT_TRUE(platform->updateToolTips(view, u"Upload the file"));
    }
    const auto& tips = made->contentView()->toolTips();
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips[0].text, "Upload the file");
    EXPECT_EQ(tips[0].rect.origin.x, 53);
    EXPECT_EQ(tips[0].rect.origin.y, 50);
    EXPECT_EQ(tips[0].rect.size.width, 150 - 53);
    ASSERT_NE(platform->getToolTipOwner(), nullptr);
    EXPECT_EQ(platform->getToolTipOwner()->retainCount(), 1u);
    EXPECT_TRUE(platform->removeToolTips());
    EXPECT_TRUE(made->contentView()->toolTips().empty());
    EXPECT_EQ(platform->getToolTipOwner(), nullptr);
}

TEST_F(CocoaWindowTest, ModalRunsCountInTheDesktopAndEndBeforeTheLoopReturns) {
    UDesktop* desktop = UDesktop::instance();
    auto* handler = new CocoaEventHandler;  // not running: the window's timer drives idle
    UWindow* dialog = open(UWindow::kModalDialog, UWindow::kDialogStyle);
    CocoaWindow* platform = cocoa(dialog);
    int countInside = -1, countAfterEnd = -1, stateInside = -1;
    bool timerInside = false;
    NSRunLoop::currentRunLoop()->performAfterDelay(
        [&] {
            countInside = desktop->getModalCount();
            stateInside = platform->getState();
            timerInside = platform->getModalTimer() != nullptr;
            platform->runModal(2);
            countAfterEnd = desktop->getModalCount();
        },
        0.01, {NSModalPanelRunLoopMode});
    platform->runModal(0);
    EXPECT_EQ(countInside, 1);
    EXPECT_EQ(stateInside, 0);
    EXPECT_TRUE(timerInside);
    EXPECT_EQ(countAfterEnd, 0) << "counted out before the loop returned";
    EXPECT_EQ(platform->getState(), 2);
    EXPECT_EQ(platform->getModalTimer(), nullptr);

    // Ending when nothing runs only stores the state.
    platform->runModal(5);
    EXPECT_EQ(platform->getState(), 5);
    EXPECT_EQ(desktop->getModalCount(), 0);
    platform->runModal(2);
    // A session returns at once and counts until it ends.
    platform->runModal(1);
    EXPECT_EQ(platform->getState(), 1);
    EXPECT_EQ(desktop->getModalCount(), 1);
    EXPECT_EQ(NSApp->modalWindow(), native(dialog));
    platform->runModal(2);
    EXPECT_EQ(desktop->getModalCount(), 0);
    handler->dropReference();
}

TEST_F(CocoaWindowTest, DrawingBracketsListAWindowOnceAndFlushesAreSpaced) {
    UWindow* window = open(0, UWindow::kFrame);
    CocoaWindow* platform = cocoa(window);
    for (int i = 0; i < 2; i++) {
        CGContextRef context = beginWindowDrawing(platform);
        ASSERT_NE(context, nullptr);
        endWindowDrawing(platform, context);
    }
    EXPECT_EQ(getWindowFlushList().getCount(), 1);
    flushWindow(platform);
    EXPECT_EQ(getWindowFlushList().getCount(), 0);
    // Again at once: too soon, it waits on the list.
    endWindowDrawing(platform, beginWindowDrawing(platform));
    flushWindow(platform);
    EXPECT_EQ(getWindowFlushList().getCount(), 1);

    struct Case {
        uint32 now, last;
        bool due;
    } cases[] = {
        {100, 79, true},
        {100, 80, false},
        {100, 100, false},
        // Across the wrap of the 32-bit clock.
        {4, 0xFFFFFFF0u, false},
        {5, 0xFFFFFFF0u, true},
        // A last flush "in the future" (a restarted clock) is not due.
        {100, 200, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CocoaWindow::isFlushDue(c.now, c.last), c.due) << c.now << " " << c.last;
}

TEST_F(CocoaWindowTest, AChildOverlayAttachesOnceItsParentShowsAndStopsAskingWhenItCloses) {
    FMessenger* messenger = FMessenger::instance();
    auto* parent = new NSWindow(CGRectMake(0, 0, 100, 100), NSTitledWindowMask);
    auto* overlayWindow = new StyledKindWindow(UWindow::kOverlayWindow, URect(0, 0, 50, 50), 0);
    IPlatformWindow* made = createCocoaPlatformWindow(overlayWindow, parent);
    auto* overlay = objectOf<CocoaWindow>(made);
    EXPECT_TRUE(overlay->getNSWindow()->ignoresMouseEvents());
    overlay->setVisible(true);
    EXPECT_TRUE(messenger->hasPosted(static_cast<CmObject*>(overlay), "delayed addChildWindow"));
    messenger->dispatchPosted();
    EXPECT_TRUE(messenger->hasPosted(static_cast<CmObject*>(overlay), "delayed addChildWindow"))
        << "asked again while the parent is hidden";
    parent->orderFront();
    messenger->dispatchPosted();
    EXPECT_EQ(overlay->getNSWindow()->parentWindow(), parent);
    EXPECT_FALSE(messenger->hasPosted(static_cast<CmObject*>(overlay), "delayed addChildWindow"));

    // Shown again behind a closed parent: one more try, then no more.
    overlay->setVisible(false);
    parent->close();
    overlay->setVisible(true);
    messenger->dispatchPosted();
    EXPECT_FALSE(messenger->hasPosted(static_cast<CmObject*>(overlay), "delayed addChildWindow"));
    made->dropReference();
    overlayWindow->dropReference();
    parent->release();
}

TEST_F(CocoaWindowTest, TheCloseBoxAsksTheFrameworkWindowWhichMayRefuse) {
    auto* controller = new CloseController;
    UWindow* dialog = open(UWindow::kDocumentWindow, UWindow::kWindowStyle);
    dialog->setController(controller);
    NSWindow* made = native(dialog);
    made->performClose();
    EXPECT_EQ(controller->asked, 1);
    EXPECT_TRUE(dialog->isOpen());
    EXPECT_TRUE(made->isVisible());
    controller->answer = 1;
    dialog->addReference();  // the close drops the window's own reference
    made->performClose();
    EXPECT_FALSE(dialog->isWindowOpen());
    std::erase(windows, dialog);
    dialog->dropReference();
    controller->dropReference();
}

TEST_F(CocoaWindowTest, ZoomAndLiveResizeKeepToTheFrameworkLimits) {
    UWindow* window = open(0, UWindow::kFrame | UWindow::kSizable, URect(100, 100, 300, 250));
    window->setSizeLimits(URect(80, 20, 400, 300));
    NSWindow* made = native(window);
    NSRect before = made->frame();
    auto* delegate = cocoa(window)->getDelegate();
    NSRect zoomed = delegate->windowWillUseStandardFrame(made, CGRectMake(0, 0, 1440, 878));
    EXPECT_EQ(zoomed.size.width, 400);
    EXPECT_EQ(zoomed.size.height, 300);
    EXPECT_EQ(zoomed.origin.x, before.origin.x);
    EXPECT_EQ(zoomed.origin.y, before.origin.y);

    NSSize accepted = delegate->windowWillResizeToSize(made, {250, 120});
    EXPECT_EQ(accepted.width, 250);
    EXPECT_EQ(accepted.height, 120);
    NSSize refused = delegate->windowWillResizeToSize(made, {900, 10});
    EXPECT_EQ(refused.width, 400);
    EXPECT_EQ(refused.height, 20);
}

TEST_F(CocoaWindowTest, WindowsWithTheStaysAboveFlagArePinned) {
    UWindow* document = open(0, uint32(UWindow::kFrame) | CocoaWindow::kStaysAbove);
    EXPECT_EQ(native(document)->level(), CGWindowLevelForKey(kCGModalPanelWindowLevelKey));
    native(document)->setLevel(CGWindowLevelForKey(kCGStatusWindowLevelKey));
    EXPECT_EQ(native(document)->level(), CGWindowLevelForKey(kCGModalPanelWindowLevelKey));
    UWindow* panel = open(1, uint32(UWindow::kFrame) | CocoaWindow::kStaysAbove);
    EXPECT_EQ(native(panel)->level(), CGWindowLevelForKey(kCGStatusWindowLevelKey));
}

// A popup that closes when it loses the key closes too when the mouse goes
// down in one of the program's Carbon windows, which need not take the key
// (a Carbon popup never does): once the popup is key it watches them, once
// however often it becomes key.
TEST_F(CocoaWindowTest, APopupClosesWhenTheMouseGoesDownInACarbonWindow) {
    UWindow* carbon =
        open(3, uint32(UWindow::kFrame) | CocoaWindow::kCarbonWindow, URect(600, 200, 800, 400));
    auto carbonRef = static_cast<WindowRef>(carbon->getNativeWindow());
    ShowWindow(carbonRef);
    auto* popup = new UPopupWindow(URect(100, 200, 300, 300), UWindow::kFrame);
    popup->addReference();
    ASSERT_TRUE(popup->open());
    auto* watching = dynamic_cast<DWQLCocoa1250611512_PopupWindow*>(native(popup));
    ASSERT_NE(watching, nullptr);
    ASSERT_TRUE(watching->isKeyWindow());
    EXPECT_TRUE(runLoopUntil([&] { return watching->countWatchedWindows() > 0; }));
    const size_t watched = watching->countWatchedWindows();

    // Key again after another window: the Carbon windows are watched once,
    // not once more for each time.
    native(open(0, UWindow::kFrame))->makeKeyWindow();
    ASSERT_FALSE(watching->isKeyWindow());
    watching->makeKeyWindow();
    ASSERT_TRUE(watching->isKeyWindow());
    bool turned = false;
    NSRunLoop::currentRunLoop()->performAfterDelay([&turned] { turned = true; }, 0.0,
                                                   {NSRunLoopCommonModes});
    EXPECT_TRUE(runLoopUntil([&] { return turned; }));
    EXPECT_EQ(watching->countWatchedWindows(), watched);

    popup->setWindowState(UPopupWindow::kCloseOnDeactivate, true);
    NSWindow* clicked = GetStandInWindow(carbonRef);
    NSApp->sendEvent(
        NSEvent::mouseEventWithType(NSLeftMouseDown, {20, 20}, 0, 0, clicked->windowNumber(), 1));
    EXPECT_FALSE(clicked->isKeyWindow()) << "the Carbon popup does not take the key";
    EXPECT_FALSE(popup->isWindowOpen());
    popup->dropReference();
}

// A popup that goes (hidden to be shown again, or closed while something
// still holds its window) stops watching the Carbon windows: its handlers
// come off and it lets go of each window, so that a Carbon window the
// program closes meanwhile goes at once, and a click in one reaches the
// popup no more.
TEST_F(CocoaWindowTest, APopupThatGoesLetsGoOfTheCarbonWindowsItWatched) {
    for (bool hidden : {true, false}) {
        SCOPED_TRACE(hidden ? "hidden" : "closed while its window is held");
        QDRect bounds{200, 600, 400, 800};
        WindowRef carbon = nullptr;
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &bounds, &carbon), noErr);
        ShowWindow(carbon);
        auto* popup = new UPopupWindow(URect(100, 200, 300, 300), UWindow::kFrame);
        popup->addReference();
        ASSERT_TRUE(popup->open());
        auto* watching = dynamic_cast<DWQLCocoa1250611512_PopupWindow*>(native(popup));
        ASSERT_NE(watching, nullptr);
        watching->retain();
        ASSERT_TRUE(runLoopUntil([&] { return watching->countWatchedWindows() > 0; }));
        if (hidden)
            popup->close();
        else
            popup->closeWindow();
        EXPECT_EQ(watching->countWatchedWindows(), 0u);
        // The program closes the Carbon window: nothing keeps it.
        ReleaseWindow(carbon);
        EXPECT_FALSE(IsValidWindowPtr(carbon));
        if (hidden)
            popup->closeWindow();
        watching->release();
        popup->dropReference();
    }
}

// A pattern brush's picture tiles the window's background: in every 4 x 4
// square of the content one pixel is the picture's red corner, the rest its
// blue. A bitmap without a picture leaves the background as it was.
TEST_F(CocoaWindowTest, APatternBrushTilesTheBackgroundWithItsPicture) {
    UWindow* window = open(0, UWindow::kFrame);
    auto* tile = new UBitmap(Point(4, 4));
    tile->fill(UColor(uint32(0x0000ff)));
    uint8* corner = tile->getRow(0);
    corner[1] = 0xff, corner[2] = 0, corner[3] = 0;
    tile->setChanged();
    window->setBackgroundColor(UBrush(tile));
    tile->dropReference();
    native(window)->display();
    int red = 0, blue = 0;
    for (int v = 8; v < 16; v++)
        for (int x = 8; x < 16; x++) {
            uint32_t pixel = native(window)->pixelAt(x, v) & 0xffffff;
            red += pixel == 0xff0000;
            blue += pixel == 0x0000ff;
        }
    EXPECT_EQ(red, 4);
    EXPECT_EQ(blue, 60);

    window->setBackgroundColor(UBrush(UColor(uint32(0x336699))));
    auto* empty = new UBitmap();
    window->setBackgroundColor(UBrush(empty));
    empty->dropReference();
    native(window)->display();
    EXPECT_EQ(native(window)->pixelAt(10, 10) & 0xffffff, 0x336699u);
    EXPECT_EQ(cocoa(window)->getWindowRef(), nullptr) << "a window of its own has no Carbon window";
}

TEST_F(CocoaWindowTest, TheWindowRefIsTheCarbonWindowTheNativeWindowStandsFor) {
    QDRect bounds{100, 50, 300, 250};
    WindowRef carbon = nullptr;
    ASSERT_EQ(noErr,
              CreateNewWindow(kDocumentWindowClass, kWindowCompositingAttribute, &bounds, &carbon));
    auto* platform = new CarbonBackedWindow(carbon);
    EXPECT_EQ(platform->getWindowRef(), carbon);
    platform->dropReference();
    ReleaseWindow(carbon);
}

TEST_F(CocoaWindowTest, TransparencyNeedsAnOpaqueBackgroundToMakeTheWindowOpaque) {
    UWindow* window = open(0, UWindow::kFrame);
    UBrush half(UColor(uint32(0x336699)));
    half.alpha = 0.5f;
    window->setBackgroundColor(half);
    cocoa(window)->setTransparency(1.0f);
    EXPECT_FALSE(native(window)->isOpaque());
    window->setBackgroundColor(UBrush(UColor(uint32(0x336699))));
    cocoa(window)->setTransparency(1.0f);
    EXPECT_TRUE(native(window)->isOpaque());
    cocoa(window)->setTransparency(0.8f);
    EXPECT_FALSE(native(window)->isOpaque());
    EXPECT_FLOAT_EQ(float(native(window)->getAlphaValue()), 0.8f);
}

}  // namespace

TEST_F(CocoaWindowTest, CentringPutsAWindowInTheMiddleOfTheScreenItIsOn) {
    // Two 1920 x 1080 screens side by side: the middle of the desktop is the
    // seam between them, where no window belongs.
    backend.setScreens({NSOffscreenBackend::screenOfSize(0, 0, 1920, 1080, 0),
                        NSOffscreenBackend::screenOfSize(1920, 0, 1920, 1080, 0)});
    auto* saved = UDesktop::platformInfo;
    UDesktop::platformInfo = getPlatformInfo;
    ASSERT_EQ(UDesktop::instance()->getScreenCount(), 2);
    struct Case {
        URect frame;
        int32 left, top;
    } cases[] = {
        {URect(100, 200, 500, 500), 760, 390},     // on the first screen
        {URect(2000, 100, 2400, 400), 2680, 390},  // on the second
        {URect(1800, 100, 2200, 400), 2680, 390},  // mostly on the second
        {URect(1620, 100, 2020, 400), 760, 390},   // mostly on the first
    };
    for (const Case& c : cases) {
        UWindow* window = open(0, UWindow::kFrame, c.frame);
        window->centerOnScreen();
        EXPECT_EQ(window->getFrame(), Rect(c.left, c.top, c.left + 400, c.top + 300))
            << c.frame.left;
        Point origin(0, 0);
        window->windowToScreen(origin);
        EXPECT_EQ(origin.h, c.left) << "the native window moved along";
    }
    UDesktop::platformInfo = saved;
}
