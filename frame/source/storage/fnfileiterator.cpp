/*
 * Lists the entries of a folder and walks whole folder trees. FNFileIterator scans its folder once
 * when made, then describes one entry after another in a single path object that it reuses, so a
 * returned path holds only until the iterator is asked again. FNFolderWalker keeps a list of
 * folders still to visit, opens an iterator on the first and puts the subfolders it meets at the
 * front of that list. Its roots are kept apart, so restart can begin the same walk again.
 */
#include "storage/fnfileiterator.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "containers/cmlinkedlist.h"
#include "storage/fnfilesystem.h"
#include "storage/fnposixtext.h"

namespace Kestrovan {

namespace {

// Entries that can name a file, a folder or a link; pipes, devices and
// sockets are left out of the scan.
int isListedType(const struct dirent* entry) {
    switch (entry->d_type) {
        // Some file systems give no type here; examine settles it with lstat and stat.
        case DT_UNKNOWN:
        case DT_DIR:
        case DT_REG:
        case DT_LNK:
            return 1;
        default:
            return 0;
    }
}

bool isDotName(const char* name) {
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// Copies only as far as the end of the name, not the whole struct: "a.txt" takes 6 bytes from
// d_name on. It uses malloc, as scandir does, so the destructor can free both kinds alike.
struct dirent* copyEntry(const struct dirent* entry) {
    size_t size = offsetof(struct dirent, d_name) + std::strlen(entry->d_name) + 1;
    auto* copy = static_cast<struct dirent*>(std::malloc(size));
    if (copy)
        std::memcpy(copy, entry, size);
    return copy;
}

}  // namespace

FNFileIterator::FNFileIterator() : FFileIterator(nullptr) {}

FNFileIterator::FNFileIterator(FNPath* folder, int32 flags) : FFileIterator(folder), flags(flags) {
    PosixText posix(folder);
    // No compare function is given, so entries are not sorted. A failed scan leaves count at -1,
    // with which current finds nothing and the destructor frees no entries.
    count = posix ? scandir(posix, &names, isListedType, nullptr) : -1;
    if (count < 0)
        names = nullptr;
    if (folder) {
        currentPath = *folder;
        // Adds a last part to the path, which current replaces with the name of each entry.
        currentPath.descend("undefined", FPath::kFile);
    }
}

FNFileIterator::~FNFileIterator() {
    for (int32 i = 0; i < count; i++) std::free(names[i]);
    std::free(names);
}

// The copy shares the folder under a reference of its own but owns its entries, and goes on from
// the same index.
FNFileIterator* FNFileIterator::clone() const {
    auto* copy = new FNFileIterator;
    if (folder) {
        folder->addReference();
        copy->folder = folder;
    }
    copy->flags = flags;
    copy->index = index;
    copy->currentPath = currentPath;
    copy->aliasTarget = aliasTarget;
    if (count > 0) {
        copy->names = static_cast<struct dirent**>(std::calloc(count, sizeof(struct dirent*)));
        if (!copy->names)
            return copy;
        for (int32 i = 0; i < count; i++) {
            copy->names[i] = copyEntry(names[i]);
            // If the third of five copies fails, i is 2 and the copy lists the first two entries.
            if (!copy->names[i]) {
                // What could not be copied is not listed.
                copy->count = i;
                return copy;
            }
        }
    }
    copy->count = count;
    return copy;
}

// stat follows links, so a link to a folder answers kFolder with link set, and info then describes
// the target. The answer is -1 for an entry that has gone since the scan or leads to something
// other than a file or folder.
int16 FNFileIterator::examine(const struct dirent* entry, struct stat& info, bool& link) {
    PosixText posix(&currentPath);
    if (!posix)
        return -1;
    link = entry->d_type == DT_LNK;
    if (entry->d_type == DT_UNKNOWN)
        link = lstat(posix, &info) == 0 && S_ISLNK(info.st_mode);
    if (stat(posix, &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return FPath::kFolder;
        if (S_ISREG(info.st_mode))
            return FPath::kFile;
        return -1;
    }
    // A link whose target is missing.
    if (lstat(posix, &info) == 0 && S_ISLNK(info.st_mode)) {
        link = true;
        return FPath::kUnresolvedLink;
    }
    return -1;
}

// Moves index past entries it cannot use but not past the one it answers, so a second call
// describes the same entry again. index counts from 1.
FPath* FNFileIterator::current() {
    for (; index <= count; index++) {
        const struct dirent* found = names[index - 1];
        const char* entryName = found->d_name;
        if (isDotName(entryName))
            continue;
        // The name as the disk holds it, so that every call reaches the entry.
        String name;
        FNPath::decodeNativeText(entryName, name);
        currentPath.setName(name);
        currentPath.setFlags(0);
        struct stat info;
        bool link = false;
        int16 kind = examine(found, info, link);
        if (kind < 0)
            continue;
        currentPath.setKind(kind);
        currentPath.setNativeRef(static_cast<int32>(info.st_size));
        // Nothing of the entry before is kept in the type.
        currentPath.setFileType(FFileType());
        // The qualified name calls FPath's own version, even where a derived class overrides it.
        currentPath.FPath::detectFileType(false);
        uint16 entryFlags = link ? FPath::kSymbolicLink : 0;
        if (entryName[0] == '.')
            entryFlags |= FPath::kInvisible;
        currentPath.setFlags(entryFlags);
        // Only the text after the last dot counts: "a.tar.gz" gives "gz" for both types, while
        // "photo.jpeg" gives "jpeg" for the Unix type alone, being longer than three characters.
        const char* dot = std::strrchr(entryName, '.');
        if (dot) {
            String extension;
            FNPath::decodeNativeText(dot + 1, extension);
            FFileType& type = currentPath.getFileType();
            type.setUnixType(extension);
            if (extension.length() <= 3)
                type.setDosType(extension);
        }
        // There are no alias files on this system to resolve.
        return &currentPath;
    }
    return nullptr;
}

// The path belongs to the iterator and is overwritten by the next call; a caller that wants to
// keep it must clone it.
FPath* FNFileIterator::next() {
    FPath* entry = current();
    if (entry)
        index++;
    return entry;
}

FNFolderWalker::FNFolderWalker() : pending(new CmLinkedList), roots(new CmLinkedList) {
    pending->setOwnership(CmContainer::kOwns);
    roots->setOwnership(CmContainer::kOwns);
}

FNFolderWalker::FNFolderWalker(FNPath* root) : FNFolderWalker() {
    if (root)
        roots->add(root);
    else
        FNFileSystem::instance()->collectVolumes(roots, FNFileSystem::kAllVolumeKinds);
    restart();
}

FNFolderWalker::FNFolderWalker(CmContainer* rootList) : FNFolderWalker() {
    if (rootList && !rootList->isEmpty())
        roots->copyFrom(*rootList);
    else
        FNFileSystem::instance()->collectVolumes(roots, FNFileSystem::kAllVolumeKinds);
    restart();
}

FNFolderWalker::FNFolderWalker(int32 volumeKinds) : FNFolderWalker() {
    FNFileSystem::instance()->collectVolumes(roots, volumeKinds);
    restart();
}

FNFolderWalker::~FNFolderWalker() {
    releaseFolder();
    pending->dropReference();
    roots->dropReference();
}

// Clearing the pointers makes next take the following pending folder.
void FNFolderWalker::releaseFolder() {
    if (iterator)
        iterator->dropReference();
    if (folder)
        folder->dropReference();
    iterator = nullptr;
    folder = nullptr;
}

// pending is used up by the walk, so it is filled from roots each time.
void FNFolderWalker::restart() {
    pending->removeAll();
    pending->copyFrom(*roots);
    releaseFolder();
}

// Lists a folder to its end before entering its subfolders, the last one met first: with A and
// then B in a folder, the contents of B follow, then those of A, then the next root.
FPath* FNFolderWalker::next() {
    for (;;) {
        if (!iterator) {
            CmObject* first = pending->removeFirst();
            if (!first)
                return nullptr;
            FNPath* candidate = static_cast<FNPath*>(first);
            // A folder may have gone since it was put on the list. The reference that came from
            // the list is dropped here, or else by releaseFolder.
            if (!FNFileSystem::instance()->folderExists(candidate)) {
                candidate->dropReference();
                continue;
            }
            folder = candidate;
            iterator = new FNFileIterator(candidate, 0);
        }
        FPath* entry = iterator->next();
        if (!entry) {
            releaseFolder();
            continue;
        }
        // A linked folder is listed but not entered: it may lead back up.
        if (entry->isFolder() && entry->isVisible() && !(entry->getFlags() & FPath::kSymbolicLink))
            pending->prepend(entry->clone());
        return entry;
    }
}

}  // namespace Kestrovan
