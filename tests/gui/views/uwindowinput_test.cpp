// Window input: the mouse window and the view under the mouse with their
// enter and exit calls, clicks, right clicks and context menus, moving a
// window by its background, the close and help keys, and the focus view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "gui/app/controllerfixture.h"
#include "gui/core/ucontroller.h"
#include "gui/values/fcontroller.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"

using namespace Kestrovan;

namespace {

// A global, because the shower lambdas set in SetUp capture nothing and so cannot reach the
// fixture's log by themselves.
std::vector<std::string>* gLog = nullptr;

void note(const std::string& line) {
    // Views and controllers may still call this when no test has set a log; the line is then
    // dropped.
    if (gLog)
        gLog->push_back(line);
}

// A view that takes the mouse and logs its enter, move, exit and clicks.
class Spot : public UView {
public:
    Spot(const URect& frame, const char* name) : UView(frame, name), name(name) {}
    // The logged point is relative to the view: a mouse at 20,20 in the window is 10,10 in a spot
    // whose frame starts at 10,10.
    bool onMouseEnter(const Point& p) override {
        note(name + " enter " + std::to_string(p.h) + "," + std::to_string(p.v));
        return takesMouse;
    }
    bool onMouseMove(const Point&) override {
        note(name + " move");
        return keepsWhileMoving;
    }
    // Answering false asks to keep the mouse. The window then tries onMouseMove, whose answer
    // decides.
    bool onMouseExit(const Point&) override {
        note(name + " exit");
        return leaves;
    }
    bool onMouseDown(const Point&) override {
        note(name + " down");
        return takesClicks;
    }
    bool onMouseUp(const Point&) override {
        note(name + " up");
        return true;
    }
    // Sets the view flag that brings right button presses straight to the view, ahead of the
    // window's controller.
    void wantRightClicks() { flags |= kWantsRightClicks; }
    std::string name;
    bool takesMouse = true;
    bool keepsWhileMoving = true;
    bool leaves = true;
    bool takesClicks = true;
};

class Controller : public FController {
    FCLASS(Controller, FController)

public:
    // Logs each message before answering, so the tests see what was asked even when the answer is
    // 0.
    int32 notify(FMessage& message) override {
        note(std::string("controller ") + message.getID());
        if (message.isMessage("RightMouseClick")) {
            // Remembers the view named in the message, so a test can check which one the window
            // found under the mouse.
            rightClickView = message.getObject("MouseView");
            return rightClickAnswer;
        }
        if (message.isMessage("MsgCloseEscape") || message.isMessage("MsgCloseEnter"))
            return closeKeyAnswer;
        return 0;
    }
    int32 rightClickAnswer = 0;
    int32 closeKeyAnswer = 0;
    CmObject* rightClickView = nullptr;
};

class WindowInput : public KestrovanTest::ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        // Set before the windows are made, so that calls made during their setup are logged too.
        gLog = &log;
        owner = new Controller;
        first = make(URect(100, 100, 300, 250), "first");
        second = make(URect(400, 100, 600, 250), "second");
        // The spot covers 10 to 60 both ways in the first window, so 20,20 hits it and 150,120
        // hits bare background.
        spot = new Spot(URect(10, 10, 60, 60), "spot");
        first->addView(spot);
        first->attachHeadless();
        second->attachHeadless();
        // Stands in for the real menu and reports it as shown by returning true.
        UWindow::contextMenuShower = [](UView* view, const Point&) {
            note(std::string("context menu ") + (view ? "view" : "none"));
            return true;
        };
        UWindow::helpShower = [](const char* id) {
            note(std::string("help ") + id);
            return true;
        };
    }
    void TearDown() override {
        UWindow::contextMenuShower = nullptr;
        UWindow::helpShower = nullptr;
        UDesktop* desktop = UDesktop::instance();
        // The desktop must let go of the windows before their references are dropped below, or it
        // would be left pointing at windows that no longer exist.
        desktop->setMouseWindow(nullptr);
        desktop->setCaptureWindow(nullptr);
        desktop->setDesktopFrame(0, 0, 0, 0);
        for (UWindow* window : {first, second}) {
            // A message still queued for a window must not be delivered after the window has gone.
            FMessenger::instance()->cancelPosted(static_cast<CmObject*>(window));
            window->dropReference();
        }
        owner->dropReference();
        // The log is a member of the fixture, so the global pointer must not outlive it.
        gLog = nullptr;
        ControllerFixture::TearDown();
    }
    // The caller owns the returned window and has to drop its reference. TearDown does this for
    // first and second only.
    UWindow* make(const URect& frame, const char* title, uint32 style = 0) {
        auto* window = new UWindow(frame, title, style);
        window->setController(owner);
        return window;
    }
    // The window keeps a "mouseLoc" object while it is the mouse window, so its presence shows
    // whether the window still tracks the mouse.
    bool hasMouseLoc(UWindow* window) {
        return window->getObject("mouseLoc", UPoint::kClassName) != nullptr;
    }

    std::vector<std::string> log;
    Controller* owner = nullptr;
    UWindow* first = nullptr;
    UWindow* second = nullptr;
    Spot* spot = nullptr;
};

