// The control class "visible-switch" of the GUI descriptions: an invisible
// control that drives the builder's value of the element's name as it is
// shown and hidden, as its style words ("show-on", "show-off", "hide-on",
// "hide-off") say.
#include "gui/controls/ualternateview.h"
#include "gui/descriptions/fcontrolnodes.h"
#include "gui/descriptions/uiclassregistry.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/values/uvalue.h"

namespace Kestrovan {

namespace {

UView* createVisibilitySwitch(FTagNode* element, IController* controller) {
    auto* node = dynamic_cast<FControlNode*>(element);
    if (!node)
        return nullptr;
    UIWizard* wizard =
        UIWizard::currentWizard() ? UIWizard::currentWizard() : UIWizard::getDefault();
    UValue* value = wizard ? wizard->getValue(node->name.chars8(), controller) : nullptr;
    URect* rect = node->getRect();
    auto* control = new UVisibiltySwitchControl(
        *rect, value, UVisibiltySwitchControl::parseStyle(node->getAttribute("style")));
    rect->dropReference();
    if (value)
        value->dropReference();
    return control;
}

const bool registered = UControlClass::registerClass("visible-switch", &createVisibilitySwitch);

}  // namespace

}  // namespace Kestrovan
