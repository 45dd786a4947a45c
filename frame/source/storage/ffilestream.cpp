/*
 * Reads, writes and positions a native file through either a raw descriptor or a buffered stdio
 * handle; nearly every method tests the descriptor first and then the handle. Transfers go through
 * readRaw and writeRaw, which ask the progress hook before touching the file. On the handle,
 * lastOperation remembers the direction of the last transfer so that a change of direction gets
 * the repositioning stdio demands. The first error seen is kept until clearError, and it makes
 * flushToDisk fail meanwhile.
 */
#include "storage/ffilestream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "storage/fnfilesystem.h"
#include "storage/fnpath.h"
#include "storage/uprogresshook.h"

namespace Kestrovan {

MetaClass FFileStream::metaClass("FFileStream", &FFileStream::create, nullptr, &FStream::metaClass);

namespace {

int whenceOf(int32 seekMode) {
    switch (seekMode) {
        case FStreamer::kSeekCurrent:
            return SEEK_CUR;
        case FStreamer::kSeekEnd:
            return SEEK_END;
        default:
            return SEEK_SET;
    }
}

// A second open file description of the same file, with the access flags of
// the first and a position of its own.
int reopenDescriptor(int fd) {
    // dup would not do here, since a duplicated descriptor shares its position with the first.
    // Opening the /proc entry makes a separate one, so this needs /proc mounted and the file's
    // permissions still allowing the access.
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0)
        return -1;
    char name[64];
    std::snprintf(name, sizeof name, "/proc/self/fd/%d", fd);
    return open(name, (flags & (O_ACCMODE | O_APPEND)) | O_CLOEXEC);
}

// The standard I/O mode of a descriptor's access flags; nothing is truncated.
const char* handleModeOf(int fd) {
    int flags = fcntl(fd, F_GETFL);
    bool append = flags >= 0 && (flags & O_APPEND);
    // When the flags cannot be read, the handle is treated as read-only.
    switch (flags < 0 ? O_RDONLY : flags & O_ACCMODE) {
        case O_WRONLY:
            return append ? "ab" : "wb";
        case O_RDWR:
            return append ? "ab+" : "rb+";
        default:
            return "rb";
    }
}

}  // namespace

FFileStream::FFileStream(int32 mode) : mode(mode) {}

FFileStream::~FFileStream() {
    // close answers true only if something was still open, so a stream closed earlier sends no
    // signal from here. The path is passed to the signal and therefore has to be dropped after it.
    if (close() && mayWrite() && FNFileSystem::instance())
        FNFileSystem::instance()->signalPathChange(FNFileSystem::kChangeWritten, path, nullptr);
    if (path)
        path->dropReference();
}

FObject* FFileStream::create() {
    return new FFileStream(0);
}

void FFileStream::setPath(FNPath* newPath) {
    // The new path gets its reference before the old one loses its own, so setting the path
    // already held cannot destroy it.
    if (newPath)
        newPath->addReference();
    if (path)
        path->dropReference();
    path = newPath;
}

int32 FFileStream::getSystemDescriptor() const {
    return descriptor >= 0 ? descriptor : file ? fileno(file) : -1;
}

bool FFileStream::close() {
    bool wasOpen = isOpen();
    if (descriptor >= 0) {
        // Length 0 means up to the end of the file. The advice needs a valid descriptor, so it
        // comes before the close.
        posix_fadvise(descriptor, 0, 0, POSIX_FADV_DONTNEED);
        ::close(descriptor);
        descriptor = -1;
    }
    if (file) {
        std::fclose(file);
        file = nullptr;
    }
    return wasOpen;
}

bool FFileStream::disableCache(int32 fd) {
    // The nearest Linux has to turning the cache off: pages of this file are
    // not expected to be used again.
    return posix_fadvise(fd, 0, 0, POSIX_FADV_NOREUSE) == 0;
}

// Runs before the transfer and adds the requested count, not the count really moved. False means
// canceled, and readRaw and writeRaw then answer -1 with the file untouched.
bool FFileStream::reportTransfer(int64 count) {
    if (!progressHook)
        return true;
    if (progressHook->isCanceled())
        return false;
    progressHook->setValue(progressHook->getValue() + static_cast<int32>(count));
    return true;
}

