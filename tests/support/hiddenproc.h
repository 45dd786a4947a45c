// hideProc: hides /proc from the calling process, as containers that mount
// none do: a mount namespace of its own, with an empty folder over /proc.
// False when the system refuses (it needs root). mayHideProc asks so in a
// child, leaving the caller as it is.
#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace KestrovanTest {

inline bool hideProc() {
    return unshare(CLONE_NEWNS) == 0 &&
           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("none", "/proc", "tmpfs", 0, nullptr) == 0;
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