TEST_F(WindowInput, MovingToAnotherWindowLeavesTheFirstBeforeTheSecondMoves) {
    UDesktop* desktop = UDesktop::instance();
    EXPECT_TRUE(first->handleMouseEvent(UWindow::kMouseMove, Point(20, 30), 0, 0));
    EXPECT_EQ(desktop->getMouseWindow(), first);
    EXPECT_EQ(first->getMouseView(), spot);
    EXPECT_TRUE(hasMouseLoc(first));
    UPoint where;
    EXPECT_TRUE(first->getMousePosition(where));
    EXPECT_EQ(where.h, 20);
    EXPECT_EQ(where.v, 30);

    log.clear();
    // The view fills the whole second window, so the move at 5,5 is sure to hit it.
    auto* other = new Spot(URect(0, 0, 200, 150), "other");
    second->addView(other);
    second->handleMouseEvent(UWindow::kMouseMove, Point(5, 5), 0, 0);
    // The exit comes before the enter, so the old view is done with the mouse before the new one
    // takes it.
    EXPECT_EQ(log, (std::vector<std::string>{"spot exit", "other enter 5,5"}));
    EXPECT_EQ(desktop->getMouseWindow(), second);
    EXPECT_FALSE(hasMouseLoc(first));
    EXPECT_EQ(first->getMouseView(), nullptr);

    // A leave for a window that is not the mouse window changes nothing;
    // a release there is not handled either.
    EXPECT_FALSE(first->handleMouseEvent(UWindow::kMouseLeave, Point(0, 0), 0, 0));
    // The point lies inside the spot; a release passed on to the view tree would have logged "spot
    // up".
    EXPECT_FALSE(first->handleMouseEvent(UWindow::kMouseUp, Point(20, 30), 1, 0));
    EXPECT_EQ(std::count(log.begin(), log.end(), "spot up"), 0);
    // Drag kinds: enter and over ignored, leave forgets the mouse window.
    EXPECT_FALSE(second->handleMouseEvent(UWindow::kDragEnter, Point(5, 5), 0, 0));
    EXPECT_FALSE(second->handleMouseEvent(UWindow::kDragLeave, Point(5, 5), 0, 0));
    EXPECT_EQ(desktop->getMouseWindow(), nullptr);
}

