// The controller's input and busy state, its special folders, clock and
// main-thread test.
#include <sys/stat.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gui/app/dialogfixture.h"
#include "gui/app/uprogressdialog.h"
#include "gui/core/uapplication.h"
#include "gui/views/udesktop.h"
#include "gui/views/ueventhandler.h"
#include "gui/views/uwindow.h"
#include "support/recordingplatformcursor.h"
#include "support/recordingplatformwindow.h"
#include "support/scriptedmodalruns.h"
#include "tests/gui/app/controllerfixture.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Answers are logged before they are given, so the stop that takes a key is itself the last entry.
// Entries read like "hook down" or "under up"; the application's shortcut logs a bare "shortcut".
// Tests clear the log between steps, so that each comparison covers one step.
std::vector<std::string> gAsked;
// The stop of a key's route that takes the key, by name.
std::string gTaker;

// The hooks live on the tests' stacks. The reference calls therefore count nothing and never
// delete, and a test takes its hook off the controller before the hook goes out of scope.
class Hook : public IKeyboardHook {
public:
    Hook(std::string name, bool consumes) : name(std::move(name)), consumes(consumes) {}
    // The out pointer is cleared before the refusal, so that a caller which ignores the result
    // finds null rather than an old value.
    int32 getInterface(const FUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    int32 addReference() override { return 1; }
    int32 dropReference() override { return 1; }
    bool onKeyDown(uint32) override {
        gAsked.push_back(name + " down");
        return consumes;
    }
    bool onKeyUp(uint32) override {
        gAsked.push_back(name + " up");
        return consumes;
    }
    std::string name;
    bool consumes;
};

// A view or a window at one stop of a key's route: tells that it was asked
// and takes the key when told to.
template <class Base>
class Stop : public Base {
public:
    // The arguments after the name go on unchanged to Base, so one template wraps views (rectangle
    // and a null second argument) as well as windows.
    template <class... Args>
    Stop(std::string name, Args&&... args)
        : Base(std::forward<Args>(args)...), name(std::move(name)) {}
    // Neither override calls Base's own key handling, so whether a stop takes a key depends on
    // gTaker alone and not on what a view or window would do with it.
    bool onKeyDown(const UKeyCode&) override { return asked(" down"); }
    bool onKeyUp(const UKeyCode&) override { return asked(" up"); }
    // An empty gTaker matches no stop, because the stops have non-empty names; the key then
    // travels on to the end of the route.
    bool asked(const char* how) {
        gAsked.push_back(name + how);
        return name == gTaker;
    }
    std::string name;
};

// The window type is given per object, so that the same class can stand in the route as the
// document window, the popup or the modal dialog.
class StopWindow : public Stop<UWindow> {
public:
    StopWindow(std::string name, int32 type)
        : Stop<UWindow>(std::move(name), URect(0, 0, 200, 100)), type(type) {}
    int32 getWindowType() const override { return type; }
    int32 type;
};

// The handler has no name member; it goes by the fixed name "handler", both in the log and in the
// comparison with gTaker. Its key arrives by value, not by reference as in Stop, so it cannot
// share that template's overrides.
class StopHandler : public IEventHandler {
public:
    bool onKeyDown(UKeyCode) override { return asked(" down"); }
    bool onKeyUp(UKeyCode) override { return asked(" up"); }
    bool asked(const char* how) {
        gAsked.push_back(std::string("handler") + how);
        return gTaker == "handler";
    }
};

// Makes itself the current application for its own lifetime. The former one is read in the
// initializer, before setApplication replaces it, and is put back by the destructor, so such
// objects have to be destroyed in the reverse order of their making.
class ShortcutApplication : public UApplication {
public:
    ShortcutApplication() : previous(getApplication()) { setApplication(this); }
    ~ShortcutApplication() override { setApplication(previous); }
    // Takes whatever key reaches it. While this application is current, a pressed key that nobody
    // else took is still reported as taken, and "shortcut" in the log shows how far it came.
    bool onKeyShortcut(uint32) override {
        gAsked.push_back("shortcut");
        return true;
    }
    bool setActive(bool active) override {
        activations.push_back(active);
        return active;
    }
    std::vector<bool> activations;

private:
    UApplication* previous;
};

}  // namespace

