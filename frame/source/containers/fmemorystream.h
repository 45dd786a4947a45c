// FMemoryStream: the general in-memory byte container. A stream over one
// contiguous block: either a block it allocates, grows in steps of 4096
// bytes and frees itself, or a caller's block that it reads and writes in
// place but never grows, moves or frees. It persists as a byte count and the
// bytes (binary form) or as the binary attribute "Data" (attribute form).
//
// A block that cannot grow marks the stream failed: from then on writes
// store nothing and the stream reports itself invalid, so that archives over
// it report the failure.
#pragma once

#include "containers/fstream.h"

namespace Kestrovan {

// What a component asks for to learn that a stream is a memory stream.
class IMemoryStream : public FUnknown {
public:
    static constexpr FUID iid{0x3D8B61F0, 0x5AC24E19, 0x9E7D0B43, 0xC1F6A258};

protected:
    ~IMemoryStream() = default;
};

class FMemoryStream : public FStream, public IMemoryStream, protected FStreamer::Window {
    CMCLASS(FMemoryStream, FStream)

public:
    // The step in which an owned block grows.
    static constexpr int64 kGrowStep = 4096;
    // The attribute of the attribute form.
    static constexpr const char* kDataKey = "Data";

    // Empty, no block; the stream will own the blocks it allocates.
    FMemoryStream();
    // Over a caller's block of size bytes, all of them data, at position 0.
    FMemoryStream(void* block, int32 size);
    // The other's file type and byte order, and a copy of its bytes in a
    // block of this stream's own; the position is at the end of them.
    FMemoryStream(const FMemoryStream& other);
    // Frees an owned block.
    ~FMemoryStream() override;

    // A copy of the other's file type, byte order and bytes (see the copy
    // constructor); the own block is freed first.
    FMemoryStream& operator=(const FMemoryStream& other);

    // FUnknown for every face: IMemoryStream and IBStream among the
    // interfaces answered.
    int32 getInterface(const FUID& id, void** obj) override;
    int32 addReference() override { return FStream::addReference(); }
    int32 dropReference() override { return FStream::dropReference(); }

    uint8* getData() const { return data; }
    int64 getSize() const { return size; }
    int64 getCapacity() const { return capacity; }
    bool ownsBlock() const { return ownsMemory; }

    // Sets the data size, growing an owned block to the next multiple of
    // 4096 bytes when needed (never shrinking it); new bytes are not cleared.
    // 0 or less frees an owned block (a caller's block is forgotten) and
    // empties the stream. False, with the stream marked failed, when a
    // caller's block would have to change or memory is exhausted (the stream
    // is then empty).
    bool setSize(int64 newSize);
    // Shrinks an owned block to the data size; false for a caller's block.
    bool trimCapacity();
    // Cuts the data at the position, then trimCapacity. False, with nothing
    // changed, for a position before the start or beyond the data.
    bool truncateAtPosition();
    // Takes over the other stream's block, counters, ownership and byte
    // order; the other is left empty, owning.
    void takeOver(FMemoryStream& other);

    // The attribute form under another key than "Data".
    bool loadFromAttributes(FAttributes& attributes, const char* key);

    FMemoryStream* clone() const override;
    void rewind() override { position = 0; }
    bool isValid() override { return !failed; }
    // Sets the size to the position plus count first (which also cuts a
    // longer stream there). From another memory stream the bytes are copied
    // in one piece and the source's position advances; true when count bytes
    // were copied. Other sources go through the block copy of FStream.
    bool copyFrom(FStream* source, int32 count) override;
    // Writes the whole data to the destination in one piece, rewinding this
    // stream first; true when all of it was written.
    bool copyTo(FStream* destination) override;

    // Binary form: an int32 byte count, then the bytes. Loading a count of 0
    // leaves the stream as it was; a negative count, or one larger than what
    // is left in the archive's stream, is refused.
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    // Attribute form: "Data", referring to this stream's own block (the tree
    // must be written out before the stream changes); loading without "Data"
    // empties the stream.
    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;

    // Reads from the position up to the data size. At a negative position
    // nothing is read; beyond the size the position moves back to it.
    int64 readRaw(void* buffer, int64 count) override;
    // Writes at the position, growing the size (and an owned block) as
    // needed; 0 when the stream failed or cannot grow, or at a negative
    // position.
    int64 writeRaw(const void* buffer, int64 count) override;
    // Mode 0 from the start, 1 from the position, 2 from the size but never
    // beyond it; other modes leave the position. Negative positions are kept.
    int64 seek(int64 offset, int32 mode) override;
    int64 tell() override { return position; }
    using FStream::seek;
    using FStream::tell;

    static FObject* create();

protected:
    // Frees an owned block and forgets a caller's; all counters 0.
    void release();

    // The block, its capacity, the data size, the position and whether the
    // stream failed live in the window base, which the typed values of
    // FStreamer use directly.
    bool ownsMemory;

private:
    // Lends the typed values of FStreamer this stream's block.
    void lendOwnWindow();
};

}  // namespace Kestrovan
