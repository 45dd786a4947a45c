#include "storage/fsafesave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "containers/ffiletype.h"
#include "containers/iptr.h"
#include "storage/ffilestream.h"
#include "storage/ffilesystem.h"
#include "storage/fnpath.h"
#include "storage/fnposixtext.h"

namespace Kestrovan {

namespace {

// The folder's entries reach the disk (after a rename in it).
void syncFolderOf(const char* file) {
    std::string folder(file);
    size_t slash = folder.rfind('/');
    if (slash == std::string::npos)
        return;
    folder.resize(slash == 0 ? 1 : slash);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

bool SafeSave::isBareName(const String& name) {
    if (name.isEmpty() || !name.isWideText() || name.countChar16(FPath::kSeparator) > 0)
        return false;
    const char16* chars = name.chars16();
    return !(chars[0] == u'.' && (chars[1] == 0 || (chars[1] == u'.' && chars[2] == 0)));
}

bool SafeSave::flushToDisk(FStream* stream) {
    return stream && stream->isOfClass(FFileStream::kClassName, true) &&
           static_cast<FFileStream*>(stream)->flushToDisk();
}

FNPath* SafeSave::newResolvedTarget(FNPath* target) {
    if (!target)
        return nullptr;
    PosixText start(target);
    if (!start) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    std::string file(start);
    // As the system follows links: a bounded number of them.
    constexpr int kMostLinks = 40;
    for (int followed = 0;; followed++) {
        struct stat info;
        if (::lstat(file.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            break;
        if (followed == kMostLinks) {
            errno = ELOOP;
            return nullptr;
        }
        char text[FNPath::kPosixBufferSize];
        ssize_t length = ::readlink(file.c_str(), text, sizeof text);
        if (length <= 0 || length >= static_cast<ssize_t>(sizeof text)) {
            if (length >= 0)
                errno = ENAMETOOLONG;
            return nullptr;
        }
        std::string named(text, static_cast<size_t>(length));
        if (named[0] != '/')
            named = file.substr(0, file.rfind('/') + 1) + named;
        file = named;
    }
    auto* resolved = static_cast<FNPath*>(target->clone());
    if (file != start.text)
        resolved->setFromPosixPath(file.c_str());
    return resolved;
}

FStream* SafeSave::createTemporaryFile(FNPath* target, const char16* suffix, int32 mode,
                                       FNPath*& temporary) {
    temporary = nullptr;
    if (!target || !gFileSystem)
        return nullptr;
    Held<FNPath> candidate(static_cast<FNPath*>(target->clone()));
    candidate->setFileType(FFileType());
    String name(target->getName());
    name.appendText16(suffix);
    candidate->setName(name);
    // The free name makeUnique finds may be taken before the file is made
    // (another copy of the program saving the same file): then the next one.
    constexpr int kMostTries = 100;
    for (int tries = 0; tries < kMostTries; tries++) {
        candidate->makeUnique();
        int32 error = 0;
        errno = 0;
        FStream* stream =
            gFileSystem->createFile(candidate.get(), mode | FFileSystem::kModeExclusive, &error);
        if (stream) {
            temporary = candidate.release();
            return stream;
        }
        if (error != EEXIST) {
            // Where the folder could not be made, errno tells why.
            if (error != 0)
                errno = error;
            return nullptr;
        }
    }
    errno = EEXIST;
    return nullptr;
}

bool SafeSave::replaceFile(FNPath* temporary, FNPath* target) {
    if (!temporary || !target)
        return false;
    PosixText from(temporary);
    PosixText to(target);
    if (!from || !to || std::rename(from, to) != 0)
        return false;
    syncFolderOf(to);
    return true;
}

}  // namespace Kestrovan