class UControllerInputTest : public ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        gAsked.clear();
    }
    // The focus goes first, while the controller still exists, so that no view of the finished
    // test stays the desktop's focus view when the next one starts.
    void TearDown() override {
        UDesktop::instance()->setFocusView(UDesktop::noFocus());
        ControllerFixture::TearDown();
    }
};

TEST_F(UControllerInputTest, doubleClickAndDragAreAskedOncePerMouseEvent) {
    controller->setMouseEvent(Point(10, 20), 1);
    platform.doubleClickAnswer = true;
    EXPECT_TRUE(controller->isDoubleClick());
    // The platform now says no, yet the answer stays yes and the count stays at 1: the first
    // answer is kept for the rest of the mouse event.
    platform.doubleClickAnswer = false;
    EXPECT_TRUE(controller->isDoubleClick());
    EXPECT_EQ(platform.count("isDoubleClick"), 1);

    // A "no" to the drag question is not kept, since the mouse may still move. The first call asks
    // and gets false, the second asks again and gets true, and the third repeats that true without
    // asking: three calls, two questions.
    EXPECT_FALSE(controller->detectDrag());
    platform.dragAnswer = true;
    EXPECT_TRUE(controller->detectDrag());
    platform.dragAnswer = false;
    EXPECT_TRUE(controller->detectDrag());
    EXPECT_EQ(platform.count("detectDrag"), 2);

    // A new event asks again.
    controller->setMouseEvent(Point(11, 21), 4);
    // Both platform answers are false by now, so a true here would be one left over from the event
    // before. The count of 2 shows that the question was really put again.
    EXPECT_FALSE(controller->isDoubleClick());
    EXPECT_FALSE(controller->detectDrag());
    EXPECT_EQ(platform.count("isDoubleClick"), 2);
    Point where;
    // The position is both written to the argument and returned, so one call checks h through the
    // result and the next line checks v through the variable.
    EXPECT_EQ(controller->getMouseEventPosition(where).h, 11);
    EXPECT_EQ(where.v, 21);
    EXPECT_EQ(controller->getMouseButtons(), 4);
    EXPECT_EQ(controller->getDragDelay(), 200);
}

// The bits are 1 Shift, 2 Option, 4 Command and 8 Control, but the text puts Command before
// Option. So 2 | 4 gives "Command+Option", which a plain walk from the lowest bit up would get the
// other way round.
TEST_F(UControllerInputTest, modifierTextsNameTheBitsInTheirOrder) {
    const struct {
        int32 bits;
        const char16* text;
    } cases[] = {{0, u""},
                 {1, u"Shift"},
                 {1 | 4, u"Shift+Command"},
                 {2 | 8, u"Option+Control"},
                 {4 | 2, u"Command+Option"},
                 {15, u"Shift+Command+Option+Control"}};
    for (const auto& one : cases)
        EXPECT_EQ(std::u16string(UController::getModifierText(one.bits)), one.text) << one.bits;
}

// Several names share a bit: Ctrl counts as Command (4), Alt as Option (2) and Meta as Control
// (8), so "Ctrl+Alt" is 4 + 2 = 6. Names are found anywhere in the text, with or without a plus
// sign: "AltShift" is 2 + 1 = 3. Lower-case "shift" matches nothing and gives 0, as does a null
// text.
TEST_F(UControllerInputTest, parsingFindsEveryNameCaseSensitively) {
    const struct {
        const char16* text;
        int32 bits;
    } cases[] = {{u"Ctrl+Alt", 6},
                 {u"shift", 0},
                 {u"Shift+Command", 5},
                 {u"Option+Control", 10},
                 {u"Meta", 8},
                 {u"AltShift", 3},
                 {u"Shift+Command+Option+Control", 15}};
    for (const auto& one : cases) EXPECT_EQ(UController::parseModifierText(one.text), one.bits);
    EXPECT_EQ(UController::parseModifierText(nullptr), 0);
}

