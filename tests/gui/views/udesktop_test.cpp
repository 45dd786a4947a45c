// The desktop as the root window: the window order and what opening,
// closing and the idle pass do to it, the broadcast, closing all windows,
// the searches, the application's focus with its messages, activation,
// tracking, idle views, the value under the mouse, drops, its interfaces and
// its life.
#include "gui/views/udesktop.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/classfactory.h"
#include "base/istring.h"
#include "components/fmessage.h"
#include "containers/cmdlinkedlist.h"
#include "containers/cmstack.h"
#include "containers/cmstring.h"
#include "containers/iptr.h"
#include "gui/values/fcontroller.h"
#include "gui/values/ivalue.h"
#include "gui/values/ustddatapackage.h"
#include "gui/values/ustringvalue.h"
#include "gui/values/uvalueguard.h"
#include "gui/views/ucursor.h"
#include "gui/views/udragpack.h"
#include "storage/fnpath.h"
#include "support/recordingapplication.h"
#include "support/recordingplatformcursor.h"
#include "support/scopeddesktop.h"
#include "support/scriptedeventhandler.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

using Log = std::vector<std::string>;

// A window that logs what the desktop tells it.
class ProbeWindow : public UWindow {
public:
    // Keeps a reference to the log, not a copy, so the log must outlive the window.
    ProbeWindow(const char* name, int32 type, Log& log)
        : UWindow(URect(0, 0, 200, 100), name), name(name), type(type), log(log) {}
    // The line tells a destroyed window from one that has only left the desktop's order:
    // windowClosed() leaves it out, closeAllWindows() brings it about.
    ~ProbeWindow() override { log.push_back(name + " gone"); }
    int32 getWindowType() const override { return type; }
    void onFocus() override { log.push_back(name + " focus"); }
    void onLooseFocus() override { log.push_back(name + " loose"); }
    void onMouseExitLogged() { log.push_back(name + " exit"); }
    // Logs "exit", a different word from the "leave" of handleMouseEvent(), so a test that expects
    // just one of them fails when both are called.
    bool onMouseExit(const Point&) override {
        onMouseExitLogged();
        return true;
    }
    bool handleMouseEvent(int32 kind, const Point& where, int16 buttons, int32 modifiers) override {
        if (kind == kMouseLeave)
            log.push_back(name + " leave");
        return UWindow::handleMouseEvent(kind, where, buttons, modifiers);
    }
    // Logs before the base class acts, so whatever the base call sets off comes later in the log
    // than "front".
    void toFront() override {
        log.push_back(name + " front");
        UWindow::toFront();
    }
    // A model comparison is answered by pointer and not logged, so the searches leave no trace in
    // the log. Two null pointers compare equal. Any other message is logged and answered with 1.
    int32 handleMessage(FMessage& message) override {
        if (message.isMessage("ModelCompare"))
            return message.getObject("Model") == model ? 1 : 0;
        std::string line = name + " " + message.getID();
        // The view's title is only tested for being there, so a titled view adds " view" whatever
        // its name. The cast requires that an object sent as "View" really is a UView.
        if (CmObject* view = message.getObject("View"))
            line += " " + std::string(static_cast<UView*>(view)->getTitle() ? "view" : "");
        log.push_back(line);
        // Runs after the line is logged, so what the hook does to other windows shows up behind
        // this window's own entry.
        if (onMessage)
            onMessage(message);
        return 1;
    }
    // Without a mouse it returns false and leaves the point as it was. A test sets both hasMouse
    // and mouse to place it.
    bool getMousePosition(UPoint& point) override {
        if (!hasMouse)
            return false;
        point = mouse;
        return true;
    }
    std::string name;
    int32 type;
    Log& log;
    std::function<void(FMessage&)> onMessage;
    CmObject* model = nullptr;
    bool hasMouse = false;
    UPoint mouse;
};

// A view that logs its focus and idle calls.
class ProbeView : public UView {
public:
    ProbeView(const char* name, Log& log, const URect& frame = URect(10, 10, 60, 30))
        : UView(frame, name), name(name), log(log) {
        setWantsFocus(true);
    }
    void onFocus() override { log.push_back(name + " onFocus"); }
    void onLooseFocus() override { log.push_back(name + " onLooseFocus"); }
    // Logs first and then runs the hook, which may change the desktop's idle views in the middle
    // of a pass.
    void onIdle() override {
        log.push_back(name + " idle");
        if (whenIdle)
            whenIdle();
    }
    std::string name;
    Log& log;
    std::function<void()> whenIdle;
};

