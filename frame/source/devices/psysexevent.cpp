/*
 * Holds System Exclusive messages as MIDI events whose bytes live in a separate, reference-counted
 * chunk. An event keeps its chunk in the inherited extra pointer, makes one on the first append
 * and passes the append calls on to it; copied events point at the same chunk, so bytes appended
 * through one are seen by the others. The chunk keeps the bytes in a growing buffer and reads and
 * writes them in binary and attribute form. Both loaders check or collect their input before the
 * buffer is touched, so a bad size leaves the old bytes in place.
 */
#include "devices/psysexevent.h"

#include <algorithm>
#include <string>

#include "containers/farchive.h"
#include "containers/fattributes.h"
#include "containers/fstream.h"

using namespace Kestrovan;

MetaClass PSysexChunk::metaClass("PSysexChunk", &PSysexChunk::create, nullptr,
                                 &CmObject::metaClass);
MetaClass PSysexEvent::metaClass("PSysexEvent", &PSysexEvent::create, nullptr,
                                 &PMidiEvent::metaClass);

namespace {

constexpr uint32 kChunkGrowStep = 32;
// Bytes read from a stream per step while a chunk loads.
constexpr uint32 kLoadStep = 4096;
// The last character that names a chunk in the attribute form.
constexpr char kLastChunkKey = '~';

}  // namespace

// --- PSysexChunk ----------------------------------------------------------------

PSysexChunk::PSysexChunk() {
    buffer.setDelta(kChunkGrowStep);
}

// Copies the bytes into a buffer of its own, unlike a copied event, which shares its chunk.
PSysexChunk::PSysexChunk(const PSysexChunk& other) : CmObject(), buffer() {
    buffer.setDelta(kChunkGrowStep);
    appendBytes(other.getData(), static_cast<int32>(other.getSize()));
}

PSysexChunk::~PSysexChunk() = default;

PSysexChunk* PSysexChunk::clone() const {
    return new PSysexChunk(*this);
}

FObject* PSysexChunk::create() {
    return new PSysexChunk;
}

int32 PSysexChunk::messageLength(const uint8* bytes, int32 length) {
    if (length >= 1 || !bytes)
        return length;
    int32 count = 0;
    while (bytes[count] != 0xF7) count++;
    return count + 1;
}

bool PSysexChunk::appendMessage(const uint8* bytes, int32 length) {
    if (!bytes)
        return false;
    length = messageLength(bytes, length);
    // Room for the whole message is made first, so a buffer that cannot grow refuses it before a
    // byte goes in.
    if (!buffer.ensureCapacity(buffer.getUsedSize() + static_cast<uint32>(length)))
        return false;
    return appendBytes(bytes, length);
}

bool PSysexChunk::appendBytes(const uint8* bytes, int32 count) {
    if (!bytes)
        return false;
    if (count < 1)
        return true;
    return buffer.appendBytes(bytes, static_cast<uint32>(count));
}

bool PSysexChunk::appendByte(uint8 byte) {
    return buffer.appendByte(byte);
}

bool PSysexChunk::save(FArchive& archive) {
    FStream* stream = archive.getStream();
    uint32 size = getSize();
    // The size is written twice because load reads two counts before the bytes; it uses the first
    // and ignores the second.
    return stream && stream->writeUInt32(size) && stream->writeUInt32(size) &&
           (size == 0 || stream->writeRaw(getData(), size) == static_cast<int64>(size));
}

bool PSysexChunk::load(FArchive& archive) {
    FStream* stream = archive.getStream();
    uint32 size = 0;
    uint32 unused = 0;
    if (!stream || !stream->readUInt32(size) || !stream->readUInt32(unused))
        return false;
    int64 left = stream->bytesLeft();
    if (left >= 0 && left < static_cast<int64>(size))
        return false;
    // Read into a buffer of its own that grows as the bytes arrive, so that a
    // stream that cannot tell its size makes no large block for a short read.
    CmBuffer loaded;
    loaded.setDelta(kChunkGrowStep);
    // A size of 10000 is read in steps of 4096, 4096 and 1808 bytes. The used size moves on only
    // after a full step has arrived.
    while (loaded.getUsedSize() < size) {
        uint32 step = std::min(size - loaded.getUsedSize(), kLoadStep);
        uint32 used = loaded.getUsedSize();
        if (!loaded.ensureCapacity(used + step))
            return false;
        if (stream->readRaw(loaded.getData() + used, step) != static_cast<int64>(step))
            return false;
        loaded.setUsedSize(used + step);
    }
    // The old bytes are replaced only here, once every new one has been read.
    buffer.moveFrom(loaded);
    return true;
}

