// runInChild: part of a test run in a forked child as another user, or
// inside a user namespace of its own (a sandbox, a rootless container), or
// both. The namespace's user and group maps are written by the parent
// ("<first ID inside> <first outside> <count>" lines, as
// /proc/<process>/uid_map takes them), which must be root to write a map
// of more than its own ID. A child that becomes a user first (as root) in
// a namespace of the map "0 <that user> 1" is in the namespace "unshare -U
// -r" makes for that user. The child's checks print as usual; the answer
// tells whether the child ran them without a failure, or whether the
// system refuses a new user namespace (the caller skips then).
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

namespace KestrovanTest {

enum class InUserNamespace { passed, failed, refused };

// How the child runs: as the user given (and that user's ID as its group;
// -1: as the test runs), in a user namespace of the maps given (none where
// they are empty).
struct ChildAs {
    uid_t user = static_cast<uid_t>(-1);
    std::string uidMap;
    std::string gidMap;
};

inline bool writeWhole(const std::string& path, const std::string& text) {
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    const bool written =
        fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0)
        close(fd);
    return written;
}

inline InUserNamespace runInChild(const ChildAs& as, const std::function<void()>& part) {
    const bool enter = !as.uidMap.empty();
    int entered[2];
    int mapped[2];
    if (pipe(entered) != 0 || pipe(mapped) != 0)
        return InUserNamespace::failed;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return InUserNamespace::failed;
    if (child == 0) {
        close(entered[0]);
        close(mapped[1]);
        if (as.user != static_cast<uid_t>(-1) &&
            (setgroups(0, nullptr) != 0 || setgid(as.user) != 0 || setuid(as.user) != 0 ||
             prctl(PR_SET_DUMPABLE, 1) != 0)) {
            std::fprintf(stderr, "cannot become user %d\n", int(as.user));
            _exit(2);
        }
        if (enter) {
            char byte = unshare(CLONE_NEWUSER) == 0 ? 'y' : 'n';
            if (write(entered[1], &byte, 1) != 1 || byte != 'y')
                _exit(3);
            if (read(mapped[0], &byte, 1) != 1 || byte != 'y')
                _exit(2);
        }
        part();
        std::fflush(nullptr);
        _exit(testing::Test::HasFailure() ? 1 : 0);
    }
    close(entered[1]);
    close(mapped[0]);
    char byte = 0;
    const std::string proc = "/proc/" + std::to_string(child);
    if (enter && read(entered[0], &byte, 1) == 1 && byte == 'y') {
        const bool written =
            writeWhole(proc + "/uid_map", as.uidMap) && writeWhole(proc + "/gid_map", as.gidMap);
        if (!written)
            std::fprintf(stderr, "the maps \"%s\" and \"%s\" cannot be written\n",
                         as.uidMap.c_str(), as.gidMap.c_str());
        byte = written ? 'y' : 'n';
        if (write(mapped[1], &byte, 1) != 1)
            byte = 'n';
    }
    close(entered[0]);
    close(mapped[1]);
    int status = 0;
    const bool ended = waitpid(child, &status, 0) == child && WIFEXITED(status);
    if (enter && ended && WEXITSTATUS(status) == 3)
        return InUserNamespace::refused;
    return ended && WEXITSTATUS(status) == 0 ? InUserNamespace::passed : InUserNamespace::failed;
}

}  // namespace KestrovanTest
