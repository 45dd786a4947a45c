/*
 * Checks FMemoryStream, a stream over one block of memory that it either owns and grows or borrows
 * from a caller, and FBufferStream, which works on a Buffer. The early tests fix growth,
 * positions, copies and the stored forms. The later ones hold the typed and array operations,
 * which may write straight into the block, against the raw operations: both must leave the same
 * bytes, size, capacity, position and failure state. For that comparison streamFor() builds two
 * streams alike and seen() captures what each shows. The test classes MemoryStream, TestArchive
 * and TestAttributes stand on the other side of the transfers.
 */
#include "containers/fmemorystream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/classfactory.h"
#include "base/fbuffer.h"
#include "storage/fbufferstream.h"
#include "support/memorystream.h"
#include "support/testarchive.h"
#include "support/testattributes.h"

using namespace Kestrovan;
using KestrovanTest::bytesOf;
using KestrovanTest::MemoryStream;
using KestrovanTest::TestArchive;
using KestrovanTest::TestAttributes;

namespace {

std::vector<uint8> contents(const FMemoryStream& stream) {
    // A stream may report a size while its block is null, as one over a null caller's block can,
    // so the pointer decides and not the size.
    const uint8* data = stream.getData();
    return data ? std::vector<uint8>(data, data + stream.getSize()) : std::vector<uint8>();
}

void write(FMemoryStream& stream, const std::string& text) {
    stream.writeRaw(text.data(), static_cast<int64>(text.size()));
}

}  // namespace

// Growth and the caller's block

TEST(FMemoryStream, GrowsInStepsOf4096) {
    FMemoryStream stream;
    EXPECT_EQ(nullptr, stream.getData());
    uint8 bytes[4096] = {};
    EXPECT_EQ(1, stream.writeRaw(bytes, 1));
    EXPECT_EQ(4096, stream.getCapacity());
    EXPECT_EQ(1, stream.getSize());
    // One byte is already stored, so 4096 more make 4097, one beyond the first step, and the
    // capacity goes to 2 * 4096.
    EXPECT_EQ(4096, stream.writeRaw(bytes, 4096));
    EXPECT_EQ(8192, stream.getCapacity());
    EXPECT_EQ(4097, stream.getSize());
    EXPECT_TRUE(stream.isValid());
}

TEST(FMemoryStream, SetSizeNeverShrinksTheBlockButTrimCapacityDoes) {
    FMemoryStream stream;
    // 8000 rounds up to 8192. The smaller size afterwards changes only the size, which avoids a
    // new allocation; trimCapacity() is what cuts the block to the exact 5000.
    ASSERT_TRUE(stream.setSize(8000));
    ASSERT_TRUE(stream.setSize(5000));
    EXPECT_EQ(8192, stream.getCapacity());
    EXPECT_EQ(5000, stream.getSize());
    ASSERT_TRUE(stream.trimCapacity());
    EXPECT_EQ(5000, stream.getCapacity());
    // Zero is the exception to keeping the block: it is given up, so pointers from getData() taken
    // earlier are no longer usable.
    EXPECT_TRUE(stream.setSize(0));
    EXPECT_EQ(nullptr, stream.getData());
    EXPECT_EQ(0, stream.getCapacity());
    EXPECT_TRUE(stream.trimCapacity()) << "an empty owned stream";
}

TEST(FMemoryStream, NeverGrowsACallersBlock) {
    uint8 block[100];
    std::memset(block, 'x', sizeof(block));
    FMemoryStream stream(block, sizeof(block));
    EXPECT_EQ(100, stream.getSize());
    EXPECT_FALSE(stream.ownsBlock());
    stream.seek(95, 0);
    EXPECT_EQ(5, stream.writeRaw("hello", 5)) << "fits exactly";
    EXPECT_EQ(0, std::memcmp(block + 95, "hello", 5));
    EXPECT_TRUE(stream.isValid());

    stream.seek(95, 0);
    // Ten bytes at 95 would need 105. The write is refused as a whole instead of storing the five
    // that fit, and the stream turns invalid. From then on even a single byte is refused, so a
    // caller may check isValid() once after a series of writes.
    EXPECT_EQ(0, stream.writeRaw("0123456789", 10));
    EXPECT_FALSE(stream.isValid());
    EXPECT_EQ(0, std::memcmp(block + 95, "hello", 5)) << "nothing stored";
    EXPECT_EQ(0, stream.writeRaw("a", 1)) << "failed for good";
    EXPECT_EQ(block, stream.getData());
    EXPECT_FALSE(stream.trimCapacity());
}

