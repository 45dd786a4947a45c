// The Carbon event handler made directly: the nesting idle timer with its
// idle passes, tracking passes spaced across the clock's wrap, key waits,
// double clicks counted from the queue, and the Apple events.
#include "frame/mac/carbon/ucarboneventhandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appkit/nsoffscreenbackend.h"
#include "appkit/nsrunloop.h"
#include "containers/cmlinkedlist.h"
#include "frame/mac/carbon/carbonwindow.h"
#include "gui/core/iplatform.h"
#include "gui/core/ucontroller.h"
#include "gui/core/ukeycode.h"
#include "gui/views/udesktop.h"
#include "gui/views/uscreen.h"
#include "gui/views/uwindow.h"
#include "mac/runloopwaits.h"

using namespace Kestrovan;

namespace {

// Makes the handler directly, without an application. The main event queue belongs to the whole
// process, so it is flushed before and after each test to keep one test's events out of the next.
class CarbonEventHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        NSSetWindowBackend(&backend);
        FlushEventQueue(GetMainEventQueue());
    }
    void TearDown() override {
        FlushEventQueue(GetMainEventQueue());
        // The handler goes while the backend is still installed.
        handler->dropReference();
        NSSetWindowBackend(nullptr);
    }
    // Puts one event at the end of the main queue, where it waits until something takes it out.
    // fill is a plain function pointer, so a lambda passed here can't capture anything.
    static void post(OSType eventClass, UInt32 kind, void (*fill)(EventRef) = nullptr) {
        EventRef event = nullptr;
        CreateEvent(nullptr, eventClass, kind, 0, 0, &event);
        if (fill)
            fill(event);
        PostEventToQueue(GetMainEventQueue(), event, kEventPriorityStandard);
        // The queue holds its own reference to a posted event, so the one from CreateEvent is
        // given up here.
        ReleaseEvent(event);
    }
    NSOffscreenBackend backend;
    UCarbonEventHandler* handler = new UCarbonEventHandler;
};

// Notes how often idle passes run and what isInIdleTimer says from within one.
class CountingController : public UController {
public:
    int32 onIdle() override {
        ++idles;
        // Keeps the first value that isn't zero, so later passes don't overwrite it.
        if (handlerSeen == 0)
            handlerSeen = UCarbonEventHandler::isInIdleTimer();
        return UController::onIdle();
    }
    int idles = 0;
    int32 handlerSeen = 0;
};

}  // namespace

TEST_F(CarbonEventHandlerTest, IdleTimerNestsAndDrivesIdlePasses) {
    // Making the controller is enough for the idle passes to reach it; the test registers it
    // nowhere.
    auto* controller = new CountingController;
    // Counts are compared with this starting number, since other timers may already exist.
    UInt32 before = CarbonCountEventLoopTimers();
    handler->startIdleTimer();
    handler->startIdleTimer();
    // Two starts and one stop leave the nesting at 1. There is still exactly one timer, since the
    // second start adds none and the first stop removes none.
    handler->stopIdleTimer();
    EXPECT_EQ(before + 1, CarbonCountEventLoopTimers());
    EXPECT_TRUE(KestrovanTest::runLoopUntil([&] { return controller->idles > 0; }));
    // The flag is 1 inside a pass and back to 0 once the loop has returned.
    EXPECT_EQ(1, controller->handlerSeen);
    EXPECT_EQ(0, UCarbonEventHandler::isInIdleTimer());
    handler->stopIdleTimer();
    EXPECT_EQ(before, CarbonCountEventLoopTimers());
    controller->dropReference();
}

