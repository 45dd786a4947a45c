// Picture files: the BMP reader on small files of each depth and header it
// takes, its refusals of damaged headers (each with its message, no pixels
// left behind, no allocation sized by a lying header), the writer's bytes
// and round trips, the handler registry, the loading constructors and the
// path-to-bitmap converter's test of names.
#include "gui/graphics/ugraphicfilehandler.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "containers/cmarray.h"
#include "containers/ffiletype.h"
#include "containers/fmemorystream.h"
#include "gui/graphics/udibitmap.h"
#include "storage/fcompressionstream.h"
#include "support/bitmappixels.h"
#include "support/fuzzseedfile.h"
#include "support/memorystream.h"
#include "support/nativepaths.h"
#include "support/temporaryfolder.h"
#include "support/zlibengine.h"

using namespace Kestrovan;
using namespace KestrovanTest;
using namespace KestrovanTest;

namespace {

void put16(std::vector<uint8>& out, uint32 v) {
    out.push_back(uint8(v));
    out.push_back(uint8(v >> 8));
}
void put32(std::vector<uint8>& out, uint32 v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A BMP file as a writer of the format would make it; the fields can be
// set to anything to make damaged files.
struct BmpFile {
    uint32 headerSize = 40;
    int32 width = 1;
    int32 height = 1;
    uint32 depth = 24;
    uint32 compression = 0;
    uint32 coloursUsed = 0;
    std::vector<uint32> palette;  // 0xRRGGBB
    std::vector<uint8> rows;      // as stored, padding included
    int64 offsetChange = 0;       // added to the right pixel data offset
    const char* signature = "BM";

    std::vector<uint8> bytes() const {
        std::vector<uint8> out;
        const uint32 entry = headerSize == 12 ? 3 : 4;
        const uint32 offset = uint32(14 + headerSize + entry * palette.size() + offsetChange);
        out.push_back(uint8(signature[0]));
        out.push_back(uint8(signature[1]));
        put32(out, uint32(offset + rows.size()));
        put32(out, 0);
        put32(out, offset);
        put32(out, headerSize);
        if (headerSize == 12) {
            put16(out, uint32(width));
            put16(out, uint32(height));
            put16(out, 1);
            put16(out, depth);
        } else {
            put32(out, uint32(width));
            put32(out, uint32(height));
            put16(out, 1);
            put16(out, depth);
            put32(out, compression);
            put32(out, uint32(rows.size()));
            put32(out, 2835);
            put32(out, 2836);
            put32(out, coloursUsed);
            put32(out, 0);
            while (out.size() < 14 + headerSize) out.push_back(0);
        }
        for (uint32 colour : palette) {
            out.push_back(uint8(colour));
            out.push_back(uint8(colour >> 8));
            out.push_back(uint8(colour >> 16));
            if (entry == 4)
                out.push_back(0);
        }
        out.insert(out.end(), rows.begin(), rows.end());
        return out;
    }
};

struct Loaded {
    Held<UDIBitmap> bitmap;
    bool ok = false;
    std::u16string error;
};

Loaded readBmp(const std::vector<uint8>& bytes, int32 flags = 0,
               FIntAttributeList* formats = nullptr) {
    UBitmapFileHandler handler;
    std::vector<uint8> copy = bytes;
    FMemoryStream stream(copy.data(), int32(copy.size()));
    Loaded result;
    result.bitmap = Held<UDIBitmap>(new UDIBitmap);
    result.ok = handler.load(result.bitmap.get(), &stream, 32, flags, formats);
    result.error = handler.getErrorText();
    return result;
}

std::vector<uint8> savedBytes(UBitmap* bitmap) {
    FMemoryStream stream;
    EXPECT_TRUE(UDIBitmap::saveToStream(bitmap, &stream, false, nullptr));
    return std::vector<uint8>(stream.getData(), stream.getData() + stream.getSize());
}

// Keeps the seeds of the BMP fuzz target (when asked for).
void keepSeed(const char* name, const std::vector<uint8>& bytes) {
    keepFuzzSeed("bmpfile", name, bytes.data(), bytes.size());
}

TEST(BmpReading, ReadsEachDepthIntoOpaque32BitPixels) {
    // 24 bits, 3 wide: rows of 9 + 3 bytes, stored bottom-up.
    BmpFile rgb;
    rgb.width = 3;
    rgb.height = 2;
    rgb.rows = {10, 20, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // bottom row
                1,  2,  3,  4, 5, 6, 7, 8, 9, 0, 0, 0};  // top row
    Loaded loaded = readBmp(rgb.bytes());
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.bitmap->getWidth(), 3);
    EXPECT_EQ(loaded.bitmap->getHeight(), 2);
    EXPECT_EQ(loaded.bitmap->getDepth(), 32);
    EXPECT_EQ(loaded.bitmap->getRowBytes(), 64);
    EXPECT_EQ(pixelAt(*loaded.bitmap, 0, 0), (Pixel{255, 3, 2, 1}));
    EXPECT_EQ(pixelAt(*loaded.bitmap, 2, 0), (Pixel{255, 9, 8, 7}));
    EXPECT_EQ(pixelAt(*loaded.bitmap, 0, 1), (Pixel{255, 30, 20, 10}));
    keepSeed("rgb24.bmp", rgb.bytes());

    // A negative height: the first file row is the top.
    BmpFile topDown = rgb;
    topDown.height = -2;
    loaded = readBmp(topDown.bytes());
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(pixelAt(*loaded.bitmap, 0, 0), (Pixel{255, 30, 20, 10}));
    keepSeed("topdown24.bmp", topDown.bytes());

    // 8 bits with 16 colours used: index 20 lies outside the table (black).
    BmpFile indexed;
    indexed.width = 2;
    indexed.depth = 8;
    indexed.coloursUsed = 16;
    indexed.palette.assign(16, 0);
    indexed.palette[3] = 0x112233;
    indexed.rows = {3, 20, 0, 0};
    loaded = readBmp(indexed.bytes());
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(pixelAt(*loaded.bitmap, 0, 0), (Pixel{255, 0x11, 0x22, 0x33}));
    EXPECT_EQ(pixelAt(*loaded.bitmap, 1, 0), (Pixel{255, 0, 0, 0}));
    keepSeed("indexed8.bmp", indexed.bytes());

    // 4 bits, short header with 3-byte entries, the full table of 16.
    BmpFile nibbles;
    nibbles.headerSize = 12;
    nibbles.width = 3;
    nibbles.depth = 4;
    nibbles.palette.assign(16, 0);
    nibbles.palette[1] = 0xFF0000;
    nibbles.palette[2] = 0x00FF00;
    nibbles.palette[15] = 0x0000FF;
    nibbles.rows = {0x12, 0xF0, 0, 0};
    loaded = readBmp(nibbles.bytes());
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(pixelAt(*loaded.bitmap, 0, 0), (Pixel{255, 255, 0, 0}));
    EXPECT_EQ(pixelAt(*loaded.bitmap, 1, 0), (Pixel{255, 0, 255, 0}));
    EXPECT_EQ(pixelAt(*loaded.bitmap, 2, 0), (Pixel{255, 0, 0, 255}));
    keepSeed("nibbles4-core.bmp", nibbles.bytes());

    // 32 bits keep their alpha and come out premultiplied.
    BmpFile alpha;
    alpha.depth = 32;
    alpha.rows = {10, 20, 30, 128};
    loaded = readBmp(alpha.bytes());
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(pixelAt(*loaded.bitmap, 0, 0), (Pixel{128, 15, 10, 5}));
    keepSeed("alpha32.bmp", alpha.bytes());

    // 1 bit: the size is read, the pixels stay zero.
    BmpFile mono;
    mono.width = 9;
    mono.height = 2;
    mono.depth = 1;
    mono.palette = {0, 0xFFFFFF};
    mono.rows.assign(8, 0xFF);
    loaded = readBmp(mono.bytes());
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.bitmap->getWidth(), 9);
    EXPECT_EQ(pixelAt(*loaded.bitmap, 8, 1), (Pixel{0, 0, 0, 0}));
    keepSeed("mono1.bmp", mono.bytes());
}

