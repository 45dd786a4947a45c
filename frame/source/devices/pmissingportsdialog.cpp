#include "devices/pmissingportsdialog.h"

#include "devices/paliasportcontroller.h"
#include "devices/pport.h"

using namespace Kestrovan;

namespace {

PMissingPortsDialog::Runner gRunner = nullptr;
PMissingPortsDialog::Record gRecord;
// The controller of the dialog while it runs.
PAliasPortController* gOpenController = nullptr;

std::string utf8(const ConstString& text) {
    String copy(text);
    return copy.chars8() ? std::string(copy.chars8()) : std::string();
}

}  // namespace

std::vector<PMissingPortsDialog::Row> PMissingPortsDialog::describe(
    PAliasPortController* controller) {
    std::vector<Row> rows;
    if (!controller)
        return rows;
    for (int32 i = 0; i < controller->countMappings(); i++) {
        PPortMapping* mapping = controller->getMapping(i);
        Row row;
        String title;
        PAliasPortController::getRowTitle(*mapping, title);
        row.title = utf8(title);
        PPort* alias = mapping->getAliasPort();
        row.direction = alias && !alias->hasFlag(PPort::kInput) ? "In" : "Out";
        if (PPort* dest = mapping->getDestPort()) {
            String name;
            dest->getDisplayName(name);
            row.mapped = utf8(name);
            row.mapAlways = mapping->getMapAlways() != 0;
        } else {
            row.mapped = "Unmapped";
        }
        rows.push_back(row);
    }
    return rows;
}

int32 PMissingPortsDialog::run(PAliasPortController* controller) {
    if (!controller)
        return 0;
    gRecord.templateName = kTemplateName;
    gRecord.flags = kDialogFlags;
    gRecord.rows = describe(controller);
    gRecord.runs++;
    if (!gRunner)
        return 0;
    PAliasPortController* outer = gOpenController;
    gOpenController = controller;
    int32 result = gRunner(controller, kTemplateName, kDialogFlags);
    gOpenController = outer;
    return result;
}

void PMissingPortsDialog::setRunner(Runner runner) {
    gRunner = runner;
}

void PMissingPortsDialog::rowsRemoved(PAliasPortController* controller) {
    // A dialog that is not open (or not this controller's) is left alone.
    if (!controller || controller != gOpenController)
        return;
    if (controller->countMappings() == 0) {
        gRecord.closes++;
    } else {
        gRecord.rows = describe(controller);
        gRecord.refreshes++;
    }
}

const PMissingPortsDialog::Record& PMissingPortsDialog::lastRecord() {
    return gRecord;
}

void PMissingPortsDialog::clearRecord() {
    gRecord = Record();
}