TEST_F(UControllerInputTest, theLastHookIsAskedFirstAndAConsumingHookKeepsTheKey) {
    ShortcutApplication application;
    Hook first("first", false), second("second", false);
    controller->addKeyboardHook(&first);
    controller->addKeyboardHook(&second);
    EXPECT_TRUE(controller->dispatchKeyDown('a'));
    EXPECT_EQ(gAsked, (std::vector<std::string>{"second down", "first down", "shortcut"}));

    gAsked.clear();
    // The second hook is still asked, because it was added later and comes first; the key then
    // stops at the first hook, so "shortcut" is missing from the log.
    first.consumes = true;
    EXPECT_TRUE(controller->dispatchKeyDown('a'));
    EXPECT_TRUE(controller->dispatchKeyUp('a'));
    EXPECT_EQ(gAsked,
              (std::vector<std::string>{"second down", "first down", "second up", "first up"}));

    gAsked.clear();
    controller->removeKeyboardHook(&second);
    // Removing a hook that is no longer registered must change nothing. The key release that
    // follows shows that the first hook is still in the list and is asked once.
    controller->removeKeyboardHook(&second);
    EXPECT_TRUE(controller->dispatchKeyUp('a'));
    EXPECT_EQ(gAsked, (std::vector<std::string>{"first up"}));
    controller->removeKeyboardHook(&first);
}