// Each test gets a fresh log and a fresh desktop. The tests act on the desktop, then compare
// take() with the calls they expect and order() with the window order.
class DesktopTest : public ::testing::Test {
protected:
    // A new window of the desktop's order; the desktop releases it at the
    // end when it is still there.
    ProbeWindow* add(const char* name, int32 type = UWindow::kDocumentWindow) {
        auto* window = new ProbeWindow(name, type, log);
        desktop->addWindow(window);
        return window;
    }
    // Joins the names from front to back: adding a, then panel p, then b gives "bpa". The cast
    // holds only while every window in the order is a ProbeWindow.
    std::string order() {
        std::string names;
        for (UWindow* window : desktop->getWindows())
            names += static_cast<ProbeWindow*>(window)->name;
        return names;
    }
    // Hands over the entries so far and leaves the log empty, so the next check sees only what
    // happened since. A bare take() throws away the noise of the setup.
    Log take() {
        Log taken;
        taken.swap(log);
        return taken;
    }

    // Must stay declared before the desktop. Members are destroyed in reverse order, so the
    // desktop releases its windows first and their "gone" lines still find a living log.
    Log log;
    ScopedDesktop desktop;
};

}  // namespace

TEST_F(DesktopTest, ADocumentWindowOpensInFrontAndTakesTheFocusOfTheFrontDocument) {
    ProbeWindow* a = add("a");
    ProbeWindow* p = add("p", UWindow::kPanel);
    EXPECT_TRUE(take().empty());  // a panel takes nothing from the document
    ProbeWindow* b = add("b");
    // Only the document that was in front hears of the change. Opening b calls neither its
    // onFocus() nor its toFront().
    EXPECT_EQ(take(), Log{"a loose"});
    EXPECT_EQ(order(), "bpa");
    EXPECT_EQ(desktop->findWindowByType(UWindow::kDocumentWindow), b);
    EXPECT_EQ(desktop->getFrontDocumentWindow(), b->asIWindow());
    EXPECT_EQ(desktop->getFrontPanelWindow(), p->asIWindow());
    EXPECT_TRUE(desktop->isFrontWindowOfType(b));
    EXPECT_FALSE(desktop->isFrontWindowOfType(a));

    desktop->addWindow(b);  // reported twice: still once in the order
    // Goes from "bpa" to "pab". A second entry left by the repeated addWindow() would show as
    // another b.
    desktop->sendWindowToBack(b);
    EXPECT_EQ(order(), "pab");
    desktop->bringWindowToFront(a);
    EXPECT_EQ(order(), "apb");
    // Null is ignored by both calls, and the order stays as it was.
    desktop->addWindow(nullptr);
    desktop->bringWindowToFront(nullptr);
    EXPECT_EQ(order(), "apb");
    EXPECT_TRUE(desktop->isWindowInFrontList(p));
    EXPECT_FALSE(desktop->isWindowInFrontList(nullptr));
}

TEST_F(DesktopTest, AClosedFrontDocumentBringsTheNextToFrontAtTheNextIdlePass) {
    add("a");
    ProbeWindow* b = add("b");
    desktop->setMouseWindow(b);
    desktop->setTrackingWindow(b);
    take();
    // Takes b out of the order without destroying it: the log has "b loose" but no "b gone". The
    // desktop also forgets b as mouse and tracking window, so neither pointer is left dangling.
    EXPECT_TRUE(desktop->windowClosed(b));
    EXPECT_EQ(take(), Log{"b loose"});
    EXPECT_EQ(order(), "a");
    EXPECT_TRUE(desktop->getWindowState() & UDesktop::kDocumentWindowClosed);
    EXPECT_EQ(desktop->getMouseWindow(), nullptr);
    EXPECT_EQ(desktop->getTrackingWindow(), nullptr);
    // The close only sets the flag. The idle pass does the work, bringing a to front and giving it
    // the focus, and then clears the flag, so the second pass finds nothing to do.
    desktop->onIdle();
    EXPECT_EQ(take(), (Log{"a front", "a focus"}));
    EXPECT_FALSE(desktop->getWindowState() & UDesktop::kDocumentWindowClosed);
    desktop->onIdle();
    EXPECT_TRUE(take().empty());

    // While a modal window runs the flag goes without a bring to front.
    ProbeWindow* c = add("c");
    // Closed before the modal state begins, so the flag is already set when the idle pass runs
    // under the modal window.
    desktop->windowClosed(c);
    desktop->enterModal(true);
    EXPECT_TRUE(desktop->isRunningModal());
    take();
    desktop->onIdle();
    EXPECT_TRUE(take().empty());
    EXPECT_FALSE(desktop->getWindowState() & UDesktop::kDocumentWindowClosed);
    desktop->enterModal(false);
    // Closed windows are no longer in the order, so the desktop won't release them and the test
    // has to.
    b->dropReference();
    c->dropReference();
}

