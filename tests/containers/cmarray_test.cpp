/*
 * Exercises CmArray, a growing array of object pointers, from construction through insertion,
 * removal and search to its binary form. The ownership mode decides most results: an array may
 * just point to its elements, own them, or share them by taking a reference. Elements are
 * CountedObjects, whose values, reference counts and live count show what the array did with them.
 * An object passed to an owning array belongs to it once the call succeeds, while a refused one
 * stays with the caller, so objects meant to be refused live on the stack. The persistence tests
 * write and read through one shared stream.
 */
#include "containers/cmarray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

#include "base/classfactory.h"
#include "containers/cmlinkedlist.h"
#include "support/countedobject.h"
#include "support/memorystream.h"
#include "support/testarchive.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

typedef std::vector<int32> Values;
typedef std::vector<uint8> Bytes;

class CmArrayTest : public CountedObjectTest {
protected:
    // The capacity after each of n adds.
    static std::vector<int32> capacitiesWhileAdding(CmArray& array, int32 n) {
        // Entry i is the capacity once i + 1 elements are in. The objects are created here and not
        // kept, so the array must already own its elements.
        std::vector<int32> seen;
        for (int32 i = 0; i < n; i++) {
            EXPECT_TRUE(array.add(new CountedObject(i)));
            seen.push_back(array.getSize());
        }
        return seen;
    }
};

}  // namespace

// --- Construction, growth and copies -----------------------------------------

TEST_F(CmArrayTest, GrowsByItsDeltaOrDoubles) {
    // From capacity 0 the 1st, 11th and 21st add each find the array full and add 10, giving 10,
    // 20 and 30.
    CmArray byTen(0, 10);
    byTen.setOwnership(CmContainer::kOwns);
    std::vector<int32> seen = capacitiesWhileAdding(byTen, 21);
    EXPECT_EQ(10, seen[0]);
    EXPECT_EQ(20, seen[10]);
    EXPECT_EQ(30, seen[20]);

    // Doubling 0 would stay 0, so the first step goes to 10. The 11th, 21st and 41st add then
    // double it to 20, 40 and 80.
    CmArray doubling(0, CmArray::kDoubling);
    doubling.setOwnership(CmContainer::kOwns);
    seen = capacitiesWhileAdding(doubling, 41);
    EXPECT_EQ(10, seen[0]);
    EXPECT_EQ(20, seen[10]);
    EXPECT_EQ(40, seen[20]);
    EXPECT_EQ(80, seen[40]);
    EXPECT_EQ(41, doubling.getCount());
}

TEST_F(CmArrayTest, FixedArrayRefusesToGrow) {
    CmArray array(2, CmArray::kFixed);
    fillOwning(array, {1, 2});
    // On the stack, since all three calls must refuse it and leave it to the test.
    CountedObject third(3);
    EXPECT_FALSE(array.add(&third));
    EXPECT_FALSE(array.insertAt(0, &third));
    EXPECT_FALSE(array.addSorted(&third));
    EXPECT_EQ((Values{1, 2}), valuesOf(array));
    EXPECT_EQ(2, array.getSize());
}

TEST_F(CmArrayTest, InvalidNegativeDeltaNeverShrinksTheArray) {
    // Full after one element. Growing by the delta would give 1 - 5 = -4, so the add has to fail
    // and the element has to stay.
    CmArray array(1, -5);
    fillOwning(array, {1});
    CountedObject second(2);
    EXPECT_FALSE(array.add(&second));
    EXPECT_EQ((Values{1}), valuesOf(array));
}

TEST_F(CmArrayTest, NewArrayHasTheCapacityAskedFor) {
    CmArray array(4, 3);
    EXPECT_EQ(4, array.getSize());
    EXPECT_EQ(0, array.getCount());
    EXPECT_TRUE(array.isEmpty());
    EXPECT_EQ(3, array.getDelta());
    EXPECT_EQ(CmContainer::kPointsOnly, array.getOwnership());
    // A negative capacity counts as 0.
    CmArray none(-1, 10);
    EXPECT_EQ(0, none.getSize());
}

