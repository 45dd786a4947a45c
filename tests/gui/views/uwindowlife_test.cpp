// The window's life: opening through a platform window, the controller's
// messages and consent, modal runs, child windows, sizes and limits, the
// window state, and the stored state in the defaults and in attribute trees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "containers/fattributes.h"
#include "gui/core/udesktop.h"
#include "gui/graphics/ucolor.h"
#include "gui/values/fcontroller.h"
#include "gui/views/udesktop.h"
#include "gui/views/uscheme.h"
#include "gui/views/uviewfilter.h"
#include "gui/views/uwindow.h"
#include "storage/fdefaults.h"
#include "support/recordingplatformwindow.h"

using namespace Kestrovan;
using KestrovanTest::RecordingPlatformWindow;
using KestrovanTest::ScopedRecordingWindows;

namespace {

// Records the messages it is told and answers "MsgCloseRequest" as asked.
class RecordingController : public FController {
    FCLASS(RecordingController, FController)

public:
    // Each message becomes one line: its ID, followed by a space and the number if it carries an
    // integer under "state" or "State". A minimised flag going off is heard as "MsgWindowMinimized
    // 0", one without a number as "Before Open". Tests compare these lines literally, so a change
    // of format breaks them.
    int32 notify(FMessage& message) override {
        std::string line = message.getID();
        int64 value = 0;
        if (message.getInt("state", value) == kResultOk ||
            message.getInt("State", value) == kResultOk)
            line += " " + std::to_string(value);
        heard.push_back(line);
        // The request is recorded before it is answered, so a refused one still shows up in the
        // list.
        if (message.isMessage("MsgCloseRequest"))
            return closeAnswer;
        return 0;
    }
    std::vector<std::string> heard;
    // 1 consents to closing and -1 refuses. Consent is the default, so a test sets this only to
    // refuse or to go back to consenting.
    int32 closeAnswer = 1;
};

class Panel : public UWindow {
public:
    explicit Panel(const URect& frame, uint32 style = 0) : UWindow(frame, "panel", style) {}
    int32 getWindowType() const override { return kPanel; }
};

class Dialog : public UWindow {
public:
    explicit Dialog(const URect& frame, uint32 style = 0) : UWindow(frame, "dialog", style) {}
    int32 getWindowType() const override { return kModalDialog; }
};

// Keeps bare pointers without references. They serve for counting notifications and may dangle
// once the window has gone, so they must not be followed.
class CloseListener : public ICloseWindowNotification {
public:
    void windowClosed(IWindow* window) override { closed.push_back(window); }
    std::vector<IWindow*> closed;
};

class WindowLife : public ::testing::Test {
protected:
    // The default pool is process-wide. Each test swaps in an empty one of its own, so a state
    // stored by one test can't be read back by the next.
    void SetUp() override {
        previousPool = FDefaultPool::instance();
        FDefaultPool::setInstance(&pool);
        controller = new RecordingController;
    }
    void TearDown() override {
        // Gives up the reference that new gave in SetUp. A window still holding the controller
        // keeps its own reference to it.
        controller->dropReference();
        // The old pool goes back in before the fixture's member is destroyed, otherwise the
        // process-wide pointer would dangle.
        FDefaultPool::setInstance(previousPool);
        // The desktop is a single shared object, so a frame given to it in one test would
        // constrain window positions in the others.
        UDesktop::instance()->setDesktopFrame(0, 0, 0, 0);
    }
    // A window that the test and the window's own closing each hold.
    template <class W>
    W* make(const URect& frame, uint32 style = 0) {
        // The object starts with the one reference from new, and closeWindow() gives that one up.
        // A test that looks at the window after closing it must add a reference first; one that
        // doesn't close it must drop the reference itself.
        auto* window = new W(frame, style);
        window->setController(controller);
        return window;
    }
    // While this lives, windows open through recording platform windows. "last" is the most
    // recently made one, so tests with two windows copy the pointer before opening the second.
    ScopedRecordingWindows platform;
    FDefaultPool pool;
    FDefaultPool* previousPool = nullptr;
    RecordingController* controller = nullptr;
};

TEST_F(WindowLife, ANewWindowHasItsLimitsAndOpacityAndClampsItsSize) {
    Panel window(URect(0, 0, 200, 100));
    URect limits;
    window.getSizeLimits(limits);
    // The limits are packed into a rectangle: left and top are the smallest width and height,
    // right and bottom the largest. A new window may thus be 80 x 20 to 10000 x 10000.
    EXPECT_TRUE(limits.isEqual(Rect(80, 20, 10000, 10000)));
    EXPECT_EQ(window.getOpacity(), 1.0f);
    EXPECT_FALSE(window.isOpen());

    // Width and height are clamped separately to the limits: 50 x 10 grows to 80 x 20, 20000 x
    // 30000 shrinks to 10000 x 10000, and 300 x 150 passes unchanged.
    struct Case {
        int32 w, h, expectW, expectH;
    } cases[] = {{50, 10, 80, 20}, {20000, 30000, 10000, 10000}, {300, 150, 300, 150}};
    for (const Case& c : cases) {
        window.setSize(UPoint(c.w, c.h));
        UPoint size;
        window.getSize(size);
        EXPECT_EQ(size.h, c.expectW) << c.w;
        EXPECT_EQ(size.v, c.expectH) << c.h;
    }
    // Zeros and negatives change no limit; a minimum above the maximum wins.
    window.setSizeLimits(URect(0, -5, 0, 0));
    window.getSizeLimits(limits);
    EXPECT_TRUE(limits.isEqual(Rect(80, 20, 10000, 10000)));
    // The window is 300 wide from the last case. With a minimum of 500 and a maximum of 400 it
    // becomes 500 at once, without another call of setSize.
    window.setSizeLimits(URect(500, 20, 400, 10000));
    UPoint size;
    window.getSize(size);
    EXPECT_EQ(size.h, 500);

    // A window made without a frame doesn't take a size this way: asked for 300, it still reports
    // 0.
    UWindow bare;
    bare.setSize(UPoint(300, 300));
    bare.getSize(size);
    EXPECT_EQ(size.h, 0);
}

TEST_F(WindowLife, OpensThroughItsPlatformWindowAndClosesWithConsent) {
    auto* window = make<Panel>(URect(0, 0, 200, 100));
    auto* child = new UView(URect(10, 10, 50, 50), "child");
    window->addView(child);
    ASSERT_TRUE(window->open());
    ASSERT_NE(platform.last, nullptr);
    RecordingPlatformWindow* native = platform.last;
    EXPECT_TRUE(window->isOpen());
    EXPECT_TRUE(window->isWindowOpen());
    EXPECT_TRUE(native->visible);
    // The whole list is compared, so a further message sent during opening would fail here too.
    EXPECT_EQ(controller->heard, std::vector<std::string>{"Before Open"});

    // Invalidation reaches the platform window in window coordinates.
    native->invalid.clear();
    child->invalidRect(URect(0, 0, 5, 5));
    // The child's origin is (10, 10), so its own (0, 0)-(5, 5) arrives as (10, 10)-(15, 15), and
    // as a single rectangle.
    ASSERT_EQ(native->invalid.size(), 1u);
    EXPECT_TRUE(native->invalid[0].isEqual(Rect(10, 10, 15, 15)));

    // A refusal makes requestClose() return false and leaves the window open, ready to be asked
    // again.
    controller->closeAnswer = -1;
    EXPECT_FALSE(window->requestClose());
    EXPECT_TRUE(window->isOpen());

    controller->closeAnswer = 1;
    CloseListener listener;
    window->addCloseListener(&listener);
    // Closing drops the reference from new. This second one keeps the object alive for the checks
    // below and for the repeated closeWindow().
    window->addReference();
    EXPECT_TRUE(window->requestClose());
    EXPECT_EQ(listener.closed.size(), 1u);
    EXPECT_FALSE(window->isOpen());
    EXPECT_EQ(window->getPlatformWindow(), nullptr);
    EXPECT_EQ(controller->heard.back(), "Before Close");
    window->closeWindow();  // a second close does nothing
    EXPECT_EQ(listener.closed.size(), 1u);
    window->dropReference();
}

TEST_F(WindowLife, AWindowNeverOpenedIsCanceledAndStoresNothing) {
    // The style asks for the size to be remembered, so a store would have something to write.
    // Without it the missing group would prove nothing.
    auto* window = make<Panel>(URect(0, 0, 200, 100), UWindow::kRememberSize);
    window->addReference();
    window->closeWindow();
    EXPECT_EQ(controller->heard, std::vector<std::string>{"Window Canceled"});
    EXPECT_EQ(pool.getGroup(window->getIdentifier(), 0, false), nullptr);
    window->dropReference();
}

TEST_F(WindowLife, NoPlatformWindowMeansNoOpening) {
    // A failed open() must leave the window unopened but usable: invalidating reports false
    // instead of reaching for a platform window, and a later open() succeeds once one can be had.
    platform.refuse = true;
    Panel window(URect(0, 0, 200, 100));
    EXPECT_FALSE(window.open());
    EXPECT_FALSE(window.isOpen());
    EXPECT_FALSE(window.invalidRect(URect(0, 0, 5, 5)));
    platform.refuse = false;
    EXPECT_TRUE(window.open());
    window.close();
}

TEST_F(WindowLife, StoresItsStateInTheDefaultsAndReadsItBack) {
    // The three remember flags ask for the "Size", "Location" and "Subviews" entries checked
    // below. The opacity needs both kTransparent and kMenu.
    const uint32 style = UWindow::kRememberSize | UWindow::kRememberPosition |
                         UWindow::kRememberViews | UWindow::kTransparent | UWindow::kMenu;
    auto* window = make<Panel>(URect(10, 20, 210, 120), style);
    auto* saved = new UView(URect(0, 0, 50, 50), "saved");
    // Marks the view as one whose state is to be kept, which gives "Subviews" something to hold.
    saved->setStateSaved(true);
    window->addView(saved);
    // The identifier names the group in the defaults. It is set before opening because open()
    // reads the stored state, as the second window shows.
    window->setIdentifier("Stored Window");
    window->open();
    window->setSize(UPoint(300, 180));
    window->setPosition(UPoint(40, 60));
    window->setOpacity(0.5f);
    // Closing writes the state and drops the last reference, so from here on the test looks at the
    // pool and leaves the pointer alone.
    window->closeWindow();

    FDefaults* group = pool.getGroup("Stored Window", 0, false);
    ASSERT_NE(group, nullptr);
    auto* size = static_cast<UPoint*>(group->getObject("Size", UPoint::kClassName));
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->h, 300);
    EXPECT_EQ(size->v, 180);
    EXPECT_NE(group->getObject("Location", UPoint::kClassName), nullptr);
    EXPECT_NE(group->getObject("Subviews", FAttributes::kClassName), nullptr);
    EXPECT_DOUBLE_EQ(group->getFloatValue("Opacity"), 0.5);