TEST_F(DesktopTest, ABroadcastSkipsWindowsClosedByAnEarlierReceiver) {
    ProbeWindow* c = add("c");
    ProbeWindow* b = add("b");
    ProbeWindow* a = add("a");
    ProbeWindow* d = nullptr;
    // The order is "abc" here, so a is told first and changes the order while the broadcast is
    // still running.
    a->onMessage = [&](FMessage&) {
        desktop->windowClosed(b);
        d = add("d");  // opened meanwhile: not told
    };
    take();
    FMessage hello("Hello");
    EXPECT_EQ(desktop->handleMessage(hello), 1);
    // The two "loose" lines stand between the greetings because they come from inside a's handler:
    // b loses out when it is closed, a when d opens in front of it. No "b Hello" and no "d Hello"
    // may appear.
    EXPECT_EQ(take(), (Log{"a Hello", "b loose", "a loose", "c Hello"}));
    EXPECT_EQ(order(), "dac");
    (void)c, (void)d;
    b->dropReference();
}

TEST_F(DesktopTest, CloseAllWindowsAsksEveryWindowBeforeClosingAny) {
    // A controller that answers the close request with -1, which counts as a refusal, and
    // everything else with 0.
    struct Refusing : FController {
        int32 notify(FMessage& message) override {
            return message.isMessage("MsgCloseRequest") ? -1 : 0;
        }
    };
    add("a");
    ProbeWindow* b = add("b");
    auto* refusing = new Refusing;
    b->setController(refusing);
    // The window keeps its own reference to the controller, so the test gives up the one from new.
    refusing->dropReference();
    take();

    // One refusal stops the whole operation. Window a has no objection, yet it stays open too, and
    // the closing flag is taken back.
    EXPECT_FALSE(desktop->closeAllWindows());
    EXPECT_FALSE(desktop->isClosingAllWindows());
    EXPECT_EQ(order(), "ba");
    EXPECT_TRUE(take().empty());

    // Without the controller nobody refuses, so the same call now closes both windows, front to
    // back.
    b->setController(nullptr);
    EXPECT_TRUE(desktop->closeAllWindows());
    EXPECT_EQ(order(), "");
    EXPECT_TRUE(desktop->isClosingAllWindows());  // stays: the quit reads it
    EXPECT_EQ(take(), (Log{"b gone", "a gone"}));
}

TEST_F(DesktopTest, ClosingTheWindowsOfAClassStopsAfterAThousand) {
    // One window more than the limit. With the plain window added below, 1002 windows match the
    // class.
    for (int i = 0; i < UDesktop::kMaxClassCloses + 1; i++) add("w");
    auto* other = new UWindow(URect(0, 0, 10, 10));
    desktop->addWindow(other);
    // False means that no window of the class was found.
    EXPECT_FALSE(desktop->closeWindowsOfClass("UDialog"));
    // The limit ends the loop after 1000 closes, and the result is still true although matching
    // windows remain. ProbeWindow doesn't override isOfClass(), so it counts as a UWindow here.
    EXPECT_TRUE(desktop->closeWindowsOfClass(UWindow::kClassName));
    // Two are left of the 1002 that matched.
    EXPECT_EQ(desktop->getWindows().size(), 2u);
}