TEST(FMemoryStream, ResizingACallersBlockFailsAndKeepsTheSize) {
    uint8 block[100] = {};
    FMemoryStream stream(block, sizeof(block));
    // The block is 100 bytes, which is not a multiple of 4096, so even a smaller size is refused
    // and the stream fails.
    EXPECT_FALSE(stream.setSize(50));
    EXPECT_FALSE(stream.isValid());
    EXPECT_EQ(100, stream.getSize());

    // A block of whole steps may change its size within itself.
    std::vector<uint8> page(4096);
    FMemoryStream paged(page.data(), 4096);
    EXPECT_TRUE(paged.setSize(50));
    EXPECT_EQ(50, paged.getSize());
    EXPECT_TRUE(paged.isValid());
    // The memory belongs to the vector, so the stream may only drop its pointer; freeing it would
    // release the block twice.
    EXPECT_TRUE(paged.setSize(0));
    EXPECT_EQ(nullptr, paged.getData()) << "forgotten, not freed";
}

// Positions

TEST(FMemoryStream, SeeksAsTheModesSay) {
    FMemoryStream stream;
    stream.setSize(100);
    struct Case {
        int64 offset;
        int32 mode;
        int64 expected;
    } cases[] = {
        {10, 2, 100}, {-10, 2, 90}, {5, 1, 95}, {-5, 0, -5}, {-3, 1, -8}, {7, 9, -8}, {200, 0, 200},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, stream.seek(c.offset, c.mode)) << c.offset << " mode " << c.mode;
}

TEST(FMemoryStream, ReadsNothingOutsideTheData) {
    FMemoryStream stream;
    write(stream, "abcdef");
    char buffer[8] = {};
    stream.seek(-5, 0);
    EXPECT_EQ(0, stream.readRaw(buffer, 3));
    // A read before the start does not move the position, whereas the read past the end further
    // down pulls it back to the end at 6.
    EXPECT_EQ(-5, stream.tell());
    EXPECT_EQ(0, stream.writeRaw("x", 1)) << "no write before the start";
    EXPECT_EQ(6, stream.getSize());

    stream.seek(50, 0);
    EXPECT_EQ(0, stream.readRaw(buffer, 3));
    EXPECT_EQ(6, stream.tell()) << "moved back to the end";

    stream.seek(4, 0);
    // Two bytes remain from position 4 of 6, so a request for 8 is answered with those two. The
    // caller has to look at the returned count.
    EXPECT_EQ(2, stream.readRaw(buffer, 8));
    EXPECT_EQ(0, std::memcmp(buffer, "ef", 2));
    EXPECT_EQ(0, stream.readRaw(buffer, -1));
}

TEST(FMemoryStream, WritesBeyondTheEndAfterASeek) {
    FMemoryStream stream;
    write(stream, "ab");
    // Seeking past the end changes no size. The write does: it ends at 5002, which takes two steps
    // of 4096, and the old bytes at the start survive the growth.
    stream.seek(5000, 0);
    EXPECT_EQ(2, stream.writeRaw("yz", 2));
    EXPECT_EQ(5002, stream.getSize());
    EXPECT_EQ(8192, stream.getCapacity());
    EXPECT_EQ(0, std::memcmp(stream.getData(), "ab", 2));
    EXPECT_EQ(0, std::memcmp(stream.getData() + 5000, "yz", 2));
}

TEST(FMemoryStream, TruncatesAtThePosition) {
    FMemoryStream stream;
    write(stream, "abcdef");
    stream.seek(3, 0);
    ASSERT_TRUE(stream.truncateAtPosition());
    EXPECT_EQ(bytesOf("abc"), contents(stream));
    // Unlike setSize(), truncating also cuts the block to the exact size.
    EXPECT_EQ(3, stream.getCapacity());
    stream.seek(10, 0);
    EXPECT_FALSE(stream.truncateAtPosition()) << "beyond the data";
    EXPECT_EQ(3, stream.getSize());
}

// Copies

TEST(FMemoryStream, CopiesStartEmptyAndOwnedAtTheEndOfTheData) {
    uint8 block[3] = {'a', 'b', 'c'};
    FMemoryStream original(block, sizeof(block));
    original.setByteOrder(FStreamer::kLittleEndian);
    // The original borrows its block, but the clone gets memory of its own, so it stays usable
    // after the caller's block is gone. Its position is at the end, so it must be rewound before
    // reading.
    FMemoryStream* copy = original.clone();
    EXPECT_EQ(3, copy->tell());
    EXPECT_EQ(3, copy->getSize());
    EXPECT_TRUE(copy->ownsBlock());
    EXPECT_NE(block, copy->getData());
    EXPECT_EQ(FStreamer::kLittleEndian, copy->getByteOrder());

    FMemoryStream assigned;
    write(assigned, "old contents");
    assigned = *copy;
    EXPECT_EQ(bytesOf("abc"), contents(assigned));
    EXPECT_EQ(3, assigned.tell());
    // Assigning a stream to itself must not discard the block before it has been copied.
    assigned = assigned;
    EXPECT_EQ(bytesOf("abc"), contents(assigned));
    copy->dropReference();
}

