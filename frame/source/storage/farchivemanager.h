// FArchiveManager: the process-wide holder of the archives mounted under
// archive paths ("scheme://ID/member"). The native file system asks it, for
// each path it is given, whether the path lies inside a mounted archive and
// then hands the operation to that archive's file system. Code of the storage
// layer reaches it only through this interface and the installed instance;
// with none installed no path is an archive path.
#pragma once

#include "base/fstring.h"

namespace Kestrovan {

class CmContainer;
class FFileIterator;
class FFileSystem;
class FPath;

class FArchiveManager {
public:
    virtual ~FArchiveManager() = default;

    // The manager of the process; null while none is installed.
    static FArchiveManager* instance() { return installed; }
    // Installs the manager (null removes it); the caller keeps ownership.
    static void setInstance(FArchiveManager* manager) { installed = manager; }

    // Whether the text begins with one of the archive schemes.
    virtual bool isArchiveUrlText(const ConstString& text) = 0;
    // The same test on the path's full text; false for null.
    virtual bool isArchivePath(const FPath* path) = 0;
    // The file system of the archive that holds the path (no reference
    // added); null when its archive is not mounted.
    virtual FFileSystem* archiveForPath(const FPath* path) = 0;
    // The path of the member inside its archive, new for the caller.
    virtual FPath* memberPath(const FPath* path) = 0;
    // A new iterator over an archive folder whose entries are archive paths;
    // null when there is none.
    virtual FFileIterator* newIterator(const FPath* path) = 0;
    // Whether an archive text names the root of its archive.
    virtual bool isArchiveRootText(const ConstString& text) = 0;
    // The archive's own answer for the path; 0 when none is mounted for it.
    virtual int32 archiveQuery(const FPath* path) = 0;
    // Adds the root path of each mounted archive (new, owned by the list).
    virtual void collectRoots(CmContainer* list) { (void)list; }
    // The name of the archive volume that holds the path; false when none.
    virtual bool getVolumeName(const FPath* path, String& name) {
        (void)path;
        (void)name;
        return false;
    }

private:
    inline static FArchiveManager* installed = nullptr;
};

}  // namespace Kestrovan
