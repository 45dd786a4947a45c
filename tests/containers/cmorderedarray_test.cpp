/*
 * Pins down where CmOrderedArray puts its elements and which of the two comparisons, compare or
 * isEqual, decides each lookup. Ranked makes the two disagree on purpose, so a test can tell which
 * one was asked; its objects live on the stack or in a deque and must outlive their use in the
 * array. The fixture tests use CountedObject elements, which the arrays own or share, and so cover
 * copying and release too. The order holds only as long as the keys of stored elements stay
 * unchanged, or until sort is called.
 */
#include "containers/cmorderedarray.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

#include "base/classfactory.h"
#include "containers/cmarray.h"
#include "support/countedobject.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

typedef std::vector<int32> Values;
typedef std::unique_ptr<CmIterator> IteratorHolder;

// Ordered by rank, but equal only to itself: the two orderings disagree.
class Ranked : public CmObject {
public:
    explicit Ranked(int32 rank) : rank(rank) {}
    // The cast is unchecked, so an array of Ranked objects must hold nothing else, and other must
    // not be null. Ranks 1 and 2 give -1, and equal ranks give 0 even for two different objects.
    int32 compare(const CmObject* other) const override {
        int32 otherRank = static_cast<const Ranked*>(other)->rank;
        return rank < otherRank ? -1 : rank > otherRank ? 1 : 0;
    }
    // Writable, so that a test can change a key while the array holds the object.
    int32 rank;
};

class CmOrderedArrayTest : public CountedObjectTest {
protected:
    // The member array is destroyed only after TearDown has returned, so its elements are released
    // here, before the base class takes its turn.
    void TearDown() override {
        array.removeAll();
        CountedObjectTest::TearDown();
    }
    CmOrderedArray array;
};

// One lookup: values fill the array, value is the probe, and index is where it would go. Probing 3
// in {2, 4} expects 1.
struct InsertionCase {
    Values values;
    int32 value;
    int32 index;
};

// googletest finds this through the argument's namespace, so it must stay beside InsertionCase. A
// failing case then prints as "3 into { 2, 4 }".
void PrintTo(const InsertionCase& c, std::ostream* out) {
    *out << c.value << " into " << ::testing::PrintToString(c.values);
}

}  // namespace

TEST_F(CmOrderedArrayTest, AddPutsEachElementBehindTheEqualOnes) {
    fillOwning(array, {3, 1, 2});
    EXPECT_EQ((Values{1, 2, 3}), valuesOf(array));
    auto* secondTwo = new CountedObject(2);
    auto* secondOne = new CountedObject(1);
    EXPECT_TRUE(array.add(secondTwo));
    EXPECT_TRUE(array.add(secondOne));
    // secondTwo first lands at index 2 of 1, 2, 2, 3; putting secondOne at 1 then pushes it on to
    // 3.
    EXPECT_EQ(secondOne, array.at(1));
    EXPECT_EQ(secondTwo, array.at(3));
    EXPECT_TRUE(array.add(new CountedObject(0)));
    EXPECT_TRUE(array.add(new CountedObject(9)));
    EXPECT_EQ((Values{0, 1, 1, 2, 2, 3, 9}), valuesOf(array));
    EXPECT_FALSE(array.add(nullptr));
}

TEST(CmOrderedArray, FindIndexAsksIsEqualBelowThreeElementsAndCompareFromThree) {
    // b, b2 and probe are equal by compare, but Ranked does not override isEqual, so each equals
    // only itself.
    Ranked a(1), b(2), b2(2), probe(2);
    CmOrderedArray array;
    array.add(&a);
    array.add(&b);
    // Two elements: a linear isEqual scan, which knows only identity.
    EXPECT_EQ(-1, array.findIndex(&probe));
    EXPECT_EQ(1, array.findIndex(&b));
    EXPECT_FALSE(array.containsEqual(&probe));

    // Three: bisection by compare, answering the first of the equal run.
    array.add(&b2);
    EXPECT_EQ(1, array.findIndex(&probe));
    EXPECT_EQ(&b, array.findEqual(&probe));
    EXPECT_TRUE(array.containsEqual(&probe));
    // b2 itself sits at 2. The answer is the start of the equal run, not the position of the
    // object asked for.
    EXPECT_EQ(1, array.findIndex(&b2));
    // Counting stays linear and asks isEqual.
    EXPECT_EQ(0, array.countEqual(&probe));
    EXPECT_EQ(1, array.countEqual(&b2));

    Ranked absent(5), low(0);
    // Rank 5 lies above the last element and rank 0 below the first, so the search runs out at
    // either end.
    EXPECT_EQ(-1, array.findIndex(&absent));
    EXPECT_EQ(-1, array.findIndex(&low));
    EXPECT_EQ(-1, array.findIndex(nullptr));
}

