/*
 * Checks how a streamer turns values, arrays and text into bytes and back, over streams held in
 * memory. The tests write values and compare the raw bytes, or start from given bytes and compare
 * what is read; a rewind lies between the two because reading and writing share one position.
 * Array forms are held against one call per value on a twin stream. Failures come from a byte
 * limit on writes, from streams that end early and from a cap on bytes per call. The last groups
 * cover the size mark, which fills in a chunk's length afterwards, and the adapter over another
 * stream.
 */
#include "base/fstreamer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "support/memorystreamer.h"

using namespace Kestrovan;

namespace {

typedef std::vector<uint8> Bytes;

// Takes the size from the caller instead of looking for a terminator, so text with a zero byte
// inside arrives whole.
Bytes textBytes(const char* text, size_t size) {
    return Bytes(reinterpret_cast<const uint8*>(text), reinterpret_cast<const uint8*>(text) + size);
}

// A memory stream that takes or gives at most perCall bytes in one call, as
// a pipe does; writes still stop at the memory's limit.
class PieceStreamer : public MemoryStreamer {
public:
    using MemoryStreamer::MemoryStreamer;
    int64 readRaw(void* buffer, int64 size) override {
        return MemoryStreamer::readRaw(buffer, std::min(size, perCall));
    }
    int64 writeRaw(const void* buffer, int64 size) override {
        return MemoryStreamer::writeRaw(buffer, std::min(size, perCall));
    }
    int64 perCall = INT64_MAX;
};

// 3000 values: the array forms cut them into several pieces.
std::vector<int32> manyValues() {
    std::vector<int32> values(20000);
    // The cast keeps the low 32 bits of the product, so i = 1 gives -1640531535. The multiplier is
    // odd, so no two indices here give the same value, and a skipped or repeated value shows in
    // the comparisons.
    for (size_t i = 0; i < values.size(); i++) values[i] = int32(i * 2654435761u);
    return values;
}

}  // namespace

TEST(FStreamer, WritesInt32InTheChosenByteOrder) {
    struct Case {
        int16 order;
        Bytes expected;
    } cases[] = {{FStreamer::kBigEndian, {0x01, 0x02, 0x03, 0x04}},
                 {FStreamer::kLittleEndian, {0x04, 0x03, 0x02, 0x01}}};
    for (const Case& c : cases) {
        MemoryStreamer stream(c.order);
        EXPECT_TRUE(stream.writeInt32(0x01020304));
        EXPECT_EQ(c.expected, stream.bytes()) << "order " << c.order;
        stream.rewind();
        int32 value = 0;
        EXPECT_TRUE(stream.readInt32(value));
        EXPECT_EQ(0x01020304, value);
    }
}

TEST(FStreamer, ReadsBigEndianInt32OnLittleEndianHost) {
    // No order is passed, and the bytes are read most significant first: FF FF FF FE is -2, and
    // the two bytes left, 12 34, are 0x1234.
    MemoryStreamer stream(Bytes{0xFF, 0xFF, 0xFF, 0xFE, 0x12, 0x34});
    int32 value = 0;
    EXPECT_TRUE(stream.readInt32(value));
    EXPECT_EQ(-2, value);
    uint16 small = 0;
    EXPECT_TRUE(stream.readUInt16(small));
    EXPECT_EQ(0x1234, small);
}

