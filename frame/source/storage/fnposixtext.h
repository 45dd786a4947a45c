// Helpers of the native file system's sources, used only inside the storage
// library: the POSIX text of a path as the system calls take it, the holder
// that releases a path or iterator made for the caller, and a held copy.
#pragma once

#include <memory>

#include "storage/fnfilesystem.h"
#include "storage/fnpath.h"

namespace Kestrovan {

struct DropReference {
    void operator()(CmObject* object) const {
        if (object)
            object->dropReference();
    }
};
template <class T>
using Held = std::unique_ptr<T, DropReference>;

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

}  // namespace Kestrovan
