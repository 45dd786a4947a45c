/*
 * Checks the cached form of a skin: how its path is named and how bitmaps are written to and read
 * from a stream. Bitmaps with a known pattern go through writeBitmap, and the bytes are compared
 * with records put together by hand or read back and compared pixel by pixel. Records that are
 * damaged or too large must give null. Bitmaps made or read here come with a reference that the
 * tests drop themselves.
 */
#include "gui/skins/fcompiledskin.h"

#include <gtest/gtest.h>

#include <string>

#include "gui/graphics/udibitmap.h"
#include "storage/fmemorystream.h"
#include "storage/fnpath.h"
#include "support/nativepaths.h"
#include "support/zlibengine.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Most significant byte first, as the record's fields are stored: 3 becomes 00 00 00 03.
std::string be32(uint32 v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// Takes the length from the stream, since the data contains zero bytes that would end a C string.
std::string bytesOf(FMemoryStream& stream) {
    return std::string(reinterpret_cast<const char*>(stream.getData()),
                       static_cast<size_t>(stream.getSize()));
}

// Fills whole rows, including padding past the last pixel, so the full block has known contents.
// Byte 16 of row 1 is 16 / 8 + 1 = 3. Runs of eight equal bytes also pack well.
UDIBitmap* patterned(int32 width, int32 height) {
    auto* bitmap = new UDIBitmap(Point(width, height), 32);
    for (int32 y = 0; y < height; y++)
        for (int32 x = 0; x < bitmap->getRowBytes(); x++) bitmap->getRow(y)[x] = uint8(x / 8 + y);
    return bitmap;
}

// The bitmap read back from the bytes; null when refused.
UDIBitmap* readBack(const std::string& bytes) {
    FMemoryStream stream;
    stream.writeRaw(bytes.data(), static_cast<int64>(bytes.size()));
    // Writing leaves the position at the end, so without this the reader would find nothing.
    stream.rewind();
    return CompiledSkin::readBitmap(&stream);
}

// Compares one block starting at row 0, padding included. The sizes are checked first, so the
// memcmp is not reached for bitmaps of different dimensions.
bool samePixels(UDIBitmap* a, UDIBitmap* b) {
    return a->getWidth() == b->getWidth() && a->getHeight() == b->getHeight() &&
           std::memcmp(a->getRow(0), b->getRow(0),
                       size_t(a->getRowBytes()) * size_t(a->getHeight())) == 0;
}

TEST(CompiledSkin, TheCacheNameStartsWithTheFolderHash) {
    // 106187 is 0x19ECB, which appears below as the eight-digit prefix 00019ECB.
    EXPECT_EQ(CompiledSkin::hashFolderText("/a/"), 106187u);
    FNPath skin(FString(u"/a/skin.xml"), FPath::kFile);
    FNPath* cache = CompiledSkin::getCompiledSkinPath(skin);
    EXPECT_EQ(text8(cache->getName()), "00019ECB_skin.xml.compiled");
    cache->dropReference();
    // Bytes above 127 count as negative.
    EXPECT_EQ(CompiledSkin::hashFolderText("\xff"), uint32(-1 + 5000));
}

TEST(CompiledSkin, ARawBitmapRecordIsItsFieldsAndPixels) {
    UDIBitmap* bitmap = patterned(3, 2);
    FMemoryStream stream;
    ASSERT_TRUE(CompiledSkin::writeBitmap(&stream, bitmap, 0.0));
    // Three pixels of 4 bytes need 12, but a row takes 64 bytes, so two rows make 128.
    std::string block(reinterpret_cast<const char*>(bitmap->getRow(0)), 128);
    EXPECT_EQ(bytesOf(stream),
              be32(3) + be32(2) + be32(32) + be32(128) + std::string(1, '\0') + block);
    UDIBitmap* back = readBack(bytesOf(stream));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(samePixels(bitmap, back));
    back->dropReference();
    bitmap->dropReference();
}

TEST(CompiledSkin, ACompressedRecordCountsTheBytesAfterTheFlag) {
    CompressionRegistry registry;
    UDIBitmap* bitmap = patterned(100, 50);
    FMemoryStream stream;
    ASSERT_TRUE(CompiledSkin::writeBitmap(&stream, bitmap, 6.0));
    // A marker behind the record: reading it back at the end proves that readBitmap consumed
    // exactly its own bytes.
    stream.writeInt32(0x11223344);  // what follows the record
    std::string bytes = bytesOf(stream);
    EXPECT_EQ(bytes[16], 1);
    // The casts to uint8 keep a byte above 127 from being sign-extended into the higher bits.
    uint32 size = uint32(uint8(bytes[12])) << 24 | uint32(uint8(bytes[13])) << 16 |
                  uint32(uint8(bytes[14])) << 8 | uint8(bytes[15]);
    // Four fields of 4 bytes and the flag make 17, then come the packed bytes and the 4 of the
    // marker.
    EXPECT_EQ(bytes.size(), 17 + size + 4);
    EXPECT_LT(size, 400u * 50u);

    FMemoryStream input;
    input.writeRaw(bytes.data(), static_cast<int64>(bytes.size()));
    input.rewind();
    UDIBitmap* back = CompiledSkin::readBitmap(&input);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(samePixels(bitmap, back));
    int32 next = 0;
    EXPECT_TRUE(input.readInt32(next));
    EXPECT_EQ(next, 0x11223344);
    back->dropReference();
    bitmap->dropReference();
}

TEST(CompiledSkin, DamagedOrOversizedRecordsAreRefused) {
    CompressionRegistry registry;
    // A compressed block that inflates beyond the bitmap's pixels.
    UDIBitmap* large = patterned(64, 64);
    FMemoryStream packed;
    ASSERT_TRUE(CompiledSkin::writeBitmap(&packed, large, 6.0));
    large->dropReference();
    std::string tooMuch = bytesOf(packed);
    // Overwrites width and height only. The packed data still inflates to 64 * 64 * 4 = 16384
    // bytes, far more than a bitmap of 1 by 1 holds.
    tooMuch.replace(0, 8, be32(1) + be32(1));

    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"no width", be32(0) + be32(1) + be32(32) + be32(0) + std::string(1, '\0')},
        {"negative height", be32(1) + be32(0xFFFFFFFF) + be32(32) + be32(0) + std::string(1, '\0')},
        {"a block of 4 GB", be32(32768) + be32(32768) + be32(32) + be32(0) + std::string(1, '\0')},
        {"a side beyond the limit",
         be32(40000) + be32(1) + be32(32) + be32(0) + std::string(1, '\0')},
        {"more raw bytes than pixels",
         be32(1) + be32(1) + be32(32) + be32(65) + std::string(1, '\0') + std::string(65, 'x')},
        {"fewer bytes than the size says",
         be32(1) + be32(1) + be32(32) + be32(64) + std::string(1, '\0') + std::string(10, 'x')},
        {"negative size", be32(1) + be32(1) + be32(32) + be32(0x80000000) + std::string(1, '\0')},
        {"compressed beyond the pixels", tooMuch},
        {"cut short", be32(1) + be32(1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readBack(c.bytes), nullptr);
    }
    // A row of 32768 pixels takes 131072 bytes, and 2048 rows make exactly 256 MB, the largest
    // block accepted. One more row gives -1.
    EXPECT_EQ(CompiledSkin::pixelBlockSize(32768, 2048), int64(256) << 20);
    EXPECT_EQ(CompiledSkin::pixelBlockSize(32768, 2049), -1);
}

}  // namespace