void FFileStream::switchDirection(int32 next) {
    // C forbids going straight from writing to reading on one handle, or back, without a
    // positioning call or, after a write, a flush. Seeking to the current position satisfies that
    // without moving. After kUnknown no seek is needed, because the methods that set it have just
    // positioned or flushed the handle.
    if (lastOperation != kUnknown && lastOperation != next)
        fseeko(file, ftello(file), SEEK_SET);
    lastOperation = next;
}

void FFileStream::noteHandleError() {
    // Only the first error is recorded; later ones leave both codes alone. errno is picked up at
    // once, before another call can change it.
    if (error == 0) {
        error = std::ferror(file);
        if (error != 0)
            noteSystemError();
    }
}

void FFileStream::noteSystemError() {
    if (systemError == 0)
        systemError = errno;
}

int64 FFileStream::readRaw(void* buffer, int64 count) {
    if (count < 0 || !reportTransfer(count))
        return -1;
    if (descriptor >= 0) {
        ssize_t n = ::read(descriptor, buffer, static_cast<size_t>(count));
        if (n > 0)
            position += n;
        return n;
    }
    if (!file)
        return 0;
    switchDirection(kRead);
    size_t n = std::fread(buffer, 1, static_cast<size_t>(count), file);
    noteHandleError();
    return static_cast<int64>(n);
}

// Answers the bytes really gained, or 0 when the file system cannot do it, in which case the write
// simply goes on without reserved space.
int64 FFileStream::preallocate() {
    struct stat before;
    if (fstat(descriptor, &before) != 0)
        return 0;
    // Past the blocks the file holds, without changing its size.
    off_t physicalEnd = static_cast<off_t>(before.st_blocks) * 512;
    if (fallocate(descriptor, FALLOC_FL_KEEP_SIZE, physicalEnd, kPreallocationStep) != 0)
        return 0;
    struct stat after;
    if (fstat(descriptor, &after) != 0)
        return 0;
    // st_blocks counts units of 512 bytes: growing from 8 to 2056 blocks gives 2048 * 512 =
    // 1048576 bytes, before the cap below.
    int64 added = (static_cast<int64>(after.st_blocks) - before.st_blocks) * 512;
    // The file system's own bookkeeping blocks are not preallocated space.
    if (added > kPreallocationStep)
        added = kPreallocationStep;
    return added > 0 ? added : 0;
}

int64 FFileStream::writeRaw(const void* buffer, int64 count) {
    if (count < 0 || !reportTransfer(count))
        return -1;
    if (descriptor >= 0) {
        // Space is reserved only when this write would end beyond what is already counted. With
        // preallocated at 4096, a write of 96 bytes at position 4000 reserves nothing, while one
        // of 97 does.
        if ((mode & kModeDescriptor) && position + count > preallocated)
            preallocated += preallocate();
        ssize_t n = ::write(descriptor, buffer, static_cast<size_t>(count));
        if (n > 0)
            position += n;
        else if (n < 0)
            noteSystemError();
        return n;
    }
    if (!file)
        return 0;
    switchDirection(kWrite);
    size_t n = std::fwrite(buffer, 1, static_cast<size_t>(count), file);
    noteHandleError();
    return static_cast<int64>(n);
}

int64 FFileStream::seek(int64 offset, int32 seekMode) {
    // The hook follows seeks from the start and from the current position; a seek from the end
    // leaves its value as it was.
    if (progressHook) {
        if (seekMode == kSeekSet)
            progressHook->setValue(static_cast<int32>(offset));
        else if (seekMode == kSeekCurrent)
            progressHook->setValue(progressHook->getValue() + static_cast<int32>(offset));
    }
    if (descriptor >= 0) {
        position = lseek(descriptor, offset, whenceOf(seekMode));
        return position;
    }
    if (!file)
        return -1;
    lastOperation = kUnknown;
    if (fseeko(file, offset, whenceOf(seekMode)) != 0)
        return -1;
    return ftello(file);
}

