// Helpers of the native file system's sources, used only inside the storage
// library: the POSIX text of a path as the system calls take it, and a held
// copy of a path.
#pragma once

#include "containers/iptr.h"
#include "storage/fnfilesystem.h"
#include "storage/fnpath.h"

namespace Kestrovan {

// A copy of the path (or other object) of the same class, held.
template <class T>
Held<T> copyOf(const T* object) {
    return Held<T>(static_cast<T*>(object->clone()));
}

struct PosixText {
    char text[FNPath::kPosixBufferSize];
    bool valid;

    // The text of the path's native form; empty and not valid when the path
    // has none or it does not fit.
    explicit PosixText(FPath* path) {
        Held<FNPath> native(FNFileSystem::instance()->toNativePath(path));
        valid = native && native->getPosixPath(text);
        if (!valid)
            text[0] = 0;
    }
    explicit operator bool() const { return valid; }
    operator const char*() const { return text; }
};

// Renames from to to without ever replacing what to names: 0, or the
// system's error number (EEXIST when the name is taken). Where the file system
// cannot refuse a replacement itself (RENAME_NOREPLACE), renameByLinking does
// the same without a window in which the name could be taken over.
int renameWithoutReplacing(const char* from, const char* to);
// A file or link gets a second name (link fails on a taken name) and loses its
// first; a folder moves onto a placeholder folder made for it (mkdir fails on
// a taken name), which only an empty folder can replace.
int renameByLinking(const char* from, const char* to);

}  // namespace Kestrovan
