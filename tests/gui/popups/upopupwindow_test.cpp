// Popup windows: their frame, closing on deactivation, after the time-out
// and on a click outside, one nested run at a time, and notices; panels.
#include "gui/views/upopupwindow.h"

#include <gtest/gtest.h>

#include "gui/popups/upanel.h"
#include "gui/views/udesktop.h"
#include "popupfixture.h"
#include "support/fontconfigleaks.h"

using namespace Kestrovan;

namespace {

class PopupWindowTest : public KestrovanTest::PopupFixture {
protected:
    // A popup opened on the desktop; it goes with its last reference (the
    // one closing drops, or the test's).
    UPopupWindow* opened(const URect& frame = URect(200, 200, 300, 260)) {
        auto* popup = new UPopupWindow(frame, 0);
        popup->open();
        return popup;
    }
    // Reads the window's state, so the window must still exist: tests that ask after closing take
    // a reference first.
    static bool isClosed(UWindow* window) {
        return (window->getWindowState() & UWindow::kClosed) != 0;
    }
};

// The frame has no width, 10 to 10, and is replaced as a whole: position and height are lost too,
// not just the width.
TEST_F(PopupWindowTest, IsAPopupWhoseEmptyFrameBecomesFiftyByFifty) {
    UPopupWindow flat(URect(10, 10, 10, 200), 0);
    EXPECT_EQ(flat.getFrame(), URect(50, 50, 100, 100));
    EXPECT_EQ(flat.getWindowType(), UWindow::kPopup);
    EXPECT_TRUE(flat.canClose());
    // Set before cloning, so that the copy can be checked for the time-out, the start time and the
    // mode itself.
    flat.setAutoClose(300);
    auto* copy = static_cast<UPopupWindow*>(flat.clone());
    EXPECT_STREQ(copy->getClassName(), "UPopupWindow");
    EXPECT_EQ(copy->getAutoCloseTimeout(), 300);
    EXPECT_EQ(copy->getAutoCloseStart(), flat.getAutoCloseStart());
    EXPECT_TRUE(copy->isAutoClosing());
    flat.setAutoClose(0);
    copy->setAutoClose(0);
    // The copy lives on the heap and is released by its reference; the original is a local object
    // and is not.
    copy->dropReference();
}

TEST_F(PopupWindowTest, AutoCloseClosesAtTheFirstIdleCallAfterTheTimeOut) {
    UPopupWindow* popup = opened();
    popup->addReference();
    // The clock is set first because setAutoClose takes its start time from it.
    clocked->now = 5000;
    popup->setAutoClose(500);
    EXPECT_EQ(popup->getAutoCloseStart(), 5000u);
    // 5499 - 5000 = 499, one short of the time-out, so the popup stays.
    popup->onIdle(5499);
    EXPECT_FALSE(isClosed(popup));
    // A restart counts from now.
    clocked->now = 5400;
    popup->restartAutoClose();
    // The first deadline, 5500, is long past, but counted from the restart at 5400 only 499 ms
    // have gone.
    popup->onIdle(5899);
    EXPECT_FALSE(isClosed(popup));
    clocked->now = 5900;
    // Without an argument the time comes from the clock. 5900 - 5400 is exactly 500, so the limit
    // itself already closes.
    popup->onIdle();
    EXPECT_TRUE(isClosed(popup));
    popup->dropReference();

    // 0 switches the mode off: nothing closes.
    popup = opened();
    popup->setAutoClose(500);
    popup->setAutoClose(0);
    EXPECT_FALSE(popup->isAutoClosing());
    popup->onIdle(clocked->now + 100000);
    EXPECT_FALSE(isClosed(popup));
    popup->closeWindow();
}

TEST_F(PopupWindowTest, DeactivationClosesOnlyWithCloseOnDeactivation) {
    UPopupWindow* popup = opened();
    popup->addReference();
    // Without the flag, losing activation leaves the popup open.
    popup->onActivate(false);
    EXPECT_FALSE(isClosed(popup));
    popup->setWindowState(UPopupWindow::kCloseOnDeactivate, true);
    EXPECT_TRUE(popup->onActivate(false));
    EXPECT_TRUE(isClosed(popup));
    // Closing also clears the flag.
    EXPECT_FALSE(popup->getWindowState() & UPopupWindow::kCloseOnDeactivate);
    popup->dropReference();
}

TEST_F(PopupWindowTest, AClickOutsideAnAutoClosingPopupClosesItAndIsConsumed) {
    UPopupWindow* popup = opened();
    popup->addReference();
    popup->setWindowState(UPopupWindow::kCloseOnDeactivate, true);
    popup->setAutoClose(1000);
    // Inside: the window's own handling, the popup stays.
    popup->onMouseDown(Point(10, 10));
    EXPECT_FALSE(isClosed(popup));
    // Points are relative to the popup, so -20 lies to the left of its frame. The answer true
    // means the click goes no further.
    EXPECT_TRUE(popup->onMouseDown(Point(-20, 5)));
    EXPECT_TRUE(isClosed(popup));
    popup->dropReference();
}

// The second popup asks for a run from inside the first one's loop. It gets no loop of its own:
// its call returns false, and both popups are closed.
TEST_F(PopupWindowTest, RunPopupRunsOneNestedLoopAtATime) {
    UPopupWindow* popup = opened();
    popup->addReference();
    // Starts from a word other than 0 and 1 to make the changes visible: 3 before the run, 0
    // inside the loop and 1 after it. The second run below starts with 0 and ends with 0.
    controller->exchangeStateWord(3);
    int32 stateInLoop = -1;
    bool secondAnswer = true;
    UPopupWindow* second = nullptr;
    eachPass([&] {
        stateInLoop = controller->getStateWord();
        EXPECT_EQ(UPopupWindow::getRunningPopup(), popup);
        EXPECT_TRUE(popup->getWindowState() & UPopupWindow::kCloseOnDeactivate);
        // A second request closes both: the loop ends.
        second = opened();
        second->addReference();
        secondAnswer = second->runPopup();
    });
    // The run itself succeeds even though another popup's request ended it.
    EXPECT_TRUE(popup->runPopup());
    platform.onDispatch = nullptr;
    EXPECT_FALSE(secondAnswer);
    EXPECT_EQ(stateInLoop, 0);
    EXPECT_EQ(controller->getStateWord(), 1);
    EXPECT_TRUE(isClosed(popup));
    EXPECT_TRUE(isClosed(second));
    EXPECT_EQ(UPopupWindow::getRunningPopup(), nullptr);
    // With nothing running there is nothing to close, and the answer is false.
    EXPECT_FALSE(UPopupWindow::closeRunningPopup());
    second->dropReference();
    popup->dropReference();

    // closeRunningPopup ends a run.
    popup = opened();
    popup->addReference();
    controller->exchangeStateWord(0);
    // Inside the loop the same call answers true, and the run then ends after this pass.
    eachPass([&] { EXPECT_TRUE(UPopupWindow::closeRunningPopup()); });
    EXPECT_TRUE(popup->runPopup());
    platform.onDispatch = nullptr;
    EXPECT_EQ(controller->getStateWord(), 0);
    popup->dropReference();
}

// A run in auto-close mode takes the mouse (the desktop's capture window)
// until it ends, so that a click outside reaches the popup; another run
// leaves the mouse alone.
TEST_F(PopupWindowTest, AnAutoClosingRunTakesTheMouseUntilItEnds) {
    UDesktop* desktop = UDesktop::instance();
    for (bool autoClose : {true, false}) {
        SCOPED_TRACE(autoClose ? "auto-close" : "plain");
        UPopupWindow* popup = opened();
        popup->addReference();
        // The time-out is far longer than the run needs; the callback ends the run, not the clock.
        if (autoClose)
            popup->setAutoClose(100000);
        UWindow* captured = nullptr;
        eachPass([&] {
            // The capture window has to be read during the run, as it is null again afterwards in
            // both cases.
            captured = desktop->getCaptureWindow();
            UPopupWindow::closeRunningPopup();
        });
        EXPECT_TRUE(popup->runPopup());
        platform.onDispatch = nullptr;
        EXPECT_EQ(captured, autoClose ? popup : nullptr);
        EXPECT_EQ(desktop->getCaptureWindow(), nullptr);
        popup->dropReference();
    }
}

TEST_F(PopupWindowTest, ANoticeIsCentredFramedAndReplacesTheOneBefore) {
    // Opens the notice and returns without a nested loop, so the test can examine it while it is
    // open.
    UPopupWindow* first = UPopupWindow::showMessage(u"Activated: Drums", 2200);
    ASSERT_NE(first, nullptr);
    // The second notice will close this one; the reference keeps it readable until then.
    first->addReference();
    EXPECT_TRUE(first->isOpen());
    EXPECT_EQ(first->getStyle(), uint32(UWindow::kFrame));
    EXPECT_EQ(first->getAutoCloseTimeout(), 2200);
    EXPECT_TRUE(first->getWindowState() & UPopupWindow::kCloseOnDeactivate);
    const URect& frame = first->getFrame();
    // Twice the centre on both axes: the notice sits around (500, 400), whatever size its text
    // gives it.
    EXPECT_EQ(frame.left + frame.right, 1000);
    EXPECT_EQ(frame.top + frame.bottom, 800);
    ASSERT_NE(first->getFirstChild(), nullptr);
    EXPECT_EQ(first->getFirstChild()->getFrame().getWidth(), frame.getWidth());

    // A time-out of 0 leaves auto-close off, so this notice has to be closed by hand below.
    UPopupWindow* second = UPopupWindow::showMessage(u"Deactivated: Drums", 0);
    EXPECT_TRUE(isClosed(first));
    EXPECT_FALSE(second->isAutoClosing());
    second->closeWindow();
    first->dropReference();
}

// Needs no popup fixture, because the panel is only constructed and cloned, never opened.
TEST(UPanel, IsAPanelAndCopiesAsOne) {
    UPanel panel(URect(10, 20, 210, 120), UWindow::kPanelStyle, u"Tools");
    EXPECT_EQ(panel.getWindowType(), UWindow::kPanel);
    // A clone made by the base class alone would lose the type; the class name and window type
    // checks would show that.
    auto* copy = static_cast<UWindow*>(panel.clone());
    EXPECT_STREQ(copy->getClassName(), "UPanel");
    EXPECT_EQ(copy->getWindowType(), UWindow::kPanel);
    EXPECT_EQ(copy->getFrame(), panel.getFrame());
    EXPECT_EQ(copy->getStyle(), panel.getStyle());
    EXPECT_STREQ(String(copy->getTitle()).chars8(), "Tools");
    copy->dropReference();
}

}  // namespace
