/*
 * Collects start-up and termination records in two lists kept in priority order, and runs them on
 * request. A record's constructor puts it in one of the lists; these hold only pointers, so
 * deleting a list leaves the records themselves alone. Termination procedures run only if
 * initializeAll was called before, whatever its result.
 */
#include "base/onetimeprocedure.h"

#include "base/torderedarray.h"

namespace Kestrovan {

namespace {

typedef TOrderedArray<OneTimeProcedureSorter> ProcedureList;

// Made by the first record of their kind; plain pointers, so they are null
// before any static constructor runs.
ProcedureList* gInitializeList = nullptr;
ProcedureList* gTerminateList = nullptr;
bool gInitialized = false;

// Takes the pointer by reference so that the global itself becomes null; a record constructed
// later then starts a new list.
void deleteList(ProcedureList*& list) {
    delete list;
    list = nullptr;
}

}  // namespace

OneTimeProcedure::OneTimeProcedure(bool initialize, Procedure procedure, const char* name,
                                   uint32 priority)
    : name(name), priority(priority), procedure(procedure) {
    ProcedureList*& list = initialize ? gInitializeList : gTerminateList;
    if (!list)
        list = new ProcedureList(64, 64);
    list->add(OneTimeProcedureSorter(this));
}

bool OneTimeProcedure::initializeAll(uint32 level) {
    gInitialized = true;
    ProcedureList* list = gInitializeList;
    if (!list)
        return true;
    for (int32 i = 0; i < list->getCount(); i++) {
        OneTimeProcedure* record = list->at(i)->procedure;
        // The list is sorted, so the first priority above level ends the run: with priorities 10,
        // 20, 90 and level 50 it stops at i = 2, and 90 stays.
        if (record->priority > level) {
            // Those that ran leave the front; the rest keep their order.
            for (int32 ran = 0; ran < i; ran++) list->removeAt(0);
            return true;
        }
        if (!record->procedure(record)) {
            deleteList(gInitializeList);
            return false;
        }
    }
    deleteList(gInitializeList);
    return true;
}

bool OneTimeProcedure::terminateAll() {
    ProcedureList* list = gTerminateList;
    if (!list)
        return true;
    if (gInitialized) {
        for (int32 i = 0; i < list->getCount(); i++) {
            OneTimeProcedure* record = list->at(i)->procedure;
            record->procedure(record);
        }
    }
    deleteList(gTerminateList);
    return true;
}

void OneTimeProcedure::deleteLists() {
    deleteList(gInitializeList);
    deleteList(gTerminateList);
}

}  // namespace Kestrovan
