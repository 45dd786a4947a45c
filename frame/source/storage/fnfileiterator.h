// FNFileIterator: the entries of one folder of the local disks, one native
// path at a time, with each entry's kind, visibility, size and file type
// filled in. The folder is scanned once, when the iterator is made; reset
// replays that scan. The entry handed out is one path object reused for every
// entry: it is overwritten by the next call, so a caller that keeps an entry
// keeps a copy.
//
// FNFolderWalker: walks whole folder trees on top of the iterator, depth
// first, entering visible folders only and never a symbolic link to a folder,
// so that a link to a folder above cannot make the walk endless.
#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include "storage/ffilesystem.h"
#include "storage/fnpath.h"

namespace Kestrovan {

class CmContainer;
class CmLinkedList;

class FNFileIterator : public FFileIterator {
    FCLASS(FNFileIterator, FFileIterator)

public:
    // An iterator with no folder; it lists nothing.
    FNFileIterator();
    // Scans the folder (kept with a reference). Flags other than 0 ask for
    // alias files to be resolved; there are none on this system.
    FNFileIterator(FNPath* folder, int32 flags);
    ~FNFileIterator() override;

    // The same folder, index, flags and names, with entries of its own.
    FNFileIterator* clone() const override;
    // Names "." and "..", entries that vanished and entries that are no file,
    // folder or link (pipes, devices, sockets) are passed over. The name keeps
    // the bytes the disk holds (FNPath::decodeNativeText); an entry that is a
    // symbolic link has FPath::kSymbolicLink among its flags.
    FPath* current() override;
    FPath* next() override;
    void reset() override { index = 1; }

    // The number of names of the scan; -1 when it failed.
    int32 getCount() const { return count; }

protected:
    // The kind of an entry from the system, or -1 to pass it over; link
    // tells whether the entry itself is a symbolic link.
    int16 examine(const struct dirent* entry, struct stat& info, bool& link);

    FNPath currentPath;
    FNPath aliasTarget;
    int32 flags = 0;
    int32 index = 1;
    int32 count = -1;
    struct dirent** names = nullptr;
};

class FNFolderWalker {
public:
    // The walk below one root; the walker takes over one reference to it.
    // Without a root the walk covers all volumes.
    explicit FNFolderWalker(FNPath* root);
    // Each element of the container (copies) becomes a root; an empty or
    // missing container means all volumes.
    explicit FNFolderWalker(CmContainer* roots);
    // The volumes of the kinds.
    explicit FNFolderWalker(int32 volumeKinds);
    ~FNFolderWalker();

    FNFolderWalker(const FNFolderWalker&) = delete;
    FNFolderWalker& operator=(const FNFolderWalker&) = delete;

    // Back to the roots.
    void restart();
    // The next entry of the walk (valid until the next call), or null at its
    // end. A visible folder is listed after the rest of the folder that holds
    // it; folders found later are listed first.
    FPath* next();

private:
    // Empty lists of roots and of pending folders.
    FNFolderWalker();
    void releaseFolder();

    FNFileIterator* iterator = nullptr;
    CmLinkedList* pending;
    CmLinkedList* roots;
    FNPath* folder = nullptr;
};

}  // namespace Kestrovan
