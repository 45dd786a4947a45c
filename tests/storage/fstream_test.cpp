/*
 * Tests the stream base class through in-memory streams: its IBStream face, block copies,
 * comparison, line reading and 16-bit strings, then the counting stream, the archive base and the
 * global function list. The copy tests use a ScriptedStream, which logs the size of each read and
 * can fail at a chosen position, so both the result and the way it was reached are checked.
 * Streams under test differ mainly in where they run short: at the end of their data, at a write
 * limit or at a scripted error. The function list is process-wide and has no removal, so its test
 * runs in a child process.
 */
#include "containers/fstream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/fbuffer.h"
#include "containers/farchive.h"
#include "containers/fmemorystream.h"
#include "support/memorystream.h"
#include "support/testarchive.h"

using namespace Kestrovan;
using KestrovanTest::bytesOf;
using KestrovanTest::MemoryStream;
using KestrovanTest::TestArchive;

namespace {

// Byte i is i * 7 cut to eight bits, so neighbours differ and a shifted copy shows: byte 37 is 259
// - 256 = 3.
std::vector<uint8> pattern(int32 count) {
    std::vector<uint8> bytes(static_cast<size_t>(count));
    for (int32 i = 0; i < count; i++) bytes[static_cast<size_t>(i)] = static_cast<uint8>(i * 7);
    return bytes;
}

// A memory stream that records the sizes of its reads and can be made to
// fail reading (answering -1) once its position reaches a limit.
class ScriptedStream : public MemoryStream {
public:
    using MemoryStream::MemoryStream;

    // The size is logged before the error check, so a failing read is counted too. The limit is
    // compared with the position at the start of the read: with a limit of 1024, a first block of
    // 1024 bytes still succeeds and the next read answers -1.
    int64 readRaw(void* buffer, int64 size) override {
        reads.push_back(size);
        if (readErrorAt >= 0 && memory.position >= readErrorAt)
            return -1;
        return MemoryStream::readRaw(buffer, size);
    }

    std::vector<int64> reads;
    // A negative value turns the error off; 0 makes the very first read fail.
    int64 readErrorAt = -1;
};

}  // namespace

// The IBStream face

TEST(FStreamIBStream, ReadAnswersOkWithTheCountOnlyWhenBytesCame) {
    MemoryStream stream(bytesOf("abc"));
    IBStream* face = &stream;
    char buffer[8] = {};
    int32 got = -1;
    // A read of no bytes is not a success, and the count is left as it was.
    EXPECT_EQ(kResultFalse, face->read(buffer, 0, &got));
    EXPECT_EQ(-1, got);
    EXPECT_EQ(kResultOk, face->read(buffer, 8, &got));
    EXPECT_EQ(3, got);
    // At the end of the data the count keeps the 3 of the read before, so callers must check the
    // result before using it.
    EXPECT_EQ(kResultFalse, face->read(buffer, 8, &got));
    EXPECT_EQ(3, got);
    stream.rewind();
    EXPECT_EQ(kResultOk, face->read(buffer, 1, nullptr)) << "after a rewind";
}

// With a limit of 5, the first write uses 4 bytes and the second can place just one. The partial
// count is not reported: written keeps its -1.
TEST(FStreamIBStream, WriteAnswersOkOnlyForTheWholeCount) {
    MemoryStream stream;
    stream.setWriteLimit(5);
    IBStream* face = &stream;
    char bytes[4] = {'w', 'x', 'y', 'z'};
    int32 written = -1;
    EXPECT_EQ(kResultOk, face->write(bytes, 4, &written));
    EXPECT_EQ(4, written);
    written = -1;
    EXPECT_EQ(kResultFalse, face->write(bytes, 4, &written)) << "only one byte fits";
    EXPECT_EQ(-1, written);
}

TEST(FStreamIBStream, SeekTakesUnknownModesFromTheStartAndTellNeedsAPointer) {
    MemoryStream stream(bytesOf("0123456789"));
    IBStream* face = &stream;
    int64 position = -1;
    // Mode 2 adds the offset to the end: 10 + 4 = 14. A position past the data is allowed.
    EXPECT_EQ(kResultOk, face->seek(4, 2, &position));
    EXPECT_EQ(14, position);
    EXPECT_EQ(kResultOk, face->seek(3, 7, &position));
    EXPECT_EQ(3, position);
    // Mode 1 counts from the current position, 3 + 2 = 5, and the result pointer may be null.
    EXPECT_EQ(kResultOk, face->seek(2, 1, nullptr));
    // 5 - 20 would be negative. The refused seek leaves the stream at 5, as the last tell shows.
    EXPECT_EQ(kResultFalse, face->seek(-20, 1, &position)) << "before the start";
    EXPECT_EQ(kInvalidArgument, face->tell(nullptr));
    EXPECT_EQ(kResultOk, face->tell(&position));
    EXPECT_EQ(5, position);
}