TEST(FStreamer, EveryScalarRoundTripsInBothOrders) {
    for (int16 order : {FStreamer::kBigEndian, FStreamer::kLittleEndian}) {
        MemoryStreamer stream(order);
        ASSERT_TRUE(stream.writeChar('x'));
        ASSERT_TRUE(stream.writeByte(0xFE));
        ASSERT_TRUE(stream.writeWideChar(u'\u20AC'));
        ASSERT_TRUE(stream.writeInt16(-12345));
        ASSERT_TRUE(stream.writeUInt16(54321));
        ASSERT_TRUE(stream.writeUInt32(0xDEADBEEF));
        ASSERT_TRUE(stream.writeInt64(-0x123456789ABCDEF0LL));
        ASSERT_TRUE(stream.writeUInt64(0xFEDCBA9876543210ULL));
        ASSERT_TRUE(stream.writeFloat(-1.5f));
        ASSERT_TRUE(stream.writeDouble(3.141592653589793));
        ASSERT_TRUE(stream.writeBool(false));
        // The widths in the order written, 42 bytes in total: a char takes one byte, a wide char
        // two and a bool two, with no padding between them.
        EXPECT_EQ(1u + 1 + 2 + 2 + 2 + 4 + 8 + 8 + 4 + 8 + 2, stream.bytes().size());

        stream.rewind();
        char c;
        uint8 b;
        char16 w;
        int16 i16;
        uint16 u16;
        uint32 u32;
        int64 i64;
        uint64 u64;
        float f;
        double d;
        bool flag = true;
        ASSERT_TRUE(stream.readChar(c) && stream.readByte(b) && stream.readWideChar(w) &&
                    stream.readInt16(i16) && stream.readUInt16(u16) && stream.readUInt32(u32) &&
                    stream.readInt64(i64) && stream.readUInt64(u64) && stream.readFloat(f) &&
                    stream.readDouble(d) && stream.readBool(flag));
        EXPECT_EQ('x', c);
        EXPECT_EQ(0xFE, b);
        EXPECT_EQ(u'\u20AC', w);
        EXPECT_EQ(-12345, i16);
        EXPECT_EQ(54321, u16);
        EXPECT_EQ(0xDEADBEEF, u32);
        EXPECT_EQ(-0x123456789ABCDEF0LL, i64);
        EXPECT_EQ(0xFEDCBA9876543210ULL, u64);
        EXPECT_EQ(-1.5f, f);
        EXPECT_EQ(3.141592653589793, d);
        EXPECT_FALSE(flag);
    }
}

TEST(FStreamer, DoublesAreStoredAsSwappedIeeePatterns) {
    MemoryStreamer big(FStreamer::kBigEndian);
    big.writeDouble(1.0);
    EXPECT_EQ((Bytes{0x3F, 0xF0, 0, 0, 0, 0, 0, 0}), big.bytes());
    MemoryStreamer little(FStreamer::kLittleEndian);
    little.writeFloat(1.0f);
    EXPECT_EQ((Bytes{0, 0, 0x80, 0x3F}), little.bytes());
}

TEST(FStreamer, BoolIsASixteenBitValue) {
    MemoryStreamer stream;
    stream.writeBool(true);
    EXPECT_EQ((Bytes{0x00, 0x01}), stream.bytes());

    // These bytes make 256, whose low byte is zero, so the read may not test for exactly 1 or look
    // at the low byte alone.
    MemoryStreamer other(Bytes{0x01, 0x00});
    bool value = false;
    EXPECT_TRUE(other.readBool(value));
    EXPECT_TRUE(value);
}

TEST(FStreamer, ShortReadsGiveZeroAndFalse) {
    // Three bytes cannot fill an int32. The old 99 must become 0, so a caller who ignores the
    // answer does not go on with a stale or half-read value.
    MemoryStreamer stream(Bytes{0x01, 0x02, 0x03});
    int32 value = 99;
    EXPECT_FALSE(stream.readInt32(value));
    EXPECT_EQ(0, value);

    MemoryStreamer empty;
    double d = 2.5;
    bool flag = true;
    int64 i64 = 7;
    EXPECT_FALSE(empty.readDouble(d));
    EXPECT_FALSE(empty.readBool(flag));
    EXPECT_FALSE(empty.readInt64(i64));
    EXPECT_EQ(0.0, d);
    EXPECT_FALSE(flag);
    EXPECT_EQ(0, i64);
    // A one-byte read leaves the destination as it was.
    char c = 'q';
    EXPECT_FALSE(empty.readChar(c));
    EXPECT_EQ('q', c);
}

TEST(FStreamer, FailedWritesAreFalse) {
    MemoryStreamer stream;
    stream.memory.writeLimit = 2;
    EXPECT_FALSE(stream.writeInt32(1));
    EXPECT_FALSE(stream.writeChar('a'));
}

