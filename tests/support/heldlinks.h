// Holds this process as it is about to make a hard link (link() or linkat())
// whose new name holds a given text, until the test lets it go: it writes a
// byte to one pipe and waits for one on another. The link is made then, or
// refused as a file system without hard links refuses it (EPERM), as asked.
// For tests that run two copies of a save (a forked process) and stop one of
// them between two of its steps.
//
// It defines link() and linkat() for the whole program, the product's
// libraries included, going straight to the system otherwise: include it in
// one source of a test program only.
#pragma once

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace KestrovanTest {

struct LinkHold {
    // The text of the name to hold at; null: none.
    const char* namePart = nullptr;
    int held = -1;
    int release = -1;
    bool refuse = false;
};
inline LinkHold gLinkHold;

// Holds the next link whose new name holds the text: a byte to held, then
// one awaited from release (not held for a held of -1); once.
inline void holdLinkNamed(const char* namePart, int held, int release, bool refuse) {
    gLinkHold = {namePart, held, release, refuse};
}

}  // namespace KestrovanTest

extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to,
                      int flags) noexcept {
    KestrovanTest::LinkHold& hold = KestrovanTest::gLinkHold;
    if (hold.namePart && std::strstr(to, hold.namePart)) {
        const KestrovanTest::LinkHold now = hold;
        hold.namePart = nullptr;
        char byte = 1;
        const int error = errno;
        if (now.held >= 0 && (write(now.held, &byte, 1) != 1 || read(now.release, &byte, 1) != 1))
            _exit(3);
        errno = error;
        if (now.refuse) {
            errno = EPERM;
            return -1;
        }
    }
    return static_cast<int>(syscall(SYS_linkat, fromFolder, from, toFolder, to, flags));
}

extern "C" int link(const char* from, const char* to) noexcept {
    return linkat(AT_FDCWD, from, AT_FDCWD, to, 0);
}