TEST_F(WindowInput, AViewKeepsTheMouseWhileItsMovesAnswerTrue) {
    spot->leaves = false;
    first->handleMouseEvent(UWindow::kMouseMove, Point(20, 20), 0, 0);
    log.clear();
    // Outside the view: its exit refuses, its move keeps it.
    first->handleMouseEvent(UWindow::kMouseMove, Point(150, 120), 0, 0);
    // At 150,120 the mouse is outside the spot. The exit is asked first and refuses, then the move
    // answers true, so the spot remains the mouse view.
    EXPECT_EQ(log, (std::vector<std::string>{"spot exit", "spot move"}));
    EXPECT_EQ(first->getMouseView(), spot);
    // Once its move answers false it is forgotten.
    spot->keepsWhileMoving = false;
    log.clear();
    first->handleMouseEvent(UWindow::kMouseMove, Point(150, 120), 0, 0);
    // The last exit is a notice, not a question: the spot still answers false to it and is
    // forgotten all the same.
    EXPECT_EQ(log, (std::vector<std::string>{"spot exit", "spot move", "spot exit"}));
    EXPECT_EQ(first->getMouseView(), nullptr);
    // A disabled window takes no mouse.
    first->setEnabled(false);
    // The point is inside the spot, so only the disabled state can explain the refusal.
    EXPECT_FALSE(first->handleMouseEvent(UWindow::kMouseMove, Point(20, 20), 0, 0));
    EXPECT_EQ(first->getMouseView(), nullptr);
}

TEST_F(WindowInput, ClicksGoToTheTreeAndReleasesTrackTheMouseAgain) {
    EXPECT_TRUE(first->handleMouseEvent(UWindow::kMouseDown, Point(20, 20), 1, 0));
    EXPECT_TRUE(first->handleMouseEvent(UWindow::kMouseUp, Point(20, 20), 1, 0));
    // The release is followed by a fresh look for the view under the mouse, which is why an enter
    // is logged without a move event.
    EXPECT_EQ(log, (std::vector<std::string>{"spot down", "spot up", "spot enter 10,10"}));
    EXPECT_EQ(first->getMouseView(), spot);

    // A click inside a click being handled is ignored.
    int32 before = controller->exchangeStateWord(1);
    log.clear();
    EXPECT_FALSE(first->handleMouseEvent(UWindow::kMouseDown, Point(20, 20), 1, 0));
    EXPECT_TRUE(log.empty());
    // Swapping the old word back also returns the current one; a 1 shows that the ignored click
    // left the guard alone.
    EXPECT_EQ(controller->exchangeStateWord(before), 1) << "the guard is put back";
}

TEST_F(WindowInput, RightClicksAskTheControllerThenShowTheContextMenu) {
    owner->rightClickAnswer = 1;
    UController* services = controller;
    auto rightClick = [&](const Point& p) {
        // The press is recorded with the services as well as passed in the event, so both sources
        // name the same button, 4 for the right one.
        services->setMouseEvent(p, 4);
        return first->handleMouseEvent(UWindow::kMouseDown, p, 4, 0);
    };
    EXPECT_TRUE(rightClick(Point(20, 20)));
    // Answer 1 means the controller dealt with the click, so no context menu follows.
    EXPECT_EQ(owner->rightClickView, spot);
    EXPECT_EQ(std::count(log.begin(), log.end(), "context menu view"), 0);

    owner->rightClickAnswer = 0;
    log.clear();
    EXPECT_TRUE(rightClick(Point(150, 120)));
    EXPECT_EQ(owner->rightClickView, first) << "the window itself when no child is hit";
    // With answer 0 the window goes on to the menu. Only the last entry is compared, as the
    // controller's message is logged before it.
    EXPECT_EQ(log.back(), "context menu view");

    // A view that wants right clicks gets the press.
    spot->wantRightClicks();
    log.clear();
    EXPECT_TRUE(rightClick(Point(20, 20)));
    // The log holds nothing but the press: neither the controller nor the menu was involved.
    EXPECT_EQ(log, (std::vector<std::string>{"spot down"}));

    // The right button with another one held is no right click: the press
    // goes to the view tree, as a left click does.
    owner->rightClickAnswer = 1;
    owner->rightClickView = nullptr;
    Spot* plain = new Spot(URect(70, 10, 120, 60), "plain");
    first->addView(plain);
    log.clear();
    // The value 5 is the right button's 4 plus the 1 that the other tests use for a left press.
    services->setMouseEvent(Point(80, 20), 5);
    EXPECT_TRUE(first->handleMouseEvent(UWindow::kMouseDown, Point(80, 20), 5, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"plain down"}));
    EXPECT_EQ(owner->rightClickView, nullptr);
    // Clears the recorded mouse state so that it does not remain after this test.
    services->setMouseEvent(Point(0, 0), 0);
}

