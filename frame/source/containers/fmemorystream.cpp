/*
 * Keeps a byte stream in one contiguous block whose address, capacity, size, position and failed
 * flag lie in the window base shared with the typed reads and writes. Stored bytes mostly arrive
 * through writeRaw, which raises the size within the capacity and turns to setSize beyond it;
 * setSize alone obtains larger blocks. Loading sizes the stream first, rewinds it and then fills
 * the block. Ownership decides whether the block may be reallocated or freed, so code that swaps
 * the block must keep ownsMemory in step with it.
 */
#include "containers/fmemorystream.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

#include "containers/farchive.h"
#include "containers/fattributes.h"

namespace Kestrovan {

MetaClass FMemoryStream::metaClass("FMemoryStream", &FMemoryStream::create, nullptr,
                                   &FStream::metaClass);

namespace {

// Components create a memory stream by the ID of its interface.
MetaClass memoryStreamInterfaceClass(nullptr, &FMemoryStream::create, IMemoryStream::iid.bytes());

}  // namespace

FMemoryStream::FMemoryStream() : FStreamer::Window{}, ownsMemory(true) {
    lendOwnWindow();
}

FMemoryStream::FMemoryStream(void* block, int32 blockSize)
    : FStreamer::Window{static_cast<uint8*>(block), blockSize, blockSize, 0, false},
      ownsMemory(false) {
    lendOwnWindow();
}

// The window starts out empty, so writeRaw allocates a fresh block and never touches the other's.
// Copying 5000 bytes gives a capacity of 8192 and leaves the position at 5000; callers that want
// to read must rewind.
FMemoryStream::FMemoryStream(const FMemoryStream& other)
    : FStream(other), IMemoryStream(), FStreamer::Window{} {
    data = nullptr;
    capacity = size = position = 0;
    ownsMemory = true;
    failed = false;
    lendOwnWindow();
    writeRaw(other.data, other.size);
}

// The window lent is the one inside this object, so each constructor makes the call itself. The
// base copy constructor carries over only the byte order and file type.
void FMemoryStream::lendOwnWindow() {
    lendWindow(this, typeid(FMemoryStream));
}

FMemoryStream::~FMemoryStream() {
    release();
}

FMemoryStream& FMemoryStream::operator=(const FMemoryStream& other) {
    // Without this test release would free the very bytes that are to be copied.
    if (this == &other)
        return *this;
    release();
    ownsMemory = true;
    fileType = other.fileType;
    setByteOrder(other.getByteOrder());
    writeRaw(other.data, other.size);
    return *this;
}

int32 FMemoryStream::getInterface(const FUID& id, void** obj) {
    if (supplyInterface<IMemoryStream>(this, id, obj))
        return kResultOk;
    return FStream::getInterface(id, obj);
}

FObject* FMemoryStream::create() {
    return new FMemoryStream;
}

FMemoryStream* FMemoryStream::clone() const {
    return new FMemoryStream(*this);
}

// ownsMemory and failed stay as they were. A forgotten caller's block therefore leaves ownsMemory
// false until setSize allocates and sets it, which works because setSize refuses only when data is
// non-null.
void FMemoryStream::release() {
    if (ownsMemory)
        std::free(data);
    data = nullptr;
    capacity = size = position = 0;
}

bool FMemoryStream::setSize(int64 newSize) {
    if (newSize <= 0) {
        release();
        return true;
    }
    // Starting from the larger of request and capacity is what keeps the block from shrinking.
    // With capacity 4096, a size of 100 only changes the size, while 5000 rounds up to 8192.
    int64 needed = newSize > capacity ? newSize : capacity;
    // The rounding below adds 4095 before it divides, which would overflow for sizes near
    // INT64_MAX.
    if (needed > INT64_MAX - kGrowStep) {
        failed = true;
        return false;
    }
    int64 newCapacity = (needed + kGrowStep - 1) / kGrowStep * kGrowStep;
    if (newCapacity == capacity) {
        size = newSize;
        return true;
    }
    if (data && !ownsMemory) {
        failed = true;
        return false;
    }
    ownsMemory = true;
    uint8* block = static_cast<uint8*>(std::realloc(data, static_cast<size_t>(newCapacity)));
    // A failed realloc leaves the old block intact, so a separate allocation and copy can still be
    // tried before giving up.
    if (!block && data) {
        block = static_cast<uint8*>(std::malloc(static_cast<size_t>(newCapacity)));
        if (block) {
            std::memcpy(block, data,
                        static_cast<size_t>(capacity < newCapacity ? capacity : newCapacity));
            std::free(data);
        }
    }
    if (!block) {
        // release does not clear the flag, so the emptied stream goes on reporting itself invalid.
        failed = true;
        release();
        return false;
    }
    data = block;
    capacity = newCapacity;
    size = newSize;
    return true;
}

bool FMemoryStream::trimCapacity() {
    if (!ownsMemory)
        return false;
    // The capacity is lowered even if the realloc below fails; the old block then stays in use and
    // is merely larger than recorded. Size 0 is handled apart because realloc to zero bytes is not
    // portable.
    capacity = size;
    if (size == 0) {
        std::free(data);
        data = nullptr;
    } else if (uint8* block = static_cast<uint8*>(std::realloc(data, static_cast<size_t>(size)))) {
        data = block;
    }
    return true;
}

bool FMemoryStream::truncateAtPosition() {
    if (position < 0 || position > size)
        return false;
    // A caller's block is cut here as well, although trimCapacity then answers false for it.
    size = position;
    return trimCapacity();
}

void FMemoryStream::takeOver(FMemoryStream& other) {
    if (&other == this)
        return;
    release();
    data = other.data;
    capacity = other.capacity;
    size = other.size;
    position = other.position;
    ownsMemory = other.ownsMemory;
    setByteOrder(other.getByteOrder());
    // Both streams point at the same block until this line; clearing the other's pointer keeps its
    // destructor from freeing the block a second time.
    other.data = nullptr;
    other.capacity = other.size = other.position = 0;
    other.ownsMemory = true;
}

int64 FMemoryStream::readRaw(void* buffer, int64 count) {
    if (!data)
        return 0;
    if (position < 0 || position >= size) {
        if (position > size)
            position = size;
        return 0;
    }
    if (count <= 0 || !buffer)
        return 0;
    // With size 10 and position 7, a request for 8 bytes is cut to 3.
    if (count > size - position)
        count = size - position;
    std::memcpy(buffer, data + position, static_cast<size_t>(count));
    position += count;
    return count;
}

int64 FMemoryStream::writeRaw(const void* buffer, int64 count) {
    // Limiting count by INT64_MAX - position keeps the sum below from overflowing.
    if (failed || position < 0 || !buffer || count <= 0 || count > INT64_MAX - position)
        return 0;
    int64 end = position + count;
    // Overwriting inside the data leaves the size alone. Room left within the capacity is used
    // without setSize, so a caller's block that was cut shorter can be filled again.
    if (end > size) {
        if (end <= capacity)
            size = end;
        else if (!setSize(end))
            return 0;
    }
    if (!data)
        return 0;
    // The bytes may come from this very block (a copy within the stream).
    std::memmove(data + position, buffer, static_cast<size_t>(count));
    position = end;
    return count;
}

int64 FMemoryStream::seek(int64 offset, int32 mode) {
    switch (mode) {
        case kSeekSet:
            position = offset;
            break;
        case kSeekCurrent:
            position += offset;
            break;
        case kSeekEnd:
            // The offset is added, so going back from the end takes a negative one: size 100 and
            // offset -20 give 80. A positive offset stops at the size.
            position = offset > 0 ? size : size + offset;
            break;
        default:
            break;
    }
    return position;
}

bool FMemoryStream::copyFrom(FStream* source, int32 count) {
    if (!source || (count > 0 && position > INT64_MAX - count))
        return false;
    // Sizing up front means the block need not grow step by step while the base class copies in
    // pieces of 1024 bytes.
    setSize(position + count);
    if (!source->isOfClass(kClassName, true))
        return FStream::copyFrom(source, count);
    auto* memory = static_cast<FMemoryStream*>(source);
    // A source at a negative position or without a block counts as having nothing available, which
    // keeps the address computed below inside its data.
    int64 available = memory->position >= 0 && memory->data ? memory->size - memory->position : 0;
    int64 n = count < available ? count : available;
    if (n < 0)
        n = 0;
    // The source's bytes are looked up after the resize: they may be ours.
    int64 written = n > 0 ? writeRaw(memory->data + memory->position, n) : 0;
    memory->seek(n, kSeekCurrent);
    return written == count;
}

bool FMemoryStream::copyTo(FStream* destination) {
    if (!destination)
        return false;
    if (position != 0)
        rewind();
    if (size == 0)
        return true;
    // The block is handed over directly, not through readRaw, so this stream stays at position 0
    // afterwards.
    return destination->writeRaw(data, size) == size;
}

bool FMemoryStream::save(FArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    int32 count = data ? static_cast<int32>(size) : 0;
    if (!stream->writeInt32(count))
        return false;
    if (count == 0)
        return true;
    return stream->writeRaw(data, size) == size;
}

bool FMemoryStream::load(FArchive& archive) {
    FStream* stream = archive.getStream();
    int32 count = 0;
    if (!stream || !stream->readInt32(count))
        return false;
    if (count == 0)
        return true;
    // The count comes from outside: it must fit what the stream still holds.
    int64 left = stream->bytesLeft();
    // A negative answer from bytesLeft skips the comparison, and the count is then checked only by
    // whether the bytes arrive.
    if (count < 0 || (left >= 0 && count > left))
        return false;
    if (!setSize(count) || size != count)
        return false;
    // copyFrom sets the size to position plus count, so it must start at 0: from position 300, a
    // count of 5000 would give a size of 5300. The second rewind lets the loaded bytes be read
    // from the start.
    rewind();
    bool copied = copyFrom(stream, count);
    rewind();
    return copied;
}

bool FMemoryStream::saveAttributes(FAttributes& attributes) {
    return attributes.setBinary(kDataKey, data, static_cast<uint32>(size), false);
}

bool FMemoryStream::loadAttributes(FAttributes& attributes) {
    return loadFromAttributes(attributes, kDataKey);
}

bool FMemoryStream::loadFromAttributes(FAttributes& attributes, const char* key) {
    uint32 count = attributes.getBinarySize(key);
    setSize(count);
    if (count == 0)
        return true;
    // The result of setSize is not looked at above; a failed allocation shows here, because it
    // leaves the size at 0.
    if (size != count)
        return false;
    rewind();
    return attributes.getBinary(key, data, count);
}

}  // namespace Kestrovan
