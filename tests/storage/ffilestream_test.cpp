/*
 * Checks a file stream that works either on a buffered stdio handle or on a bare descriptor, as a
 * bit of its mode decides. The fixture opens a stream over a file in a temporary folder, a test
 * drives it through reads, writes, seeks and cuts, and the folder then reads the file without
 * going through the stream. Behaviour that both ways share runs in a loop over two modes. A handle
 * may hold bytes back, so final contents are compared after dropReference has released the stream,
 * except where flushing itself is tested.
 */
#include "storage/ffilestream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "storage/fnfilesystem.h"
#include "storage/fnpath.h"
#include "storage/uprogresshook.h"
#include "support/recordingmonitor.h"
#include "support/temporaryfolder.h"

using namespace Kestrovan;
using KestrovanTest::RecordingMonitor;
using KestrovanTest::TemporaryFolder;

namespace {

// A hook whose value is kept, so that the stream's reports can be read.
class ValueHook : public UProgressHook {
public:
    void setValue(int32 v) override { value = v; }
    int32 getValue() const override { return value; }
    int32 value = 0;
};

class FFileStreamTest : public ::testing::Test {
protected:
    // A stream over a file of the folder, opened the way the file system
    // opens it: descriptor for mode bit 32, else a handle with the mode text.
    FFileStream* open(const std::string& name, int32 mode, const char* handleMode = "wb+") {
        // The caller gives the stream up with dropReference. A failed open is recorded as a test
        // failure, but the stream is returned all the same.
        auto* stream = new FFileStream(mode);
        std::string path = folder / name;
        if (mode & FFileStream::kModeDescriptor) {
            // Unlike "wb+", O_CREAT without O_TRUNC keeps old contents. In a loop over both modes
            // the descriptor pass therefore finds the file left by the handle pass, so what a test
            // writes must cover the older bytes for its final comparison to hold.
            stream->setDescriptor(::open(path.c_str(), O_RDWR | O_CREAT, 0666));
            EXPECT_GE(stream->getDescriptor(), 0);
        } else {
            stream->setFile(std::fopen(path.c_str(), handleMode));
            EXPECT_NE(stream->getFile(), nullptr);
        }
        return stream;
    }

    // The string is made at full length so the stream can write into it, then cut to what arrived.
    // An error (-1) and the end of the file (0) both come back as an empty string.
    std::string readBack(FFileStream* stream, int64 count) {
        std::string bytes(static_cast<size_t>(count), '\0');
        int64 n = stream->readRaw(bytes.data(), count);
        bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return bytes;
    }

