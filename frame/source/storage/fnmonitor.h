// FileSystemChange: one change the native file system made on disk, with the
// paths it concerns. FNMonitor: the process-wide receiver of these changes,
// which tells the objects that watch the affected folders. The native file
// system posts each change to the installed monitor through the messenger,
// as the message "PathChanged" that owns the change under "change"; with no
// monitor or no messenger nothing is reported. The monitor handles the
// message on the main thread (handleMessage), whichever thread made the
// change.
#pragma once

#include <initializer_list>

#include "containers/cmobject.h"
#include "storage/fnpath.h"

namespace Kestrovan {

class FileSystemChange : public CmObject {
    FCLASS(FileSystemChange, CmObject)

public:
    // What happened to the path.
    enum Kind : int32 {
        kCreated = 1,  // created or written: a written file closed, a folder made,
                       // the destination of a move
        kRemoved = 2,  // deleted, moved to the trash, the source of a move
        kRenamed = 4   // path1 under its new name, path2 under its old name
    };

    // Takes over one reference to each of the three paths (null allowed).
    // path is the main path: a copy of path1, or of path2 when there is no
    // path1, of its own.
    FileSystemChange(int32 kind, FNPath* path, FNPath* path1, FNPath* path2)
        : kind(kind), path(path), path1(path1), path2(path2) {}
    ~FileSystemChange() override {
        for (FNPath* held : {path, path1, path2})
            if (held)
                held->dropReference();
    }

    FileSystemChange(const FileSystemChange&) = delete;
    FileSystemChange& operator=(const FileSystemChange&) = delete;

    int32 getKind() const { return kind; }
    FNPath* getPath() const { return path; }
    FNPath* getPath1() const { return path1; }
    FNPath* getPath2() const { return path2; }

private:
    int32 kind;
    FNPath* path;
    FNPath* path1;
    FNPath* path2;
};

class FNMonitor : public CmObject {
    FCLASS(FNMonitor, CmObject)

public:
    // The message that carries a change to the monitor, its object under
    // kChangeKey.
    static constexpr const char* kPathChangedMessage = "PathChanged";
    static constexpr const char* kChangeKey = "change";

    // The monitor of the process; null while none is installed.
    static FNMonitor* instance() { return installed; }
    // Installs the monitor (null removes it); the caller keeps ownership.
    static void setInstance(FNMonitor* monitor) { installed = monitor; }

private:
    inline static FNMonitor* installed = nullptr;
};

}  // namespace Kestrovan
