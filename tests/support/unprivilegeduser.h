// runAsUnprivilegedUser: part of a test run by a user whom the file modes
// bind. Tests run as root in CI, where a file of mode 000 reads as any
// other; so the part runs in a forked child which, under root, hands the
// test's folder to the user "nobody" (65534) and drops to that user first;
// once the child has ended the folder is root's again (a folder of another
// user's is no place for root's files). Under another user the child keeps
// it. The child's checks print as
// usual; the answer says whether the child ran them without a failure.
#pragma once

#include <ftw.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

namespace KestrovanTest {

constexpr uid_t kUnprivilegedID = 65534;

inline int handToUnprivileged(const char* path, const struct stat*, int, struct FTW*) {
    return lchown(path, kUnprivilegedID, kUnprivilegedID) == 0 ? 0 : 1;
}

inline int handBackToRoot(const char* path, const struct stat*, int, struct FTW*) {
    return lchown(path, 0, 0) == 0 ? 0 : 1;
}

// folder: everything the part works in, handed over as a whole.
inline bool runAsUnprivilegedUser(const std::string& folder, const std::function<void()>& part) {
    std::fflush(nullptr);
    pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        if (geteuid() == 0) {
            if (nftw(folder.c_str(), handToUnprivileged, 16, FTW_PHYS) != 0 ||
                setgroups(0, nullptr) != 0 || setgid(kUnprivilegedID) != 0 ||
                setuid(kUnprivilegedID) != 0) {
                std::fprintf(stderr, "cannot become user %d\n", int(kUnprivilegedID));
                _exit(2);
            }
        }
        part();
        std::fflush(nullptr);
        _exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    const bool ended = waitpid(child, &status, 0) == child;
    if (geteuid() == 0)
        nftw(folder.c_str(), handBackToRoot, 16, FTW_PHYS);
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace KestrovanTest
