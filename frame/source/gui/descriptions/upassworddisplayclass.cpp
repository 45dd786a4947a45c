// The control class "password" of the GUI descriptions: a password display
// on the controller's value of the element's name, with the element's title
// and "displaywidth"; its style is always the secure one, whatever style
// words the element has.
#include "gui/controls/utextedit.h"
#include "gui/descriptions/fcontrolnodes.h"
#include "gui/descriptions/uiclassregistry.h"
#include "gui/values/fcontroller.h"

namespace Kestrovan {

namespace {

UView* createPasswordDisplay(FTagNode* element, IController* controller) {
    auto* node = dynamic_cast<FControlNode*>(element);
    if (!node)
        return nullptr;
    UValue* value = controller ? controller->getValue(node->name.chars8()) : nullptr;
    int32 width = 0;
    node->getIntAttribute("displaywidth", width);
    URect* rect = node->getRect();
    UView* display = UPasswordDisplay::create(*rect, value, node->title.chars16(), width);
    rect->dropReference();
    return display;
}

const bool registered = UControlClass::registerClass("password", &createPasswordDisplay);

}  // namespace

}  // namespace Kestrovan