int64 FFileStream::tell() {
    if (descriptor >= 0)
        return lseek(descriptor, 0, SEEK_CUR);
    if (file)
        return ftello(file);
    return -1;
}

FFileStream* FFileStream::clone() const {
    int fd = getSystemDescriptor();
    if (fd < 0)
        return nullptr;
    // Buffered writes must reach the file first, since the copy opens it separately and cannot see
    // this handle's buffer.
    if (file)
        std::fflush(file);
    int64 here = descriptor >= 0 ? lseek(descriptor, 0, SEEK_CUR) : ftello(file);
    int copyFd = reopenDescriptor(fd);
    if (copyFd < 0)
        return nullptr;
    FFileStream* copy = new FFileStream(mode);
    copy->fileType = fileType;
    copy->setByteOrder(getByteOrder());
    copy->setPath(path);
    copy->blockSize = blockSize;
    copy->progressHook = progressHook;
    if (descriptor >= 0) {
        copy->descriptor = copyFd;
        copy->preallocated = preallocated;
    } else {
        copy->file = fdopen(copyFd, handleModeOf(copyFd));
        // Without a handle the copy does not own copyFd, so it has to be closed by hand here.
        if (!copy->file) {
            ::close(copyFd);
            copy->dropReference();
            return nullptr;
        }
        // setvbuf must come before any other operation on the handle, hence before the seek below.
        setvbuf(copy->file, nullptr, _IOFBF, kBufferSize);
    }
    // Without hook reports: the copy starts where this stream is.
    UProgressHook* hook = copy->progressHook;
    copy->progressHook = nullptr;
    copy->seek(here, kSeekSet);
    copy->progressHook = hook;
    return copy;
}

void FFileStream::rewind() {
    if (progressHook)
        progressHook->setValue(0);
    if (descriptor >= 0) {
        lseek(descriptor, 0, SEEK_SET);
        position = 0;
    } else if (file) {
        std::rewind(file);
        lastOperation = kUnknown;
    }
}

void FFileStream::flush() {
    if (mayWrite() && file) {
        std::fflush(file);
        // After a flush a read may follow a write directly, so switchDirection need not seek.
        lastOperation = kUnknown;
    }
}

bool FFileStream::flushToDisk() {
    if (error != 0)
        return false;
    // Two stages: fflush hands the stdio buffer to the system, then fsync makes the system put it
    // on the device.
    if (file && std::fflush(file) != 0) {
        noteHandleError();
        noteSystemError();
        return false;
    }
    if (file && std::ferror(file))
        return false;
    int fd = getSystemDescriptor();
    if (fd < 0)
        return false;
    if (::fsync(fd) != 0) {
        noteSystemError();
        return false;
    }
    return true;
}

int64 FFileStream::getSize() {
    if (descriptor >= 0) {
        // The size is found by moving to the end, so the old position has to be put back.
        off_t here = lseek(descriptor, 0, SEEK_CUR);
        off_t end = lseek(descriptor, 0, SEEK_END);
        lseek(descriptor, here, SEEK_SET);
        return end;
    }
    if (!file)
        return 0;
    off_t here = ftello(file);
    fseeko(file, 0, SEEK_END);
    off_t end = ftello(file);
    fseeko(file, here, SEEK_SET);
    lastOperation = kUnknown;
    return end;
}

bool FFileStream::setSize(int64 size) {
    position = size;
    // What the handle still holds back would otherwise land after the cut.
    if (descriptor < 0 && file)
        std::fflush(file);
    int fd = getSystemDescriptor();
    return fd >= 0 && ftruncate(fd, size) == 0;
}

bool FFileStream::isEndOfFile() {
    // The two kinds differ: after reading exactly 10 bytes of a 10-byte file, the descriptor is at
    // its end at once, but the handle says so only after a further read has come up short. With
    // nothing open the answer is true.
    if (descriptor >= 0) {
        struct stat info;
        return fstat(descriptor, &info) == 0 && info.st_size == lseek(descriptor, 0, SEEK_CUR);
    }
    return !file || std::feof(file);
}

void FFileStream::clearError() {
    error = 0;
    systemError = 0;
    if (file)
        std::clearerr(file);
}

}  // namespace Kestrovan
