/*
 * Tests Buffer, a growing block of bytes with a capacity, a used size and a growth step, the
 * delta. The tests change a buffer through one group of methods and then compare its used bytes,
 * capacity and used size, since the three do not move together: some calls fill memory without
 * marking it used, and others cut the used size along with the capacity. Later tests cover hex
 * text, conversion between narrow and wide text, and the stream form, including what a buffer
 * holds after a call that failed.
 */
#include "base/fbuffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/fstring.h"
#include "support/memorystreamer.h"

using namespace Kestrovan;

namespace {

typedef std::vector<uint8> Bytes;

// Copies only the bytes up to the used size; spare capacity behind them is not compared. An empty
// buffer gives an empty vector.
Bytes usedBytes(const Buffer& buffer) {
    return Bytes(buffer.getData(), buffer.getData() + buffer.getUsedSize());
}

Buffer bufferOf(const Bytes& bytes) {
    return Buffer(bytes.data(), static_cast<uint32>(bytes.size()));
}

}  // namespace

TEST(Buffer, GrowsInStepsOfTheDelta) {
    Buffer buffer;
    EXPECT_EQ(0u, buffer.getCapacity());
    EXPECT_TRUE(buffer.appendByte(1));
    // Capacity is rounded up to a multiple of the delta: 1 byte needs 4096, and 4097 bytes need
    // 8192.
    EXPECT_EQ(4096u, buffer.getCapacity());
    std::vector<uint8> more(4096, 7);
    EXPECT_TRUE(buffer.appendBytes(more.data(), 4096));
    EXPECT_EQ(8192u, buffer.getCapacity());
    EXPECT_EQ(4097u, buffer.getUsedSize());

    Buffer zeroStep;
    zeroStep.setDelta(0);
    EXPECT_TRUE(zeroStep.appendText8("abc"));
    EXPECT_EQ(4096u, zeroStep.getCapacity());
    // A delta of 0 could never grow the buffer, so the first growth replaces it with 4096.
    EXPECT_EQ(4096u, zeroStep.getDelta());

    Buffer small;
    small.setDelta(10);
    EXPECT_TRUE(small.appendText8("abcdefghijk"));
    // 11 bytes in steps of 10 need two steps.
    EXPECT_EQ(20u, small.getCapacity());
}

TEST(Buffer, ConstructorsCopyAndFill) {
    Buffer filled(3, 0x5A);
    EXPECT_EQ(3u, filled.getCapacity());
    // Filling sets the memory but not the used size: all three bytes are spare until they are
    // marked as used.
    EXPECT_EQ(0u, filled.getUsedSize());
    EXPECT_EQ(0x5A, *filled.byteAt(2));

    Buffer fromBytes = bufferOf({1, 2, 3});
    EXPECT_EQ((Bytes{1, 2, 3}), usedBytes(fromBytes));
    fromBytes.setDelta(16);
    Buffer copy(fromBytes);
    EXPECT_TRUE(copy.isEqual(fromBytes));
    EXPECT_NE(copy.getData(), fromBytes.getData());
    // The copy takes over the delta as well as the bytes, but has a block of its own.
    EXPECT_EQ(16u, copy.getDelta());
    *copy.byteAt(0) = 9;
    EXPECT_FALSE(copy.isEqual(fromBytes));
    EXPECT_FALSE(copy.isEqual(Buffer(4)));
}

TEST(Buffer, CapacityAndUsedSize) {
    Buffer buffer = bufferOf({1, 2, 3, 4});
    EXPECT_TRUE(buffer.setCapacity(2));
    // Shrinking the capacity below the used size cuts the used size with it. The other way round,
    // a used size above the capacity is refused.
    EXPECT_EQ(2u, buffer.getUsedSize());
    EXPECT_EQ((Bytes{1, 2}), usedBytes(buffer));
    EXPECT_FALSE(buffer.setUsedSize(3));
    EXPECT_TRUE(buffer.setUsedSize(1));
    EXPECT_TRUE(buffer.setCapacity(8));
    // Fills from the used size, 1, up to the capacity, 8, and leaves byte 0 alone.
    buffer.fillUnused(0xEE);
    EXPECT_EQ(0xEE, *buffer.byteAt(1));
    EXPECT_EQ(0xEE, *buffer.byteAt(7));
    EXPECT_TRUE(buffer.shrinkToFit());
    EXPECT_EQ(1u, buffer.getCapacity());
    EXPECT_TRUE(buffer.ensureCapacity(1));
    EXPECT_EQ(1u, buffer.getCapacity());
    // ensureCapacity rounds up to the delta, so asking for 2 gives 4096, while setCapacity takes
    // the number as it is.
    EXPECT_TRUE(buffer.ensureCapacity(2));
    EXPECT_EQ(4096u, buffer.getCapacity());
    EXPECT_TRUE(buffer.setCapacity(0));
    EXPECT_EQ(nullptr, buffer.getData());
    EXPECT_EQ(0u, buffer.getUsedSize());
}

