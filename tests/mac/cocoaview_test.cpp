// The content view as the input bridge, offscreen: mouse buttons and
// routing to the capture window, the leave, keys and the Tab fallback,
// modifier changes as keys, wheel messages, the standard actions' menu items,
// and the class a window names told of its content view.
#include "frame/mac/cocoaview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nsmenu.h"
#include "appkit/nsoffscreenbackend.h"
#include "appkit/nswindow.h"
#include "appkit/objcclass.h"
#include "components/fmessage.h"
#include "frame/mac/cocoawindow.h"
#include "gui/core/iplatform.h"
#include "gui/core/ucontroller.h"
#include "gui/views/udesktop.h"
#include "gui/views/ueventhandler.h"
#include "gui/views/uwindow.h"

using namespace Kestrovan;

namespace {

std::vector<std::string>* gLog = nullptr;

void note(const std::string& line) {
    if (gLog)
        gLog->push_back(line);
}

// A window that logs the mouse events it is handed.
class LoggingUWindow : public UWindow {
public:
    LoggingUWindow(const URect& frame, const char* name)
        : UWindow(frame, name, UWindow::kFrame), name(name) {}
    int32 getWindowType() const override { return type; }
    bool handleMouseEvent(int32 kind, const Point& p, int16 buttons, int32 modifiers) override {
        note(name + " " + std::to_string(kind) + " " + std::to_string(p.h) + "," +
             std::to_string(p.v) + " b" + std::to_string(buttons) + " m" +
             std::to_string(modifiers));
        return true;
    }
    std::string name;
    int32 type = kDocumentWindow;
};

// A view that logs the wheel messages offered to it.
class WheelView : public UView {
public:
    WheelView(const URect& frame, const char* name, bool takes)
        : UView(frame, name), name(name), takes(takes) {}
    int32 handleMessage(FMessage& message) override {
        if (!message.isMessage("Wheel"))
            return UView::handleMessage(message);
        note(name + " axis " + std::to_string(message.getInt("Axis")) + " distance " +
             std::to_string(message.getInt("Distance")));
        return takes ? 1 : 0;
    }
    std::string name;
    bool takes;
};

// Logs the keys the controller dispatches; takes none.
class ViewKeyLog : public IKeyboardHook {
public:
    int32 getInterface(const FUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    int32 addReference() override { return 1; }
    int32 dropReference() override { return 1; }
    bool onKeyDown(uint32 key) override {
        note("down " + std::to_string((key >> 16) & 0xFF) + " m" + std::to_string(key >> 24));
        return false;
    }
    bool onKeyUp(uint32 key) override {
        note("up " + std::to_string((key >> 16) & 0xFF) + " m" + std::to_string(key >> 24));
        return false;
    }
};

class CocoaViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        gLog = &log;
        NSSetWindowBackend(&backend);
        first = new LoggingUWindow(URect(100, 100, 300, 300), "A");
        second = new LoggingUWindow(URect(400, 100, 600, 300), "B");
        ASSERT_TRUE(first->open());
        ASSERT_TRUE(second->open());
        view = static_cast<DWQLCocoa1250611512_CocoaView*>(nsWindow(first)->contentView());
    }
    void TearDown() override {
        UDesktop::instance()->setCaptureWindow(nullptr);
        UDesktop::instance()->setTemporaryFocusView(nullptr);
        first->closeWindow();
        second->closeWindow();
        NSApp->discardEventsMatchingMask(NSAnyEventMask);
        NSSetWindowBackend(nullptr);
        gLog = nullptr;
    }
    static NSWindow* nsWindow(UWindow* window) {
        return static_cast<NSWindow*>(window->getNativeWindow());
    }
    // A mouse event at the window point (v down).
    NSEvent* mouse(NSEventType type, double x, double v, NSUInteger flags = 0) {
        return NSEvent::mouseEventWithType(type, {x, 200 - v}, flags, 0,
                                           nsWindow(first)->windowNumber(), 1);
    }

    NSAutoreleasePool pool;
    NSOffscreenBackend backend;
    std::vector<std::string> log;
    LoggingUWindow* first = nullptr;
    LoggingUWindow* second = nullptr;
    DWQLCocoa1250611512_CocoaView* view = nullptr;
};

