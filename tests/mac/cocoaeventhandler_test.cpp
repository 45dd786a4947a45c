/*
 * Checks how the process's event handler drives idle passes, and how each pass flushes the windows
 * waiting in a shared list. A window that postpones its flush stays listed, so recording windows
 * with a high postponed count act as probes that are called on every pass. The handler and the
 * application exist once per process, so tests that need them run in a child process and report
 * through its exit status and stderr. Passes come from the handler's own loop in run(), or from a
 * timer when a host owns the loop.
 */
#include "frame/mac/cocoaeventhandler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "components/fmessage.h"
#include "corefoundation/cfrunloop.h"
#include "frame/mac/cocoaapplication.h"
#include "frame/mac/cocoawindowflush.h"
#include "gui/controls/uplatformcheckbox.h"
#include "gui/controls/utextview.h"
#include "gui/values/idatasource.h"
#include "iokit/iopmlib.h"
#include "mac/runloopwaits.h"
#include "mach/platformclock.h"
#include "support/freshprocess.h"
#include "support/recordingapplication.h"
#include "support/recordingcocoawindow.h"

using namespace Kestrovan;
using KestrovanTest::RecordingCocoaWindow;

namespace {

// The flush list belongs to the process and outlives a test, so the fixture empties it afterwards;
// otherwise a window left in it would be flushed by a later test.
class CocoaEventHandlerTest : public testing::Test {
protected:
    // With this style the child starts the test program afresh instead of continuing a copy of the
    // parent, so no handler built by an earlier test is already there.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    void TearDown() override { getWindowFlushList().removeAll(); }
};

TEST_F(CocoaEventHandlerTest, FlushesEveryListedWindowOnceAndKeepsThePostponedOnes) {
    RecordingCocoaWindow first, postponed, last;
    // The count says how many flushes the window puts off: the first pass keeps it listed, the
    // second lets it go.
    postponed.postponed = 1;
    for (RecordingCocoaWindow* window : {&first, &postponed, &last, &first})
        addToWindowFlushList(window);
    // Four calls, three entries: adding first again does not list it twice, which is also why it
    // is flushed once.
    ASSERT_EQ(getWindowFlushList().getCount(), 3);

    CocoaEventHandler::flushPendingWindows();
    EXPECT_EQ(first.flushes, 1);
    EXPECT_EQ(postponed.flushes, 1);
    EXPECT_EQ(last.flushes, 1);
    ASSERT_EQ(getWindowFlushList().getCount(), 1);
    EXPECT_EQ(getWindowFlushList().at(0), &postponed);

    CocoaEventHandler::flushPendingWindows();
    EXPECT_EQ(postponed.flushes, 2);
    EXPECT_TRUE(getWindowFlushList().isEmpty());
}

TEST_F(CocoaEventHandlerTest, AWindowThatGoesLeavesTheFlushList) {
    auto* window = new RecordingCocoaWindow;
    addToWindowFlushList(window);
    // This drops the only reference. The window takes itself off the list as it is destroyed, so
    // the list needs no reference of its own and never keeps a dead pointer.
    window->dropReference();
    EXPECT_TRUE(getWindowFlushList().isEmpty());
}

// The handler is the process's: these run in fresh children.
TEST_F(CocoaEventHandlerTest, IsBuiltByTheFirstFetchAndAnswersItsInterfaceAndOnlyTimerMessages) {
    // The parent does not see expectations that fail in the child, and a body that simply returned
    // would fail the death test, so the body leaves through exitWithTheFailures. Each successful
    // getInterface adds a reference, which the dropReference after it pays back. Of the two
    // messages only "Timer" is taken and flushes the window; "Idle" is refused and changes
    // nothing.
    EXPECT_EXIT(
        {
            // The first fetch builds it, with the application's delegate.
            EXPECT_EQ(getApplicationDelegate(), nullptr);
            IPlatformEventHandler* fetched = getPlatformEventHandler();
            EXPECT_NE(fetched, nullptr);
            EXPECT_NE(getApplicationDelegate(), nullptr);
            CocoaEventHandler& handler = CocoaEventHandler::instance();
            EXPECT_EQ(fetched, static_cast<IPlatformEventHandler*>(&handler));
            EXPECT_EQ(getPlatformEventHandler(), fetched);
            EXPECT_STREQ(handler.getClassName(), "CocoaEventHandler");
            EXPECT_TRUE(handler.isOfClass("FObject", true));

            int32 before = handler.getReferenceCount();
            void* part = nullptr;
            EXPECT_EQ(handler.getInterface(IPlatformEventHandler::iid, &part), kResultOk);
            EXPECT_EQ(part, static_cast<IPlatformEventHandler*>(&handler));
            EXPECT_EQ(handler.getReferenceCount(), before + 1);
            handler.dropReference();
            EXPECT_EQ(handler.getInterface(FObject::iid, &part), kResultOk);
            EXPECT_EQ(part, static_cast<FObject*>(&handler));
            handler.dropReference();

            RecordingCocoaWindow window;
            addToWindowFlushList(&window);
            FMessage* other = new FMessage("Idle");
            EXPECT_FALSE(handler.handleMessage(*other));
            EXPECT_EQ(window.flushes, 0);
            FMessage* timer = new FMessage("Timer");
            EXPECT_TRUE(handler.handleMessage(*timer));
            EXPECT_EQ(window.flushes, 1);
            other->dropReference();
            timer->dropReference();

            EXPECT_EQ(handler.countPendingEvents(), 0);
            EXPECT_FALSE(handler.isUserCancelPending());
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0), "");
}

// A handler built directly takes the place of the process's handler, and its destruction empties
// that place. peekPlatformEventHandler shows this because it only looks, while
// getPlatformEventHandler builds a new handler when there is none.
TEST_F(CocoaEventHandlerTest, AnotherHandlerGoingLeavesTheProcessHandlerToBeBuilt) {
    EXPECT_EXIT(
        {
            auto* other = new CocoaEventHandler;
            EXPECT_EQ(getPlatformEventHandler(), static_cast<IPlatformEventHandler*>(other));
            other->dropReference();
            EXPECT_EQ(peekPlatformEventHandler(), nullptr);
            EXPECT_EQ(getPlatformEventHandler(),
                      static_cast<IPlatformEventHandler*>(&CocoaEventHandler::instance()));
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(CocoaEventHandlerTest, HostedModeRunsIdlePassesFromItsOwnTimer) {
    // Mode 1 leaves the startup pool in place; mode 3 releases it and starts the timer. The clock
    // is read before that, so three flushes cannot be seen before 3 * 0.02 - 0.001 = 0.059 seconds
    // unless one tick ran several passes. The window postpones 1000 times and so stays listed,
    // which makes an unchanged flush count after terminate proof that the timer stopped.
    EXPECT_EXIT(
        {
            CocoaEventHandler& handler = CocoaEventHandler::instance();
            EXPECT_TRUE(handler.hasStartupPool());
            EXPECT_TRUE(handler.initialize(1));
            EXPECT_TRUE(handler.hasStartupPool());
            EXPECT_FALSE(handler.isHosted());

            const CFAbsoluteTime started = CFAbsoluteTimeGetCurrent();
            EXPECT_TRUE(handler.initialize(3));
            EXPECT_FALSE(handler.hasStartupPool());
            EXPECT_TRUE(handler.isHosted());

            // The host's loop turns: the 20 ms timer runs idle passes, at
            // most one a tick.
            RecordingCocoaWindow window;
            bool inPass = false;
            window.onFlush = [&] { inPass = handler.isInIdlePass(); };
            window.postponed = 1000;
            addToWindowFlushList(&window);
            EXPECT_TRUE(KestrovanTest::cfRunLoopUntil([&] { return window.flushes >= 3; }));
            EXPECT_GE(CFAbsoluteTimeGetCurrent() - started, 0.02 * window.flushes - 0.001);
            EXPECT_TRUE(inPass);
            EXPECT_FALSE(handler.isInIdlePass());

            EXPECT_TRUE(handler.terminate(false));
            EXPECT_FALSE(handler.isHosted());
            int flushes = window.flushes;
            // No pass to wait for: by the time a timer due three ticks later
            // fires, the hosted timer would have run again.
            EXPECT_TRUE(KestrovanTest::cfRunLoopPast(0.06));
            EXPECT_EQ(window.flushes, flushes);
            getWindowFlushList().removeAll();
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(CocoaEventHandlerTest, HoldsOneDisplaySleepAssertionWhilePreventing) {
    // Requests do not add up: the second true keeps the assertion already held, so a single false
    // releases it. A false with nothing held succeeds too, and an id of 0 means that none is held.
    EXPECT_EXIT(
        {
            CocoaEventHandler& handler = CocoaEventHandler::instance();
            EXPECT_TRUE(handler.preventDisplaySleep(false));
            EXPECT_TRUE(IOPMHeldAssertions().empty());

            EXPECT_TRUE(handler.preventDisplaySleep(true));
            EXPECT_TRUE(handler.preventDisplaySleep(true));
            std::vector<IOPMHeldAssertion> held = IOPMHeldAssertions();
            ASSERT_EQ(held.size(), 1u);
            EXPECT_EQ(held[0].id, handler.getDisplaySleepAssertion());
            EXPECT_EQ(held[0].type, "NoDisplaySleepAssertion");
            EXPECT_EQ(held[0].level, 255u);

            EXPECT_TRUE(handler.preventDisplaySleep(false));
            EXPECT_EQ(handler.getDisplaySleepAssertion(), 0u);
            EXPECT_TRUE(IOPMHeldAssertions().empty());
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0), "");
}

// The application's life on the handler: the loop runs idle passes every
// 16 ms; inside a pass idle timers nest and unnest (never below the base
// one); quit stops the top timer only, empties the clipboard, drops the
// process's reference to the application and ends the process with status 0
// and its exit handlers.
class QuitRecordingApplication : public KestrovanTest::RecordingApplication {
public:
    // Looks at the clipboard while the application is going away, so the output shows whether it
    // was emptied before that and not just before the process ended. No clipboard data at all
    // counts as emptied.
    ~QuitRecordingApplication() override {
        IDataSource* data = getClipboardData();
        std::fputs(data && data->hasText() ? "clipboard kept\n" : "clipboard emptied\n", stderr);
        std::fputs("application released\n", stderr);
    }
    // The line is written before the base call because that call can destroy this object, and the
    // destructor's lines have to follow it in the expected output.
    int32 dropReference() override {
        std::fputs("application reference dropped\n", stderr);
        return RecordingApplication::dropReference();
    }
};

TEST_F(CocoaEventHandlerTest, RunsIdlePassesEvery16MillisecondsAndQuitEndsTheProcess) {
    // The exit codes tell the ways out apart: 0 is quit ending the process, 3 means quit returned,
    // 4 means run returned. The pattern wants the first three lines directly after one another,
    // while other output may come before the exit handlers' line.
    EXPECT_EXIT(
        {
            CocoaEventHandler& handler = CocoaEventHandler::instance();
            new QuitRecordingApplication;
            std::vector<uint64_t> passes;
            RecordingCocoaWindow window;
            window.postponed = 1000;
            window.onFlush = [&] {
                passes.push_back(PlatformClock::now());
                EXPECT_TRUE(handler.isRunning());
                EXPECT_TRUE(handler.isInIdlePass());
                // The first pass starts with the base timer alone, and unnesting there leaves the
                // count at 1.
                if (passes.size() == 1) {
                    EXPECT_EQ(handler.countIdleTimers(), 1);
                    handler.nestIdleTimer(false);
                    EXPECT_EQ(handler.countIdleTimers(), 1);
                    handler.nestIdleTimer(true);
                    handler.nestIdleTimer(true);
                    EXPECT_EQ(handler.countIdleTimers(), 3);
                    handler.nestIdleTimer(false);
                    handler.nestIdleTimer(false);
                    EXPECT_EQ(handler.countIdleTimers(), 1);
                    // Left nested on purpose: the following passes have to keep coming with a
                    // second timer on top, and quit has to end the process from there.
                    handler.nestIdleTimer(true);
                } else if (passes.size() == 30) {
                    // The base timer and the one left over from the first pass.
                    EXPECT_EQ(handler.countIdleTimers(), 2);
                    // Has to come before quit, which exits with 0 and would hide expectations that
                    // failed up to here.
                    if (testing::Test::HasFailure())
                        KestrovanTest::exitWithTheFailures();
                    std::atexit([] { std::fputs("exit handlers ran\n", stderr); });
                    // Without text on the clipboard the destructor would print "clipboard emptied"
                    // even if quit had not touched it.
                    EXPECT_TRUE(copyTextToClipboard(u"copied before quitting"));
                    handler.quit();
                    std::fputs("quit returned\n", stderr);
                    std::exit(3);
                }
            };
            addToWindowFlushList(&window);

            // Outside a pass nothing nests.
            handler.nestIdleTimer(true);
            EXPECT_EQ(handler.countIdleTimers(), 0);
            EXPECT_TRUE(handler.hasStartupPool());
            handler.run();
            std::exit(4);
        },
        testing::ExitedWithCode(0),
        "application reference dropped\nclipboard emptied\napplication released\n(.|\n)*exit "
        "handlers ran");
}

TEST_F(CocoaEventHandlerTest, IdlePassesComeEvery16Milliseconds) {
    EXPECT_EXIT(
        {
            CocoaEventHandler& handler = CocoaEventHandler::instance();
            std::vector<uint64_t> passes;
            RecordingCocoaWindow window;
            window.postponed = 1000;
            window.onFlush = [&] {
                passes.push_back(PlatformClock::now());
                // 21 times enclose 20 intervals. The clock counts nanoseconds, so a span of
                // 320,000,000 gives 320,000,000 / 20 / 1e6 = 16 ms. The upper limit is wide
                // because a timer on a busy machine may fire late, while passes that come too
                // early fail at 15 ms.
                if (passes.size() == 21) {
                    double average = double(passes.back() - passes.front()) / 20 / 1e6;
                    EXPECT_GE(average, 15.0);
                    EXPECT_LT(average, 40.0);
                    KestrovanTest::exitWithTheFailures();
                }
            };
            addToWindowFlushList(&window);
            handler.run();
            std::exit(4);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