TEST_F(WindowInput, AClientMovableWindowIsDraggedByItsBackgroundInsideTheDesktop) {
    UDesktop* desktop = UDesktop::instance();
    desktop->setDesktopFrame(0, 0, 1000, 700);
    UWindow* movable = make(URect(100, 100, 300, 200), "movable", UWindow::kClientMovable);
    movable->attachHeadless();
    // The window has no views yet, so the press lands on the background and starts the move. The
    // grab point is 50,40.
    EXPECT_TRUE(movable->handleMouseEvent(UWindow::kMouseDown, Point(50, 40), 1, 0));
    EXPECT_TRUE(movable->getWindowState() & UWindow::kMoving);
    EXPECT_EQ(desktop->getCaptureWindow(), movable);

    // The mouse moves 30 right and 20 down (window coordinates before the
    // move): the window follows.
    EXPECT_TRUE(movable->handleMouseEvent(UWindow::kMouseMove, Point(80, 60), 1, 0));
    // The distance from the grab point is added to the frame: 80 - 50 = 30 gives left 130, and 60
    // - 40 = 20 gives top 120.
    EXPECT_EQ(movable->getFrame().left, 130);
    EXPECT_EQ(movable->getFrame().top, 120);
    // Far off the desktop: the position is clamped into its frame.
    movable->handleMouseEvent(UWindow::kMouseMove, Point(5000, -5000), 1, 0);
    // The clamp applies to the top left corner, not to the whole window, so left may equal the
    // desktop's right edge at 1000.
    EXPECT_EQ(movable->getFrame().left, 1000);
    EXPECT_EQ(movable->getFrame().top, 0);
    EXPECT_TRUE(movable->handleMouseEvent(UWindow::kMouseUp, Point(10, 10), 1, 0));
    EXPECT_FALSE(movable->getWindowState() & UWindow::kMoving);
    EXPECT_EQ(desktop->getCaptureWindow(), nullptr);

    // A press that a view takes does not move the window.
    auto* taker = new Spot(URect(0, 0, 20, 20), "taker");
    movable->addView(taker);
    movable->handleMouseEvent(UWindow::kMouseDown, Point(5, 5), 1, 0);
    EXPECT_FALSE(movable->getWindowState() & UWindow::kMoving);
    movable->handleMouseEvent(UWindow::kMouseUp, Point(5, 5), 1, 0);
    // TearDown knows only first and second, so this window has to be dropped here.
    movable->dropReference();
}

