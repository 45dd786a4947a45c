// The window-system stand-in on its offscreen back end.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nsoffscreenbackend.h"
#include "appkit/nsscreen.h"
#include "appkit/nswindow.h"
#include "appkit/objcclass.h"
#include "support/freshprocess.h"

namespace {

class CountedObject : public NSObject {
public:
    explicit CountedObject(int& deleted) : deleted(deleted) {}
    ~CountedObject() override { deleted++; }
    // Refers to a counter in the test's own frame, which can still be read once the object is
    // gone.
    int& deleted;
};

TEST(NSObjectModel, AutoreleasePoolsNestAndReleaseOnDrain) {
    int deleted = 0;
    {
        NSAutoreleasePool outer;
        (new CountedObject(deleted))->autorelease();
        {
            NSAutoreleasePool inner;
            // The count goes from 1 at creation to 2 with retain, while autorelease leaves one
            // release owed by the inner pool. Draining pays that one, so 1 remains and the object
            // lives.
            NSObject* kept = (new CountedObject(deleted))->autorelease()->retain();
            inner.drain();
            EXPECT_EQ(deleted, 0);
            EXPECT_EQ(kept->retainCount(), 1u);
            kept->release();
            EXPECT_EQ(deleted, 1);
        }
        // The inner pool has now been destroyed after its explicit drain. The count is still 1, so
        // a drained pool releases nothing a second time.
        EXPECT_EQ(deleted, 1);
    }
    // The object autoreleased before the inner pool existed belongs to the outer pool and goes
    // only when that one is destroyed.
    EXPECT_EQ(deleted, 2);
}

TEST(NSObjectModel, MessagesToNullAnswerZero) {
    NSWindow* none = nullptr;
    // A null receiver gives the zero of the method's return type, here false and 0. For a void
    // method the call simply does nothing.
    EXPECT_FALSE(NSSend(none, &NSWindow::isVisible));
    EXPECT_EQ(NSSend(none, &NSWindow::windowNumber), 0);
    NSSend(none, &NSWindow::orderFront);
}

TEST(NSObjectModel, AClassIsFoundByItsNameFromItsRegistrationToItsDisposal) {
    int deleted = 0;
    struct CountedClass : NSClassObject {
        CountedClass(const char* name, int& deleted) : NSClassObject(name), deleted(deleted) {}
        ~CountedClass() override { deleted++; }
        int& deleted;
    };
    auto* first = new CountedClass("TestRegisteredClass", deleted);
    // A second object under the same name, to show that registration and disposal go by the object
    // and not by the name alone.
    auto* sameName = new CountedClass("TestRegisteredClass", deleted);
    // Constructing a class object does not make it findable; only registration does.
    EXPECT_EQ(objc_lookUpClass("TestRegisteredClass"), nullptr);
    EXPECT_TRUE(objc_registerClassPair(first));
    EXPECT_FALSE(objc_registerClassPair(sameName)) << "a name is one class's";
    EXPECT_EQ(objc_lookUpClass("TestRegisteredClass"), first);
    // Disposing of a class that was never registered must leave the entry of its namesake in
    // place. It also takes no reference away, so the release below is still the test's to make.
    objc_disposeClassPair(sameName);
    EXPECT_EQ(objc_lookUpClass("TestRegisteredClass"), first);
    sameName->release();
    // Drops the creator's reference to the registered class. Only sameName has been deleted so
    // far; disposing of the registration deletes this one and brings the counter to 2.
    first->release();
    EXPECT_EQ(deleted, 1) << "the registration holds the class";
    objc_disposeClassPair(first);
    EXPECT_EQ(objc_lookUpClass("TestRegisteredClass"), nullptr);
    EXPECT_EQ(deleted, 2);
}

class AppKitTest : public ::testing::Test {
protected:
    // The application is shared, so events left by an earlier test in the same process would
    // otherwise be the first to match here.
    void SetUp() override {
        NSSetWindowBackend(&backend);
        app = NSApplication::sharedApplication();
        app->discardEventsMatchingMask(NSAnyEventMask);
    }
    // Pending performs may capture the fixture or a test's locals, so they are cancelled before
    // those go. The back end is a member of the fixture and has to be uninstalled before it is
    // destroyed.
    void TearDown() override {
        NSRunLoop::currentRunLoop()->cancelAllPerforms();
        app->discardEventsMatchingMask(NSAnyEventMask);
        NSSetWindowBackend(nullptr);
    }
    // Makes an application-defined event whose subtype serves as a tag, so that a test can tell
    // which event came back.
    static NSEvent* defined(short subtype) {
        return NSEvent::otherEventWithType(NSApplicationDefined, {0, 0}, 0, 0, 0, subtype, 0, 0);
    }
    // Declared first, so it is destroyed last: autoreleased objects of a test stay valid until the
    // other members are gone.
    NSAutoreleasePool pool;
    NSOffscreenBackend backend;
    NSApplication* app = nullptr;
};

TEST_F(AppKitTest, QueuePeeksOrDequeuesByMaskAndPostsAtStart) {
    app->postEvent(defined(1), false);
    app->postEvent(NSEvent::mouseEventWithType(NSLeftMouseDown, {1, 1}, 0, 0, 0, 1), false);
    // The flag puts the event at the start, so the queue now reads: subtype 2, subtype 1, mouse
    // down.
    app->postEvent(defined(2), true);
    // The mask skips the two events ahead of the mouse down. The last argument, false, leaves the
    // match in the queue, so the count stays 3.
    NSEvent* peeked =
        app->nextEventMatchingMask(NSLeftMouseDownMask, nullptr, NSDefaultRunLoopMode, false);
    ASSERT_NE(peeked, nullptr);
    EXPECT_EQ(peeked->type(), NSLeftMouseDown);
    EXPECT_EQ(app->queuedCount(), 3u);
    // Both application-defined events match; the one posted at the start wins and, with true, is
    // removed.
    NSEvent* first =
        app->nextEventMatchingMask(NSApplicationDefinedMask, nullptr, NSDefaultRunLoopMode, true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->subtype(), 2);
    EXPECT_EQ(app->queuedCount(), 2u);
    // A null deadline means no waiting: without a match the answer is null at once.
    EXPECT_EQ(app->nextEventMatchingMask(NSKeyDownMask, nullptr, NSDefaultRunLoopMode, true),
              nullptr);
}

TEST_F(AppKitTest, WaitingEndsAtTheDeadlineOrWithATimerPostingAnEvent) {
    double start = NSDate::now();
    EXPECT_EQ(app->nextEventMatchingMask(NSAnyEventMask, NSDate::dateWithTimeIntervalSinceNow(0.03),
                                         NSDefaultRunLoopMode, true),
              nullptr);
    // Only a lower bound is checked, since a busy machine may wake the wait later.
    EXPECT_GE(NSDate::now() - start, 0.03);
    // The timer fires inside the wait below, and its event ends that wait. With a deadline in the
    // distant future, a timer that did not run there would leave the test hanging.
    NSTimer::scheduledTimerWithTimeInterval(
        0.01, false, [this](NSTimer*) { app->postEvent(defined(7), false); });
    NSEvent* event = app->nextEventMatchingMask(NSAnyEventMask, NSDate::distantFuture(),
                                                NSDefaultRunLoopMode, true);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->subtype(), 7);
}

