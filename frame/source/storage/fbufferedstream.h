// FBufferedStream: a block cache in front of another stream, for reading and
// writing. It keeps one aligned block of the underlying stream, so that many
// small reads and writes cost one underlying transfer per block. Made on the
// stack around a stream; what was written is complete in the underlying
// stream after a flush or the destructor. While it lives nothing else should
// move or write the underlying stream.
#pragma once

#include "base/fbuffer.h"
#include "containers/fstream.h"

namespace Kestrovan {

class CmBufferPool;

class FBufferedStream : public FStream {
    FCLASS(FBufferedStream, FStream)

public:
    // The unit to which a block size without a pool is rounded up.
    static constexpr int32 kBlockUnit = 4096;

    // No stream, no cache.
    FBufferedStream();
    // A cache of at least blockSize bytes (from the pool when one is given,
    // else rounded up to a multiple of 4096; a size that is not positive
    // gives 4096), then setStream(stream).
    FBufferedStream(FStream* stream, int32 blockSize, bool writable, CmBufferPool* pool = nullptr);
    // A writable stream writes a changed cache and, over a file, cuts or
    // extends the file to the size written; then drops the stream and gives
    // the cache back to the pool.
    ~FBufferedStream() override;

    FBufferedStream& operator=(const FBufferedStream&) = delete;

    // Drops the previous stream (its cache not written), takes a reference to
    // the new one and reads its byte order, position and size.
    void setStream(FStream* newStream);
    FStream* getStream() const { return stream; }
    int32 getBlockSize() const { return static_cast<int32>(blockSize); }

    // The raw operations. A read or write at a negative position does
    // nothing (0 and -1); a hook that reports cancellation gives -1.
    int64 readRaw(void* buffer, int64 count) override;
    int64 writeRaw(const void* buffer, int64 count) override;
    // Modes 0, 1 and 2; any other keeps the position. Moving into another
    // block flushes the cache. Answers the position.
    int64 seek(int64 offset, int32 mode) override;
    int64 tell() override { return position; }
    using FStream::seek;
    using FStream::tell;

    FBufferedStream* clone() const override;
    void rewind() override { seek(0, kSeekSet); }
    // Writes a changed cache to its block of the underlying stream and empties
    // the cache (also what was only read).
    void flush() override;
    void setProgressHook(UProgressHook* hook) override { progressHook = hook; }

private:
    enum Flags : int16 { kWritable = 1, kChanged = 2 };

    FBufferedStream(const FBufferedStream& other);
    // Reads the current block into the empty cache.
    void loadBlock();
    bool isCanceled() const;

    FStream* stream = nullptr;
    Buffer cache;
    int64 blockSize = 0;
    int64 block = 0;
    int64 position = 0;
    int64 size = 0;
    int16 flags = 0;
    UProgressHook* progressHook = nullptr;
    CmBufferPool* pool = nullptr;
};

}  // namespace Kestrovan
