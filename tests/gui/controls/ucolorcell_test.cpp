// Colour cells: the drawing of each style, the click message with its
// attributes, and the colour cell array's layout and index choice.
#include "gui/controls/ucolorcell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/values/ufurthervalues.h"
#include "gui/values/unumericvalue.h"
#include "support/messagerecorder.h"
#include "support/recordingdrawport.h"

using namespace Kestrovan;
using KestrovanTest::MessageRecorder;
using KestrovanTest::RecordingDrawPort;

namespace {

// The int32 argument picks a colour by its index among the named ones; a uint32 would be read as
// an RGB value, as for the red below.
std::string brush(int32 named) {
    return "brush " + RecordingDrawPort::colourText(UColor(named));
}
// The ending expects a line width of 1, so a wider pen would fail the comparison.
std::string pen(int32 named) {
    return "pen " + RecordingDrawPort::colourText(UColor(named)) + " w1";
}

const UColor kRed(uint32(0xC00000));
const std::string kRedBrush = "brush #C00000";

// Answers the full record of one drawing. The cell may be dropped before the record is taken,
// because the strings are kept by the port.
std::vector<std::string> drawn(int32 style, int32 radius, int32 selected = 0) {
    auto* cell = new UColorCell(URect(0, 0, 10, 10), kRed, style, radius);
    cell->setSelected(selected);
    RecordingDrawPort port(cell);
    cell->draw(port);
    cell->dropReference();
    return port.take();
}

// The complete lists are compared, so an extra, missing or reordered step fails. Each ring takes
// one pixel from each side: with the selection style the ring fills 0,0,10,10, the ground 1,1,9,9
// and the colour 2,2,8,8. Being selected only adds the frame between the ring and the ground.
TEST(UColorCell, EachStyleFramesTheColourAreaAsItShould) {
    using V = std::vector<std::string>;
    // Plain: a Gray 40 ground under the colour.
    EXPECT_EQ(drawn(0, 0), (V{brush(6), "paint 0,0,10,10", kRedBrush, "paint 0,0,10,10"}));
    // "selection" without "border" shrinks the colour once more: a ring of Gray 40.
    EXPECT_EQ(drawn(UColorCell::kSelection, 0),
              (V{brush(0), "paint 0,0,10,10", brush(6), "paint 1,1,9,9", kRedBrush,
                 "paint 2,2,8,8"}));
    EXPECT_EQ(drawn(UColorCell::kSelection, 0, 1),
              (V{brush(0), "paint 0,0,10,10", pen(0), "frame 0,0,10,10", brush(6),
                 "paint 1,1,9,9", kRedBrush, "paint 2,2,8,8"}));
    // A radius leaves the ground out and rounds the colour.
    EXPECT_EQ(drawn(UColorCell::kOutline, 3),
              (V{pen(0), "frame 0,0,10,10", kRedBrush, "round 1,1,9,9 3"}));
    // The sunken border: two rings, light at the bottom right.
    EXPECT_EQ(drawn(UColorCell::kBorder, 0),
              (V{pen(9), "move 0,9", "line 0,0", "line 8,0", pen(1), "move 9,0", "line 9,9",
                 "line 1,9", pen(11), "move 1,8", "line 1,1", "line 7,1", pen(5), "move 8,1",
                 "line 8,8", "line 2,8", kRedBrush, "paint 2,2,8,8"}));
}

TEST(UColorCell, AClickTellsTheValuesTargetWhereAndWhichCell) {
    struct Case {
        int32 style;
        bool taken;
        bool told;
        bool doubleClickState;
    } cases[] = {
        {0, true, true, false},
        {UColorCell::kDblClick, true, true, true},
        {UColorCell::kClickThrough, false, false, false},
    };
    for (const Case& c : cases) {
        MessageRecorder target;
        bool hadDoubleClick = false;
        CmObject* sender = nullptr;
        UPoint* where = nullptr;
        // Runs inside onMouseDown and copies what the message holds into the variables above, as
        // the message is looked at only here.
        target.handler = [&](FMessage& message) {
            int64 ignored = 0;
            // Only the presence of the attribute matters; its number is thrown away.
            hadDoubleClick = message.getInt("Dbl Click", ignored) == kResultOk;
            sender = message.getObject("ColorCell");
            where = static_cast<UPoint*>(message.getObject("where"));
            // The extra reference keeps the point usable after the message has gone; it is dropped
            // once the corner has been compared.
            if (where)
                where->addReference();
        };
        auto* value = new UColorValue;
        value->setTarget(&target, 5, false);
        auto* cell = new UColorCell(URect(10, 20, 30, 32), value, c.style, 0);
        EXPECT_EQ(cell->onMouseDown(Point(2, 2)), c.taken) << c.style;
        ASSERT_EQ(target.ids.size(), c.told ? 1u : 0u) << c.style;
        if (c.told) {
            EXPECT_EQ(target.ids[0], UColorCell::kSelectedMessage);
            EXPECT_EQ(sender, cell);
            ASSERT_NE(where, nullptr);
            // The bottom-left corner of the bounds, on the screen.
            Point corner(0, 12);
            // The bounds are 20 by 12, so the corner is 0,12 wherever the click fell; the point
            // 2,2 must not show up in the message. The conversion changes the point in place.
            cell->localToScreenPoint(corner);
            EXPECT_EQ(where->h, corner.h);
            EXPECT_EQ(where->v, corner.v);
            where->dropReference();
            EXPECT_EQ(hadDoubleClick, c.doubleClickState) << c.style;
        }
        // The recorder ends with this pass of the loop, so the value must let go of it first.
        value->setTarget(nullptr, 0, false);
        cell->dropReference();
        value->dropReference();
    }
}

TEST(UColorCell, WithoutATargetTheClickIsTakenAndWheelsAreRefused) {
    auto* cell = new UColorCell(URect(0, 0, 10, 10), kRed, 0, 0);
    // A cell made from a fixed colour has nobody to tell, yet it still takes the click.
    EXPECT_TRUE(cell->onMouseDown(Point(1, 1)));
    FMessage wheel("Wheel");
    EXPECT_EQ(cell->handleMessage(wheel), -1);
    EXPECT_FALSE(cell->isUserEditable());
    EXPECT_TRUE(cell->wantsFocus());
    UColor shown = cell->getColor();
    EXPECT_EQ(shown.getRGB(), 0xC00000u);
    cell->dropReference();
}

TEST(UColorCellArray, HoldsTheNamedColoursInTwoRowsAndPicksByPosition) {
    auto* index = new UIntValue(0, 32);
    MessageRecorder target;
    index->setTarget(&target, 3, false);
    auto* cells = new UColorCellArray(URect(5, 5, 335, 45), index);
    // Half of the height of 40, one half for each row. Seventeen slots of 20 need 340, more than
    // the 330 available, which is why the last slot overhangs.
    EXPECT_EQ(cells->getCellWidth(), 20);
    ASSERT_EQ(cells->getChildCount(), UColorCellArray::kColorCount);
    auto child = [](UView* view, int32 i) { return static_cast<UView*>(view->getChildList().at(i)); };
    // Slot 16 starts the second row; slot 32 reaches past the right edge.
    EXPECT_EQ(child(cells, 15)->getFrame(), URect(300, 0, 320, 20));
    EXPECT_EQ(child(cells, 16)->getFrame(), URect(0, 20, 20, 40));
    EXPECT_EQ(child(cells, 32)->getFrame(), URect(320, 20, 340, 40));
    // A slot is a view of its own with the colour cell as its first child. The cell measures 15 in
    // a slot of 20, leaving a gap of 5 to its neighbours.
    auto* cell = static_cast<UColorCell*>(child(child(cells, 32), 0));
    EXPECT_EQ(cell->getFrame(), URect(0, 0, 15, 15));
    EXPECT_EQ(cell->getColor(), UColor(int32(32)));

    // Points are relative to the array, and the index is the column plus 16 for the second row:
    // 45,30 is column 2 of row 1, hence 18. To the right of slot 15 the first row is empty, and a
    // click there at 325,5 gives column 16, the same index as the start of the second row.
    struct Case {
        Point where;
        int32 index;
    } cases[] = {{{5, 5}, 0}, {{319, 19}, 15}, {{325, 5}, 16}, {{5, 21}, 16}, {{45, 30}, 18}};
    for (const Case& c : cases) {
        target.ids.clear();
        EXPECT_TRUE(cells->onMouseDown(c.where));
        EXPECT_EQ(index->getValue(), c.index) << c.where.h << "," << c.where.v;
    }
    index->setTarget(nullptr, 0, false);
    cells->dropReference();
    index->dropReference();
}

}  // namespace