TEST_F(AppKitTest, TimersAndPerformsRunOnlyInTheirModes) {
    NSRunLoop* loop = NSRunLoop::currentRunLoop();
    std::vector<std::string> ran;
    // timerWithTimeInterval only creates the timer; addTimer ties it to a mode. With interval 0 it
    // is due at once, so the mode alone decides when it runs.
    NSTimer* tracking =
        NSTimer::timerWithTimeInterval(0, false, [&](NSTimer*) { ran.push_back("tracking"); });
    loop->addTimer(tracking, NSEventTrackingRunLoopMode);
    NSTimer* common =
        NSTimer::timerWithTimeInterval(0, false, [&](NSTimer*) { ran.push_back("common"); });
    loop->addTimer(common, NSRunLoopCommonModes);
    // No modes are given, so the perform belongs to the default mode.
    loop->performAfterDelay([&] { ran.push_back("perform"); }, 0);
    // The modal panel mode counts among the common modes, so the common timer runs. The tracking
    // timer and the perform are due as well but stay pending.
    loop->runDue(NSModalPanelRunLoopMode);
    EXPECT_EQ(ran, std::vector<std::string>{"common"});
    ran.clear();
    loop->runDue(NSDefaultRunLoopMode);
    EXPECT_EQ(ran, std::vector<std::string>{"perform"});
    ran.clear();
    // The common timer would match this mode too, but it does not repeat and has already fired.
    loop->runDue(NSEventTrackingRunLoopMode);
    EXPECT_EQ(ran, std::vector<std::string>{"tracking"});
    // Timers that do not repeat leave the loop once they have fired.
    EXPECT_EQ(loop->timerCount(), 0u);
}

