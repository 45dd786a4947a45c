// The byte forms of clipboard and drag data: what the writer makes reads
// back as it was (paths with names that are not UTF-8, non-Latin text,
// rich text, a picture), and what another program may send that cannot be
// read is refused with a reason, keeping what could be read. The round
// trips also write the seeds of the reader's fuzz target.
#include "gui/values/umimedata.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/graphics/udibitmap.h"
#include "gui/values/ustddatapackage.h"
#include "storage/fnpath.h"
#include "support/fuzzseedfile.h"
#include "support/nativepaths.h"

namespace Kestrovan {
namespace {

using KestrovanTest::text8;

// Gives the path as the bytes used on disk, or "-" for a null path or one without a full path; no
// expected name equals "-".
std::string fullPath(FPath* path) {
    String text;
    if (!path || !path->getFullPath(text))
        return "-";
    std::string bytes;
    FNPath::encodeNativeText(text, bytes);
    return bytes;
}

// The seed of the fuzz target: the blocks, each as its type, a zero, a
// 4-byte length (most significant first) and the bytes.
void appendBlock(std::string& seed, const std::string& type, const std::string& bytes) {
    seed += type;
    seed += '\0';
    uint32_t n = uint32_t(bytes.size());
    // A length of 300, which is 0x012C, is written as the bytes 00 00 01 2C.
    for (int shift = 24; shift >= 0; shift -= 8) seed += char((n >> shift) & 0xff);
    seed += bytes;
}

class MimeDataTest : public ::testing::Test {
protected:
    void TearDown() override {
        package->dropReference();
        // read stays null in tests that make their own source and do not call roundTrip.
        if (read)
            read->dropReference();
    }
    // Writes every offered type of the package and reads the blocks back.
    void roundTrip(const char* seedName) {
        // Call this once per test, after the package is filled: TearDown releases a single source.
        // A failing ASSERT below leaves this function but not the test that called it.
        read = new UMimeDataSource;
        std::string seed;
        for (const std::string& type : UMimeDataWriter::offeredTypes(package)) {
            std::string bytes;
            ASSERT_TRUE(UMimeDataWriter::write(package, type.c_str(), bytes)) << type;
            EXPECT_TRUE(read->addData(type.c_str(), bytes.data(), bytes.size())) << type;
            appendBlock(seed, type, bytes);
        }
        EXPECT_TRUE(read->getProblems().empty());
        KestrovanTest::keepFuzzSeed("mimedata", seedName, seed.data(), seed.size());
    }
    IDataPackage* package = UStdDataPackage::create();
    UMimeDataSource* read = nullptr;
};

TEST_F(MimeDataTest, PathsReadBackWithTheirBytesOnDisk) {
    // The bytes E9 and FF in the last name are not valid UTF-8, so it survives only if decoding
    // and encoding undo each other exactly. A slash at the end marks a folder.
    const std::vector<std::string> names = {"/home/user/plain.chf", "/tmp/with space & 100%.bin",
                                            "/tmp/caf\xc3\xa9/", "/tmp/latin1-\xe9\xff.rbf"};
    for (const std::string& name : names) {
        String text;
        FNPath::decodeNativeText(name.c_str(), text);
        package->addPath(new FNPath(text, name.back() == '/' ? FPath::kFolder : FPath::kFile));
    }
    roundTrip("paths");
    ASSERT_EQ(read->countPaths(), int32(names.size()));
    for (int32 i = 0; i < read->countPaths(); i++) {
        std::string name = names[size_t(i)];
        bool folder = name.back() == '/';
        // The full path comes back without the closing slash, so it is cut from the expected name
        // too.
        if (folder)
            name.pop_back();
        EXPECT_EQ(fullPath(read->getPath(i)), name);
        EXPECT_EQ(read->getPath(i)->isFolder(), folder) << name;
    }
    // A package of paths must not also turn up as text, a picture or objects.
    EXPECT_FALSE(read->hasText() || read->hasBitmap() || read->hasObjects());
}

TEST_F(MimeDataTest, TextRichTextAndAPictureReadBack) {
    package->setText(String(u"Pulsarbrick \u00fcber \u65e5\u672c\u8a9e\nline two"));
    package->setRTF(String(u"{\\rtf1\\ansi caf\u00e9}"));
    auto* bitmap = new UDIBitmap(Point(3, 2), 32);
    for (int32 y = 0; y < 2; y++)
        for (int32 x = 0; x < 3; x++) {
            // The second and third bytes depend on x and y, so swapped axes or swapped channels
            // would show. The largest values, 80 and 100, fit into a byte.
            uint8* p = bitmap->getRow(y) + x * 4;
            p[0] = 0xff, p[1] = uint8(40 * x), p[2] = uint8(100 * y), p[3] = 0x80;
        }
    package->setBitmap(bitmap);
    roundTrip("text-rtf-png");
    String text;
    ASSERT_TRUE(read->getText(text));
    // The literal is split after \xbc because a hex escape takes in every hex digit that follows,
    // and the b and e of "ber" are such digits.
    EXPECT_EQ(text8(text),
              "Pulsarbrick \xc3\xbc"
              "ber \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\nline two");
    ASSERT_TRUE(read->getRTF(text));
    EXPECT_EQ(text8(text), "{\\rtf1\\ansi caf\xc3\xa9}");
    UBitmap* picture = read->getBitmap();
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->getWidth(), 3);
    ASSERT_EQ(picture->getHeight(), 2);
    // This is the pixel at x = 2, y = 1, eight bytes into the second row, where the loop stored 40
    // * 2 = 80 and 100 * 1 = 100.
    const uint8* p = picture->getRow(1) + 2 * 4;
    EXPECT_EQ(p[0], 0xff);
    EXPECT_EQ(p[1], 80);
    EXPECT_EQ(p[2], 100);
    EXPECT_EQ(p[3], 0x80);
}

TEST_F(MimeDataTest, WhatCannotBeReadIsRefusedWithItsReason) {
    struct Case {
        const char* type;
        std::string bytes;
        const char* problem;  // empty: taken
    };
    const Case cases[] = {
        {"text/plain;charset=utf-8", "bad \xc3\x28 text", "not valid UTF-8"},
        {"text/plain;charset=utf-8", std::string("zero\0inside", 11), "zero byte"},
        {"UTF8_STRING", std::string("ends in zeros\0\0", 15), ""},
        {"image/png", "", "empty"},
        {"text/uri-list", "http://example.org/file\r\n", "line 1 is not a file URI"},
        {"text/uri-list", "# comment\nfile://elsewhere/etc/passwd\n",
         "line 2 names a file of another host"},
        {"text/uri-list", "file:///tmp/bad%zz\n", "broken escape"},
        {"text/uri-list", "file:///tmp/nul%00name\n", "broken escape"},
        {"text/uri-list", "file:relative/path\n", "no absolute path"},
        {"text/uri-list", "file://localhost\n", "has no path"},
    };
    for (const Case& c : cases) {
        // A new source for each case keeps the problems of one from showing up in the next.
        UMimeDataSource source;
        bool taken = source.addData(c.type, c.bytes.data(), c.bytes.size());
        std::string problems;
        for (const std::string& line : source.getProblems()) problems += line + "; ";
        if (*c.problem) {
            EXPECT_FALSE(taken) << c.type << " " << c.bytes;
            EXPECT_NE(problems.find(c.problem), std::string::npos) << problems;
            // rfind from position 0 can match at the start alone, so this checks that the report
            // begins with the type.
            EXPECT_EQ(problems.rfind(c.type, 0), 0u) << problems;
        } else {
            EXPECT_TRUE(taken) << problems;
        }
        EXPECT_FALSE(source.hasPaths()) << c.bytes;
    }
}

TEST_F(MimeDataTest, AListKeepsItsGoodLinesAndAPictureThatCannotBeDecodedGivesNoBitmap) {
    UMimeDataSource source;
    std::string list = "file:///tmp/one\r\nhttps://example.org/x\r\nfile://localhost/tmp/two\n";
    // One bad line makes the result false, but the good lines before and after it are kept. So
    // false does not mean that nothing was read.
    EXPECT_FALSE(source.addData("text/uri-list", list.data(), list.size()));
    ASSERT_EQ(source.countPaths(), 2);
    EXPECT_EQ(fullPath(source.getPath(0)), "/tmp/one");
    EXPECT_EQ(fullPath(source.getPath(1)), "/tmp/two");
    EXPECT_EQ(source.getProblems().size(), 1u);

    // The eight bytes of the PNG signature are right, but no image data follows.
    std::string notPng = "\x89PNG\r\n\x1a\n but nothing more";
    EXPECT_TRUE(source.addData("image/png", notPng.data(), notPng.size()));
    // addData does not decode the picture, so it counts as present. The failure comes out when
    // getBitmap decodes it, and the problem is recorded then; the check of getProblems therefore
    // has to follow that call.
    EXPECT_TRUE(source.hasBitmap());
    EXPECT_EQ(source.getBitmap(), nullptr);
    EXPECT_EQ(source.getProblems().back(), "image/png: the picture cannot be read");

    // E9 alone is not valid UTF-8. Without a charset in the type it is read as Latin-1, which
    // gives C3 A9 in UTF-8.
    std::string latin1 = "caf\xe9";
    EXPECT_TRUE(source.addData("text/plain", latin1.data(), latin1.size()));
    String text;
    ASSERT_TRUE(source.getText(text));
    EXPECT_EQ(text8(text), "caf\xc3\xa9");
    EXPECT_TRUE(source.addData("application/x-unknown", "x", 1)) << "unknown types are ignored";
}

}  // namespace
}  // namespace Kestrovan
