// Helpers of the native file system's sources, used only inside the storage
// library: the POSIX text of a path as the system calls take it, and a held
// copy of a path.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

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

// A path text that leads through an open folder, "/proc/self/fd/<N>/<name>"
// (the form in which SafeSave::CheckedPath hands out the places it
// reached), taken apart: the descriptor and the name below it ("." for the
// folder itself, where the descriptor holds a folder), so that the system
// is asked relative to the descriptor and reaches the folder held, whatever
// was renamed or linked on its path meanwhile, with or without /proc. Any
// other text: AT_FDCWD and the text.
struct HeldPath {
    int at;
    const char* name;
    explicit HeldPath(const char* text);
};

// The system calls on such texts (see HeldPath), each as its namesake
// answers: open, stat (lstat where follow is false), rename, link, unlink,
// mkdir, access (the real user's), and a listing of a folder.
int heldOpen(const char* path, int flags, mode_t mode = 0);
int heldStat(const char* path, struct stat* status, bool follow);
int heldRename(const char* from, const char* to);
int heldLink(const char* from, const char* to);
int heldUnlink(const char* path);
int heldMakeFolder(const char* path, mode_t mode);
int heldAccess(const char* path, int mode);
DIR* heldOpenFolder(const char* path);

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
