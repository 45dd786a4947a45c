/*
 * Checks an array of plain records that grows by resize() or by access through at(), with new
 * records filled with zeros. fill() gives a record a recognisable content for a number, and
 * holds() and isZero() compare whole records byte by byte. The last test shows that a refused size
 * leaves count, block and content as they were.
 */
#include "containers/classinforecordarray.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

using namespace Kestrovan;

// Allocation failures must come back as null from malloc under the sanitizers
// too, not end the program.
extern "C" const char* __asan_default_options() {
    // The sanitizer runtime looks this function up by its exact name, hence the C linkage.
    return "allocator_may_return_null=1";
}
extern "C" const char* __tsan_default_options() {
    return "allocator_may_return_null=1";
}

namespace {

// The shape of a factory's class record: an ID, numbers and fixed texts.
struct TestRecord {
    uint8 classID[16];
    int32 cardinality;
    char category[32];
    char16 name[64];
};

bool isZero(const TestRecord& record) {
    static const TestRecord zero{};
    // memcmp would also compare padding, but the fields lie at 0, 16, 20 and 52 and end at 180, a
    // multiple of 4, so there is none.
    return std::memcmp(&record, &zero, sizeof(TestRecord)) == 0;
}

// Writes the start of category and one character of name and leaves the rest alone. The record
// must be zero beforehand, or holds() will not match it.
void fill(TestRecord& record, int32 n) {
    std::memset(record.classID, n, sizeof(record.classID));
    record.cardinality = n;
    std::snprintf(record.category, sizeof(record.category), "Category %d", n);
    record.name[0] = u'A' + n;
}

bool holds(const TestRecord& record, int32 n) {
    TestRecord expected{};
    fill(expected, n);
    return std::memcmp(&record, &expected, sizeof(TestRecord)) == 0;
}

}  // namespace

TEST(ClassInfoRecordArray, ResizeKeepsLeadingRecordsAndZeroFillsNewOnes) {
    ClassInfoRecordArray<TestRecord> array;
    EXPECT_EQ(0, array.getCount());
    EXPECT_EQ(nullptr, array.getRecords());

    ASSERT_TRUE(array.resize(3));
    ASSERT_EQ(3, array.getCount());
    for (int32 i = 0; i < 3; i++) {
        EXPECT_TRUE(isZero(array.getRecords()[i]));
        // Numbers start at 1, so that no filled record has the all-zero ID of a new one.
        fill(array.getRecords()[i], i + 1);
    }

    // Growth has to carry over the three filled records and clear the two behind them.
    ASSERT_TRUE(array.resize(5));
    EXPECT_EQ(5, array.getCount());
    for (int32 i = 0; i < 3; i++) EXPECT_TRUE(holds(array.getRecords()[i], i + 1));
    EXPECT_TRUE(isZero(array.getRecords()[3]));
    EXPECT_TRUE(isZero(array.getRecords()[4]));

    ASSERT_TRUE(array.resize(2));
    EXPECT_EQ(2, array.getCount());
    EXPECT_TRUE(holds(array.getRecords()[0], 1));
    EXPECT_TRUE(holds(array.getRecords()[1], 2));
}

TEST(ClassInfoRecordArray, ResizeToZeroFreesTheBlockAndMayRepeat) {
    ClassInfoRecordArray<TestRecord> array;
    ASSERT_TRUE(array.resize(4));
    EXPECT_TRUE(array.resize(0));
    EXPECT_EQ(0, array.getCount());
    EXPECT_EQ(nullptr, array.getRecords());
    // A second call on the empty array must also succeed.
    EXPECT_TRUE(array.resize(0));
    EXPECT_EQ(0, array.getCount());
    EXPECT_EQ(nullptr, array.getRecords());
}

TEST(ClassInfoRecordArray, AccessByIndexGrowsOneRecordAtATime) {
    ClassInfoRecordArray<TestRecord> array;
    for (int32 i = 0; i < 4; i++) {
        TestRecord* record = array.at(i);
        ASSERT_NE(nullptr, record);
        EXPECT_TRUE(isZero(*record));
        fill(*record, i + 10);
        // Asking for the index equal to the count adds exactly one record.
        EXPECT_EQ(i + 1, array.getCount());
    }
    EXPECT_EQ(&array.getRecords()[2], array.at(2));  // in place, no growth
    EXPECT_EQ(4, array.getCount());
    for (int32 i = 0; i < 4; i++) EXPECT_TRUE(holds(*array.at(i), i + 10));

    // With 4 records present, index 9 raises the count to 10, and records 4 to 8 appear unasked.
    // Record 6 stands for that gap.
    EXPECT_NE(nullptr, array.at(9));  // a gap is zero-filled
    EXPECT_EQ(10, array.getCount());
    EXPECT_TRUE(isZero(*array.at(6)));
}

TEST(ClassInfoRecordArray, FailedGrowthChangesNothing) {
    // 0x7FFFFFFF records of a megabyte exceed any address space.
    struct HugeRecord {
        uint8 bytes[1 << 20];
    };
    ClassInfoRecordArray<HugeRecord> array;
    ASSERT_TRUE(array.resize(2));
    array.getRecords()[1].bytes[5] = 7;
    // Kept to prove that the failed calls did not move the block.
    HugeRecord* block = array.getRecords();

    EXPECT_FALSE(array.resize(0x7FFFFFFF));
    EXPECT_EQ(nullptr, array.at(0x7FFFFFFE));
    // This index would need a count of 0x80000000, which an int32 cannot hold. The index before it
    // needs 0x7FFFFFFF, which fits but cannot be allocated.
    EXPECT_EQ(nullptr, array.at(0x7FFFFFFF));
    EXPECT_FALSE(array.resize(-1));
    EXPECT_EQ(nullptr, array.at(-1));

    EXPECT_EQ(2, array.getCount());
    EXPECT_EQ(block, array.getRecords());
    EXPECT_EQ(7, array.getRecords()[1].bytes[5]);
}