TEST_F(CmArrayTest, CopiesAreDeepInModeOneAndKeepCapacityAndDelta) {
    CmArray source(12, 4);
    fillOwning(source, {1, 2, 3});

    CmArray copy(source);
    EXPECT_EQ(12, copy.getSize());
    EXPECT_EQ(4, copy.getDelta());
    EXPECT_EQ(CmContainer::kOwns, copy.getOwnership());
    EXPECT_EQ((Values{1, 2, 3}), valuesOf(copy));
    // An owning copy needs objects of its own, or both arrays would release the same one.
    EXPECT_NE(source.at(0), copy.at(0));

    CmLinkedList list;
    fillOwning(list, {4, 5});
    CmArray fromList(list);
    // Another kind of container has no capacity or delta to take over, so the array gets room for
    // exactly its 2 elements and the delta 10.
    EXPECT_EQ(2, fromList.getSize());
    EXPECT_EQ(10, fromList.getDelta());
    EXPECT_EQ((Values{4, 5}), valuesOf(fromList));

    // The clone is reference counted, so the pointer's deleter drops its reference instead of
    // deleting it.
    std::unique_ptr<CmArray, void (*)(CmArray*)> clone(source.clone(),
                                                       [](CmArray* a) { a->dropReference(); });
    EXPECT_EQ(1, clone->getReferenceCount());
    EXPECT_EQ((Values{1, 2, 3}), valuesOf(*clone));
    EXPECT_NE(source.at(2), clone->at(2));
}

TEST_F(CmArrayTest, AssignmentReplacesTheElementsAndBlock) {
    CmArray source(7, 2);
    fillOwning(source, {1, 2});
    // Capacity and delta differ from the source's, so the checks show that both are replaced along
    // with the elements.
    CmArray target(1, 30);
    fillOwning(target, {9});
    target = source;
    EXPECT_EQ(7, target.getSize());
    EXPECT_EQ(2, target.getDelta());
    EXPECT_EQ((Values{1, 2}), valuesOf(target));
    EXPECT_NE(source.at(0), target.at(0));
    // Releasing the old elements first would destroy the very ones to be copied, so assignment to
    // itself must leave them alone.
    target = target;
    EXPECT_EQ((Values{1, 2}), valuesOf(target));
}

TEST_F(CmArrayTest, CreateFunctionMakesAnEmptyArrayGrowingByTen) {
    FObject* made = ClassFactory::instance()->createByName("CmArray");
    ASSERT_NE(nullptr, made);
    auto* array = dynamic_cast<CmArray*>(made);
    ASSERT_NE(nullptr, array);
    EXPECT_EQ(0, array->getSize());
    EXPECT_EQ(10, array->getDelta());
    // Compared by address: the object and the class name must lead to the same class record.
    EXPECT_EQ(&CmArray::metaClass, array->getMetaClass());
    EXPECT_EQ(&CmContainer::metaClass, CmArray::metaClass.parent);
    // The factory's object comes with one reference, which the test has to give back.
    made->dropReference();
}

TEST(CmArray, AnswersToItsNameAndItsBases) {
    CmArray array;
    EXPECT_STREQ("CmArray", array.getClassName());
    EXPECT_TRUE(array.isExactClass("CmArray"));
    // The exact test leaves base classes out, while isOfClass with true as its second argument
    // takes them in.
    EXPECT_FALSE(array.isExactClass("CmContainer"));
    for (const char* base : {"CmContainer", "CmObject", "FObject"})
        EXPECT_TRUE(array.isOfClass(base, true)) << base;
    EXPECT_FALSE(array.isOfClass("CmLinkedList", true));
}

// --- Insertion ----------------------------------------------------------------

TEST_F(CmArrayTest, InsertAtShiftsAndAppendsAtTheCount) {
    CmArray array;
    fillOwning(array, {1, 3});
    // From {1, 3} this gives {1, 2, 3}. Index 3 is then the count and appends the 4, and index 0
    // moves everything up by one.
    EXPECT_TRUE(array.insertAt(1, new CountedObject(2)));
    EXPECT_TRUE(array.insertAt(3, new CountedObject(4)));
    EXPECT_TRUE(array.insertAt(0, new CountedObject(0)));
    EXPECT_EQ((Values{0, 1, 2, 3, 4}), valuesOf(array));
    CountedObject outside(9);
    // With 5 elements, index 5 would still append and 6 is the first one refused.
    EXPECT_FALSE(array.insertAt(6, &outside));
    EXPECT_FALSE(array.insertAt(-1, &outside));
    EXPECT_FALSE(array.insertAt(0, nullptr));
    EXPECT_EQ(5, array.getCount());
}