// Follows the reference count: 1 from new, 2 after the interface query, one more for
// unknownToObject, then back to 1 as both are dropped.
TEST(FStreamIBStream, IsAnsweredByGetInterfaceWithAReference) {
    auto* stream = new FMemoryStream;
    IBStream* face = queryInterface<IBStream>(static_cast<CmObject*>(stream));
    ASSERT_EQ(static_cast<IBStream*>(stream), face);
    EXPECT_EQ(2, stream->getReferenceCount());
    // The system object is found again behind the interface.
    FObject* object = FObject::unknownToObject(face);
    EXPECT_EQ(static_cast<FObject*>(stream), object);
    object->dropReference();
    face->dropReference();
    EXPECT_EQ(1, stream->getReferenceCount());
    stream->dropReference();
}

TEST(FStream, AnswersItsClassNamesAndRecord) {
    FMemoryStream memory;
    FStreamCounter counter;
    EXPECT_TRUE(memory.isOfClass("FStream", true));
    EXPECT_TRUE(memory.isOfClass("CmObject", true));
    // With false the bases are left out, and the stream's own class is not FStream.
    EXPECT_FALSE(memory.isOfClass("FStream", false));
    EXPECT_STREQ("FStreamCounter", counter.getClassName());
    EXPECT_TRUE(counter.isOfClass("FObject", true));
    // The counter answers its own class name but shares the record of FStream, so the record does
    // not identify the exact class.
    EXPECT_EQ(&FStream::metaClass, counter.getMetaClass());
    EXPECT_TRUE(FStream::metaClass.isDerivedFrom("CmObject"));
    EXPECT_EQ(nullptr, ClassFactory::instance()->createByName("FStream")) << "abstract";
}

TEST(FStream, StartsBigEndianWithAnEmptyFileTypeAndCopiesBoth) {
    FMemoryStream stream;
    EXPECT_EQ(FStreamer::kBigEndian, stream.getByteOrder());
    EXPECT_FALSE(stream.getFileType().isDefined());
    // Both settings are moved off their defaults before the clone, or a copy that ignored them
    // would pass.
    stream.setByteOrder(FStreamer::kLittleEndian);
    stream.setFileType(FFileType("Text File", "TXT", "txt"));
    FMemoryStream* copy = stream.clone();
    EXPECT_EQ(FStreamer::kLittleEndian, copy->getByteOrder());
    EXPECT_EQ(u"txt", std::u16string(copy->getFileType().getExtension().chars16()));
    copy->dropReference();
}

// Block copies

TEST(FStreamCopy, CopyFromCopiesCountBytesInBlocks) {
    ScriptedStream source(pattern(2500));
    MemoryStream target;
    ASSERT_TRUE(target.copyFrom(&source, 2100));
    // 2100 bytes are asked for as 1024 + 1024 + 52; the last request is cut so that the source is
    // not read beyond the count.
    EXPECT_EQ(std::vector<int64>({1024, 1024, 52}), source.reads);
    std::vector<uint8> expected = pattern(2500);
    expected.resize(2100);
    EXPECT_EQ(expected, target.bytes());
    EXPECT_TRUE(target.copyFrom(&source, 0)) << "nothing to copy";
}

// A short read and a failed read both make the copy fail, but what arrived before stays in the
// target, so a caller cannot take false to mean an unchanged target.
TEST(FStreamCopy, CopyFromStopsAndFailsAtAShortOrFailedRead) {
    ScriptedStream shortSource(pattern(1500));
    MemoryStream target;
    EXPECT_FALSE(target.copyFrom(&shortSource, 3000));
    EXPECT_EQ(std::vector<int64>({1024, 1024}), shortSource.reads)
        << "the short second block ends the copy";
    EXPECT_EQ(pattern(1500), target.bytes()) << "what was read is written, nothing more";

    ScriptedStream failing(pattern(3000));
    failing.readErrorAt = 1024;
    MemoryStream other;
    EXPECT_FALSE(other.copyFrom(&failing, 3000));
    EXPECT_EQ(1024u, other.bytes().size()) << "a failed read writes nothing";
    EXPECT_FALSE(other.copyFrom(nullptr, 10));
}

