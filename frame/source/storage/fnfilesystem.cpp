#include "storage/fnfilesystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/onetimeprocedure.h"
#include "containers/cmdate.h"
#include "containers/cmlinkedlist.h"
#include "containers/cmtime.h"
#include "storage/farchivemanager.h"
#include "storage/fdefaults.h"
#include "storage/ffilestream.h"
#include "storage/fnfileiterator.h"
#include "storage/fnmonitor.h"
#include "storage/fnpath.h"
#include "storage/fnposixtext.h"
#include "storage/furl.h"
#include "storage/furlhandler.h"
#include "storage/furlstream.h"
#include "storage/imessenger.h"

namespace Kestrovan {

namespace {

// A time of the system (seconds since 1970, UTC) as the local time it was.
void setFromSystemTime(CmTime& time, time_t seconds) {
    struct tm local;
    if (!localtime_r(&seconds, &local))
        return;
    CmDate date(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
    time.setSeconds(CmTime(date, local.tm_hour, local.tm_min, local.tm_sec).getSeconds());
}

// Runs the operation on the archive file system and member path when the
// path lies inside a mounted archive; false when it does not.
template <class Result, class Operation>
bool routed(FPath* path, Result& result, Operation operation) {
    FPath* member = nullptr;
    FFileSystem* archive = FNFileSystem::routeToArchive(path, &member);
    if (!archive)
        return false;
    result = operation(archive, member);
    member->dropReference();
    archive->dropReference();
    return true;
}

bool isFileStream(FStream* stream) {
    return stream && stream->isOfClass(FFileStream::kClassName, true);
}

// Opens the native path as a new file stream; null, with the system's error
// number put where error points, when the system refuses.
FFileStream* openStream(FNPath* path, int32 mode, bool create, int32* error) {
    PosixText posix(path);
    bool readWrite = (mode & (FNFileSystem::kModeReadWrite | FNFileSystem::kModeReadWriteToo)) != 0;
    bool exclusive = (mode & FFileSystem::kModeExclusive) != 0;
    // The permissions of a file made new, before the umask.
    const mode_t permissions = (mode & FFileSystem::kModePrivate) ? 0600 : 0666;
    FFileStream* stream = new FFileStream(mode);
    stream->setPath(path);
    if (create)
        stream->setFileType(path->getFileType());
    int failure = 0;
    if (!posix) {
        failure = ENAMETOOLONG;
    } else if (mode & FNFileSystem::kModeDescriptor) {
        int flags = readWrite ? O_RDWR : create ? O_WRONLY : O_RDONLY;
        // A created file starts empty, as the buffered mode's "wb" makes it.
        if (create)
            flags |= O_CREAT | (exclusive ? O_EXCL : O_TRUNC);
        int fd = heldOpen(posix, flags | O_CLOEXEC, permissions);
        if (fd < 0) {
            failure = errno;
        } else {
            stream->setDescriptor(fd);
            FFileStream::disableCache(fd);
            struct statfs volume;
            if (create && fstatfs(fd, &volume) == 0)
                stream->setBlockSize(static_cast<int32>(volume.f_bsize));
        }
    } else {
        // A created file is opened as "wb" ("wb+") opens it, with O_EXCL
        // where it must be new, and its permissions in the same step.
        FILE* file = nullptr;
        if (create) {
            int flags = (readWrite ? O_RDWR : O_WRONLY) | O_CREAT | (exclusive ? O_EXCL : O_TRUNC);
            int fd = heldOpen(posix, flags | O_CLOEXEC, permissions);
            file = fd >= 0 ? fdopen(fd, readWrite ? "wb+" : "wb") : nullptr;
            if (fd >= 0 && !file) {
                int error = errno;
                close(fd);
                errno = error;
            }
        } else {
            int fd = heldOpen(posix, (readWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC);
            file = fd >= 0 ? fdopen(fd, readWrite ? "rb+" : "rb") : nullptr;
            if (fd >= 0 && !file) {
                int error = errno;
                close(fd);
                errno = error;
            }
        }
        if (!file) {
            failure = errno;
        } else {
            stream->setFile(file);
            setvbuf(file, nullptr, _IOFBF, FFileStream::kBufferSize);
        }
    }
    // A folder opens for reading, but it is no file.
    struct stat info;
    if (!failure && !create && fstat(stream->getSystemDescriptor(), &info) == 0 &&
        S_ISDIR(info.st_mode))
        failure = EISDIR;
    if (!failure)
        return stream;
    if (error)
        *error = failure;
    stream->close();
    stream->dropReference();
    return nullptr;
}

}  // namespace

HeldPath::HeldPath(const char* text) : at(AT_FDCWD), name(text) {
    static constexpr char kHeld[] = "/proc/self/fd/";
    if (!text || std::strncmp(text, kHeld, sizeof kHeld - 1) != 0)
        return;
    const char* digits = text + sizeof kHeld - 1;
    char* end = nullptr;
    errno = 0;
    const long fd = std::strtol(digits, &end, 10);
    if (end == digits || *digits < '0' || *digits > '9' || errno != 0 || fd > INT_MAX ||
        (*end != 0 && *end != '/'))
        return;
    // The descriptor alone stands for the folder it holds; one of another
    // kind (a pipe handed on as its path) is left to the system.
    struct stat status;
    const bool below = *end == '/' && end[1];
    if (!below && (::fstat(static_cast<int>(fd), &status) != 0 || !S_ISDIR(status.st_mode)))
        return;
    at = static_cast<int>(fd);
    name = below ? end + 1 : ".";
}

int heldOpen(const char* path, int flags, mode_t mode) {
    HeldPath held(path);
    return ::openat(held.at, held.name, flags, mode);
}

int heldStat(const char* path, struct stat* status, bool follow) {
    HeldPath held(path);
    return ::fstatat(held.at, held.name, status, follow ? 0 : AT_SYMLINK_NOFOLLOW);
}

int heldRename(const char* from, const char* to) {
    HeldPath source(from);
    HeldPath target(to);
    return ::renameat(source.at, source.name, target.at, target.name);
}

int heldLink(const char* from, const char* to) {
    HeldPath source(from);
    HeldPath target(to);
    return ::linkat(source.at, source.name, target.at, target.name, 0);
}

int heldUnlink(const char* path) {
    HeldPath held(path);
    return ::unlinkat(held.at, held.name, 0);
}

int heldMakeFolder(const char* path, mode_t mode) {
    HeldPath held(path);
    return ::mkdirat(held.at, held.name, mode);
}

int heldAccess(const char* path, int mode) {
    HeldPath held(path);
    return ::faccessat(held.at, held.name, mode, 0);
}

DIR* heldOpenFolder(const char* path) {
    const int fd = heldOpen(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* folder = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (fd >= 0 && !folder)
        ::close(fd);
    return folder;
}

// The one native file system, built before the program starts. The pointer
// names it from the start; the constructor stores it again.
static FNFileSystem theNativeFileSystem;
FFileSystem* gFileSystem = &theNativeFileSystem;

namespace {

// At start-up the global default folder is read from the defaults, when
// there are any.
bool loadGlobalDefault(OneTimeProcedure*) {
    if (FDefaultPool::instance())
        theNativeFileSystem.getDefaultPath()->loadDefaultPath(FNFileSystem::kGlobalDefaultKey);
    return true;
}

OneTimeProcedure startUp(true, &loadGlobalDefault, "FNFileSystem", 50);

const bool defaultsHooksAdded = [] {
    FDefaultPool::addSaveHook(&FNFileSystem::saveGlobalDefaultHook);
    FDefaultPool::addLoadHook(&FNFileSystem::loadGlobalDefaultHook);
    return true;
}();

}  // namespace

void FNFileSystem::saveGlobalDefaultHook() {
    FNPath* folder = theNativeFileSystem.getDefaultPath();
    String text;
    folder->getFullPath(text);
    if (!text.isEmpty())
        folder->storeAsDefaultPath(kGlobalDefaultKey);
}

void FNFileSystem::loadGlobalDefaultHook() {
    theNativeFileSystem.getDefaultPath()->loadDefaultPath(kGlobalDefaultKey);
}

FNFileSystem::FNFileSystem()
    : defaultPath(new FNPath(FPath::kFile)), volumeListeners(new CmLinkedList) {
    gFileSystem = this;
}

FNFileSystem::~FNFileSystem() {
    if (gFileSystem == this) {
        gFileSystem = nullptr;
        FArchiveManager::release();
    }
    defaultPath->dropReference();
    volumeListeners->dropReference();
}

FNFileSystem* FNFileSystem::instance() {
    return &theNativeFileSystem;
}

FNFileSystem* FNFileSystem::clone() const {
    FFileSystem* current = gFileSystem;
    FNFileSystem* copy = new FNFileSystem;
    gFileSystem = current;
    copy->defaultPath->dropReference();
    copy->defaultPath = defaultPath;
    defaultPath->addReference();
    copy->volumeListeners->copyFrom(*volumeListeners);
    copy->creator = creator;
    return copy;
}

FNPath* FNFileSystem::toNativePath(FPath* path) {
    if (!path)
        return nullptr;
    if (path->isOfClass(FNPath::kClassName, true)) {
        path->addReference();
        return static_cast<FNPath*>(path);
    }
    String text;
    if (path->isOfClass(FUrl::kClassName, true) &&
        static_cast<FUrl*>(path)->getNativePathText(text))
        return new FNPath(text, FPath::kFile);
    return nullptr;
}

bool FNFileSystem::isArchivePath(FPath* path) {
    return path && FArchiveManager::instance()->isArchivePath(path);
}

FFileSystem* FNFileSystem::routeToArchive(FPath* path, FPath** member) {
    if (!isArchivePath(path))
        return nullptr;
    FArchiveManager* manager = FArchiveManager::instance();
    FFileSystem* archive = manager->retainArchiveForPath(path);
    if (!archive)
        return nullptr;
    *member = manager->memberPath(path);
    if (!*member) {
        archive->dropReference();
        return nullptr;
    }
    return archive;
}

FStream* FNFileSystem::openRead(FPath* path, int32 mode, int32* error) {
    FStream* stream = nullptr;
    if (routed(path, stream, [mode](FFileSystem* archive, FPath* member) {
            return mode & kModeDescriptor ? nullptr
                                          : archive->openRead(member, kCopyReadMode, nullptr);
        }))
        return stream;
    FNPath* native = toNativePath(path);
    if (!native) {
        if ((mode & kModeUrl) && path && path->isOfClass("FUrl", true))
            return openUrl(static_cast<FUrl*>(path));
        return nullptr;
    }
    if (!native->isFolder())
        stream = openStream(native, mode, false, error);
    native->dropReference();
    return stream;
}

FStream* FNFileSystem::createFile(FPath* path, int32 mode, int32* error) {
    FNPath* native = toNativePath(path);
    if (!native)
        return nullptr;
    // The folder that will hold the file.
    FStream* stream = nullptr;
    if (createFolder(native))
        stream = openStream(native, mode, true, error);
    // Type and creator codes do not exist on this system: nothing to set.
    native->dropReference();
    return stream;
}

bool FNFileSystem::closeStream(FStream* stream) {
    if (!stream)
        return true;
    if (isFileStream(stream)) {
        FFileStream* file = static_cast<FFileStream*>(stream);
        file->close();
        if (file->mayWrite())
            signalPathChange(kChangeWritten, file->getPath(), nullptr);
    } else if (stream->isOfClass(FUrlStream::kClassName, true)) {
        // The handler that opened the stream closes it; the reference handed
        // out by openUrl goes with it.
        FUrl* url = static_cast<FUrlStream*>(stream)->getUrl();
        if (url && FUrl::findHandler(url) && url->getHandler()->getStream() == stream) {
            url->getHandler()->close();
        } else {
            static_cast<FUrlStream*>(stream)->disconnect();
        }
    }
    stream->dropReference();
    return true;
}

FStream* FNFileSystem::openUrl(FUrl* url) {
    if (!FUrl::findHandler(url) || !url->getHandler()->open())
        return nullptr;
    // The handler keeps its own reference; closeStream drops the caller's.
    FStream* stream = url->getHandler()->getStream();
    if (stream)
        stream->addReference();
    return stream;
}

bool FNFileSystem::exists(FPath* path) {
    bool found = false;
    if (routed(path, found, [](FFileSystem* archive, FPath* member) {
            return member->isFile() && archive->exists(member);
        }))
        return found;
    // Whatever holds the name counts, a link whose target is missing and a
    // file this process may not read among them.
    PosixText posix(path);
    struct stat info;
    return posix && heldStat(posix, &info, false) == 0;
}

bool FNFileSystem::fileExists(FPath* path) {
    bool found = false;
    if (routed(path, found, [](FFileSystem* archive, FPath* member) {
            return member->isFile() && archive->exists(member);
        }))
        return found;
    // A file this process can open for reading: not a folder, a link whose
    // target is missing or a file it may not read. A pipe is not waited for.
    PosixText posix(path);
    if (!posix)
        return false;
    int fd = open(posix, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    bool file = fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
    close(fd);
    return file;
}

bool FNFileSystem::folderExists(FPath* path) {
    bool found = false;
    if (routed(path, found, [](FFileSystem* archive, FPath* member) {
            return member->isFolder() && archive->exists(member);
        }))
        return found;
    PosixText posix(path);
    struct stat info;
    if (!posix || heldStat(posix, &info, true) != 0 || !S_ISDIR(info.st_mode))
        return false;
    path->setKind(FPath::kFolder);
    return true;
}

int64 FNFileSystem::getFileSize(FPath* path) {
    int64 size = 0;
    if (routed(path, size,
               [](FFileSystem* archive, FPath* member) { return archive->getFileSize(member); }))
        return size;
    PosixText posix(path);
    struct stat info;
    return posix && stat(posix, &info) == 0 ? info.st_size : 0;
}

int64 FNFileSystem::getStreamFileSize(FStream* stream) {
    if (!isFileStream(stream))
        return 0;
    int fd = static_cast<FFileStream*>(stream)->getSystemDescriptor();
    struct stat info;
    return fd >= 0 && fstat(fd, &info) == 0 ? info.st_size : 0;
}

bool FNFileSystem::getFileTime(FPath* path, CmTime& modified, CmTime& created) {
    bool done = false;
    if (routed(path, done, [&](FFileSystem* archive, FPath* member) {
            return archive->getFileTime(member, modified, created);
        }))
        return done;
    PosixText posix(path);
    struct statx info;
    if (!posix || statx(AT_FDCWD, posix, 0, STATX_MTIME | STATX_BTIME, &info) != 0)
        return false;
    setFromSystemTime(modified, info.stx_mtime.tv_sec);
    // A file system that keeps no creation time: the item is as old as its
    // contents.
    setFromSystemTime(
        created, (info.stx_mask & STATX_BTIME) ? info.stx_btime.tv_sec : info.stx_mtime.tv_sec);
    return true;
}

int32 FNFileSystem::archiveQuery(FPath* path) {
    return isArchivePath(path) ? FArchiveManager::instance()->archiveQuery(path) : 0;
}

FFileIterator* FNFileSystem::newIterator(FPath* folder, int32 flags) {
    if (!folder)
        return nullptr;
    if (isArchivePath(folder))
        return FArchiveManager::instance()->newIterator(folder);
    FNPath* native = toNativePath(folder);
    if (!native)
        return nullptr;
    FFileIterator* iterator = new FNFileIterator(native, flags);
    native->dropReference();
    return iterator;
}

bool FNFileSystem::reservedFlag() {
    return false;
}

bool FNFileSystem::reservedPathFlag(FPath*) {
    return false;
}

bool FNFileSystem::reservedCapability() {
    return true;
}

void FNFileSystem::addVolumeListener(CmObject* listener) {
    if (listener)
        volumeListeners->add(listener);
}

void FNFileSystem::removeVolumeListener(CmObject* listener) {
    if (listener)
        volumeListeners->remove(listener);
}

// The volumes: fnvolumes.cpp.

bool FNFileSystem::isAbsolutePath(FPath* path) {
    if (!path)
        return false;
    const String& folder = path->getFolder();
    if (folder.length() > 2 && folder.charAt16(0) == u'.' && folder.charAt16(1) == u'.')
        return false;
    if (isArchivePath(path))
        return true;
    return !folder.isEmpty() && folder.charAt16(0) == FPath::kSeparator;
}

bool FNFileSystem::isRootPath(const char16* text) {
    if (!text)
        return false;
    FArchiveManager* manager = FArchiveManager::instance();
    if (manager->isArchiveUrlText(text))
        return manager->isArchiveRootText(text);
    return text[0] == FPath::kSeparator && text[1] == 0;
}

void FNFileSystem::setCreator(uint32 code) {
    creator = code;
}

uint32 FNFileSystem::getCreator() {
    return creator;
}

void FNFileSystem::signalPathChange(int32 kind, FPath* path, FPath* secondPath) {
    FNMonitor* monitor = FNMonitor::instance();
    IMessenger* messenger = getMessenger();
    if (!monitor || !messenger)
        return;
    // The message is made through the class registry by its interface's ID:
    // the messages live in a library above this one.
    IMessage* message = createMessage(FNMonitor::kPathChangedMessage);
    if (!message)
        return;
    auto nativeCopy = [](FPath* original) -> FNPath* {
        if (!original)
            return nullptr;
        CmObject* copy = original->clone();
        if (copy && copy->isOfClass(FNPath::kClassName, true))
            return static_cast<FNPath*>(copy);
        if (copy)
            copy->dropReference();
        return nullptr;
    };
    FNPath* first = nativeCopy(path);
    FNPath* second = nativeCopy(secondPath);
    FNPath* main = nativeCopy(first ? first : second);
    auto* change = new FileSystemChange(kind, main, first, second);
    message->setUnknown(FNMonitor::kChangeKey, change);
    change->dropReference();
    if (messenger->post(monitor, message) != kResultOk)
        message->dropReference();
}

}  // namespace Kestrovan