TEST(CmOrderedArray, FindIndexFindsTheFirstOfARunThatReachesTheFront) {
    // The array stores pointers, and a deque leaves its elements in place when it grows at the
    // end; a vector would move them.
    std::deque<Ranked> objects;
    CmOrderedArray array;
    for (int32 rank : {4, 4, 4, 4, 7}) array.add(&objects.emplace_back(rank));
    Ranked probe(4), seven(7);
    // The four equal ranks fill indices 0 to 3, so the step back to the first one has to stop at
    // the front.
    EXPECT_EQ(0, array.findIndex(&probe));
    EXPECT_EQ(4, array.findIndex(&seven));
}

TEST(CmOrderedArray, RemoveConfirmsWithIsEqualAndRemoveIdenticalWithThePointer) {
    Ranked a(1), b(2), c(2), d(3), probe(2);
    CmOrderedArray array;
    for (Ranked* object : {&a, &b, &c, &d}) array.add(object);
    // Equal by compare to b and c, but isEqual accepts neither.
    EXPECT_FALSE(array.remove(&probe));
    // b stands before c and is equal by compare, so the removal has to go on past it until isEqual
    // accepts. From 1, 2, 2, 3 it leaves a, b, d, with d at 2.
    EXPECT_TRUE(array.remove(&c));
    EXPECT_EQ(3, array.getCount());
    EXPECT_EQ(&d, array.at(2));
    EXPECT_TRUE(array.removeIdentical(&b));
    EXPECT_FALSE(array.removeIdentical(&b));
    EXPECT_FALSE(array.removeIdentical(nullptr));
    EXPECT_EQ(2, array.getCount());

    // A key that changed behind the array's back is missed until sort.
    Ranked e(4), f(5);
    for (Ranked* object : {&b, &e, &f}) array.add(object);  // a, b, d, e, f
    // The ranks now read 1, 9, 3, 4, 5. A bisection for 9 goes right from the 3 in the middle and
    // does not meet index 1.
    b.rank = 9;
    EXPECT_FALSE(array.remove(&b));
    EXPECT_FALSE(array.removeIdentical(&b));
    array.sort();
    // Sorting gives 1, 3, 4, 5, 9, so b is last and can be found again.
    EXPECT_EQ(&b, array.at(4));
    EXPECT_TRUE(array.removeIdentical(&b));
    EXPECT_EQ(4, array.getCount());

    CmOrderedArray empty;
    EXPECT_FALSE(empty.remove(&a));
}

TEST_F(CmOrderedArrayTest, InsertionIndexOfAFullArrayIsMinusOne) {
    CmOrderedArray fixed(2, CmOrderedArray::kFixed);
    fillOwning(fixed, {1, 3});
    CountedObject two(2);
    EXPECT_EQ(-1, fixed.insertionIndex(&two));
    // A refused element stays with the caller. This one is on the stack, so an owning array must
    // not take it over.
    EXPECT_FALSE(fixed.add(&two));
    EXPECT_EQ((Values{1, 3}), valuesOf(fixed));
    EXPECT_EQ(2, fixed.getSize());

    // A growable one too, although add grows it first.
    CmOrderedArray growable(2, 10);
    fillOwning(growable, {1, 3});
    EXPECT_EQ(-1, growable.insertionIndex(&two));
    EXPECT_TRUE(growable.add(new CountedObject(2)));
    // Growth adds the delta to the size: 2 + 10 = 12.
    EXPECT_EQ(12, growable.getSize());
    EXPECT_EQ((Values{1, 2, 3}), valuesOf(growable));
    EXPECT_EQ(-1, growable.insertionIndex(nullptr));
    CmOrderedArray none;
    // A default array has size 0, so it counts as full while still empty.
    EXPECT_EQ(-1, none.insertionIndex(&two));
}

class InsertionIndex : public ::testing::TestWithParam<InsertionCase> {};

TEST_P(InsertionIndex, IsBehindEveryEqualElement) {
    const InsertionCase& c = GetParam();
    std::deque<Ranked> objects;
    // Room for 20 keeps the array from being full, which would turn each answer into -1; the
    // longest case has 8 values.
    CmOrderedArray array(20, 10);
    for (int32 value : c.values) array.add(&objects.emplace_back(value));
    Ranked probe(c.value);
    EXPECT_EQ(c.index, array.insertionIndex(&probe));
}