// The first block of 1024 fits under the limit of 1500; the second has 976 bytes and room for 476.
TEST(FStreamCopy, CopyFromFailsWhenAWriteFallsShort) {
    MemoryStream source(pattern(2000));
    MemoryStream target;
    target.setWriteLimit(1500);
    EXPECT_FALSE(target.copyFrom(&source, 2000));
}

TEST(FStreamCopy, CopyToRewindsAndReadsUntilAShortBlock) {
    ScriptedStream exact(pattern(1024));
    // copyTo must ignore this position and copy from the start, unlike copyBytesTo further down.
    exact.seek(100, 0);
    MemoryStream target;
    ASSERT_TRUE(exact.copyTo(&target));
    // A full block does not tell whether the source has ended, so one more read is needed, and its
    // 0 ends the copy as a success.
    EXPECT_EQ(std::vector<int64>({1024, 1024}), exact.reads) << "1024 bytes, then 0";
    EXPECT_EQ(pattern(1024), target.bytes());

    ScriptedStream empty;
    MemoryStream untouched;
    EXPECT_TRUE(empty.copyTo(&untouched));
    EXPECT_TRUE(untouched.bytes().empty());

    // copyAllFrom is the same copy seen from the destination.
    ScriptedStream source(pattern(3000));
    MemoryStream destination;
    ASSERT_TRUE(destination.copyAllFrom(&source));
    EXPECT_EQ(pattern(3000), destination.bytes());
}

// The write limit of 2000 cuts the second block. In the second half two blocks are copied and the
// third read answers -1, which must not be taken for the 0 of a normal end.
TEST(FStreamCopy, CopyToFailsOnAShortWriteOrAFailedRead) {
    MemoryStream source(pattern(3000));
    MemoryStream full;
    full.setWriteLimit(2000);
    EXPECT_FALSE(source.copyTo(&full));

    ScriptedStream failing(pattern(3000));
    failing.readErrorAt = 2048;
    MemoryStream target;
    EXPECT_FALSE(failing.copyTo(&target));
}

// No rewind here: from position 2, five bytes give 23456.
TEST(FStreamCopy, CopyBytesToCopiesFromThePosition) {
    MemoryStream source(bytesOf("0123456789"));
    source.seek(2, 0);
    MemoryStream target;
    ASSERT_TRUE(source.copyBytesTo(&target, 5));
    EXPECT_EQ(bytesOf("23456"), target.bytes());
    EXPECT_FALSE(source.copyBytesTo(nullptr, 1));
}

TEST(FStreamCompare, ComparesWholeStreamsFromTheStart) {
    struct Case {
        std::vector<uint8> a;
        std::vector<uint8> b;
        bool same;
    } cases[] = {
        {{}, {}, true},
        {pattern(2048), pattern(2048), true},
        {pattern(3000), pattern(3000), true},
        {pattern(3000), pattern(2999), false},
        {pattern(1024), pattern(1025), false},
        {bytesOf("abc"), bytesOf("abd"), false},
    };
    for (const Case& c : cases) {
        MemoryStream a(c.a), b(c.b);
        // The two streams start at different positions, so the equal pairs match just when compare
        // rewinds both.
        a.seek(1, 0);
        b.seek(2, 0);
        EXPECT_EQ(c.same, a.compare(&b)) << c.a.size() << " / " << c.b.size();
    }
}

// Both streams fail alike on their first read; equal -1 answers must not count as equal contents.
TEST(FStreamCompare, AReadErrorIsADifference) {
    ScriptedStream a(pattern(10)), b(pattern(10));
    a.readErrorAt = 0;
    b.readErrorAt = 0;
    EXPECT_FALSE(a.compare(&b));
}

// Lines

TEST(FStreamReadLine, SplitsAtRunsOfLineEnds) {
    // The whole run of four line-end bytes after ab is skipped at once, which leaves the position
    // at 2 + 4 = 6 and drops the blank line between.
    MemoryStream stream(bytesOf("ab\r\n\r\ncd"));
    Buffer line;
    ASSERT_TRUE(stream.readLine(line, false));
    // The used size leaves out the closing zero, which is there all the same, as the string
    // comparison needs it.
    EXPECT_EQ(2u, line.getUsedSize());
    EXPECT_STREQ("ab", reinterpret_cast<const char*>(line.getData()));
    EXPECT_EQ(6, stream.tell()) << "before the next line";
    ASSERT_TRUE(stream.readLine(line, false));
    EXPECT_STREQ("cd", reinterpret_cast<const char*>(line.getData()));
    EXPECT_EQ(8, stream.tell());
    // At the end the result is false and the buffer still holds the last line, so a reading loop
    // must go by the result.
    EXPECT_FALSE(stream.readLine(line, false));
    EXPECT_STREQ("cd", reinterpret_cast<const char*>(line.getData())) << "unchanged";
}

