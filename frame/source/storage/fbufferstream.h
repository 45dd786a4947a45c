// FBufferStream: a stream over a caller's Buffer, which must outlive it. The
// buffer's fill size is the stream's position and its capacity the end of
// the readable data; writes append through the buffer, growing it.
#pragma once

#include "containers/fstream.h"

namespace Kestrovan {

class FBufferStream : public FStream {
    CMCLASS(FBufferStream, FStream)

public:
    // Without a buffer (as the class registry makes one) every operation does
    // nothing and reports 0.
    explicit FBufferStream(Buffer* buffer = nullptr);

    Buffer* getBuffer() const { return buffer; }

    // A new stream over the same buffer.
    FBufferStream* clone() const override;
    // Fill size 0.
    void rewind() override;

    // From the fill size up to the capacity. With nothing left there, the fill
    // size goes back to 0 and the answer is 0.
    int64 readRaw(void* bytes, int64 count) override;
    // Appends at the fill size; answers the count asked for, 0 when the buffer
    // cannot take the bytes.
    int64 writeRaw(const void* bytes, int64 count) override;
    // Modes 0 and 1 make the capacity at least the new position and set the
    // fill size to it; mode 2 counts back from the capacity and changes
    // nothing when that lies outside it. Answers the fill size.
    int64 seek(int64 offset, int32 mode) override;
    // The fill size.
    int64 tell() override;
    using FStream::seek;
    using FStream::tell;

    static FObject* create();

protected:
    Buffer* buffer;
};

}  // namespace Kestrovan
