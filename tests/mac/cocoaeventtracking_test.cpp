// The event pumps, waits and input queries of the event handler, offscreen:
// events are injected into the stand-in's queue and the routing is read
// from the windows' logs.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nscursor.h"
#include "appkit/nsoffscreenbackend.h"
#include "base/updatehandler.h"
#include "carbon/carbonevents.h"
#include "frame/mac/cocoaeventhandler.h"
#include "gui/core/ucontroller.h"
#include "gui/core/ukeycode.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"
#include "support/freshprocess.h"
#include "support/recordingcocoawindow.h"
#include "support/standincocoawindow.h"
#include "support/temporaryfolder.h"

using namespace Kestrovan;
using KestrovanTest::RecordingCocoaWindow;
using KestrovanTest::StandInCocoaWindow;

namespace {

// The offscreen back end, keeping the instant of every wait asked of it.
class WaitRecordingBackend : public NSOffscreenBackend {
public:
    void waitForEvents(double until) override {
        waits.push_back(until);
        NSOffscreenBackend::waitForEvents(until);
    }
    std::vector<double> waits;
};

class CocoaEventTrackingTest : public testing::Test {
protected:
    void SetUp() override {
        NSSetWindowBackend(&backend);
        NSApp->discardEventsMatchingMask(NSAnyEventMask);
        handler = new CocoaEventHandler;
    }
    void TearDown() override {
        UDesktop::instance()->setCaptureWindow(nullptr);
        UDesktop::instance()->setMouseWindow(nullptr);
        NSApp->discardEventsMatchingMask(NSAnyEventMask);
        FlushEventQueue(GetMainEventQueue());
        getWindowFlushList().removeAll();
        handler->dropReference();
        NSSetWindowBackend(nullptr);
    }
    // An event of the window (by number), queued as if it had arrived.
    void inject(NSEventType type, NSInteger window, NSInteger clicks = 1, NSPoint at = {5, 5}) {
        backend.injectEvent(NSEvent::mouseEventWithType(type, at, 0, 0, window, clicks));
    }
    void injectKey(NSEventType type, char16_t character, unsigned short keyCode,
                   bool repeat = false) {
        std::u16string text(1, character);
        backend.injectEvent(
            NSEvent::keyEventWithType(type, {0, 0}, 0, 0, 0, text, text, repeat, keyCode));
    }

