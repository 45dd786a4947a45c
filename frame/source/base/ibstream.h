// IBStream: the byte-stream interface that components hand to each other. The
// stream classes (FStream and those derived from it) implement it; code that holds only an
// IBStream reads and writes typed values through IBStreamer (base/fstreamer.h).
#pragma once

#include "base/funknown.h"

namespace Kestrovan {

class IBStream : public FUnknown {
public:
    static constexpr FUID iid{0x6B7C1A52, 0x94E04D3F, 0xA1C25E87, 0x3F0D9B14};

    enum SeekMode : int32 { kSeekSet = 0, kSeekCurrent = 1, kSeekEnd = 2 };

    // Reads up to numBytes into buffer; numBytesRead (when not null) receives
    // the count read.
    virtual int32 read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
    // Writes numBytes from buffer; numBytesWritten (when not null) receives the
    // count written.
    virtual int32 write(void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
    // Moves to pos from the start, the current position or the end (mode);
    // result (when not null) receives the new position.
    virtual int32 seek(int64 pos, int32 mode, int64* result) = 0;
    virtual int32 tell(int64* pos) = 0;

protected:
    ~IBStream() = default;
};

}  // namespace Kestrovan