TEST_F(DesktopTest, SearchesFindWindowsByTitleControllerClassAndModel) {
    ProbeWindow* a = add("Alpha");
    ProbeWindow* b = add("alpha");
    auto* controller = new FController;
    a->setController(controller);
    controller->dropReference();
    UStringValue model;
    // The window keeps only the bare pointer and compares it, so the model may live on the test's
    // stack.
    a->model = &model;

    // The titles differ only in case, and "alpha" is in front. A search that ignored case would
    // return b here. The whole title must match too, so "Alp" finds nothing.
    EXPECT_EQ(desktop->findWindowByTitle(ConstString(u"Alpha")), a);
    EXPECT_EQ(desktop->findWindowByTitle(ConstString(u"alpha")), b);
    EXPECT_EQ(desktop->findWindowByTitle(ConstString(u"Alp")), nullptr);
    EXPECT_EQ(desktop->findWindowByController(controller), a);
    EXPECT_EQ(desktop->findWindowByControllerId(FController::kClassName), a);
    // A null id finds b, the front window, which has no controller.
    EXPECT_EQ(desktop->findWindowByControllerId(nullptr), b);
    // Window b is in front and of the right class but answers 0 to the model comparison, so the
    // search goes on to a.
    EXPECT_EQ(desktop->findWindowByModel(UWindow::kClassName, &model), a);
    EXPECT_EQ(desktop->findWindowByModel(UWindow::kClassName, nullptr), b);  // class alone
    EXPECT_EQ(desktop->findWindowByModel("UDialog", &model), nullptr);
    EXPECT_EQ(desktop->findWindowByDefaultIdAndModel(FController::kClassName, &model), a);
    CmDLinkedList found;
    EXPECT_TRUE(desktop->collectWindowsByClass(UWindow::kClassName, found));
    EXPECT_EQ(found.getCount(), 2);
    EXPECT_FALSE(desktop->collectWindowsByModel("UDialog", nullptr, found));
}

TEST_F(DesktopTest, TheFocusMovesThroughItsWindowWithMessages) {
    ProbeWindow* w = add("w");
    w->attachHeadless();
    auto* one = new ProbeView("one", log);
    auto* two = new ProbeView("two", log);
    w->addView(one);
    w->addView(two);
    take();

    // The window gets the focus before its view, and the message comes once the view has it.
    desktop->setFocusView(one);
    EXPECT_EQ(take(), (Log{"w focus", "one onFocus", "w OnViewTakeFocus view"}));
    // The window remembers the view as well, not just the desktop.
    EXPECT_EQ(w->UWindow::getFocusView(), one);
    desktop->setFocusView(two);
    // The old view is finished with completely, its message included, before the new one hears of
    // the focus.
    EXPECT_EQ(take(), (Log{"w focus", "one onLooseFocus", "w OnViewLooseFocus view", "two onFocus",
                           "w OnViewTakeFocus view"}));
    EXPECT_TRUE(two->hasFocus());

    // Null doesn't clear the focus. That takes the special value noFocus(), which drops the focus
    // and the temporary focus without calling onLooseFocus() or sending a message.
    desktop->setFocusView(nullptr);  // nothing
    EXPECT_EQ(desktop->getFocusView(), two);
    desktop->setTemporaryFocusView(two);
    desktop->setFocusView(UDesktop::noFocus());  // silently
    EXPECT_EQ(desktop->getFocusView(), nullptr);
    EXPECT_EQ(desktop->getTemporaryFocusView(), nullptr);
    EXPECT_TRUE(take().empty());

    // Suspended while a layout is restored.
    desktop->setWindowState(UDesktop::kFocusSuspended, true);
    desktop->setFocusView(one);
    desktop->setActiveWindowEx(w, true);
    EXPECT_EQ(desktop->getFocusView(), nullptr);
    desktop->setWindowState(UDesktop::kFocusSuspended, false);
    EXPECT_TRUE(take().empty());
}

