// The popup slider's content from the skin: its templates are built by the
// default view builder, and its slider element is known by the element's
// name.
#include "gui/controls/upopupslider.h"
#include "gui/descriptions/ftagnode.h"
#include "gui/descriptions/uiwizard.h"

namespace Kestrovan {

namespace {

const bool registered = [] {
    UPopupSliderHooks::buildTemplate = [](const char* name, IController* controller) -> UView* {
        UIWizard* wizard = UIWizard::getDefault();
        return wizard ? wizard->createView(name, controller, nullptr) : nullptr;
    };
    UPopupSliderHooks::elementName = [](FTagNode* element) -> const char* {
        return element ? element->name.chars8() : nullptr;
    };
    return true;
}();

}  // namespace

}  // namespace Kestrovan
