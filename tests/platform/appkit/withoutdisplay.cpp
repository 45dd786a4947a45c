// The window-system stand-in where its X display cannot be opened (DISPLAY
// unset, empty, or naming a display no server serves), in a fresh process
// each, as a program built on the libraries meets it: the first call answers
// a back end that tells why, windows are made, shown, drawn and closed on
// it, the event wait ends at its instant or with an event posted from
// another thread, and the process goes on to its own end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "appkit/nsapplication.h"
#include "appkit/nsbackend.h"
#include "appkit/nsscreen.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "support/freshprocess.h"
#include "support/unopeneddisplays.h"

namespace {

void useTheWindowSystem(const char* display, const std::string& told) {
    // As a program that does not ask for the offscreen back end.
    unsetenv("KESTROVAN_WINDOW_BACKEND");
    if (display)
        setenv("DISPLAY", display, 1);
    else
        unsetenv("DISPLAY");
    NSAutoreleasePool pool;
    NSWindowBackend* backend = NSGetWindowBackend();
    ASSERT_NE(backend, nullptr);
    EXPECT_NE(backend->failure().find(told), std::string::npos) << backend->failure();
    EXPECT_EQ(NSGetWindowBackend(), backend);
    EXPECT_TRUE(NSScreen::screens().empty());
    EXPECT_EQ(NSScreen::mainScreen(), nullptr);
    EXPECT_FALSE(NSX11KeyboardAvailable());

    auto* window = new NSWindow(CGRectMake(20, 20, 200, 100), NSTitledWindowMask);
    window->makeKeyAndOrderFront();
    window->display();
    EXPECT_TRUE(window->isVisible());
    window->close();
    window->release();

    NSApplication* app = NSApplication::sharedApplication();
    EXPECT_EQ(app->nextEventMatchingMask(NSAnyEventMask, NSDate::dateWithTimeIntervalSinceNow(0.01),
                                         NSDefaultRunLoopMode, true),
              nullptr);
    std::thread poster([app] {
        app->postEvent(NSEvent::otherEventWithType(NSApplicationDefined, {0, 0}, 0, 0, 0, 3, 0, 0),
                       false);
    });
    NSEvent* posted = app->nextEventMatchingMask(NSAnyEventMask, NSDate::distantFuture(),
                                                 NSDefaultRunLoopMode, true);
    poster.join();
    ASSERT_NE(posted, nullptr);
    EXPECT_EQ(posted->subtype(), 3);
}

TEST(WindowSystemWithoutDisplay, AnswersWhyAndTheProcessGoesOn) {
    const auto cases = KestrovanTest::unopenedDisplays();
    ASSERT_EQ(cases.size(), 3u) << "every display number has a server";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& one : cases) {
        SCOPED_TRACE(one.what);
        EXPECT_EXIT(
            {
                useTheWindowSystem(one.display, one.told);
                KestrovanTest::exitWithTheFailures();
            },
            testing::ExitedWithCode(0), "");
    }
}

}  // namespace
