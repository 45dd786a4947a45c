// The window-system stand-in on its offscreen back end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nsoffscreenbackend.h"
#include "appkit/nsscreen.h"
#include "appkit/nswindow.h"

namespace {

class CountedObject : public NSObject {
public:
    explicit CountedObject(int& deleted) : deleted(deleted) {}
    ~CountedObject() override { deleted++; }
    int& deleted;
};

TEST(NSObjectModel, AutoreleasePoolsNestAndReleaseOnDrain) {
    int deleted = 0;
    {
        NSAutoreleasePool outer;
        (new CountedObject(deleted))->autorelease();
        {
            NSAutoreleasePool inner;
            NSObject* kept = (new CountedObject(deleted))->autorelease()->retain();
            inner.drain();
            EXPECT_EQ(deleted, 0);
            EXPECT_EQ(kept->retainCount(), 1u);
            kept->release();
            EXPECT_EQ(deleted, 1);
        }
        EXPECT_EQ(deleted, 1);
    }
    EXPECT_EQ(deleted, 2);
}

TEST(NSObjectModel, MessagesToNullAnswerZero) {
    NSWindow* none = nullptr;
    EXPECT_FALSE(NSSend(none, &NSWindow::isVisible));
    EXPECT_EQ(NSSend(none, &NSWindow::windowNumber), 0);
    NSSend(none, &NSWindow::orderFront);
}

class AppKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        NSSetWindowBackend(&backend);
        app = NSApplication::sharedApplication();
        app->discardEventsMatchingMask(NSAnyEventMask);
    }
    void TearDown() override {
        NSRunLoop::currentRunLoop()->cancelAllPerforms();
        app->discardEventsMatchingMask(NSAnyEventMask);
        NSSetWindowBackend(nullptr);
    }
    static NSEvent* defined(short subtype) {
        return NSEvent::otherEventWithType(NSApplicationDefined, {0, 0}, 0, 0, 0, subtype, 0, 0);
    }
    NSAutoreleasePool pool;
    NSOffscreenBackend backend;
    NSApplication* app = nullptr;
};

TEST_F(AppKitTest, QueuePeeksOrDequeuesByMaskAndPostsAtStart) {
    app->postEvent(defined(1), false);
    app->postEvent(NSEvent::mouseEventWithType(NSLeftMouseDown, {1, 1}, 0, 0, 0, 1), false);
    app->postEvent(defined(2), true);
    NSEvent* peeked =
        app->nextEventMatchingMask(NSLeftMouseDownMask, nullptr, NSDefaultRunLoopMode, false);
    ASSERT_NE(peeked, nullptr);
    EXPECT_EQ(peeked->type(), NSLeftMouseDown);
    EXPECT_EQ(app->queuedCount(), 3u);
    NSEvent* first =
        app->nextEventMatchingMask(NSApplicationDefinedMask, nullptr, NSDefaultRunLoopMode, true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->subtype(), 2);
    EXPECT_EQ(app->queuedCount(), 2u);
    EXPECT_EQ(app->nextEventMatchingMask(NSKeyDownMask, nullptr, NSDefaultRunLoopMode, true),
              nullptr);
}

TEST_F(AppKitTest, WaitingEndsAtTheDeadlineOrWithATimerPostingAnEvent) {
    double start = NSDate::now();
    EXPECT_EQ(app->nextEventMatchingMask(NSAnyEventMask, NSDate::dateWithTimeIntervalSinceNow(0.03),
                                         NSDefaultRunLoopMode, true),
              nullptr);
    EXPECT_GE(NSDate::now() - start, 0.03);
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
    NSTimer* tracking =
        NSTimer::timerWithTimeInterval(0, false, [&](NSTimer*) { ran.push_back("tracking"); });
    loop->addTimer(tracking, NSEventTrackingRunLoopMode);
    NSTimer* common =
        NSTimer::timerWithTimeInterval(0, false, [&](NSTimer*) { ran.push_back("common"); });
    loop->addTimer(common, NSRunLoopCommonModes);
    loop->performAfterDelay([&] { ran.push_back("perform"); }, 0);
    loop->runDue(NSModalPanelRunLoopMode);
    EXPECT_EQ(ran, std::vector<std::string>{"common"});
    ran.clear();
    loop->runDue(NSDefaultRunLoopMode);
    EXPECT_EQ(ran, std::vector<std::string>{"perform"});
    ran.clear();
    loop->runDue(NSEventTrackingRunLoopMode);
    EXPECT_EQ(ran, std::vector<std::string>{"tracking"});
    EXPECT_EQ(loop->timerCount(), 0u);
}

TEST_F(AppKitTest, APerformWithDelayZeroWaitsForTheNextTurn) {
    NSRunLoop* loop = NSRunLoop::currentRunLoop();
    int turns = 0;
    int ranOnTurn = -1;
    loop->performAfterDelay([&] { loop->performAfterDelay([&] { ranOnTurn = turns; }, 0); }, 0);
    for (turns = 0; turns < 3; turns++) loop->runDue(NSDefaultRunLoopMode);
    EXPECT_EQ(ranOnTurn, 1);
}

