#include "base/bitset.h"

#include <gtest/gtest.h>

using namespace Kestrovan;

namespace {

// Counts the calls of the bits-changed hook.
template <class Set>
class Counting : public Set {
public:
    using Set::Set;
    void bitsChanged() override { changes++; }
    int changes = 0;
};
using CountingBitSet = Counting<BitSet>;

}  // namespace

TEST(BitSet, SetBitGrowsToTheIndex) {
    BitSet bits;
    EXPECT_EQ(0u, bits.getWordCount());
    EXPECT_EQ(nullptr, bits.getWords());
    bits.setBit(40);
    EXPECT_EQ(41u, bits.getBitCount());
    EXPECT_EQ(2u, bits.getWordCount());
    EXPECT_TRUE(bits.test(40));
    EXPECT_FALSE(bits.test(39));
    EXPECT_EQ(0x100u, bits.getWords()[1]);  // bit 40 is bit 8 of word 1
    EXPECT_FALSE(bits.test(41));
    EXPECT_FALSE(bits.test(-1));

    bits.clearBit(70);  // clearing far out grows too
    EXPECT_EQ(71u, bits.getBitCount());
    bits.toggleBit(40);
    bits.toggleBit(3);
    EXPECT_FALSE(bits.test(40));
    EXPECT_TRUE(bits.test(3));
}

TEST(BitSet, NegativeIndexesChangeNothing) {
    CountingBitSet bits(8);
    bits.setBit(-1);
    bits.clearBit(-5);
    bits.toggleBit(-2147483647 - 1);
    EXPECT_EQ(8u, bits.getBitCount());
    EXPECT_TRUE(bits.isAllClear());
    EXPECT_EQ(0, bits.changes);
}

TEST(BitSet, SearchesAndCounts) {
    BitSet bits(10);
    EXPECT_EQ(BitSet::kNoBit, bits.firstSet());
    EXPECT_EQ(BitSet::kNoBit, bits.lastSet());
    EXPECT_EQ(0, bits.firstClear());
    EXPECT_TRUE(bits.isAllClear());

    bits.setBit(1);
    bits.setBit(9);
    EXPECT_EQ(2u, bits.countSet(BitSet::kAllBits));
    EXPECT_EQ(1u, bits.countSet(5));
    EXPECT_EQ(2u, bits.countSet(1000));
    EXPECT_EQ(0u, bits.countSet(0));
    EXPECT_EQ(1, bits.firstSet());
    EXPECT_EQ(9, bits.lastSet());
    EXPECT_EQ(0, bits.firstClear());
    EXPECT_FALSE(bits.isAllClear());

    BitSet full(3);
    full.setAll();
    EXPECT_EQ(BitSet::kAllSet, full.firstClear());
    EXPECT_EQ(BitSet::kNoBit, BitSet().firstClear());
    EXPECT_TRUE(BitSet().isAllClear());

    BitSet wide(100);
    wide.setBit(64);
    wide.setBit(95);
    EXPECT_EQ(64, wide.firstSet());
    EXPECT_EQ(95, wide.lastSet());
    wide.setAll();
    wide.clearBit(70);
    EXPECT_EQ(70, wide.firstClear());
    EXPECT_EQ(99, wide.lastSet());
    EXPECT_EQ(99u, wide.countSet(BitSet::kAllBits));
}

TEST(BitSet, BitsAboveTheCountNeverCount) {
    BitSet bits(10);
    bits.setAll();  // sets bits 10 to 31 of the word too
    EXPECT_EQ(0xFFFFFFFFu, bits.getWords()[0]);
    for (int32 i = 0; i < 10; i++) bits.clearBit(i);
    EXPECT_EQ(BitSet::kNoBit, bits.firstSet());
    EXPECT_EQ(BitSet::kNoBit, bits.lastSet());
    EXPECT_TRUE(bits.isAllClear());
    EXPECT_EQ(0u, bits.countSet(BitSet::kAllBits));
    EXPECT_EQ(0u, bits.countSet(32));
    EXPECT_FALSE(bits.test(20));

    // Growing within the word shows what setAll left there.
    bits.setBitCount(20);
    EXPECT_TRUE(bits.test(15));
}