// The blank inside x y stays. Eight bytes are consumed, the line end included, so the position is
// that of z.
TEST(FStreamReadLine, TrimLeavesOutBlanksAtBothEndsOnly) {
    MemoryStream stream(bytesOf(" \t x y \nz"));
    Buffer line;
    ASSERT_TRUE(stream.readLine(line, true));
    EXPECT_EQ(3u, line.getUsedSize());
    EXPECT_STREQ("x y", reinterpret_cast<const char*>(line.getData()));
    EXPECT_EQ(8, stream.tell());

    MemoryStream untrimmed(bytesOf(" \tx \n"));
    ASSERT_TRUE(untrimmed.readLine(line, false));
    EXPECT_STREQ(" \tx ", reinterpret_cast<const char*>(line.getData()));
}

// Two line ends form one run and give a single empty line, not two. An empty result with true is a
// line; the end of the stream is false.
TEST(FStreamReadLine, LineEndsAloneGiveOneEmptyLine) {
    MemoryStream stream(bytesOf("\n\n"));
    Buffer line;
    ASSERT_TRUE(stream.readLine(line, false));
    EXPECT_EQ(0u, line.getUsedSize());
    // The zero lies beyond the used size of 0, so the capacity is checked before that byte is
    // read.
    ASSERT_GE(line.getCapacity(), 1u);
    EXPECT_EQ(0, line.getData()[0]);
    EXPECT_FALSE(stream.readLine(line, false));

    MemoryStream blanks(bytesOf("  \r"));
    ASSERT_TRUE(blanks.readLine(line, true));
    EXPECT_EQ(0u, line.getUsedSize());
}

TEST(FStreamReadLine, ALastLineWithoutLineEndIsRead) {
    MemoryStream stream(bytesOf("tail"));
    Buffer line;
    ASSERT_TRUE(stream.readLine(line, false));
    EXPECT_STREQ("tail", reinterpret_cast<const char*>(line.getData()));
    EXPECT_EQ(4, stream.tell());
    EXPECT_FALSE(stream.readLine(line, false));
}

// The results count bytes, two for each character, and true adds a two-byte zero: 4 + 6 + 2 + 0 =
// 12. A null string counts as empty. The bytes match the characters in memory, with no byte order
// applied.
TEST(FStream, WriteString16WritesTheCharactersAsHeld) {
    MemoryStream stream;
    EXPECT_EQ(4, stream.writeString16(u"ab", false));
    EXPECT_EQ(6, stream.writeString16(u"cd", true));
    EXPECT_EQ(2, stream.writeString16(nullptr, true));
    EXPECT_EQ(0, stream.writeString16(u"", false));
    const char16 expected[] = {u'a', u'b', u'c', u'd', 0, 0};
    ASSERT_EQ(sizeof(expected), stream.bytes().size());
    EXPECT_EQ(0, std::memcmp(expected, stream.bytes().data(), sizeof(expected)));
}

// The counter

TEST(FStreamCounter, CountsWrittenBytesAndSeeks) {
    FStreamCounter counter;
    char bytes[10] = {};
    EXPECT_EQ(10, counter.writeRaw(bytes, 10));
    EXPECT_EQ(3, counter.seek(3, 0));
    // Writing inside the counted range moves the position from 3 to 5 but leaves the size at 10.
    EXPECT_EQ(2, counter.writeRaw(bytes, 2));
    EXPECT_EQ(5, counter.tell());
    EXPECT_EQ(10, counter.getSize());
    // The offset is taken off the end here, 10 - 4 = 6, whereas the memory stream above adds it.
    EXPECT_EQ(6, counter.seek(4, 2)) << "back from the end";
    EXPECT_EQ(0, counter.seek(-20, 1)) << "never before the start";
    // Unknown modes are refused and leave the position alone; the IBStream face takes them from
    // the start.
    EXPECT_EQ(-1, counter.seek(1, 5));
    EXPECT_EQ(0, counter.tell());
    EXPECT_EQ(30, counter.seek(30, 0));
    EXPECT_EQ(30, counter.getSize()) << "the size follows the position";
    EXPECT_EQ(0, counter.readRaw(bytes, 10));
}