// Every stop of the route heard in order, for a key pressed and released:
// the event handler, the hooks, the view under the mouse and its ancestors
// (a modifier key alone only), the focus view, the front modal dialog, popup
// and document window, and last the application's shortcuts (pressed keys
// only). The first stop that takes the key ends the route.
TEST_F(UControllerInputTest, aKeyTravelsTheWholeRouteUntilAStopTakesIt) {
    ShortcutApplication application;
    // The global handler is replaced by a local object, so the former one is kept here and put
    // back at the end, before the local one is destroyed.
    UEventHandler* savedHandler = UEventHandler::getGlobal();
    UEventHandler handlers;
    StopHandler handler;
    handlers.addHandler(&handler);
    UEventHandler::setGlobal(&handlers);
    Hook hook("hook", false);
    controller->addKeyboardHook(&hook);

    // The document window under the mouse holds a group with a view; the
    // focus view is in the modal dialog.
    KestrovanTest::ScriptedModalRuns platformWindows;
    auto* document = new StopWindow("document", UWindow::kDocumentWindow);
    auto* popup = new StopWindow("popup", UWindow::kPopup);
    auto* dialog = new StopWindow("dialog", UWindow::kModalDialog);
    auto* group = new Stop<UView>("group", URect(0, 0, 200, 100), nullptr);
    // This view covers 0..100 by 0..50 of the group, so the mouse move to (10, 10) below falls on
    // it, and its ancestors are the group and then the document window.
    group->addView(new Stop<UView>("under", URect(0, 0, 100, 50), nullptr));
    document->addView(group);
    auto* focus = new Stop<UView>("focus", URect(0, 0, 50, 20), nullptr);
    dialog->addView(focus);
    const std::vector<UWindow*> windows = {document, popup, dialog};
    for (UWindow* window : windows) ASSERT_TRUE(window->open());
    // The event is handed straight to the document window, so the popup and the dialog opened
    // after it do not matter for which view counts as under the mouse.
    document->handleMouseEvent(UWindow::kMouseMove, Point(10, 10), 0, 0);
    UDesktop::instance()->setFocusView(focus);

    // The first key has character 0 and the shift modifier: a modifier key alone, which brings the
    // views under the mouse into the route. The letter passes them by.
    const uint32 shift = UKeyCode(0, 0x38, UKeyCode::kShift).toInt(), letter = 'a';
    // The taken field is the expected answer of the dispatch. With no taker it is true for a
    // press, which the application's shortcut takes, and false for a release, which is not offered
    // there. In the shift routes "document" stands twice: once as the last ancestor of the view
    // under the mouse and once as the front document window. The dialog stands once, although it
    // both holds the focus view and is the front modal dialog.
    const struct {
        uint32 key;
        bool down;
        const char* taker;
        bool taken;
        std::vector<std::string> route;
    } cases[] = {
        {shift,
         true,
         "",
         true,
         {"handler down", "hook down", "under down", "group down", "document down", "focus down",
          "dialog down", "popup down", "document down", "shortcut"}},
        {shift,
         false,
         "",
         false,
         {"handler up", "hook up", "under up", "group up", "document up", "focus up", "dialog up",
          "popup up", "document up"}},
        {letter,
         true,
         "",
         true,
         {"handler down", "hook down", "focus down", "dialog down", "popup down", "document down",
          "shortcut"}},
        {letter,
         false,
         "",
         false,
         {"handler up", "hook up", "focus up", "dialog up", "popup up", "document up"}},
        {letter, true, "handler", true, {"handler down"}},
        {letter, false, "handler", true, {"handler up"}},
        {shift, false, "under", true, {"handler up", "hook up", "under up"}},
        {letter, false, "focus", true, {"handler up", "hook up", "focus up"}},
        {letter,
         false,
         "popup",
         true,
         {"handler up", "hook up", "focus up", "dialog up", "popup up"}},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(std::string(one.down ? "down" : "up") + " " + std::to_string(one.key) +
                     ", taken by " + one.taker);
        gAsked.clear();
        gTaker = one.taker;
        EXPECT_EQ(
            one.down ? controller->dispatchKeyDown(one.key) : controller->dispatchKeyUp(one.key),
            one.taken);
        EXPECT_EQ(gAsked, one.route);
    }

    // SetUp clears the log but not the taker, so it is emptied here; otherwise a stop named
    // "popup" in a later test would take its keys.
    gTaker.clear();
    // The mouse leaves before the windows close, so that the view under the mouse is given up
    // while it still exists.
    document->handleMouseEvent(UWindow::kMouseLeave, Point(0, 0), 0, 0);
    // Closing gives up the windows made with new above, along with their views, so none of these
    // pointers may be used after this loop.
    for (UWindow* window : windows) window->closeWindow();
    controller->removeKeyboardHook(&hook);
    UEventHandler::setGlobal(savedHandler);
}

// A view under the mouse whose handler of a modifier key closes its window
// (which releases the window, the view and its ancestors) ends the walk up
// the views there, on the press and on the release alike; the sanitizer
// builds see any read of what the closing released.
TEST_F(UControllerInputTest, aHandlerUnderTheMouseMayCloseItsWindow) {
    // Static because a local class cannot use the automatic variables of the function around it.
    // The constructor of Closer sets it to false and the destructor to true, so each round of the
    // loop starts afresh.
    static bool released;
    class Closer : public Stop<UView> {
    public:
        Closer() : Stop<UView>("closer", URect(0, 0, 100, 50), nullptr) { released = false; }
        ~Closer() override { released = true; }
        // The argument is worked out before closeAfter runs, so the log entry, which needs the
        // view's name, is made while the view still exists.
        bool onKeyDown(const UKeyCode& key) override { return closeAfter(Stop::onKeyDown(key)); }
        bool onKeyUp(const UKeyCode& key) override { return closeAfter(Stop::onKeyUp(key)); }
        // Once the window is closed this object may be gone. From then on the function uses its
        // parameter alone and touches no member.
        bool closeAfter(bool taken) {
            getWindow()->closeWindow();
            return taken;
        }
    };
    KestrovanTest::ScriptedModalRuns platformWindows;
    const uint32 shift = UKeyCode(0, 0x38, UKeyCode::kShift).toInt();
    for (bool down : {true, false}) {
        SCOPED_TRACE(down ? "pressed" : "released");
        auto* document = new StopWindow("document", UWindow::kDocumentWindow);
        auto* group = new Stop<UView>("group", URect(0, 0, 200, 100), nullptr);
        group->addView(new Closer);
        document->addView(group);
        ASSERT_TRUE(document->open());
        document->handleMouseEvent(UWindow::kMouseMove, Point(10, 10), 0, 0);
        gAsked.clear();
        // No taker is set and no application is installed by this test, so the answer is false for
        // both directions. Had the walk gone on after the closing, "group" and "document" would
        // follow in the log.
        EXPECT_FALSE(down ? controller->dispatchKeyDown(shift) : controller->dispatchKeyUp(shift));
        EXPECT_EQ(gAsked, std::vector<std::string>{down ? "closer down" : "closer up"});
        EXPECT_TRUE(released) << "the view went with its window";
        // The desktop must forget the window as well, or the next mouse or key event would go to a
        // released one.
        EXPECT_EQ(UDesktop::instance()->getMouseWindow(), nullptr);
    }
}

