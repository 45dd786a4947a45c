// The base view of built templates in its windows: opening in a document
// window and moving between kinds, the stored kind, "Always on Top", the
// controller and the focus controller, the sole-content forwarding; the
// window controller's values; and the document window.
#include "gui/app/ubaseview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "components/fmessage.h"
#include "gui/app/udocwindow.h"
#include "gui/app/uwindowcontroller.h"
#include "gui/controls/ucontrol.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/menus/umenu.h"
#include "gui/menus/umenuitem.h"
#include "gui/values/fcontroller.h"
#include "gui/views/udesktop.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "storage/fdefaults.h"
#include "support/recordingplatformmenu.h"
#include "support/recordingplatformwindow.h"

using namespace Kestrovan;
using KestrovanTest::ScopedRecordingWindows;

namespace {

// Keeps the ID of each message it is told, in order of arrival, and answers 0. Tests read the list
// both for content and for order, such as "Windowized" before "Before Open". It is reference
// counted, so whoever creates one with new must drop that reference.
class RecordingController : public FController {
    FCLASS(RecordingController, FController)

public:
    int32 notify(FMessage& message) override {
        // The entry is a string of its own, so it stays readable after the message has gone out of
        // scope.
        heard.emplace_back(message.getID());
        return 0;
    }
    std::vector<std::string> heard;
};

std::u16string title(UView* view) {
    return view->getTitle();
}

// Gives each test an empty defaults pool, recording platform windows, a wizard that knows the
// template "Tools" and a controller. GoogleTest builds a new fixture for each test, so a kind
// stored by one test is not seen by the next.
class BaseViewWindows : public ::testing::Test {
protected:
    void SetUp() override {
        previousPool = FDefaultPool::instance();
        // The pool in use is global. Without this swap, the kinds stored under "Tools" would land
        // in the previous pool and outlive the test.
        FDefaultPool::setInstance(&pool);
        // Creating a document window replaces the override scheme, so the old one is kept here for
        // TearDown.
        previousOverride = UScheme::overrideScheme;
        // The values return in the tests: the name is the window's identifier and the key in the
        // pool, the title becomes the window's title, and the width of 120 enters the centring
        // sum.
        wizard.addDescription(
            "<skin><templates><template name=\"Tools\" title=\"Tool Box\" size=\"0,0,120,60\" "
            "style=\"windowstyle\"/></templates></skin>");
    }
    void TearDown() override {
        controller->dropReference();
        // The fixture's pool is destroyed soon after this, so the global pointer has to leave it
        // first.
        FDefaultPool::setInstance(previousPool);
        UScheme::overrideScheme = previousOverride;
    }
    // The view of the template "Tools" (the caller's reference).
    UBaseView* built() {
        // The view comes with one reference. A test that hands the view to a window leaves that
        // reference with the window; one that takes the view out again has to drop it.
        UView* view = wizard.createView("Tools", controller, nullptr);
        // EXPECT is used because ASSERT returns without a value and does not compile in a function
        // that returns a pointer. A failure therefore still reaches the caller, and a test that
        // must stop on null asserts it itself.
        EXPECT_NE(view, nullptr);
        EXPECT_TRUE(view && view->isExactClass(UBaseView::kClassName));
        return static_cast<UBaseView*>(view);
    }
    // Reads the window kind stored for the view of this name. The -1 set beforehand survives when
    // there is no entry, which tells "never stored" apart from kind 0, the kind without a window.
    int32 storedKind(const char* name) {
        int32 kind = -1;
        pool.getInt(name, "State", &kind);
        return kind;
    }

    // Members are destroyed in reverse order, so the recording platform, declared first, outlasts
    // the wizard and the pool.
    ScopedRecordingWindows platform;
    FDefaultPool pool;
    FDefaultPool* previousPool = nullptr;
    UScheme* previousOverride = nullptr;
    RecordingController* controller = new RecordingController;
    UIWizard wizard;
};

// Follows one view through a full round: built without a window, opened in one, speaking for it as
// sole content, then taken out and owned by the test again.
TEST_F(BaseViewWindows, ABuiltViewOpensItselfInADocumentWindowAndLeavesIt) {
    UBaseView* view = built();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::string(view->getName()), "Tools");
    EXPECT_EQ(view->getController(), controller);
    EXPECT_EQ(view->getWindowStyle(), 0xFDu);