    // The frame differs from the stored one on purpose: position (40, 60) and width 300 can then
    // come only from the defaults.
    auto* again = make<Panel>(URect(0, 0, 100, 100), style);
    again->setIdentifier("Stored Window");
    again->open();
    UPoint where, got;
    again->getPosition(where);
    again->getSize(got);
    EXPECT_EQ(where.h, 40);
    EXPECT_EQ(where.v, 60);
    EXPECT_EQ(got.h, 300);
    EXPECT_FLOAT_EQ(again->getOpacity(), 0.5f);
    again->closeWindow();
}

TEST_F(WindowLife, OpacityIsStoredOnlyWithTransparentAndMenu) {
    auto* window =
        make<Panel>(URect(0, 0, 100, 100), UWindow::kTransparent | UWindow::kRememberSize);
    window->setIdentifier("Half");
    window->open();
    window->setOpacity(0.25f);
    window->closeWindow();
    FDefaults* group = pool.getGroup("Half", 0, false);
    ASSERT_NE(group, nullptr);
    double opacity = 0;
    // getFloat() reports whether the entry exists. Reading the value alone could not tell an
    // absent entry from a stored zero.
    EXPECT_FALSE(group->getFloat("Opacity", &opacity));
}

TEST_F(WindowLife, AStoredPositionFarOffTheDesktopIsPulledBack) {
    UDesktop::instance()->setDesktopFrame(0, 0, 1440, 900);
    Panel window(URect(0, 0, 200, 100));
    UPoint far(5000, -4000);
    // The whole window has to fit on the 1440 x 900 desktop. 5000 is pulled back to 1440 - 200 =
    // 1240 and -4000 up to 0. The result is true when the point was changed, so (100, 100) gives
    // false.
    EXPECT_TRUE(window.constrainPosition(far));
    EXPECT_EQ(far.h, 1240);
    EXPECT_EQ(far.v, 0);
    UPoint inside(100, 100);
    EXPECT_FALSE(window.constrainPosition(inside));
}