TEST(BmpReading, ReportsTheFormatAndStopsAfterTheHeaderWhenAsked) {
    BmpFile file;
    file.width = 4;
    file.height = 3;
    file.depth = 8;
    file.palette.assign(256, 0);
    file.rows.assign(12, 0);
    FIntAttributeList formats;
    Loaded loaded = readBmp(file.bytes(), UGraphicFileHandler::kHeaderOnly, &formats);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.bitmap->getRow(0), nullptr);
    auto* format = static_cast<UGraphicFormat*>(formats.getObject(UGraphicFileHandler::kFormatID));
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->size, UPoint(4, 3));
    EXPECT_EQ(format->hResolution, 2835);
    EXPECT_EQ(format->vResolution, 2836);
    EXPECT_EQ(format->depth, 8);
    EXPECT_EQ(format->kind, 1);
}

// Every damaged file is refused with its message and leaves no pixels.
TEST(BmpReading, RefusesDamagedFilesWithAClearError) {
    auto base = [] {
        BmpFile file;
        file.width = 2;
        file.height = 2;
        file.rows.assign(16, 7);
        return file;
    };
    struct Case {
        const char* name;
        BmpFile file;
        size_t cutTo;  // 0: whole
        const char16* error;
    };
    std::vector<Case> cases;
    auto add = [&](const char* name, auto change, const char16* error, size_t cutTo = 0) {
        BmpFile file = base();
        change(file);
        cases.push_back({name, file, cutTo, error});
    };
    add(
        "signature BA", [](BmpFile& f) { f.signature = "BA"; }, UBitmapFileHandler::kNoSignature);
    add(
        "empty file", [](BmpFile&) {}, UBitmapFileHandler::kNoSignature, 1);
    add(
        "header 108", [](BmpFile& f) { f.headerSize = 108; }, UBitmapFileHandler::kBadHeaderSize);
    add(
        "compression 1", [](BmpFile& f) { f.compression = 1; }, UBitmapFileHandler::kCompressed);
    add(
        "run-length 8", [](BmpFile& f) { f.depth = 8, f.compression = 1; },
        UBitmapFileHandler::kCompressed);
    add(
        "2 bits", [](BmpFile& f) { f.depth = 2; }, UBitmapFileHandler::kBadDepth);
    add(
        "0 bits", [](BmpFile& f) { f.depth = 0; }, UBitmapFileHandler::kBadDepth);
    add(
        "65535 bits", [](BmpFile& f) { f.depth = 65535; }, UBitmapFileHandler::kBadDepth);
    add(
        "width 0", [](BmpFile& f) { f.width = 0; }, UBitmapFileHandler::kBadDepth);
    add(
        "height 0", [](BmpFile& f) { f.height = 0; }, UBitmapFileHandler::kBadSize);
    add(
        "width 32768", [](BmpFile& f) { f.width = 32768; }, UBitmapFileHandler::kBadSize);
    add(
        "height -32768", [](BmpFile& f) { f.height = -32768; }, UBitmapFileHandler::kBadSize);
    add(
        "width of the lowest int", [](BmpFile& f) { f.width = INT32_MIN; },
        UBitmapFileHandler::kBadSize);
    // Huge but allowed sizes whose rows the file does not hold: refused
    // up front as cut short, before any pixel is allocated, where a file
    // cut short otherwise keeps the rows it holds.
    add(
        "32767 squared without its rows: refused up front, nothing allocated",
        [](BmpFile& f) { f.width = 32767, f.height = 32767, f.depth = 32; },
        UBitmapFileHandler::kTruncated);
    add(
        "header cut short", [](BmpFile&) {}, UBitmapFileHandler::kTruncated, 30);
    add(
        "offset beyond the end", [](BmpFile& f) { f.offsetChange = 1 << 30; },
        UBitmapFileHandler::kTruncated);
    add(
        "colour table cut short",
        [](BmpFile& f) {
            f.depth = 8;
            f.coloursUsed = 0xFFFFFFFF;
            f.rows.clear();
        },
        UBitmapFileHandler::kTruncated);

    for (const Case& c : cases) {
        std::vector<uint8> bytes = c.file.bytes();
        if (c.cutTo)
            bytes.resize(c.cutTo);
        Loaded loaded = readBmp(bytes);
        EXPECT_FALSE(loaded.ok) << c.name;
        EXPECT_EQ(loaded.error, std::u16string(c.error)) << c.name;
        EXPECT_EQ(loaded.bitmap->getRow(0), nullptr) << c.name;
    }
}

