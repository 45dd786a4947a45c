/*
 * Checks the growing array: how its capacity follows the delta, which indexes it accepts, what it
 * answers on failure, and how its iterator moves. Count and capacity are separate throughout:
 * adding raises the count and grows the block when it is full, while removing lowers the count and
 * leaves the block alone. Failed reads answer the address of a shared empty element, and refused
 * changes answer false. The helpers copy out the counted elements, record capacities during adds,
 * or look at slots past the count.
 */
#include "base/tarray.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Kestrovan;

namespace {

template <class T>
std::vector<T> contents(TContainer<T>& container) {
    std::vector<T> values;
    for (int32 i = 0; i < container.getCount(); i++) values.push_back(*container.at(i));
    return values;
}

// The capacity after each add, up to n adds.
std::vector<int32> capacitiesWhileAdding(TArray<int32>& array, int n) {
    std::vector<int32> seen;
    for (int i = 0; i < n; i++) {
        EXPECT_TRUE(array.add(i));
        // Recorded after the add, so seen[i] is the capacity with i + 1 elements stored.
        seen.push_back(array.getSize());
    }
    return seen;
}

// Shows the slots behind the count.
template <class T>
class SlotArray : public TArray<T> {
public:
    using TArray<T>::TArray;
    // Reads the block directly, without the count check that at makes, so the index must be below
    // the capacity.
    const T& slot(int32 index) const { return this->elements[index]; }
};

}  // namespace

TEST(TArray, NewInstanceStartsEmptyAndGrowsTenAtATime) {
    // Neither the size 5 nor the delta 0 passes to the new instance, which starts at 0 with a
    // delta of 10.
    TArray<int32> prototype(5, 0);
    std::unique_ptr<TContainer<int32>> made(prototype.newInstance());
    auto& array = static_cast<TArray<int32>&>(*made);
    EXPECT_EQ(0, array.getSize());
    EXPECT_EQ(10, array.getDelta());
    std::vector<int32> seen = capacitiesWhileAdding(array, 21);
    EXPECT_EQ(10, seen[0]);
    EXPECT_EQ(10, seen[9]);
    // The tenth element fills the first block, so the eleventh add is the one that grows it.
    EXPECT_EQ(20, seen[10]);
    EXPECT_EQ(20, seen[19]);
    EXPECT_EQ(30, seen[20]);
}

TEST(TArray, DoublingDeltaGrowsTenTwentyFortyEighty) {
    // Doubling 0 would stay 0, so the first growth goes to 10; adds 11, 21 and 41 then double it.
    TArray<int32> array(0, TArray<int32>::kDoubling);
    std::vector<int32> seen = capacitiesWhileAdding(array, 41);
    EXPECT_EQ(10, seen[0]);
    EXPECT_EQ(20, seen[10]);
    EXPECT_EQ(40, seen[20]);
    EXPECT_EQ(80, seen[40]);
    EXPECT_EQ(41, array.getCount());
    for (int32 i = 0; i < 41; i++) EXPECT_EQ(i, *array.at(i));
}

TEST(TArray, FixedArrayRefusesTheAddBeyondItsCapacity) {
    TArray<int32> array(2, TArray<int32>::kFixed);
    EXPECT_TRUE(array.add(1));
    EXPECT_TRUE(array.add(2));
    EXPECT_FALSE(array.add(3));
    EXPECT_EQ((std::vector<int32>{1, 2}), contents(array));
    EXPECT_EQ(2, array.getSize());

    // With no slots and no growth, even the first add is refused.
    TArray<int32> none(0, TArray<int32>::kFixed);
    EXPECT_FALSE(none.add(1));
    EXPECT_EQ(0, none.getCount());
}

TEST(TArray, AccessOutOfRangeAndFailedFindAnswerTheEmptyElement) {
    TArray<const char*> array;
    const char* a = "a";
    array.add(a);
    for (int32 index : {-1, 1, 100}) {
        ASSERT_NE(nullptr, array.at(index));
        // The address is compared, since a stored element could have the same value as the empty
        // one.
        EXPECT_EQ(&array.getEmptyElement(), array.at(index));
        EXPECT_EQ(nullptr, *array.at(index));
    }
    const char* b = "b";
    EXPECT_EQ(&array.getEmptyElement(), array.find(b));
    EXPECT_EQ(array.at(0), array.find(a));
}

TEST(TArray, RemoveAtKeepsCapacityAndClearsTheFreedSlot) {
    SlotArray<std::string> array(3, 0);
    array.add("a");
    array.add("b");
    array.add("c");
    EXPECT_TRUE(array.removeAt(0));
    EXPECT_EQ((std::vector<std::string>{"b", "c"}), contents(array));
    EXPECT_EQ(3, array.getSize());
    // After b and c move down, slot 2 would still hold a copy of "c"; it is reset so that removed
    // values do not linger behind the count.
    EXPECT_EQ("", array.slot(2));
    EXPECT_EQ(&array.getEmptyElement(), array.at(2));
    // Index 2 equals the count, so this appends into the freed slot.
    EXPECT_TRUE(array.insertAt(2, "d"));
    EXPECT_EQ("d", *array.at(2));
    EXPECT_FALSE(array.removeAt(3));
    EXPECT_FALSE(array.removeAt(-1));
}

TEST(TArray, RemoveAllKeepsTheBlock) {
    TArray<int32> array;
    // Twelve adds take the capacity from 10 to 20, which removeAll then keeps.
    for (int32 i = 0; i < 12; i++) array.add(i);
    array.removeAll();
    EXPECT_EQ(0, array.getCount());
    EXPECT_TRUE(array.isEmpty());
    EXPECT_EQ(20, array.getSize());
}