TEST_F(WindowLife, AttributeTreesRoundTripPositionSizeAndState) {
    Panel window(URect(10, 20, 210, 120),
                 UWindow::kSizable | UWindow::kMaximize | UWindow::kMinimize);
    // The frame is saved along with the state. Just the state that is set gets an entry, so
    // "Minimized" must be absent rather than 0.
    window.setState(UWindow::kMaximized);
    FAttributes tree;
    window.saveAttributes(tree);
    EXPECT_EQ(tree.getIntValue("Maximized"), 1);
    EXPECT_FALSE(tree.contains("Minimized"));

    // Starts with another frame and in the normal state, so position (10, 20), width 210 - 10 =
    // 200 and the maximised state must all come from the tree.
    Panel other(URect(0, 0, 100, 100), UWindow::kSizable | UWindow::kMaximize);
    EXPECT_TRUE(other.loadAttributes(tree));
    EXPECT_TRUE(other.isMaximized());
    UPoint position, size;
    other.getPosition(position);
    other.getSize(size);
    EXPECT_EQ(position.h, 10);
    EXPECT_EQ(position.v, 20);
    EXPECT_EQ(size.h, 200);
}

TEST_F(WindowLife, StateChangesSendTheirMessagesInOrder) {
    Panel window(URect(0, 0, 100, 100));
    window.setController(controller);
    window.setState(UWindow::kMinimized);
    // Forgets the messages of the first change, so the list holds just the step from minimised to
    // maximised: the old state is reported off before the new one is reported on.
    controller->heard.clear();
    window.setState(UWindow::kMaximized);
    EXPECT_EQ(controller->heard,
              (std::vector<std::string>{"MsgWindowMinimized 0", "MsgWindowMaximized 1"}));
    window.setController(nullptr);
}

