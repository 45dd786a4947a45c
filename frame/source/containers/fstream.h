// FStream: the base of every byte stream: files, memory blocks, caches and
// filters over other streams, archive members, URL and network streams. One
// object is three things: a CmObject (reference count, class-name tests,
// persistence), an FStreamer whose typed reads and writes go through the
// four raw operations each concrete stream supplies, and the IBStream that
// components see. Positions and sizes are 64-bit byte counts kept by the
// concrete streams. The byte order starts big-endian.
//
// FStreamCounter is a stream that stores nothing and only counts what is
// written to it.
#pragma once

#include "base/fstreamer.h"
#include "base/ibstream.h"
#include "containers/cmobject.h"
#include "containers/ffiletype.h"

namespace Kestrovan {

class Buffer;
class UProgressHook;

class FStream : public CmObject, public FStreamer, public IBStream {
    CMCLASS(FStream, CmObject)

public:
    // The size of the blocks of whole-stream copies and comparisons.
    static constexpr int32 kCopyBlockSize = 1024;

    // Reference count 1, byte order 1 (big-endian), an empty file type.
    FStream();
    // The other stream's file type and byte order.
    FStream(const FStream& other);
    ~FStream() override;

    // FUnknown for both faces: the CmObject's count; IBStream among the
    // interfaces answered.
    int32 getInterface(const FUID& id, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    // The raw operations of FStreamer stay reachable next to the IBStream
    // operations of the same names.
    using FStreamer::seek;
    using FStreamer::tell;
    // Both faces name the same seek modes.
    using FStreamer::kSeekCurrent;
    using FStreamer::kSeekEnd;
    using FStreamer::kSeekSet;

    // Every concrete stream copies itself.
    CmObject* clone() const override = 0;
    // Back to position 0.
    virtual void rewind() = 0;
    // Writes out what the stream holds back; the base has nothing to do.
    virtual void flush();
    // False only for a memory stream whose block could not grow.
    virtual bool isValid();
    // Copies count bytes from the source's position to this stream's in
    // blocks of 1024 bytes. Stops at a read that delivers nothing; false when
    // a read delivered fewer bytes than asked or a write wrote fewer than it
    // was given.
    virtual bool copyFrom(FStream* source, int32 count);
    // Copies this whole stream (rewound first when not at 0) to the
    // destination's position; false when a write falls short.
    virtual bool copyTo(FStream* destination);
    // The base ignores the hook.
    virtual void setProgressHook(UProgressHook* hook);

    // IBStream over the raw operations. read: 0 and the count (low 32 bits)
    // when at least one byte was read, else 1 and nothing stored. write: 0
    // when exactly the count was written, 1 (nothing stored) when fewer or an
    // error. seek: modes other than 1 and 2 are taken as 0; 1 when the new
    // position is negative. tell: 2 for a null pointer.
    int32 read(void* buffer, int32 numBytes, int32* numBytesRead) override;
    int32 write(void* buffer, int32 numBytes, int32* numBytesWritten) override;
    int32 seek(int64 pos, int32 mode, int64* result) override;
    int32 tell(int64* pos) override;

    const FFileType& getFileType() const { return fileType; }
    FFileType& getFileType() { return fileType; }
    void setFileType(const FFileType& type) { fileType = type; }

    // copyFrom and copyTo with the roles of the two streams swapped.
    bool copyBytesTo(FStream* destination, int32 count);
    bool copyAllFrom(FStream* source);
    // True when both streams, each rewound first, hold the same bytes.
    bool compare(FStream* other);
    using CmObject::compare;

    // Reads one text line into line: the characters up to a CR or LF, the
    // whole run of line ends after them consumed. With trim, blanks (space,
    // tab) at both ends are left out. The line's used size is its length and
    // a 0 byte follows it. False, with nothing changed, at the end of the
    // stream; false too when the line cannot be held or read back.
    bool readLine(Buffer& line, bool trim);
    // The text's 16-bit characters as held in memory, two bytes each, and a
    // zero character when terminate is set; what writeRaw answers.
    int64 writeString16(const char16* text, bool terminate);

protected:
    FFileType fileType;
};

class FStreamCounter : public FStream {
    FCLASS(FStreamCounter, FStream)

public:
    FStreamCounter() = default;
    FStreamCounter(const FStreamCounter& other);

    // Reads nothing.
    int64 readRaw(void* buffer, int64 count) override;
    // Counts: the position advances by count and the size follows it up.
    int64 writeRaw(const void* buffer, int64 count) override;
    // Mode 2 counts back from the size; a negative result becomes 0; -1 for
    // an unknown mode.
    int64 seek(int64 offset, int32 mode) override;
    int64 tell() override { return position; }
    using FStream::seek;
    using FStream::tell;

    // Size and position 0.
    void rewind() override;
    FStreamCounter* clone() const override;

    // The largest position reached.
    int64 getSize() const { return size; }

protected:
    int64 size = 0;
    int64 position = 0;
};

}  // namespace Kestrovan