TEST_F(WindowInput, CloseKeysAskTheControllerAndPostTheCloseOnce) {
    UWindow* closing = make(URect(0, 0, 100, 100), "closing", UWindow::kCloseWindowKeys);
    closing->attachHeadless();
    FMessenger* messenger = FMessenger::instance();
    // Each row gives a key, the controller's answer, the message it should hear and whether a
    // close is queued. Key 6 asks with MsgCloseEscape, and keys 4 and 19 both ask with
    // MsgCloseEnter. Answer 1 holds the close back, while 0 and -1 let it go ahead. With Shift the
    // key is not taken and the controller hears nothing.
    struct Case {
        UKeyCode key;
        int32 answer;
        const char* heard;
        bool posted;
    } cases[] = {
        {UKeyCode(0, 6, 0), 1, "controller MsgCloseEscape", false},
        {UKeyCode(0, 6, 0), 0, "controller MsgCloseEscape", true},
        {UKeyCode(0, 4, 0), -1, "controller MsgCloseEnter", true},
        {UKeyCode(0, 19, 0), 0, "controller MsgCloseEnter", true},
        {UKeyCode(0, 6, UKeyCode::kShift), 0, nullptr, false},
    };
    for (const Case& c : cases) {
        log.clear();
        owner->closeKeyAnswer = c.answer;
        bool taken = closing->onKeyDown(c.key);
        // The key counts as taken whenever the controller was asked, even if its answer kept the
        // window open.
        EXPECT_EQ(taken, c.heard != nullptr) << int(c.key.virtualKey);
        if (c.heard) {
            EXPECT_EQ(log, std::vector<std::string>{c.heard});
        }
        EXPECT_EQ(messenger->hasPosted(static_cast<CmObject*>(closing), "closeWindow"), c.posted);
        // Without this a close queued by one row would still be found by the check of the next.
        messenger->cancelPosted(static_cast<CmObject*>(closing));
    }
    // Two Esc keys post one close: the window is asked once.
    owner->closeKeyAnswer = 0;
    closing->onKeyDown(UKeyCode(0, 6, 0));
    closing->onKeyDown(UKeyCode(0, 6, 0));
    log.clear();
    closing->addReference();  // its closing drops the window's own
    // Runs the queued close. The controller answers 0 to MsgCloseRequest, which lets the window
    // close.
    messenger->dispatchPosted();
    EXPECT_EQ(std::count(log.begin(), log.end(), "controller MsgCloseRequest"), 1);
    EXPECT_FALSE(closing->isOpen());
    // Without "closewindow" Esc is no close key.
    log.clear();
    // The first window was made with style 0, so it lacks kCloseWindowKeys.
    EXPECT_FALSE(first->onKeyDown(UKeyCode(0, 6, 0)));
    EXPECT_TRUE(log.empty());
    // Gives back the extra reference that kept the object alive for the isOpen check.
    closing->dropReference();
}

TEST_F(WindowInput, F1ShowsTheHelpOnlyWithoutModifiersOrWithAllThree) {
    first->setHelpId("upload");
    EXPECT_TRUE(first->onKeyDown(UKeyCode(0, 40, 0)));
    // The value 7 stands for the three modifiers held together; Shift alone, tested next, is
    // refused.
    EXPECT_TRUE(first->onKeyDown(UKeyCode(0, 40, 7)));
    EXPECT_FALSE(first->onKeyDown(UKeyCode(0, 40, UKeyCode::kShift)));
    EXPECT_EQ(log, (std::vector<std::string>{"help upload", "help upload"}));
    // Without a help id F1 falls through.
    second->setHelpId("");
    log.clear();
    EXPECT_FALSE(second->onKeyDown(UKeyCode(0, 40, 0)));
    EXPECT_TRUE(log.empty());
}

TEST_F(WindowInput, ViewsThatLeaveAreForgottenAndMovedOnesAreTrackedAgainOnce) {
    first->handleMouseEvent(UWindow::kMouseMove, Point(20, 20), 0, 0);
    first->setFocusView(spot);
    EXPECT_EQ(first->getFocusView(), spot);

    // The mouse view moves twice: one "handleMouseMove" is posted.
    FMessenger* messenger = FMessenger::instance();
    ASSERT_EQ(first->getMouseView(), spot);
    // Stands for a layout change: the window queues a new look at the mouse instead of calling the
    // view at once.
    first->onViewMoved(spot);
    first->onViewMoved(spot);
    EXPECT_TRUE(messenger->hasPosted(static_cast<CmObject*>(first), "handleMouseMove"));
    // The mouse rests at 20,20, which the new frame from 100 to 150 no longer covers.
    spot->setFrame(URect(100, 100, 150, 150), false);
    log.clear();
    auto* message = new FMessage("handleMouseMove");
    // The message is handed over directly, so the queued one is still waiting and has to be
    // cancelled at the end.
    EXPECT_EQ(first->handleMessage(*message), 1);
    message->dropReference();
    EXPECT_EQ(log, std::vector<std::string>{"spot exit"})
        << "the view moved from the resting mouse";
    messenger->cancelPosted(static_cast<CmObject*>(first));

    first->removeView(spot);  // the reference of the tree passes to the test
    // Removing the view has to clear both pointers, as the window would otherwise keep using a
    // view its tree no longer holds.
    EXPECT_EQ(first->getFocusView(), nullptr);
    EXPECT_EQ(first->getMouseView(), nullptr);
    spot->dropReference();
}

}  // namespace