// Tab with no focus view anywhere gives the first view of the front dialog
// that takes the focus the focus.
TEST_F(UControllerInputTest, tabWithoutAFocusViewFocusesTheFirstCandidateOfTheFrontDialog) {
    KestrovanTest::ScriptedModalRuns windows;
    auto* dialog = new StopWindow("dialog", UWindow::kModalDialog);
    auto* label = new UView(URect(10, 10, 60, 30), nullptr);
    auto* first = new UView(URect(10, 40, 60, 60), nullptr);
    auto* second = new UView(URect(10, 70, 60, 90), nullptr);
    // The label comes first in the dialog but does not ask for the focus, so Tab has to pass over
    // it and choose this view.
    first->setWantsFocus(true);
    second->setWantsFocus(true);
    for (UView* view : {label, first, second}) dialog->addView(view);
    ASSERT_TRUE(dialog->open());
    UDesktop::instance()->setFocusView(UDesktop::noFocus());
    // The dialog keeps a focus view of its own besides the desktop's. Both are cleared, and the
    // assertion after this makes sure that Tab really starts from nothing.
    dialog->setFocusView(nullptr);
    ASSERT_EQ(UDesktop::instance()->getFocusView(), nullptr);

    EXPECT_TRUE(controller->dispatchKeyDown(UKeyCode('\t', 2, 0).toInt()));
    EXPECT_EQ(UDesktop::instance()->getFocusView(), first);
    // Now there is a focus view, so the same key moves on from it to the next candidate instead of
    // choosing the first one again.
    EXPECT_TRUE(controller->dispatchKeyDown(UKeyCode('\t', 2, 0).toInt()));
    EXPECT_EQ(UDesktop::instance()->getFocusView(), second);
    dialog->closeWindow();
}

TEST_F(UControllerInputTest, withoutApplicationAnUnconsumedKeyIsNotConsumed) {
    // The same press answers true in the tests that install ShortcutApplication; here nobody is
    // left to take it.
    EXPECT_FALSE(controller->dispatchKeyDown('a'));
    EXPECT_FALSE(controller->dispatchKeyUp('a'));
}

TEST_F(UControllerInputTest, activationTellsTheApplicationAndTheDesktopOfChangesOnly) {
    ShortcutApplication application;
    controller->setApplicationActive(true);
    // The controller counts as active from the start, so setting it active is no change and is not
    // passed on. Of the three calls in this test two are changes, which gives {false, true}.
    EXPECT_TRUE(application.activations.empty());
    controller->setApplicationActive(false);
    EXPECT_FALSE(controller->isApplicationActive());
    EXPECT_FALSE(UDesktop::instance()->isActive());
    controller->setApplicationActive(true);
    EXPECT_EQ(application.activations, (std::vector<bool>{false, true}));
    EXPECT_TRUE(UDesktop::instance()->isActive());

    // The call stores the new word and returns the one before it: 0 at first, then the 1 just
    // stored. The second call also leaves the word at 0 again.
    EXPECT_EQ(controller->exchangeStateWord(1), 0);
    EXPECT_EQ(controller->exchangeStateWord(0), 1);
}