TEST_F(DesktopTest, DeactivationSavesTheFocusAndActivationGivesItBackIfStillOpen) {
    ProbeWindow* w = add("w");
    w->attachHeadless();
    auto* one = new ProbeView("one", log);
    w->addView(one);
    desktop->setFocusView(one);
    take();

    // The view loses the focus in the ordinary way, with call and message, but the desktop
    // remembers it as the saved focus. Activation then gives it back through the same steps as
    // setFocusView().
    EXPECT_TRUE(desktop->onActivate(false));
    EXPECT_EQ(desktop->getFocusView(), nullptr);
    EXPECT_EQ(desktop->getSavedFocusView(), one);
    EXPECT_EQ(take(), (Log{"w focus", "one onLooseFocus", "w OnViewLooseFocus view"}));
    desktop->onActivate(true);
    EXPECT_EQ(desktop->getFocusView(), one);
    EXPECT_EQ(take(), (Log{"w focus", "one onFocus", "w OnViewTakeFocus view"}));

    desktop->onActivate(false);
    // Closing the view while it is only the saved focus must clear that pointer as well, or the
    // next activation would give the focus to a closed view.
    one->close();
    desktop->onActivate(true);
    EXPECT_EQ(desktop->getFocusView(), nullptr);
    EXPECT_EQ(desktop->getSavedFocusView(), nullptr);
}

TEST_F(DesktopTest, TheTemporaryFocusGoesOnlyForItsOwnWindow) {
    ProbeWindow* w = add("w");
    ProbeWindow* other = add("other");
    auto* field = new ProbeView("field", log);
    w->addView(field);
    desktop->setTemporaryFocusView(field);
    take();
    // The field belongs to w, so a release on behalf of another window changes nothing.
    desktop->releaseTemporaryFocus(other);
    EXPECT_EQ(desktop->getTemporaryFocusView(), field);
    desktop->releaseTemporaryFocus(w);
    EXPECT_EQ(desktop->getTemporaryFocusView(), nullptr);
    EXPECT_EQ(take(), Log{"field onLooseFocus"});

    // A closing window takes its temporary focus view along.
    desktop->setTemporaryFocusView(field);
    desktop->windowClosed(w);
    EXPECT_EQ(desktop->getTemporaryFocusView(), nullptr);
    w->dropReference();
}

TEST_F(DesktopTest, PopupsNeverBecomeActiveAndAnyDeactivationClearsTheActiveWindow) {
    struct Popup : ProbeWindow {
        using ProbeWindow::ProbeWindow;
        // Passes for a popup only when base classes are asked for too, as a class derived from
        // UPopupWindow would.
        bool isOfClass(const char* name, bool bases) const override {
            return (bases && std::string(name) == "UPopupWindow") ||
                   ProbeWindow::isOfClass(name, bases);
        }
    };
    ProbeWindow* a = add("a");
    ProbeWindow* b = add("b");
    auto* popup = new Popup("popup", UWindow::kPopup, log);
    desktop->addWindow(popup);
    desktop->setActiveWindowEx(a, true);
    EXPECT_EQ(desktop->getActiveWindow(), a);
    // Window a stays active: the popup neither takes its place nor clears it.
    desktop->setActiveWindowEx(popup, true);
    EXPECT_EQ(desktop->getActiveWindow(), a);
    // Window b was never the active one, yet its deactivation clears a. The window passed isn't
    // compared with the active one.
    desktop->setActiveWindowEx(b, false);
    EXPECT_EQ(desktop->getActiveWindow(), nullptr);
}

TEST_F(DesktopTest, TrackingTakesTheMouseFromTheWindowItIsIn) {
    ProbeWindow* a = add("a");
    ProbeWindow* b = add("b");
    desktop->setMouseWindow(a);
    take();
    // Tracking in b means that a won't see the mouse any more, so a is told that it left and stops
    // being the mouse window.
    desktop->setTrackingWindow(b);
    EXPECT_EQ(take(), Log{"a leave"});
    EXPECT_EQ(desktop->getMouseWindow(), nullptr);
    EXPECT_EQ(desktop->getCaptureWindow(), b);
    desktop->setTrackingWindow(nullptr);

    desktop->setMouseWindow(a);
    desktop->setTrackingWindow(a);  // the mouse window itself: no leave
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(desktop->getMouseWindow(), a);
    desktop->setTrackingWindow(nullptr);
}

