// Start-up and termination procedures. A source file that needs work done
// once the framework is up, or once before it goes down, declares a static
// OneTimeProcedure; the record enters the initialise list or the terminate
// list during static initialisation, ordered by priority (lower runs
// earlier, equal priorities in registration order).
#pragma once

#include "base/ftypes.h"

namespace Kestrovan {

class OneTimeProcedure {
public:
    // true = success; the procedure gets its own record.
    typedef bool (*Procedure)(OneTimeProcedure* record);

    // Stores the fields and adds the record to the initialise list
    // (initialize true) or the terminate list, making the list first.
    OneTimeProcedure(bool initialize, Procedure procedure, const char* name, uint32 priority);

    // Runs the initialise list from its start, every record whose priority is
    // not above level; those that ran leave the list, the others wait for a
    // later call. A procedure that fails ends the run: the rest of the list is
    // discarded unrun and the result is false.
    static bool initializeAll(uint32 level);
    // Runs every terminate procedure in order, if initializeAll was ever
    // called, ignoring their results; then deletes the list. Always true.
    static bool terminateAll();
    // Deletes both lists unrun (the records stay).
    static void deleteLists();

    const char* name;  // the owner of the procedure; not used by the lists
    uint32 priority;
    Procedure procedure;
};

// An element of the procedure lists: orders records by priority as unsigned
// numbers; records of one priority count as equal.
class OneTimeProcedureSorter {
public:
    OneTimeProcedureSorter(OneTimeProcedure* procedure = nullptr) : procedure(procedure) {}

    bool operator<(const OneTimeProcedureSorter& other) const {
        return procedure->priority < other.procedure->priority;
    }
    bool operator==(const OneTimeProcedureSorter& other) const {
        return procedure->priority == other.procedure->priority;
    }

    OneTimeProcedure* procedure;
};

}  // namespace Kestrovan
