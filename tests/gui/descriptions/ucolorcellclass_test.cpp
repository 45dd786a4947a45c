// The "colorcell" element: the colour value by name or from the scheme's
// skin colours, its style words and radius, and no view without a colour.
#include "gui/descriptions/ucolorcellclass.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/controls/ucolorcell.h"
#include "gui/descriptions/nodesupport.h"
#include "gui/descriptions/uiclassregistry.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/values/ufurthervalues.h"
#include "gui/values/unumericvalue.h"
#include "gui/views/uscheme.h"
#include "support/wizardtestkit.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Puts a scheme of its own in UScheme::mainScheme for the length of one test. The controller knows
// "swatch" as a colour and "number" as an integer value, so a name can be known and still give no
// colour.
class ColorCellClass : public ::testing::Test {
protected:
    ColorCellClass() {
        auto* colour = new UColorValue;
        colour->setColor(UColor(uint32(0x336699)));
        controller.addValue("swatch", colour);
        controller.addValue("number", new UIntValue(0, 10));
        scheme.setSkinColor("accent", UColor(uint32(0xAA5500)));
        saved = UScheme::mainScheme;
        UScheme::mainScheme = &scheme;
    }
    // The scheme is a member and dies with the fixture, so the global pointer must leave it here.
    ~ColorCellClass() override { UScheme::mainScheme = saved; }
    // Returns the cell for one set of attributes, or null when the node or the cell is not made.
    // The wizard is kept in a member because the node belongs to its description; the next call
    // replaces both. The caller drops the returned view.
    UView* build(const std::string& attributes) {
        wizard = std::make_unique<UIWizard>();
        wizard->addDescription(("<skin><templates><template name=\"T\"><control class=\"colorcell\" "
                                "size=\"2,3,22,13\" " +
                                attributes + "/></template></templates></skin>")
                                   .c_str());
        FTagNode* node = firstControl(wizard->getDescription()->findTemplate("T"));
        return node ? createColorCell(node, &controller) : nullptr;
    }

    KestrovanTest::ScriptedController controller;
    std::unique_ptr<UIWizard> wizard;
    UScheme scheme;
    UScheme* saved = nullptr;
};

TEST_F(ColorCellClass, BindsTheNamedValueOrTheSkinColourWithItsWordsAndRadius) {
    struct Case {
        const char* attributes;
        uint32 rgb;
        int32 style;
        int32 radius;
    } cases[] = {
        {"name=\"swatch\" style=\"border dblclick\"", 0x336699, UColorCell::kBorder | UColorCell::kDblClick, 0},
        {"name=\"swatch\" style=\"outline clickthrough selection\"",
         0x336699, UColorCell::kOutline | UColorCell::kClickThrough | UColorCell::kSelection, 0},
        {"name=\"accent\" style=\"schemelookup offscreen click\"", 0xAA5500,
         UColorCell::kOffscreen | UColorCell::kClick, 0},
    };
    // In the last case "schemelookup" turns the search to the skin colours and leaves no bit of
    // its own: the expected style is just kOffscreen and kClick.
    for (const Case& c : cases) {
        UView* view = build(c.attributes);
        ASSERT_NE(view, nullptr) << c.attributes;
        // Checked before the static_cast below, which would not notice a view of another class.
        ASSERT_STREQ(view->getClassName(), "UColorCell");
        auto* cell = static_cast<UColorCell*>(view);
        EXPECT_EQ(cell->getColor().getRGB(), c.rgb) << c.attributes;
        EXPECT_EQ(cell->getStyle(), c.style) << c.attributes;
        // The size attribute gives left, top, width and height, so the right edge is 2 + 22 = 24
        // and the bottom 3 + 13 = 16.
        EXPECT_EQ(cell->getFrame(), URect(2, 3, 24, 16));
        view->dropReference();
    }
    FTagNode* withRadius = nullptr;
    wizard = std::make_unique<UIWizard>();
    wizard->addDescription(
        "<skin><templates><template name=\"T\"><control class=\"colorcell\" name=\"swatch\" "
        "size=\"0,0,10,10\"><property name=\"radius\" value=\"4\"/></control></template>"
        "</templates></skin>");
    // The radius comes from a property child of the control. build() closes its element at once,
    // so this description is written out here.
    withRadius = firstControl(wizard->getDescription()->findTemplate("T"));
    UView* rounded = createColorCell(withRadius, &controller);
    ASSERT_NE(rounded, nullptr);
    EXPECT_EQ(static_cast<UColorCell*>(rounded)->getRadius(), 4);
    rounded->dropReference();
}

// Covers a value of another kind, a name the controller does not have, and a name looked up in a
// scheme that lacks it.
TEST_F(ColorCellClass, WithoutAColourValueThereIsNoCell) {
    for (const char* attributes :
         {"name=\"number\"", "name=\"missing\"", "name=\"nothere\" style=\"schemelookup\""})
        EXPECT_EQ(build(attributes), nullptr) << attributes;
}

TEST_F(ColorCellClass, StartUpRegistersTheElementOnlyWithADefaultBuilder) {
    // Taken as a copy because registration writes to this shared colour; it is put back at the end
    // for later tests.
    const UColor kept = UColorCell::selectionBackground();
    UIWizard::releaseDefault();
    EXPECT_TRUE(registerColorCellClass());
    UIWizard::getDefault()->addDescription(
        "<skin><scheme><color name=\"dialogback\" value=\"#D0D4D8\"/></scheme></skin>");
    // This call meets a default builder whose scheme names "dialogback", and that colour becomes
    // the selection background of the cells.
    EXPECT_TRUE(registerColorCellClass());
    EXPECT_TRUE(UControlClass::isRegistered("colorcell"));
    EXPECT_EQ(UColorCell::selectionBackground().getRGB(), 0xD0D4D8u);
    UIWizard::releaseDefault();
    UColorCell::selectionBackground() = kept;
}

}  // namespace