TEST_F(DesktopTest, IdleViewsGetTheirCallWhileStillAsking) {
    ProbeView one("one", log), two("two", log), three("three", log);
    // Changes the list during the pass: two is removed before its turn and must not be called, and
    // three is added and must wait for the next pass.
    one.whenIdle = [&] {
        desktop->setIdleView(&two, false);
        desktop->setIdleView(&three, true);
    };
    desktop->setIdleView(&one, true);
    desktop->setIdleView(&two, true);
    desktop->onIdle();
    EXPECT_EQ(take(), Log{"one idle"});
    // Without this the second pass would register three again.
    one.whenIdle = nullptr;
    desktop->onIdle();
    EXPECT_EQ(take(), (Log{"one idle", "three idle"}));
    // A view that asked twice is called twice and forgotten wholly when it
    // goes.
    {
        ProbeView twice("twice", log);
        desktop->setIdleView(&twice, true);
        desktop->setIdleView(&twice, true);
        // The destructor must remove both entries. If one stayed behind, the next idle pass would
        // call a view that no longer exists.
        EXPECT_TRUE(desktop->wantsIdle(&twice));
    }
    desktop->onIdle();
    EXPECT_EQ(take(), (Log{"one idle", "three idle"}));
    desktop->setIdleView(&one, false);
    desktop->setIdleView(&three, false);
}

TEST_F(DesktopTest, TheValueUnderTheMouseComesThroughAGuard) {
    // Offers the same value and name for any point it is asked about. Whether the point lies in
    // the view is decided before it gets here.
    struct ValueView : UView {
        explicit ValueView(UValue* value) : UView(URect(10, 10, 60, 30), "knob"), value(value) {}
        bool getValueAt(const Point&, bool, UValue*& out, String& name) override {
            out = value;
            name.assignText8("Level");
            return true;
        }
        UValue* value;
    };
    UStringValue level(u"7");
    ProbeWindow* w = add("w");
    w->attachHeadless();
    w->addView(new ValueView(&level));
    EXPECT_EQ(desktop->getValueUnderMouse(), nullptr);  // no mouse window
    desktop->setMouseWindow(w);
    w->hasMouse = true;
    // In window coordinates this lies inside the view's frame, which runs from (10, 10) to (60,
    // 30).
    w->mouse = UPoint(20, 20);

    // The caller gets a UValueGuard that stands before the value, not the value itself. The
    // guard's subject is the model.
    IValue2* value = desktop->getValueUnderMouse();
    ASSERT_NE(value, nullptr);
    FObject* object = FObject::unknownToObject(value);
    ASSERT_TRUE(object && object->isOfClass(UValueGuard::kClassName, true));
    EXPECT_EQ(static_cast<UValueGuard*>(static_cast<CmObject*>(object))->getSubject(), &level);
    // The object lookup and the desktop's answer each came with a reference, so both are dropped.
    object->dropReference();
    value->dropReference();

    CmString name;
    auto* result = queryInterface<IStringResult>(static_cast<CmObject*>(&name));
    IValue2* out = nullptr;
    EXPECT_EQ(desktop->getValueUnderMouseEx(&out, result), kResultOk);
    ASSERT_NE(out, nullptr);
    out->dropReference();
    EXPECT_STREQ(name.chars8(), "Level");

    // Still inside the window of 200 by 100 but to the right of the view, which ends at 60. The
    // plain call gives null, the other kResultFalse.
    w->mouse = UPoint(150, 80);  // beside the view
    EXPECT_EQ(desktop->getValueUnderMouse(), nullptr);
    EXPECT_EQ(desktop->getValueUnderMouseEx(&out, result), kResultFalse);
    result->dropReference();
}

