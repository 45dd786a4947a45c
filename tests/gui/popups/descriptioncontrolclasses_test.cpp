// The control classes that the system itself registers for the 'control'
// element of GUI descriptions: after start-up, each class name builds its
// control from a one-line description, bound to the controller's value of
// the element's name where the class takes one.
#include <gtest/gtest.h>

#include <string>

#include "gui/controls/ucontrol.h"
#include "gui/controls/utextedit.h"
#include "gui/descriptions/ucolorcellclass.h"
#include "gui/descriptions/uiclassregistry.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/values/ufurthervalues.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/ustringvalue.h"
#include "support/recordingdrawport.h"
#include "support/wizardtestkit.h"
#include "tests/gui/descriptions/nodesupport.h"

using namespace Kestrovan;

namespace {

struct ControlClassCase {
    const char* className;
    const char* attributes;
    const char* madeClass;
    // The controller value the control is bound to, or null.
    const char* boundValue;
};

const ControlClassCase kRegisteredClasses[] = {
    {"uoffsetview", "xvalue=\"flag\"", "UOffsetView", nullptr},
    {"ustretchview", "xvalue=\"flag\"", "UStretchView", nullptr},
    {"combobox", "name=\"text\"", "UComboBox", "text"},
    {"visible-switch", "name=\"flag\" style=\"show-on\"", "UVisibiltySwitchControl", "flag"},
    {"colorcell", "name=\"colour\"", "UColorCell", "colour"},
    {"ExpansionBox", "name=\"flag\"", "UExpansionBox", "flag"},
    {"password", "name=\"secret\" displaywidth=\"90\" style=\"border\"", "UPasswordDisplay",
     "secret"},
    {"PopupOverlayGadget", "", "UPopupOverlayGadget", nullptr},
};

FTagNode* firstControlOf(FTagNode* node) {
    for (int32 i = 0; node && i < node->getChildCount(); i++)
        if (node->getChild(i)->isTag(FTagNode::kControl))
            return node->getChild(i);
    return nullptr;
}

}  // namespace

TEST(DescriptionControlClasses, EveryRegisteredClassBuildsItsControl) {
    // The colour cell's start-up procedure registers its class once the
    // default builder exists.
    ASSERT_NE(UIWizard::getDefault(), nullptr);
    ASSERT_TRUE(registerColorCellClass());
    KestrovanTest::MainScheme scheme;
    KestrovanTest::ScriptedController controller;
    controller.addValue("flag", new UIntValue(0, 1));
    controller.addValue("text", new UStringValue);
    auto* secret = new UStringValue;
    secret->setString(u"abc");
    controller.addValue("secret", secret);
    controller.addValue("colour", new UColorValue);
    UView* parent = new UView(URect(0, 0, 600, 600), nullptr);
    UPasswordDisplay* password = nullptr;

    for (const ControlClassCase& c : kRegisteredClasses) {
        SCOPED_TRACE(c.className);
        EXPECT_TRUE(UControlClass::isRegistered(c.className));
        std::string line = std::string("<control class=\"") + c.className +
                           "\" size=\"0,0,120,20\" " + c.attributes + "/>";
        UIWizard wizard;
        wizard.addDescription(
            ("<skin><templates><template name=\"T\">" + line + "</template></templates></skin>")
                .c_str());
        FTagNode* element = firstControlOf(wizard.getDescription()->findTemplate("T"));
        ASSERT_NE(element, nullptr);
        UView* view = wizard.buildView(parent, element, &controller);
        ASSERT_NE(view, nullptr);
        EXPECT_STREQ(view->getClassName(), c.madeClass);
        if (c.boundValue) {
            auto* control = dynamic_cast<UControl*>(view);
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(control->getValue(), controller.values[c.boundValue]);
        }
        if (!password)
            password = dynamic_cast<UPasswordDisplay*>(view);
    }

    // The password display draws its text masked and keeps the secure style
    // whatever style words the element had.
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->getStyle(), 0x40000);
    KestrovanTest::RecordingDrawPort port(password);
    password->drawText(port, password->getLocalRect());
    EXPECT_EQ(port.takeLast("text ").rfind("text *** ", 0), 0u);
    parent->dropReference();
    UIWizard::releaseDefault();
}