TEST_F(AppKitTest, APerformWithDelayZeroWaitsForTheNextTurn) {
    NSRunLoop* loop = NSRunLoop::currentRunLoop();
    int turns = 0;
    int ranOnTurn = -1;
    // The outer perform runs on turn 0 and adds the inner one while the loop is working through
    // its due items. The inner one must wait for turn 1; run in the same pass it would record 0,
    // and a perform that keeps re-adding itself would never let the pass end.
    loop->performAfterDelay([&] { loop->performAfterDelay([&] { ranOnTurn = turns; }, 0); }, 0);
    // The lambda reads this counter by reference, so it records the turn on which it really ran.
    for (turns = 0; turns < 3; turns++) loop->runDue(NSDefaultRunLoopMode);
    EXPECT_EQ(ranOnTurn, 1);
}

TEST_F(AppKitTest, StopFromATimerTakesEffectWithThePostedEvent) {
    // As in AppKit, run looks at the stop request after handling an event. The timer therefore
    // posts one as well; without it the loop could go on waiting.
    NSTimer::scheduledTimerWithTimeInterval(0.005, false, [this](NSTimer*) {
        app->stop();
        app->postEvent(defined(0), false);
    });
    app->run();
    EXPECT_FALSE(app->isRunning());
}

TEST_F(AppKitTest, ModalLoopEndsWithStopAndAPostedEvent) {
    NSWindow* panel = new NSPanel(CGRectMake(100, 100, 200, 100), NSTitledWindowMask);
    NSRunLoop::currentRunLoop()->performAfterDelay(
        [this] {
            app->stopModalWithCode(42);
            // Wakes the modal loop so that it notices the stop code.
            app->postEvent(defined(0), false);
        },
        0.005, {NSModalPanelRunLoopMode});
    EXPECT_EQ(app->runModalForWindow(panel), 42);
    EXPECT_EQ(app->modalWindow(), nullptr);
    // The same session in single steps: each runModalSession call returns without waiting, so
    // stopModal needs no posted event to be noticed by the next step.
    NSModalSession* session = app->beginModalSessionForWindow(panel);
    EXPECT_EQ(app->runModalSession(session), NSModalResponseContinue);
    app->stopModal();
    EXPECT_EQ(app->runModalSession(session), NSModalResponseStop);
    // A session that was begun by hand must be ended by hand, even after it has answered stop.
    app->endModalSession(session);
    panel->release();
}

TEST_F(AppKitTest, ScreensAreConfiguredWithVisibleFrames) {
    // The last argument is height taken from the visible frame: 900 - 22 = 878 on the first
    // screen, nothing on the second.
    backend.setScreens({NSOffscreenBackend::screenOfSize(0, 0, 1440, 900, 22),
                        NSOffscreenBackend::screenOfSize(1440, 0, 1024, 768, 0)});
    auto screens = NSScreen::screens();
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0]->visibleFrame().size.height, 878);
    EXPECT_EQ(NSScreen::primaryHeight(), 900);
    // The x range 1500 to 1800 lies within the second screen, which spans 1440 to 2464, so that
    // screen is the window's.
    NSWindow* window = new NSWindow(CGRectMake(1500, 100, 300, 200), NSTitledWindowMask);
    EXPECT_EQ(window->screen().frame.origin.x, 1440);
    window->release();
}

