/*
 * Tests a stream that shows a section of another stream as if it began at 0. Each test opens a
 * window on a short text, moves and writes through it, and checks the target's whole text as well
 * as the window's answers. A bounded window clips writes and seeks to its section, while an open
 * one follows the target's end as it grows.
 */
#include "storage/fstreamproxy.h"

#include <gtest/gtest.h>

#include <string>

#include "containers/ffiletype.h"
#include "containers/fmemorystream.h"

using namespace Kestrovan;

namespace {

// A memory stream holding the text, at position 0.
class TextStream : public FMemoryStream {
public:
    // Writing leaves the position at the end, so it is set back for the first reader.
    explicit TextStream(const std::string& text) {
        writeRaw(text.data(), static_cast<int64>(text.size()));
        seek(0, kSeekSet);
    }
    std::string text() const { return std::string(reinterpret_cast<char*>(getData()), getSize()); }
};

// Reads from the current position until 0 or an error; the four-byte buffer makes longer texts
// take several reads.
std::string readAll(FStream& stream) {
    std::string text;
    char bytes[4];
    int64 got;
    while ((got = stream.readRaw(bytes, sizeof(bytes))) > 0) text.append(bytes, got);
    return text;
}

}  // namespace

TEST(FStreamProxy, AWindowOfSizeZeroOrLessRunsToTheTargetsEnd) {
    for (int64 size : {int64(0), int64(-5)}) {
        SCOPED_TRACE(size);
        TextStream target("0123456789");
        FStreamProxy window(&target, 3, size, 0);
        EXPECT_FALSE(window.isBounded());
        EXPECT_EQ(readAll(window), "3456789");
        // From the end: the target's end.
        EXPECT_EQ(window.seek(-2, FStreamer::kSeekEnd), 5);
        EXPECT_EQ(readAll(window), "89");
        // It grows with the target.
        target.seek(0, FStreamer::kSeekEnd);
        target.writeRaw("AB", 2);
        // The target now has 12 bytes and the window starts at 3, so its end is 9.
        EXPECT_EQ(window.seek(0, FStreamer::kSeekEnd), 9);
    }
}

TEST(FStreamProxy, WritesGoToTheTargetInsideTheWindowOnly) {
    TextStream target("abcdefgh");
    FStreamProxy window(&target, 2, 4, 0);
    // The window covers cdef. Of five bytes four fit, and g and h stay as they were.
    EXPECT_EQ(window.writeRaw("WXYZQ", 5), 4);
    EXPECT_EQ(target.text(), "abWXYZgh");
    EXPECT_EQ(window.writeRaw("Q", 1), 0) << "at the window's end";
    EXPECT_EQ(window.writeRaw("Q", -1), -1);
    // Seeks stay inside a bounded window.
    EXPECT_EQ(window.seek(10, FStreamer::kSeekSet), 4);
    // 4 - 1 = 3 in the window is position 5 in the target, where ! replaces Z.
    EXPECT_EQ(window.seek(-1, FStreamer::kSeekEnd), 3);
    EXPECT_EQ(window.writeRaw("!", 1), 1);
    EXPECT_EQ(target.text(), "abWXY!gh");

    // An open window may write past the target's end: two bytes replace gh and two extend it to
    // ten.
    FStreamProxy toTheEnd(&target, 6, 0, 0);
    EXPECT_EQ(toTheEnd.writeRaw("1234", 4), 4);
    EXPECT_EQ(target.text(), "abWXY!1234");
}

TEST(FStreamProxy, TakesTheTargetsFileTypeAndByteOrder) {
    TextStream target("x");
    FFileType type("Test Type", "TEST", "tst");
    target.setFileType(type);
    target.setByteOrder(FStreamer::kLittleEndian);
    FStreamProxy window(&target, 0, 1, 0);
    String extension(window.getFileType().getExtension());
    extension.narrow(65001);
    EXPECT_STREQ(extension.chars8(), "tst");
    EXPECT_EQ(window.getByteOrder(), FStreamer::kLittleEndian);
}