// The values already present, in ascending order, the value to add and the index where it must
// land.
struct SortedCase {
    std::vector<int32> present;
    int32 value;
    int32 index;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must be in
// the same namespace as the struct.
void PrintTo(const SortedCase& c, std::ostream* out) {
    *out << ::testing::PrintToString(c.present) << " + " << c.value << " at " << c.index;
}

class AddSorted : public CmArrayTest, public ::testing::WithParamInterface<SortedCase> {};

TEST_P(AddSorted, PutsEqualFirstInFrontAndEqualInnerOrLastBehind) {
    const SortedCase& c = GetParam();
    CmArray array;
    array.setOwnership(CmContainer::kOwns);
    for (int32 value : c.present) array.add(new CountedObject(value));
    CountedObject probe(c.value);
    // The search alone must name the same place that addSorted() uses below.
    EXPECT_EQ(c.index, array.findSortedIndex(&probe));
    auto* element = new CountedObject(c.value);
    ASSERT_TRUE(array.addSorted(element));
    // Looked up by identity, since an equal element may already be present and would be found
    // instead.
    EXPECT_EQ(c.index, array.indexOfIdentical(element));
    Values values = valuesOf(array);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
}

// A value equal to the first of several elements goes in front: 2 into {2, 4, 6} lands at 0. Equal
// to an inner or the last one, it goes behind the whole run: 4 into {2, 4, 4, 4, 6, 8} lands at 4.
// A lone element counts as the last, so 5 into {5} lands at 1.
INSTANTIATE_TEST_SUITE_P(
    CmArray, AddSorted,
    ::testing::Values(SortedCase{{}, 5, 0},
                      SortedCase{{5}, 5, 1},  // the only element is the last one too
                      SortedCase{{5}, 6, 1}, SortedCase{{2, 4, 6}, 2, 0},
                      SortedCase{{2, 4, 4, 4, 6, 8}, 4, 4}, SortedCase{{2, 4, 6}, 6, 3},
                      SortedCase{{2, 4, 6}, 1, 0}, SortedCase{{2, 4, 6}, 5, 2},
                      SortedCase{{1, 2, 3, 4, 5, 6, 7, 8, 9}, 3, 3},
                      SortedCase{{1, 2, 3, 4, 5, 6, 7, 8, 9}, 9, 9}));

TEST_F(CmArrayTest, FindSortedIndexOfNullOrBadBoundsIsMinusOne) {
    CmArray empty;
    CountedObject probe(1);
    // In an empty array the place is 0, which is a valid answer and not the -1 of a failure.
    EXPECT_EQ(0, empty.findSortedIndex(&probe));
    EXPECT_EQ(-1, empty.findSortedIndex(nullptr));
    CmArray array;
    fillOwning(array, {1, 2, 3});
    EXPECT_EQ(-1, array.findSortedIndex(nullptr));
    // Neither -1 nor 4 is a usable starting bound for three elements, and both calls must say so
    // instead of searching.
    EXPECT_EQ(-1, array.findSortedIndex(&probe, -1, -1));
    EXPECT_EQ(-1, array.findSortedIndex(&probe, 4, -1));
    EXPECT_FALSE(array.addSorted(nullptr));
}

// Both lists must be ascending, as the merge expects two sorted inputs.
struct MergeCase {
    std::vector<int32> present;
    std::vector<int32> added;
};

void PrintTo(const MergeCase& c, std::ostream* out) {
    *out << ::testing::PrintToString(c.present) << " + " << ::testing::PrintToString(c.added);
}

class AddAllSorted : public CmArrayTest, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(AddAllSorted, MergesASortedContainer) {
    const MergeCase& c = GetParam();
    CmArray array(0, 10);
    array.setOwnership(CmContainer::kOwns);
    for (int32 value : c.present) array.add(new CountedObject(value));
    // The source only points: the owning array takes the objects over.
    CmArray source;
    for (int32 value : c.added) source.add(new CountedObject(value));