// Logs each drawing or input call under the view's name. Views share one log, so the order of
// calls across views can be checked too. The log and the name are not copied and must outlive the
// view.
class RecordingView : public NSView {
public:
    RecordingView(NSRect frame, bool flipped, std::vector<std::string>& log, const char* name)
        : NSView(frame), flipped(flipped), log(log), name(name) {}
    bool isFlipped() const override { return flipped; }
    // Lets a click make the view first responder, which is how key events come to it.
    bool acceptsFirstResponder() override { return true; }
    void drawRect(NSRect dirty) override {
        log.push_back(std::string("draw ") + name);
        // Kept so that a test can see which part the pass asked for.
        last = dirty;
        CGContextRef context = window()->graphicsContext();
        CGContextSetRGBFillColor(context, 1, 0, 0, 1);
        // A 10 x 10 square at the view's own (0, 0).
        CGContextFillRect(context, CGRectMake(0, 0, 10, 10));
    }
    void mouseDown(NSEvent* e) override {
        log.push_back(std::string("down ") + name + " " + std::to_string(e->clickCount()));
    }
    void mouseUp(NSEvent*) override { log.push_back(std::string("up ") + name); }
    void otherMouseDown(NSEvent* e) override {
        log.push_back(std::string("other down ") + name + " " + std::to_string(e->buttonNumber()));
    }
    void otherMouseUp(NSEvent*) override { log.push_back(std::string("other up ") + name); }
    void rightMouseDragged(NSEvent*) override {
        log.push_back(std::string("right dragged ") + name);
    }
    void keyDown(NSEvent* e) override {
        log.push_back(std::string("key ") + name + " " + std::to_string(e->keyCode()));
    }
    bool flipped;
    std::vector<std::string>& log;
    const char* name;
    NSRect last{};
};

class AppKitWindowTest : public AppKitTest {
protected:
    // Builds a 200 x 100 window whose left half is the flipped view and right half the unflipped
    // one. The releases leave the content view as the owner, so both pointers are valid only while
    // the views stay in a view tree.
    void SetUp() override {
        AppKitTest::SetUp();
        window = new NSWindow(CGRectMake(100, 200, 200, 100), NSTitledWindowMask);
        flipped = new RecordingView(CGRectMake(0, 0, 100, 100), true, log, "flipped");
        plain = new RecordingView(CGRectMake(100, 0, 100, 100), false, log, "plain");
        window->contentView()->addSubview(flipped);
        window->contentView()->addSubview(plain);
        flipped->release();
        plain->release();
        window->makeKeyAndOrderFront();
    }
    // The window goes before the base class uninstalls the back end it is shown on.
    void TearDown() override {
        window->orderOut();
        window->release();
        AppKitTest::TearDown();
    }
    std::vector<std::string> log;
    NSWindow* window = nullptr;
    RecordingView* flipped = nullptr;
    RecordingView* plain = nullptr;
};

TEST_F(AppKitWindowTest, TheDisplayPassDrawsFlippedAndUnflippedViewsIntoTheBuffer) {
    app->updateWindows();
    EXPECT_EQ(log, (std::vector<std::string>{"draw flipped", "draw plain"}));
    // Flipped: (0, 0) is the top-left corner; unflipped: the bottom-left.
    EXPECT_EQ(window->pixelAt(5, 5), 0xffff0000u);
    EXPECT_EQ(window->pixelAt(5, 95), 0xffffffffu);
    // pixelAt counts from the top left of the window. The unflipped view's square covers y 0 to 10
    // from the bottom, which is rows 90 to 99, and x 100 to 110.
    EXPECT_EQ(window->pixelAt(105, 95), 0xffff0000u);
    EXPECT_EQ(window->pixelAt(105, 5), 0xffffffffu);
    log.clear();
    // The first pass cleared the dirty marks, so a second one draws nothing.
    app->updateWindows();
    EXPECT_TRUE(log.empty());
    plain->setNeedsDisplayInRect(CGRectMake(0, 0, 5, 5));
    EXPECT_FALSE(flipped->needsDisplay());
    EXPECT_TRUE(plain->needsDisplay());
    app->updateWindows();
    EXPECT_EQ(log, std::vector<std::string>{"draw plain"});
    // drawRect receives the dirty rectangle, 5 wide, and not the view's full bounds of 100.
    EXPECT_EQ(plain->last.size.width, 5);
}

// Draws only the rectangles of the pass, as the framework's content view does.
class RectsView : public NSView {
public:
    explicit RectsView(NSRect frame) : NSView(frame) {}
    void drawRect(NSRect) override {
        CGContextRef context = window()->graphicsContext();
        CGContextSetRGBFillColor(context, 1, 0, 0, 1);
        // Fills the dirty rectangles one by one and ignores the drawRect argument, so pixels
        // outside them keep whatever the pass left there.
        for (const NSRect& r : getRectsBeingDrawn()) CGContextFillRect(context, r);
    }
};