TEST(FMemoryStream, TakeOverMovesTheBlock) {
    FMemoryStream giver;
    write(giver, "abc");
    giver.setByteOrder(FStreamer::kLittleEndian);
    // The address is kept to show that the block itself changes hands and no bytes are copied. The
    // giver is left as an empty stream that owns its (absent) block and so can be used again.
    const uint8* block = giver.getData();
    FMemoryStream taker;
    write(taker, "xyz");
    taker.takeOver(giver);
    EXPECT_EQ(block, taker.getData());
    EXPECT_EQ(3, taker.tell());
    EXPECT_EQ(FStreamer::kLittleEndian, taker.getByteOrder());
    EXPECT_EQ(nullptr, giver.getData());
    EXPECT_EQ(0, giver.getSize());
    EXPECT_TRUE(giver.ownsBlock());
    taker.takeOver(taker);
    EXPECT_EQ(block, taker.getData());
}

TEST(FMemoryStream, CopyFromAnotherMemoryStreamCopiesInOnePiece) {
    FMemoryStream source;
    write(source, "0123456789");
    source.seek(2, 0);
    FMemoryStream target;
    write(target, "abcdefgh");
    target.seek(3, 0);
    // The source gives "2345" from position 2, and the target places it at 3, right behind "abc".
    // The target ends where the copy ends at 7, so its old "h" at position 7 is dropped as well.
    ASSERT_TRUE(target.copyFrom(&source, 4));
    EXPECT_EQ(bytesOf("abc2345"), contents(target)) << "cut at the end of the copy";
    EXPECT_EQ(6, source.tell());

    // The source stands at 6 of 10. Asking for more than is left answers false, yet the remaining
    // bytes are consumed.
    EXPECT_FALSE(target.copyFrom(&source, 10)) << "only 4 bytes left";
    EXPECT_EQ(10, source.tell());

    // Any other stream goes through the block copy.
    MemoryStream other(bytesOf("xyz"));
    FMemoryStream fromOther;
    EXPECT_TRUE(fromOther.copyFrom(&other, 3));
    EXPECT_EQ(bytesOf("xyz"), contents(fromOther));
}

TEST(FMemoryStream, CopyToWritesTheWholeDataFromTheStart) {
    FMemoryStream source;
    write(source, "hello");
    MemoryStream target;
    // The source stands at its end after writing, so the copy cannot depend on the current
    // position. It leaves the source at 0.
    ASSERT_TRUE(source.copyTo(&target));
    EXPECT_EQ(bytesOf("hello"), target.bytes());
    EXPECT_EQ(0, source.tell());
    MemoryStream full;
    // The target takes only 3 of the 5 bytes, and a short write must show as false.
    full.setWriteLimit(3);
    EXPECT_FALSE(source.copyTo(&full));
}

// Persistence

TEST(FMemoryStream, SavesACountAndTheBytes) {
    FMemoryStream stream;
    write(stream, "abc");
    MemoryStream out;
    TestArchive archive(out, FArchive::kWriting);
    ASSERT_TRUE(stream.save(archive));
    // The count is four bytes, highest first. An empty stream still writes its count, so a reader
    // finds the record complete.
    EXPECT_EQ(std::vector<uint8>({0, 0, 0, 3, 'a', 'b', 'c'}), out.bytes());

    FMemoryStream empty;
    MemoryStream none;
    TestArchive emptyArchive(none, FArchive::kWriting);
    ASSERT_TRUE(empty.save(emptyArchive));
    EXPECT_EQ(std::vector<uint8>({0, 0, 0, 0}), none.bytes());
}

TEST(FMemoryStream, LoadsWhatItSaved) {
    // The "!" behind the record must stay unread: 4 bytes of count and 3 of data leave the
    // archive's stream at 7, ready for the next object.
    MemoryStream in(std::vector<uint8>({0, 0, 0, 3, 'a', 'b', 'c', '!'}));
    TestArchive archive(in, FArchive::kReading);
    FMemoryStream stream;
    write(stream, "previous contents");
    ASSERT_TRUE(stream.load(archive));
    EXPECT_EQ(bytesOf("abc"), contents(stream));
    EXPECT_EQ(0, stream.tell());
    EXPECT_EQ(7, in.tell()) << "the archive's stream stands after the record";
}