TEST_F(CarbonEventHandlerTest, TrackingPassesAreSpacedAcrossTheClockWrap) {
    // The differences are 20, 10, 21 and 8: 20 and 21 are due, 10 and 8 aren't. In the third case,
    // 5 - 0xFFFFFFF0 wraps to 0x15, which is 21, so the unsigned subtraction stays right when the
    // clock starts over.
    struct Case {
        uint32 now, last;
        bool due;
    } cases[] = {{1000, 980, true},
                 {1000, 990, false},
                 {5, 0xFFFFFFF0u, true},
                 {0xFFFFFFF8u, 0xFFFFFFF0u, false}};
    for (const Case& c : cases) EXPECT_EQ(c.due, UCarbonEventHandler::isTrackDue(c.now, c.last));

    std::vector<UInt32> drawn;
    EventTypeSpec draw{kEventClassControl, kEventControlDraw};
    EventHandlerRef ref = nullptr;
    // Counts the draw events that are really dispatched. The handler can't capture, so it gets the
    // vector through its data pointer.
    InstallEventHandler(
        GetEventDispatcherTarget(),
        [](EventHandlerCallRef, EventRef event, void* data) -> OSStatus {
            static_cast<std::vector<UInt32>*>(data)->push_back(GetEventKind(event));
            return noErr;
        },
        1, &draw, &drawn, &ref);
    post(kEventClassControl, kEventControlDraw);
    post(kEventClassControl, kEventControlDraw);
    post(kEventClassMouse, kEventMouseDown);
    // The second call follows at once and is too early for another pass, so only one of the two
    // draws is dispatched. The other draw and the mouse press make up the two events left in the
    // queue.
    handler->trackEvents(IPlatformEventHandler::kTrackingWait);
    handler->trackEvents(IPlatformEventHandler::kTrackingWait);
    EXPECT_EQ(1u, drawn.size());
    // Mouse events stay queued for the framework's own tracking.
    EXPECT_EQ(2u, GetNumEventsInQueue(GetMainEventQueue()));
    EXPECT_EQ(1, handler->countPendingEvents());
    // The handler holds a pointer to the local vector, so it has to go before the test returns.
    RemoveEventHandler(ref);
}

TEST_F(CarbonEventHandlerTest, KeyWaitSwallowsOtherReleasesAndRepeats) {
    // Builds a function that writes a character and its virtual key code into a key event. The
    // result captures both values, so it can't be passed to post directly.
    auto key = [](char c, UInt32 code) {
        return [c, code](EventRef event) {
            SetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, 1, &c);
            SetEventParameter(event, kEventParamKeyCode, typeUInt32, sizeof code, &code);
        };
    };
    // Static, so that the lambdas below can use them without capturing and still turn into plain
    // function pointers.
    static auto releaseB = key('b', 11);
    static auto releaseA = key('a', 0);
    post(kEventClassKeyboard, kEventRawKeyRepeat);
    post(kEventClassKeyboard, kEventRawKeyRepeat);
    post(kEventClassKeyboard, kEventRawKeyUp, [](EventRef e) { releaseB(e); });
    post(kEventClassKeyboard, kEventRawKeyUp, [](EventRef e) { releaseA(e); });
    post(kEventClassKeyboard, kEventRawKeyRepeat);
    post(kEventClassKeyboard, kEventRawKeyDown);
    // Asked for 'A', the wait ends at the release that carries a lower-case 'a', so the case of
    // the letter doesn't matter.
    EXPECT_TRUE(handler->waitForKeyRelease(UKeyCode('A', 0, 0).toInt()));
    // The first repeat flushed every repeat; the release of B was swallowed
    // and the wait ended at A's. The later key-down stays.
    EXPECT_EQ(1u, GetNumEventsInQueue(GetMainEventQueue()));
    // Whatever the wait does with the idle timer, the nesting is balanced again when it returns.
    EXPECT_EQ(0, handler->getIdleNesting());
}