TEST_F(AppKitTest, APassClearsOnlyItsRectanglesNotTheSpaceBetweenThem) {
    NSWindow* window = new NSWindow(CGRectMake(100, 200, 100, 100), NSTitledWindowMask);
    auto* view = new RectsView(CGRectMake(0, 0, 100, 100));
    window->contentView()->addSubview(view);
    view->release();
    window->makeKeyAndOrderFront();
    app->updateWindows();
    EXPECT_EQ(window->pixelAt(50, 50), 0xffff0000u);
    view->setNeedsDisplayInRect(CGRectMake(0, 0, 5, 5));
    // A box around both rectangles runs from 0 to 95 each way and contains (50, 50). If the pass
    // cleared that box, the middle would turn white, because the view refills only the two
    // corners.
    view->setNeedsDisplayInRect(CGRectMake(90, 90, 5, 5));
    app->updateWindows();
    // Between the two rectangles the earlier drawing stays.
    EXPECT_EQ(window->pixelAt(50, 50), 0xffff0000u);
    // The view is not flipped: y = 2 from the bottom of a 100 high window is row 97.
    EXPECT_EQ(window->pixelAt(2, 97), 0xffff0000u);
    window->orderOut();
    window->release();
}

TEST_F(AppKitTest, AModalWindowComesAboveAWindowOfTheModalPanelLevelForItsSession) {
    NSWindow* pinned = new NSWindow(CGRectMake(100, 100, 300, 200), NSTitledWindowMask);
    pinned->setLevel(NSModalPanelWindowLevel);
    pinned->makeKeyAndOrderFront();
    NSWindow* alert = new NSWindow(CGRectMake(150, 150, 200, 100), NSTitledWindowMask);
    // Beginning the session raises the alert from the normal level to the modal panel level and
    // puts it in front of the pinned window, which has the same level.
    NSModalSession* session = app->beginModalSessionForWindow(alert);
    EXPECT_EQ(alert->level(), NSModalPanelWindowLevel);
    // Calling front on an empty vector is undefined, so the test stops here if no window is
    // listed.
    ASSERT_FALSE(NSWindow::orderedWindows().empty());
    EXPECT_EQ(NSWindow::orderedWindows().front(), alert);
    app->endModalSession(session);
    EXPECT_EQ(alert->level(), NSNormalWindowLevel);
    // A window above that level keeps its own.
    alert->setLevel(NSModalPanelWindowLevel + 10);
    session = app->beginModalSessionForWindow(alert);
    // The session only ever raises a window: a level already above the modal one is left alone,
    // and ending the session must not reset it to normal.
    EXPECT_EQ(alert->level(), NSModalPanelWindowLevel + 10);
    app->endModalSession(session);
    EXPECT_EQ(alert->level(), NSModalPanelWindowLevel + 10);
    for (NSWindow* window : {alert, pinned}) {
        window->orderOut();
        window->release();
    }
}

TEST_F(AppKitWindowTest, FramesConvertWithThePrimaryScreensHeight) {
    // Base coordinates start at the window's bottom left corner, which the fixture placed at y =
    // 200.
    EXPECT_EQ(window->convertBaseToScreen({0, 0}).y, 200);
    // A null view stands for the window's coordinates. 90 from the bottom of a 100 high flipped
    // view is 100 - 90 = 10 from its top.
    NSPoint inFlipped = flipped->convertPointFromView({10, 90}, nullptr);
    EXPECT_EQ(inFlipped.y, 10);
    // The unflipped view's origin is its bottom left corner, at (100, 0) in the window. Seen from
    // the flipped view that is 100 to the right and 100 down.
    EXPECT_EQ(plain->convertPointToView({0, 0}, flipped).x, 100);
    EXPECT_EQ(plain->convertPointToView({0, 0}, flipped).y, 100);
    // Top of the window on a v-down screen.
    EXPECT_EQ(NSScreen::primaryHeight() - window->frame().origin.y - window->frame().size.height,
              600);
}