TEST(FMemoryStream, LoadingACountOfZeroKeepsTheBytes) {
    MemoryStream in(std::vector<uint8>({0, 0, 0, 0}));
    TestArchive archive(in, FArchive::kReading);
    FMemoryStream stream;
    write(stream, "kept");
    // A count of zero does not empty the stream, so saving an empty stream and loading it into a
    // filled one does not give an empty one. Callers that need that must clear the target first.
    ASSERT_TRUE(stream.load(archive));
    EXPECT_EQ(bytesOf("kept"), contents(stream));
}

TEST(FMemoryStream, LoadRefusesBadCounts) {
    const std::vector<uint8> records[] = {
        {0xFF, 0xFF, 0xFF, 0xFE, 'a', 'b'},  // negative
        {0, 0, 0, 9, 'a', 'b', 'c'},         // more than is left
        {0x7F, 0xFF, 0xFF, 0xFF},            // far more than is left
        {0, 0},                              // no count
    };
    // The count is checked against the bytes left before the old contents are touched. So even
    // 0x7FFFFFFF, about 2 GB, leaves "kept" in place and the stream valid, and a damaged record
    // costs nothing but the answer false.
    for (const std::vector<uint8>& record : records) {
        MemoryStream in(record);
        TestArchive archive(in, FArchive::kReading);
        FMemoryStream stream;
        write(stream, "kept");
        EXPECT_FALSE(stream.load(archive)) << record.size();
        EXPECT_EQ(bytesOf("kept"), contents(stream)) << "nothing lost";
        EXPECT_TRUE(stream.isValid());
    }
}

TEST(FMemoryStream, LoadFromAnotherMemoryStream) {
    FMemoryStream in;
    in.writeInt32(2);
    write(in, "xy");
    in.rewind();
    TestArchive archive(in, FArchive::kReading);
    FMemoryStream stream;
    ASSERT_TRUE(stream.load(archive));
    EXPECT_EQ(bytesOf("xy"), contents(stream));
    EXPECT_EQ(6, in.tell());
}

TEST(FMemoryStream, SavesItsOwnBlockAsTheDataAttribute) {
    FMemoryStream stream;
    write(stream, "abc");
    TestAttributes attributes;
    ASSERT_TRUE(stream.saveAttributes(attributes));
    // The attribute refers to the stream's own block, so the stream must stay alive and unchanged
    // while the attributes are in use.
    EXPECT_TRUE(attributes.binaryIsBorrowed("Data")) << "no copy is made";
    EXPECT_EQ(bytesOf("abc"), attributes.binaryAt("Data"));

    FMemoryStream loaded;
    ASSERT_TRUE(loaded.loadAttributes(attributes));
    EXPECT_EQ(bytesOf("abc"), contents(loaded));
    EXPECT_EQ(0, loaded.tell());
}

TEST(FMemoryStream, LoadingAttributesWithoutDataEmptiesTheStream) {
    TestAttributes attributes;
    FMemoryStream stream;
    write(stream, "gone");
    // A missing "Data" value counts as empty data and clears the stream, unlike a count of zero in
    // the binary form, which keeps the old bytes.
    ASSERT_TRUE(stream.loadAttributes(attributes));
    EXPECT_EQ(0, stream.getSize());
    EXPECT_EQ(nullptr, stream.getData());
}

TEST(FMemoryStream, LoadsTheAttributeFormUnderAnyKey) {
    TestAttributes attributes;
    attributes.setBinary("Picture", "pixels", 6, true);
    FMemoryStream stream;
    ASSERT_TRUE(stream.loadFromAttributes(attributes, "Picture"));
    EXPECT_EQ(bytesOf("pixels"), contents(stream));

    uint8 block[4] = {};
    // Six bytes have to go into a borrowed block of four, which a stream must not replace.
    FMemoryStream small(block, sizeof(block));
    EXPECT_FALSE(small.loadFromAttributes(attributes, "Picture")) << "a block that cannot grow";
}

// The class registry and interfaces

TEST(FMemoryStream, IsCreatedByNameAndByItsInterfaceID) {
    FObject* byName = ClassFactory::instance()->createByName("FMemoryStream");
    ASSERT_NE(nullptr, byName);
    EXPECT_TRUE(byName->isOfClass("FStream", true));
    byName->dropReference();

    FObject* byID = ClassFactory::instance()->createByCID(IMemoryStream::iid.bytes());
    ASSERT_NE(nullptr, byID);
    // Each successful queryInterface() adds a reference of its own. After both are given back the
    // count is 1 again, the reference that the factory handed out.
    IMemoryStream* face = queryInterface<IMemoryStream>(byID);
    ASSERT_NE(nullptr, face);
    IBStream* stream = queryInterface<IBStream>(face);
    ASSERT_NE(nullptr, stream);
    // The cast goes through the class itself, since the interface may sit at another address
    // within the object than its FObject part.
    EXPECT_EQ(static_cast<IBStream*>(static_cast<FMemoryStream*>(byID)), stream);
    stream->dropReference();
    face->dropReference();
    EXPECT_EQ(1, byID->getReferenceCount());
    byID->dropReference();
}