TEST_F(CarbonEventHandlerTest, DoubleClicksAreCountedFromTheQueue) {
    // Button 1 is the primary one.
    auto primary = [](EventRef event) {
        uint16_t button = 1;
        SetEventParameter(event, kEventParamMouseButton, typeMouseButton, sizeof button, &button);
    };
    // The queue holds what follows a first click: its release and then a second press, which
    // together make the double click.
    post(kEventClassMouse, kEventMouseUp);
    post(kEventClassMouse, kEventMouseDown, primary);
    EXPECT_TRUE(handler->isDoubleClick());
    // Without this the press from the first half would still be in the queue and count for the
    // second half, where only a move follows the release.
    FlushEventQueue(GetMainEventQueue());
    post(kEventClassMouse, kEventMouseUp);
    post(kEventClassMouse, kEventMouseMoved);
    EXPECT_FALSE(handler->isDoubleClick());
    // Without a button held no drag starts.
    EXPECT_FALSE(handler->detectDrag());
}

TEST_F(CarbonEventHandlerTest, AppleEventsCollectDocumentsAndAnswerQuit) {
    // This has to come first: it prepares the handler for the Apple events sent below, and the
    // preferences command is enabled afterwards.
    ASSERT_TRUE(handler->initialize(0));
    EXPECT_TRUE(IsMenuCommandEnabled(nullptr, kHICommandPreferences));
    AppleEvent open;
    open.eventClass = kCoreEventClass;
    open.eventID = kAEOpenDocuments;
    EXPECT_EQ(errAEEventNotHandled, AESendInProcess(open));  // no list
    open.hasDirectList = true;
    open.documents = {"/tmp/one.syx", "/tmp/two.syx"};
    // The list is complete here, yet the event must still be refused because the sender asked for
    // something that wasn't read.
    open.missedRequiredParameter = true;
    EXPECT_EQ(errAEEventNotHandled, AESendInProcess(open));
    open.missedRequiredParameter = false;
    EXPECT_EQ(noErr, AESendInProcess(open));
    ASSERT_NE(nullptr, UCarbonEventHandler::getPendingDocuments());
    // Two and not four: the refused attempt just before carried the same two paths and must not
    // have left any of them behind.
    EXPECT_EQ(2, UCarbonEventHandler::getPendingDocuments()->getSize());
    // The documents are collected until the application has started. This call uses up the list,
    // and the pointer is null again.
    handler->applicationStarted(nullptr);
    EXPECT_EQ(nullptr, UCarbonEventHandler::getPendingDocuments());

    AppleEvent quit;
    quit.eventClass = kCoreEventClass;
    quit.eventID = kAEQuitApplication;
    EXPECT_EQ(noErr, AESendInProcess(quit));
    AppleEvent start;
    start.eventClass = kCoreEventClass;
    start.eventID = kAEOpenApplication;
    EXPECT_EQ(noErr, AESendInProcess(start));
}