TEST(Buffer, ByteAtPastTheCapacityIsASpareZero) {
    Buffer buffer = bufferOf({1, 2});
    // Offset 2 is already past the capacity. The write lands in a spare byte outside the block,
    // and the next call that misses sets it to 0 again.
    uint8* spare = buffer.byteAt(2);
    *spare = 0x77;
    EXPECT_EQ(0, *buffer.byteAt(100));
    EXPECT_EQ(2, *buffer.byteAt(1));
}

TEST(Buffer, ReadBytesReadsFromTheFillSize) {
    Buffer buffer = bufferOf({1, 2, 3});
    // The used size doubles as the read position, so it is set back to 0 before reading. The end
    // is the capacity: of the 5 bytes asked for later, only the 1 that is left is read.
    ASSERT_TRUE(buffer.setUsedSize(0));
    uint8 read[4] = {};
    EXPECT_EQ(2u, buffer.readBytes(read, 2));
    EXPECT_EQ(2u, buffer.getUsedSize());
    EXPECT_EQ(1u, buffer.readBytes(read + 2, 5));
    EXPECT_EQ(0u, buffer.readBytes(read, 1));
    EXPECT_EQ(0, std::memcmp(read, "\1\2\3", 3));
}

TEST(Buffer, DetachMoveAndCopy) {
    Buffer buffer = bufferOf({1, 2, 3});
    // The block now belongs to the caller, who releases it with std::free; the buffer is left
    // empty.
    uint8* block = buffer.detachData();
    EXPECT_EQ(nullptr, buffer.getData());
    EXPECT_EQ(0u, buffer.getCapacity());
    EXPECT_EQ(0u, buffer.getUsedSize());
    std::free(block);

    Buffer source = bufferOf({4, 5});
    Buffer target;
    target.setDelta(32);
    target.appendText8("old");
    // The target gives up its old text for the source's block but keeps its own delta of 32.
    // copyFrom below differs: it takes the other buffer's delta too.
    target.moveFrom(source);
    EXPECT_EQ((Bytes{4, 5}), usedBytes(target));
    EXPECT_EQ(32u, target.getDelta());
    EXPECT_EQ(nullptr, source.getData());

    Buffer copy;
    copy.copyFrom(target);
    EXPECT_TRUE(copy.isEqual(target));
    EXPECT_EQ(32u, copy.getDelta());
    // Copying a buffer onto itself must not release the bytes before they are read.
    copy.copyFrom(copy);
    EXPECT_TRUE(copy.isEqual(target));
}

TEST(Buffer, AppendsBytesAndText) {
    Buffer buffer;
    EXPECT_FALSE(buffer.appendBytes(nullptr, 1));
    EXPECT_FALSE(buffer.appendText8(nullptr));
    EXPECT_FALSE(buffer.appendText16(nullptr));
    EXPECT_TRUE(buffer.appendText8("ab"));
    EXPECT_TRUE(buffer.appendChar8('c'));
    EXPECT_TRUE(buffer.appendChar16(u'd'));
    EXPECT_TRUE(buffer.appendText16(u"e"));
    Bytes expected{'a', 'b', 'c'};
    // A 16-bit character is stored low byte first. Neither form of text brings its terminator
    // along, so 3 narrow and 2 wide characters make 7 bytes.
    for (char16 c : {u'd', u'e'}) {
        expected.push_back(static_cast<uint8>(c & 0xFF));
        expected.push_back(static_cast<uint8>(c >> 8));
    }
    EXPECT_EQ(expected, usedBytes(buffer));
}