    EXPECT_TRUE(array.addAllSorted(source));
    // The expected order comes from a plain sort of both lists, independent of how the array
    // merges.
    Values expected = c.present;
    expected.insert(expected.end(), c.added.begin(), c.added.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, valuesOf(array));
    EXPECT_GE(array.getSize(), array.getCount());

    // Source elements keep their order, equal ones included.
    std::vector<int32> positions;
    // Values alone cannot tell equal elements apart, so the position of each source object is
    // looked up by identity. Ascending positions prove that equal ones were not exchanged.
    for (int32 i = 0; i < source.getCount(); i++) {
        int32 position = array.indexOfIdentical(source.at(i));
        ASSERT_GE(position, 0);
        positions.push_back(position);
    }
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
}

// The interleaved case turns {1, 5, 9} and {2, 6, 7, 10} into {1, 2, 5, 6, 7, 9, 10}. The last
// case brings 8 + 9 = 17 elements into a capacity of 10, so the array must grow during the merge.
INSTANTIATE_TEST_SUITE_P(CmArray, AddAllSorted,
                         ::testing::Values(MergeCase{{}, {1, 2, 3}},      // into an empty array
                                           MergeCase{{1, 2}, {}},         // nothing to add
                                           MergeCase{{1, 2}, {2, 3, 4}},  // appended
                                           MergeCase{{5, 6}, {1, 2, 5}},  // put in front
                                           MergeCase{{1, 5, 9}, {2, 6, 7, 10}},  // interleaved
                                           MergeCase{{1, 3, 3, 3, 8},
                                                     {0, 3, 3, 4, 9}},  // equal keys
                                           MergeCase{{10, 20, 30, 40, 50, 60, 70, 80},
                                                     {15, 15, 25, 45, 46, 47, 75, 85, 90}}));

TEST_F(CmArrayTest, AddAllSortedRetainsInModeTwo) {
    CmArray source;
    fillOwning(source, {1, 3});
    CmArray array;
    array.setOwnership(CmContainer::kShares);
    CountedObject two(2);
    array.add(&two);
    EXPECT_TRUE(array.addAllSorted(source));
    EXPECT_EQ((Values{1, 2, 3}), valuesOf(array));
    // One reference is held by the owning source and one by the sharing array.
    EXPECT_EQ(2, source.at(0)->getReferenceCount());
    EXPECT_EQ(2, source.at(1)->getReferenceCount());
    // The object two was declared after the array and is destroyed before it, so the array has to
    // let go of it here.
    array.removeAll();
    EXPECT_EQ(1, source.at(0)->getReferenceCount());
    EXPECT_EQ(1, two.getReferenceCount());
}

TEST_F(CmArrayTest, AddAllSortedMakesRoomEvenInAFixedArray) {
    CmArray array(2, CmArray::kFixed);
    fillOwning(array, {1, 5});
    // This source just points to its element, so the owning array becomes its one owner.
    CmArray source;
    source.add(new CountedObject(3));
    // A merge may exceed a fixed capacity, unlike add() and insertAt(), and takes exactly the room
    // needed: 2 + 1 = 3.
    EXPECT_TRUE(array.addAllSorted(source));
    EXPECT_EQ(3, array.getSize());
    EXPECT_EQ((Values{1, 3, 5}), valuesOf(array));
}

TEST_F(CmArrayTest, ReplaceAtReleasesTheOldElement) {
    CmArray array;
    fillOwning(array, {1, 2});
    CmObject* second = array.at(1);
    // Putting an element in its own place must not release it, or the array would be left with a
    // destroyed object.
    EXPECT_TRUE(array.replaceAt(1, second));
    EXPECT_EQ(1, second->getReferenceCount());
    EXPECT_TRUE(array.replaceAt(1, new CountedObject(3)));
    EXPECT_EQ((Values{1, 3}), valuesOf(array));
    CountedObject outside(9);
    EXPECT_FALSE(array.replaceAt(2, &outside));
    EXPECT_FALSE(array.replaceAt(-1, &outside));
    EXPECT_FALSE(array.replaceAt(0, nullptr));

    CmArray sharing;
    sharing.setOwnership(CmContainer::kShares);
    CountedObject a(1), b(2);
    sharing.add(&a);
    EXPECT_TRUE(sharing.replaceAt(0, &b));
    // The replaced object falls from 2 references back to the test's own, and the new one rises
    // from 1 to 2.
    EXPECT_EQ(1, a.getReferenceCount());
    EXPECT_EQ(2, b.getReferenceCount());
    // Both objects are declared after the array and end before it, so it must drop b first.
    sharing.removeAll();
}

// --- Removal ------------------------------------------------------------------

TEST_F(CmArrayTest, RemoveAtChecksTheIndex) {
    CmArray array;
    fillOwning(array, {1, 2, 3});
    EXPECT_FALSE(array.removeAt(3));
    EXPECT_FALSE(array.removeAt(-1));
    // The last element goes first, so index 0 still means the 1, and {1, 2, 3} becomes {1, 2} and
    // then {2}.
    EXPECT_TRUE(array.removeAt(2));
    EXPECT_TRUE(array.removeAt(0));
    EXPECT_EQ((Values{2}), valuesOf(array));
    // Removal lowers the count but not the capacity, still 10 from the first growth.
    EXPECT_EQ(10, array.getSize());
}

TEST_F(CmArrayTest, RemoveTakesThatVeryPointer) {
    CmArray array;
    fillOwning(array, {4, 4});
    // Equal in value but a different object, so remove() must not take one of the array's elements
    // for it.
    CountedObject equal(4);
    EXPECT_FALSE(array.remove(&equal));
    EXPECT_FALSE(array.remove(nullptr));
    CmObject* second = array.at(1);
    EXPECT_TRUE(array.remove(second));
    EXPECT_EQ(1, array.getCount());
    // The removed element was released, so just the pointers are compared here.
    EXPECT_NE(second, array.at(0));
    CmArray empty;
    EXPECT_FALSE(empty.remove(&equal));
}

TEST_F(CmArrayTest, RemoveAtIteratorTakesAnyIteratorsCurrentElement) {
    CmArray array;
    fillOwning(array, {1, 2, 3});
    CmLinkedList list;
    // The list points to the array's third element without owning it.
    list.add(array.at(2));
    std::unique_ptr<CmIterator> foreign(list.newIterator());
    // What counts is the iterator's current element, which the array looks up among its own, not
    // the position in the list.
    EXPECT_TRUE(array.removeAtIterator(foreign.get()));
    EXPECT_EQ((Values{1, 2}), valuesOf(array));

    std::unique_ptr<CmIterator> own(array.newIterator());
    own->next();
    EXPECT_EQ(1, array.indexOfIterator(own.get()));
    EXPECT_TRUE(array.removeAtIterator(own.get()));
    EXPECT_EQ((Values{1}), valuesOf(array));
    // The iterator stood at index 1. With one element left that index is past the end, so it is
    // done without another step.
    EXPECT_TRUE(own->done());
    EXPECT_FALSE(array.removeAtIterator(own.get()));
    EXPECT_EQ(-1, array.indexOfIterator(own.get()));
    EXPECT_FALSE(array.removeAtIterator(nullptr));
    // The list still has the pointer to the removed element. It does not own it, so clearing the
    // list just forgets the pointer.
    list.removeAll();
}

TEST_F(CmArrayTest, RemoveAllKeepsTheBlock) {
    CmArray array(3, 10);
    fillOwning(array, {1, 2, 3});
    array.removeAll();
    EXPECT_TRUE(array.isEmpty());
    EXPECT_EQ(3, array.getSize());
    // The block still has 3 places, but access is checked against the count, which is 0.
    EXPECT_EQ(nullptr, array.at(0));
}

TEST_F(CmArrayTest, ResizeReleasesWhatNoLongerFits) {
    CmArray array;
    fillOwning(array, {1, 2, 3, 4});
    // Taken after filling, so the differences below count just the objects released by resize().
    int32 live = CountedObject::liveCount();
    EXPECT_TRUE(array.resize(2));
    EXPECT_EQ(2, array.getSize());
    EXPECT_EQ((Values{1, 2}), valuesOf(array));
    EXPECT_EQ(live - 2, CountedObject::liveCount());
    EXPECT_TRUE(array.resize(5));
    EXPECT_EQ(5, array.getSize());
    EXPECT_EQ((Values{1, 2}), valuesOf(array));
    EXPECT_FALSE(array.resize(-1));
    EXPECT_TRUE(array.resize(0));
    EXPECT_EQ(0, array.getSize());
    EXPECT_TRUE(array.isEmpty());
    // Two objects went at resize(2) and the other two at resize(0), none at the growth between
    // them.
    EXPECT_EQ(live - 4, CountedObject::liveCount());
    EXPECT_TRUE(array.add(new CountedObject(1)));
    // With no block left, the next add starts again at the delta of 10.
    EXPECT_EQ(10, array.getSize());
}

// --- Access and search --------------------------------------------------------

TEST_F(CmArrayTest, SearchesAskTheElements) {
    CmArray array;
    fillOwning(array, {1, 2, 1});
    CountedObject one(1), three(3);
    // The result is the array's own element, the first equal one, and not the object used for the
    // search.
    EXPECT_EQ(array.at(0), array.findEqual(&one));
    EXPECT_EQ(nullptr, array.findEqual(&three));
    EXPECT_EQ(nullptr, array.findEqual(nullptr));
    EXPECT_TRUE(array.containsEqual(&one));
    EXPECT_FALSE(array.containsEqual(&three));
    EXPECT_EQ(2, array.countEqual(&one));
    EXPECT_EQ(0, array.countEqual(nullptr));
    EXPECT_EQ(0, array.indexOfEqual(&one));
    EXPECT_EQ(-1, array.indexOfEqual(&three));
    // The elements at 0 and 2 are equal, so a search by value would stop at 0, while identity
    // leads to 2.
    EXPECT_EQ(2, array.indexOfIdentical(array.at(2)));
    EXPECT_EQ(-1, array.indexOfIdentical(&one));
    EXPECT_EQ(-1, array.indexOfIdentical(nullptr));
    EXPECT_TRUE(array.containsIdentical(array.at(1)));
    EXPECT_FALSE(array.containsIdentical(&one));
    EXPECT_EQ(nullptr, array.at(3));
    EXPECT_EQ(nullptr, array.at(-1));
}

TEST_F(CmArrayTest, SwapExchangesTwoPointers) {
    CmArray array;
    fillOwning(array, {1, 2, 3});
    // Equal indices are valid and change nothing.
    EXPECT_TRUE(array.swap(1, 1));
    EXPECT_FALSE(array.swap(0, 3));
    EXPECT_FALSE(array.swap(-1, 0));
    EXPECT_TRUE(array.swap(0, 2));
    EXPECT_EQ((Values{3, 2, 1}), valuesOf(array));
    // Swapping moves pointers and must not touch the reference counts.
    EXPECT_EQ(1, array.at(0)->getReferenceCount());
}

TEST_F(CmArrayTest, SortOrdersByCompare) {
    CmArray array;
    // Twenty values with 3 and 5 occurring twice. The size check below makes sure that none is
    // lost, which sorted order alone would not show.
    fillOwning(array, {5, 3, 9, 1, 3, 7, 0, 8, 2, 6, 4, 5, 11, 10, 12, 13, 15, 14, 16, 17});
    array.sort();
    Values values = valuesOf(array);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_EQ(20u, values.size());
    CmArray empty;
    empty.sort();
    EXPECT_TRUE(empty.isEmpty());
}

// --- Binary form --------------------------------------------------------------

class CmArrayPersistence : public CmArrayTest {
protected:
    bool save(CmArray& array) {
        TestArchive writer(stream, FArchive::kWriting);
        bool saved = array.save(writer);
        // Back to the start, so that the tests read the stream from its first byte.
        stream.rewind();
        return saved;
    }
    bool load(CmArray& array) {
        // Rewinding here too lets one saved array be loaded several times.
        stream.rewind();
        TestArchive reader(stream, FArchive::kReading);
        return array.load(reader);
    }
    // An array as the class registry makes it for a load.
    static CmArray* created() {
        // The caller gets one reference and has to drop it.
        return static_cast<CmArray*>(ClassFactory::instance()->createByName("CmArray"));
    }