namespace {

// A panel whose controller records what it hears.
class BusyPanel : public UWindow {
public:
    // The window keeps the controller, and the constructor drops its own reference. The listener
    // pointer is thus a borrowed one, good for as long as the window holds its controller.
    BusyPanel() : UWindow(URect(50, 50, 250, 150), "Busy", kPanelStyle) {
        auto* heard = new AnsweringController;
        listener = heard;
        setController(heard);
        heard->dropReference();
    }
    int32 getWindowType() const override { return kPanel; }
    AnsweringController* listener;
};

}  // namespace

TEST_F(UControllerInputTest, aBusyWindowAppearsModalAndClosesAsAWindowDoes) {
    ScopedRecordingWindows windows;
    // Three answers occur in this test: 0 for done, 2 for an object that is null or not a window,
    // and 4 for a call that does not fit the state, such as enabling when nothing is busy or
    // disabling a second time.
    EXPECT_EQ(controller->enableApplication(), 4);
    EXPECT_EQ(controller->disableApplicationWithWindow(nullptr), 2);
    CmObject notAWindow;
    EXPECT_EQ(controller->disableApplicationWithWindow(&notAWindow), 2);

    auto* window = new BusyPanel;
    EXPECT_EQ(controller->disableApplicationWithWindow(window), 0);
    EXPECT_EQ(UController::getBusyWindow(), window);
    ASSERT_NE(windows.last, nullptr);
    EXPECT_TRUE(windows.last->visible) << "on the screen";
    EXPECT_EQ(windows.last->getState(), 1) << "shown with activation: a modal session";
    EXPECT_TRUE(UDesktop::instance()->isWindowInFrontList(window));
    EXPECT_EQ(controller->disableApplicationWithWindow(window), 4);
    EXPECT_EQ(controller->disableApplication(u"Working"), 4);
    // While it is open every idle pass lets the platform dispatch.
    nextPass();
    EXPECT_EQ(platform.count("dispatchPendingEvents"), 1);
    RecordingPlatformWindow* native = windows.last;
    // An extra reference keeps the platform window readable after the busy window has let go of
    // it, which the checks of its state and visibility below depend on.
    native->addReference();
    EXPECT_EQ(controller->enableApplication(), 0);
    EXPECT_EQ(UController::getBusyWindow(), nullptr);
    EXPECT_NE(window->getWindowState() & UWindow::kClosed, 0u);
    EXPECT_EQ(window->listener->count("Before Close"), 1);
    EXPECT_EQ(native->getState(), 2) << "the modal session ended";
    EXPECT_FALSE(native->visible);
    EXPECT_EQ(window->getPlatformWindow(), nullptr);
    EXPECT_FALSE(UDesktop::instance()->isWindowInFrontList(window));
    // Enabling closes the window and drops the references taken for showing it, but not the one
    // from new; the test still has to drop that itself.
    EXPECT_EQ(window->getReferenceCount(), 1) << "the caller's own";
    EXPECT_EQ(controller->enableApplication(), 4);
    native->dropReference();

    window->dropReference();

    // Closed by the user meanwhile, it is enabled all the same.
    window = new BusyPanel;
    EXPECT_EQ(controller->disableApplicationWithWindow(window), 0);
    window->closeWindow();
    // The busy state outlasts the window's closing, so enabling still has something to end and
    // answers 0, not 4.
    EXPECT_EQ(controller->enableApplication(), 0);
    EXPECT_EQ(window->getReferenceCount(), 1);
    window->dropReference();
}

class BusyDialogTest : public DialogFixture {};

