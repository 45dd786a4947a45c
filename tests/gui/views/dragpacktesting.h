// What the drag and drop tests share: targets that answer as told and
// note what they are asked, a feedback that notes what it is told, and a
// window of them whose mouse the test sets, on recording platform windows
// (or, given another maker, on the platform layer's windows over the
// offscreen window system).
#pragma once

#include <string>
#include <vector>

#include "containers/cmstring.h"
#include "gui/core/ucontroller.h"
#include "gui/views/iplatformpasteboard.h"
#include "gui/views/overlaytesting.h"
#include "gui/views/udesktop.h"
#include "gui/views/udragpack.h"
#include "support/mousewindow.h"

namespace KestrovanTest {

using namespace Kestrovan;

// What the targets and the feedback heard, in order.
inline std::vector<std::string> heard;

// A target that answers as told and notes what it is asked.
class DropView : public PaintedView {
public:
    DropView(const char* name, const URect& frame, bool enters, bool allows, int32 takes)
        : PaintedView(frame, 0x808080), name(name), enters(enters), allows(allows), takes(takes) {}
    bool onDragEnter(const Point& p, UDragPack*) override {
        note("enter", p);
        return enters;
    }
    bool onDragLeave(const Point& p, UDragPack*) override {
        note("leave", p);
        return true;
    }
    bool onDragOver(const Point& p, UDragPack*) override {
        note("over", p);
        return allows;
    }
    int32 onDrop(const Point& p, UDragPack*) override {
        note("drop", p);
        return takes;
    }
    void note(const char* what, const Point& p) {
        heard.push_back(name + " " + what + " " + std::to_string(p.h) + "," + std::to_string(p.v));
    }
    std::string name;
    bool enters, allows;
    int32 takes;
};

// Notes what it is told; its end too.
class NotingFeedback : public IDragFeedback {
public:
    ~NotingFeedback() override { heard.push_back("feedback deleted"); }
    void show(UDragPack* pack, UView* view) override { note("show", pack, view); }
    void hide(UDragPack* pack, UView* view) override { note("hide", pack, view); }
    void move(UDragPack* pack, UView* view, const Point&) override { note("move", pack, view); }
    void note(const char* what, UDragPack* pack, UView* view) {
        heard.push_back(std::string("feedback ") + what +
                        (view && view == pack->getTarget() ? " on target" : " off target"));
    }
};

// A window with an outer target holding an inner one that refuses entries
// and a disabled one inside that; the mouse is the test's.
class DragPackFixture : public ::testing::Test {
protected:
    explicit DragPackFixture(PlatformWindowMaker maker = &makeRecordingPlatformWindow)
        : windows(maker) {}
    void SetUp() override {
        heard.clear();
        UpdateHandler::instance();
        window = new MouseWindow;
        outer = new DropView("outer", URect(20, 20, 220, 170), true, true, 7);
        inner = new DropView("inner", URect(10, 10, 110, 60), false, true, 0);
        disabled = new DropView("disabled", URect(20, 20, 60, 40), true, true, 1);
        disabled->setEnabled(false);
        window->addView(outer);
        outer->addView(inner);
        inner->addView(disabled);
        ASSERT_TRUE(window->open());
        UDesktop::instance()->setMouseWindow(window);
        UController::setKeyModifiers(0);
    }
    void TearDown() override {
        UDesktop::instance()->setMouseWindow(nullptr);
        window->closeWindow();
        FMessenger::instance()->dispatchPosted();
        PlatformPasteboard::startPasteboardDrag = nullptr;
        UController::setKeyModifiers(0);
    }
    // A point of the view in screen coordinates; the window's mouse is put
    // there too.
    Point at(UView* view, int32 h, int32 v) { return window->putMouseAt(view, h, v); }
    // A pack of one text object from the view, its start at the point.
    UDragPack* startFrom(UView* source, int32 h, int32 v, uint16 options) {
        at(source ? source : window, h, v);
        auto* object = new CmString("dragged");
        auto* pack = new UDragPack(static_cast<FObject*>(object), source, options);
        object->dropReference();
        return pack;
    }

    OffscreenWindows windows;
    MouseWindow* window = nullptr;
    DropView* outer = nullptr;
    DropView* inner = nullptr;
    DropView* disabled = nullptr;
};

}  // namespace KestrovanTest