// Child windows follow their parent's minimising and restoring as the
// process-wide switch says; with it off only restoring is followed, by
// children without "minimize".
TEST_F(WindowLife, ChildWindowsFollowMinimisingAsTheSwitchSays) {
    struct Case {
        bool follow;
        int32 afterMinimize[3];  // plain, "minimize", maximised
        int32 afterRestore[3];
    } cases[] = {
        {false, {1, 1, 2}, {0, 1, 2}},  // the first two minimised beforehand
        {true, {1, 1, 1}, {0, 0, 0}},
    };
    // States read 0 normal, 1 minimised, 2 maximised. With the switch off, minimising the parent
    // leaves the maximised child at 2, and restoring it brings the plain child from 1 to 0 while
    // the "minimize" one stays at 1. With it on, all three go to 1 and then to 0, so the maximised
    // child doesn't return to 2.
    for (const Case& c : cases) {
        UWindow::childWindowsFollowMinimize = c.follow;
        auto* parent = make<Panel>(URect(0, 0, 100, 100));
        ASSERT_TRUE(parent->open());
        Panel* children[3] = {make<Panel>(URect(0, 0, 50, 50)),
                              make<Panel>(URect(0, 0, 50, 50), UWindow::kMinimize),
                              make<Panel>(URect(0, 0, 50, 50))};
        for (Panel* child : children) parent->addChildWindow(child);
        children[2]->setMaximized(true);
        if (!c.follow)
            for (int i = 0; i < 2; i++) children[i]->setMinimized(true);
        parent->setState(UWindow::kMinimized);
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(children[i]->getState(), c.afterMinimize[i]) << c.follow << " " << i;
        parent->setState(UWindow::kNormal);
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(children[i]->getState(), c.afterRestore[i]) << c.follow << " " << i;
        // These children were not opened and are not closed, so both references are given back by
        // hand: the list's through removeChildWindow() and the one from new. It happens before the
        // parent closes, because its closing would close them too.
        for (Panel* child : children) {
            parent->removeChildWindow(child);
            child->dropReference();
        }
        parent->closeWindow();
    }
    // The switch is static and would otherwise carry over into later tests.
    UWindow::childWindowsFollowMinimize = false;
}