TEST_F(DesktopTest, ComponentsReachTheDesktopByItsInterfacesAndTheMouseThroughIt) {
    // Starts as a non-null dummy so the test can see that a refused query sets it to null. The
    // desktop is a window by class but doesn't hand out IWindow.
    void* face = reinterpret_cast<void*>(1);
    EXPECT_EQ(desktop->getInterface(IWindow::iid, &face), kNoInterface);
    EXPECT_EQ(face, nullptr);
    // Creating by any of the three ids must return the running desktop, with a reference for the
    // caller, and not make a second one.
    for (const FUID* iid : {&IDesktop::iid, &IDesktop2::iid, &IDesktop3::iid}) {
        FObject* made = ClassFactory::instance()->createByCID(iid->bytes());
        ASSERT_EQ(made, static_cast<FObject*>(desktop.get()));
        auto* desktop3 = queryInterface<IDesktop3>(made);
        ASSERT_NE(desktop3, nullptr);
        desktop3->dropReference();
        made->dropReference();
    }
    EXPECT_EQ(desktop->getWindowType(), UWindow::kDesktopWindow);
    // Pins the ids to fixed text. Components find the desktop by these values, so changing one
    // would cut them off.
    const std::pair<const FUID*, const char*> identifiers[] = {
        {&IDesktop::iid, "207C074C532441C38979A6F76DA5024D"},
        {&IDesktop2::iid, "50D9A9D9A5904D19A15F7CC869D6FCF0"},
        {&IDesktop3::iid, "5EE0477CE17D4CEBBB19AEF5E66954B8"}};
    for (const auto& [iid, text] : identifiers) {
        FUID parsed;
        ASSERT_TRUE(parsed.fromHexText(text));
        EXPECT_TRUE(parsed == *iid) << text;
    }

    ScriptedEventHandler handler;
    handler.mouse = Point(300, 200);
    IDesktop3* desktop3 = queryInterface<IDesktop3>(static_cast<FObject*>(desktop.get()));
    int32 x = 0, y = 0;
    // No window has the mouse yet, so the position comes from the event handler, and setting it
    // goes there as well.
    EXPECT_EQ(desktop3->getMousePositionXY(x, y), kResultOk);
    EXPECT_EQ(Point(x, y), Point(300, 200));
    EXPECT_EQ(desktop3->setMousePosition(40, 50), kResultOk);
    EXPECT_EQ(handler.mouse, Point(40, 50));
    desktop->moveMouseTo(UPoint(7, 8));
    EXPECT_EQ(handler.mouse, Point(7, 8));
    desktop3->dropReference();

    // Through the window the mouse is in, in screen coordinates.
    ProbeWindow* w = add("w");
    w->setFrame(URect(100, 50, 300, 150), false);
    w->hasMouse = true;
    w->mouse = UPoint(5, 6);
    desktop->setMouseWindow(w);
    UPoint where;
    ASSERT_TRUE(desktop->getMousePosition(where));
    // The window's origin is added to its own mouse position: 100 + 5 and 50 + 6. The handler's
    // (7, 8) no longer counts.
    EXPECT_EQ(Point(where), Point(105, 56));
}

TEST_F(DesktopTest, DropsOfferThePathsToTheApplication) {
    struct Opener : RecordingApplication {
        // Says yes only to the second question, so a drag is accepted only if the desktop goes on
        // after a refused first path.
        bool canOpenFile(FNPath* path) override {
            asked++;
            return opens && asked == 2 && path;
        }
        bool openFile(FNPath*, int32) override { return opens; }
        bool opens = true;
        int asked = 0;
    } application;
    Point where(5, 5);
    // Entering is accepted even without a drag. Whether a drop is possible is decided in
    // onDragOver().
    EXPECT_TRUE(desktop->onDragEnter(where, nullptr));
    EXPECT_FALSE(desktop->onDragOver(where, nullptr));  // no drag
    auto* data = new UStdDataPackage;
    data->addPath(new FNPath(ConstString(u"/tmp/a.txt"), FNPath::kFile));
    data->addPath(new FNPath(ConstString(u"/tmp/b.chf"), FNPath::kFile));
    Held<UDragPack> pack(new UDragPack(static_cast<IDataSource*>(data), nullptr, 0));
    EXPECT_TRUE(desktop->onDragOver(where, pack.get()));
    EXPECT_EQ(application.asked, 2);
    // The result is 2 for two paths that the application opened, and 0 further down when it opens
    // none.
    EXPECT_EQ(desktop->onDrop(where, pack.get()), 2);
    application.opens = false;
    EXPECT_FALSE(desktop->onDragOver(where, pack.get()));
    EXPECT_EQ(desktop->onDrop(where, pack.get()), 0);
    // A drag of other things carries no paths.
    auto* text = new CmString("text");
    Held<UDragPack> objects(new UDragPack(static_cast<FObject*>(text), nullptr, 0));
    text->dropReference();
    EXPECT_FALSE(desktop->onDragOver(where, objects.get()));
}