TEST_F(CocoaViewTest, ButtonsFollowTheTableAndAControlClickIsARightClick) {
    struct Case {
        NSEventType type;
        NSInteger button;
        NSUInteger flags;
        const char* expected;
    } cases[] = {
        {NSLeftMouseDown, 0, 0, "A 2 10,20 b1 m0"},
        {NSLeftMouseDown, 0, NSControlKeyMask, "A 2 10,20 b4 m8"},
        {NSLeftMouseUp, 0, NSControlKeyMask, "A 3 10,20 b1 m8"},
        {NSRightMouseDown, 1, 0, "A 2 10,20 b4 m0"},
        {NSRightMouseUp, 1, NSShiftKeyMask, "A 3 10,20 b4 m1"},
        // The other buttons: only button number 3 is the middle bit.
        {NSOtherMouseDown, 2, 0, "A 2 10,20 b0 m0"},
        {NSOtherMouseDown, 3, 0, "A 2 10,20 b2 m0"},
        {NSLeftMouseDragged, 0, 0, "A 0 10,20 b1 m0"},
        {NSRightMouseDragged, 1, 0, "A 0 10,20 b4 m0"},
    };
    for (const Case& c : cases) {
        log.clear();
        NSEvent* event = mouse(c.type, 10, 20, c.flags)->setButtonNumber(c.button);
        switch (c.type) {
            case NSLeftMouseDown:
                view->mouseDown(event);
                break;
            case NSLeftMouseUp:
                view->mouseUp(event);
                break;
            case NSRightMouseDown:
                view->rightMouseDown(event);
                break;
            case NSRightMouseUp:
                view->rightMouseUp(event);
                break;
            case NSOtherMouseDown:
                view->otherMouseDown(event);
                break;
            case NSLeftMouseDragged:
                view->mouseDragged(event);
                break;
            default:
                view->rightMouseDragged(event);
                break;
        }
        EXPECT_EQ(log, std::vector<std::string>{c.expected}) << c.type;
    }
}

TEST_F(CocoaViewTest, MovesOutsideAreIgnoredAndTheCaptureWindowGetsEverything) {
    view->mouseMoved(mouse(NSMouseMoved, 10, 20));
    EXPECT_TRUE(log.empty()) << "the mouse is not inside and nothing captures it";
    view->mouseEntered(mouse(NSMouseEntered, 10, 20));
    view->mouseMoved(mouse(NSMouseMoved, 11, 21));
    EXPECT_EQ(log, (std::vector<std::string>{"A 0 10,20 b0 m0", "A 0 11,21 b0 m0"}));

    // B captures the mouse: A's events go to B in B's coordinates (B lies
    // 300 pixels to the right).
    UDesktop::instance()->setCaptureWindow(second);
    log.clear();
    view->mouseDown(mouse(NSLeftMouseDown, 10, 20));
    view->mouseExited(mouse(NSMouseExited, 10, 20));
    EXPECT_EQ(log, (std::vector<std::string>{"B 2 -290,20 b1 m0", "B 0 -290,20 b0 m0",
                                             "A 1 10,20 b0 m0"}));
    EXPECT_FALSE(view->isInside());
}

TEST_F(CocoaViewTest, ModifierChangesBecomeKeysAndTabMovesTheKeyView) {
    auto* controller = new UController;
    ViewKeyLog keys;
    controller->addKeyboardHook(&keys);
    auto flags = [&](NSUInteger modifiers) {
        view->flagsChanged(NSEvent::keyEventWithType(NSFlagsChanged, {0, 0}, modifiers, 0,
                                                     nsWindow(first)->windowNumber(), u"", u"",
                                                     false, 0));
    };
    flags(NSShiftKeyMask);
    flags(0);
    flags(NSControlKeyMask);
    flags(0);
    flags(NSCommandKeyMask | NSAlternateKeyMask);
    EXPECT_EQ(log,
              (std::vector<std::string>{"down 54 m1", "up 54 m0", "down 56 m6", "down 55 m6"}));

    // Tab that nobody takes moves to the next key view, Shift-Tab back. As
    // panels, where the desktop's focus traversal does not start, the
    // windows take no Tab.
    for (LoggingUWindow* window : {first, second}) window->type = UWindow::kPanel;
    auto* other = new DWQLCocoa1250611512_CocoaView(nullptr, nullptr);
    view->addSubview(other);
    other->release();
    NSWindow* window = nsWindow(first);
    auto tab = [&](DWQLCocoa1250611512_CocoaView* from, NSUInteger modifiers) {
        from->keyDown(NSEvent::keyEventWithType(
            NSKeyDown, {0, 0}, modifiers, 0, window->windowNumber(), u"\t", u"\t", false, kVK_Tab));
    };
    tab(view, 0);
    EXPECT_EQ(window->firstResponder(), other);
    tab(other, NSShiftKeyMask);
    EXPECT_EQ(window->firstResponder(), view);
    tab(view, NSShiftKeyMask);
    EXPECT_EQ(window->firstResponder(), other) << "backwards from the first key view wraps";
    controller->removeKeyboardHook(&keys);
    controller->dropReference();
}