namespace {

// Writes each key it is given into one list, presses and releases together, so that a single
// comparison checks both the values and their order.
class KeyRecorder : public IKeyboardHook {
public:
    int32 getInterface(const FUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    // The recorder lives on the stack, so its counts mean nothing and never delete it. Whoever
    // adds it as a hook must remove it before it goes out of scope.
    int32 addReference() override { return 1; }
    int32 dropReference() override { return 1; }
    bool onKeyDown(uint32 key) override {
        keys.push_back(key);
        return true;
    }
    bool onKeyUp(uint32 key) override {
        // The top bit marks a release.
        keys.push_back(key | 0x80000000u);
        return true;
    }
    std::vector<uint32> keys;
};

// Sends the event straight to its target without the queue, so its effects are there on return and
// the handler's status can be checked.
OSStatus sendToApplication(OSType eventClass, UInt32 kind, void (*fill)(EventRef) = nullptr) {
    EventRef event = nullptr;
    CreateEvent(nullptr, eventClass, kind, 0, 0, &event);
    if (fill)
        fill(event);
    // Keyboard events go to the dispatcher, other classes to the application target.
    EventTargetRef target = eventClass == kEventClassKeyboard ? GetEventDispatcherTarget()
                                                              : GetApplicationEventTarget();
    OSStatus status = SendEventToEventTarget(event, target);
    ReleaseEvent(event);
    return status;
}

}  // namespace

TEST_F(CarbonEventHandlerTest, ApplicationEventsReachTheFramework) {
    auto* controller = new UController;
    UDesktop::instance();  // keys go to the framework only with a desktop
    KeyRecorder keys;
    controller->addKeyboardHook(&keys);
    // The test makes its handler the framework's current one before its event handlers are
    // installed, and undoes the two in the opposite order at the end.
    setPlatformEventHandler(handler);
    handler->installHandlers();
    ASSERT_NE(nullptr, handler->getApplicationHandler());

    // Commands count only when they come from a menu; menu keys never match.
    EXPECT_EQ(eventNotHandledErr,
              sendToApplication(kEventClassCommand, kEventCommandProcess, [](EventRef e) {
                  // A context of 0 says the command didn't come from a menu, so even "quit" is
                  // left unhandled.
                  UInt32 context = 0;
                  HICommand command{0, CarbonFourCC("quit"), {}};
                  SetEventParameter(e, kEventParamMenuContext, typeUInt32, 4, &context);
                  SetEventParameter(e, kEventParamDirectObject, typeHICommand, sizeof command,
                                    &command);
              }));
    EXPECT_EQ(menuItemNotFoundErr, sendToApplication(kEventClassMenu, kEventMenuMatchKey));

    // Menu tracking keeps the idle timer running.
    sendToApplication(kEventClassMenu, kEventMenuBeginTracking);
    // Tracking counts as one level of the nesting, and the end of tracking takes away exactly that
    // level.
    EXPECT_EQ(1, handler->getIdleNesting());
    sendToApplication(kEventClassMenu, kEventMenuEndTracking);
    EXPECT_EQ(0, handler->getIdleNesting());

    // A right click is recorded with buttons 4.
    sendToApplication(kEventClassMouse, kEventMouseDown, [](EventRef e) {
        HIPoint where{300, 400};
        // Carbon's button 2 is the secondary one; the framework reports it as the value 4.
        uint16_t button = 2;
        SetEventParameter(e, kEventParamMouseLocation, typeHIPoint, sizeof where, &where);
        SetEventParameter(e, kEventParamMouseButton, typeMouseButton, sizeof button, &button);
    });
    EXPECT_EQ(4, controller->getMouseButtons());

    // Shift alone: a press and a release of virtual key 0x36, character 0.
    auto shift = [](EventRef e) {
        // An event of changed modifiers holds the new state and not the key. The handler has to
        // compare it with the state before: shift set means a press, and none set after it means a
        // release.
        UInt32 modifiers = shiftKey;
        SetEventParameter(e, kEventParamKeyModifiers, typeUInt32, 4, &modifiers);
    };
    auto none = [](EventRef e) {
        UInt32 modifiers = 0;
        SetEventParameter(e, kEventParamKeyModifiers, typeUInt32, 4, &modifiers);
    };
    EXPECT_EQ(noErr, sendToApplication(kEventClassKeyboard, kEventRawKeyModifiersChanged, shift));
    EXPECT_EQ(noErr, sendToApplication(kEventClassKeyboard, kEventRawKeyModifiersChanged, none));
    // Virtual key 0x36 sits in the third byte and the character bits are 0. The press also carries
    // 0x01000000, which the release no longer has. The recorder's top bit turns the release
    // 0x00360000 into 0x80360000.
    EXPECT_EQ((std::vector<uint32>{0x01360000u, 0x80360000u}), keys.keys);

    handler->removeHandlers();
    EXPECT_EQ(nullptr, handler->getApplicationHandler());
    setPlatformEventHandler(nullptr);
    // The hook is on the stack and the controller must still exist to forget it, so this comes
    // before the controller is dropped.
    controller->removeKeyboardHook(&keys);
    controller->dropReference();
}

namespace {

// A Carbon window that logs its screen attaching and detaching.
class ScreenLogWindow : public UWindow {
public:
    ScreenLogWindow()
        : UWindow(URect(100, 200, 300, 300), "screens", CarbonWindow::kCarbonWindow | 0x80) {}
    void attachScreen(UScreen* screen, bool attach) override {
        // Logged before the base class acts.
        log.push_back(attach ? "attach" : "detach");
        UWindow::attachScreen(screen, attach);
    }
    std::vector<std::string> log;
};

// Inside its first idle pass: a nested timer and a screen on the window.
class NestingController : public UController {
public:
    // Does its work in the first pass only; later passes just count. The test can therefore expect
    // one nested timer and one pair of log entries, however many passes run.
    int32 onIdle() override {
        if (!passes++) {
            nested = new CarbonNestedIdleTimer;
            // Counted while both the idle timer and the nested one exist, so the test expects two
            // more than before the start.
            timersInPass = CarbonCountEventLoopTimers();
            Point offset;
            if (UScreen* screen = window->getScreen(offset)) {
                hadContext = screen->getContext() != nullptr;
                // Gives back the reference from getScreen in the middle of the pass. The screen
                // must still stay attached until the pass is over.
                screen->dropReference();
            }
            // A copy taken inside the pass. Compared later with the full log, it shows on which
            // side of the pass's end the detaching happened.
            logInPass = window->log;
        }
        return UController::onIdle();
    }
    ScreenLogWindow* window = nullptr;
    // Left running when the pass ends; the test deletes it.
    CarbonNestedIdleTimer* nested = nullptr;
    int passes = 0;
    UInt32 timersInPass = 0;
    bool hadContext = false;
    std::vector<std::string> logInPass;
};

}  // namespace

TEST_F(CarbonEventHandlerTest, IdlePassesNestTimersAndEndTheirScreensAtTheEnd) {
    backend.setScreens({NSOffscreenBackend::screenOfSize(0, 0, 1440, 900, 22)});
    auto* controller = new NestingController;
    // The handler in place is remembered and put back at the end, since the test's own one is
    // dropped in TearDown.
    IPlatformEventHandler* before = peekPlatformEventHandler();
    setPlatformEventHandler(handler);
    auto* window = new ScreenLogWindow;
    ASSERT_TRUE(window->open());
    window->getPlatformWindow()->setVisible(true);
    // Has to be set before the timer starts, because the first pass uses the window without
    // checking it.
    controller->window = window;

    // Made outside an idle pass, it gets no timer and so doesn't change the count taken next.
    CarbonNestedIdleTimer outside;
    EXPECT_EQ(nullptr, outside.getTimer()) << "only a loop inside an idle pass nests";
    UInt32 timers = CarbonCountEventLoopTimers();
    handler->startIdleTimer();
    // Past the first pass, which nests, into a later one.
    EXPECT_TRUE(KestrovanTest::runLoopUntil([&] { return controller->passes > 1; }));
    handler->stopIdleTimer();
    ASSERT_NE(nullptr, controller->nested);
    EXPECT_NE(nullptr, controller->nested->getTimer());
    EXPECT_EQ(timers + 2, controller->timersInPass);
    EXPECT_GT(controller->passes, 1);
    // Deleting the object removes its timer. With the idle timer already stopped, the count is
    // back at its starting value.
    delete controller->nested;
    EXPECT_EQ(timers, CarbonCountEventLoopTimers());

    // The screen outlived its caller's reference until the pass ended.
    EXPECT_TRUE(controller->hadContext);
    EXPECT_EQ(std::vector<std::string>{"attach"}, controller->logInPass);
    // The detach was missing from the copy taken inside the pass and is here now, so it came after
    // that copy, when the pass let the screen go.
    EXPECT_EQ((std::vector<std::string>{"attach", "detach"}), window->log);

    window->closeWindow();
    setPlatformEventHandler(before);
    controller->dropReference();
}