TEST(FStreamer, ArraysStreamTheirValuesWithoutACount) {
    MemoryStreamer stream;
    const int16 values[3] = {1, -2, 3};
    EXPECT_TRUE(stream.writeInt16Array(values, 0));
    EXPECT_TRUE(stream.writeInt16Array(values, -1));
    EXPECT_TRUE(stream.bytes().empty());
    EXPECT_TRUE(stream.writeInt16Array(values, 3));
    EXPECT_EQ((Bytes{0, 1, 0xFF, 0xFE, 0, 3}), stream.bytes());
    const double doubles[2] = {0.25, -8.0};
    EXPECT_TRUE(stream.writeDoubleArray(doubles, 2));

    stream.rewind();
    int16 read16[3] = {};
    double readDoubles[2] = {};
    EXPECT_TRUE(stream.readInt16Array(read16, 3));
    EXPECT_TRUE(stream.readDoubleArray(readDoubles, 2));
    EXPECT_EQ(-2, read16[1]);
    EXPECT_EQ(-8.0, readDoubles[1]);
}

TEST(FStreamer, ArrayReadStopsAtTheFirstFailedValue) {
    // Six bytes hold one whole value and half of the next. The first reads as 5, the second fails
    // and becomes 0, and the third is not tried, so it keeps its 7.
    MemoryStreamer stream(Bytes{0, 0, 0, 5, 0, 0});
    uint32 values[3] = {7, 7, 7};
    EXPECT_FALSE(stream.readUInt32Array(values, 3));
    EXPECT_EQ(5u, values[0]);
    EXPECT_EQ(0u, values[1]);
    EXPECT_EQ(7u, values[2]);
}

// The array forms against one call per value, for streams that stop taking
// bytes anywhere (inside a value, at a piece's end) or take few per call:
// the same answer and the same bytes.
TEST(FStreamer, ArrayWritesLeaveWhatOneWritePerValueLeaves) {
    const std::vector<int32> values = manyValues();
    const int32 n = int32(values.size());
    struct Case {
        int64 writeLimit;
        int64 perCall;
    };
    // The limits fall between values or inside one: 4096 is 1024 whole values, 4098 stops two
    // bytes into the next. A cap of 3 is smaller than a value, and 4097 is no multiple of four, so
    // a call can end inside one. The pair 5000 and 6 combines both.
    const Case cases[] = {{-1, INT64_MAX},    {0, INT64_MAX},
                          {3, INT64_MAX},     {4096, INT64_MAX},
                          {4098, INT64_MAX},  {11999, INT64_MAX},
                          {16384, INT64_MAX}, {16386, INT64_MAX},
                          {32771, INT64_MAX}, {-1, 3},
                          {-1, 4097},         {-1, 16387},
                          {5000, 6},          {-1, 1}};
    for (int16 order : {FStreamer::kBigEndian, FStreamer::kLittleEndian}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "order " << order << " limit " << c.writeLimit
                                            << " per call " << c.perCall);
            PieceStreamer bulk(order), single(order);
            bulk.memory.writeLimit = single.memory.writeLimit = c.writeLimit;
            bulk.perCall = single.perCall = c.perCall;
            // The reference stops at the first refused value, as the array form must. The expected
            // answer comes from it rather than from a table, so it holds for each mix of limit and
            // cap.
            bool singleOk = true;
            for (int32 i = 0; i < n && singleOk; i++) singleOk = single.writeInt32(values[i]);
            EXPECT_EQ(singleOk, bulk.writeInt32Array(values.data(), n));
            EXPECT_EQ(single.bytes(), bulk.bytes());
        }
    }
}