bool PSysexChunk::saveAttributes(FAttributes& attributes) {
    return attributes.setInt64("ChunkSize0", getSize()) &&
           attributes.setBinary("Chunk0", getData(), getSize(), false);
}

bool PSysexChunk::loadAttributes(FAttributes& attributes) {
    // Stays 1 when the tree has no counter, which fits the form saveAttributes writes: a single
    // chunk under index 0.
    int32 count = 1;
    if (attributes.getInt32("ChunkCounter", count) && count < 1)
        return true;
    // Every chunk is checked before the first is appended.
    struct Piece {
        const void* bytes;
        uint32 size;
    };
    // One place for each character from '0' (48) to '~' (126), which makes 79; the loop bound
    // below keeps found within it.
    Piece pieces[kLastChunkKey - '0' + 1];
    int32 found = 0;
    for (int32 i = 0; i < count && '0' + i <= kLastChunkKey; i++) {
        // The index is a single character, so past 9 it leaves the digits: i = 10 gives ':' and
        // the keys "ChunkSize:" and "Chunk:".
        const char index[2] = {static_cast<char>('0' + i), 0};
        std::string sizeKey = std::string("ChunkSize") + index;
        std::string bytesKey = std::string("Chunk") + index;
        int64 size = 0;
        if (!attributes.getInt64(sizeKey.c_str(), size))
            continue;
        if (size < 0 || size > UINT32_MAX || attributes.getBinarySize(bytesKey.c_str()) < size)
            return false;
        // The pieces point into the tree's own data, which has to stay as it is until the bytes
        // are appended below.
        const void* bytes = attributes.getBinaryData(bytesKey.c_str());
        if (size > 0 && !bytes)
            return false;
        pieces[found++] = {bytes, static_cast<uint32>(size)};
    }
    uint32 total = buffer.getUsedSize();
    for (int32 i = 0; i < found; i++) {
        // Compares against the room left instead of adding first, since the uint32 sum could wrap
        // round to a small number.
        if (pieces[i].size > UINT32_MAX - total)
            return false;
        total += pieces[i].size;
    }
    if (!buffer.ensureCapacity(total))
        return false;
    for (int32 i = 0; i < found; i++) {
        if (pieces[i].size > 0)
            buffer.appendBytes(pieces[i].bytes, pieces[i].size);
    }
    return true;
}

// --- PSysexEvent ----------------------------------------------------------------

PSysexEvent::PSysexEvent() : PMidiEvent(0xF0, 0, 0) {}

PSysexEvent::PSysexEvent(const uint8* bytes, int32 length) : PSysexEvent() {
    appendSysexMessage(bytes, length);
}

PSysexEvent::PSysexEvent(PSysexChunk* chunk) : PSysexEvent() {
    if (chunk)
        chunk->addReference();
    // The caller keeps its own reference; the one added above belongs to the event and is dropped
    // by its destructor.
    extra = chunk;
}

PSysexEvent::PSysexEvent(const PSysexEvent& other) : PMidiEvent(other) {
    // The base copy carries the chunk pointer over, so this event needs a reference of its own for
    // its destructor to drop.
    if (extra)
        extra->addReference();
}

PSysexEvent::~PSysexEvent() {
    if (extra)
        extra->dropReference();
}

PSysexEvent* PSysexEvent::clone() const {
    return new PSysexEvent(*this);
}

FObject* PSysexEvent::create() {
    return new PSysexEvent;
}

const uint8* PSysexEvent::getSysexData() const {
    static const uint8 empty[1] = {0};
    PSysexChunk* chunk = getChunk();
    return chunk && chunk->getData() ? chunk->getData() : empty;
}

int32 PSysexEvent::getSysexLength() const {
    PSysexChunk* chunk = getChunk();
    return chunk ? static_cast<int32>(chunk->getSize()) : 0;
}

uint8 PSysexEvent::getSysexByte(int32 index) const {
    // Without a chunk the length is 0 and every index fails this test, so getChunk is not null
    // below.
    if (index < 0 || index >= getSysexLength())
        return 0;
    return getChunk()->getData()[index];
}

PSysexChunk* PSysexEvent::useChunk() {
    // The new chunk's first reference belongs to the event, so none is added.
    if (!extra)
        extra = new PSysexChunk;
    return getChunk();
}

bool PSysexEvent::appendSysexMessage(const uint8* bytes, int32 length) {
    return useChunk()->appendMessage(bytes, length);
}

bool PSysexEvent::appendSysexBytes(const uint8* bytes, int32 count) {
    return useChunk()->appendBytes(bytes, count);
}

bool PSysexEvent::appendSysexByte(uint8 byte) {
    return useChunk()->appendByte(byte);
}