TEST_F(AppKitTest, StopFromATimerTakesEffectWithThePostedEvent) {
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
            app->postEvent(defined(0), false);
        },
        0.005, {NSModalPanelRunLoopMode});
    EXPECT_EQ(app->runModalForWindow(panel), 42);
    EXPECT_EQ(app->modalWindow(), nullptr);
    NSModalSession* session = app->beginModalSessionForWindow(panel);
    EXPECT_EQ(app->runModalSession(session), NSModalResponseContinue);
    app->stopModal();
    EXPECT_EQ(app->runModalSession(session), NSModalResponseStop);
    app->endModalSession(session);
    panel->release();
}

TEST_F(AppKitTest, ScreensAreConfiguredWithVisibleFrames) {
    backend.setScreens({NSOffscreenBackend::screenOfSize(0, 0, 1440, 900, 22),
                        NSOffscreenBackend::screenOfSize(1440, 0, 1024, 768, 0)});
    auto screens = NSScreen::screens();
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0]->visibleFrame().size.height, 878);
    EXPECT_EQ(NSScreen::primaryHeight(), 900);
    NSWindow* window = new NSWindow(CGRectMake(1500, 100, 300, 200), NSTitledWindowMask);
    EXPECT_EQ(window->screen().frame.origin.x, 1440);
    window->release();
}

class RecordingView : public NSView {
public:
    RecordingView(NSRect frame, bool flipped, std::vector<std::string>& log, const char* name)
        : NSView(frame), flipped(flipped), log(log), name(name) {}
    bool isFlipped() const override { return flipped; }
    bool acceptsFirstResponder() override { return true; }
    void drawRect(NSRect dirty) override {
        log.push_back(std::string("draw ") + name);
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
    EXPECT_EQ(window->pixelAt(105, 95), 0xffff0000u);
    EXPECT_EQ(window->pixelAt(105, 5), 0xffffffffu);
    log.clear();
    app->updateWindows();
    EXPECT_TRUE(log.empty());
    plain->setNeedsDisplayInRect(CGRectMake(0, 0, 5, 5));
    EXPECT_FALSE(flipped->needsDisplay());
    EXPECT_TRUE(plain->needsDisplay());
    app->updateWindows();
    EXPECT_EQ(log, std::vector<std::string>{"draw plain"});
    EXPECT_EQ(plain->last.size.width, 5);
}

TEST_F(AppKitWindowTest, FramesConvertWithThePrimaryScreensHeight) {
    EXPECT_EQ(window->convertBaseToScreen({0, 0}).y, 200);
    NSPoint inFlipped = flipped->convertPointFromView({10, 90}, nullptr);
    EXPECT_EQ(inFlipped.y, 10);
    EXPECT_EQ(plain->convertPointToView({0, 0}, flipped).x, 100);
    EXPECT_EQ(plain->convertPointToView({0, 0}, flipped).y, 100);
    // Top of the window on a v-down screen.
    EXPECT_EQ(NSScreen::primaryHeight() - window->frame().origin.y - window->frame().size.height,
              600);
}

TEST_F(AppKitWindowTest, MouseGoesToTheViewUnderItAndKeysToTheFirstResponder) {
    backend.injectEvent(
        NSEvent::mouseEventWithType(NSLeftMouseDown, {150, 50}, 0, 0, window->windowNumber(), 2));
    backend.injectEvent(
        NSEvent::mouseEventWithType(NSLeftMouseUp, {10, 50}, 0, 0, window->windowNumber(), 2));
    backend.injectEvent(NSEvent::keyEventWithType(NSKeyDown, {0, 0}, NSCommandKeyMask, 0,
                                                  window->windowNumber(), u"a", u"a", false,
                                                  kVK_ANSI_A));
    while (NSEvent* e =
               app->nextEventMatchingMask(NSAnyEventMask, nullptr, NSDefaultRunLoopMode, true))
        app->sendEvent(e);
    EXPECT_EQ(log, (std::vector<std::string>{"draw flipped", "draw plain", "down plain 2",
                                             "up plain", "key plain 0"}));
}

TEST_F(AppKitWindowTest, KeyAndMainWindowsNotifyAndChildrenFollowTheirParent) {
    std::vector<std::string> notes;
    window->observers.push_back([&](const char* name, NSWindow*) { notes.push_back(name); });
    NSWindow* other = new NSWindow(CGRectMake(0, 0, 50, 50), NSTitledWindowMask);
    NSWindow* child = new NSPanel(CGRectMake(120, 220, 20, 20), NSBorderlessWindowMask);
    window->addChildWindow(child, NSWindowAbove);
    other->makeKeyAndOrderFront();
    EXPECT_EQ(app->keyWindow(), other);
    EXPECT_EQ(notes, (std::vector<std::string>{"NSWindowDidResignKeyNotification",
                                               "NSWindowDidResignMainNotification"}));
    window->setFrameOrigin({300, 300});
    EXPECT_EQ(child->frame().origin.x, 320);
    EXPECT_EQ(child->frame().origin.y, 320);
    EXPECT_TRUE(child->isVisible());
    window->orderOut();
    EXPECT_FALSE(child->isVisible());
    other->release();
    child->release();
}

TEST_F(AppKitWindowTest, AutoresizingSharesTheChangeAmongFlexibleParts) {
    plain->setAutoresizingMask(NSViewMinXMargin | NSViewHeightSizable);
    window->setFrame(CGRectMake(100, 200, 300, 150), false);
    EXPECT_EQ(plain->frame().origin.x, 200);
    EXPECT_EQ(plain->frame().size.height, 150);
    EXPECT_EQ(flipped->frame().size.height, 100);
}

}  // namespace