// FBufferStream

// Typed values go straight into the block while they fit; every edge that
// the raw operations handle gives the same result and the same stream.
TEST(FMemoryStream, TypedValuesInTheBlockActAsRawOnes) {
    FMemoryStream grown;
    for (int32 i = 0; i < 2000; i++) ASSERT_TRUE(grown.writeInt32(i));
    EXPECT_EQ(8000, grown.getSize());
    EXPECT_EQ(8192, grown.getCapacity());
    // The last value is 1999, or 0x07CF, and value 1999 starts at byte 1999 * 4 = 7996.
    EXPECT_EQ((std::vector<uint8>{0, 0, 0x07, 0xCF}),
              std::vector<uint8>(grown.getData() + 7996, grown.getData() + 8000));
    grown.seek(4, FStreamer::kSeekSet);
    ASSERT_TRUE(grown.writeInt16(-2));
    EXPECT_EQ(8000, grown.getSize());
    grown.setByteOrder(FStreamer::kLittleEndian);
    grown.seek(7996, FStreamer::kSeekSet);
    int32 last = 0;
    EXPECT_TRUE(grown.readInt32(last));
    // The bytes 00 00 07 CF are read lowest first after the change of order, which gives
    // 0xCF070000. The byte order affects only how values are read or written from now on, never
    // bytes already stored.
    EXPECT_EQ(int32(0xCF070000), last);
    // At the end, past it and before the start: nothing read, 0.
    double none = 1;
    EXPECT_FALSE(grown.readDouble(none));
    EXPECT_EQ(0, none);
    grown.seek(-4, FStreamer::kSeekSet);
    int64 wide = 1;
    EXPECT_FALSE(grown.readInt64(wide));
    EXPECT_EQ(0, wide);
    EXPECT_FALSE(grown.writeInt32(1));
    EXPECT_EQ(8000, grown.getSize());

    // A caller's block: filled, then the write that does not fit fails.
    uint8 block[6] = {};
    FMemoryStream fixed(block, sizeof(block));
    EXPECT_TRUE(fixed.writeInt32(0x01020304));
    // Two of the six bytes are left, and none of the four is stored. The int16 below would fit by
    // size but is refused because the stream has failed.
    EXPECT_FALSE(fixed.writeInt32(0x05060708));
    EXPECT_FALSE(fixed.isValid());
    EXPECT_FALSE(fixed.writeInt16(1));
    EXPECT_EQ((std::vector<uint8>{1, 2, 3, 4, 0, 0}), std::vector<uint8>(block, block + 6));
    // A four-byte read that finds fewer bytes fails and yields 0.
    fixed.seek(4, FStreamer::kSeekSet);
    int32 partial = 9;
    EXPECT_FALSE(fixed.readInt32(partial));
    EXPECT_EQ(0, partial);

    // A copy (little-endian like its source) writes into its own block.
    FMemoryStream copy(grown);
    // A copy stands at the end of its data, so it is rewound to overwrite the first value instead
    // of appending.
    copy.rewind();
    EXPECT_TRUE(copy.writeInt32(7));
    EXPECT_EQ(0, grown.getData()[3]);
    EXPECT_EQ(7, copy.getData()[0]);
}

// A subclass that overrides the raw operations sees every typed value.
TEST(FMemoryStream, SubclassesOverridingRawWritesSeeTypedValues) {
    // Writing straight into the block would bypass these overrides. The shortcut must therefore be
    // limited to streams whose raw operations are the built-in ones, and the counts show one raw
    // call for each typed value.
    class Counting : public FMemoryStream {
    public:
        int64 writeRaw(const void* buffer, int64 count) override {
            writes++;
            return FMemoryStream::writeRaw(buffer, count);
        }
        int64 readRaw(void* buffer, int64 count) override {
            reads++;
            return FMemoryStream::readRaw(buffer, count);
        }
        int32 writes = 0;
        int32 reads = 0;
    };
    Counting stream;
    stream.writeInt32(1);
    stream.writeDouble(2);
    stream.rewind();
    int32 value;
    stream.readInt32(value);
    EXPECT_EQ(2, stream.writes);
    EXPECT_EQ(1, stream.reads);
}

// What a stream shows from outside.
struct Seen {
    // The contents are copied out, so two states can be compared after the streams have moved on.
    // The defaulted comparison covers all five members, including the capacity, so both paths must
    // grow alike too.
    std::vector<uint8> bytes;
    int64 size, capacity, position;
    bool valid;
    bool operator==(const Seen&) const = default;
};

Seen seen(FMemoryStream& stream) {
    return {contents(stream), stream.getSize(), stream.getCapacity(), stream.tell(),
            stream.isValid()};
}