TEST_F(DesktopTest, ACopyStartsWithoutTheViewsAndWindowsOnlyTheDesktopIsToldAbout) {
    ProbeWindow* w = add("w");
    w->attachHeadless();
    auto* view = new ProbeView("view", log);
    w->addView(view);
    desktop->setFocusView(view);
    desktop->setTemporaryFocusView(view);
    desktop->setIdleView(view, true);
    desktop->setActiveWindowEx(w, true);
    desktop->setMouseWindow(w);
    desktop->setTrackingWindow(w);
    // A copy takes over none of the bare pointers set above, since the views and windows report
    // their end only to the desktop. Making it doesn't replace the current instance either.
    auto* copy = static_cast<UDesktop*>(static_cast<UView*>(desktop->clone()));
    EXPECT_EQ(UDesktop::peekInstance(), desktop.get());
    EXPECT_EQ(copy->getFocusView(), nullptr);
    EXPECT_EQ(copy->getTemporaryFocusView(), nullptr);
    EXPECT_EQ(copy->getSavedFocusView(), nullptr);
    EXPECT_FALSE(copy->wantsIdle(view));
    EXPECT_EQ(copy->getActiveWindow(), nullptr);
    EXPECT_EQ(copy->getMouseWindow(), nullptr);
    EXPECT_EQ(copy->getTrackingWindow(), nullptr);
    EXPECT_EQ(copy->getCursorOwner(), nullptr);
    // The view goes, and only the desktop hears of it: the copy's idle pass
    // calls nothing.
    w->removeView(view);
    view->dropReference();
    take();
    copy->onIdle();
    EXPECT_TRUE(take().empty());
    desktop->setTrackingWindow(nullptr);
    copy->dropReference();
}

TEST_F(DesktopTest, ACopyHoldsItsOwnReferencesAndTheDesktopReleasesWhatItHolds) {
    RecordingCursorPlatform platform;
    auto* cursor = new UCursor(new RecordingPlatformCursor(101));
    ProbeWindow* a = add("a");
    // The counts are taken before the cursor is set or the copy made, so the checks below measure
    // only what the desktops add.
    int32 windowCount = a->getReferenceCount();
    int32 cursorCount = cursor->getReferenceCount();

    desktop->setCursor(cursor, nullptr);
    auto* copy = static_cast<UDesktop*>(static_cast<UView*>(desktop->clone()));
    EXPECT_EQ(UDesktop::peekInstance(), desktop.get());
    EXPECT_EQ(copy->getWindows(), desktop->getWindows());
    EXPECT_EQ(copy->getCursor(), cursor);
    EXPECT_EQ(a->getReferenceCount(), windowCount + 1);
    // One reference for the desktop and one for the copy.
    EXPECT_EQ(cursor->getReferenceCount(), cursorCount + 2);
    copy->dropReference();
    EXPECT_EQ(a->getReferenceCount(), windowCount);
    EXPECT_EQ(cursor->getReferenceCount(), cursorCount + 1);

    // A desktop that goes releases the windows of its order and the cursors
    // it holds, on its stack too.
    auto* other = new UDesktop;
    // A newly built desktop becomes the current instance, unlike a clone.
    EXPECT_EQ(UDesktop::peekInstance(), other);
    other->addWindow(a);
    // addWindow() takes over a reference instead of adding one, so the second order needs its own.
    // Without it, both desktops would release the same one.
    a->addReference();  // the other order's
    other->setCursor(cursor, nullptr);
    other->pushCursor(cursor, nullptr);
    ASSERT_TRUE(other->getObject(UDesktop::kCursorStack, CmStack::kClassName));
    // One for the first desktop, one for the other's current cursor and one for its stack.
    EXPECT_EQ(cursor->getReferenceCount(), cursorCount + 3);
    other->dropReference();
    // The instance becomes null and doesn't fall back to the first desktop, which is still alive.
    EXPECT_EQ(UDesktop::peekInstance(), nullptr);
    EXPECT_EQ(a->getReferenceCount(), windowCount);
    EXPECT_EQ(cursor->getReferenceCount(), cursorCount + 1);
    desktop->setCursor(nullptr, nullptr);
    cursor->dropReference();
}
