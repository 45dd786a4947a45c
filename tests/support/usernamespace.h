// runInUserNamespace: part of a test run in a forked child inside a user
// namespace of its own (a sandbox, a rootless container), its user and
// group maps written by the parent ("<first ID inside> <first outside>
// <count>" lines, as /proc/<process>/uid_map takes them). The parent must
// be root to write a map of more than its own ID. Where given, the child
// becomes that user (and group) first, as root, so that a map of "0 <that
// user> 1" is the namespace "unshare -U -r" makes for that user. The
// child's checks print as usual; the answer tells whether the child ran
// them without a failure, or whether the system refuses a new user
// namespace (the caller skips then).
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

inline bool writeWhole(const std::string& path, const std::string& text) {
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    const bool written =
        fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0)
        close(fd);
    return written;
}

inline InUserNamespace runInUserNamespace(const std::string& uidMap, const std::string& gidMap,
                                          const std::function<void()>& part,
                                          uid_t becomeFirst = static_cast<uid_t>(-1)) {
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
        if (becomeFirst != static_cast<uid_t>(-1) &&
            (setgroups(0, nullptr) != 0 || setgid(becomeFirst) != 0 || setuid(becomeFirst) != 0 ||
             prctl(PR_SET_DUMPABLE, 1) != 0)) {
            std::fprintf(stderr, "cannot become user %d\n", int(becomeFirst));
            _exit(2);
        }
        char byte = unshare(CLONE_NEWUSER) == 0 ? 'y' : 'n';
        if (write(entered[1], &byte, 1) != 1 || byte != 'y')
            _exit(3);
        if (read(mapped[0], &byte, 1) != 1 || byte != 'y')
            _exit(2);
        part();
        std::fflush(nullptr);
        _exit(testing::Test::HasFailure() ? 1 : 0);
    }
    close(entered[1]);
    close(mapped[0]);
    char byte = 0;
    const std::string proc = "/proc/" + std::to_string(child);
    if (read(entered[0], &byte, 1) == 1 && byte == 'y') {
        const bool written = writeWhole(proc + "/uid_map", uidMap) &&
                             writeWhole(proc + "/gid_map", gidMap);
        byte = written ? 'y' : 'n';
        if (!written)
            std::fprintf(stderr, "the maps \"%s\" and \"%s\" cannot be written\n", uidMap.c_str(),
                         gidMap.c_str());
        if (write(mapped[1], &byte, 1) != 1)
            byte = 'n';
    }
    close(entered[0]);
    close(mapped[1]);
    int status = 0;
    const bool ended = waitpid(child, &status, 0) == child && WIFEXITED(status);
    if (ended && WEXITSTATUS(status) == 3)
        return InUserNamespace::refused;
    return ended && WEXITSTATUS(status) == 0 ? InUserNamespace::passed : InUserNamespace::failed;
}

}  // namespace KestrovanTest
