// hideProc: hides /proc from the calling process, as containers that mount
// none do: a mount namespace of its own, with an empty folder over /proc.
// False when the system refuses (it needs root). As the process exits,
// /proc comes back, so that what runs at exit and needs it (the leak
// checker of the sanitizer builds reads the threads there) still finds it.
// mayHideProc asks so in a child, leaving the caller as it is.
#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace KestrovanTest {

inline void showProcAgain() {
    umount2("/proc", MNT_DETACH);
}

inline bool hideProc() {
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
        return false;
    // Registered after the sanitizer's own exit work, so run before it.
    std::atexit(&showProcAgain);
    return true;
}

inline bool mayHideProc() {
    std::fflush(nullptr);
    const pid_t probe = fork();
    if (probe < 0)
        return false;
    if (probe == 0)
        _exit(hideProc() ? 0 : 3);
    int status = 0;
    return waitpid(probe, &status, 0) == probe && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace KestrovanTest