    UWindow* window = view->openWindow(UBaseView::kDocumentKind, false, true, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isExactClass(UDocWindow::kClassName));
    EXPECT_EQ(window->getWindowType(), UWindow::kDocumentWindow);
    EXPECT_TRUE(window->isOpen());
    EXPECT_EQ(view->getOwnWindow(), window);
    EXPECT_EQ(view->getWindowKind(), UBaseView::kDocumentKind);
    EXPECT_EQ(title(window), u"Tool Box");
    EXPECT_EQ(std::string(window->getIdentifier()), "Tools");
    EXPECT_EQ(window->getController(), controller);
    EXPECT_EQ(view->getAttachFlags(), UView::kAttachAll);
    EXPECT_EQ(storedKind("Tools"), UBaseView::kDocumentKind);
    // Told before the window opens.
    auto windowized = std::find(controller->heard.begin(), controller->heard.end(), "Windowized");
    auto opened = std::find(controller->heard.begin(), controller->heard.end(), "Before Open");
    // Vector iterators compare by position, so this checks the order of the two messages. If
    // "Windowized" was never heard, its iterator is the end and the check fails.
    EXPECT_TRUE(windowized < opened);

    // As its window's sole content it speaks for the window.
    view->setTitle(u"Renamed");
    EXPECT_EQ(title(window), u"Renamed");
    // The call is made on the view, but the window moves: its position reads 30, 40 afterwards.
    view->setPosition(UPoint(30, 40));
    UPoint position;
    window->getPosition(position);
    EXPECT_EQ(position.h, 30);
    EXPECT_EQ(position.v, 40);
    EXPECT_EQ(view->toFront(), 1);

    // Kind 0 takes it out again, at the window's place.
    EXPECT_EQ(view->openWindow(UBaseView::kNoWindow, false, false, nullptr), window);
    EXPECT_EQ(view->getParent(), nullptr);
    EXPECT_EQ(view->getFrame().left, 30);
    EXPECT_EQ(view->getFrame().top, 40);
    EXPECT_EQ(view->toFront(), 0);
    // Out of the window, the view is back in the test's hands, so its reference is dropped here.
    view->dropReference();
}

// The counterpart to the sole-content case: with a second child in the window, the view has no
// window of its own, and title, size and limits set on it stay with it.
TEST_F(BaseViewWindows, SharingItsWindowTheViewKeepsItsOwnSizeAndTitle) {
    UBaseView* view = built();
    auto* window = new UDocWindow(URect(0, 0, 300, 300), 0, "Shared");
    window->addView(view);
    window->addView(new UView(URect(0, 200, 10, 210), nullptr));
    EXPECT_EQ(view->getOwnWindow(), nullptr);
    view->setTitle(u"Mine");
    EXPECT_EQ(title(window), u"Shared");
    view->setSize(UPoint(50, 20));
    EXPECT_EQ(view->getWidth(), 50);
    UPoint size;
    window->getSize(size);
    EXPECT_EQ(size.h, 300);
    view->setSizeLimits(URect(1, 2, 3, 4));
    URect limits;
    window->getSizeLimits(limits);
    // The limits set on the view end at 3, so 10000 shows that the window's own limits were left
    // alone.
    EXPECT_EQ(limits.right, 10000);
    window->dropReference();
}