TEST_F(AppKitWindowTest, MouseGoesToTheViewUnderItAndKeysToTheFirstResponder) {
    backend.injectEvent(
        NSEvent::mouseEventWithType(NSLeftMouseDown, {150, 50}, 0, 0, window->windowNumber(), 2));
    // Released over the flipped view, yet delivered to the plain one: the view that took the press
    // also gets the release.
    backend.injectEvent(
        NSEvent::mouseEventWithType(NSLeftMouseUp, {10, 50}, 0, 0, window->windowNumber(), 2));
    backend.injectEvent(NSEvent::keyEventWithType(NSKeyDown, {0, 0}, NSCommandKeyMask, 0,
                                                  window->windowNumber(), u"a", u"a", false,
                                                  kVK_ANSI_A));
    // With a null deadline the loop ends as soon as the queue is empty.
    while (NSEvent* e =
               app->nextEventMatchingMask(NSAnyEventMask, nullptr, NSDefaultRunLoopMode, true))
        app->sendEvent(e);
    // The two draw entries are the window's first display, which needs no updateWindows call in
    // this test. The key reaches the plain view because the click made it first responder;
    // kVK_ANSI_A has the value 0.
    EXPECT_EQ(log, (std::vector<std::string>{"draw flipped", "draw plain", "down plain 2",
                                             "up plain", "key plain 0"}));
}

// When the key window goes, the keyboard goes to the window of the modal
// session still running, else to the main window, else to the front window
// that can be main; a window that cannot be key (a menu) never takes it.
TEST_F(AppKitWindowTest, WhenTheKeyWindowGoesTheKeyboardGoesToTheWindowBelow) {
    NSWindow* alert = new NSWindow(CGRectMake(0, 0, 50, 50), NSTitledWindowMask);
    NSWindow* front = new NSWindow(CGRectMake(0, 0, 50, 50), NSTitledWindowMask);
    NSWindow* untitled = new NSPanel(CGRectMake(0, 0, 20, 20), NSBorderlessWindowMask);

    // A modal session's alert: its window is key again once the alert goes,
    // though another window lies in front of it.
    NSModalSession* session = app->beginModalSessionForWindow(window);
    front->orderFront();
    // Nested in the session above, so when this one ends the outer session is still running and
    // decides where the keyboard goes.
    NSModalSession* inner = app->beginModalSessionForWindow(alert);
    ASSERT_EQ(app->keyWindow(), alert);
    alert->orderOut();
    app->endModalSession(inner);
    EXPECT_EQ(app->keyWindow(), window);
    EXPECT_EQ(app->mainWindow(), window);
    app->endModalSession(session);

    // No session: the front window that can be main, not the untitled one.
    untitled->orderFront();
    // The untitled panel is now frontmost, but it is borderless and is passed over in favour of
    // the titled window behind it.
    window->orderOut();
    EXPECT_EQ(app->keyWindow(), front);
    EXPECT_EQ(app->mainWindow(), front);
    // A window that was not key changes nothing; the last one leaves none.
    untitled->orderOut();
    EXPECT_EQ(app->keyWindow(), front);
    front->orderOut();
    EXPECT_EQ(app->keyWindow(), nullptr);
    for (NSWindow* made : {alert, front, untitled}) made->release();
}

TEST_F(AppKitWindowTest, KeyAndMainWindowsNotifyAndChildrenFollowTheirParent) {
    std::vector<std::string> notes;
    // Added after SetUp made the window key, so only the changes caused below are noted.
    window->observers.push_back([&](const char* name, NSWindow*) { notes.push_back(name); });
    NSWindow* other = new NSWindow(CGRectMake(0, 0, 50, 50), NSTitledWindowMask);
    NSWindow* child = new NSPanel(CGRectMake(120, 220, 20, 20), NSBorderlessWindowMask);
    window->addChildWindow(child, NSWindowAbove);
    // The old window gives up key status first and main status second; the expected order depends
    // on that.
    other->makeKeyAndOrderFront();
    EXPECT_EQ(app->keyWindow(), other);
    EXPECT_EQ(notes, (std::vector<std::string>{"NSWindowDidResignKeyNotification",
                                               "NSWindowDidResignMainNotification"}));
    // The child sat at (120, 220), 20 right of and 20 above the parent's origin. It keeps that
    // offset, so it moves to (320, 320).
    window->setFrameOrigin({300, 300});
    EXPECT_EQ(child->frame().origin.x, 320);
    EXPECT_EQ(child->frame().origin.y, 320);
    EXPECT_TRUE(child->isVisible());
    // Ordering out the parent hides its children with it.
    window->orderOut();
    EXPECT_FALSE(child->isVisible());
    other->release();
    child->release();
}