    // Shared by save() and load(), so what one test step writes is what the next one reads.
    MemoryStream stream;
};

TEST_F(CmArrayPersistence, EmptyDoublingArrayIsStoredAsGrowingByTen) {
    CmArray array(0, CmArray::kDoubling);
    EXPECT_TRUE(save(array));
    // Four bytes of delta, two of ownership mode and four of element count, high byte first.
    // Doubling is not kept: the delta is written as 10.
    EXPECT_EQ((Bytes{0, 0, 0, 0x0A, 0, 0, 0, 0, 0, 0}), stream.bytes());
    CmArray* loaded = created();
    EXPECT_TRUE(load(*loaded));
    EXPECT_EQ(10, loaded->getDelta());
    loaded->dropReference();
}

TEST_F(CmArrayPersistence, SavesDeltaThenTheContainerRecord) {
    CmArray array(0, 7);
    fillOwning(array, {1, 2, 3});
    EXPECT_TRUE(save(array));
    Bytes head(stream.bytes().begin(), stream.bytes().begin() + 10);
    // Delta 7, ownership mode 1 for owning, then 3 elements. The elements follow after these ten
    // bytes.
    EXPECT_EQ((Bytes{0, 0, 0, 7, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03}), head);

    CmArray* loaded = created();
    EXPECT_TRUE(load(*loaded));
    EXPECT_EQ(7, loaded->getDelta());
    EXPECT_EQ(CmContainer::kOwns, loaded->getOwnership());
    EXPECT_EQ((Values{1, 2, 3}), valuesOf(*loaded));
    // The load must have used up the stream exactly, or whatever is stored behind the array would
    // be read from the wrong place.
    EXPECT_EQ(stream.bytes().size(), static_cast<size_t>(stream.tell()));
    loaded->dropReference();
}

TEST_F(CmArrayPersistence, LoadingIntoAFilledArrayAppends) {
    CmArray source;
    fillOwning(source, {2, 3});
    ASSERT_TRUE(save(source));
    CmArray target;
    fillOwning(target, {1});
    EXPECT_TRUE(load(target));
    // The element already present stays in front, and the loaded ones follow it.
    EXPECT_EQ((Values{1, 2, 3}), valuesOf(target));
}

TEST_F(CmArrayPersistence, TruncatedStreamLoadsAsModeZeroWithNoElements) {
    // Two bytes are too few even for the delta. The delta, mode and count then end up as zero
    // values and replace the 5 and the owning mode set below, yet the load reports success.
    stream.memory.bytes = {0, 0};
    CmArray array(0, 5);
    array.setOwnership(CmContainer::kOwns);
    EXPECT_TRUE(load(array));
    EXPECT_EQ(CmArray::kFixed, array.getDelta());
    EXPECT_EQ(CmContainer::kPointsOnly, array.getOwnership());
    EXPECT_TRUE(array.isEmpty());
}

TEST_F(CmArrayPersistence, FixedArrayMakesRoomForWhatItLoads) {
    CmArray source(3, CmArray::kFixed);
    fillOwning(source, {1, 2, 3});
    ASSERT_TRUE(save(source));

    // A created array starts with capacity 0 and takes over the fixed delta, so its room cannot
    // come from normal growth. The load has to reserve the 3 places itself.
    CmArray* loaded = created();
    EXPECT_TRUE(load(*loaded));
    EXPECT_EQ((Values{1, 2, 3}), valuesOf(*loaded));
    EXPECT_EQ(CmArray::kFixed, loaded->getDelta());
    EXPECT_EQ(3, loaded->getSize());
    loaded->dropReference();

    // Room it had already stays.
    CmArray roomy(6, 10);
    fillOwning(roomy, {0});
    EXPECT_TRUE(load(roomy));
    EXPECT_EQ((Values{0, 1, 2, 3}), valuesOf(roomy));
    // One element plus three loaded make 4, which fit into the 6 places, so the block is neither
    // grown nor cut to size.
    EXPECT_EQ(6, roomy.getSize());
}

TEST_F(CmArrayPersistence, SaveFailsWhenTheDeltaCannotBeWritten) {
    CmArray array;
    // The delta takes four bytes, so a limit of two makes its write fail, and save() must pass
    // that on.
    stream.setWriteLimit(2);
    EXPECT_FALSE(save(array));
}
