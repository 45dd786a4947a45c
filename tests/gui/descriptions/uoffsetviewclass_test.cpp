// The control classes "uoffsetview" and "ustretchview": values by name,
// the style words of each, and the minimum percentages.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/controls/uoffsetview.h"
#include "gui/descriptions/nodesupport.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/values/unumericvalue.h"
#include "support/wizardtestkit.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Fixture that turns one control element into a live view. The controller holds the values that
// the xvalue and yvalue attributes name, x and y being the only names added. It is declared before
// the wizard, so it is destroyed after it.
class OffsetViewClass : public ::testing::Test {
protected:
    OffsetViewClass() {
        controller.addValue("x", new UIntValue(25, 100));
        controller.addValue("y", new UIntValue(0, 100));
    }
    // Wraps the element in a skin with the single template T, parses that text and builds the
    // template's first control, or returns null when none is found. Each call replaces the wizard,
    // and with it the description parsed before. The caller holds a reference to the returned view
    // and has to drop it.
    UView* build(const std::string& element) {
        wizard = std::make_unique<UIWizard>();
        wizard->addDescription(
            ("<skin><templates><template name=\"T\">" + element + "</template></templates></skin>")
                .c_str());
        FTagNode* node = firstControl(wizard->getDescription()->findTemplate("T"));
        return node ? wizard->buildView(nullptr, node, &controller) : nullptr;
    }
    KestrovanTest::ScriptedController controller;
    std::unique_ptr<UIWizard> wizard;
};

TEST_F(OffsetViewClass, BuildsBothViewsWithTheirValuesWordsAndMinimums) {
    UView* offset = build(
        "<control class=\"uoffsetview\" size=\"1,2,100,50\" xvalue=\"x\" yvalue=\"none\" "
        "style=\"invert-yvalue stretch-all\"/>");
    ASSERT_NE(offset, nullptr);
    ASSERT_STREQ(offset->getClassName(), "UOffsetView");
    auto* o = static_cast<UOffsetView*>(offset);
    EXPECT_EQ(o->getXValue(), controller.getValue("x"));
    // No value called "none" was added to the controller, so the lookup yields null and the view
    // is still built.
    EXPECT_EQ(o->getYValue(), nullptr);
    EXPECT_EQ(o->getStyle(), UOffsetView::kInvertY) << "the offset view has no stretch words";
    // The size attribute is left, top, width and height, while URect takes edges: 1 + 100 = 101
    // and 2 + 50 = 52.
    EXPECT_EQ(o->getFrame(), URect(1, 2, 101, 52));
    offset->dropReference();

    struct Case {
        const char* attributes;
        int32 style;
        // Percentages come back as fractions, so 10 reads as 0.1. Text that does not start with a
        // number, such as "x5", counts as 0.
        float xMinimum, yMinimum;
    } cases[] = {
        {"style=\"stretch-left invert-xvalue\" xminpercent=\"10\" yminpercent=\"x5\"",
         UOffsetView::kStretchLeft | UOffsetView::kInvertX, 0.1f, 0.0f},
        {"style=\"stretch-all\"", UOffsetView::kStretchAll, 0.0f, 0.0f},
        {"style=\"stretch-top stretch-bottom\" yminpercent=\"50\"",
         UOffsetView::kStretchTop | UOffsetView::kStretchBottom, 0.0f, 0.5f},
        // Held to the whole and to nothing.
        {"xminpercent=\"1073741824\" yminpercent=\"-30\"", 0, 1.0f, 0.0f},
        {"xminpercent=\"99999999999999999999\" yminpercent=\"101\"", 0, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        UView* view = build(std::string("<control class=\"ustretchview\" size=\"0,0,100,50\" "
                                        "xvalue=\"x\" yvalue=\"y\" ") +
                            c.attributes + "/>");
        ASSERT_NE(view, nullptr) << c.attributes;
        // The cast below is unchecked, so the class name has to be asserted first.
        ASSERT_STREQ(view->getClassName(), "UStretchView");
        auto* s = static_cast<UStretchView*>(view);
        EXPECT_EQ(s->getStyle(), c.style) << c.attributes;
        EXPECT_FLOAT_EQ(s->getXMinimum(), c.xMinimum) << c.attributes;
        EXPECT_FLOAT_EQ(s->getYMinimum(), c.yMinimum) << c.attributes;
        EXPECT_EQ(s->getYValue(), controller.getValue("y"));
        view->dropReference();
    }
}

TEST_F(OffsetViewClass, AMinimumBeyondTheWholeKeepsTheChildInsideTheView) {
    UView* view = build(
        "<control class=\"ustretchview\" size=\"0,0,220,50\" xvalue=\"y\" "
        "style=\"stretch-right\" xminpercent=\"1073741824\"/>");
    ASSERT_NE(view, nullptr);
    view->addView(new UView(URect(20, 0, 40, 10), nullptr));
    static_cast<UStretchView*>(view)->updateLayout();
    // The minimum is held to 1.0, the full 220 of the view. Only the right edge stretches: it
    // moves from 40 to 220 while the left edge stays at 20.
    EXPECT_EQ(view->getFirstChild()->getFrame(), URect(20, 0, 220, 10));
    view->dropReference();
}

}  // namespace
