// The view builder's elements that this library registers with it: the path
// selector row and the expanding elements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/updatehandler.h"
#include "containers/cmstring.h"
#include "gui/core/uelementmakers.h"
#include "gui/values/unumericvalue.h"
#include "gui/views/uexpandview.h"
#include "gui/views/uextensibleview.h"
#include "gui/views/uview.h"
#include "support/buildelementfixture.h"

using namespace Kestrovan;
using namespace KestrovanTest;

TEST_F(BuildElement, APathSelectorRowIsMadeByTheApplicationLibrarysPathSelectorView) {
    // Registered by the application library: its class, style, title and
    // the translated browse button.
    ASSERT_NE(UElementMakers::pathSelectorView, nullptr);
    UView* view =
        build("<pathselector title=\"Firmware\" style=\"files-only\" size=\"0,0,300,0\"/>");
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->getClassName(), "UPathSelectorView");
    std::vector<std::string> titles;
    for (int32 i = 0; i < view->getChildCount(); i++) {
        auto* child = static_cast<UView*>(view->getChildList().at(i));
        // A child without a title may give a null pointer, and building a std::string from null is
        // undefined, so an empty string takes its place and the child still counts.
        titles.push_back(String(child->getTitle()).chars8() ? String(child->getTitle()).chars8()
                                                            : "");
    }
    // Stops the test on a wrong count, because front() and back() must not be called on an empty
    // vector.
    ASSERT_EQ(titles.size(), 3u);
    EXPECT_EQ(titles.front(), "Firmware");
    EXPECT_EQ(titles.back(), "Browse...");
}

// --- Expanding elements -----------------------------------------------------------------

TEST_F(BuildElement, AnExpandableBuildsItsExpansionFromItsTemplateWhenItOpens) {
    // The value has to be there before the build, since the element's name attribute is looked up
    // among the controller's values. The view's own name comes from id.
    controller.addValue("open", new UIntValue(0, 1));
    // The text closes a template it never opened and leaves the last one open: build() supplies
    // the outer pair, which is how a second template gets in.
    UView* built = build(
        "<expandable name=\"open\" id=\"Mixer\" style=\"title-expand static-expand\" "
        "expandtemplate=\"Body\" size=\"0,0,120,20\"/>"
        "</template><template name=\"Body\"><view size=\"0,0,60,45\"/>");
    auto* view = dynamic_cast<UExpandView*>(built);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::string(view->getName().chars8()), "Mixer");
    EXPECT_EQ(view->getStyle(), uint32(UExpandView::kTitleExpand | UExpandView::kStaticExpand));
    EXPECT_EQ(view->getValue(), controller.getValue("open"));
    controller.getValue("open")->setValue(1);
    // Setting the value only queues the change; the view expands when the updates are delivered.
    UpdateHandler::instance()->deliverDeferredChanges(nullptr);
    ASSERT_TRUE(view->isExpanded());
    ASSERT_NE(view->getExpansion(), nullptr);
    // The expansion starts below the 20 high view and keeps its own height of 45, so it ends at
    // 65. Its width becomes the view's 120 in place of the template's 60.
    EXPECT_TRUE(view->getExpansion()->getFrame().isEqual(URect(0, 20, 120, 65)));
    EXPECT_EQ(view->getHeight(), 65);
}

TEST_F(BuildElement, AnExtensibleBuildsItsBaseNowAndItsExtensionWhenItsValueOpens) {
    // Without a value or a base template no view is made.
    EXPECT_EQ(build("<extensible base=\"B\" extension=\"E\" style=\"right\"/>"), nullptr);
    // Added only now, so the build above fails for want of a value and the next one for its
    // unknown base template.
    controller.addValue("more", new UIntValue(0, 1));
    EXPECT_EQ(build("<extensible name=\"more\" base=\"Missing\" extension=\"E\" style=\"right\"/>"),
              nullptr);
    auto* view = dynamic_cast<UExtensibleView*>(
        build("<extensible name=\"more\" base=\"B\" extension=\"E\" style=\"top right\" "
              "size=\"0,0,200,100\"/></template>"
              "<template name=\"B\"><view size=\"0,0,200,100\"/></template>"
              "<template name=\"E\"><view size=\"0,0,80,100\"/>"));
    ASSERT_NE(view, nullptr);
    // The style names both top and right, and right is the side that counts.
    EXPECT_EQ(view->getSide(), uint32(UExtensibleView::kRight));
    ASSERT_NE(view->getBaseView(), nullptr);
    // The base exists as soon as the view is built, while the extension waits for the value to
    // become 1.
    EXPECT_EQ(view->findExtension(), nullptr);
    controller.getValue("more")->setValue(1);
    UpdateHandler::instance()->deliverDeferredChanges(nullptr);
    ASSERT_NE(view->findExtension(), nullptr);
    // The extension is 80 wide and flush with the right edge of the 200 wide view, so it starts at
    // 200 - 80 = 120.
    EXPECT_TRUE(view->findExtension()->getFrame().isEqual(URect(120, 0, 200, 100)));
    controller.getValue("more")->setValue(0);
    UpdateHandler::instance()->deliverDeferredChanges(nullptr);
    EXPECT_EQ(view->findExtension(), nullptr);
}
