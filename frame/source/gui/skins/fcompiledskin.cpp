/*
 * Names the cache file of a skin and stores bitmaps in it as a header followed by plain or
 * compressed pixels. writeBitmap leaves room for the data size and fills it in afterwards, so its
 * stream must be able to seek. readBitmap checks the header with pixelBlockSize before allocating,
 * and uses the stored size to bound the data and find its end. Both treat the pixels as one block
 * starting at row 0.
 */
#include "gui/skins/fcompiledskin.h"

#include <algorithm>
#include <cstring>

#include "gui/graphics/udibitmap.h"
#include "storage/fcompressionstream.h"
#include "storage/fmemorystream.h"
#include "storage/fnpath.h"
#include "storage/fstreamproxy.h"

namespace Kestrovan {

namespace CompiledSkin {

namespace {

// The row bytes of a 32-bit bitmap of the width, as the bitmap lays them out
// (a multiple of 64), in 64 bits.
int64 rowBytesOf(int32 width) {
    // Width 16 needs 64 bytes and stays at 64; width 17 needs 68 and becomes 128.
    return (int64(width) * 4 + 63) / 64 * 64;
}

bool writeAll(FStream* stream, const uint8* bytes, int64 count) {
    return count <= 0 || stream->writeRaw(bytes, count) == count;
}

}  // namespace

uint32 hashFolderText(const char* bytes) {
    uint32 hash = 0;
    // Going through int8 gives bytes above 127 the same negative value whether or not plain char
    // is signed. The sum wraps at 32 bits. "AB" gives 65 + 5000 = 5065, then 5065 * 4 + 66 + 5000
    // = 25326; null or empty text gives 0.
    for (const char* at = bytes; at && *at; at++)
        hash = hash * 4 + static_cast<uint32>(static_cast<int32>(static_cast<int8>(*at))) + 5000;
    return hash;
}

// The folder's hash leads the file name, so skins of equal name in different folders normally get
// separate files; folder hash 25326 gives the prefix "000062EE_". The caller owns the new path.
FNPath* getCompiledSkinPath(const FPath& skinPath) {
    String folder(skinPath.getFolder());
    folder.narrow(65001);
    String name;
    name.format8("%08X_", hashFolderText(folder.chars8()));
    name.widen(0);
    name.appendString(skinPath.getName());
    name.appendText8(".compiled");
    return new FNPath(name, FNPath::kApplicationFolder, FPath::kFile, kFolderName, false);
}

int64 pixelBlockSize(int32 width, int32 height) {
    // The sides are tested first, then the product is formed in 64 bits, so an oversized bitmap
    // yields -1 and not a wrapped size.
    if (width < 1 || height < 1 || width > kMaxBitmapSide || height > kMaxBitmapSide)
        return -1;
    int64 size = rowBytesOf(width) * height;
    return size <= kMaxPixelBytes ? size : -1;
}

bool writeBitmap(FStream* stream, UDIBitmap* bitmap, double compressionFactor) {
    if (!stream || !bitmap)
        return false;
    int32 width = bitmap->getWidth();
    int32 height = bitmap->getHeight();
    int64 block = int64(bitmap->getRowBytes()) * height;
    const uint8* pixels = bitmap->getRow(0);
    bool done = stream->writeInt32(width) && stream->writeInt32(height) &&
                stream->writeInt32(bitmap->getDepth());
    int64 sizeAt = stream->tell();
    done = done && stream->writeInt32(0);
    if (!done)
        return false;
    auto* compressing = compressionFactor > 0.0 ? new FCompressionStream(stream, nullptr) : nullptr;
    bool packed = compressing && compressing->openForWriting(compressionFactor);
    // The flag tells what really happened: if the compression stream does not open, 0 is written
    // and the pixels follow plain.
    done = stream->writeByte(packed ? 1 : 0);
    int64 start = stream->tell();
    if (packed)
        done = done && (!pixels || compressing->writeRaw(pixels, block) == block);
    // The compressed data is complete once the compression stream is gone.
    if (compressing)
        compressing->dropReference();
    if (!packed)
        done = done && (!pixels || writeAll(stream, pixels, block));
    int64 end = stream->tell();
    // The size counts only the data after the flag byte. The last seek returns to the end, so that
    // another record can follow.
    done = done && stream->seek(sizeAt, FStreamer::kSeekSet) == sizeAt &&
           stream->writeInt32(static_cast<int32>(end - start)) &&
           stream->seek(end, FStreamer::kSeekSet) == end;
    return done;
}

UDIBitmap* readBitmap(FStream* stream) {
    if (!stream)
        return nullptr;
    int32 width = 0, height = 0, depth = 0, size = 0;
    uint8 compressed = 0;
    if (!stream->readInt32(width) || !stream->readInt32(height) || !stream->readInt32(depth) ||
        !stream->readInt32(size) || !stream->readByte(compressed))
        return nullptr;
    // The block is computed before anything is allocated for it.
    int64 block = pixelBlockSize(width, height);
    if (block < 0 || size < 0)
        return nullptr;
    auto* bitmap = new UDIBitmap(Point(width, height), depth);
    uint8* pixels = bitmap->getRow(0);
    bool read = false;
    // The bitmap's real layout must match the computed block, since the reads below fill the
    // pixels by that length.
    if (pixels && block == int64(bitmap->getRowBytes()) * height) {
        if (compressed) {
            int64 start = stream->tell();
            // The proxy confines unpacking to the stored size, so it cannot run into the next
            // record.
            auto* window = new FStreamProxy(stream, start, size, 0);
            auto* unpacking = new FCompressionStream(window, nullptr);
            int64 got = 0;
            if (unpacking->openForReading(block)) {
                int64 piece;
                while (got < block && (piece = unpacking->readRaw(pixels + got, block - got)) > 0)
                    got += piece;
                // Anything beyond the block is refused, not read.
                uint8 extra;
                read = got > 0 && unpacking->readRaw(&extra, 1) == 0;
            }
            unpacking->dropReference();
            window->dropReference();
            // The unpacker may have stopped early or read ahead, so the position is set to the
            // record's end explicitly.
            stream->seek(start + size, FStreamer::kSeekSet);
        } else {
            read = size <= block && stream->readRaw(pixels, size) == size;
        }
    }
    if (!read) {
        bitmap->dropReference();
        return nullptr;
    }
    return bitmap;
}

}  // namespace CompiledSkin

}  // namespace Kestrovan
