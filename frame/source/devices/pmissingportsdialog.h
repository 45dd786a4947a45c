// PMissingPortsDialog: the dialog in which the user picks a present port for
// each missing one. It runs the template "MissingPortsDialog" of the GUI
// description in a standard dialog (UStandardDialog::runTemplate, dialog
// flags 0x2001) with a PAliasPortController; the template's view "Mappings"
// is the controller's tree of rows, its "buttons" give OK and Cancel, and
// OK sends "modal apply" to the controller, which applies the choices then.
// The skin supplies the template.
//
// A program without a user interface (or a test) may run the dialog its own
// way through a runner of its own.
#pragma once

#include "base/ftypes.h"

class PAliasPortController;

class PMissingPortsDialog {
public:
    static constexpr const char* kTemplateName = "MissingPortsDialog";
    static constexpr int32 kDialogFlags = 0x2001;

    // Runs the dialog with the controller: 1 when the user confirmed (or the
    // template has no Cancel), 0 when the user cancelled or the dialog could
    // not run (no controller, no GUI description or no such template).
    typedef int32 (*Runner)(PAliasPortController* controller, const char* templateName,
                            int32 flags);
    static int32 run(PAliasPortController* controller);
    // Null puts back the modal run of the GUI description.
    static void setRunner(Runner runner);
};
