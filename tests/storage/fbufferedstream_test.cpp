/*
 * Checks two block caches over another stream: FBufferedStream, which reads and writes, and
 * FBlockStreamReader, which reads. A CountingStream below them lists the size of the reads and
 * writes that reach it, so a test can tell work done in the cache from work passed on. Several
 * tests keep the buffered stream in an inner scope, because its end brings the last changed block
 * to the target; only then are the target's bytes looked at. The round trip at the end of the
 * FBufferedStream tests joins both classes over one stream.
 */
#include "storage/fbufferedstream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "containers/cmbuffer.h"
#include "storage/fblockstreamreader.h"
#include "storage/ffilestream.h"
#include "storage/uprogresshook.h"
#include "support/countingstream.h"
#include "support/memorystream.h"
#include "support/temporaryfolder.h"

using namespace Kestrovan;
using KestrovanTest::CountingStream;
using KestrovanTest::MemoryStream;
using KestrovanTest::TemporaryFolder;

namespace {

// The term i / 251 keeps blocks apart. With i * 7 alone the bytes would repeat every 256, and a
// block read from the wrong multiple of 4096 would look right; with it byte 0 is 0 and byte 4096
// is 16.
std::vector<uint8> pattern(size_t count) {
    std::vector<uint8> bytes(count);
    for (size_t i = 0; i < count; i++) bytes[i] = static_cast<uint8>(i * 7 + i / 251);
    return bytes;
}

TEST(FBufferedStream, ReadsOneBlockPerUnderlyingReadWithTheBlockRoundedUp) {
    auto* source = new CountingStream(pattern(30000));
    {
        FBufferedStream buffered(source, 10240, false);
        // 10240 is rounded up to 12288, three times 4096.
        EXPECT_EQ(buffered.getBlockSize(), 12288);
        std::vector<uint8> seen;
        uint8 byte = 0;
        while (buffered.readRaw(&byte, 1) == 1) seen.push_back(byte);
        EXPECT_EQ(seen, pattern(30000));
        // Two full blocks leave 30000 - 2 * 12288 = 5424 bytes, and just that is asked for in the
        // third read. The call that finds the end adds no entry.
        EXPECT_EQ(source->reads, (std::vector<int64>{12288, 12288, 5424}));
        EXPECT_EQ(buffered.readRaw(&byte, 1), 0);
    }
    source->dropReference();
}

TEST(FBufferedStream, WritingIntoAFileLeavesExactlyTheBytesWritten) {
    TemporaryFolder folder;
    auto* file = new FFileStream(FFileStream::kModeReadWrite);
    file->setFile(std::fopen((folder / "ten.bin").c_str(), "wb+"));
    ASSERT_NE(file->getFile(), nullptr);
    {
        // The block is 4096 bytes and ten are written, so a cache that put out its whole block
        // would leave a longer file.
        FBufferedStream buffered(file, 4096, true);
        EXPECT_EQ(buffered.writeRaw("0123456789", 10), 10);
    }
    file->dropReference();
    EXPECT_EQ(folder.read("ten.bin"), "0123456789");
}

TEST(FBufferedStream, APartialWriteKeepsTheRestOfTheBlock) {
    auto* target = new CountingStream(KestrovanTest::bytesOf("abcdefghijklmnopqrst"));
    {
        FBufferedStream buffered(target, 4096, true);
        // The write covers bytes 3 to 7 of a block that also holds the other bytes of the target.
        // They have to be read into the cache first, or writing the block back would lose them.
        buffered.seek(3, FStreamer::kSeekSet);
        EXPECT_EQ(buffered.writeRaw("XXXXX", 5), 5);
        EXPECT_EQ(buffered.tell(), 8);
    }
    // No zero padding is left behind in a stream that cannot be cut.
    EXPECT_EQ(std::string(target->bytes().begin(), target->bytes().end()), "abcXXXXXijklmnopqrst");
    target->dropReference();
}

TEST(FBufferedStream, WholeBlocksAtABoundaryGoStraightToTheStream) {
    auto* target = new CountingStream;
    std::vector<uint8> two = pattern(8192);
    {
        FBufferedStream buffered(target, 4096, true);
        // The position is at a block boundary and 8192 is two blocks of 4096, so the bytes skip
        // the cache: one write reaches the target while the buffered stream is still alive.
        EXPECT_EQ(buffered.writeRaw(two.data(), 8192), 8192);
        EXPECT_EQ(target->writes, (std::vector<int64>{8192}));
        EXPECT_EQ(buffered.tell(), 8192);
    }
    EXPECT_EQ(target->bytes(), two);
    target->dropReference();
}

TEST(FBufferedStream, OnlyASeekIntoAnotherBlockWritesTheChangedCache) {
    auto* target = new CountingStream(pattern(10000));
    FBufferedStream buffered(target, 4096, true);
    buffered.writeRaw("ab", 2);
    // Position 100 is still in the first block, 0 to 4095, so the change stays in the cache.
    // Position 5000 is in the second block, and the cache has to be written before it can hold
    // that one.
    buffered.seek(100, FStreamer::kSeekSet);
    EXPECT_TRUE(target->writes.empty());
    buffered.seek(5000, FStreamer::kSeekSet);
    ASSERT_EQ(target->writes.size(), 1u);
    EXPECT_EQ(target->bytes()[0], 'a');
    EXPECT_EQ(target->bytes()[1], 'b');
    // The byte behind the two written ones is the target's own, which shows that the block was
    // filled before it was changed.
    EXPECT_EQ(target->bytes()[2], pattern(3)[2]);
    target->dropReference();
}

TEST(FBufferedStream, RefusesWritesWhenReadOnlyOrCancelled) {
    auto* target = new CountingStream(pattern(100));
    FBufferedStream readOnly(target, 4096, false);
    EXPECT_EQ(readOnly.writeRaw("x", 1), -1);

    FBufferedStream writable(target, 4096, true);
    UProgressHook hook;
    // The hook keeps a pointer to this variable, so setting it later switches cancellation off
    // without another call to the hook.
    int32 cancelled = 1;
    hook.setCancelFlag(&cancelled);
    writable.setProgressHook(&hook);
    char byte;
    // Refusal is -1 for writing and for reading. A read that answered 0 would look like the end of
    // the data.
    EXPECT_EQ(writable.writeRaw("x", 1), -1);
    EXPECT_EQ(writable.readRaw(&byte, 1), -1);
    cancelled = false;
    EXPECT_EQ(writable.readRaw(&byte, 1), 1);
    target->dropReference();
}

TEST(FBufferedStream, ANegativePositionReadsAndWritesNothing) {
    auto* target = new CountingStream(pattern(100));
    FBufferedStream buffered(target, 4096, true);
    buffered.seek(-10, FStreamer::kSeekSet);
    char bytes[4];
    // After the seek to -10 a read answers 0, as at the end, while a write answers -1, since its
    // bytes would have no place to go.
    EXPECT_EQ(buffered.readRaw(bytes, 4), 0);
    EXPECT_EQ(buffered.writeRaw("abcd", 4), -1);
    target->dropReference();
}

TEST(FBufferedStream, TakesItsCacheFromAndGivesItBackToThePool) {
    CmBufferPool pool;
    auto* target = new CountingStream(pattern(50));
    {
        FBufferedStream buffered(target, 1000, false, &pool);
        EXPECT_EQ(buffered.getBlockSize(), 1000);
        uint8 bytes[50];
        EXPECT_EQ(buffered.readRaw(bytes, 60), 50);
    }
    // The cache goes back when the buffered stream ends, so the spares are counted after its
    // scope. The pool is declared first and outlives it.
    EXPECT_EQ(pool.countSpares(), 1);
    target->dropReference();
}

// Written through a buffered stream in pieces, read back through a block
// reader in other pieces: the same bytes, and nothing after them.
TEST(FBufferedStream, BytesWrittenReadBackThroughTheBlockReaderAreIdentical) {
    const int32 block = 4096;
    // The sizes lie just below, on and just above one and two blocks, and one byte above three:
    // 12289 = 3 * 4096 + 1. The pieces run from single bytes to more than two blocks, so writes
    // start inside blocks as well as at their boundaries.
    const size_t sizes[] = {1, 4095, 4096, 4097, 8191, 8192, 8193, 12289};
    const int64 pieces[] = {1, 7, 4095, 4096, 4097, 9000};
    for (size_t size : sizes) {
        for (int64 piece : pieces) {
            SCOPED_TRACE(testing::Message() << "size " << size << " piece " << piece);
            std::vector<uint8> data = pattern(size);
            auto* target = new MemoryStream;
            {
                FBufferedStream buffered(target, block, true);
                for (size_t done = 0; done < size;) {
                    int64 n = std::min<int64>(piece, static_cast<int64>(size - done));
                    ASSERT_EQ(buffered.writeRaw(data.data() + done, n), n);
                    done += static_cast<size_t>(n);
                }
            }
            target->rewind();
            FBlockStreamReader reader(target, block);
            // The 100 spare bytes give room for anything that follows the data, such as padding up
            // to a block; it would then show in the comparison.
            std::vector<uint8> back(size + 100);
            size_t got = 0;
            // Pieces three bytes longer than the written ones make the reads meet the block
            // boundaries elsewhere. The limit keeps a read inside the buffer.
            for (int64 n;
                 (n = reader.readRaw(
                      back.data() + got,
                      std::min<int64>(piece + 3, static_cast<int64>(back.size() - got)))) > 0;)
                got += static_cast<size_t>(n);
            back.resize(got);
            EXPECT_EQ(back, data);
            target->dropReference();
        }
    }
}

TEST(FBlockStreamReader, ReadsOneBlockAndServesTheRestFromTheCache) {
    auto* source = new CountingStream(pattern(250));
    FBlockStreamReader reader(source, 100);
    uint8 first[30], second[30];
    EXPECT_EQ(reader.readRaw(first, 30), 30);
    EXPECT_EQ(reader.readRaw(second, 30), 30);
    // Both requests lie in the first 100 bytes, so the second one is served without a read of the
    // source.
    EXPECT_EQ(source->reads, (std::vector<int64>{100}));
    std::vector<uint8> expected = pattern(60);
    EXPECT_EQ(std::vector<uint8>(second, second + 30),
              std::vector<uint8>(expected.begin() + 30, expected.end()));
    EXPECT_EQ(reader.tell(), 60);
    source->dropReference();
}

TEST(FBlockStreamReader, ReadsLargeRequestsStraightIntoTheCallersBuffer) {
    auto* source = new CountingStream(pattern(250));
    FBlockStreamReader reader(source, 100);
    std::vector<uint8> all(300);
    EXPECT_EQ(reader.readRaw(all.data(), 300), 250);
    all.resize(250);
    EXPECT_EQ(all, pattern(250));
    // The list holds the sizes asked for, not those received: the third read gets the last 50
    // bytes and the fourth gets none, which ends the request at 250.
    EXPECT_EQ(source->reads, (std::vector<int64>{100, 100, 100, 100}));
    source->dropReference();
}

TEST(FBlockStreamReader, SeeksInsideTheCacheWithoutTheStreamAndRefusesFromTheEnd) {
    auto* source = new CountingStream(pattern(250));
    FBlockStreamReader reader(source, 100);
    uint8 byte;
    reader.readRaw(&byte, 1);
    EXPECT_EQ(reader.seek(50, FStreamer::kSeekSet), 50);
    EXPECT_EQ(reader.seek(-50, FStreamer::kSeekCurrent), 0);
    // Both seeks stay within the cached bytes 0 to 99, so the source still stands where the read
    // of the first block left it.
    EXPECT_EQ(source->tell(), 100);
    EXPECT_EQ(reader.seek(0, FStreamer::kSeekEnd), -1);
    EXPECT_EQ(reader.seek(-1, FStreamer::kSeekSet), -1);
    // The two refused seeks have not moved the position.
    EXPECT_EQ(reader.tell(), 0);
    // 180 is outside the cache, so the source moves there itself and not to the block start at
    // 100. The next read then caches the last 70 bytes, 180 to 249, which is why the flush below
    // ends at 250.
    EXPECT_EQ(reader.seek(180, FStreamer::kSeekSet), 180);
    EXPECT_EQ(source->tell(), 180);
    ASSERT_EQ(reader.readRaw(&byte, 1), 1);
    EXPECT_EQ(byte, pattern(181)[180]);
    // A flush skips what is cached and not yet read.
    reader.flush();
    EXPECT_EQ(reader.tell(), 250);
    EXPECT_EQ(reader.writeRaw("x", 1), 0);
    source->dropReference();
}

}  // namespace