// A file that ends within its rows keeps the rows read, as they are in the
// file (not premultiplied), and the rest zero; the load answers false
// without a message. Read from a file as a picture file is.
TEST(BmpReading, AFileCutShortKeepsTheRowsReadWithoutAMessage) {
    BmpFile file;
    file.width = 2;
    file.height = 2;
    file.depth = 32;
    for (int pixel = 0; pixel < 4; pixel++) file.rows.insert(file.rows.end(), {10, 20, 30, 128});
    std::vector<uint8> bytes = file.bytes();
    bytes.resize(bytes.size() - 4);  // half of the second row in the file

    Loaded loaded = readBmp(bytes);
    EXPECT_FALSE(loaded.ok);
    EXPECT_EQ(loaded.error, u"");

    TemporaryFolder folder;
    std::ofstream(folder / "cut.bmp", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    PathPtr path = nativePath(folder / "cut.bmp");
    Held<UDIBitmap> read(new UDIBitmap(path.get(), 32));
    ASSERT_NE(read->getRow(0), nullptr);
    EXPECT_EQ(read->getWidth(), 2);
    EXPECT_EQ(pixelAt(*read, 1, 1), (Pixel{128, 30, 20, 10}));  // the file's first row
    EXPECT_EQ(pixelAt(*read, 0, 0), (Pixel{0, 0, 0, 0}));
}

TEST(BmpReading, CapsTheColourTableAtTheDepthAndTheBytesLeft) {
    // 300 colours claimed for 8 bits: 256 are read, the rest skipped by the
    // pixel data offset, and the pixel comes from the right entry.
    BmpFile file;
    file.depth = 8;
    file.coloursUsed = 300;
    file.palette.assign(300, 0);
    file.palette[255] = 0xABCDEF;
    file.rows = {255, 0, 0, 0};
    Loaded loaded = readBmp(file.bytes());
    ASSERT_TRUE(loaded.ok) << std::string(loaded.error.begin(), loaded.error.end());
    EXPECT_EQ(pixelAt(*loaded.bitmap, 0, 0), (Pixel{255, 0xAB, 0xCD, 0xEF}));
}

TEST(BmpWriting, WritesA24BitFileThatReadsBackAsWritten) {
    UDIBitmap bitmap(Point(2, 2), 32);
    const Pixel colours[2][2] = {{{255, 1, 2, 3}, {255, 4, 5, 6}},
                                 {{255, 7, 8, 9}, {255, 10, 11, 12}}};
    for (int32 y = 0; y < 2; y++)
        for (int32 x = 0; x < 2; x++)
            std::copy(colours[y][x].begin(), colours[y][x].end(), bitmap.getRow(y) + 4 * x);
    std::vector<uint8> bytes = savedBytes(&bitmap);
    ASSERT_EQ(bytes.size(), 70u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[2], 70);   // file size
    EXPECT_EQ(bytes[10], 54);  // pixel data offset
    EXPECT_EQ(bytes[28], 24);  // depth
    EXPECT_EQ(bytes[34], 16);  // image size: rows of 8 bytes
    // The bottom row first, blue, green, red.
    EXPECT_EQ((std::vector<uint8>(bytes.begin() + 54, bytes.begin() + 62)),
              (std::vector<uint8>{9, 8, 7, 12, 11, 10, 0, 0}));
    keepSeed("written24.bmp", bytes);

    Loaded back = readBmp(bytes);
    ASSERT_TRUE(back.ok);
    for (int32 y = 0; y < 2; y++)
        for (int32 x = 0; x < 2; x++) EXPECT_EQ(pixelAt(*back.bitmap, x, y), colours[y][x]);
}

TEST(BmpFiles, SavesToAFileAndLoadsFromPathsStreamsAndNothingElse) {
    TemporaryFolder folder;
    UDIBitmap bitmap(Point(5, 3), 24);
    bitmap.fill(UColor(0x336699u));
    PathPtr path = nativePath(folder / "picture.bmp");
    ASSERT_TRUE(UDIBitmap::saveToFile(&bitmap, path.get(), false, nullptr));

    PathPtr again = nativePath(folder / "picture.bmp");
    Held<UDIBitmap> loaded(new UDIBitmap(again.get(), 24));
    ASSERT_NE(loaded->getRow(0), nullptr);
    EXPECT_EQ(loaded->getWidth(), 5);
    EXPECT_EQ(pixelAt(*loaded, 4, 2), (Pixel{255, 0x33, 0x66, 0x99}));
    EXPECT_EQ(loaded->getSourcePath(), again.get());
    EXPECT_EQ(loaded->getOpacity(), -1);
    EXPECT_FALSE(loaded->hasTransparency());

    // From a stream: the type is detected from the bytes, whatever follows.
    std::vector<uint8> bytes = savedBytes(&bitmap);
    bytes.insert(bytes.begin(), {'x', 'y'});
    FMemoryStream stream(bytes.data(), int32(bytes.size()));
    stream.seek(2, FStreamer::kSeekSet);
    Held<UDIBitmap> fromStream(new UDIBitmap(&stream, 32));
    EXPECT_EQ(pixelAt(*fromStream, 0, 0), (Pixel{255, 0x33, 0x66, 0x99}));
    EXPECT_TRUE(stream.getFileType().isEqual(&UGraphicFileHandler::getBitmapFileType()));

    // Data of another kind finds no handler and loads as an empty bitmap.
    std::vector<uint8> text = {'h', 'e', 'l', 'l', 'o'};
    FMemoryStream other(text.data(), int32(text.size()));
    Held<UDIBitmap> nothing(new UDIBitmap(&other, 32));
    EXPECT_EQ(nothing->getRow(0), nullptr);
    EXPECT_TRUE(other.getFileType().isEqual(&UGraphicFileHandler::getCatchAllFileType()));

    // A save that fails leaves the file as it was.
    UDIBitmap empty;
    empty.setSize(UPoint(0, 0));
    EXPECT_FALSE(UDIBitmap::saveToFile(&empty, path.get(), false, nullptr));
    std::ifstream kept(folder / "picture.bmp", std::ios::binary | std::ios::ate);
    EXPECT_EQ(int64(kept.tellg()), int64(54 + 16 * 3));
}

TEST(GraphicFileHandlers, RegistryKeepsOneHandlerPerTypeAndListsTypes) {
    UGraphicFileHandler::registerBitmapFileHandler();
    auto* second = new UBitmapFileHandler;
    second->addReference();
    EXPECT_FALSE(
        UGraphicFileHandler::registerHandler(UGraphicFileHandler::getBitmapFileType(), second));
    EXPECT_EQ(second->getReferenceCount(), 1);  // the registry released its reference
    second->dropReference();
    EXPECT_NE(UGraphicFileHandler::findHandler(UGraphicFileHandler::getBitmapFileType()), nullptr);
    EXPECT_EQ(UGraphicFileHandler::findHandler(UGraphicFileHandler::getCatchAllFileType()),
              nullptr);

    CmArray all, savable;
    all.setOwnership(CmContainer::kOwns);
    savable.setOwnership(CmContainer::kOwns);
    UGraphicFileHandler::collectFileTypes(all, false);
    UGraphicFileHandler::collectFileTypes(savable, true);
    ASSERT_EQ(all.getCount(), 1);
    ASSERT_EQ(savable.getCount(), 1);
    EXPECT_TRUE(all.at(0)->isEqual(&UGraphicFileHandler::getBitmapFileType()));

    // The type is known by its extension and its first bytes.
    EXPECT_NE(FFileType::findByExtension(u"bmp"), nullptr);
    std::vector<uint8> bytes = {'B', 'M', 0, 0};
    FMemoryStream stream(bytes.data(), int32(bytes.size()));
    EXPECT_EQ(FFileType::detectFromStream(&stream), &UGraphicFileHandler::getBitmapFileType());
}

// A compressed stream is expanded into memory as far as its data goes, never
// to a size it merely claims.
TEST(GraphicFileHandlers, OpensCompressedStreamsUncompressedWithinBounds) {
    std::vector<uint8> data(3000);
    for (size_t i = 0; i < data.size(); i++) data[i] = uint8(i * 7);
    auto* packed = new MemoryStream;
    {
        auto* engine = new ZlibEngine;
        auto* writing = new FCompressionStream(packed, engine);
        engine->dropReference();
        ASSERT_TRUE(writing->openForWriting(6));
        writing->writeRaw(data.data(), int64(data.size()));
        writing->dropReference();
    }
    for (int64 claimed : {int64(3000), int64(1) << 40}) {
        packed->rewind();
        auto* engine = new ZlibEngine;
        auto* reading = new FCompressionStream(packed, engine);
        engine->dropReference();
        ASSERT_TRUE(reading->openForReading(claimed));
        // A size the stream only claims: the expected size field says more
        // than the data holds.
        FStream* opened = UBitmapFileHandler::openUncompressed(reading);
        ASSERT_NE(opened, nullptr);
        ASSERT_TRUE(opened->isOfClass(FMemoryStream::kClassName, true));
        auto* memory = static_cast<FMemoryStream*>(opened);
        EXPECT_EQ(memory->getSize(), 3000) << claimed;
        EXPECT_LE(memory->getCapacity(), 4096 * 2);
        EXPECT_EQ(std::vector<uint8>(memory->getData(), memory->getData() + 3000), data);
        EXPECT_EQ(memory->tell(), 0);
        opened->dropReference();
        reading->dropReference();
    }
    // Any other stream comes back with a reference added.
    EXPECT_EQ(UBitmapFileHandler::openUncompressed(packed), packed);
    packed->dropReference();
    packed->dropReference();
    EXPECT_EQ(UBitmapFileHandler::openUncompressed(nullptr), nullptr);
}

}  // namespace