TEST(TArray, InsertAtAcceptsZeroToCount) {
    TArray<int32> array;
    array.add(1);
    array.add(3);
    EXPECT_TRUE(array.insertAt(1, 2));
    EXPECT_TRUE(array.insertAt(3, 4));
    EXPECT_TRUE(array.insertAt(0, 0));
    // The count is 5 by now: index 5 would append, 6 would leave a gap.
    EXPECT_FALSE(array.insertAt(6, 9));
    EXPECT_FALSE(array.insertAt(-1, 9));
    EXPECT_EQ((std::vector<int32>{0, 1, 2, 3, 4}), contents(array));
}

TEST(TArray, DuplicatesAreKeptAndRemovedFirstFirst) {
    int x = 0, y = 0;
    TArray<int*> array;
    array.add(&x);
    array.add(&y);
    array.add(&x);
    EXPECT_EQ(2, array.countEqual(&x));
    EXPECT_EQ(0, array.indexOf(&x));
    // Takes out the occurrence with the lowest index, so {x, y, x} becomes {y, x}.
    EXPECT_TRUE(array.remove(&x));
    EXPECT_EQ(1, array.countEqual(&x));
    EXPECT_EQ((std::vector<int*>{&y, &x}), contents(array));
    EXPECT_TRUE(array.contains(&x));
    EXPECT_TRUE(array.remove(&x));
    EXPECT_FALSE(array.contains(&x));
    EXPECT_FALSE(array.remove(&x));
    EXPECT_EQ(-1, array.indexOf(&x));
}

TEST(TArray, CopyHasTheCountAsCapacityAndTheSameDelta) {
    TArray<int32> source(0, TArray<int32>::kDoubling);
    source.add(1);
    source.add(2);
    source.add(3);
    TArray<int32> copy(source);
    // The source has 10 slots for its 3 elements; the copy gets just 3 and is therefore full.
    EXPECT_EQ(3, copy.getSize());
    EXPECT_EQ(TArray<int32>::kDoubling, copy.getDelta());
    EXPECT_EQ(contents(source), contents(copy));
    copy.add(4);
    // The inherited doubling starts from 3 here, giving 6 and not the 10 of an array that starts
    // empty.
    EXPECT_EQ(6, copy.getSize());
}

TEST(TArray, SetCapacityCutsTheCountOrFreesTheBlock) {
    TArray<std::string> array;
    for (const char* text : {"a", "b", "c", "d"}) array.add(text);
    // A capacity below the count drops the elements at the end, here "c" and "d".
    EXPECT_TRUE(array.setCapacity(2));
    EXPECT_EQ(2, array.getSize());
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), contents(array));
    EXPECT_TRUE(array.setCapacity(0));
    EXPECT_EQ(0, array.getSize());
    EXPECT_EQ(0, array.getCount());
    EXPECT_FALSE(array.setCapacity(-1));
    // After the block is freed the array stays usable, and the default delta of 10 sizes the next
    // one.
    EXPECT_TRUE(array.add("e"));
    EXPECT_EQ(10, array.getSize());
}

// The value added may live in the array's own block, which growth frees and
// the move of the later elements overwrites.
TEST(TArray, AddingOneOfItsOwnElementsCopiesItFirst) {
    TArray<std::string> full(2, 1);
    full.add("first element, long enough to live on the heap");
    full.add("second");
    // Both slots are taken, so this add must grow the block while its argument still refers to the
    // old one.
    EXPECT_TRUE(full.add(*full.at(0)));
    EXPECT_EQ(*full.at(0), *full.at(2));

    TArray<std::string> roomy(5, 0);
    roomy.add("a");
    roomy.add("b");
    roomy.add("c");
    // Making room moves "a" into slot 1, where the argument refers to. Read after the move it
    // would give "a", so the value "b" has to be copied beforehand.
    EXPECT_TRUE(roomy.insertAt(0, *roomy.at(1)));
    EXPECT_EQ((std::vector<std::string>{"b", "a", "b", "c"}), contents(roomy));
}

TEST(TArrayIterator, WalksForwardsAndBackwards) {
    TArray<int32> array;
    for (int32 i = 1; i <= 3; i++) array.add(i);
    std::unique_ptr<TIterator<int32>> it(array.newIterator());
    std::vector<int32> forward, backward;
    while (!it->done()) forward.push_back(*it->next());
    // Past the end, next and current answer the empty element, which is 0 for integers.
    EXPECT_EQ(0, *it->next());
    EXPECT_EQ(0, *it->current());
    // Puts the position on the last element, so the first previous answers 3.
    it->last();
    while (!it->done()) backward.push_back(*it->previous());
    EXPECT_EQ((std::vector<int32>{1, 2, 3}), forward);
    EXPECT_EQ((std::vector<int32>{3, 2, 1}), backward);
    // previous from position 0 answers the first element and leaves it done.
    it->first();
    EXPECT_EQ(1, *it->previous());
    EXPECT_TRUE(it->done());
}

TEST(TArrayIterator, RemovalBeforeThePositionSkipsOneElement) {
    TArray<int32> array;
    for (int32 i = 1; i <= 4; i++) array.add(i);
    std::unique_ptr<TIterator<int32>> it(array.newIterator());
    it->next();
    it->next();
    EXPECT_EQ(3, *it->current());
    // Removes the equal element found first, without moving the iterator.
    EXPECT_TRUE(array.removeAtIterator(it.get()));
    // The position stays at 2 while the array shrinks to {1, 2, 4}, so the current element is now
    // 4.
    EXPECT_EQ(4, *it->current());
    // Leaves {2, 4}. Position 2 now equals the count, so the walk ends although next never
    // answered 4.
    array.removeAt(0);
    EXPECT_TRUE(it->done());
    EXPECT_FALSE(array.removeAtIterator(nullptr));
}
