// UController: the application core's controller. Of it, this header holds
// the four standard folders that the core fills at start-up: the preferences
// folder, the local scratch folder, the application's folder and a fourth
// folder. Each is one path object per process, shared by every library.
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

private:
    // Inline, so one object per process across the shared libraries.
    static FNPath& folderAt(int32 index) {
        static FNPath folders[4] = {FNPath(FPath::kFolder), FNPath(FPath::kFolder),
                                    FNPath(FPath::kFolder), FNPath(FPath::kFolder)};
        return folders[index];
    }
};

}  // namespace Kestrovan
