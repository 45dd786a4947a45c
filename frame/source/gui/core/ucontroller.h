// UController: the application core's controller. Of it, this header holds
// the four standard folders that the core fills at start-up (the preferences
// folder, the local scratch folder, the application's folder and a fourth
// folder; each one path object per process, shared by every library) and the
// pass of idle processing that long operations give the application.
//
// Kept in this header so that the storage layer below reaches them without
// linking the application core, which completes the class in place.
#pragma once

#include "storage/fnpath.h"

namespace Kestrovan {

class UController {
public:
    static FNPath& getPreferencesFolder() { return folderAt(0); }
    static FNPath& getLocalUtmpFolder() { return folderAt(1); }
    static FNPath& getApplicationFolder() { return folderAt(2); }
    static FNPath& getFolder2() { return folderAt(3); }

    // Runs the idle processing once through the procedure the controller
    // installs; true. Without one installed it does nothing.
    static bool processPendingEvents() {
        bool (*procedure)() = idleProcedure();
        return procedure ? procedure() : true;
    }
    // Installs the idle pass (null removes it).
    static void setIdleProcedure(bool (*procedure)()) { idleProcedure() = procedure; }

private:
    static bool (*&idleProcedure())() {
        static bool (*procedure)() = nullptr;
        return procedure;
    }

    // Inline, so one object per process across the shared libraries.
    static FNPath& folderAt(int32 index) {
        static FNPath folders[4] = {FNPath(FPath::kFolder), FNPath(FPath::kFolder),
                                    FNPath(FPath::kFolder), FNPath(FPath::kFolder)};
        return folders[index];
    }
};

}  // namespace Kestrovan
