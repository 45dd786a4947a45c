// Drag and drop: the search for a target from the deepest view under the
// mouse towards the root, skipping disabled views; leaving a target with
// its feedback; the axis constraint; the copy decision; external packs and
// the one current pack over several window entries; the drop; the hand-over
// to the platform's drag; on recording platform windows. The standard
// feedback's text drawn in the window is tested with the platform layer's
// windows (mac).
#include "gui/views/udragpack.h"

#include <string>
#include <vector>

#include "containers/cmstring.h"
#include "dragpacktesting.h"
#include "gui/core/ucontroller.h"
#include "gui/values/uconverter.h"
#include "gui/values/udataconverter.h"
#include "gui/values/ustddatapackage.h"
#include "gui/views/iplatformpasteboard.h"
#include "gui/views/udesktop.h"

namespace Kestrovan {
namespace {

using KestrovanTest::DropView;
using KestrovanTest::heard;
using KestrovanTest::NotingFeedback;
using DragPackTest = KestrovanTest::DragPackFixture;

// The pointer is moved to a point inside the disabled view, which is not asked at all. Its parent
// inner is asked first and refuses, then outer accepts and becomes the target. Each view hears the
// same point in its own coordinates: 5,5 in the disabled view is 25,25 in inner and 35,35 in
// outer.
TEST_F(DragPackTest, TheSearchGoesTowardsTheRootSkippingDisabledAndRefusingViews) {
    // The pack has no source view. The caller holds this reference until the dropReference() at
    // the end of the test.
    UDragPack* pack = startFrom(nullptr, 0, 0, 0);
    EXPECT_EQ(UDragPack::getCurrent(), pack);
    // Null data means the drag began in this program, so the current pack is used again instead of
    // a new one.
    EXPECT_EQ(UDragPack::startDrag(nullptr, window), pack) << "entering reuses the pack";
    // The pack takes the feedback over: it is deleted when the target is left, as the notes below
    // show, so the test must not delete it.
    pack->setViewFeedback(new NotingFeedback);
    pack->dragMove(at(disabled, 5, 5), 0, false);
    EXPECT_EQ(pack->getTarget(), outer);
    EXPECT_TRUE(pack->isDropAllowed());
    EXPECT_EQ(heard, (std::vector<std::string>{"inner enter 25,25", "outer enter 35,35",
                                               "outer over 35,35", "feedback show on target"}));
    heard.clear();
    // Still over the same target, so there is no second enter, and the feedback is moved instead
    // of shown.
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
    // Ends the window entry and gives back the reference that startDrag took, which leaves only
    // the caller's.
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
    // The result is what the target's drop returned, and it stays readable through
    // getDropResult(). The target hears the drop at the point given here, not at that of the last
    // move, and is then left.
    EXPECT_EQ(pack->trackDrop(at(outer, 151, 101), 0), 7);
    EXPECT_EQ(pack->getDropResult(), 7);
    EXPECT_EQ(heard, (std::vector<std::string>{"outer drop 151,101", "outer leave 151,101"}));
    EXPECT_EQ(pack->getTarget(), nullptr);
    // trackDrop ends the window entry by itself, so no leaveWindow call follows.
    EXPECT_EQ(pack->getWindow(), nullptr);

    // Without an accepting target nothing is dropped.
    UDragPack::startDrag(nullptr, window);
    // From here on outer refuses, so the second entry finds no target and its drop gives 0.
    outer->allows = false;
    pack->dragMove(at(outer, 150, 100), 0, false);
    EXPECT_FALSE(pack->isDropAllowed());
    EXPECT_EQ(pack->trackDrop(at(outer, 150, 100), 0), 0);
    pack->dropReference();
}

// Every drag starts at 50,50 in outer. In the first case the axis is chosen once and kept while
// the modifier is down: 60,52 has moved 10 across and 2 down, so v is held at 50, and it still is
// at 62,80 although that lies further down than across. Releasing the modifier gives the true
// point back. In the "always" case the choice is made again: 52,80 comes out as 50,80, and 55,55,
// equally far both ways, as 50,55.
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
            // The pack keeps its position in the coordinates that at() produces, so it is taken
            // back into outer before comparing.
            outer->screenToLocalPoint(local);
            EXPECT_EQ(local.h, m.expected.h) << c.what;
            EXPECT_EQ(local.v, m.expected.v) << c.what;
        }
        // Leaving gives back the entry's reference and the next line the test's own. The pack has
        // to be gone before the next case starts one, since there is only one current pack.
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
    // With an axis held, the larger move across would have kept v at the starting height; both
    // coordinates arrive unchanged.
    EXPECT_EQ(where.v, at(outer, 195, 130).v);
    pack->leaveWindow(Point());
    pack->dropReference();
}

