/*
 * Operations given a path, newIterator apart, run through forwarded, which checks the base and the
 * writable flag, translates the path with toBasePath and calls the base. The constructor picks
 * that base once: the shared native file system for a native folder, otherwise what the first
 * matching registered handler makes, so handlers must be registered before. A file stream opened
 * here carries one extra reference on its path, which closeStream gives back, so it must be closed
 * here too. Iteration walks the base's iterator and turns each entry back into a virtual path.
 */
#include "storage/fvfilesystem.h"

#include <mutex>
#include <string>
#include <vector>

#include "containers/ffiletype.h"
#include "containers/iptr.h"
#include "storage/ffilestream.h"
#include "storage/fnfilesystem.h"
#include "storage/fnpath.h"
#include "storage/fwidetext.h"

namespace Kestrovan {

MetaClass FVfsHandler::metaClass("FVfsHandler", nullptr, nullptr, &CmObject::metaClass);

// The header writes the modes as plain numbers; the build stops here if they drift from the native
// ones, since openRead refuses writing by this mask.
static_assert(FVFileSystem::kWritingModes ==
              (FNFileSystem::kModeReadWrite | FNFileSystem::kModeReadWriteToo));

namespace {

// Owns one reference to each handler until the program ends; the lock covers both registering and
// looking up.
struct HandlerList {
    std::mutex lock;
    std::vector<FVfsHandler*> handlers;
    ~HandlerList() {
        for (FVfsHandler* handler : handlers) handler->dropReference();
    }
};

// Built on the first call, so a registration made during another file's static initialisation
// already finds the list.
HandlerList& handlerList() {
    static HandlerList list;
    return list;
}

// The earliest registered match wins. Only the function is returned, so the constructor calls it
// after the lock is released and it may register handlers itself without a deadlock.
FVFileSystem::CreateFunction handlerFor(const FFileType& type) {
    HandlerList& list = handlerList();
    std::lock_guard<std::mutex> guard(list.lock);
    for (FVfsHandler* handler : list.handlers) {
        if (handler->getType() && handler->getType()->matches(type))
            return handler->getCreateFunction();
    }
    return nullptr;
}

// The file path a stream opened through a file system keeps, or null.
FPath* streamPath(FStream* stream) {
    // The class test must come before the cast; for null or another kind of stream the callers
    // skip their reference counting.
    if (!stream || !stream->isOfClass(FFileStream::kClassName, true))
        return nullptr;
    return static_cast<FFileStream*>(stream)->getPath();
}

}  // namespace

FVFileSystem::FVFileSystem(const FPath* rootPath, bool readOnly)
    : root(rootPath ? static_cast<FPath*>(rootPath->clone()) : nullptr),
      base(nullptr),
      baseIsShared(false),
      nativeRoot(nullptr),
      flags(readOnly ? kAlwaysSet : kAlwaysSet | kWritable) {
    // Without a root the base stays null: isValid answers false and the operations refuse.
    if (!root)
        return;
    // A native path to a file does not stop here but goes on to the handlers. A set nativeRoot
    // also tells the translations that paths must be rewritten; for a handler's base they are
    // merely cloned.
    if (root->isOfClass(FNPath::kClassName, true) && root->isFolder()) {
        base = FNFileSystem::instance();
        baseIsShared = true;
        nativeRoot = new FNPath(*static_cast<FNPath*>(root));
        return;
    }
    if (CreateFunction create = handlerFor(root->getFileType()))
        base = create(root);
}

FVFileSystem::~FVFileSystem() {
    if (root)
        root->dropReference();
    // The shared native instance was taken without a reference, so none is dropped for it.
    if (base && !baseIsShared)
        base->dropReference();
    if (nativeRoot)
        nativeRoot->dropReference();
}

// Built anew from the root, so the handler runs again and the copy gets a base of its own;
// writability is taken as it is now.
FVFileSystem* FVFileSystem::clone() const {
    return new FVFileSystem(root, !isWritable());
}

// The type is kept as a bare pointer and must live as long as the list. Registering a type twice
// adds a second entry that the first one hides.
bool FVFileSystem::registerHandler(FFileType* type, CreateFunction create) {
    HandlerList& list = handlerList();
    std::lock_guard<std::mutex> guard(list.lock);
    list.handlers.push_back(new FVfsHandler(type, create));
    return true;
}

bool FVFileSystem::isValid() {
    return base != nullptr;
}

// Only bit 2 changes: flags 3 become 1 when writing is turned off, and 1 becomes 3 when it is
// turned on.
void FVFileSystem::setWritable(bool writable) {
    flags = writable ? (flags | kWritable) : (flags & ~kWritable);
}

FPath* FVFileSystem::toBasePath(FPath* path) {
    if (!path)
        return nullptr;
    if (!nativeRoot)
        return static_cast<FPath*>(path->clone());
    // The root is handed out itself, with a reference so that the caller releases it like a new
    // path; changing it would shift later translations.
    if (path->isRoot()) {
        nativeRoot->addReference();
        return nativeRoot;
    }
    FString full;
    path->getFullPath(full);
    std::u16string text = wideText(full);
    std::vector<std::u16string> tokens;
    size_t start = 0;
    // Empty parts are skipped: "/docs//a.txt" gives "docs" and "a.txt". Stepping past the end,
    // here to 13 with a size of 12, is what ends the loop.
    while (start <= text.size()) {
        size_t end = text.find(u'/', start);
        if (end == std::u16string::npos)
            end = text.size();
        if (end > start)
            tokens.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    FNPath* made = new FNPath(*nativeRoot);
    for (size_t i = 0; i < tokens.size(); i++) {
        // A virtual path stays below its root.
        if (tokens[i] == u"..") {
            made->dropReference();
            return nullptr;
        }
        // Only the last part can be a file: for "docs/a.txt", "docs" is entered as a folder and
        // "a.txt" as a file.
        bool last = i + 1 == tokens.size();
        made->descend(stringOf(tokens[i]), last && path->isFile() ? FPath::kFile : FPath::kFolder);
    }
    return made;
}

FPath* FVFileSystem::toVirtualPath(FPath* basePath) {
    if (!basePath)
        return nullptr;
    if (!nativeRoot)
        return static_cast<FPath*>(basePath->clone());
    FString rootText;
    nativeRoot->getFullPath(rootText);
    std::u16string folderText = wideText(basePath->getFolder());
    std::u16string rootWide = wideText(rootText);
    // With a root text R, the folder R + "docs/" becomes "docs/"; a folder text without R stays
    // whole. The name is held apart and is not touched.
    size_t found = rootWide.empty() ? std::u16string::npos : folderText.find(rootWide);
    if (found != std::u16string::npos)
        folderText.erase(found, rootWide.size());
    return new FPath(basePath->getName(), stringOf(folderText),
                     basePath->isFolder() ? FPath::kFolder : FPath::kFile);
}

namespace {

// Runs the operation on the base with the path translated; the answer given
// when there is no base, the operation needs writing and the file system is
// read-only, or the path does not translate.
template <class Result, class Operation>
Result forwarded(FVFileSystem* system, bool writes, FPath* path, Result refused,
                 Operation operation) {
    // Tested before translating, so a refusal never reaches the base and leaves output arguments
    // such as error as the caller set them.
    if (!system->getBase() || (writes && !system->isWritable()))
        return refused;
    Held<FPath> translated(system->toBasePath(path));
    if (!translated)
        return refused;
    return operation(system->getBase(), translated.get());
}

}  // namespace

FStream* FVFileSystem::createFile(FPath* path, int32 mode, int32* error) {
    FStream* stream =
        forwarded(this, true, path, static_cast<FStream*>(nullptr),
                  [&](FFileSystem* b, FPath* p) { return b->createFile(p, mode, error); });
    // A failed open gives a null stream and so no path, and nothing is counted.
    if (FPath* kept = streamPath(stream))
        kept->addReference();
    return stream;
}

// kWritingModes is 10, so mode 8 leaves 8 and needs a writable file system, while mode 4 leaves 0
// and passes on a read-only one.
FStream* FVFileSystem::openRead(FPath* path, int32 mode, int32* error) {
    // Opened for reading and writing, a file can be changed through it.
    bool writes = (mode & kWritingModes) != 0;
    FStream* stream =
        forwarded(this, writes, path, static_cast<FStream*>(nullptr),
                  [&](FFileSystem* b, FPath* p) { return b->openRead(p, mode, error); });
    if (FPath* kept = streamPath(stream))
        kept->addReference();
    return stream;
}

bool FVFileSystem::closeStream(FStream* stream) {
    if (!base)
        return false;
    // Fetched and held before the close, because the stream may no longer exist afterwards to be
    // asked for it.
    FPath* kept = streamPath(stream);
    if (kept)
        kept->addReference();
    bool closed = base->closeStream(stream);
    // The reference openRead or createFile added, and the one taken here.
    if (kept) {
        kept->dropReference();
        kept->dropReference();
    }
    return closed;
}

bool FVFileSystem::remove(FPath* path) {
    return forwarded(this, true, path, false,
                     [](FFileSystem* b, FPath* p) { return b->remove(p); });
}

bool FVFileSystem::exists(FPath* path) {
    return forwarded(this, false, path, false,
                     [](FFileSystem* b, FPath* p) { return b->exists(p); });
}

bool FVFileSystem::rename(FPath* path, const char16* newName) {
    return forwarded(this, true, path, false,
                     [&](FFileSystem* b, FPath* p) { return b->rename(p, newName); });
}

// forwarded translates only the source. The destination is translated here, and if that fails the
// answer is false before the base moves anything.
bool FVFileSystem::move(FPath* source, FPath* destination, bool updateSource) {
    return forwarded(this, true, source, false, [&](FFileSystem* b, FPath* from) {
        Held<FPath> to(toBasePath(destination));
        return to && b->move(from, to.get(), updateSource);
    });
}

bool FVFileSystem::copy(FPath* source, FPath* destination, UProgressHook* hook, int32* error) {
    // The copy is made inside this file system: a write.
    return forwarded(this, true, source, false, [&](FFileSystem* b, FPath* from) {
        Held<FPath> to(toBasePath(destination));
        return to && b->copy(from, to.get(), hook, error);
    });
}

bool FVFileSystem::createFolder(FPath* path) {
    return forwarded(this, true, path, false,
                     [](FFileSystem* b, FPath* p) { return b->createFolder(p); });
}

// Changes no file, so a read-only file system allows it.
bool FVFileSystem::setCurrentFolder(FPath* folder) {
    return forwarded(this, false, folder, false,
                     [](FFileSystem* b, FPath* p) { return b->setCurrentFolder(p); });
}

bool FVFileSystem::getVolumeName(FPath* path, String& name) {
    if (!base)
        name = FString(u"");
    return forwarded(this, false, path, false,
                     [&](FFileSystem* b, FPath* p) { return b->getVolumeName(p, name); });
}

bool FVFileSystem::removeFolder(FPath* folder, bool recursive) {
    return forwarded(this, true, folder, false,
                     [&](FFileSystem* b, FPath* p) { return b->removeFolder(p, recursive); });
}

bool FVFileSystem::getFileTime(FPath* path, CmTime& modified, CmTime& created) {
    return forwarded(this, false, path, false, [&](FFileSystem* b, FPath* p) {
        return b->getFileTime(p, modified, created);
    });
}

// A refusal also gives 0, which cannot be told from an empty file; exists can tell them apart.
int64 FVFileSystem::getFileSize(FPath* path) {
    return forwarded(this, false, path, int64(0),
                     [](FFileSystem* b, FPath* p) { return b->getFileSize(p); });
}

int64 FVFileSystem::getStreamFileSize(FStream* stream) {
    return base ? base->getStreamFileSize(stream) : 0;
}

bool FVFileSystem::makeValidName(String& name, char16 replacement, bool trim) {
    return base && base->makeValidName(name, replacement, trim);
}

// exists also covers a missing base, so base needs no test below. The path is translated again
// because the iterator takes over that reference. The iterator points back to this file system,
// which must outlive it.
FFileIterator* FVFileSystem::newIterator(FPath* folder, int32 iteratorFlags) {
    if (!exists(folder))
        return nullptr;
    FPath* translated = toBasePath(folder);
    if (!translated)
        return nullptr;
    FFileIterator* inner = base->newIterator(translated, iteratorFlags);
    return new FVFileIterator(this, translated, inner);
}

// --- FVFileIterator -------------------------------------------------------------

FVFileIterator::FVFileIterator(FVFileSystem* system, FPath* baseFolder, FFileIterator* baseIterator)
    : FFileIterator(nullptr),
      system(system),
      baseIterator(baseIterator),
      currentPath(nullptr),
      baseFolder(baseFolder) {}

FVFileIterator::~FVFileIterator() {
    if (baseIterator)
        baseIterator->dropReference();
    if (currentPath)
        currentPath->dropReference();
    if (baseFolder)
        baseFolder->dropReference();
}

FFileIterator* FVFileIterator::clone() const {
    return nullptr;
}

FPath* FVFileIterator::current() {
    return currentPath;
}

// The previous path is released here, so a caller that keeps one needs its own reference. After
// the last entry the current path is null.
FPath* FVFileIterator::next() {
    if (!baseIterator)
        return currentPath;
    if (currentPath)
        currentPath->dropReference();
    FPath* entry = baseIterator->next();
    currentPath = entry ? system->toVirtualPath(entry) : nullptr;
    return currentPath;
}

// Only the base is rewound; current still gives the old entry until next is called.
void FVFileIterator::reset() {
    if (baseIterator)
        baseIterator->reset();
}

}  // namespace Kestrovan