// A component's window attaches itself to the desktop as the desktop's
// child window.
TEST_F(WindowLife, AttachingToTheDesktopMakesAChildWindowOfTheDesktop) {
    auto* window = make<Panel>(URect(0, 0, 100, 100));
    IWindow* face = window->asIWindow();
    face->attachToDesktop();
    EXPECT_EQ(window->getParentWindow(), static_cast<UWindow*>(UDesktop::instance()));
    // The desktop outlives the test, so the window has to leave its list before the test's own
    // reference goes.
    UDesktop::instance()->removeChildWindow(window);
    window->dropReference();
}

TEST_F(WindowLife, ARunModalEndsWhenTheWindowCloses) {
    auto* dialog = make<Dialog>(URect(0, 0, 200, 100));
    dialog->setWindowState(UWindow::kPlaced, true);
    bool ranModally = false;
    dialog->open();
    // The hook needs the platform window that open() made, and must be in place before runModal(),
    // which calls it. It posts the close and dispatches it from inside the run, as a user's close
    // would arrive. Without that nothing here would end the run.
    platform.last->duringModalRun = [&] {
        ranModally = dialog->isRunningModal();
        dialog->postClose();
        FMessenger::instance()->dispatchPosted();
    };
    dialog->runModal();
    EXPECT_TRUE(ranModally);
    // The window state is a set of flags, so the closed one is masked out instead of comparing the
    // whole value.
    EXPECT_NE(dialog->getWindowState() & UWindow::kClosed, 0u);
    EXPECT_EQ(std::count(controller->heard.begin(), controller->heard.end(), "Window beginModal"),
              1);
    dialog->dropReference();  // the caller's reference; the run's went at closing
}

TEST_F(WindowLife, ChildWindowsAreHeldAndClosedWithTheirParent) {
    auto* parent = make<Panel>(URect(0, 0, 300, 300));
    auto* child = make<Panel>(URect(0, 0, 100, 100));
    parent->open();
    child->open();
    parent->addChildWindow(child);
    EXPECT_EQ(child->getParentWindow(), parent);
    EXPECT_EQ(child->getReferenceCount(), 2) << "the list holds one";

    // A child that refuses keeps everything open.
    auto* refusing = new RecordingController;
    // The child gets a controller of its own so that it alone refuses. The parent's controller
    // would have consented, so the refusal must come from asking the children.
    refusing->closeAnswer = -1;
    child->setController(refusing);
    EXPECT_FALSE(parent->requestClose());
    EXPECT_TRUE(parent->isOpen());
    EXPECT_TRUE(child->isOpen());
    child->setController(controller);
    refusing->dropReference();

    // The child now has three references: from new, from the parent's list and this one. Closing
    // the parent closes the child, which drops the first, and empties the list, which drops the
    // second, leaving the 1 checked below.
    child->addReference();
    parent->addReference();
    parent->closeWindow();
    EXPECT_FALSE(child->isOpen());
    EXPECT_TRUE(parent->getChildWindows().empty());
    EXPECT_EQ(child->getParentWindow(), nullptr);
    EXPECT_EQ(child->getReferenceCount(), 1);
    child->dropReference();
    parent->dropReference();
}