TEST(FStreamer, ArrayReadsLeaveWhatOneReadPerValueLeaves) {
    const std::vector<int32> values = manyValues();
    const int32 n = int32(values.size());
    MemoryStreamer source;
    ASSERT_TRUE(source.writeInt32Array(values.data(), n));
    // Again whole and broken ends: 4099 is 1024 values and three bytes, 12000 exactly 3000 values,
    // 65538 is 16384 values and two bytes, and 80000 is everything.
    for (size_t available : {size_t(0), size_t(2), size_t(4096), size_t(4099), size_t(11998),
                             size_t(12000), size_t(65538), size_t(65539), size_t(80000)}) {
        for (int64 perCall : {int64(INT64_MAX), int64(3), int64(4097), int64(65537)}) {
            SCOPED_TRACE(testing::Message() << available << " bytes, per call " << perCall);
            Bytes held(source.bytes().begin(), source.bytes().begin() + available);
            PieceStreamer bulk(held), single(held);
            bulk.perCall = single.perCall = perCall;
            // Filled with 7 so that three outcomes can be told apart: values read, the one zeroed
            // by the failed read, and those after it that must stay untouched.
            std::vector<int32> bulkValues(n, 7), singleValues(n, 7);
            bool singleOk = true;
            for (int32 i = 0; i < n && singleOk; i++) singleOk = single.readInt32(singleValues[i]);
            EXPECT_EQ(singleOk, bulk.readInt32Array(bulkValues.data(), n));
            EXPECT_EQ(singleValues, bulkValues);
            EXPECT_EQ(single.tell(), bulk.tell());
        }
    }
    MemoryStreamer doubles;
    const double written[3] = {1.5, -2.25, 1e300};
    ASSERT_TRUE(doubles.writeDoubleArray(written, 3));
    doubles.rewind();
    double read[3] = {};
    EXPECT_TRUE(doubles.readDoubleArray(read, 3));
    EXPECT_EQ(std::vector<double>(written, written + 3), std::vector<double>(read, read + 3));
}

TEST(FStreamer, WritesTextWithOrWithoutTerminator) {
    MemoryStreamer stream;
    EXPECT_EQ(2, stream.writeText("ab", false));
    EXPECT_EQ(3, stream.writeText("cd", true));
    EXPECT_EQ(1, stream.writeText(nullptr, true));
    EXPECT_EQ((Bytes{'a', 'b', 'c', 'd', 0, 0}), stream.bytes());
}

TEST(FStreamer, LengthPrefixedFormCarriesTheTerminator) {
    // The prefix counts the terminator: "ab" stores 3 and "" stores 1. Null stores 0 with no bytes
    // after it, which is how reading can tell it from empty text and give back null.
    struct Case {
        const char* text;
        Bytes expected;
    } cases[] = {{"ab", {0, 0, 0, 3, 'a', 'b', 0}}, {"", {0, 0, 0, 1, 0}}, {nullptr, {0, 0, 0, 0}}};
    for (const Case& c : cases) {
        MemoryStreamer stream;
        EXPECT_TRUE(stream.writeLengthPrefixed(c.text));
        EXPECT_EQ(c.expected, stream.bytes());
        EXPECT_EQ(static_cast<int64>(c.expected.size()), FStreamer::lengthPrefixedSize(c.text));
        stream.rewind();
        char* read = stream.readLengthPrefixed();
        if (c.text) {
            ASSERT_NE(nullptr, read);
            EXPECT_STREQ(c.text, read);
        } else {
            EXPECT_EQ(nullptr, read);
        }
        // The text read belongs to the caller, who releases it with std::free; freeing the null of
        // the last case does nothing.
        std::free(read);
    }
}

TEST(FStreamer, LengthPrefixedTextAlwaysEndsWithAZeroByte) {
    // The stored length covers abc with no terminator. The last counted byte gives way to the
    // zero, so the text reads as ab instead of running past its end.
    MemoryStreamer stream(Bytes{0, 0, 0, 3, 'a', 'b', 'c'});
    char* read = stream.readLengthPrefixed();
    ASSERT_NE(nullptr, read);
    EXPECT_STREQ("ab", read);
    std::free(read);

    MemoryStreamer negative(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 'a', 0});
    EXPECT_EQ(nullptr, negative.readLengthPrefixed());
}

TEST(FStreamer, LengthBeyondTheStreamIsRefusedWithoutAllocatingIt) {
    // The prefix claims 2147483647 bytes while three follow. MemoryBStream records the largest
    // request, so the test can see that the reader asks for at most 65536 bytes at a time and
    // returns null when the data ends.
    MemoryBStream stream;
    stream.memory.bytes = {0x7F, 0xFF, 0xFF, 0xFF, 'a', 'b', 0};
    IBStreamer streamer(&stream);
    EXPECT_EQ(nullptr, streamer.readLengthPrefixed());
    // The length was never asked of the stream (nor allocated) in one piece.
    EXPECT_LE(stream.largestRequest, 64 * 1024);

    // A long text that is really there still reads whole.
    MemoryStreamer big;
    std::string text(200000, 'z');
    ASSERT_TRUE(big.writeLengthPrefixed(text.c_str()));
    big.rewind();
    char* read = big.readLengthPrefixed();
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(text, read);
    std::free(read);
}

