// Drag and drop: the search for a target from the deepest view under the
// mouse towards the root, skipping disabled views; leaving a target with
// its feedback; the axis constraint; the copy decision; external packs and
// the one current pack over several window entries; the drop; the hand-over
// to the platform's drag; and the standard feedback's text.
#include "gui/views/udragpack.h"

#include <string>
#include <vector>

#include "containers/cmstring.h"
#include "frame/mac/cocoawindow.h"
#include "gui/core/ucontroller.h"
#include "gui/values/uconverter.h"
#include "gui/values/udataconverter.h"
#include "gui/values/ustddatapackage.h"
#include "gui/views/iplatformpasteboard.h"
#include "gui/views/udesktop.h"
#include "gui/views/ustandarddragfeedback.h"
#include "overlaytesting.h"
#include "support/mousewindow.h"

namespace Kestrovan {
namespace {

using KestrovanTest::PaintedView;

std::vector<std::string> heard;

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

using KestrovanTest::MouseWindow;

class DragPackTest : public ::testing::Test {
protected:
    void SetUp() override {
        heard.clear();
        UpdateHandler::instance();
        NSSetWindowBackend(&backend);
        setPlatformWindowMaker(createCocoaPlatformWindow);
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
        setPlatformWindowMaker(nullptr);
        NSSetWindowBackend(nullptr);
        PlatformPasteboard::startPasteboardDrag = nullptr;
        UController::setKeyModifiers(0);
    }
    // A point of the view in screen coordinates; the window's mouse is put
    // there too.
    Point at(UView* view, int32 h, int32 v) {
        Point p(h, v);
        view->localToScreenPoint(p);
        Point w(h, v);
        view->localToWindowPoint(w);
        window->mouse = UPoint(w.h, w.v);
        return p;
    }
    // A pack of one text object from the view, its start at the point.
    UDragPack* startFrom(UView* source, int32 h, int32 v, uint16 options) {
        at(source ? source : window, h, v);
        auto* object = new CmString("dragged");
        auto* pack = new UDragPack(static_cast<FObject*>(object), source, options);
        object->dropReference();
        return pack;
    }