TEST_F(WindowLife, AChildStillOpeningDoesNotMakeTheParentsCloseSpin) {
    // A child whose closing is refused while it is opening stays in the
    // list; the parent's closing still ends.
    class Reentrant : public Panel {
    public:
        using Panel::Panel;
        // Raises the opening flag around the inherited closing, so each attempt is refused and the
        // child stays in the list. A parent that kept closing its first child until the list was
        // empty would loop forever here.
        void closeWindow() override {
            setWindowState(kOpening, true);
            Panel::closeWindow();
            setWindowState(kOpening, false);
        }
    };
    auto* parent = make<Panel>(URect(0, 0, 300, 300));
    auto* child = new Reentrant(URect(0, 0, 100, 100));
    parent->addChildWindow(child);
    child->dropReference();  // the list holds it now
    parent->addReference();
    parent->closeWindow();
    EXPECT_TRUE(parent->getChildWindows().empty());
    parent->dropReference();
}

TEST_F(WindowLife, APostedCloseGoesThroughRequestClose) {
    auto* window = make<Panel>(URect(0, 0, 100, 100));
    window->open();
    // postClose() just queues the close. The controller is asked when the message is dispatched,
    // so its answer has to be set before dispatchPosted().
    controller->closeAnswer = -1;
    window->postClose();
    FMessenger::instance()->dispatchPosted();
    EXPECT_TRUE(window->isOpen());
    controller->closeAnswer = 1;
    window->postClose();
    window->postClose();  // duplicates allowed; the closed window takes them back
    FMessenger::instance()->dispatchPosted();
    // Two requests from three posts: one refused, one granted, and the duplicate withdrawn with
    // the closed window. The window is gone by now, so the controller is what the test reads.
    EXPECT_EQ(std::count(controller->heard.begin(), controller->heard.end(), "MsgCloseRequest"), 2);
}

TEST_F(WindowLife, DeferredUpdatesDrawOnceAndTheExclusiveWindowSilencesOthers) {
    auto* window = make<Panel>(URect(0, 0, 100, 100));
    window->open();
    RecordingPlatformWindow* native = platform.last;
    {
        // While the deferral lives, updates are held back. Its end at the closing brace turns the
        // two calls into a single update, hence 0 inside and 1 after.
        UpdateDeferral deferral(window);
        window->updateNow();
        window->updateNow();
        EXPECT_EQ(native->updates, 0);
    }
    EXPECT_EQ(native->updates, 1);

    auto* other = make<Panel>(URect(0, 0, 100, 100));
    other->open();
    RecordingPlatformWindow* otherNative = platform.last;
    // While another window is exclusive, invalidating this one reports false and nothing reaches
    // its platform window. Lifting the exclusivity makes up for what was missed by invalidating it
    // once as a whole.
    UWindow::setExclusiveWindow(other);
    native->invalid.clear();
    EXPECT_FALSE(window->invalidRect(URect(0, 0, 10, 10)));
    UWindow::setExclusiveWindow(nullptr);
    EXPECT_EQ(native->invalid.size(), 1u) << "invalidated whole when the exclusive one went";
    // One "redrawWindow" to the desktop, which hands it to every window.
    const int before = native->updates, otherBefore = otherNative->updates;
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ(native->updates, before + 1);
    EXPECT_EQ(otherNative->updates, otherBefore + 1);
    other->closeWindow();
    window->closeWindow();
}

