// UController: the application core's controller. Of it, this header holds
// the four standard folders that the core fills at start-up: the preferences
// folder, the local scratch folder, the application's folder and a fourth
// folder. Each is one path object per process, shared by every library.
//
// It also answers whether the caller runs on the main thread and which key
// modifiers are held.
//
// It also names the controller object of the process, which the core makes at
// start-up, and its list of "Idle" receivers: until the core exists there is
// no controller, and the device layer's ports, which register with it when it
// exists, find none.
//
// Kept in this header so that the storage layer below reaches them without
// linking the application core, which completes the class in place.
#pragma once

#include <sys/syscall.h>
#include <unistd.h>

#include "storage/fnpath.h"

namespace Kestrovan {

class CmObject;

class UController {
public:
    // The controller of the process; null until the core makes it.
    static UController* peekInstance() { return current; }

    // The object receives "Idle" on every idle pass of the main thread, until
    // it is removed. The core completes both with its idle processing; until
    // then there is no controller to call them on.
    void addIdleReceiver(CmObject*) {}
    void removeIdleReceiver(CmObject*) {}

    // Whether the caller runs on the main thread (the process's first).
    static bool isMainThread() { return syscall(SYS_gettid) == getpid(); }
    // The key modifiers held at this moment (1 Shift, 2 Command, 4 Option,
    // 8 Control), as the platform layer last reported them.
    static uint32 getKeyModifiers() { return keyModifiers; }
    static void setKeyModifiers(uint32 modifiers) { keyModifiers = modifiers; }

    static FNPath& getPreferencesFolder() { return folderAt(0); }
    static FNPath& getLocalUtmpFolder() { return folderAt(1); }
    static FNPath& getApplicationFolder() { return folderAt(2); }
    static FNPath& getFolder2() { return folderAt(3); }

private:
    static inline UController* current = nullptr;
    static inline uint32 keyModifiers = 0;

    // Inline, so one object per process across the shared libraries.
    static FNPath& folderAt(int32 index) {
        static FNPath folders[4] = {FNPath(FPath::kFolder), FNPath(FPath::kFolder),
                                    FNPath(FPath::kFolder), FNPath(FPath::kFolder)};
        return folders[index];
    }
};

}  // namespace Kestrovan
