// FBlockStreamReader: a read-only, forward-reading cache over another stream.
// It reads the underlying stream in blocks and keeps the unread rest of the
// last block; large requests go straight into the caller's buffer. The
// underlying stream's position runs ahead of the reader's by the bytes kept.
#pragma once

#include "base/fbuffer.h"
#include "containers/fstream.h"

namespace Kestrovan {

class FBlockStreamReader : public FStream {
    FCLASS(FBlockStreamReader, FStream)

public:
    // No stream.
    FBlockStreamReader();
    // At the stream's position, a cache of exactly blockSize bytes (a size
    // that is not positive gives 4096), nothing cached.
    FBlockStreamReader(FStream* stream, int32 blockSize);
    ~FBlockStreamReader() override;

    FBlockStreamReader& operator=(const FBlockStreamReader&) = delete;

    // Up to the low 32 bits of count bytes; the total read.
    int64 readRaw(void* buffer, int64 count) override;
    // Writes nothing: 0.
    int64 writeRaw(const void* buffer, int64 count) override;
    // Modes 0 and 1; inside the cached bytes only the counters move. Mode 2,
    // any other mode and a target before the start: -1, nothing changes.
    int64 seek(int64 offset, int32 mode) override;
    int64 tell() override { return position; }
    using FStream::seek;
    using FStream::tell;

    FBlockStreamReader* clone() const override;
    void rewind() override { seek(0, kSeekSet); }
    // Flushes the underlying stream, drops what is cached and takes the
    // underlying stream's position.
    void flush() override;

private:
    FBlockStreamReader(const FBlockStreamReader& other);

    FStream* stream = nullptr;
    Buffer cache;
    int64 position = 0;
    int32 offset = 0;
    int32 remaining = 0;
};

}  // namespace Kestrovan