TEST_F(WindowLife, StyleFlagsFreezeOnceThePlatformWindowExists) {
    Panel window(URect(0, 0, 100, 100), UWindow::kSizable);
    window.setStyleFlags(UWindow::kPanelStyle);
    EXPECT_EQ(window.getStyle(), uint32(UWindow::kPanelStyle));
    window.open();
    // Neither this nor the kSizable call below changes the style of an open window. kMaximize can
    // still be switched, and the platform window is told through "updateStyle".
    window.setStyleFlags(0);
    window.setStyleFlag(UWindow::kSizable, true);
    EXPECT_EQ(window.getStyle(), uint32(UWindow::kPanelStyle));
    window.setStyleFlag(UWindow::kMaximize, true);
    EXPECT_TRUE(window.hasStyle(UWindow::kMaximize));
    EXPECT_EQ(platform.last->log.back(), "updateStyle");
    window.close();
}

TEST_F(WindowLife, ANamedBackgroundColourGoesToThePlatformWindowOnly) {
    UScheme* previous = UScheme::mainScheme;
    auto* scheme = new UScheme;
    scheme->setSkinColor("windowTransparency", UColor(uint32(0x336699)));
    UScheme::mainScheme = scheme;
    Panel window(URect(0, 0, 100, 100));
    window.setBackgroundColorByName("windowTransparency");  // no platform window yet
    ASSERT_TRUE(window.open());
    RecordingPlatformWindow* native = platform.last;
    // Counted after opening, so what the opening itself logged is left out.
    const size_t before = native->log.size();
    // Names are matched with their case, so "WindowTransparency" is as unknown as an empty or null
    // name.
    for (const char* unknown :
         {"nothing", "WindowTransparency", "", static_cast<const char*>(nullptr)})
        window.setBackgroundColorByName(unknown);
    EXPECT_EQ(native->log.size(), before) << "names the scheme does not know change nothing";
    window.setBackgroundColorByName("windowTransparency");
    ASSERT_EQ(native->log.size(), before + 1);
    EXPECT_EQ(native->log.back(), "platformBackground #336699");
    // The window's own background is the scheme's still.
    EXPECT_EQ(window.getBackgroundColor(), &scheme->getBrush(17));
    window.close();
    // The old scheme is put back before the new one is dropped, so the static pointer doesn't
    // refer to a deleted object.
    UScheme::mainScheme = previous;
    scheme->dropReference();
}

TEST_F(WindowLife, AWindowIsNotItsOwnControllerAndTheFocusControllerIsTold) {
    Panel window(URect(0, 0, 100, 100));
    window.setController(controller);
    auto* sub = new RecordingController;
    // Both the controller that gains the focus and the one that loses it are told, each by its own
    // message. Setting null is how it is taken away.
    window.setFocusController(sub);
    EXPECT_EQ(window.getFocusController(), sub);
    EXPECT_EQ(sub->heard, std::vector<std::string>{"SetControllerFocus"});
    window.setFocusController(nullptr);
    EXPECT_EQ(sub->heard.back(), "ResetControllerFocus");
    window.setController(nullptr);
    sub->dropReference();
}

TEST_F(WindowLife, ACopyTakesReferencesOfItsOwn) {
    auto* window = make<Panel>(URect(0, 0, 100, 100));
    // Taken after the window got the controller, so its hold is already counted. The copy must add
    // exactly one more and return it when it goes, or the controller would leak or be freed too
    // early.
    int32 before = controller->getReferenceCount();
    auto* copy = static_cast<UWindow*>(window->clone());
    EXPECT_EQ(controller->getReferenceCount(), before + 1);
    copy->dropReference();
    EXPECT_EQ(controller->getReferenceCount(), before);
    window->dropReference();
}

TEST_F(WindowLife, IWindowForwardsToTheWindow) {
    auto* window = make<Panel>(URect(0, 0, 100, 100));
    // The query adds a reference. askToClose() uses up the one from new, so the window survives
    // until the reference obtained here is dropped at the end.
    IWindow* face = queryInterface<IWindow>(static_cast<CmObject*>(window));
    ASSERT_NE(face, nullptr);
    face->setWindowTitle(u"Named");
    EXPECT_EQ(std::u16string(face->getWindowTitle()), u"Named");
    face->setOpen(true);
    EXPECT_TRUE(window->isOpen());
    EXPECT_TRUE(face->askToClose());
    face->dropReference();
}

}  // namespace