    NSOffscreenBackend backend;
    MouseWindow* window = nullptr;
    DropView* outer = nullptr;
    DropView* inner = nullptr;
    DropView* disabled = nullptr;
};

TEST_F(DragPackTest, TheSearchGoesTowardsTheRootSkippingDisabledAndRefusingViews) {
    UDragPack* pack = startFrom(nullptr, 0, 0, 0);
    EXPECT_EQ(UDragPack::getCurrent(), pack);
    EXPECT_EQ(UDragPack::startDrag(nullptr, window), pack) << "entering reuses the pack";
    pack->setViewFeedback(new NotingFeedback);
    pack->dragMove(at(disabled, 5, 5), 0, false);
    EXPECT_EQ(pack->getTarget(), outer);
    EXPECT_TRUE(pack->isDropAllowed());
    EXPECT_EQ(heard, (std::vector<std::string>{"inner enter 25,25", "outer enter 35,35",
                                               "outer over 35,35", "feedback show on target"}));
    heard.clear();
    pack->dragMove(at(outer, 150, 100), 0, false);
    EXPECT_EQ(heard, (std::vector<std::string>{"outer over 150,100", "feedback move on target"}));
    heard.clear();
    // Out of the outer view: it is left, its feedback hidden and deleted
    // while it is still the target.
    pack->dragMove(at(window, 280, 190), 0, false);
    EXPECT_EQ(pack->getTarget(), nullptr);
    EXPECT_FALSE(pack->isDropAllowed());
    EXPECT_EQ(heard, (std::vector<std::string>{"outer leave 260,170", "feedback hide on target",
                                               "feedback deleted"}));
    pack->leaveWindow(at(window, 280, 190));
    EXPECT_EQ(pack->getReferenceCount(), 1);
    pack->dropReference();
    EXPECT_EQ(UDragPack::getCurrent(), nullptr);
}

TEST_F(DragPackTest, TheDropGoesToTheTargetAndEndsTheEntry) {
    UDragPack* pack = startFrom(outer, 5, 5, 0);
    UDragPack::startDrag(nullptr, window);
    pack->dragMove(at(outer, 150, 100), 0, false);
    heard.clear();
    EXPECT_EQ(pack->trackDrop(at(outer, 151, 101), 0), 7);
    EXPECT_EQ(pack->getDropResult(), 7);
    EXPECT_EQ(heard, (std::vector<std::string>{"outer drop 151,101", "outer leave 151,101"}));
    EXPECT_EQ(pack->getTarget(), nullptr);
    EXPECT_EQ(pack->getWindow(), nullptr);

    // Without an accepting target nothing is dropped.
    UDragPack::startDrag(nullptr, window);
    outer->allows = false;
    pack->dragMove(at(outer, 150, 100), 0, false);
    EXPECT_FALSE(pack->isDropAllowed());
    EXPECT_EQ(pack->trackDrop(at(outer, 150, 100), 0), 0);
    pack->dropReference();
}

TEST_F(DragPackTest, TheAxisIsHeldWhileTheModifierIsAndWorkedOutAnewWhenAlways) {
    struct Move {
        Point local;
        int32 modifiers;
        Point expected;  // where the pack is, in the source view
    };
    struct Case {
        const char* what;
        uint16 options;
        std::vector<Move> moves;
    };
    const Case cases[] = {
        {"held with the command key",
         0xb,
         {{Point(60, 52), 4, Point(60, 50)},
          {Point(62, 80), 4, Point(62, 50)},
          {Point(62, 80), 0, Point(62, 80)}}},
        {"always",
         0x5,
         {{Point(60, 52), 0, Point(60, 50)},
          {Point(52, 80), 0, Point(50, 80)},
          {Point(55, 55), 0, Point(50, 55)}}},
        {"not allowed", 0x8, {{Point(60, 52), 4, Point(60, 52)}}},
    };
    outer->allows = true;
    for (const Case& c : cases) {
        UDragPack* pack = startFrom(outer, 50, 50, c.options);
        UDragPack::startDrag(nullptr, window);
        pack->dragMove(at(outer, 50, 50), 0, false);  // enters the source view
        ASSERT_EQ(pack->getTarget(), outer);
        for (const Move& m : c.moves) {
            pack->dragMove(at(outer, m.local.h, m.local.v), m.modifiers, false);
            UPoint where;
            pack->getPosition(where);
            Point local(where);
            outer->screenToLocalPoint(local);
            EXPECT_EQ(local.h, m.expected.h) << c.what;
            EXPECT_EQ(local.v, m.expected.v) << c.what;
        }
        pack->leaveWindow(Point());
        pack->dropReference();
    }
    // Outside the source view no axis applies.
    UDragPack* pack = startFrom(inner, 50, 20, 0x5);
    UDragPack::startDrag(nullptr, window);
    pack->dragMove(at(outer, 190, 100), 0, false);
    ASSERT_EQ(pack->getTarget(), outer);
    pack->dragMove(at(outer, 195, 130), 0, false);
    UPoint where;
    pack->getPosition(where);
    EXPECT_EQ(where.h, at(outer, 195, 130).h);
    EXPECT_EQ(where.v, at(outer, 195, 130).v);
    pack->leaveWindow(Point());
    pack->dropReference();
}

TEST_F(DragPackTest, CopiesFollowTheOptionKeyOnlyWhereAllowedAndExternalDragsAlwaysCopy) {
    for (uint16 options : {uint16(0x8), uint16(0x0)}) {
        UDragPack* pack = startFrom(outer, 5, 5, options);
        UDragPack::startDrag(nullptr, window);
        pack->dragMove(at(outer, 100, 100), UDragPack::kOption, false);
        EXPECT_EQ(pack->isCopyDrop(), options == 0x8);
        pack->dragMove(at(outer, 101, 100), 0, false);
        EXPECT_FALSE(pack->isCopyDrop());
        pack->leaveWindow(Point());
        pack->dropReference();
    }
    // From another program: a pack of its own, always a copy, gone with the
    // end of its entry.
    IDataPackage* data = UStdDataPackage::create();
    data->setText(String(u"outside"));
    UDragPack* external = UDragPack::startDrag(data, window);
    EXPECT_TRUE(external->isCopy());
    external->dragMove(at(outer, 100, 100), 0, false);
    EXPECT_TRUE(external->isCopyDrop());
    EXPECT_EQ(external->getSourceView(), nullptr);
    String text;
    EXPECT_TRUE(external->getData()->getText(text));
    external->leaveWindow(Point());
    EXPECT_EQ(UDragPack::getCurrent(), nullptr);
}

TEST_F(DragPackTest, APackStaysTheSameOverSeveralEntriesAndForgetsATargetThatGoes) {
    UDragPack* pack = startFrom(outer, 5, 5, 0);
    for (int entry = 0; entry < 2; entry++) {
        EXPECT_EQ(UDragPack::startDrag(nullptr, window), pack);
        EXPECT_EQ(pack->getReferenceCount(), 2);
        pack->leaveWindow(Point());
        EXPECT_EQ(pack->getReferenceCount(), 1);
    }
    UDragPack::startDrag(nullptr, window);
    pack->dragMove(at(inner, 20, 20), 0, false);
    ASSERT_EQ(pack->getTarget(), outer);
    window->removeView(outer);
    outer->dropReference();  // the last reference: the view goes
    outer = inner = disabled = nullptr;
    EXPECT_EQ(pack->getTarget(), nullptr);
    pack->leaveWindow(Point());
    pack->dropReference();
}

TEST_F(DragPackTest, DataIsReadAsItIsOrConvertedAndHandedToThePlatformWrapped) {
    UDragPack* pack = startFrom(outer, 5, 5, 0);
    EXPECT_EQ(pack->countObjects(), 1);
    EXPECT_NE(pack->getDataAs(0, "CmString"), nullptr);
    EXPECT_EQ(pack->getDataAs(0, "FPath"), nullptr);
    EXPECT_EQ(pack->getDataAs(1, nullptr), nullptr);
    FUnknown* converted = pack->getDataAsConverted(0, "CmString");
    ASSERT_NE(converted, nullptr);
    converted->dropReference();
    EXPECT_EQ(pack->getDataAsConverted(0, "UBitmap"), nullptr);

    static IDataSource* handed = nullptr;
    PlatformPasteboard::startPasteboardDrag = [](UView* view, IDataSource* source, UBitmap*,
                                                 const Point* offset) -> int32 {
        handed = source;
        return view && !offset ? 2 : 0;
    };
    EXPECT_TRUE(pack->startPlatformDrag(nullptr, nullptr));
    ASSERT_EQ(handed, pack->getData());
    auto* converter = static_cast<UDataConverter*>(objectOfClass(handed, "UDataConverter"));
    ASSERT_NE(converter, nullptr);
    EXPECT_FALSE(converter->isObjectDerivationAllowed());
    EXPECT_EQ(pack->countObjects(), 1) << "the objects through the converter";
    pack->dropReference();

    UDragPack* sourceless = startFrom(nullptr, 0, 0, 0);
    EXPECT_FALSE(sourceless->startPlatformDrag(nullptr, nullptr));
    sourceless->dropReference();
}

TEST_F(DragPackTest, TheStandardFeedbackWritesItsTextBesideTheMouseAndErasesIt) {
    outer->colour = 0x2040c0;
    window->updateNow();
    class Feedback : public UStandardDragFeedback {
    public:
        void updateContent(UDragPack*, UView*, const Point&) override {
            setText(String(u"  Copy\n\n  two items "));
            updates++;
        }
        int updates = 0;
    };
    auto* feedback = new Feedback;
    UDragPack* pack = startFrom(outer, 5, 5, 0x8);
    UDragPack::startDrag(nullptr, window);
    pack->setViewFeedback(feedback);
    pack->dragMove(at(outer, 60, 100), 0, false);
    EXPECT_EQ(feedback->updates, 1) << "shown: the content is asked, nothing drawn";
    EXPECT_TRUE(feedback->getDrawnRect().isEmpty());
    pack->dragMove(at(outer, 70, 100), 0, false);
    URect box = feedback->getDrawnRect();
    ASSERT_FALSE(box.isEmpty());
    EXPECT_EQ(box.left, 72) << "two pixels right of the mouse";
    EXPECT_EQ(box.bottom, 98) << "two pixels above it";
    auto* ns = static_cast<NSWindow*>(window->getNativeWindow());
    Point inside(box.left + 3, box.top + 3);
    outer->localToWindowPoint(inside);
    EXPECT_NE(ns->pixelAt(inside.h, inside.v) & 0xffffff, 0x2040c0u) << "the box is drawn";
    pack->leaveWindow(Point());
    EXPECT_EQ(ns->pixelAt(inside.h, inside.v) & 0xffffff, 0x2040c0u) << "and erased";
    pack->dropReference();
}

}  // namespace
}  // namespace Kestrovan