TEST_F(AppKitWindowTest, AutoresizingSharesTheChangeAmongFlexibleParts) {
    // The left margin and the height may change. The window grows by 100 x 50, so all 100 go to
    // the margin, x 100 to 200, and the height goes from 100 to 150.
    plain->setAutoresizingMask(NSViewMinXMargin | NSViewHeightSizable);
    window->setFrame(CGRectMake(100, 200, 300, 150), false);
    EXPECT_EQ(plain->frame().origin.x, 200);
    EXPECT_EQ(plain->frame().size.height, 150);
    // With no autoresizing mask set, the flipped view keeps its size.
    EXPECT_EQ(flipped->frame().size.height, 100);
}

class CrossingView : public NSView {
public:
    using NSView::NSView;
    void mouseEntered(NSEvent*) override { crossings.push_back("entered"); }
    void mouseExited(NSEvent*) override { crossings.push_back("exited"); }
    std::vector<std::string> crossings;
};

TEST_F(AppKitWindowTest, OtherButtonsRightDragsAndCrossingsReachTheirMethods) {
    auto* content = new CrossingView(CGRectMake(0, 0, 200, 100));
    // The old content view holds the only references to these two views, so they move to the new
    // one before setContentView replaces it.
    content->addSubview(flipped);
    content->addSubview(plain);
    window->setContentView(content);
    content->release();
    const NSInteger number = window->windowNumber();
    auto post = [&](NSEventType type, NSPoint p) {
        backend.injectEvent(NSEvent::mouseEventWithType(type, p, 0, 0, number, 1));
    };
    post(NSMouseEntered, {1, 1});
    post(NSOtherMouseDown, {150, 50});
    // The pointer is over the flipped view by now, but the release follows the press to the plain
    // view.
    post(NSOtherMouseUp, {10, 50});
    // RecordingView has no rightMouseDown of its own, so this press adds no log entry. It still
    // makes the flipped view the target of the drag that follows, although that drag lies over the
    // plain view.
    post(NSRightMouseDown, {20, 50});
    post(NSRightMouseDragged, {150, 50});
    post(NSMouseExited, {300, 50});
    while (NSEvent* e =
               app->nextEventMatchingMask(NSAnyEventMask, nullptr, NSDefaultRunLoopMode, true))
        app->sendEvent(e);
    EXPECT_EQ(content->crossings, (std::vector<std::string>{"entered", "exited"}));
    // Skips the two draw entries of the window's first display.
    EXPECT_EQ(std::vector<std::string>(log.begin() + 2, log.end()),
              (std::vector<std::string>{"other down plain 2", "other up plain",
                                        "right dragged flipped"}));
    // The input state follows the injected events.
    EXPECT_EQ(NSEvent::pressedMouseButtons(), 2u);
    // The last event was at x = 300 in a window whose origin is at x = 100 on the screen.
    EXPECT_EQ(NSEvent::mouseLocation().x, 400);
}

TEST_F(AppKitWindowTest, AutodisplayOffKeepsTheDisplayPassAwayAndScrollingMovesPixels) {
    app->updateWindows();
    window->setAutodisplay(false);
    plain->setNeedsDisplay(true);
    log.clear();
    app->updateWindows();
    EXPECT_TRUE(log.empty());
    // The dirty mark set while autodisplay was off has been kept, so the next pass draws the view
    // without a new request.
    window->setAutodisplay(true);
    app->updateWindows();
    EXPECT_EQ(log, std::vector<std::string>{"draw plain"});
    // The flipped view's red square moves 20 down and 30 right.
    ASSERT_TRUE(flipped->lockFocusIfCanDraw());
    ASSERT_NE(NSGraphicsContext::currentContext(), nullptr);
    EXPECT_EQ(NSGraphicsContext::currentContext()->graphicsPort(), window->graphicsContext());
    // Copies pixels within the buffer without calling drawRect. The red square at 0 to 10 lands on
    // x 30 to 40 and y 20 to 30, so (35, 25) is red while (41, 31) and (29, 19) lie just outside.
    flipped->scrollRectBy(CGRectMake(0, 0, 100, 100), {30, 20});
    // Drawing in the focused view's coordinates: a green square at (60, 60).
    CGContextSetRGBFillColor(window->graphicsContext(), 0, 1, 0, 1);
    NSRectFill(CGRectMake(60, 60, 10, 10));
    flipped->unlockFocus();
    EXPECT_EQ(NSGraphicsContext::currentContext(), nullptr);
    EXPECT_EQ(window->pixelAt(35, 25), 0xffff0000u);
    EXPECT_EQ(window->pixelAt(41, 31), 0xffffffffu);
    EXPECT_EQ(window->pixelAt(29, 19), 0xffffffffu);
    EXPECT_EQ(window->pixelAt(65, 65), 0xff00ff00u);
    // Nothing crosses into the plain view.
    EXPECT_EQ(window->pixelAt(105, 25), 0xffffffffu);
}

