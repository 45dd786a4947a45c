// FFileStream: the stream over an open file of the local disks. It works in
// one of two ways, chosen by whoever opens the file: through a buffered
// standard I/O handle (the usual way), or through a file descriptor with the
// system cache turned down and the file grown in large preallocated steps
// (for long sequential transfers, open mode bit 32). The native file system
// opens files and hands these streams out; a file is closed when the last
// reference to its stream goes, or earlier by the file system's closeStream.
//
// A progress hook, when attached, hears of every read, write and seek and can
// cancel reads and writes.
#pragma once

#include <cstdio>

#include "containers/fstream.h"

namespace Kestrovan {

class FNPath;

class FFileStream : public FStream {
    CMCLASS(FFileStream, FStream)

public:
    // Open-mode bits the stream tests: either of the first two lets it
    // write; the third means descriptor access with preallocation.
    static constexpr int32 kModeReadWrite = 2;
    static constexpr int32 kModeReadWriteToo = 8;
    static constexpr int32 kModeDescriptor = 32;
    // The buffer given to standard I/O handles.
    static constexpr int32 kBufferSize = 16384;
    // The step by which a descriptor stream preallocates past the file's end.
    static constexpr int64 kPreallocationStep = 8 * 1024 * 1024;

    // No file, no path, no hook; the mode as the opener gives it.
    explicit FFileStream(int32 mode = 0);
    // Closes what is open; a stream that may write announces that its file
    // changed.
    ~FFileStream() override;

    static FObject* create();

    // Set-up by the opener. The stream holds one reference to the path.
    void setPath(FNPath* newPath);
    FNPath* getPath() const { return path; }
    // Hands the stream an open handle or descriptor; it closes it.
    void setFile(FILE* handle) { file = handle; }
    void setDescriptor(int32 fd) { descriptor = fd; }
    FILE* getFile() const { return file; }
    int32 getDescriptor() const { return descriptor; }
    // The descriptor the system works through: the stream's own, else its
    // handle's; -1 when nothing is open.
    int32 getSystemDescriptor() const;
    void setBlockSize(int32 size) { blockSize = size; }
    int32 getBlockSize() const { return blockSize; }

    int32 getMode() const { return mode; }
    // True when the mode lets the stream write (bit 2 or 8).
    bool mayWrite() const { return (mode & (kModeReadWrite | kModeReadWriteToo)) != 0; }
    bool isOpen() const { return file != nullptr || descriptor >= 0; }
    // The first error indicator standard I/O reported; 0 when none.
    int32 getError() const { return error; }
    // The system's error number of the first write, flush or sync that
    // failed (ENOSPC on a full disk); 0 when none did or none was given.
    int32 getSystemError() const { return systemError; }
    // Bytes preallocated so far in descriptor mode.
    int64 getPreallocated() const { return preallocated; }

    // Closes the handle and the descriptor, whichever is open, and forgets
    // them; the stream stays, empty. True when one was open.
    bool close();

    // Turns the system cache down for a descriptor opened for large
    // sequential transfers; false when the system refused the advice.
    static bool disableCache(int32 fd);

    // FStreamer. -1 for a cancelled hook or a negative count.
    int64 readRaw(void* buffer, int64 count) override;
    int64 writeRaw(const void* buffer, int64 count) override;
    int64 seek(int64 position, int32 seekMode) override;
    int64 tell() override;
    using FStream::seek;
    using FStream::tell;

    // A stream of the same mode, path, file type and byte order with a
    // handle of its own on the same file (its own position, starting where
    // this stream is); null without an open file or when the file cannot be
    // opened again.
    FFileStream* clone() const override;
    void rewind() override;
    // Writes out the handle's buffer when the stream may write.
    void flush() override;
    // Writes out the handle's buffer and has the system put the file's data
    // on the disk; false when nothing is open or a write error was reported
    // on the way.
    bool flushToDisk();
    // Not owned; the caller keeps it alive while the stream uses it.
    void setProgressHook(UProgressHook* hook) override { progressHook = hook; }

    // The size of the file; the position stays where it was. 0 without a
    // file.
    int64 getSize();
    // Cuts or extends the file; the position stays where it was.
    bool setSize(int64 size);
    // Standard I/O: the handle's end-of-file indicator (true without a file);
    // descriptor: the offset has reached the file's size.
    bool isEndOfFile();
    // Clears the kept error and the handle's indicators.
    void clearError();

protected:
    enum LastOperation : int32 { kUnknown = -1, kRead = 1, kWrite = 2 };

    // The hook's part of a read or write: false when it cancels, otherwise
    // it advances the progress value by the count.
    bool reportTransfer(int64 count);
    // Standard I/O needs a reposition between a write and a read.
    void switchDirection(int32 next);
    // Keeps the first error indicator of the handle, with the system's
    // error number of the call that set it.
    void noteHandleError();
    // Keeps the system's error number of a call that failed just now.
    void noteSystemError();
    // Asks the system for the next preallocation step past the physical end
    // of the file; answers the bytes it added (0 on failure).
    int64 preallocate();

    FNPath* path = nullptr;
    int32 mode;
    int32 error = 0;
    int32 systemError = 0;
    int32 blockSize = 0;
    FILE* file = nullptr;
    int32 lastOperation = kUnknown;
    int32 descriptor = -1;
    int64 position = 0;
    int64 preallocated = 0;
    UProgressHook* progressHook = nullptr;
};

}  // namespace Kestrovan