    WaitRecordingBackend backend;
    CocoaEventHandler* handler = nullptr;
    std::vector<std::string> log;
};

TEST_F(CocoaEventTrackingTest, ATrackingPassFlushesThenDispatchesOneMoveOrWaitsAbout25Ms) {
    StandInCocoaWindow window(CGRectMake(0, 0, 100, 100), "W", log);
    RecordingCocoaWindow flushed;
    addToWindowFlushList(&flushed);
    inject(NSMouseMoved, window.native->windowNumber());
    inject(NSMouseMoved, window.native->windowNumber());
    handler->trackEvents(IPlatformEventHandler::kTrackingWait);
    EXPECT_EQ(flushed.flushes, 1);
    EXPECT_EQ(log, std::vector<std::string>{"W 5"});
    EXPECT_EQ(NSApp->queuedCount(), 1u);

    NSApp->discardEventsMatchingMask(NSAnyEventMask);
    // A click is not taken by a tracking pass.
    inject(NSLeftMouseDown, window.native->windowNumber());
    auto start = std::chrono::steady_clock::now();
    handler->trackEvents(IPlatformEventHandler::kTrackingWait);
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(waited, 0.020);
    EXPECT_LT(waited, 0.5);
    EXPECT_EQ(NSApp->queuedCount(), 1u);

    // Without a window-system event, one Carbon event goes to the dispatcher.
    NSApp->discardEventsMatchingMask(NSAnyEventMask);
    static int carbonSeen = 0;
    EventTypeSpec moved{kEventClassMouse, kEventMouseMoved};
    EventHandlerRef installed = nullptr;
    InstallEventHandler(
        GetEventDispatcherTarget(),
        [](EventHandlerCallRef, EventRef, void*) -> OSStatus {
            carbonSeen++;
            return noErr;
        },
        1, &moved, nullptr, &installed);
    EventRef carbon = nullptr;
    CreateEvent(nullptr, kEventClassMouse, kEventMouseMoved, 0, 0, &carbon);
    PostEventToQueue(GetMainEventQueue(), carbon, kEventPriorityStandard);
    handler->trackEvents(IPlatformEventHandler::kTrackingWait);
    EXPECT_EQ(carbonSeen, 1);
    EXPECT_EQ(GetNumEventsInQueue(GetMainEventQueue()), 0u);
    EXPECT_EQ(GetEventRetainCount(carbon), 1u);
    ReleaseEvent(carbon);
    RemoveEventHandler(installed);
}

// The immediate update's pass: the windows flushed and a pending movement
// dispatched as in a tracking pass, but nothing waited for, not even with
// an event queued that the pass does not take.
TEST_F(CocoaEventTrackingTest, APassWithoutAWaitHandlesWhatIsPendingAndNeverWaits) {
    StandInCocoaWindow window(CGRectMake(0, 0, 100, 100), "W", log);
    RecordingCocoaWindow flushed;
    addToWindowFlushList(&flushed);
    inject(NSMouseMoved, window.native->windowNumber());
    handler->trackEvents(0);
    EXPECT_EQ(flushed.flushes, 1);
    EXPECT_EQ(log, std::vector<std::string>{"W 5"});

    inject(NSLeftMouseDown, window.native->windowNumber());
    handler->trackEvents(0);
    EXPECT_EQ(backend.waits, std::vector<double>{});
    EXPECT_EQ(NSApp->queuedCount(), 1u);
    // A tracking pass waits for the mouse.
    handler->trackEvents(IPlatformEventHandler::kTrackingWait);
    EXPECT_FALSE(backend.waits.empty());
}

TEST_F(CocoaEventTrackingTest, TheCaptureWindowTakesKeysAndSeesClicksOutsideItFirst) {
    StandInCocoaWindow captured(CGRectMake(0, 0, 100, 100), "A", log);
    StandInCocoaWindow other(CGRectMake(200, 0, 100, 100), "B", log);
    other.native->makeKeyAndOrderFront();
    UWindow capture(URect(0, 0, 100, 100));
    capture.setNativeObject(&captured);
    UDesktop::instance()->setCaptureWindow(&capture);

    injectKey(NSKeyDown, u'a', 0);
    handler->dispatchPendingEvents();
    EXPECT_EQ(log, std::vector<std::string>{"A 10"});

    log.clear();
    inject(NSLeftMouseDown, other.native->windowNumber());
    handler->dispatchPendingEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"A content mouseDown", "B 1", "B content mouseDown"}));

    // A wheel turn is not routed.
    log.clear();
    backend.injectEvent(
        NSEvent::scrollWheelEvent({5, 5}, 0, 0, other.native->windowNumber(), 0, 1));
    handler->dispatchPendingEvents();
    EXPECT_EQ(log, std::vector<std::string>{"B 22"});

    // A capturing window without a Cocoa window drops the event.
    log.clear();
    UWindow bare(URect(0, 0, 10, 10));
    UDesktop::instance()->setCaptureWindow(&bare);
    inject(NSLeftMouseDown, other.native->windowNumber());
    handler->dispatchPendingEvents();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(NSApp->queuedCount(), 0u);
    capture.setNativeObject(nullptr);
}

struct PopupWindow : UWindow {
    using UWindow::UWindow;
    int32 getWindowType() const override { return kPopup; }
};

TEST_F(CocoaEventTrackingTest, UnderAModalWindowOnlyThePopupGetsItsOwnClicks) {
    StandInCocoaWindow modal(CGRectMake(0, 0, 100, 100), "M", log);
    StandInCocoaWindow popupNative(CGRectMake(0, 200, 50, 50), "P", log);
    StandInCocoaWindow other(CGRectMake(200, 0, 100, 100), "B", log);
    PopupWindow popup(URect(0, 0, 50, 50));
    popup.setNativeObject(&popupNative);
    UDesktop::instance()->addWindow(&popup);
    NSModalSession* session = NSApp->beginModalSessionForWindow(modal.native);

    inject(NSLeftMouseDown, popupNative.native->windowNumber());
    inject(NSLeftMouseDown, other.native->windowNumber());
    backend.injectEvent(NSEvent::keyEventWithType(NSFlagsChanged, {0, 0}, NSShiftKeyMask, 0, 0, u"",
                                                  u"", false, kVK_Shift));
    for (int i = 0; i < 3; i++) handler->dispatchPendingEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"P 1", "P content mouseDown", "M 1",
                                             "M content mouseDown", "M 12"}));

    // Nothing queued: a sixtieth of a second, nothing sent.
    log.clear();
    auto start = std::chrono::steady_clock::now();
    handler->dispatchPendingEvents();
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
              0.014);
    EXPECT_TRUE(log.empty());
    NSApp->endModalSession(session);
    UDesktop::instance()->forgetWindow(&popup);
}