TEST(FStreamer, Utf8TextFormMarksOnlyTextBeyondAscii) {
    // Plain ASCII goes out as it is; the e acute brings the mark EF BB BF before its own C3 A9.
    // The length read back counts 16-bit units without the terminator.
    struct Case {
        const char16* text;
        Bytes expected;
    } cases[] = {
        {u"abc", {'a', 'b', 'c', 0}}, {u"\u00e9", {0xEF, 0xBB, 0xBF, 0xC3, 0xA9, 0}}, {u"", {0}}};
    for (const Case& c : cases) {
        MemoryStreamer stream;
        EXPECT_TRUE(stream.writeUtf8Text(c.text));
        EXPECT_EQ(c.expected, stream.bytes());
        stream.rewind();
        char16 read[16];
        int32 length = stream.readUtf8Text(read, 16);
        EXPECT_EQ(std::u16string(c.text), std::u16string(read));
        EXPECT_EQ(static_cast<int32>(std::u16string(c.text).size()), length);
    }
}

TEST(FStreamer, Utf8TextWritesNothingWhenTheMarkFails) {
    MemoryStreamer stream;
    stream.memory.writeLimit = 2;
    EXPECT_FALSE(stream.writeUtf8Text(u"\u00e9t\u00e9"));
    // Only what the stream took of the mark; no text follows it.
    EXPECT_EQ((Bytes{0xEF, 0xBB}), stream.bytes());
}

TEST(FStreamer, Utf8TextWithoutMarkIsReadInTheDefaultCodePage) {
    // 0x8E is e acute in MacRoman; the text is followed by the next one.
    MemoryStreamer stream(Bytes{'c', 'a', 'f', 0x8E, 0, 'x', 0});
    char16 read[8];
    // Each read stops behind its zero byte, so the second call starts at x; at the end of the
    // stream the answer is 0 and the buffer holds empty text.
    EXPECT_EQ(4, stream.readUtf8Text(read, 8));
    EXPECT_EQ(std::u16string(u"caf\u00e9"), std::u16string(read));
    EXPECT_EQ(1, stream.readUtf8Text(read, 8));
    EXPECT_EQ(std::u16string(u"x"), std::u16string(read));
    EXPECT_EQ(0, stream.readUtf8Text(read, 8));
    EXPECT_EQ(0, read[0]);
}

TEST(FStreamer, Utf8TextStaysInsideTheCallersBuffer) {
    MemoryStreamer stream;
    stream.writeUtf8Text(u"\u00e9abcdef");
    stream.writeUtf8Text(u"next");
    stream.rewind();
    char16 read[5] = {u'#', u'#', u'#', u'#', u'#'};
    // Room for three units means two and the terminator; the # marks beyond them must survive.
    EXPECT_EQ(2, stream.readUtf8Text(read, 3));
    EXPECT_EQ(std::u16string(u"\u00e9a"), std::u16string(read));
    EXPECT_EQ(u'#', read[3]);
    EXPECT_EQ(u'#', read[4]);
    // The whole text was consumed all the same.
    EXPECT_EQ(4, stream.readUtf8Text(read, 5));
    EXPECT_EQ(std::u16string(u"next"), std::u16string(read));
}

TEST(FStreamer, ReadsTextLines) {
    const char text[] = "one\r\ntwo\n";
    MemoryStreamer stream(textBytes(text, sizeof(text) - 1));
    char line[64];
    // The carriage return ends the line and is dropped along with the line feed behind it, giving
    // 3. A line feed alone is kept in the text, so two and its line feed give 4.
    EXPECT_EQ(3, stream.readTextLine(line, sizeof(line)));
    EXPECT_STREQ("one", line);
    EXPECT_EQ(4, stream.readTextLine(line, sizeof(line)));
    EXPECT_STREQ("two\n", line);
    EXPECT_EQ(0, stream.readTextLine(line, sizeof(line)));
    EXPECT_STREQ("", line);

    MemoryStreamer small(textBytes(text, sizeof(text) - 1));
    char tiny[3];
    EXPECT_EQ(2, small.readTextLine(tiny, sizeof(tiny)));
    EXPECT_STREQ("on", tiny);
    EXPECT_EQ(0, small.readTextLine(tiny, 0));
}

