// PSysexEvent: a System Exclusive message as a MIDI event (status 0xF0). Its
// bytes, from the 0xF0 to the 0xF7 of a complete message, live in a
// PSysexChunk that copies of the event share instead of copying.
//
// PSysexChunk: the reference-counted byte store of SysEx messages, with its
// binary and attribute forms.
#pragma once

#include "containers/cmbuffer.h"
#include "devices/pmidievent.h"

class PSysexChunk : public Kestrovan::CmObject {
    CMCLASS(PSysexChunk, Kestrovan::CmObject)

public:
    // Empty; grows in steps of 32 bytes.
    PSysexChunk();
    // A copy of the bytes.
    PSysexChunk(const PSysexChunk& other);
    ~PSysexChunk() override;

    PSysexChunk* clone() const override;
    static Kestrovan::FObject* create();

    // Appends a message: length bytes, or for a length below 1 the bytes up to
    // and including the first 0xF7, which they must hold. False, nothing
    // appended, for null bytes or when the buffer cannot grow.
    bool appendMessage(const uint8* bytes, int32 length);
    // Exactly count bytes (none for a count below 1).
    bool appendBytes(const uint8* bytes, int32 count);
    bool appendByte(uint8 byte);

    const uint8* getData() const { return buffer.getData(); }
    uint32 getSize() const { return buffer.getUsedSize(); }

    // The length of a message as appendMessage takes it: length itself when
    // at least 1, else the bytes up to and including the first 0xF7.
    static int32 messageLength(const uint8* bytes, int32 length);

    // The binary form: the size as uint32, the same value again, then the
    // bytes. Loading replaces the bytes; it fails, with the chunk unchanged,
    // when the stream holds fewer bytes than the size, and takes memory only
    // as the stream delivers the bytes. Saving answers whether the stream
    // took all of it.
    bool save(Kestrovan::FArchive& archive) override;
    bool load(Kestrovan::FArchive& archive) override;
    // "ChunkSize0" the size, "Chunk0" the bytes. The tree points at the
    // chunk's bytes without copying them: the chunk must stay unchanged until
    // the tree is written or dropped.
    bool saveAttributes(Kestrovan::FAttributes& attributes) override;
    // Appends the bytes of chunk i for i from 0 to "ChunkCounter" - 1 (one
    // chunk when the counter is absent, none when it is below 1): "ChunkSize"
    // and "Chunk" followed by the character '0' + i name its size and bytes.
    // An index without a size is passed over; the keys end at '~' (79
    // chunks). False, nothing appended, when a size is negative or its bytes
    // are missing or shorter than it.
    bool loadAttributes(Kestrovan::FAttributes& attributes) override;

private:
    Kestrovan::CmBuffer buffer;
};

class PSysexEvent : public PMidiEvent {
    CMCLASS(PSysexEvent, PMidiEvent)

public:
    // Status 0xF0, no chunk.
    PSysexEvent();
    // As the default, then appendSysexMessage (bytes, length).
    PSysexEvent(const uint8* bytes, int32 length);
    // Takes a reference to the chunk (none when null).
    explicit PSysexEvent(PSysexChunk* chunk);
    // Shares the other's chunk.
    PSysexEvent(const PSysexEvent& other);
    // Drops the reference to the chunk.
    ~PSysexEvent() override;

    PSysexEvent* clone() const override;
    static Kestrovan::FObject* create();

    // The chunk's bytes, or an empty byte string without a chunk.
    const uint8* getSysexData() const;
    // The chunk's size, 0 without a chunk.
    int32 getSysexLength() const;
    // 0 without a chunk or for an index outside the bytes.
    uint8 getSysexByte(int32 index) const;
    // The chunk, no reference added; null when there is none.
    PSysexChunk* getChunk() const { return static_cast<PSysexChunk*>(extra); }

    // As the chunk's appendMessage, appendBytes and appendByte; the chunk is
    // made first when there is none. The bytes go to the chunk that copies of
    // this event share.
    bool appendSysexMessage(const uint8* bytes, int32 length);
    bool appendSysexBytes(const uint8* bytes, int32 count);
    bool appendSysexByte(uint8 byte);

private:
    PSysexChunk* useChunk();
};