TEST_F(BaseViewWindows, TheStoredKindIsUsedAndAlwaysOnTopSwitchesBetweenPanelAndDocument) {
    // Stored before the view opens, because kStoredKind takes the kind from the pool at that
    // moment.
    pool.setInt("Tools", "State", UBaseView::kPanelKind);
    UBaseView* view = built();
    // A known desktop makes the centring predictable: with 1000 across and a window 120 wide, the
    // left edge is (1000 - 120) / 2 = 440.
    UDesktop::instance()->setDesktopFrame(0, 0, 1000, 800);
    UWindow* panel = view->openWindow(UBaseView::kStoredKind, false, true, nullptr);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getWindowType(), UWindow::kPanel);
    EXPECT_EQ(view->getWindowKind(), UBaseView::kPanelKind);
    // Centred, since no position was set.
    EXPECT_EQ(panel->getFrame().left, (1000 - 120) / 2);

    auto* menu = new UMenu;
    FMessage contextMenu("ContextMenu");
    // The menu is lent to the message, so the test still holds its reference and drops it after
    // reading the item.
    contextMenu.setObject("Menu", menu, FMessage::kBorrow);
    EXPECT_EQ(view->handleMessage(contextMenu), 2);
    UMenuItem* item = menu->findItemByTag(UBaseView::kAlwaysOnTopTag);
    ASSERT_NE(item, nullptr);
    // The check mark reflects the present state: the view sits in a panel, so the entry is on.
    EXPECT_TRUE(item->hasFlag(UMenuItem::kChecked));
    EXPECT_EQ(std::u16string(item->getTitle()), u"Always on Top");
    menu->dropReference();

    FMessage select("MenuSelect");
    select.setInt("Tag", UBaseView::kAlwaysOnTopTag);
    // Choosing the entry moves the view from the panel to a document window. The window has to be
    // fetched again from the view, since the old pointer no longer stands for its window.
    EXPECT_EQ(view->handleMessage(select), 1);
    UWindow* document = view->getOwnWindow();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->getWindowType(), UWindow::kDocumentWindow);
    // The switch also updates the pool, so a later opening with kStoredKind would give a document
    // window.
    EXPECT_EQ(storedKind("Tools"), UBaseView::kDocumentKind);
    EXPECT_TRUE(document->getWindowState() & UWindow::kPlaced);

    // The same message sent again switches back, as the entry is a toggle and carries no target
    // kind.
    EXPECT_EQ(view->handleMessage(select), 1);
    ASSERT_NE(view->getOwnWindow(), nullptr);
    EXPECT_EQ(view->getOwnWindow()->getWindowType(), UWindow::kPanel);
    FMessage otherTag("MenuSelect");
    // A tag other than the entry's own is answered with 0, which leaves it to others.
    otherTag.setInt("Tag", 5);
    EXPECT_EQ(view->handleMessage(otherTag), 0);
    view->getOwnWindow()->closeWindow();
    // The desktop is one shared instance, so the frame set above must not remain for later tests.
    UDesktop::instance()->setDesktopFrame(0, 0, 0, 0);
}

TEST_F(BaseViewWindows, AlwaysOnTopIsOfferedOnlyForTheStoredKind) {
    UBaseView* view = built();
    // The kind is named outright here. The window is the same as one opened through kStoredKind
    // with a stored document kind, yet the view then adds no entry and answers 0.
    UWindow* window = view->openWindow(UBaseView::kDocumentKind, false, true, nullptr);
    ASSERT_NE(window, nullptr);
    auto* menu = new UMenu;
    FMessage contextMenu("ContextMenu");
    contextMenu.setObject("Menu", menu, FMessage::kBorrow);
    EXPECT_EQ(view->handleMessage(contextMenu), 0);
    EXPECT_EQ(menu->getItemCount(), 0);
    menu->dropReference();
    window->closeWindow();
}

TEST_F(BaseViewWindows, KindsThatCannotOpenChangeNothing) {
    UBaseView* view = built();
    EXPECT_EQ(view->openWindow(UBaseView::kNoWindow, false, false, nullptr), nullptr);
    EXPECT_EQ(view->openWindow(6, false, true, nullptr), nullptr);
    EXPECT_EQ(view->openWindow(7, false, true, nullptr), nullptr);
    // None of the three refused calls wrote to the pool: -1 means there is still no entry.
    EXPECT_EQ(storedKind("Tools"), -1);
    UWindow* window = view->openWindow(UBaseView::kDocumentKind, false, true, nullptr);
    ASSERT_NE(window, nullptr);
    // A window the view is in can only give way to a document or a panel.
    EXPECT_EQ(view->openWindow(UBaseView::kDialogKind, false, true, nullptr), nullptr);
    EXPECT_EQ(view->getOwnWindow(), window);
    EXPECT_TRUE(window->isOpen());
    window->closeWindow();
}