TEST_F(BusyDialogTest, disablingOpensTheProgressDialogWhoseCancelClosesItInTheNextIdlePass) {
    EXPECT_EQ(controller->disableApplication(u"Copying"), 0);
    UWindow* busy = UController::getBusyWindow();
    ASSERT_NE(busy, nullptr);
    // The class is checked first with an assertion, because the static_cast after it would not
    // notice a window of another kind.
    ASSERT_TRUE(busy->isOfClass(UProgressDialog::kClassName, true));
    auto* dialog = static_cast<UProgressDialog*>(busy);
    EXPECT_TRUE(dialog->isWindowOpen());
    EXPECT_NE(dialog->getPlatformWindow(), nullptr) << "shown on the screen";
    EXPECT_EQ(std::u16string(dialog->getTitle()), u"Application Disabled");
    String info;
    dialog->getController()->getValue("info")->toString(info);
    EXPECT_EQ(std::u16string(info.chars16()), u"Copying");
    EXPECT_EQ(dialog->getDialogStyle(), UProgressDialog::kIndeterminate);
    EXPECT_EQ(controller->disableApplication(u"Again"), 4);
    // The test takes a reference of its own so that it can look at the dialog after the idle pass
    // has closed it. The count of 1 further down shows that all the others were dropped.
    dialog->addReference();
    // A pass without a cancel must leave the dialog open; this tells the closing below apart from
    // one that any idle pass would cause.
    nextPass();
    EXPECT_EQ(UController::getBusyWindow(), dialog);

    // The user presses "Abort": the next idle pass closes the dialog.
    dialog->getController()->getValue("abort")->setValueAndPerform(1);
    nextPass();
    EXPECT_EQ(UController::getBusyWindow(), nullptr);
    EXPECT_FALSE(dialog->isWindowOpen() && dialog->isOpen());
    EXPECT_NE(dialog->getWindowState() & UWindow::kClosed, 0u);
    EXPECT_EQ(dialog->getReferenceCount(), 1);
    dialog->dropReference();

    // Esc cancels too; without a text the title is the text.
    EXPECT_EQ(controller->disableApplication(nullptr), 0);
    dialog = static_cast<UProgressDialog*>(UController::getBusyWindow());
    ASSERT_NE(dialog, nullptr);
    dialog->getController()->getValue("info")->toString(info);
    EXPECT_EQ(std::u16string(info.chars16()), u"Application Disabled");
    EXPECT_TRUE(press(dialog, 0, UModalDialog::kEscapeKey));
    nextPass();
    EXPECT_EQ(UController::getBusyWindow(), nullptr);
    // The cancel has already ended the busy state in the idle pass, so there is nothing left to
    // enable and the answer is 4.
    EXPECT_EQ(controller->enableApplication(), 4);
}

TEST_F(UControllerInputTest, theModalCountAndTheCursorsGoThroughTheDesktop) {
    EXPECT_FALSE(controller->isModalActive());
    UDesktop::instance()->enterModal(true);
    EXPECT_TRUE(controller->isModalActive());
    UDesktop::instance()->enterModal(false);
    EXPECT_FALSE(controller->isModalActive());

    // The wait cursor is the platform's cursor named "wait".
    KestrovanTest::RecordingCursorPlatform cursors;
    controller->setWaitCursor(true);
    EXPECT_TRUE(controller->isWaitCursor());
    controller->setWaitCursor(false);
    EXPECT_FALSE(controller->isWaitCursor());
    controller->showMouseCursor(false);
    EXPECT_FALSE(UDesktop::instance()->isMouseCursorShown());
    // The cursor is shared through the desktop, so it is shown again for the tests that follow.
    controller->showMouseCursor(true);
}

