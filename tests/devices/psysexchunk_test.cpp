// The stored forms of SysEx chunks.
#include <gtest/gtest.h>

#include <vector>

#include "containers/fattributes.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "devices/psysexevent.h"
#include "support/testarchive.h"

using namespace Kestrovan;
using KestrovanTest::TestArchive;

namespace {

// Stores a PSysexChunk and loads it back in two forms: a binary stream with a size header, and
// attributes with numbered keys. The fixture fills one chunk with a six-byte message, and the
// tests either save it or build a stored form by hand. They then load that form and compare the
// bytes through this helper. Loads that must fail run on the filled chunk, so its unchanged size
// shows that nothing was lost or added.
std::vector<uint8> bytesOf(const PSysexChunk& chunk) {
    return std::vector<uint8>(chunk.getData(), chunk.getData() + chunk.getSize());
}

class PSysexChunkForms : public ::testing::Test {
protected:
    void SetUp() override {
        const uint8 message[] = {0xF0, 0x00, 0x21, 0x7A, 0x01, 0xF7};
        chunk->appendMessage(message, sizeof(message));
    }

    // The chunk's binary form in a fresh stream, at its start.
    void saveChunk() {
        TestArchive writer(stream, FArchive::kWriting);
        ASSERT_TRUE(chunk->save(writer));
        // Without this the reader would start behind the last written byte and find no sizes.
        stream.rewind();
    }

    Held<PSysexChunk> chunk{new PSysexChunk};
    FMemoryStream stream;
};

}  // namespace

TEST_F(PSysexChunkForms, BinaryFormIsSizeTwiceThenTheBytes) {
    saveChunk();
    // Two sizes of four bytes and six bytes of message: 4 + 4 + 6 = 14.
    ASSERT_EQ(stream.getSize(), 14);
    const uint8* data = static_cast<const uint8*>(stream.getData());
    // Both sizes are stored with the highest byte first, so 6 reads 0, 0, 0, 6.
    EXPECT_EQ(std::vector<uint8>(data, data + 8), (std::vector<uint8>{0, 0, 0, 6, 0, 0, 0, 6}));

    Held<PSysexChunk> loaded(new PSysexChunk);
    // The stray byte shows that a binary load replaces the contents; loading from attributes
    // appends instead.
    loaded->appendByte(0x99);
    TestArchive reader(stream, FArchive::kReading);
    ASSERT_TRUE(loaded->load(reader));
    EXPECT_EQ(bytesOf(*loaded), bytesOf(*chunk));
}

TEST_F(PSysexChunkForms, LoadFailsOnShortDataAndKeepsTheBytes) {
    // The size claims far more than the stream holds: refused before any
    // memory is taken for it.
    for (uint32 claimed : {0x7FFFFFF0u, 3u}) {
        FMemoryStream shortStream;
        shortStream.writeUInt32(claimed);
        shortStream.writeUInt32(claimed);
        // Two bytes follow the sizes, so the claim of 3 is short by just one.
        shortStream.writeRaw("\xF0\x01", 2);
        shortStream.rewind();
        TestArchive reader(shortStream, FArchive::kReading);
        EXPECT_FALSE(chunk->load(reader)) << claimed;
        EXPECT_EQ(chunk->getSize(), 6u);
    }

    FMemoryStream noSizes;
    // Four bytes hold the first size alone; the load fails at the second.
    noSizes.writeUInt32(1);
    noSizes.rewind();
    TestArchive sizeReader(noSizes, FArchive::kReading);
    EXPECT_FALSE(chunk->load(sizeReader));
}

TEST_F(PSysexChunkForms, AttributeFormRoundTrips) {
    Held<FAttributes> tree(new FAttributes);
    ASSERT_TRUE(chunk->saveAttributes(*tree));
    EXPECT_EQ(tree->getIntValue("ChunkSize0"), 6);
    // Stored without a copy.
    EXPECT_EQ(tree->getBinaryData("Chunk0"), chunk->getData());

    Held<PSysexChunk> loaded(new PSysexChunk);
    ASSERT_TRUE(loaded->loadAttributes(*tree));
    EXPECT_EQ(bytesOf(*loaded), bytesOf(*chunk));
}

TEST_F(PSysexChunkForms, AttributeCounterChoosesTheChunks) {
    Held<FAttributes> tree(new FAttributes);
    tree->setInt64("ChunkSize0", 2);
    tree->setBinary("Chunk0", "\xF0\x01", 2, true);
    tree->setInt64("ChunkSize1", 1);
    tree->setBinary("Chunk1", "\xF7", 1, true);

    // Without a counter: one chunk, appended to what the chunk holds.
    ASSERT_TRUE(chunk->loadAttributes(*tree));
    // 6 bytes from SetUp and 2 from "Chunk0"; "Chunk1" is not read.
    EXPECT_EQ(chunk->getSize(), 8u);

    Held<PSysexChunk> both(new PSysexChunk);
    // One more than the tree holds: the missing third chunk is passed over, and 2 + 1 bytes
    // arrive.
    tree->setInt64("ChunkCounter", 3);
    ASSERT_TRUE(both->loadAttributes(*tree));
    EXPECT_EQ(bytesOf(*both), (std::vector<uint8>{0xF0, 0x01, 0xF7}));

    Held<PSysexChunk> none(new PSysexChunk);
    // A counter of 0 differs from no counter: nothing is loaded, and that counts as success.
    tree->setInt64("ChunkCounter", 0);
    EXPECT_TRUE(none->loadAttributes(*tree));
    EXPECT_EQ(none->getSize(), 0u);
}

TEST_F(PSysexChunkForms, AttributeSizeBeyondItsBytesIsRefused) {
    Held<FAttributes> tree(new FAttributes);
    tree->setInt64("ChunkCounter", 2);
    tree->setInt64("ChunkSize0", 1);
    tree->setBinary("Chunk0", "\xF0", 1, true);
    tree->setInt64("ChunkSize1", 5);
    tree->setBinary("Chunk1", "\xF7", 1, true);
    EXPECT_FALSE(chunk->loadAttributes(*tree));
    // The first chunk was valid, yet it was not appended either: a load takes everything or
    // nothing.
    EXPECT_EQ(chunk->getSize(), 6u);

    // A negative size is refused as well and must not pass as a huge unsigned one.
    tree->setInt64("ChunkSize1", -1);
    EXPECT_FALSE(chunk->loadAttributes(*tree));
    EXPECT_EQ(chunk->getSize(), 6u);
}