TEST(FStreamCounter, MeasuresTypedWritesAndClones) {
    FStreamCounter counter;
    counter.writeInt32(7);
    counter.writeLengthPrefixed("abc");
    // Lets the stream measure a record before it is written: four bytes for the number plus the
    // prefixed text.
    EXPECT_EQ(4 + FStreamer::lengthPrefixedSize("abc"), counter.getSize());
    counter.setByteOrder(FStreamer::kLittleEndian);
    FStreamCounter* copy = counter.clone();
    EXPECT_EQ(counter.getSize(), copy->getSize());
    EXPECT_EQ(counter.tell(), copy->tell());
    EXPECT_EQ(FStreamer::kLittleEndian, copy->getByteOrder());
    // Rewinding a counter clears the size together with the position, which a seek back does not
    // do.
    copy->rewind();
    EXPECT_EQ(0, copy->getSize());
    EXPECT_EQ(0, copy->tell());
    copy->dropReference();
}

// The archive base

TEST(FArchive, ReportsAFailedMemoryStreamAndKeepsReportingIt) {
    uint8 block[100] = {};
    // The stream works on the caller's block, whose 100 bytes set the room it has.
    FMemoryStream stream(block, sizeof(block));
    TestArchive archive(stream, FArchive::kWriting);
    EXPECT_EQ(0, archive.getError());
    stream.seek(95, 0);
    // From 95 just five bytes are left. The write stores none of the ten and answers 0, not 5.
    EXPECT_EQ(0, stream.writeRaw(block, 10));
    EXPECT_EQ(FArchive::kStreamFailed, archive.getError());
    // Asked a second time, the error is still there, and its number is pinned to -99.
    EXPECT_EQ(-99, archive.getError());
    EXPECT_FALSE(archive.storeObject(nullptr, false)) << "no more writes after the failure";
}

// The read fails inside the test archive, which sets its own code; getError() must give that one.
// Versions are 0 while no object has been read.
TEST(FArchive, AnErrorOfItsOwnComesFirst) {
    FMemoryStream stream;
    TestArchive archive(stream, FArchive::kReading);
    EXPECT_EQ(nullptr, archive.readObject("CmObject")) << "nothing to read";
    EXPECT_EQ(TestArchive::kStreamError, archive.getError());
    EXPECT_EQ(0, archive.getVersion());
    EXPECT_EQ(0, archive.getClassVersion("CmObject"));
    CmObject object;
    EXPECT_FALSE(archive.addObjectReference(&object));
}

TEST(FArchive, WriteObjectStoresWithTracking) {
    MemoryStream stream;
    TestArchive archive(stream, FArchive::kWriting);
    CmObject object;
    ASSERT_TRUE(archive.writeObject(&object));
    ASSERT_TRUE(archive.writeObject(&object));
    MemoryStreamer written(stream.bytes());
    int32 tag = 0;
    written.readInt32(tag);
    EXPECT_EQ(TestArchive::kNewObject, tag);
    // Passes over the class name to reach the next tag. The returned text belongs to the caller
    // and is released with free.
    std::free(written.readLengthPrefixed());
    written.readInt32(tag);
    EXPECT_EQ(TestArchive::kReference, tag) << "the second time as a reference";
}

// The global function list

namespace {
std::vector<int> calls;
void first() {
    calls.push_back(1);
}
void third() {
    calls.push_back(3);
}
void second() {
    calls.push_back(2);
    // On its first call the log holds 1 and 2, so third is added. The size check keeps a later
    // call, with a longer log, from adding it again.
    if (calls.size() < 3)
        addGlobalFunction(&third);  // added while an earlier function runs
}
}  // namespace

// The child reports through stderr, since that is what EXPECT_EXIT matches and its changes to
// calls do not reach the parent. Adding first twice gives two calls, hence 1 2 1 3.
TEST(GlobalFunctions, AreCalledInOrderOncePerAddition) {
    // In a child process: the list has no removal, so what this test adds
    // stays for the run and would be called again by a repeated run.
    EXPECT_EXIT(
        {
            callGlobalFunctions();
            std::fprintf(stderr, "empty list: %zu calls\n", calls.size());
            addGlobalFunction(&first);
            addGlobalFunction(&second);
            addGlobalFunction(&first);
            callGlobalFunctions();
            std::fprintf(stderr, "calls:");
            for (int call : calls) std::fprintf(stderr, " %d", call);
            std::fprintf(stderr, ";\n");
            std::exit(0);
        },
        // third was added while second ran, before the last function: it runs
        // in the same pass.
        ::testing::ExitedWithCode(0), "empty list: 0 calls\ncalls: 1 2 1 3;");
}