TEST_F(BaseViewWindows, ThePanelPopupAndDialogKindsOpenTheirWindows) {
    // Class and type are checked separately because the type alone is not enough: a modeless
    // dialog has the same type as a document window.
    const struct {
        int32 kind;
        const char* windowClass;
        int32 windowType;
    } cases[] = {
        {UBaseView::kPanelKind, "UPanel", UWindow::kPanel},
        {UBaseView::kPopupKind, "UPopupWindow", UWindow::kPopup},
        {UBaseView::kDialogKind, "UDialog", UWindow::kDocumentWindow},  // modeless
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.windowClass);
        // Each round needs a fresh view, since closing the window at the end of the round gives up
        // the previous one. The pool stays, so the stored kind has to be overwritten each time.
        UBaseView* view = built();
        UWindow* window = view->openWindow(c.kind, false, true, nullptr);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isExactClass(c.windowClass));
        EXPECT_EQ(window->getWindowType(), c.windowType);
        EXPECT_TRUE(window->isOpen());
        EXPECT_EQ(view->getOwnWindow(), window);
        EXPECT_EQ(view->getWindowKind(), c.kind);
        EXPECT_EQ(storedKind("Tools"), c.kind);
        EXPECT_EQ(title(window), u"Tool Box");
        EXPECT_EQ(window->getController(), controller);
        window->closeWindow();
    }
}

// The nesting is window, view, inner, control. A title request from the control climbs until it
// meets a base view that owns its window.
TEST_F(BaseViewWindows, AControlRebuildsTheTitleOfTheWindowItsBaseViewOwns) {
    UBaseView* view = built();
    auto* inner = new UBaseView(URect(0, 0, 100, 40), 0, u"Inner");
    auto* control = new UControl(URect(0, 0, 20, 20), u"", nullptr, 0);
    inner->addView(control);
    view->addView(inner);
    auto* window = new UDocWindow(URect(0, 0, 300, 300), 0, "Shared");
    window->setTitle(u"Shared");
    window->addView(view);
    auto* other = new UView(URect(0, 200, 10, 210), nullptr);
    window->addView(other);

    // Sharing its window the view owns no title: nothing changes.
    view->setTitle(u"Renamed");
    control->updateWindowTitle();
    EXPECT_EQ(title(window), u"Shared");

    // Alone in it, the view's title becomes the window's; the inner base
    // view, which owns no window, passes the request on.
    window->removeView(other);
    // Removing a child hands its reference back to the test.
    other->dropReference();
    ASSERT_EQ(view->getOwnWindow(), window);
    // Becoming the sole child does not itself change the title; the window takes "Renamed" when
    // the control asks for it.
    EXPECT_EQ(title(window), u"Shared");
    control->updateWindowTitle();
    EXPECT_EQ(title(window), u"Renamed");
    EXPECT_EQ(title(inner), u"Inner");
    window->dropReference();
}

// A view that is a controller too.
class ControllerView : public UView, public IController {
public:
    int32 getInterface(const FUID& iid, void** obj) override {
        if (iid == IController::iid) {
            // The caller receives a reference with the pointer and has to drop it. The cast picks
            // the IController part of the object, whose address can differ from that of the view
            // part.
            addReference();
            *obj = static_cast<IController*>(this);
            return kResultOk;
        }
        return UView::getInterface(iid, obj);
    }
    // Both bases lead to the one count kept by UView, so the object's lifetime is the same
    // whichever pointer holds it.
    int32 addReference() override { return UView::addReference(); }
    int32 dropReference() override { return UView::dropReference(); }
    int32 notify(FMessage&) override { return 0; }
    UValue* getValue(const char*) override { return nullptr; }
};