// A stream in one of the states the array forms meet: with or without room,
// off its data, failed or without a block. The caller's blocks live in the
// case, one per stream.
struct ArrayCase {
    const char* name;
    int32 block;      // a caller's block of this many bytes, else owned (-1)
    int64 ownedSize;  // the owned stream's data size (zero bytes)
    int64 at;         // the position
    bool failed;      // made failed by resizing the caller's block
    bool nullBlock;   // a caller's block that is null
};

// A memory stream whose typed values all go through the raw operations, as
// for any subclass.
class RawTypedStream : public FMemoryStream {
public:
    using FMemoryStream::FMemoryStream;
};

// Builds the stream a case describes. The block is passed in because a borrowed one must outlive
// the stream that points to it. The failure is provoked before the order and position are set, so
// those still apply to a failed stream.
template <class Stream>
std::unique_ptr<FMemoryStream> streamFor(const ArrayCase& c, std::vector<uint8>& block,
                                         int16 order) {
    std::unique_ptr<FMemoryStream> stream;
    if (c.nullBlock) {
        stream = std::make_unique<Stream>(nullptr, c.block);
    } else if (c.block >= 0) {
        // A fill that is neither zero nor a likely result makes stray writes visible when the
        // blocks are compared.
        block.assign(size_t(c.block), 0x5A);
        stream = std::make_unique<Stream>(block.data(), c.block);
    } else {
        stream = std::make_unique<Stream>();
        if (c.ownedSize > 0) {
            // Writes 400 zeros more than the case wants and then cuts the size. In the case of 100
            // bytes with position 200, the bytes between become part of the data on writing; this
            // way they are known zeros in both streams.
            std::vector<uint8> zeros(size_t(c.ownedSize) + 400);
            stream->writeRaw(zeros.data(), int64(zeros.size()));
            stream->setSize(c.ownedSize);
        }
    }
    if (c.failed)
        stream->setSize(1);
    stream->setByteOrder(order);
    stream->seek(c.at, FStreamer::kSeekSet);
    return stream;
}

// The sizes belong to 5000 int32 values, 20000 bytes. A block of 20000 fits them exactly, and
// 19998 cuts the last value in half. From position 6 there are 19994 bytes, 4998 whole values and
// 2 bytes over. With 3 values the same blocks have ample room, so both outcomes are covered.
const ArrayCase kArrayCases[] = {
    {"room in an owned block", -1, 30000, 0, false, false},
    {"growing an owned block", -1, 0, 0, false, false},
    {"past the data, within the block", -1, 100, 200, false, false},
    {"before the start", -1, 30000, -4, false, false},
    {"a caller's block that fits", 20000, 0, 0, false, false},
    {"a caller's block two bytes short", 19998, 0, 0, false, false},
    {"a caller's block short inside a value", 20000, 0, 6, false, false},
    {"a failed stream", 30000, 0, 0, true, false},
    {"a null caller's block", 16, 0, 0, false, true},
};

// Runs check(n, stream, raw) for 3 and 5000 values, both byte orders and
// every case, on a memory stream and on one whose typed values go through
// the raw operations, made alike; then compares the two streams.
template <class Check>
void compareWithRawTypedValues(Check check) {
    for (int32 n : {3, 5000}) {
        for (int16 order : {FStreamer::kBigEndian, FStreamer::kLittleEndian}) {
            for (const ArrayCase& c : kArrayCases) {
                SCOPED_TRACE(testing::Message()
                             << c.name << ", " << n << " values, order " << order);
                // Declared before the streams so that the blocks are destroyed after them. For
                // owned streams both vectors stay empty and the last comparison is trivially true.
                std::vector<uint8> block, rawBlock;
                auto stream = streamFor<FMemoryStream>(c, block, order);
                auto raw = streamFor<RawTypedStream>(c, rawBlock, order);
                check(n, *stream, *raw);
                EXPECT_EQ(seen(*raw), seen(*stream));
                EXPECT_EQ(rawBlock, block);
            }
        }
    }
}

// The array forms write straight into the block when the values fit and
// leave every stream as the raw writes do: the answer, the bytes, the size,
// the capacity, the position and the failure.
TEST(FMemoryStream, ArrayWritesInTheBlockActAsRawOnes) {
    compareWithRawTypedValues([](int32 n, FMemoryStream& stream, FMemoryStream& raw) {
        std::vector<int32> values(static_cast<size_t>(n));
        // The multiplication is done unsigned, where wrapping is defined, and spreads the values
        // over all four bytes so that a wrong byte order cannot go unnoticed.
        for (int32 i = 0; i < n; i++) values[size_t(i)] = int32(uint32(i) * 2654435761u);
        EXPECT_EQ(raw.writeInt32Array(values.data(), n), stream.writeInt32Array(values.data(), n));
    });
}