class RecordingDelegate : public NSWindowDelegate {
public:
    bool windowShouldClose(NSWindow*) override { return allowClose; }
    void windowDidResize(NSWindow*) override { heard.push_back("resize"); }
    void windowDidMiniaturize(NSWindow*) override { heard.push_back("miniaturize"); }
    void windowDidBecomeKey(NSWindow*) override { heard.push_back("key"); }
    void windowWillClose(NSWindow*) override { heard.push_back("close"); }
    NSRect windowWillUseStandardFrame(NSWindow*, NSRect offered) override {
        // Narrows the offered frame and keeps its height, so a zoomed window shows both the
        // delegate's width and the screen's height.
        offered.size.width = 400;
        return offered;
    }
    bool allowClose = false;
    std::vector<std::string> heard;
};

TEST_F(AppKitWindowTest, TheDelegateHearsOfTheWindowAndMayRefuseToClose) {
    RecordingDelegate delegate;
    window->setDelegate(&delegate);
    NSWindow* other = new NSWindow(CGRectMake(0, 0, 50, 50), NSTitledWindowMask);
    // The window is key since SetUp. Another window has to take that status first, or making it
    // key again would be no change for the delegate to hear of.
    other->makeKeyAndOrderFront();
    window->makeKeyAndOrderFront();
    window->performZoom();
    EXPECT_TRUE(window->isZoomed());
    EXPECT_EQ(window->frame().size.height, 878);
    EXPECT_EQ(window->frame().size.width, 400);
    // A second zoom returns to the frame from before the first, 200 wide. Both changes count as a
    // resize.
    window->performZoom();
    EXPECT_EQ(window->frame().size.width, 200);
    window->miniaturize();
    // The repeated call brings no second notice.
    window->miniaturize();
    // The delegate refuses, so the window stays visible and windowWillClose is not called. That is
    // why "close" appears only once in the list.
    window->performClose();
    EXPECT_TRUE(window->isVisible());
    delegate.allowClose = true;
    window->performClose();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(delegate.heard,
              (std::vector<std::string>{"key", "resize", "resize", "miniaturize", "close"}));
    // The delegate lives in this frame while the window lives until TearDown, so the link is cut
    // before the test returns.
    window->setDelegate(nullptr);
    other->release();
}

class LaunchDelegate : public NSApplicationDelegate {
public:
    void applicationDidFinishLaunching() override {
        launches++;
        // Runs inside finishLaunching. The reply starts as cancel, so this call returns and the
        // launch can complete.
        NSApp->terminate();
    }
    NSApplicationTerminateReply applicationShouldTerminate() override { return reply; }
    int launches = 0;
    NSApplicationTerminateReply reply = NSTerminateCancel;
};

void launchAndTerminate(NSApplication* app) {
    LaunchDelegate delegate;
    app->setDelegate(&delegate);
    app->finishLaunching();
    EXPECT_EQ(delegate.launches, 1);
    EXPECT_FALSE(app->isTerminated());
    // A failed expectation in the child process does not by itself fail the parent test, so the
    // child leaves here before it can reach exit status 0.
    if (testing::Test::HasFailure())
        KestrovanTest::exitWithTheFailures();
    // Registered after the checks, so the text on stderr shows that the agreed termination ran the
    // exit handlers.
    std::atexit([] { std::fputs("exit handlers ran\n", stderr); });
    delegate.reply = NSTerminateNow;
    app->terminate();
    // Reached only if terminate returns; the caller then exits with 3, which the test does not
    // accept.
    std::fputs("terminate returned\n", stderr);
}

// A refused termination returns; an agreed one ends the process with status 0
// and its exit handlers. The application is the process's: the test runs in a
// freshly started child.
TEST_F(AppKitTest, TheApplicationDelegateHearsOfLaunchingAndMayCancelTermination) {
    // This style starts the test program anew for the child and runs the test from its beginning,
    // SetUp included, instead of going on from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Both conditions must hold: exit status 0 and the handler's line on stderr.
    EXPECT_EXIT(
        {
            launchAndTerminate(app);
            std::exit(3);
        },
        testing::ExitedWithCode(0), "exit handlers ran");
}

}  // namespace
