#include "devices/pmissingportsdialog.h"

#include "devices/paliasportcontroller.h"
#include "gui/app/ustandarddialog.h"

using namespace Kestrovan;

namespace {

// The template in a standard dialog: its OK and Cancel, help, size limits,
// background and title come from the template; OK sends "modal apply" to
// the controller, which applies the choices then.
int32 runTemplate(PAliasPortController* controller, const char* templateName, int32 flags) {
    return UStandardDialog::runTemplate(templateName, static_cast<IController*>(controller),
                                        static_cast<uint32>(flags), nullptr, nullptr, nullptr,
                                        nullptr)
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