TEST(FMemoryStream, ArrayReadsFromTheBlockActAsRawOnes) {
    compareWithRawTypedValues([](int32 n, FMemoryStream& stream, FMemoryStream& raw) {
        // Data that differs value by value wherever there is data.
        for (FMemoryStream* each : {&stream, &raw}) {
            // The bytes are set through the pointer, which leaves position and size as the case
            // made them. The check for null covers the case without a block.
            for (int64 i = 0; i < each->getSize() && each->getData(); i++)
                each->getData()[i] = uint8(i * 7 + 1);
        }
        // Both targets start with 7 in every element. Comparing them whole thus also shows whether
        // a short read touches the same elements on both paths.
        std::vector<int64> values(size_t(n), 7), rawValues(size_t(n), 7);
        EXPECT_EQ(raw.readInt64Array(rawValues.data(), n), stream.readInt64Array(values.data(), n));
        EXPECT_EQ(rawValues, values);
    });
}

// Values taken from the stream's own block are written as they were before
// the write began.
TEST(FMemoryStream, ArrayWritesFromTheOwnBlockWriteTheValuesAsTheyWere) {
    for (int16 order : {FStreamer::kBigEndian, FStreamer::kLittleEndian}) {
        FMemoryStream stream;
        stream.setByteOrder(order);
        std::vector<int16> values(1000);
        for (size_t i = 0; i < values.size(); i++) values[i] = int16(i * 31);
        stream.writeRaw(values.data(), 2000);
        std::vector<uint8> before = contents(stream);
        stream.seek(2, FStreamer::kSeekSet);
        // Source and target overlap by all but 2 bytes: value 0 goes where value 1 is read from.
        // Storing one by one would carry the first value through the whole block, so the values
        // must be taken before they are overwritten. The 2002 bytes fit the 4096-byte block.
        ASSERT_TRUE(stream.writeInt16Array(reinterpret_cast<const int16*>(stream.getData()), 1000));

        FMemoryStream expected;
        expected.setByteOrder(order);
        // The expected stream writes the same values from a separate copy, where nothing overlaps.
        expected.writeRaw(before.data(), 2);
        expected.writeInt16Array(reinterpret_cast<const int16*>(before.data()), 1000);
        EXPECT_EQ(contents(expected), contents(stream)) << "order " << order;
    }
}

// A null caller's block reads and writes nothing.
TEST(FMemoryStream, TypedValuesOverANullBlockFail) {
    FMemoryStream stream(nullptr, 16);
    // The size of 16 promises data that is not there, so the pointer must be checked as well. A
    // failed read sets the value to 0 instead of leaving 5.
    int32 value = 5;
    EXPECT_FALSE(stream.readInt32(value));
    EXPECT_EQ(0, value);
    EXPECT_FALSE(stream.writeInt32(1));
    EXPECT_EQ(0, stream.tell());
}

// A stream or streamer that counts its raw writes.
template <class Base>
class CountingWrites : public Base {
public:
    using Base::Base;
    int64 writeRaw(const void* buffer, int64 size) override {
        // Counts calls and not bytes, then passes the work on to the base class unchanged.
        writes++;
        return Base::writeRaw(buffer, size);
    }
    int32 writes = 0;
};

// The streamer over the stream interface puts typed values where the
// stream's own typed values go, in its own byte order; a stream or streamer
// that overrides the raw operations sees every one of them.
TEST(FMemoryStream, StreamerOverTheInterfaceActsAsTheStreamsOwnTypedValues) {
    const int32 values[4] = {1, -2, 0x01020304, 9};
    FMemoryStream own;
    own.setByteOrder(FStreamer::kLittleEndian);
    own.writeInt32Array(values, 4);
    own.writeInt16(-3);
    own.writeInt32Array(values, 2);

    FMemoryStream target;
    // The target starts with 10 bytes, so writing 16 + 2 + 8 = 26 bytes from the start first
    // overwrites and then grows. The result must equal the stream that was empty at first.
    target.setSize(10);
    target.rewind();
    IBStreamer streamer(&target, FStreamer::kLittleEndian);
    EXPECT_TRUE(streamer.writeInt32Array(values, 4));
    EXPECT_TRUE(streamer.writeInt16(-3));
    EXPECT_TRUE(streamer.writeInt32Array(values, 2));
    EXPECT_EQ(seen(own), seen(target));
    // The little-endian order belongs to the streamer; the stream below keeps its own setting.
    EXPECT_EQ(FStreamer::kBigEndian, target.getByteOrder());

    streamer.seek(0, FStreamer::kSeekSet);
    int32 read[4] = {};
    int16 middle = 0;
    EXPECT_TRUE(streamer.readInt32Array(read, 4));
    EXPECT_TRUE(streamer.readInt16(middle));
    EXPECT_EQ(0x01020304, read[2]);
    EXPECT_EQ(-3, middle);
    // After four values and the int16, 8 of the 26 bytes are left. The read takes two values and
    // fails on the third, which becomes 0 in place of the earlier 0x01020304, and the position
    // ends at 26.
    EXPECT_FALSE(streamer.readInt32Array(read, 3)) << "two values left";
    EXPECT_EQ(0, read[2]);
    EXPECT_EQ(own.getSize(), streamer.tell());

    // One typed value and one array: two raw writes, to a stream or from a
    // streamer that counts them.
    CountingWrites<FMemoryStream> counted;
    // With 100 bytes there is room for a direct write, so only the override can be the reason for
    // going through writeRaw().
    counted.setSize(100);
    counted.rewind();
    IBStreamer overCounted(&counted);
    FMemoryStream plain;
    plain.setSize(100);
    plain.rewind();
    CountingWrites<IBStreamer> counting(&plain);
    for (FStreamer* streamer :
         {static_cast<FStreamer*>(&overCounted), static_cast<FStreamer*>(&counting)}) {
        streamer->writeInt32(1);
        streamer->writeInt32Array(values, 4);
    }
    EXPECT_EQ(2, counted.writes);
    EXPECT_EQ(2, counting.writes);
}