TEST_F(CocoaViewTest, WheelStepsGoInnermostFirstVerticalThenHorizontal) {
    struct Step {
        double delta;
        int64_t steps;
    } steps[] = {{0.3, 1}, {-0.3, -1}, {2.7, 2}, {-2.7, -2}, {1.0, 1}, {0, 0}};
    for (const Step& s : steps)
        EXPECT_EQ(DWQLCocoa1250611512_CocoaView::wheelSteps(s.delta), s.steps) << s.delta;

    auto* outer = new WheelView(URect(0, 0, 100, 100), "outer", true);
    auto* inner = new WheelView(URect(10, 10, 50, 50), "inner", false);
    outer->addView(inner);
    first->addView(outer);
    auto wheel = [&](double dx, double dy) {
        view->scrollWheel(NSEvent::scrollWheelEvent({20, 200 - 20}, 0, 0,
                                                    nsWindow(first)->windowNumber(), dx, dy));
    };
    // A diagonal scroll: the view that takes the vertical part gets the
    // horizontal one as well.
    wheel(2.7, 0.3);
    EXPECT_EQ(log,
              (std::vector<std::string>{"inner axis 1 distance 1", "inner axis 2 distance -2",
                                        "outer axis 1 distance 1", "outer axis 2 distance -2"}));
    // While another window captures the mouse, the wheel is dropped.
    UDesktop::instance()->setCaptureWindow(second);
    log.clear();
    wheel(0, 1);
    EXPECT_TRUE(log.empty());
    // A temporary focus view is asked first.
    UDesktop::instance()->setCaptureWindow(nullptr);
    UDesktop::instance()->setTemporaryFocusView(outer);
    wheel(0, -1);
    EXPECT_EQ(log, std::vector<std::string>{"outer axis 1 distance -1"});
    log.clear();
    wheel(-1, -1);
    EXPECT_EQ(log,
              (std::vector<std::string>{"outer axis 1 distance -1", "outer axis 2 distance 1"}));
}

TEST_F(CocoaViewTest, MenuItemsWithoutAFrameworkEntryAreDisabled) {
    auto* copy = new NSMenuItem("Copy", "copy:", u"c");
    EXPECT_FALSE(view->validateMenuItem(copy));
    copy->release();
    EXPECT_TRUE(view->respondsToSelector("saveDocumentAs:"));
    EXPECT_FALSE(view->respondsToSelector("print:"));
}

// A class of the window system that writes down the views it is told of.
class ToldViewsClass : public NSClassObject {
public:
    ToldViewsClass(const std::string& name, bool answers) : NSClassObject(name), answers(answers) {}
    bool respondsToSelector(SEL action) const override {
        return answers && NSEqualSelectors(action, "createInstanceWithView:");
    }
    bool tryToPerform(SEL action, NSObject* view) override {
        if (!respondsToSelector(action))
            return false;
        told.push_back(view);
        return true;
    }
    bool answers;
    std::vector<NSObject*> told;
};

// A window that names a class of the window system has it told of its new
// content view; a class that does not answer, or a name no class has, is
// told nothing.
TEST_F(CocoaViewTest, TheClassTheWindowNamesIsToldOfItsContentView) {
    auto* answering = new ToldViewsClass("TestAnimationContent", true);
    auto* silent = new ToldViewsClass("TestSilentContent", false);
    ASSERT_TRUE(objc_registerClassPair(answering));
    ASSERT_TRUE(objc_registerClassPair(silent));
    std::vector<UWindow*> opened;
    for (const char* name : {"TestAnimationContent", "TestSilentContent", "TestNoSuchClass"}) {
        auto* window = new UWindow(URect(100, 400, 300, 500), "named", UWindow::kFrame);
        window->setString8(DWQLCocoa1250611512_CocoaView::kCoreAnimationClassAttribute, name);
        EXPECT_TRUE(window->open());
        opened.push_back(window);
    }
    EXPECT_EQ(answering->told, std::vector<NSObject*>{nsWindow(opened[0])->contentView()});
    EXPECT_TRUE(silent->told.empty());
    for (UWindow* window : opened) window->closeWindow();
    objc_disposeClassPair(answering);
    objc_disposeClassPair(silent);
    answering->release();
    silent->release();
}

}  // namespace
