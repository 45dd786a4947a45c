// Holds this process as it is about to rename a file (rename() or
// renameat()) whose name holds a given text, until the test lets it go: it
// writes a byte to one pipe and waits for one on another (the test may end the process there instead). For tests
// that run two copies of a save (a forked process) and stop one of them
// between two of its steps.
//
// It defines rename() and renameat() for the whole program, the product's
// libraries included, going straight to the system otherwise: include it in one source
// of a test program only.
#pragma once

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace KestrovanTest {

struct RenameHold {
    // The text of the old name to hold at; null: none.
    const char* namePart = nullptr;
    int held = -1;
    int release = -1;
};
inline RenameHold gRenameHold;

// Holds the next rename whose old name holds the text: a byte to held, then
// one awaited from release; once.
inline void holdRenameFrom(const char* namePart, int held, int release) {
    gRenameHold = {namePart, held, release};
}

}  // namespace KestrovanTest

extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to) noexcept {
    KestrovanTest::RenameHold& hold = KestrovanTest::gRenameHold;
    if (hold.namePart && std::strstr(from, hold.namePart)) {
        const KestrovanTest::RenameHold now = hold;
        hold.namePart = nullptr;
        char byte = 1;
        if (write(now.held, &byte, 1) != 1 || read(now.release, &byte, 1) != 1)
            _exit(3);
    }
    return static_cast<int>(syscall(SYS_renameat2, fromFolder, from, toFolder, to, 0));
}

extern "C" int rename(const char* from, const char* to) noexcept {
    return renameat(AT_FDCWD, from, AT_FDCWD, to);
}
