// The POSIX text of a native path, as the system calls of the native file
// system take it. Used only inside the storage library.
#pragma once

#include "storage/fnpath.h"

namespace Kestrovan {

struct PosixText {
    char text[FNPath::kPosixBufferSize];
    bool valid;

    explicit PosixText(const FNPath* path) : valid(path && path->getPosixPath(text)) {
        if (!valid)
            text[0] = 0;
    }
    explicit operator bool() const { return valid; }
    operator const char*() const { return text; }
};

}  // namespace Kestrovan
