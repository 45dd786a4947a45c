// The native file system's operations on whole folder trees.
#include <vector>

#include "containers/cmlinkedlist.h"
#include "storage/fnfileiterator.h"
#include "storage/fnfilesystem.h"
#include "storage/fnpath.h"
#include "storage/fnposixtext.h"

namespace Kestrovan {

namespace {

// A folder reached through a symbolic link is never entered: the link may
// lead to a folder above it, and the walk would not end.
bool isRealFolder(const FPath* entry) {
    return entry->isFolder() && !(entry->getFlags() & FPath::kSymbolicLink);
}

}  // namespace

// Mirrors the folders below source under destination, without their files. The part of each path
// below source is rebuilt by climbing from the entry up to source and then descending from
// destination.
bool FNFileSystem::createFolderTree(FPath* source, FPath* destination) {
    Held<FNPath> nativeSource(toNativePath(source));
    Held<FNPath> nativeDestination(toNativePath(destination));
    if (!nativeSource || !nativeDestination)
        return false;
    bool destinationInside = nativeDestination->isInside(*nativeSource);
    nativeSource->addReference();
    FNFolderWalker walker(nativeSource.get());
    while (FPath* entry = walker.next()) {
        if (!isRealFolder(entry))
            continue;
        // Nothing is made inside what this operation makes.
        if (destinationInside && entry->isInside(*nativeDestination))
            continue;
        std::vector<String> names;
        // Climbing gathers the names innermost first: for source /a and entry /a/b/c, names holds
        // c, b, and the reversed loop below builds destination/b/c. Reaching the root without
        // meeting source ends the whole operation with false.
        Held<FPath> up = copyOf(entry);
        while (up->compare(nativeSource.get()) != 0) {
            names.push_back(up->getName());
            if (up->isRoot() || !up->ascend())
                return false;
        }
        Held<FNPath> target = copyOf(nativeDestination.get());
        for (auto name = names.rbegin(); name != names.rend(); ++name)
            target->descend(*name, FPath::kFolder);
        createFolder(target.get());
    }
    return true;
}

// depth counts the folder levels still to enter: 0 copies only the files here, -1 means no limit
// and is passed down unchanged. With 1, a subfolder is made and its files are copied, but the call
// for it runs with 0 and skips its own subfolders.
void FNFileSystem::copyFolderContents(FPath* source, FPath* destination, int32 depth) {
    Held<FFileIterator> iterator(newIterator(source, kResolveAliases));
    if (!iterator || !destination)
        return;
    while (FPath* entry = iterator->next()) {
        if (entry->isFolder()) {
            if (!isRealFolder(entry) || (depth <= 0 && depth != -1))
                continue;
            Held<FPath> folder = copyOf(destination);
            folder->descend(entry->getName(), FPath::kFolder);
            createFolder(folder.get());
            Held<FPath> inner = copyOf(entry);
            copyFolderContents(inner.get(), folder.get(), depth == -1 ? -1 : depth - 1);
        } else if (entry->isFile()) {
            copy(entry, destination, nullptr, nullptr);
        }
    }
}

// Works from the deepest folder up and answers true when it met nothing but folders that were
// empty in turn. The folder itself is left to the caller: for a/b/c without files, c goes, then b,
// and a stays.
bool FNFileSystem::removeEmptyFolders(FPath* folder) {
    Held<FFileIterator> iterator(newIterator(folder, 0));
    if (!iterator)
        return true;
    bool empty = true;
    while (FPath* entry = iterator->next()) {
        // A linked folder stays, as a file does.
        if (!isRealFolder(entry)) {
            // The loop goes on after this, so empty folders beside a file are still removed.
            empty = false;
            continue;
        }
        Held<FPath> inner = copyOf(entry);
        if (removeEmptyFolders(inner.get()))
            removeFolder(inner.get(), false);
        else
            empty = false;
    }
    return empty;
}

bool FNFileSystem::isFolderEmpty(FPath* folder) {
    Held<FFileIterator> iterator(newIterator(folder, 0));
    return !iterator || !iterator->current();
}

int32 FNFileSystem::findFiles(const char* name, FPath* folder, CmContainer* results) {
    Held<FFileIterator> iterator(newIterator(folder, kResolveAliases));
    if (!iterator || !name || !results)
        return 0;
    // Names compare as the user reads them: composed, whatever form the disk
    // keeps.
    String wanted;
    FNPath::decodeNativeText(name, wanted);
    FNPath::makeComparable(wanted);
    CmLinkedList folders;
    folders.setOwnership(CmContainer::kOwns);
    while (FPath* entry = iterator->next()) {
        String entryName(entry->getName());
        FNPath::makeComparable(entryName);
        if (entryName.compareFrom(0, wanted) == 0)
            results->add(entry->clone());
        // Not an else: a folder with the wanted name is both a result and searched itself, with a
        // separate clone for each list.
        if (isRealFolder(entry))
            folders.add(entry->clone());
    }
    // Given back before the descent, so a deep tree does not hold one iterator per level.
    iterator.reset();
    if (idlePass)
        idlePass();
    for (int32 i = 0; i < folders.getCount(); i++)
        findFiles(name, static_cast<FPath*>(folders.at(i)), results);
    return 0;
}

}  // namespace Kestrovan
