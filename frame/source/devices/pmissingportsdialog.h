// PMissingPortsDialog: the dialog in which the user picks a present port for
// each missing one. It runs the template "MissingPortsDialog" modally with a
// PAliasPortController (dialog flags 0x2001); the template's view "Mappings"
// lists the rows, and confirming sends "modal apply" to the controller.
//
// The dialogs of the user interface are not built yet. Until they are, the
// dialog runs through a runner that can be installed (the user interface's,
// or a test's); without one it records what it would show and answers
// without a choice, so every connection stays with its alias port.
#pragma once

#include <string>
#include <vector>

#include "base/ftypes.h"

class PAliasPortController;

class PMissingPortsDialog {
public:
    static constexpr const char* kTemplateName = "MissingPortsDialog";
    static constexpr int32 kDialogFlags = 0x2001;

    // One row as the dialog would show it.
    struct Row {
        std::string title;      // the row's title (getRowTitle), UTF-8
        std::string direction;  // "In" for a port that sends events, else "Out"
        std::string mapped;     // the chosen port's display name, else "Unmapped"
        bool mapAlways = false;
    };

    // What the dialog showed last, and what happened to it since.
    struct Record {
        std::string templateName;
        int32 flags = 0;
        std::vector<Row> rows;
        int32 runs = 0;       // times the dialog was run
        int32 refreshes = 0;  // times its rows were shown again after pruning
        int32 closes = 0;     // times it closed itself for want of rows
    };

    // Runs the dialog with the controller; answers the runner's result (1
    // confirmed, 0 cancelled). The recorder, without a runner, answers 0.
    typedef int32 (*Runner)(PAliasPortController* controller, const char* templateName,
                            int32 flags);
    static int32 run(PAliasPortController* controller);
    // Null puts the recorder back.
    static void setRunner(Runner runner);

    // The controller's rows changed while the dialog may be open: the dialog
    // closes when no row is left, else shows its rows again.
    static void rowsRemoved(PAliasPortController* controller);

    // The rows of a controller as the dialog shows them.
    static std::vector<Row> describe(PAliasPortController* controller);

    static const Record& lastRecord();
    static void clearRecord();
};
