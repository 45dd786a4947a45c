#include "devices/pmissingportsdialog.h"

#include "devices/paliasportcontroller.h"
#include "gui/descriptions/uiwizard.h"

using namespace Kestrovan;

namespace {

int32 runTemplate(PAliasPortController* controller, const char* templateName, int32 flags) {
    UIWizard* wizard = UIWizard::peekDefault();
    return wizard && wizard->runModalDialog(templateName, static_cast<IController*>(controller),
                                            static_cast<uint32>(flags), nullptr, 0)
               ? 1
               : 0;
}

PMissingPortsDialog::Runner gRunner = &runTemplate;

}  // namespace

int32 PMissingPortsDialog::run(PAliasPortController* controller) {
    return controller ? gRunner(controller, kTemplateName, kDialogFlags) : 0;
}

void PMissingPortsDialog::setRunner(Runner runner) {
    gRunner = runner ? runner : &runTemplate;
}