TEST_F(DragPackTest, CopiesFollowTheOptionKeyOnlyWhereAllowedAndExternalDragsAlwaysCopy) {
    for (uint16 options : {uint16(0x8), uint16(0x0)}) {
        UDragPack* pack = startFrom(outer, 5, 5, options);
        UDragPack::startDrag(nullptr, window);
        pack->dragMove(at(outer, 100, 100), UDragPack::kOption, false);
        // The option key makes a copy only with the options that allow it. The next move, without
        // the key, shows that the choice is made again for each move.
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
    // A copy although no modifier is down.
    EXPECT_TRUE(external->isCopyDrop());
    EXPECT_EQ(external->getSourceView(), nullptr);
    String text;
    EXPECT_TRUE(external->getData()->getText(text));
    // Nobody but the entry holds an external pack, so this call ends it and the pointer must not
    // be used afterwards.
    external->leaveWindow(Point());
    EXPECT_EQ(UDragPack::getCurrent(), nullptr);
}

TEST_F(DragPackTest, APackStaysTheSameOverSeveralEntriesAndForgetsATargetThatGoes) {
    UDragPack* pack = startFrom(outer, 5, 5, 0);
    for (int entry = 0; entry < 2; entry++) {
        EXPECT_EQ(UDragPack::startDrag(nullptr, window), pack);
        // One reference is the test's and one the entry's. Leaving drops only the entry's, so the
        // pack survives from one entry to the next.
        EXPECT_EQ(pack->getReferenceCount(), 2);
        pack->leaveWindow(Point());
        EXPECT_EQ(pack->getReferenceCount(), 1);
    }
    UDragPack::startDrag(nullptr, window);
    pack->dragMove(at(inner, 20, 20), 0, false);
    ASSERT_EQ(pack->getTarget(), outer);
    window->removeView(outer);
    outer->dropReference();  // the last reference: the view goes
    // inner and disabled lie within outer and go with it, so all three pointers are cleared to
    // keep later code from using them.
    outer = inner = disabled = nullptr;
    // The pack does not keep its target alive; it forgets the view when the view goes.
    EXPECT_EQ(pack->getTarget(), nullptr);
    pack->leaveWindow(Point());
    pack->dropReference();
}

TEST_F(DragPackTest, DataIsReadAsItIsOrConvertedAndHandedToThePlatformWrapped) {
    UDragPack* pack = startFrom(outer, 5, 5, 0);
    EXPECT_EQ(pack->countObjects(), 1);
    EXPECT_NE(pack->getDataAs(0, "CmString"), nullptr);
    EXPECT_EQ(pack->getDataAs(0, "FPath"), nullptr);
    // An index past the last object gives null even when no class is asked for.
    EXPECT_EQ(pack->getDataAs(1, nullptr), nullptr);
    FUnknown* converted = pack->getDataAsConverted(0, "CmString");
    ASSERT_NE(converted, nullptr);
    // A converted object comes with a reference that the caller must drop, unlike the results of
    // getDataAs above.
    converted->dropReference();
    EXPECT_EQ(pack->getDataAsConverted(0, "UBitmap"), nullptr);

    // Static, so that the lambda below can write to it without a capture.
    static IDataSource* handed = nullptr;
    PlatformPasteboard::startPasteboardDrag = [](UView* view, IDataSource* source, UBitmap*,
                                                 const Point* offset) -> int32 {
        handed = source;
        // Gives 2 only when a view arrives and the null offset was passed on as null;
        // startPlatformDrag reports that as true.
        return view && !offset ? 2 : 0;
    };
    EXPECT_TRUE(pack->startPlatformDrag(nullptr, nullptr));
    // The pack's own data is now the wrapped source: what the platform got and what getData()
    // returns are the same object.
    ASSERT_EQ(handed, pack->getData());
    auto* converter = static_cast<UDataConverter*>(objectOfClass(handed, "UDataConverter"));
    ASSERT_NE(converter, nullptr);
    EXPECT_FALSE(converter->isObjectDerivationAllowed());
    EXPECT_EQ(pack->countObjects(), 1) << "the objects through the converter";
    pack->dropReference();

    UDragPack* sourceless = startFrom(nullptr, 0, 0, 0);
    // Without a source view there is nothing to start the platform's drag from.
    EXPECT_FALSE(sourceless->startPlatformDrag(nullptr, nullptr));
    sourceless->dropReference();
}

}  // namespace
}  // namespace Kestrovan