TEST(FStreamer, TextLineStopsAtAZeroByte) {
    const char text[] = "ab\0cd";
    MemoryStreamer stream(textBytes(text, sizeof(text) - 1));
    char line[16];
    // The zero byte ends the first line and is consumed, or the second call would find an empty
    // line instead of cd.
    EXPECT_EQ(2, stream.readTextLine(line, sizeof(line)));
    EXPECT_EQ(2, stream.readTextLine(line, sizeof(line)));
    EXPECT_STREQ("cd", line);
}

TEST(StreamSizeMark, FillsInTheSizeOfTheChunk) {
    MemoryStreamer stream;
    stream.writeByte(0xAA);
    StreamSizeMark mark(&stream);
    // Leaves four bytes at offset 1 for the size, which endWrite goes back to fill in. The stream
    // must then return to the chunk's end, or the 0xBB below would overwrite text.
    mark.beginWrite();
    stream.writeText("hello!", false);
    EXPECT_EQ(6, mark.endWrite());
    stream.writeByte(0xBB);
    EXPECT_EQ((Bytes{0xAA, 0, 0, 0, 6, 'h', 'e', 'l', 'l', 'o', '!', 0xBB}), stream.bytes());

    // Back to the size field itself. It ends at offset 5, and 6 bytes of chunk put position at 11,
    // where the chunk ends.
    stream.seek(1, FStreamer::kSeekSet);
    StreamSizeMark reader(&stream);
    EXPECT_EQ(6, reader.beginRead());
    EXPECT_EQ(11, reader.position);
}

TEST(StreamSizeMark, EndWithoutBeginDoesNothing) {
    MemoryStreamer stream;
    StreamSizeMark mark(&stream);
    EXPECT_EQ(0, mark.endWrite());
    EXPECT_TRUE(stream.bytes().empty());
}

TEST(IBStreamer, ForwardsToTheStream) {
    MemoryBStream stream;
    IBStreamer streamer(&stream, FStreamer::kLittleEndian);
    EXPECT_EQ(&stream, streamer.getStream());
    EXPECT_TRUE(streamer.writeUInt16(0x0102));
    EXPECT_EQ((Bytes{0x02, 0x01}), stream.memory.bytes);
    EXPECT_EQ(2, streamer.tell());
    EXPECT_EQ(0, streamer.seek(0, FStreamer::kSeekSet));
    uint16 value = 0;
    EXPECT_TRUE(streamer.readUInt16(value));
    EXPECT_EQ(0x0102, value);
    EXPECT_EQ(1, streamer.seek(-1, FStreamer::kSeekEnd));
    // A position the stream refuses is reported as -1.
    EXPECT_EQ(-1, streamer.seek(-5, FStreamer::kSeekSet));
    EXPECT_EQ(1, stream.references);
}

TEST(IBStreamer, CutsCountsToTheStreamsRange) {
    MemoryBStream stream;
    stream.memory.bytes = {1, 2, 3};
    IBStreamer streamer(&stream);
    uint8 buffer[3];
    // 2^32 cast straight to int32 would be 0 and read nothing. It is cut to 2147483647 instead,
    // and the stream gives the three bytes it has.
    EXPECT_EQ(3, streamer.readRaw(buffer, int64(1) << 32));
    EXPECT_EQ(std::numeric_limits<int32>::max(), stream.largestRequest);
    EXPECT_EQ(0, streamer.readRaw(buffer, -4));

    // Without a stream, reads and writes move 0 bytes and the position is 0, while seek reports -1
    // as for a refused position.
    IBStreamer none(nullptr);
    EXPECT_EQ(0, none.readRaw(buffer, 1));
    EXPECT_EQ(0, none.writeRaw(buffer, 1));
    EXPECT_EQ(-1, none.seek(0, FStreamer::kSeekSet));
    EXPECT_EQ(0, none.tell());
}