TEST_F(UControllerInputTest, specialFoldersComeFromTheStoredFoldersAndHome) {
    // Kinds 0 and 12 and kind 2 give no folder here, while 5 to 9 give the home folder and four
    // folders inside it. Kinds 1, 3 and 4 are left to the second loop, as they come from the
    // stored folders.
    const struct {
        int32 kind;
        const char* expected;  // below the temporary folder; null: no folder
    } cases[] = {{0, nullptr},       {12, nullptr},       {2, nullptr},
                 {5, "home"},        {6, "home/Music"},   {7, "home/Documents"},
                 {8, "home/Videos"}, {9, "home/Pictures"}};
    for (const auto& one : cases) {
        SCOPED_TRACE(one.kind);
        // The caller owns the returned path, and the unique_ptr deletes it on each way out of the
        // loop body, the early continue included.
        std::unique_ptr<FNPath> path(controller->getSpecialFolder(one.kind));
        if (!one.expected) {
            EXPECT_EQ(path, nullptr);
            continue;
        }
        ASSERT_NE(path, nullptr);
        std::string posix = posixOf(*path);
        while (posix.size() > 1 && posix.back() == '/') posix.pop_back();
        EXPECT_EQ(posix, folder / one.expected);
        // The path alone is not enough: the folder must also be there on disk after the call.
        EXPECT_TRUE(folder.exists(one.expected));
    }
    // The stored folders come as copies.
    for (int32 kind : {1, 3, 4}) {
        // The pointer deletes what it gets. Were a stored folder itself handed out, the controller
        // would be left with a deleted path.
        std::unique_ptr<FNPath> path(controller->getSpecialFolder(kind));
        ASSERT_NE(path, nullptr) << kind;
        EXPECT_NE(path.get(), folders()[0]);
    }
    String host;
    controller->getHostName(host);
    EXPECT_FALSE(host.isEmpty());
}

TEST_F(UControllerInputTest, theApplicationNameIsTheApplicationObjects) {
    String saved(UApplication::applicationName());
    {
        // The inner block ends the application's life before the name is put back. The name is
        // reached through a static function and outlasts the object, so without the saved copy
        // later tests would see "Renamed Uploader".
        ShortcutApplication application;
        application.setApplicationName(u"Renamed Uploader");
        String name(UController::getApplicationName());
        name.widen(0);
        EXPECT_EQ(std::u16string(name.chars16()), u"Renamed Uploader");
    }
    UApplication::applicationName() = saved;
}

TEST_F(UControllerInputTest, theClockFollowsThePlatformClockInMilliseconds) {
    const uint32 before = uint32(PlatformClock::now() / 1000000u);
    uint32 start = controller->getTicks();
    const uint32 after = uint32(PlatformClock::now() / 1000000u);
    // Comparing unsigned distances instead of the values keeps the check right when the 32-bit
    // clock wraps. With before 0xFFFFFFFE, start 1 and after 3, the distances are 3 and 5, while a
    // plain comparison of start with before would fail.
    EXPECT_LE(start - before, after - before);
    // A time already passed returns at once: a wait of its distance would
    // take 5 s, one taken for a time to come weeks; the rest is room for a
    // loaded machine.
    ClockStopwatch watch;
    controller->sleepUntil(start);
    controller->sleepUntil(start - 5000);
    EXPECT_LT(watch.milliseconds(), 2500.0);

    // The checks above have run by this point; what follows is left out where the clock cannot be
    // scaled.
    SKIP_UNLESS_CLOCK_SCALES();
    // At fifty times the speed the 500 ms wait below takes about 10 ms of real time.
    ClockScale scale(50.0);
    start = controller->getTicks();
    controller->sleepUntil(start + 500);
    // The difference is taken as a signed number, so it holds across a wrap, and a wait that ended
    // too early shows up as less than 500.
    EXPECT_GE(int32(controller->getTicks() - start), 500);
}

TEST_F(UControllerInputTest, onlyTheThreadThatMadeTheControllerIsTheMainThread) {
    EXPECT_TRUE(UController::isMainThread());
    EXPECT_TRUE(controller->isMainThreadCaller());
    // Starts as true, so that a false at the end can come from nothing but the worker. The join
    // orders the worker's write before the read here.
    bool elsewhere = true;
    std::thread worker([&] { elsewhere = UController::isMainThread(); });
    worker.join();
    EXPECT_FALSE(elsewhere);
}