// A window asked to close lets the base view that is its only child close
// it; beside another child the window closes itself.
TEST(UBaseViewWindows, AWindowAskedToCloseLetsItsOnlyBaseViewCloseIt) {
    class ClosingView : public UBaseView {
    public:
        ClosingView() : UBaseView(URect(0, 0, 50, 50), 0, u"closing") {}
        void closeWindow() override {
            asked++;
            // The count is only an addition: without this call the window would stay open in the
            // round where the view is alone.
            UBaseView::closeWindow();
        }
        int asked = 0;
    };
    ScopedRecordingWindows platform;
    for (bool alone : {true, false}) {
        auto* window = new UWindow(URect(0, 0, 100, 100), "window", UWindow::kPanelStyle);
        auto* view = new ClosingView;
        window->addView(view);
        if (!alone)
            window->addView(new UView(URect(60, 0, 90, 30), "beside"));
        ASSERT_TRUE(window->open());
        window->addReference();  // the closing drops the window's own
        // Keeps the view alive past the closing, so that its count can still be read.
        view->addReference();
        EXPECT_TRUE(window->requestClose());
        EXPECT_EQ(view->asked, alone ? 1 : 0) << alone;
        EXPECT_FALSE(window->isOpen()) << alone;
        view->dropReference();
        window->dropReference();
    }
}

TEST(UBaseViewControllers, AViewIsNeverKeptAsController) {
    UBaseView view(URect(0, 0, 10, 10), 0, u"");
    auto* other = new ControllerView;
    view.setController(other);
    // The object offers a proper controller interface but is a view as well, so it is refused and
    // the controller stays null.
    EXPECT_EQ(view.getController(), nullptr);
    auto* controller = new RecordingController;
    view.setController(controller);
    EXPECT_EQ(view.getController(), controller);
    // An exact base view takes its controller's class name.
    EXPECT_EQ(std::string(view.getName()), "RecordingController");
    // Cleared first so that the view, which lives until the end of the test, does not keep a
    // controller the test has let go.
    view.setController(nullptr);
    controller->dropReference();
    other->dropReference();
}

TEST(UBaseViewControllers, TheInnermostTrackingViewGivesTheWindowItsFocusController) {
    auto* window = new UDocWindow(URect(0, 0, 200, 200), 0, "");
    auto* outer = new UBaseView(URect(0, 0, 200, 200), 0, u"");
    auto* inner = new UBaseView(URect(10, 10, 60, 60), 0, u"");
    auto* outerController = new RecordingController;
    auto* innerController = new RecordingController;
    outer->setController(outerController);
    inner->setController(innerController);
    outer->trackFocusController();
    inner->trackFocusController();
    outer->addView(inner);
    window->addView(outer);
    window->attachHeadless();

    // The point 20, 20 lies inside the inner view's frame of 10 to 60, while 150, 150 lies only in
    // the outer one. Both presses enter through the outer view, and the innermost tracking view
    // under the point decides.
    outer->onMouseDown(Point(20, 20));
    EXPECT_EQ(window->getFocusController(), innerController);
    outer->onMouseDown(Point(150, 150));
    EXPECT_EQ(window->getFocusController(), outerController);
    EXPECT_EQ(inner->activateFocusController(), 1);
    EXPECT_EQ(window->getFocusController(), innerController);
    // Taken out, the inner view gives the focus controller up.
    outer->removeView(inner);
    // The focus controller becomes null rather than falling back to the outer view's controller.
    EXPECT_EQ(window->getFocusController(), nullptr);
    inner->dropReference();

    window->closeWindow();
    outerController->dropReference();
    innerController->dropReference();
}