TEST(FBufferStream, ReadsUpToTheCapacityAndStartsOverAtTheEnd) {
    Buffer buffer("abcdef", 6);
    // The fill size of the buffer serves as the stream position. Reading starts at 2 and runs to
    // the capacity of 6, which gives "cdef" for a request of 8.
    buffer.setUsedSize(2);
    FBufferStream stream(&buffer);
    char bytes[8] = {};
    EXPECT_EQ(2, stream.tell());
    EXPECT_EQ(4, stream.readRaw(bytes, 8));
    EXPECT_EQ(0, std::memcmp(bytes, "cdef", 4));
    EXPECT_EQ(6, stream.tell());
    // A read at the end returns 0 and also resets the position, so one more read would deliver the
    // data from the start again. A loop must stop at the first 0.
    EXPECT_EQ(0, stream.readRaw(bytes, 8));
    EXPECT_EQ(0u, buffer.getUsedSize()) << "the fill size goes back to 0";
}

TEST(FBufferStream, WritesAppendAndSeeksMoveTheFillSize) {
    Buffer buffer;
    FBufferStream stream(&buffer);
    EXPECT_EQ(3, stream.writeRaw("xyz", 3));
    EXPECT_EQ(3u, buffer.getUsedSize());
    EXPECT_EQ(0, std::memcmp(buffer.getData(), "xyz", 3));
    // 2^33 exceeds the 32-bit sizes of a buffer. The count must be refused before any byte is
    // read, since the source has only four.
    EXPECT_EQ(0, stream.writeRaw("xyz", int64(1) << 33)) << "more than a buffer holds";
    EXPECT_EQ(3u, buffer.getUsedSize());
    EXPECT_EQ(5000, stream.seek(5000, 0));
    EXPECT_GE(buffer.getCapacity(), 5000u);
    EXPECT_EQ(4990, stream.seek(-10, 1));
    uint32 capacity = buffer.getCapacity();
    // Mode 2 counts back from the capacity here, so 4 means four before the end, whereas
    // FMemoryStream takes -10 for ten before its end. An offset of -4 would lie beyond the
    // capacity and leaves the position alone.
    EXPECT_EQ(capacity - 4, stream.seek(4, 2));
    EXPECT_EQ(capacity - 4, stream.seek(-4, 2)) << "beyond the capacity: no change";
    stream.rewind();
    EXPECT_EQ(0, stream.tell());

    FBufferStream* copy = stream.clone();
    // The clone works on the same Buffer, and since the fill size is the position, moving one
    // stream moves the other. The Buffer must outlive both.
    EXPECT_EQ(&buffer, copy->getBuffer());
    copy->dropReference();
}

TEST(FBufferStream, WithoutABufferDoesNothing) {
    FObject* made = ClassFactory::instance()->createByName("FBufferStream");
    ASSERT_NE(nullptr, made);
    // An object made by name has no buffer yet, so each operation has to check for that and answer
    // 0.
    auto* stream = static_cast<FBufferStream*>(made);
    char bytes[4] = {};
    EXPECT_EQ(0, stream->readRaw(bytes, 4));
    EXPECT_EQ(0, stream->writeRaw(bytes, 4));
    EXPECT_EQ(0, stream->seek(10, 0));
    EXPECT_EQ(0, stream->tell());
    stream->rewind();
    made->dropReference();
}