TEST(Buffer, AppendsItsOwnBytesAcrossGrowth) {
    Buffer buffer;
    buffer.setDelta(4);
    buffer.appendText8("abcd");
    // The 4 bytes fill the block exactly, so this append has to grow it while the source still
    // points into the old one.
    EXPECT_TRUE(buffer.appendBytes(buffer.getData(), 4));
    EXPECT_EQ(std::string("abcdabcd"),
              std::string(reinterpret_cast<char*>(buffer.getData()), buffer.getUsedSize()));
}

TEST(Buffer, AppendsAStringWideWithItsTerminator) {
    String text("hi");
    ASSERT_FALSE(text.isWideText());
    Buffer buffer;
    EXPECT_TRUE(buffer.appendString(text));
    // Two letters and the terminator, at 2 bytes each. Unlike the plain text calls, appendString
    // widens narrow text and counts the terminator as used.
    ASSERT_EQ(6u, buffer.getUsedSize());
    const char16* units = reinterpret_cast<const char16*>(buffer.getData());
    EXPECT_EQ(u'h', units[0]);
    EXPECT_EQ(u'i', units[1]);
    EXPECT_EQ(0, units[2]);
}

TEST(Buffer, PrependsAtTheStart) {
    Buffer buffer;
    EXPECT_FALSE(buffer.prependText8(""));
    EXPECT_FALSE(buffer.prependText16(nullptr));
    // Each call puts its text in front of everything so far, so the buffer reads in reverse order
    // of the calls.
    EXPECT_TRUE(buffer.prependText8("cd"));
    EXPECT_TRUE(buffer.prependChar8('b'));
    EXPECT_TRUE(buffer.prependText8("a"));
    EXPECT_EQ((Bytes{'a', 'b', 'c', 'd'}), usedBytes(buffer));
    EXPECT_TRUE(buffer.prependChar16(u'z'));
    EXPECT_TRUE(buffer.prependText16(u"y"));
    EXPECT_EQ((Bytes{'y', 0, 'z', 0, 'a', 'b', 'c', 'd'}), usedBytes(buffer));
}

TEST(Buffer, MakeRoomAtOpensAndClosesGaps) {
    Buffer opened = bufferOf({0x41, 0x42, 0x43});
    // The bytes from position 1 on move up by 2, to positions 3 and 4. What the gap itself holds
    // is not checked.
    EXPECT_TRUE(opened.makeRoomAt(1, 2));
    ASSERT_EQ(5u, opened.getUsedSize());
    EXPECT_EQ(0x41, *opened.byteAt(0));
    EXPECT_EQ(0x42, *opened.byteAt(3));
    EXPECT_EQ(0x43, *opened.byteAt(4));

    // A negative count removes bytes from the position on. In these cases it works only where
    // position plus the number removed stays below the 3 used bytes; otherwise, even when it would
    // remove exactly all of them, the content stays as it was.
    struct Case {
        uint32 position;
        int32 count;
        Bytes expected;
    } cases[] = {{0, -1, {0x42, 0x43}},       {0, -3, {0x41, 0x42, 0x43}},
                 {0, -4, {0x41, 0x42, 0x43}}, {1, -1, {0x41, 0x43}},
                 {2, -2, {0x41, 0x42, 0x43}},  // would reach past the valid bytes
                 {3, -1, {0x41, 0x42, 0x43}}};
    for (const Case& c : cases) {
        Buffer buffer = bufferOf({0x41, 0x42, 0x43});
        buffer.makeRoomAt(c.position, c.count);
        EXPECT_EQ(c.expected, usedBytes(buffer)) << c.position << " " << c.count;
    }

    // A gap past the end moves nothing but still adds its bytes.
    Buffer past = bufferOf({0x41, 0x42, 0x43});
    EXPECT_TRUE(past.makeRoomAt(5, 2));
    // 3 used bytes plus a gap of 2; the position 5 itself does not count towards the size.
    ASSERT_EQ(5u, past.getUsedSize());
    const Bytes grown = usedBytes(past);
    EXPECT_EQ((Bytes{0x41, 0x42, 0x43}), Bytes(grown.begin(), grown.begin() + 3));
}

