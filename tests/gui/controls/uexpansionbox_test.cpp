/*
 * Checks the plus/minus box that opens and closes a section, first as state, then as drawing, then
 * under the mouse. The sign comes from the bound value, 0 for plus and 1 for minus, unless a style
 * bit fixes it, and a click changes that same value. Drawing is compared as text lines from a
 * recording port, so the order of the strokes matters too. The last test looks at the label an
 * expand view creates for its title.
 */
#include "gui/controls/uexpansionbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/controls/ulabel.h"
#include "gui/values/unumericvalue.h"
#include "gui/views/uexpandview.h"
#include "support/recordingdrawport.h"

using namespace Kestrovan;
using KestrovanTest::RecordingDrawPort;

namespace {

// take() also empties the port, so each drawing is compared alone. Pen and brush changes are left
// out, because only the shapes are of interest.
std::vector<std::string> shapes(RecordingDrawPort& port) {
    std::vector<std::string> out;
    for (const std::string& line : port.take())
        if (line.rfind("pen", 0) != 0 && line.rfind("brush", 0) != 0)
            out.push_back(line);
    return out;
}

TEST(UExpansionBox, ShowsTheSignOfItsValueUnlessItsStyleFixesOne) {
    struct Case {
        uint32 boxStyle;
        int32 value;
        bool minus;
    };
    const Case cases[] = {
        {UExpansionBox::kOpaque, 0, false},
        {UExpansionBox::kOpaque, 1, true},
        {UExpansionBox::kOpaque | UExpansionBox::kAlwaysPlus, 1, false},
        {UExpansionBox::kOpaque | UExpansionBox::kAlwaysMinus, 0, true},
    };
    for (const Case& c : cases) {
        auto* value = new UIntValue(0, 1);
        value->setValue(c.value);
        auto* box = new UExpansionBox(URect(0, 0, 15, 15), value, c.boxStyle, 0x100);
        EXPECT_EQ(box->showsMinus(), c.minus) << c.boxStyle << " " << c.value;
        box->dropReference();
        value->dropReference();
    }
}

TEST(UExpansionBox, DrawsANineByNineBoxWithOddSidesAndItsSign) {
    UView host(URect(0, 0, 40, 40), nullptr);
    RecordingDrawPort port(&host);
    // A 10 x 10 rect is drawn 9 x 9; mid 4.
    UExpansionBox::drawBox(port, URect(0, 0, 10, 10), false, true, UColor(int32(1)),
                           UColor(int32(0)));
    EXPECT_EQ(shapes(port), (std::vector<std::string>{"paint 0,0,9,9", "frame 0,0,9,9", "move 2,4",
                                                      "line 6,4", "move 4,2", "line 4,6"}));
    // This rect is already 9 x 9 and keeps its size. Its middle is 10 + 4 = 14 across and 20 + 4 =
    // 24 down, and the stroke runs from 12 to 16. A minus lacks the vertical stroke.
    UExpansionBox::drawBox(port, URect(10, 20, 19, 29), true, true, UColor(int32(1)),
                           UColor(int32(0)));
    EXPECT_EQ(shapes(port), (std::vector<std::string>{"paint 10,20,19,29", "frame 10,20,19,29",
                                                      "move 12,24", "line 16,24"}));
}

TEST(UExpansionBox, AClickTogglesTheValueUnlessTheSignIsFixed) {
    auto* value = new UIntValue(0, 1);
    auto* box = new UExpansionBox(URect(0, 0, 15, 15), value, UExpansionBox::kOpaque, 0x100);
    box->onMouseDown(Point(3, 3));
    EXPECT_EQ(value->getValue(), 1);
    box->onMouseDown(Point(3, 3));
    EXPECT_EQ(value->getValue(), 0);
    box->dropReference();

    auto* plus = new UExpansionBox(URect(0, 0, 15, 15), value,
                                   UExpansionBox::kOpaque | UExpansionBox::kAlwaysPlus, 0x100);
    // The style holds the sign, so a click must not leave the value changed.
    plus->onMouseDown(Point(3, 3));
    EXPECT_EQ(value->getValue(), 0);  // a push: set and reset
    plus->dropReference();
    value->dropReference();
}

TEST(UExpansionBox, TheExpandViewsTitleIsALabelOfTheControls) {
    UExpandView titled(URect(0, 0, 100, 20), UExpandView::kTitle, u"Section", nullptr);
    ASSERT_EQ(titled.getChildCount(), 1);
    // The cast fails if the title is any other kind of view.
    auto* label = dynamic_cast<ULabel*>(titled.getFirstChild());
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->getFrame().isEqual(URect(5, 0, 40, 20)));
    EXPECT_EQ(std::u16string(label->getTitle()), u"Section");
}

}  // namespace