TEST(BitSet, SetBitCountKeepsBitsAndClearsDroppedOnesWithinTheWords) {
    CountingBitSet bits(64);
    bits.setBit(3);
    bits.setBit(40);
    bits.setBit(50);
    bits.changes = 0;

    bits.setBitCount(45);  // same two words: bits 45 to 63 are cleared one by one
    EXPECT_EQ(19, bits.changes);
    EXPECT_EQ(2u, bits.getWordCount());
    bits.setBitCount(64);
    EXPECT_FALSE(bits.test(50));
    EXPECT_TRUE(bits.test(40));

    bits.setBitCount(200);  // new words, old ones copied, new bits clear
    EXPECT_EQ(7u, bits.getWordCount());
    EXPECT_TRUE(bits.test(3));
    EXPECT_TRUE(bits.test(40));
    EXPECT_EQ(2u, bits.countSet(BitSet::kAllBits));

    bits.setBitCount(32);
    EXPECT_EQ(1u, bits.getWordCount());
    EXPECT_TRUE(bits.test(3));
    EXPECT_FALSE(bits.test(40));

    bits.setBitCount(0);
    EXPECT_EQ(0u, bits.getBitCount());
    EXPECT_EQ(0u, bits.getWordCount());
    EXPECT_EQ(nullptr, bits.getWords());
}

TEST(BitSet, EveryChangeCallsTheHookOnce) {
    CountingBitSet bits(8);
    bits.setBit(1);
    bits.clearBit(1);
    bits.toggleBit(100);
    bits.setAll();
    bits.clearAll();
    EXPECT_EQ(5, bits.changes);
}

TEST(BitSet, CopyAndAssignTakeCountAndWords) {
    BitSet source(70);
    source.setBit(0);
    source.setBit(69);

    BitSet copy(source);
    EXPECT_EQ(70u, copy.getBitCount());
    EXPECT_TRUE(copy.test(0));
    EXPECT_TRUE(copy.test(69));

    BitSet smaller(5);
    smaller.setBit(2);
    smaller.assign(source);
    EXPECT_EQ(70u, smaller.getBitCount());
    EXPECT_EQ(3u, smaller.getWordCount());
    EXPECT_FALSE(smaller.test(2));
    EXPECT_TRUE(smaller.test(69));

    BitSet sameWords(90);  // same word count: words are overwritten
    sameWords.setBit(80);
    sameWords = source;
    EXPECT_EQ(70u, sameWords.getBitCount());
    EXPECT_FALSE(sameWords.test(80));
    EXPECT_EQ(2u, sameWords.countSet(BitSet::kAllBits));

    BitSet& self = sameWords;
    sameWords = self;
    EXPECT_EQ(2u, sameWords.countSet(BitSet::kAllBits));

    sameWords = BitSet();
    EXPECT_EQ(0u, sameWords.getBitCount());
    EXPECT_EQ(nullptr, sameWords.getWords());
}

TEST(IDSet, HandsOutTheLowestFreeIDAndReusesReleasedOnes) {
    IDSet ids(1000, 128);
    EXPECT_EQ(1000, ids.allocateID());
    EXPECT_EQ(1001, ids.allocateID());
    EXPECT_EQ(1002, ids.allocateID());
    ids.releaseID(1001);
    EXPECT_EQ(1001, ids.allocateID());
    EXPECT_EQ(1003, ids.allocateID());
}

TEST(IDSet, GrowsByItsStepWhenFull) {
    IDSet ids(1000, 128);
    for (int32 i = 0; i < 128; i++) ASSERT_EQ(1000 + i, ids.allocateID());
    EXPECT_EQ(128u, ids.getBitCount());
    EXPECT_EQ(1128, ids.allocateID());
    EXPECT_EQ(256u, ids.getBitCount());

    IDSet menuItems(0x41303030, 256);
    EXPECT_EQ(0x41303030, menuItems.allocateID());

    IDSet noStep(5, 0);  // a set without bits grows one at a time
    EXPECT_EQ(5, noStep.allocateID());
    EXPECT_EQ(6, noStep.allocateID());
    EXPECT_EQ(2u, noStep.getBitCount());
}

// An ID before the set's first ID or at or past its end is ignored, and a
// release never grows the set. The set grows only as it hands out IDs, so
// every ID it handed out lies inside it: one past its end was never handed
// out and is free already. Growing to it would keep a bit for every ID up to
// it, and one release of an ID near the top of the range would take 256 MiB.
TEST(IDSet, ReleasingAnIDBeforeOrPastTheSetIsIgnoredWithoutGrowingIt) {
    Counting<IDSet> ids(1000, 128);
    EXPECT_EQ(1000, ids.allocateID());
    EXPECT_EQ(1, ids.changes);
    ids.releaseID(999);
    ids.releaseID(-2147483647 - 1);
    ids.releaseID(1128);
    ids.releaseID(1130);
    ids.releaseID(2147483647);
    EXPECT_EQ(1, ids.changes);
    EXPECT_EQ(128u, ids.getBitCount());
    EXPECT_EQ(1u, ids.countSet(BitSet::kAllBits));
    EXPECT_EQ(1001, ids.allocateID());
    ids.releaseID(1000);
    EXPECT_EQ(3, ids.changes);
    EXPECT_FALSE(ids.test(0));
}