TEST(Buffer, CopyRangeHandlesOverlapAndGrows) {
    Buffer buffer = bufferOf({0x41, 0x42, 0x43, 0x44});
    // Arguments are source, target and count. The ranges overlap, and the second call overlaps
    // them in the other direction, so a plain forward or backward copy would spoil one of the two.
    EXPECT_TRUE(buffer.copyRange(0, 1, 3));
    EXPECT_EQ((Bytes{0x41, 0x41, 0x42, 0x43}), usedBytes(buffer));
    EXPECT_TRUE(buffer.copyRange(1, 0, 3));
    EXPECT_EQ((Bytes{0x41, 0x42, 0x43, 0x43}), usedBytes(buffer));

    EXPECT_FALSE(buffer.copyRange(0, 1, 0));
    // Bytes 2 to 4 would be needed, but only 4 are used, so the range is refused.
    EXPECT_FALSE(buffer.copyRange(2, 0, 3));
    // Writing to 6 and 7 grows the capacity to 8, just enough, but does not mark the new bytes as
    // used. Byte 7 receives source byte 1, which is 0x42.
    EXPECT_TRUE(buffer.copyRange(0, 6, 2));
    EXPECT_EQ(8u, buffer.getCapacity());
    EXPECT_EQ(4u, buffer.getUsedSize());
    EXPECT_EQ(0x42, *buffer.byteAt(7));
}

TEST(Buffer, HexTextRoundTrips) {
    Buffer buffer;
    EXPECT_TRUE(buffer.fromHexText("0aFF"));
    EXPECT_EQ((Bytes{0x0A, 0xFF}), usedBytes(buffer));
    String text;
    EXPECT_TRUE(buffer.toHexText(text));
    EXPECT_STREQ("0AFF", text.chars8());

    for (const char* bad : {"0aF", "0G", "", static_cast<const char*>(nullptr)}) {
        Buffer refused;
        EXPECT_FALSE(refused.fromHexText(bad)) << (bad ? bad : "null");
        EXPECT_EQ(0u, refused.getUsedSize());
    }
    Buffer partial;
    EXPECT_FALSE(partial.fromHexText("12zz"));
    // The pair before the bad one has been written, but the used size stays 0, so the half result
    // does not count as content.
    EXPECT_EQ(0x12, *partial.byteAt(0));
    EXPECT_EQ(0u, partial.getUsedSize());

    EXPECT_FALSE(Buffer().toHexText(text));
    // The whole capacity, not only the used bytes.
    Buffer spare(2, 0);
    EXPECT_TRUE(spare.toHexText(text));
    EXPECT_STREQ("0000", text.chars8());
}

TEST(Buffer, WidenAndNarrowConvertTheUsedText) {
    Buffer buffer;
    buffer.appendText8("caf\x8e");  // e acute in MacRoman
    buffer.appendByte(0);
    EXPECT_TRUE(buffer.widen(2));
    // Four characters at 2 bytes each. The terminator is written behind them, which is what lets
    // the text be read as a string, but it is not counted as used.
    EXPECT_EQ(8u, buffer.getUsedSize());
    EXPECT_EQ(std::u16string(u"caf\u00e9"),
              std::u16string(reinterpret_cast<const char16*>(buffer.getData())));

    EXPECT_TRUE(buffer.narrow(1252));
    EXPECT_EQ(4u, buffer.getUsedSize());
    EXPECT_STREQ("caf\xe9", reinterpret_cast<const char*>(buffer.getData()));

    Buffer empty;
    EXPECT_TRUE(empty.widen(0));
    EXPECT_TRUE(empty.narrow(0));
    EXPECT_EQ(nullptr, empty.getData());
}

TEST(Buffer, WidenStopsAtTheUsedBytes) {
    // No zero byte among the used ones, and the block is no longer than they.
    Buffer exact = bufferOf({'a', 'b', 'c'});
    EXPECT_TRUE(exact.widen(0));
    EXPECT_EQ(std::u16string(u"abc"),
              std::u16string(reinterpret_cast<const char16*>(exact.getData())));

    Buffer longer(8, 'x');
    // The memory holds eight x, but the text ends at the used size, so only two are converted.
    longer.setUsedSize(2);
    EXPECT_TRUE(longer.widen(0));
    EXPECT_EQ(4u, longer.getUsedSize());
    EXPECT_EQ(std::u16string(u"xx"),
              std::u16string(reinterpret_cast<const char16*>(longer.getData())));
}

TEST(Buffer, NarrowToUtf8KeepsTheWholeText) {
    Buffer buffer;
    buffer.appendText16(u"\u00e9\u00e9\u00e9\u20ac");
    EXPECT_TRUE(buffer.narrow(65001));
    // Three letters of 2 bytes and one sign of 3 make 9, more than the 8 bytes of the wide text,
    // so the room needed cannot be taken from the source size.
    EXPECT_EQ(9u, buffer.getUsedSize());
    EXPECT_STREQ("\xc3\xa9\xc3\xa9\xc3\xa9\xe2\x82\xac",
                 reinterpret_cast<const char*>(buffer.getData()));
}