    TemporaryFolder folder;
};

// Both ways of working, for the behaviours they share.
const int32 kModes[] = {FFileStream::kModeReadWrite,
                        FFileStream::kModeDescriptor | FFileStream::kModeReadWrite};

TEST_F(FFileStreamTest, WritesAfterReadsAndReadsAfterWritesAtTheRightPlace) {
    for (int32 mode : kModes) {
        SCOPED_TRACE(mode);
        FFileStream* stream = open("mixed.bin", mode);
        ASSERT_EQ(stream->writeRaw("abcdef", 6), 6);
        ASSERT_EQ(stream->seek(2, FStreamer::kSeekSet), 2);
        EXPECT_EQ(readBack(stream, 2), "cd");
        // The read ended at offset 4, so XY replaces "ef". C demands a reposition between reading
        // and writing on one stdio handle; the test makes none, which leaves that to the stream.
        ASSERT_EQ(stream->writeRaw("XY", 2), 2);
        EXPECT_EQ(stream->tell(), 6);
        ASSERT_EQ(stream->seek(-3, FStreamer::kSeekCurrent), 3);
        ASSERT_EQ(stream->writeRaw("Q", 1), 1);
        // Q replaced "d" at offset 3, so reading goes on at 4. Ten bytes are asked for and two are
        // left, so this is a short read as well.
        EXPECT_EQ(readBack(stream, 10), "XY");
        stream->rewind();
        EXPECT_EQ(readBack(stream, 10), "abcQXY");
        stream->dropReference();
        EXPECT_EQ(folder.read("mixed.bin"), "abcQXY");
    }
}

TEST_F(FFileStreamTest, SizeQueriesAndCutsLeaveThePositionWhereItWas) {
    for (int32 mode : kModes) {
        SCOPED_TRACE(mode);
        FFileStream* stream = open("sized.bin", mode);
        stream->writeRaw("0123456789", 10);
        stream->seek(7, FStreamer::kSeekSet);
        EXPECT_EQ(stream->getSize(), 10);
        EXPECT_EQ(stream->tell(), 7);
        // The position stays at 7 although the file now ends at 4; a cut must not pull it back.
        EXPECT_TRUE(stream->setSize(4));
        EXPECT_EQ(stream->getSize(), 4);
        EXPECT_EQ(stream->tell(), 7);
        EXPECT_TRUE(stream->setSize(6));
        EXPECT_EQ(stream->getSize(), 6);
        stream->dropReference();
        // Growing from 4 to 6 fills the gap with zero bytes. The explicit length 6 is needed
        // because a string built from the literal alone would stop at the first zero.
        EXPECT_EQ(folder.read("sized.bin"), std::string("0123\0\0", 6));
    }
}

TEST_F(FFileStreamTest, CutKeepsBytesTheHandleStillHeldBack) {
    FFileStream* stream = open("buffered.bin", FFileStream::kModeReadWrite);
    stream->writeRaw("abcdef", 6);
    // The six bytes may still sit in the stdio buffer here. If the file were cut before they were
    // written out, closing would flush them afterwards and bring back "abcdef".
    EXPECT_TRUE(stream->setSize(3));
    stream->dropReference();
    EXPECT_EQ(folder.read("buffered.bin"), "abc");
}

TEST_F(FFileStreamTest, EndOfFileInBothModes) {
    for (int32 mode : kModes) {
        SCOPED_TRACE(mode);
        FFileStream* stream = open("end.bin", mode);
        stream->writeRaw("ab", 2);
        stream->rewind();
        char buffer[4];
        stream->readRaw(buffer, 2);
        // After exactly two bytes are read, only the descriptor stream is expected to know it is
        // at the end. Stdio sets its end flag when a read comes up short, so the handle is asked
        // after the next read.
        if (mode & FFileStream::kModeDescriptor) {
            EXPECT_TRUE(stream->isEndOfFile());
        }
        EXPECT_EQ(stream->readRaw(buffer, 4), 0);
        EXPECT_TRUE(stream->isEndOfFile());
        stream->dropReference();
    }
}

TEST_F(FFileStreamTest, FlushToDiskWritesOutWhatTheHandleHeldBack) {
    for (int32 mode : kModes) {
        SCOPED_TRACE(mode);
        FFileStream* stream = open("synced.bin", mode);
        stream->writeRaw("abc", 3);
        EXPECT_TRUE(stream->flushToDisk());
        // The stream is still open, so these bytes arrived through the flush and not through
        // closing.
        EXPECT_EQ(folder.read("synced.bin"), "abc");
        stream->dropReference();
    }
    FFileStream closed(FFileStream::kModeReadWrite);
    EXPECT_FALSE(closed.flushToDisk());
}

TEST_F(FFileStreamTest, FlushToDiskReportsAWriteErrorTheHandleHeldBack) {
    FFileStream* stream = open("refused.bin", FFileStream::kModeReadWrite);
    // Success here only means that stdio took the bytes into its buffer; the error can appear no
    // earlier than the flush.
    ASSERT_EQ(stream->writeRaw("abc", 3), 3);
    // The handle's descriptor now stands for a file that cannot be written:
    // the held-back bytes fail on the way out, though the file itself could
    // still be synced.
    int readOnly = ::open((folder / "refused.bin").c_str(), O_RDONLY);
    // dup2 changes the file beneath the handle without stdio noticing, and the duplicate stays
    // open when readOnly is closed.
    ASSERT_GE(dup2(readOnly, fileno(stream->getFile())), 0);
    ::close(readOnly);
    EXPECT_FALSE(stream->flushToDisk());
    stream->dropReference();
}

TEST_F(FFileStreamTest, DescriptorWritesPreallocateInEightMebibyteSteps) {
    FFileStream* stream =
        open("large.bin", FFileStream::kModeDescriptor | FFileStream::kModeReadWrite);
    std::vector<char> piece(64 * 1024, 'x');
    for (int i = 0; i < 9 * 16; i++)
        ASSERT_EQ(stream->writeRaw(piece.data(), static_cast<int64>(piece.size())), 65536);
    // 144 pieces of 64 KiB make 9 MiB. One step of 8 MiB is too little, so a second must have been
    // reserved.
    EXPECT_EQ(stream->getPreallocated(), 2 * FFileStream::kPreallocationStep);
    // Preallocated space is no content: the file is as long as what was written.
    EXPECT_EQ(stream->getSize(), 9 * 1024 * 1024);
    stream->dropReference();
}

TEST_F(FFileStreamTest, HookFollowsTransfersAndSeeks) {
    ValueHook hook;
    FFileStream* stream = open("hooked.bin", FFileStream::kModeReadWrite);
    stream->setProgressHook(&hook);
    stream->writeRaw("abcdef", 6);
    EXPECT_EQ(hook.value, 6);
    stream->seek(2, FStreamer::kSeekSet);
    EXPECT_EQ(hook.value, 2);
    stream->seek(3, FStreamer::kSeekCurrent);
    EXPECT_EQ(hook.value, 5);
    stream->seek(0, FStreamer::kSeekEnd);
    // A seek from the end is not reported: the stream now stands at 6, while the hook keeps the 5
    // it was last told.
    EXPECT_EQ(hook.value, 5);
    stream->rewind();
    EXPECT_EQ(hook.value, 0);
    stream->dropReference();
}

TEST_F(FFileStreamTest, CancelledHookStopsReadsAndWritesWithoutMoving) {
    for (int32 mode : kModes) {
        SCOPED_TRACE(mode);
        ValueHook hook;
        int32 cancelled = 0;
        hook.setCancelFlag(&cancelled);
        FFileStream* stream = open("cancel.bin", mode);
        stream->setProgressHook(&hook);
        stream->writeRaw("abcd", 4);
        stream->seek(1, FStreamer::kSeekSet);
        // The hook holds a pointer to this variable, so the change counts from the next transfer
        // on without another call.
        cancelled = 1;
        char buffer[4];
        EXPECT_EQ(stream->readRaw(buffer, 2), -1);
        EXPECT_EQ(stream->writeRaw("zz", 2), -1);
        int32 count = 99;
        EXPECT_EQ(stream->read(buffer, 2, &count), kResultFalse);
        // The 99 is a marker: a cancelled read must leave the caller's count alone, not set it to
        // 0.
        EXPECT_EQ(count, 99);
        EXPECT_EQ(stream->tell(), 1);
        stream->dropReference();
        EXPECT_EQ(folder.read("cancel.bin"), "abcd");
    }
}

TEST_F(FFileStreamTest, StreamWithoutFileTransfersNothing) {
    FFileStream stream(FFileStream::kModeReadWrite);
    char buffer[4];
    EXPECT_EQ(stream.readRaw(buffer, 4), 0);
    EXPECT_EQ(stream.writeRaw("ab", 2), 0);
    EXPECT_EQ(stream.seek(0, FStreamer::kSeekSet), -1);
    EXPECT_EQ(stream.tell(), -1);
    EXPECT_EQ(stream.getSize(), 0);
    EXPECT_FALSE(stream.setSize(0));
    EXPECT_TRUE(stream.isEndOfFile());
    EXPECT_EQ(stream.clone(), nullptr);
    // A negative count is an error even without a file, whereas the valid count above gives 0, as
    // at the end of a file.
    EXPECT_EQ(stream.readRaw(buffer, -1), -1);
}

TEST_F(FFileStreamTest, CloneHasAHandleAndPositionOfItsOwn) {
    for (int32 mode : kModes) {
        SCOPED_TRACE(mode);
        FFileStream* stream = open("cloned.bin", mode);
        stream->writeRaw("abcdef", 6);
        stream->seek(2, FStreamer::kSeekSet);
        FFileStream* copy = stream->clone();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->getMode(), mode);
        // The copy starts at the original's offset 2 and then moves alone: it goes to 5 while the
        // original stays at 2. Descriptors duplicated with dup share one offset and would fail
        // here.
        EXPECT_EQ(readBack(copy, 3), "cde");
        EXPECT_EQ(stream->tell(), 2);
        EXPECT_EQ(readBack(stream, 1), "c");
        copy->dropReference();
        // The original is still open after the copy closed its own handle.
        EXPECT_EQ(readBack(stream, 1), "d");
        stream->dropReference();
    }
}

TEST_F(FFileStreamTest, OnlyStreamsThatMayWriteAnnounceTheirFileAtTheEnd) {
    RecordingMonitor monitor;
    FNPath* path = new FNPath(FPath::kFile);
    ASSERT_TRUE(path->setFromPosixPath((folder / "told.bin").c_str()));
    struct Case {
        int32 mode;
        const char* handleMode;
        size_t changes;
    } cases[] = {{0, "wb", 0},
                 {FFileStream::kModeReadWrite, "wb+", 1},
                 {FFileStream::kModeReadWriteToo, "rb+", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        monitor.changes().clear();
        FFileStream* stream = open("told.bin", c.mode, c.handleMode);
        stream->setPath(path);
        // Releasing the stream is what triggers the announcement. The path is used again in the
        // next pass, so the test keeps its own reference until after the loop.
        stream->dropReference();
        ASSERT_EQ(monitor.changes().size(), c.changes);
        if (c.changes) {
            EXPECT_EQ(monitor.changes()[0].kind, FNFileSystem::kChangeWritten);
            EXPECT_EQ(monitor.changes()[0].path, folder / "told.bin");
        }
    }
    path->dropReference();
}

}  // namespace