TEST(UBaseViewControllers, MessagesOfAViewSharingItsWindowGoToItsController) {
    auto* window = new UDocWindow(URect(0, 0, 200, 200), 0, "");
    auto* view = new UBaseView(URect(0, 0, 20, 20), 0, u"");
    auto* controller = new RecordingController;
    view->setController(controller);
    window->addView(view);
    // The second child keeps the view from owning the window, which is the condition under test.
    window->addView(new UView(URect(50, 50, 60, 60), nullptr));
    FMessage message("Something");
    view->handleMessage(message);
    EXPECT_EQ(controller->heard, std::vector<std::string>{"Something"});
    view->setEnterTarget("pane");
    // The enter target set on the view reaches the window when this message is handled, and the
    // answer 1 marks it as handled.
    FMessage activePane("SetActivePane");
    EXPECT_EQ(view->handleMessage(activePane), 1);
    EXPECT_EQ(std::string(window->getEnterTarget().chars8()), "pane");
    window->dropReference();
    controller->dropReference();
}

TEST(UDocWindows, AnEmptyFrameBecomesTheDefaultFrameAndTheMainSchemeTheOverride) {
    auto* main = new UScheme;
    auto* other = new UScheme;
    UScheme* previousMain = UScheme::mainScheme;
    UScheme* previousOverride = UScheme::overrideScheme;
    UScheme::mainScheme = main;
    struct Case {
        URect frame;
        Rect expected;
    };
    // A frame counts as empty when one side is zero: the second case is 190 high but has no width,
    // and still gets the default. The third is kept as given.
    for (const Case& c : {Case{URect(0, 0, 0, 0), Rect(50, 50, 500, 400)},
                          Case{URect(10, 10, 10, 200), Rect(50, 50, 500, 400)},
                          Case{URect(5, 6, 105, 206), Rect(5, 6, 105, 206)}}) {
        // Set anew in each round, so that finding the main scheme afterwards is the work of this
        // round's constructor.
        UScheme::overrideScheme = other;
        UDocWindow window(c.frame, 0, "Doc");
        EXPECT_TRUE(window.getFrame().isEqual(c.expected));
        EXPECT_EQ(UScheme::overrideScheme, main);
        EXPECT_EQ(window.getWindowType(), UWindow::kDocumentWindow);
        auto* copy = static_cast<UWindow*>(window.clone());
        EXPECT_TRUE(copy->isExactClass(UDocWindow::kClassName));
        EXPECT_TRUE(copy->getFrame().isEqual(c.expected));
        EXPECT_EQ(title(copy), u"Doc");
        // The window itself lives on the stack, but its clone carries a reference that must be
        // dropped.
        copy->dropReference();
    }
    // The globals are restored before the schemes are dropped, so they do not point at released
    // objects.
    UScheme::mainScheme = previousMain;
    UScheme::overrideScheme = previousOverride;
    main->dropReference();
    other->dropReference();
}

TEST(UWindowControllers, TheFiveValuesDriveTheOwnersWindow) {
    ScopedRecordingWindows platform;
    FDefaultPool pool;
    FDefaultPool* previousPool = FDefaultPool::instance();
    // This test does not use the fixture, so it swaps the pool itself and must swap it back before
    // the local one ends.
    FDefaultPool::setInstance(&pool);
    auto* owner = new RecordingController;
    auto* windows = new UWindowController;
    EXPECT_EQ(windows->getWindow(), nullptr);
    windows->setOwner(owner);
    auto* window = new UDocWindow(URect(0, 0, 100, 100), UWindow::kMaximize, "Owned");
    // The window controller and the window are linked through the shared owner: the lookup gives
    // null before an owner is set, and this window once it has that controller and is open.
    window->setController(owner);
    ASSERT_TRUE(window->open());
    EXPECT_EQ(windows->getWindow(), window);

    for (const char* name :
         {"window.minimize", "window.maximize", "window.close", "window.title", "window.opacity"})
        EXPECT_NE(windows->getValue(name), nullptr) << name;
    EXPECT_EQ(windows->getValue("window.other"), nullptr);

    // No minimise button: the value goes back to 0.
    UValue* minimize = windows->getValue("window.minimize");
    minimize->setValueAndPerform(1);
    // The window was created with kMaximize alone, so minimising is refused and the value is
    // corrected to match the window.
    EXPECT_EQ(minimize->getValue(), 0);
    EXPECT_FALSE(window->isMinimized());
    UValue* maximize = windows->getValue("window.maximize");
    maximize->setValueAndPerform(1);
    EXPECT_TRUE(window->isMaximized());

    FMessage retitled("MsgWindowTitle");
    window->setTitle(u"New Title");
    // The title value is brought up to date by this message, so it is sent after the title has
    // changed.
    EXPECT_EQ(windows->notify(retitled), 1);
    String text;
    windows->getValue("window.title")->toString(text);
    EXPECT_EQ(std::u16string(text.chars16()), u"New Title");

    auto* copy = static_cast<UWindowController*>(windows->clone());
    // The clone shares the value objects instead of copying them: both controllers return the same
    // pointer.
    EXPECT_EQ(copy->getValue("window.maximize"), maximize);
    EXPECT_EQ(copy->getOwner(), owner);
    copy->dropReference();

    window->closeWindow();
    windows->dropReference();
    owner->dropReference();
    FDefaultPool::setInstance(previousPool);
}

}  // namespace