TEST_F(CocoaEventTrackingTest, KeyReleaseWaitsThroughRepeatsAndEndsOnOtherKeysOrLostFocus) {
    const uint32 keyA = UKeyCode(u'a', 0, 0).toInt();
    injectKey(NSKeyDown, u'a', 0, true);
    injectKey(NSKeyDown, u'A', 0, true);
    injectKey(NSKeyUp, u'a', 0);
    EXPECT_TRUE(handler->waitForKeyRelease(keyA));
    EXPECT_EQ(NSApp->queuedCount(), 0u);

    injectKey(NSKeyUp, u'b', 11);
    EXPECT_FALSE(handler->waitForKeyRelease(keyA));

    // The release went to another program: the wait ends instead of hanging.
    NSApp->activateIgnoringOtherApps(true);
    NSApp->deactivate();
    EXPECT_FALSE(handler->waitForKeyRelease(keyA));
    NSApp->postFocusLost(nullptr);
    NSWindow* window = new NSWindow(CGRectMake(0, 0, 10, 10), 0);
    NSApp->discardEventsMatchingMask(NSAnyEventMask);
    NSApp->postFocusLost(window);
    EXPECT_FALSE(handler->waitForKeyRelease(keyA));
    window->release();
}

TEST_F(CocoaEventTrackingTest, ADoubleClickTakesOnlyTheSecondPressOrAMove) {
    struct Case {
        NSEventType type;
        NSInteger clicks;
        bool answer;
        size_t leftQueued;
    };
    const Case cases[] = {
        {NSLeftMouseDown, 2, true, 0},      // the second press: taken
        {NSLeftMouseDown, 1, false, 1},     // a fresh click: stays for its own handling
        {NSMouseMoved, 2, true, 0},         // a small move within the click
        {NSLeftMouseDragged, 2, false, 0},  // a drag: taken, no double click
        {NSRightMouseDown, 2, false, 1},    // not looked at
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        NSApp->discardEventsMatchingMask(NSAnyEventMask);
        inject(c.type, 0, c.clicks);
        EXPECT_EQ(handler->isDoubleClick(), c.answer);
        EXPECT_EQ(NSApp->queuedCount(), c.leftQueued);
    }
    // Nothing within the double-click time.
    NSApp->discardEventsMatchingMask(NSAnyEventMask);
    backend.injectEvent(NSEvent::mouseEventWithType(NSLeftMouseUp, {0, 0}, 0, 0, 0, 1));
    EXPECT_FALSE(handler->isDoubleClick());
}

TEST_F(CocoaEventTrackingTest, AMouseWindowOfAnotherKindAsksTheCarbonQueue) {
    UWindow carbonWindow(URect(0, 0, 10, 10));
    UDesktop::instance()->setMouseWindow(&carbonWindow);
    auto post = [](UInt32 kind, uint16_t button) {
        EventRef event = nullptr;
        CreateEvent(nullptr, kEventClassMouse, kind, 0, 0, &event);
        SetEventParameter(event, kEventParamMouseButton, typeMouseButton, sizeof button, &button);
        PostEventToQueue(GetMainEventQueue(), event, kEventPriorityStandard);
        ReleaseEvent(event);
    };
    post(kEventMouseUp, 1);
    post(kEventMouseDown, 1);
    EXPECT_TRUE(handler->isDoubleClick());
    EXPECT_EQ(GetNumEventsInQueue(GetMainEventQueue()), 1u);  // the up stays

    FlushEventQueue(GetMainEventQueue());
    post(kEventMouseUp, 1);
    post(kEventMouseDown, 2);
    EXPECT_FALSE(handler->isDoubleClick());
    EXPECT_EQ(GetNumEventsInQueue(GetMainEventQueue()), 2u);
}