TEST(Buffer, FailedConversionLeavesTheBufferAlone) {
    // C3 starts a two-byte UTF-8 sequence and 28 cannot continue it, so the conversion fails. The
    // buffer must keep even the same block.
    Buffer buffer = bufferOf({'a', 0xC3, 0x28, 0});
    uint8* before = buffer.getData();
    EXPECT_FALSE(buffer.widen(65001));
    EXPECT_EQ(before, buffer.getData());
    EXPECT_EQ((Bytes{'a', 0xC3, 0x28, 0}), usedBytes(buffer));
}

// --- Stream form ---------------------------------------------------------------

TEST(BufferStream, WritesCapacityFillSizeAndTheWholeMemory) {
    Buffer buffer(8, 0xAA);
    buffer.setUsedSize(3);
    MemoryStreamer stream;
    EXPECT_TRUE(buffer.writeToStream(&stream));
    // Two 32-bit numbers, high byte first: capacity 8 and used size 3. All 8 bytes of the block
    // follow, including the 5 unused ones.
    EXPECT_EQ((Bytes{0, 0, 0, 8, 0, 0, 0, 3, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}),
              stream.bytes());

    stream.rewind();
    Buffer loaded(100);
    EXPECT_TRUE(loaded.readFromStream(&stream));
    EXPECT_EQ(8u, loaded.getCapacity());
    EXPECT_EQ(3u, loaded.getUsedSize());
    EXPECT_TRUE(loaded.isEqual(buffer));

    MemoryStreamer empty;
    EXPECT_TRUE(Buffer().writeToStream(&empty));
    EXPECT_EQ(Bytes(8, 0), empty.bytes());
    empty.rewind();
    // Reading an empty form replaces what was loaded before, down to a null block.
    EXPECT_TRUE(loaded.readFromStream(&empty));
    EXPECT_EQ(0u, loaded.getCapacity());
    EXPECT_EQ(nullptr, loaded.getData());
}

TEST(BufferStream, ReadsLargeMemoryThatArrivesInSteps) {
    Buffer buffer(300000, 0x5C);
    buffer.setUsedSize(299999);
    MemoryStreamer stream;
    ASSERT_TRUE(buffer.writeToStream(&stream));
    stream.rewind();
    Buffer loaded;
    EXPECT_TRUE(loaded.readFromStream(&stream));
    // The capacity is restored as stored, although 300000 is not a multiple of the default delta.
    EXPECT_EQ(300000u, loaded.getCapacity());
    EXPECT_EQ(299999u, loaded.getUsedSize());
    EXPECT_TRUE(loaded.isEqual(buffer));
}

TEST(BufferStream, AnswersAWriteThatDoesNotGoThrough) {
    Buffer buffer(8, 1);
    // The full form is 16 bytes. The limits stop it within the capacity, within the used size and
    // one byte before the end.
    for (int64 limit : {3, 7, 15}) {
        MemoryStreamer stream;
        stream.memory.writeLimit = limit;
        EXPECT_FALSE(buffer.writeToStream(&stream)) << limit;
    }
    EXPECT_FALSE(buffer.writeToStream(nullptr));
}

TEST(BufferStream, RefusesAFormThatIsCutShortOrInconsistent) {
    const Bytes cases[] = {
        {0, 0, 0, 8, 0, 0},                          // no fill size
        {0, 0, 0, 8, 0, 0, 0, 3, 1, 2, 3},           // memory cut short
        {0, 0, 0, 4, 0, 0, 0, 5, 1, 2, 3, 4},        // fill size above the capacity
        {0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 1, 2},  // a capacity no stream delivers
    };
    for (const Bytes& bytes : cases) {
        MemoryStreamer stream(bytes);
        Buffer kept = bufferOf({9, 8, 7});
        EXPECT_FALSE(kept.readFromStream(&stream)) << bytes.size();
        // A failed read leaves the earlier content and capacity in place, so the old block may be
        // given up only once the whole form has been read and checked.
        EXPECT_EQ((Bytes{9, 8, 7}), usedBytes(kept));
        EXPECT_EQ(3u, kept.getCapacity());
    }
}
