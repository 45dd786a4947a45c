/*
 * Keeps the list of picture file handlers and implements the one for BMP files. Lookups walk the
 * registry in order of registration; each entry owns a copy of its file type and one reference on
 * its handler. Loading checks the headers, reads the colour table if the depth needs one, skips to
 * the pixel data and expands the rows into 32-bit pixels stored as alpha, red, green, blue. Saving
 * writes an uncompressed bottom-up file. Failures with a message store it in the handler, where
 * the caller can fetch it after a false answer.
 */
#include "gui/graphics/ugraphicfilehandler.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "containers/cmcontainer.h"
#include "containers/ffiletype.h"
#include "containers/fmemorystream.h"
#include "containers/fstream.h"
#include "containers/translatedstring.h"
#include "gui/graphics/ucolor.h"
#include "gui/graphics/udibitmap.h"
#include "storage/fcompressionstream.h"

namespace Kestrovan {

namespace {

// The registry: copies of the file types with one reference on each handler,
// in the order they were registered; lives until the process ends.
struct HandlerRegistry {
    std::vector<std::pair<FFileType*, UGraphicFileHandler*>> entries;
    ~HandlerRegistry() {
        for (auto& entry : entries) {
            entry.first->dropReference();
            entry.second->dropReference();
        }
    }
};

HandlerRegistry& registry() {
    // A local static is built on first use, so handlers can be registered even while other global
    // objects are still being constructed.
    static HandlerRegistry handlers;
    return handlers;
}

TranslatedString bitmapFileName{u"Bitmap File", {}};

FFileType* detectBitmap(uint8* bytes, int32 size) {
    if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
        return &UGraphicFileHandler::getBitmapFileType();
    return nullptr;
}

uint16 le16(const uint8* p) {
    // Assembling the number from single bytes makes the result independent of the machine's byte
    // order: 0x34 0x12 gives 0x1234.
    return uint16(p[0] | (p[1] << 8));
}
uint32 le32(const uint8* p) {
    return uint32(p[0]) | (uint32(p[1]) << 8) | (uint32(p[2]) << 16) | (uint32(p[3]) << 24);
}

// Reads exactly count bytes; false when fewer come.
bool readExactly(FStream* stream, void* buffer, int64 count) {
    auto* to = static_cast<uint8*>(buffer);
    // One read may deliver only part of the request, so reading goes on until the count is used
    // up; zero or a negative answer ends it.
    while (count > 0) {
        int64 got = stream->readRaw(to, count);
        if (got <= 0)
            return false;
        to += got;
        count -= got;
    }
    return true;
}

// The length of a file row before padding, for the depths read.
int64 unpaddedRowLength(int64 width, int32 depth) {
    // Depths below 8 bits round up to whole bytes: 10 pixels of 1 bit take 2 bytes, 5 pixels of 4
    // bits take 3.
    switch (depth) {
        case 1:
            return (width + 7) / 8;
        case 4:
            return (width + 1) / 2;
        default:
            return int64(depth / 8) * width;
    }
}

// Restores the stream's byte order when it goes out of scope.
class ByteOrderScope {
public:
    // The old order is saved in the initialiser list, before the body replaces it. Tying the
    // restore to the destructor covers the many early returns in load and save.
    ByteOrderScope(FStream* stream, int16 order) : stream(stream), saved(stream->getByteOrder()) {
        stream->setByteOrder(order);
    }
    ~ByteOrderScope() { stream->setByteOrder(saved); }
    ByteOrderScope(const ByteOrderScope&) = delete;
    ByteOrderScope& operator=(const ByteOrderScope&) = delete;

private:
    FStream* stream;
    int16 saved;
};

}  // namespace

// ---------------------------------------------------------------------------
// The registry

bool UGraphicFileHandler::save(UBitmap*, FStream*, CmObject*) {
    return false;
}

bool UGraphicFileHandler::registerHandler(const FFileType& fileType, UGraphicFileHandler* handler) {
    if (!handler)
        return false;
    // The first handler for a type stays. The new one loses the caller's reference here, so the
    // caller must not go on using it after a false answer.
    if (findHandler(fileType)) {
        handler->dropReference();
        return false;
    }
    registry().entries.emplace_back(fileType.clone(), handler);
    return true;
}

// This does not register the BMP handler by itself; registerBitmapFileHandler or collectFileTypes
// has to run before a lookup can find it.
UGraphicFileHandler* UGraphicFileHandler::findHandler(const FFileType& fileType) {
    for (auto& entry : registry().entries)
        if (entry.first->isEqual(&fileType))
            return entry.second;
    return nullptr;
}

UGraphicFileHandler* UGraphicFileHandler::findHandlerOrFallback(const FFileType& fileType) {
    UGraphicFileHandler* handler = findHandler(fileType);
    return handler ? handler : findHandler(getCatchAllFileType());
}

void UGraphicFileHandler::collectFileTypes(CmContainer& list, bool savableOnly) {
    registerBitmapFileHandler();
    for (auto& entry : registry().entries) {
        if (entry.first->isEqual(&getCatchAllFileType()))
            continue;
        if (savableOnly && !entry.second->canSave())
            continue;
        list.add(entry.first->clone());
    }
}

FFileType& UGraphicFileHandler::getBitmapFileType() {
    static FFileType type("Bitmap File", "BMP", "bmp", "bmp", "image/bitmap");
    return type;
}

FFileType& UGraphicFileHandler::getCatchAllFileType() {
    static FFileType type("Meta Bitmap Importer", "****", "*", nullptr, "*", "image/***");
    return type;
}

void UGraphicFileHandler::registerBitmapFileHandler() {
    static bool done = false;
    if (done)
        return;
    done = true;
    FFileType& type = getBitmapFileType();
    // The translated name must be set before registerHandler clones the type, or the registry's
    // copy would keep the untranslated one.
    type.setName(ConstString(TranslatedString::get(bitmapFileName)));
    FFileType::registerType(&type);
    FFileType::addDetector(&detectBitmap);
    registerHandler(type, new UBitmapFileHandler);
}

// ---------------------------------------------------------------------------
// The palette

UDibPalette::UDibPalette(int32 count) : count(count) {
    // The trailing parentheses zero the entries, so a colour never set reads as black. A count of
    // 0 or less leaves no block, and the index checks then refuse any access.
    if (count > 0)
        entries = new uint32[size_t(count)]();
}

UDibPalette::UDibPalette(const UDibPalette& other) : CmObject(), count(other.count) {
    if (count > 0) {
        entries = new uint32[size_t(count)];
        std::memcpy(entries, other.entries, sizeof(uint32) * size_t(count));
    }
}

UDibPalette::~UDibPalette() {
    delete[] entries;
}

void UDibPalette::setEntry(int32 index, uint32 value) {
    if (index >= 0 && index < count)
        entries[index] = value;
}

uint32 UDibPalette::getEntry(int32 index) const {
    return index >= 0 && index < count ? entries[index] : 0;
}

bool UDibPalette::getColor(int32 index, UColor& colour) const {
    // An index outside the table leaves the caller's colour as it was.
    if (index < 0 || index >= count)
        return false;
    colour.setRGB(entries[index]);
    return true;
}

// ---------------------------------------------------------------------------
// BMP files

bool UBitmapFileHandler::fail(const char16* text) {
    // Answers false so that callers can store the message and leave in one statement. A later
    // success does not clear the text.
    errorText = ConstString(text);
    return false;
}

bool UBitmapFileHandler::load(UDIBitmap* bitmap, FStream* stream, int32, int32 flags,
                              FIntAttributeList* formatList) {
    if (!stream || !bitmap)
        return false;
    ByteOrderScope order(stream, FStreamer::kLittleEndian);

    uint8 fileHeader[14];
    // The signature is read apart from the rest, so a stream of fewer than two bytes is reported
    // as not being a BMP instead of as truncated.
    if (!readExactly(stream, fileHeader, 2) || fileHeader[0] != 'B' || fileHeader[1] != 'M')
        return fail(kNoSignature);
    if (!readExactly(stream, fileHeader + 2, 12))
        return fail(kTruncated);
    const uint32 dataOffset = le32(fileHeader + 10);

    uint8 info[64];
    if (!readExactly(stream, info, 4))
        return fail(kTruncated);
    const uint32 headerSize = le32(info);
    // Accepting only these sizes also guards the next read: the rest of the header fits the
    // 64-byte buffer, and headerSize - 4 cannot wrap below zero.
    if (headerSize != 12 && headerSize != 40 && headerSize != 64)
        return fail(kBadHeaderSize);
    if (!readExactly(stream, info + 4, headerSize - 4))
        return fail(kTruncated);

    int64 width, height;
    int32 depth, hResolution = 72, vResolution = 72;
    uint32 coloursUsed = 0;
    int32 entrySize;
    // The 12-byte header has 16-bit dimensions and 3-byte colour entries; the longer ones have
    // 32-bit dimensions, a compression field and 4-byte entries. Offsets into info count from the
    // start of the header, its size field included.
    if (headerSize == 12) {
        width = int16(le16(info + 4));
        height = int16(le16(info + 6));
        depth = le16(info + 10);
        entrySize = 3;
    } else {
        width = int32(le32(info + 4));
        height = int32(le32(info + 8));
        depth = le16(info + 14);
        if (le32(info + 16) != 0)
            return fail(kCompressed);
        hResolution = int32(le32(info + 24));
        vResolution = int32(le32(info + 28));
        coloursUsed = le32(info + 32);
        entrySize = 4;
    }
    // Above 8 bits the pixels carry their own colours. A table in such a file is not read but
    // passed over with the gap before the pixel data.
    if (depth > 8)
        entrySize = 0;
    // The dimensions are 64-bit so that even the lowest 32-bit value has a positive counterpart. A
    // negative height marks a file whose first row is the top one.
    width = std::abs(width);
    const bool topDown = height < 0;
    height = std::abs(height);

    // Depths other than these would be read and never converted; refusing
    // them keeps a damaged depth field from sizing a huge row.
    const bool knownDepth =
        depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15, stored as 16. An
    // unknown depth and a zero width both give 0 and stop here, which is why the size test below
    // checks only the height for zero.
    const int64 rowLength = knownDepth ? (unpaddedRowLength(width, depth) + 3) / 4 * 4 : 0;
    if (rowLength == 0)
        return fail(kBadDepth);
    if (width > kMaxDimension || height == 0 || height > kMaxDimension)
        return fail(kBadSize);

    // What lies between the headers and the pixels, less the table read below. An 8-bit file with
    // data at 1078 has 1078 - 14 - 40 = 1024 bytes here, which 256 entries of 4 bytes use up
    // exactly.
    int64 toSkip = int64(dataOffset) - 14 - int64(headerSize);
    // The palette is reference counted, so the deleter drops the reference instead of deleting;
    // this holds for each return below.
    std::unique_ptr<UDibPalette, void (*)(UDibPalette*)> palette(
        nullptr, [](UDibPalette* table) { table->dropReference(); });
    if (entrySize > 0) {
        // The table never holds more than the depth can index, nor more
        // entries than the file has bytes for.
        int64 count = coloursUsed > 0 ? int64(coloursUsed) : int64(1) << depth;
        if (count > (int64(1) << depth))
            count = int64(1) << depth;
        const int64 left = stream->bytesLeft();
        if (left >= 0 && count > left / entrySize)
            count = left / entrySize;
        palette.reset(new UDibPalette(int32(count)));
        for (int32 i = 0; i < int32(count); i++) {
            uint8 entry[4];
            if (!readExactly(stream, entry, entrySize))
                return fail(kTruncated);
            // The file stores blue, green, red: the bytes 0x10 0x20 0x30 become 0x302010. A fourth
            // byte is ignored.
            palette->setEntry(i, uint32(entry[2]) << 16 | uint32(entry[1]) << 8 | entry[0]);
        }
        toSkip -= count * entrySize;
    }
    if (toSkip > 0) {
        const int64 left = stream->bytesLeft();
        if (left >= 0 && toSkip > left)
            return fail(kTruncated);
        if (stream->seek(toSkip, FStreamer::kSeekCurrent) < 0)
            return fail(kTruncated);
    }

    // The format is handed over before the header-only exit, so a caller can learn size and depth
    // without the bitmap being touched. The height is already positive here.
    if (formatList) {
        auto* format = new UGraphicFormat(UPoint(int32(width), int32(height)), hResolution,
                                          vResolution, depth);
        formatList->setObject(kFormatID, format, FIntAttributeList::kOwn);
    }
    if (flags & kHeaderOnly)
        return true;

    // A file cut short keeps the rows it holds, but it may not ask for more
    // pixel memory than a whole file of its length could (32 bytes a byte, a
    // 1-bit file's ratio): a header promising a huge picture over a few bytes
    // is refused before anything is allocated (where the stream can tell
    // what is left).
    const int64 left = stream->bytesLeft();
    // A 1000 x 1000 file of 24 bits needs 4,000,000 bytes of pixels. With 100,000 bytes left the
    // limit is 3,200,000 and it is refused; with 125,000 left it passes and loads the rows
    // present.
    if (left >= 0 && left < rowLength * height && width * height * 4 > 32 * left)
        return fail(kTruncated);

    bitmap->dropPixels();
    bitmap->setSize(UPoint(int32(width), int32(height)));
    if (!bitmap->allocate(32))
        return fail(kNoMemory);
    std::unique_ptr<uint8[]> row(new (std::nothrow) uint8[size_t(rowLength)]);
    if (!row) {
        bitmap->dropPixels();
        return fail(kNoMemory);
    }

    for (int64 i = 0; i < height; i++) {
        // Bottom-up files start with the lowest row: at height 3, file rows 0, 1, 2 go to y = 2,
        // 1, 0.
        const int32 y = int32(topDown ? i : height - 1 - i);
        // A short row ends the load without a message; the rows read stay,
        // not premultiplied, and the rest stays zero.
        if (!readExactly(stream, row.get(), rowLength))
            return false;
        uint8* to = bitmap->getRow(y);
        const uint8* from = row.get();
        for (int32 x = 0; x < int32(width); x++, to += 4) {
            uint32 colour;
            switch (depth) {
                case 4:
                    // The high half of a byte is the left pixel: 0xA3 gives index 10, then 3. An
                    // index beyond a shortened table answers 0 and becomes opaque black.
                    colour = palette->getEntry(x % 2 == 0 ? from[x / 2] >> 4 : from[x / 2] & 0xF);
                    break;
                case 8:
                    colour = palette->getEntry(from[x]);
                    break;
                case 24:
                    colour =
                        uint32(from[3 * x + 2]) << 16 | uint32(from[3 * x + 1]) << 8 | from[3 * x];
                    break;
                case 32:
                    // The file's blue, green, red, alpha is reversed into the bitmap's order. The
                    // continue skips the opaque alpha set below, while the loop header still
                    // advances the target.
                    to[0] = from[4 * x + 3];
                    to[1] = from[4 * x + 2];
                    to[2] = from[4 * x + 1];
                    to[3] = from[4 * x];
                    continue;
                default:
                    // 1 and 16 bits are not converted: the pixels stay zero.
                    continue;
            }
            to[0] = 255;
            to[1] = uint8(colour >> 16);
            to[2] = uint8(colour >> 8);
            to[3] = uint8(colour);
        }
    }
    // Only 32-bit files bring their own alpha; 24-bit and palette pixels were stored with 255,
    // which premultiplying would not change.
    if (depth == 32)
        bitmap->premultiplyAlpha();
    return true;
}

bool UBitmapFileHandler::save(UBitmap* bitmap, FStream* stream, CmObject*) {
    if (!bitmap || !stream)
        return false;
    const int32 width = bitmap->getWidth();
    const int32 height = std::abs(bitmap->getHeight());
    if (width <= 0 || height <= 0)
        return fail(kBadSize);
    int32 depth = bitmap->getDepth();
    const int32 sourceDepth = depth;
    if (depth > 24)
        depth = 24;
    const int64 rowLength = (unpaddedRowLength(width, depth) + 3) / 4 * 4;
    if (rowLength <= 0)
        return fail(kBadDepth);
    const uint32 colourCount = 0;
    // The 14-byte file header and the 40-byte info header make 54. A 5 x 2 picture of 24 bits has
    // two rows of 16 bytes, so the file size written is 54 + 32 = 86.
    const uint32 dataOffset = 54 + 4 * colourCount;
    const uint32 imageSize = uint32(rowLength * height);

    ByteOrderScope order(stream, FStreamer::kLittleEndian);
    // The fields must go out in exactly this order, in the little-endian order set above. The
    // chain stops at the first failed write.
    bool ok = stream->writeChar('B') && stream->writeChar('M') &&
              stream->writeUInt32(dataOffset + imageSize) && stream->writeUInt16(0) &&
              stream->writeUInt16(0) && stream->writeUInt32(dataOffset) &&
              stream->writeUInt32(40) && stream->writeInt32(width) && stream->writeInt32(height) &&
              stream->writeUInt16(1) && stream->writeUInt16(uint16(depth)) &&
              stream->writeUInt32(0) && stream->writeUInt32(imageSize) && stream->writeInt32(0) &&
              stream->writeInt32(0) && stream->writeUInt32(colourCount) && stream->writeUInt32(0);
    if (!ok)
        return fail(kWriteFailed);

    std::vector<uint8> out(size_t(rowLength), 0);
    for (int32 y = height - 1; y >= 0; y--) {
        // Clearing the buffer for each row keeps the padding zero and writes a blank row where the
        // bitmap has none to give, so the file keeps its announced size.
        std::fill(out.begin(), out.end(), uint8(0));
        if (const uint8* from = bitmap->getRow(y)) {
            if (sourceDepth == 32) {
                for (int32 x = 0; x < width; x++) {
                    // The pixels are alpha, red, green, blue in memory and blue, green, red in the
                    // file; the alpha is left out.
                    out[size_t(3 * x)] = from[4 * x + 3];
                    out[size_t(3 * x + 1)] = from[4 * x + 2];
                    out[size_t(3 * x + 2)] = from[4 * x + 1];
                }
            } else if (sourceDepth == 24) {
                for (int32 x = 0; x < width; x++) {
                    out[size_t(3 * x)] = from[3 * x + 2];
                    out[size_t(3 * x + 1)] = from[3 * x + 1];
                    out[size_t(3 * x + 2)] = from[3 * x];
                }
            } else {
                std::memcpy(out.data(), from, size_t(unpaddedRowLength(width, depth)));
            }
        }
        if (stream->writeRaw(out.data(), rowLength) != rowLength)
            return fail(kWriteFailed);
    }
    return true;
}

FStream* UBitmapFileHandler::openUncompressed(FStream* stream) {
    if (!stream)
        return nullptr;
    // The cast below relies on this class check. A compression stream without a positive expected
    // size is not expanded and falls through to the plain return.
    if (stream->isOfClass(FCompressionStream::kClassName, true)) {
        auto* compressed = static_cast<FCompressionStream*>(stream);
        const int64 size = compressed->getExpectedSize();
        if (size > 0) {
            // The expanded data is read as it comes, never beyond the limit,
            // so a size field cannot make this allocate more than the data.
            auto* memory = new FMemoryStream;
            const int64 limit = size < kMaxUncompressedSize ? size : kMaxUncompressedSize;
            std::vector<uint8> block(static_cast<size_t>(FCompressionStream::kCopyBufferSize));
            int64 copied = 0;
            while (copied < limit) {
                const int64 want =
                    limit - copied < int64(block.size()) ? limit - copied : int64(block.size());
                const int64 got = compressed->readRaw(block.data(), want);
                // An early end keeps what was copied: the caller gets a shorter memory stream, not
                // null.
                if (got <= 0)
                    break;
                if (memory->writeRaw(block.data(), got) != got)
                    break;
                copied += got;
            }
            // The type is carried over so the expanded stream can stand in for the original, and
            // rewinding puts the reader at the first byte instead of the end of the writing.
            memory->setFileType(stream->getFileType());
            memory->rewind();
            return memory;
        }
    }
    // The extra reference lets the caller release the answer the same way in both cases, without
    // losing the stream it passed in.
    stream->addReference();
    return stream;
}

}  // namespace Kestrovan