// The cases cover the empty array, both ends, gaps and equal runs, in arrays of odd and even
// length. For 2 in {1, 2, 2, 2, 2, 3, 5} the run covers 1 to 4, so the answer is 5.
INSTANTIATE_TEST_SUITE_P(CmOrderedArray, InsertionIndex,
                         ::testing::Values(InsertionCase{{}, 1, 0}, InsertionCase{{2, 4}, 1, 0},
                                           InsertionCase{{2, 4}, 2, 1}, InsertionCase{{2, 4}, 3, 1},
                                           InsertionCase{{2, 4}, 4, 2},
                                           InsertionCase{{1, 2, 2, 2, 2, 3, 5}, 2, 5},
                                           InsertionCase{{1, 2, 3, 4, 5, 6, 7, 8}, 5, 5},
                                           InsertionCase{{1, 3, 5, 7, 9, 11}, 6, 3},
                                           InsertionCase{{1, 3, 5, 7, 9, 11}, 10, 5}));

TEST_F(CmOrderedArrayTest, CopiesComeOutSorted) {
    CmArray unsorted;
    fillOwning(unsorted, {5, 2, 8, 1});
    CmOrderedArray sorted(unsorted);
    EXPECT_EQ((Values{1, 2, 5, 8}), valuesOf(sorted));
    EXPECT_EQ(4, sorted.getSize());
    // Index 1 holds a 2 in both arrays, so the differing pointers show that copying an owning
    // array clones its elements.
    EXPECT_NE(unsorted.at(1), sorted.at(1));

    CmOrderedArray fixed(6, CmOrderedArray::kFixed);
    fixed.setOwnership(CmContainer::kShares);
    fixed.add(unsorted.at(0));
    CmOrderedArray* copy = fixed.clone();
    EXPECT_EQ(6, copy->getSize());
    EXPECT_EQ(CmOrderedArray::kFixed, copy->getDelta());
    EXPECT_EQ(unsorted.at(0), copy->at(0));
    // One reference each for unsorted, fixed and copy: the clone of a sharing array holds the same
    // object instead of cloning it.
    EXPECT_EQ(3, unsorted.at(0)->getReferenceCount());
    copy->dropReference();

    array = sorted;
    EXPECT_EQ((Values{1, 2, 5, 8}), valuesOf(array));
    EXPECT_EQ(CmContainer::kOwns, array.getOwnership());
    const CmOrderedArray& same = array;
    // Self-assignment through an alias. Emptying the target before copying would lose all 4
    // elements.
    array = same;
    EXPECT_EQ(4, array.getCount());
}

TEST_F(CmOrderedArrayTest, IteratorAndIndexAccess) {
    fillOwning(array, {4, 2, 6});
    EXPECT_EQ((Values{6, 4, 2}), valuesBackwardOf(array));
    IteratorHolder iterator(array.newIterator());
    // Starts at the 2 and moves on to the 4, at index 1 of 2, 4, 6.
    iterator->skipForward(1);
    EXPECT_EQ(1, array.indexOfIterator(iterator.get()));
    EXPECT_TRUE(array.removeAtIterator(iterator.get()));
    EXPECT_EQ((Values{2, 6}), valuesOf(array));
    // The iterator keeps its index 1, where the follower has moved up. One more step takes it past
    // the end, and then it has no index and nothing to remove.
    EXPECT_EQ(6, valueOf(iterator->current()));
    iterator->skipForward(1);
    EXPECT_EQ(-1, array.indexOfIterator(iterator.get()));
    EXPECT_FALSE(array.removeAtIterator(iterator.get()));
    EXPECT_EQ(nullptr, array.at(2));
    EXPECT_EQ(nullptr, array.at(-1));
    EXPECT_TRUE(array.containsIdentical(array.at(0)));
    EXPECT_TRUE(array.removeAt(1));
    // A single element is left at index 0, so index 1 is out of range the second time.
    EXPECT_FALSE(array.removeAt(1));
    // Shrinking to 0 also drops the element still held.
    EXPECT_TRUE(array.resize(0));
    EXPECT_TRUE(array.isEmpty());
    EXPECT_EQ(0, array.getSize());
}

TEST(CmOrderedArray, IsRegisteredAndIsNoCmArray) {
    FObject* made = ClassFactory::instance()->createByName("CmOrderedArray");
    ASSERT_NE(nullptr, made);
    EXPECT_STREQ("CmOrderedArray", made->getClassName());
    EXPECT_TRUE(made->isOfClass("CmContainer", true));
    EXPECT_TRUE(made->isOfClass("CmObject", true));
    EXPECT_FALSE(made->isOfClass("CmArray", true));
    auto* array = static_cast<CmOrderedArray*>(made);
    EXPECT_EQ(&CmOrderedArray::metaClass, array->getMetaClass());
    EXPECT_EQ(0, array->getSize());
    EXPECT_EQ(10, array->getDelta());
    made->dropReference();
}
