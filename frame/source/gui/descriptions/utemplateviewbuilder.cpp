// The builder of templates by name for the views below: the current view
// builder when there is one, else the default one.
#include "gui/core/utemplateviewbuilder.h"

#include "gui/descriptions/uiwizard.h"

namespace Kestrovan {

namespace {

const bool registered = [] {
    UTemplateViewBuilder::createView = [](const char* name, IController* controller) -> UView* {
        UIWizard* wizard = UIWizard::currentWizard();
        if (!wizard)
            wizard = UIWizard::getDefault();
        return wizard ? wizard->createView(name, controller, nullptr) : nullptr;
    };
    return true;
}();

}  // namespace

}  // namespace Kestrovan