TEST_F(CocoaEventTrackingTest, InputQueriesReadTheDevicesInFrameworkTerms) {
    // The pointer at the top-left corner of the 1440 x 900 main screen.
    EXPECT_EQ(handler->setMouseLocation(Point(0, 0)), 0);
    Point at(-1, -1);
    EXPECT_TRUE(handler->getMouseLocation(at));
    EXPECT_EQ(at.h, 0);
    EXPECT_EQ(at.v, 0);
    EXPECT_EQ(handler->setMouseLocation(Point(300, 200)), 0);
    handler->getMouseLocation(at);
    EXPECT_EQ(at.h, 300);
    EXPECT_EQ(at.v, 200);
    EXPECT_EQ(NSEvent::mouseLocation().y, 700);

    backend.injectEvent(NSEvent::mouseEventWithType(NSRightMouseDown, {0, 0}, 0, 0, 0, 1));
    backend.injectEvent(
        NSEvent::mouseEventWithType(NSOtherMouseDown, {0, 0}, 0, 0, 0, 1)->setButtonNumber(2));
    EXPECT_EQ(handler->getMouseButtons(), 4 | 2);
    backend.injectEvent(NSEvent::keyEventWithType(
        NSFlagsChanged, {0, 0}, NSShiftKeyMask | NSCommandKeyMask | NSAlphaShiftKeyMask, 0, 0, u"",
        u"", false, kVK_Shift));
    EXPECT_EQ(handler->getModifiers(), 1 | 4);
}

// detectDrag with a controller (its drag delay, clock and press buttons): the
// pointer is moved and the button released by performs that run during
// the tracking passes.
struct DragStep {
    double at;  // seconds after the press
    double dx;  // pointer offset from the press (y up)
    double dy;
    bool release;
};

// The answer and how long (ms) it took.
std::pair<bool, double> runDrag(NSOffscreenBackend& backend, CocoaEventHandler* handler,
                                const std::vector<DragStep>& steps) {
    const NSPoint press{500, 400};
    backend.warpMouse(press);
    backend.injectEvent(NSEvent::mouseEventWithType(NSLeftMouseDown, press, 0, 0, 0, 1));
    UController::peekInstance()->setMouseEvent(Point(500, 500), 1);
    for (const DragStep& step : steps)
        NSPerformAfterDelay(
            NSApp,
            [&backend, press, step] {
                backend.warpMouse({press.x + step.dx, press.y + step.dy});
                if (step.release)
                    backend.injectEvent(
                        NSEvent::mouseEventWithType(NSLeftMouseUp, press, 0, 0, 0, 1));
            },
            step.at);
    auto start = std::chrono::steady_clock::now();
    bool answer = handler->detectDrag();
    double took =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    NSCancelPreviousPerformRequests(NSApp);
    NSApp->discardEventsMatchingMask(NSAnyEventMask);
    backend.injectEvent(NSEvent::mouseEventWithType(NSLeftMouseUp, press, 0, 0, 0, 1));
    NSApp->discardEventsMatchingMask(NSAnyEventMask);
    return {answer, took};
}

void checkDragDetection() {
    KestrovanTest::TemporaryFolder folder;
    for (const char* sub : {"home", "config", "data", "tmp"}) folder.makeFolder(sub);
    setenv("HOME", (folder / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    setenv("TMPDIR", (folder / "tmp").c_str(), 1);
    NSOffscreenBackend backend;
    NSSetWindowBackend(&backend);
    auto* handler = new CocoaEventHandler;
    UpdateHandler::instance(true);
    auto* controller = new UController;
    ASSERT_EQ(controller->getDragDelay(), 200);

    // Out of the square at once, but only answered once the delay is over.
    auto [moved, tookMoved] = runDrag(backend, handler, {{0.0, 10, 0, false}});
    EXPECT_TRUE(moved);
    EXPECT_GE(tookMoved, 195);
    // The button goes up inside the delay: no drag, at once.
    auto [released, tookReleased] = runDrag(backend, handler, {{0.05, 0, 0, true}});
    EXPECT_FALSE(released);
    EXPECT_LT(tookReleased, 190);
    // Exactly 4 points right or up leave the square; 4 left or down do not,
    // more than 4 does.
    EXPECT_TRUE(runDrag(backend, handler, {{0.25, 4, 0, false}}).first);
    EXPECT_TRUE(runDrag(backend, handler, {{0.25, 0, 4, false}}).first);
    EXPECT_FALSE(runDrag(backend, handler, {{0.25, -4, -4, false}, {0.35, -4, -4, true}}).first);
    EXPECT_TRUE(runDrag(backend, handler, {{0.25, -4.5, 0, false}}).first);
    EXPECT_TRUE(runDrag(backend, handler, {{0.25, 0, -4.5, false}}).first);
}

TEST_F(CocoaEventTrackingTest, ADragNeedsTheDelayAndTheSquareLeftWithTheButtonsHeld) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            checkDragDetection();
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