namespace {

// A view that answers every message with a fixed answer and counts them.
class AnsweringView : public UView {
public:
    AnsweringView(const URect& frame, int32 answer) : UView(frame, nullptr), answer(answer) {}
    int32 handleMessage(FMessage& message) override {
        // The fixed answer goes to all messages, but only context menu requests are counted, so
        // other traffic in the window does not disturb the totals.
        if (message.isMessage("ContextMenu"))
            asked++;
        return answer;
    }
    int32 answer;
    int asked = 0;
};

TEST_F(BaseViewWindows, AContextMenuCollectsFromTheViewAndItsAncestors) {
    auto previousMenus = PlatformMenus::factory;
    RecordingPlatformMenu::Script menus;
    // The recorder holds a pointer to the local script, so it has to be released before the test
    // ends.
    RecordingPlatformMenu::use(&menus);
    EXPECT_EQ(UBaseView::showContextMenu(nullptr, false), 0);

    // The entry is offered to a view opened through kStoredKind, so the kind is put in the pool
    // instead of being passed directly.
    pool.setInt("Tools", "State", UBaseView::kDocumentKind);
    UBaseView* view = built();
    auto* inner = new AnsweringView(URect(0, 0, 10, 10), 0);
    view->addView(inner);
    UWindow* window = view->openWindow(UBaseView::kStoredKind, false, true, nullptr);
    ASSERT_NE(window, nullptr);
    // The inner view adds nothing and passes on; the base view offers its
    // entry, so a menu is shown.
    EXPECT_EQ(UBaseView::showContextMenu(inner, false), 1);
    EXPECT_EQ(inner->asked, 1);
    // rfind from position 0 tests for a prefix, so this counts the log lines that begin with
    // "popup".
    EXPECT_EQ(std::count_if(menus.log.begin(), menus.log.end(),
                            [](const std::string& line) { return line.rfind("popup", 0) == 0; }),
              1);

    // A view that answers -1 wants no menu at all.
    inner->answer = -1;
    // The -1 ends the collecting at once, although the base view above would have added its entry;
    // the request did reach the inner view, as its count of 2 shows.
    EXPECT_EQ(UBaseView::showContextMenu(inner, false), 0);
    EXPECT_EQ(inner->asked, 2);
    window->closeWindow();

    auto* plain = new AnsweringView(URect(0, 0, 10, 10), 0);
    // With no ancestor to add an entry the menu stays empty, and none is shown.
    EXPECT_EQ(UBaseView::showContextMenu(plain, false), 0);
    auto* menu = new UMenu;
    // A view outside a window cannot show a menu, and neither call takes over the menu, so the
    // test still drops it.
    EXPECT_EQ(UBaseView::popupMenu(menu, plain), 0);
    EXPECT_EQ(UBaseView::popupMenu(nullptr, plain), 0);
    menu->dropReference();
    plain->dropReference();
    RecordingPlatformMenu::use(nullptr);
    // The saved factory is put back last, so it is the one that remains for later tests.
    PlatformMenus::factory = previousMenus;
}

}  // namespace
