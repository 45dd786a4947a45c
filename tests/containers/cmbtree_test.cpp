/*
 * Exercises a sorted B-tree container both at the level of its nodes and through its public
 * interface. Shape tests compare the nodes with layouts worked out by hand, a seeded random test
 * runs the tree beside a std::multiset, and the rest cover equal elements, node memory, iteration,
 * refused calls, ownership, copies and stored forms. Elements are mostly created with new and
 * handed to an owning tree, which releases them on removal; a pointer a test keeps past that point
 * may be compared but not dereferenced. Tests that use the fixture's tree leave emptying it to
 * TearDown.
 */
#include "containers/cmbtree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/classfactory.h"
#include "containers/cmarray.h"
#include "containers/cmlinkedlist.h"
#include "support/btreeinvariants.h"
#include "support/countedobject.h"
#include "support/memorystream.h"
#include "support/testarchive.h"
#include "support/testattributes.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

typedef std::vector<int32> Values;
typedef std::vector<std::string> Levels;

class CmBTreeTest : public CountedObjectTest {
protected:
    void TearDown() override {
        // The member tree is destroyed only after TearDown has finished, so its elements would
        // still be alive when the base fixture's TearDown runs unless they are released here
        // first.
        tree.removeAll();
        CountedObjectTest::TearDown();
    }

    // Removes one element equal to value.
    bool removeValue(int32 value) {
        // The probe matches by value and never enters the tree, so it can live on the stack. The
        // result is false when no equal element exists.
        CountedObject probe(value);
        return tree.remove(&probe);
    }

    CmBTree tree;
};

}  // namespace

// --- Shape --------------------------------------------------------------------

struct ShapeCase {
    // Also becomes the suffix of the generated test name, so it must be unique in the table and
    // consist of letters, digits or underscores.
    const char* name;
    // A node splits on reaching this many items, so at rest it holds at most order - 1: with order
    // 3 the third item causes a split.
    int32 order;
    // Sequence matters here and in removes: the same values added in another order can give
    // different nodes.
    Values adds;
    Values removes;
    // One string per level from the root down, with each node in brackets; an empty list means
    // there is no root.
    Levels levels;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// ShapeCase. Failures then show the case name instead of raw bytes.
void PrintTo(const ShapeCase& c, std::ostream* out) {
    *out << c.name;
}

class CmBTreeShape : public CmBTreeTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(CmBTreeShape, SplitsMergesAndBorrowsAsExpected) {
    const ShapeCase& c = GetParam();
    // A local tree is needed because the order is fixed at construction and the fixture's member
    // is built with the default.
    CmBTree shaped(c.order);
    shaped.setOwnership(CmContainer::kOwns);
    for (int32 value : c.adds) EXPECT_TRUE(shaped.add(new CountedObject(value)));
    // Removing 1 from 1 to 7 in order 3 empties leaf [1]. Its sibling [3] has nothing to spare, so
    // 2 comes down and they merge to [2,3]. That empties the parent, which merges with [6] around
    // 4 into [4,6]; the old root is left without items and goes. Removing 4 instead puts its
    // successor 5 in the root, and the emptied leaf then merges to [6,7].
    for (int32 value : c.removes) {
        CountedObject probe(value);
        EXPECT_TRUE(shaped.remove(&probe)) << value;
    }
    EXPECT_EQ(c.levels, btreeLevels(shaped));
    EXPECT_TRUE(btreeHolds(shaped));
}

// The item at index order / 2 moves up on a split: 3 / 2 = 1 sends up 2 from [1,2,3], 4 / 2 = 2
// sends up 3 from [1,2,3,4] and leaves two on the left and one on the right. In the borrowing
// cases an item passes through the parent: removing 1 from [2] over [1] [3,4] brings 2 down and
// sends 3 up. Adding 2, 3, 4, 1 builds [3] over [1,2] [4], the mirror image, so that the last
// child has to borrow from its left.
INSTANTIATE_TEST_SUITE_P(
    CmBTree, CmBTreeShape,
    ::testing::Values(
        ShapeCase{"ThreeSplitOnce", 3, {1, 2, 3}, {}, {"[2]", "[1] [3]"}},
        ShapeCase{"FiveSplitTwice", 3, {1, 2, 3, 4, 5}, {}, {"[2,4]", "[1] [3] [5]"}},
        ShapeCase{"SevenGrowAThirdLevel",
                  3,
                  {1, 2, 3, 4, 5, 6, 7},
                  {},
                  {"[4]", "[2] [6]", "[1] [3] [5] [7]"}},
        ShapeCase{"RemovingOneMergesTwiceAndDropsTheRoot",
                  3,
                  {1, 2, 3, 4, 5, 6, 7},
                  {1},
                  {"[4,6]", "[2,3] [5] [7]"}},
        ShapeCase{"RemovingTheRootItemTakesItsSuccessor",
                  3,
                  {1, 2, 3, 4, 5, 6, 7},
                  {4},
                  {"[2,5]", "[1] [3] [6,7]"}},
        ShapeCase{"RemovingBorrowsFromTheRightSibling", 3, {1, 2, 3, 4}, {1}, {"[3]", "[2] [4]"}},
        ShapeCase{"LastChildBorrowsFromTheLeftSibling", 3, {2, 3, 4, 1}, {4}, {"[2]", "[1] [3]"}},
        ShapeCase{"RemovingEverythingLeavesNoRoot", 3, {1, 2, 3}, {2, 1, 3}, {}},
        ShapeCase{"OrderFourKeepsTwoOnTheLeft", 4, {1, 2, 3, 4}, {}, {"[3]", "[1,2] [4]"}},
        ShapeCase{"OrderFiveSplitsEvenly", 5, {1, 2, 3, 4, 5}, {}, {"[3]", "[1,2] [4,5]"}}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

TEST_F(CmBTreeTest, OrdersBelowThreeBecomeThree) {
    // Three is the smallest order that works: a node splitting at two items would send one up and
    // leave one of its halves empty.
    EXPECT_EQ(3, CmBTree(1).getOrder());
    EXPECT_EQ(3, CmBTree(-5).getOrder());
    EXPECT_EQ(7, CmBTree(7).getOrder());
}

TEST(CmBTree, IsCreatedByNameWithOrderThree) {
    FObject* created = ClassFactory::instance()->createByName("CmBTree");
    ASSERT_NE(nullptr, created);
    auto* tree = static_cast<CmBTree*>(created);
    EXPECT_EQ(3, tree->getOrder());
    EXPECT_TRUE(tree->isEmpty());
    EXPECT_TRUE(tree->isOfClass("CmContainer", true));
    EXPECT_TRUE(tree->isOfClass("FObject", true));
    EXPECT_FALSE(tree->isExactClass("CmContainer"));
    EXPECT_EQ(&CmBTree::metaClass, tree->getMetaClass());
    // The factory hands its caller a reference, which is returned here.
    created->dropReference();
}

// --- Equal elements -----------------------------------------------------------

TEST_F(CmBTreeTest, KeepsEqualElementsInInsertionOrder) {
    tree.setOwnership(CmContainer::kOwns);
    tree.add(new CountedObject(9));
    std::vector<CmObject*> fives;
    for (int i = 0; i < 3; i++) {
        fives.push_back(new CountedObject(5));
        EXPECT_TRUE(tree.add(fives.back()));
    }
    CountedObject five(5);
    EXPECT_EQ(4, tree.getCount());
    // After 9, 5a, 5b the leaf splits to [5b] over [5a] [9], and 5c joins the 9. Equal elements
    // thus lie on both sides of an equal separator, and a count that followed a single path down
    // would miss some.
    EXPECT_EQ(3, tree.countEqual(&five));
    EXPECT_EQ(fives[0], tree.at(0));
    EXPECT_EQ(fives[1], tree.at(1));
    EXPECT_EQ(fives[2], tree.at(2));
    EXPECT_TRUE(btreeHolds(tree));
}

TEST_F(CmBTreeTest, RemovesByPointerAnEqualElementOffTheSearchPath) {
    // Root [5b] over [5a] [5c, 9]: the search for 5a's position leads right of
    // 5b, yet 5a sits left of it.
    tree.setOwnership(CmContainer::kOwns);
    std::vector<CmObject*> fives;
    for (int i = 0; i < 3; i++) {
        fives.push_back(new CountedObject(5));
        tree.add(fives.back());
    }
    tree.add(new CountedObject(9));
    ASSERT_EQ((Levels{"[5]", "[5] [5,9]"}), btreeLevels(tree));

    // Taking out 5a empties its leaf, which borrows: 5b comes down and 5c goes up, giving [5c]
    // over [5b] [9].
    EXPECT_TRUE(tree.removeAt(0));
    EXPECT_EQ(fives[1], tree.at(0));
    std::unique_ptr<CmIterator> iterator(tree.newIterator());
    // The new iterator stands on 5b, which again lies left of an equal separator, so removal
    // through an iterator meets the same situation as removeAt did.
    EXPECT_TRUE(tree.removeAtIterator(iterator.get()));
    EXPECT_EQ(fives[2], tree.at(0));
    EXPECT_EQ((Values{5, 9}), valuesOf(tree));
    EXPECT_TRUE(btreeHolds(tree));
}

TEST_F(CmBTreeTest, SplitBesideAnEqualSeparatorKeepsTheOrder) {
    // [7a,7c] over [5] [7b] [8]; removing 5 merges to [7c] over [7a,7b] [8].
    // Adding 2 splits [2,7a,7b]: the median 7a goes in front of the equal 7c,
    // beside the node it came from. Behind 7c it would put the new node [7b]
    // after [8].
    tree.setOwnership(CmContainer::kOwns);
    std::vector<CmObject*> sevens;
    // 7a, 5, 8 split to [7a] over [5] [8]; 7b joins the 8, and 7c splits that leaf, sending 7c up
    // beside 7a.
    for (int32 value : {7, 5, 8, 7, 7}) {
        auto* object = new CountedObject(value);
        if (value == 7)
            sevens.push_back(object);
        tree.add(object);
    }
    ASSERT_EQ((Levels{"[7,7]", "[5] [7] [8]"}), btreeLevels(tree));
    EXPECT_TRUE(removeValue(5));
    EXPECT_TRUE(tree.add(new CountedObject(2)));
    EXPECT_EQ((Levels{"[7,7]", "[2] [7] [8]"}), btreeLevels(tree));
    EXPECT_EQ((Values{2, 7, 7, 7, 8}), valuesOf(tree));
    // The values alone cannot tell the sevens apart, so their order is checked by pointer.
    for (int32 i = 0; i < 3; i++) EXPECT_EQ(sevens[i], tree.at(i + 1));
    EXPECT_TRUE(btreeHolds(tree));
}

// --- Seeded random comparison -------------------------------------------------

class CmBTreeRandom : public CountedObjectTest, public ::testing::WithParamInterface<int32> {};

TEST_P(CmBTreeRandom, MatchesAMultisetThroughInsertsAndRemoves) {
    CmBTree tree(GetParam());
    tree.setOwnership(CmContainer::kOwns);
    std::multiset<int32> expected;
    std::map<const CmObject*, int32> serial;  // the order of insertion
    // A fixed seed makes a failing step repeatable, and adding the order gives each parameter a
    // sequence of its own.
    std::mt19937 random(20240517u + GetParam());
    // Just 64 values over 1000 steps make duplicates frequent, which is where ordering is hardest
    // to keep.
    std::uniform_int_distribution<int32> valueOf64(0, 63), percent(0, 99);

    for (int32 step = 0; step < 1000; step++) {
        int32 kind = percent(random);
        int32 count = tree.getCount();
        // Out of 100 draws, 55 add, 25 remove by value, 10 remove by index and 10 through an
        // iterator. An empty tree gets an add whatever was drawn, so the index range 0 to count -
        // 1 below is valid.
        if (kind < 55 || count == 0) {
            auto* object = new CountedObject(valueOf64(random));
            // Assigning, not inserting, matters if the allocator hands out the address of a
            // released element again: any old entry is overwritten.
            serial[object] = step;
            ASSERT_TRUE(tree.add(object));
            expected.insert(object->value);
        } else if (kind < 80) {
            CountedObject probe(valueOf64(random));
            CmObject* found = tree.findEqual(&probe);
            ASSERT_EQ(found != nullptr, expected.count(probe.value) > 0);
            // Done before the removal, while found still points to a live element. This relies on
            // remove taking out the very element that findEqual returned. A null found erases
            // nothing.
            serial.erase(found);
            ASSERT_EQ(found != nullptr, tree.remove(&probe));
            if (found)
                expected.erase(expected.find(probe.value));
        } else {
            int32 index = std::uniform_int_distribution<int32>(0, count - 1)(random);
            CmObject* element = tree.at(index);
            // The value must be read before the removal, which releases the element. Erasing
            // through find takes out one copy; erasing by value would drop every equal one from
            // the multiset.
            expected.erase(expected.find(KestrovanTest::valueOf(element)));
            serial.erase(element);
            if (kind < 90) {
                ASSERT_TRUE(tree.removeAt(index));
            } else {
                std::unique_ptr<CmIterator> iterator(tree.newIterator());
                iterator->skipForward(index);
                ASSERT_TRUE(tree.removeAtIterator(iterator.get()));
            }
        }

        ASSERT_TRUE(btreeHolds(tree)) << "step " << step;
        ASSERT_EQ(Values(expected.begin(), expected.end()), valuesOf(tree)) << "step " << step;
        // Equal elements stay in the order in which they came.
        std::unique_ptr<CmIterator> iterator(tree.newIterator());
        // In a sorted walk equal elements are neighbours, so comparing each with the one before it
        // is enough. A step adds at most one element, so serials differ and the comparison can be
        // strict.
        for (CmObject* before = nullptr; !iterator->done();) {
            CmObject* element = iterator->next();
            if (before && element->compare(before) == 0) {
                ASSERT_LT(serial[before], serial[element]) << "step " << step;
            }
            before = element;
        }
    }
}

// Odd and even orders are both present because an even order splits into unequal halves.
INSTANTIATE_TEST_SUITE_P(CmBTree, CmBTreeRandom, ::testing::Values(3, 4, 5, 6, 16));

// --- Memory -------------------------------------------------------------------

TEST_F(CmBTreeTest, ATreeThatShrinksGivesBackTheBlocksOfItsFreedNodes) {
    constexpr int32 kGrown = 100000;
    constexpr int32 kKept = 10;
    for (int32 order : {3, 16}) {
        SCOPED_TRACE(order);
        CmBTree shrinking(order);
        shrinking.setOwnership(CmContainer::kOwns);
        std::vector<int32> values(kGrown);
        for (int32 i = 0; i < kGrown; i++) values[i] = i;
        std::mt19937 random(7u + uint32(order));
        // 100000 / 10 = 10000, so the values kept are 0, 10000, 20000 and so on up to 90000: ten,
        // as kKept says.
        auto kept = [](int32 value) { return value % (kGrown / kKept) == 0; };
        for (int32 round = 0; round < 2; round++) {
            // Grown again around the few it kept the second time.
            std::shuffle(values.begin(), values.end(), random);
            for (int32 value : values) {
                // The ten survivors of the first round are still in the tree; adding them again
                // would create duplicates and make the count 100010.
                if (round > 0 && kept(value))
                    continue;
                ASSERT_TRUE(shrinking.add(new CountedObject(value)));
            }
            ASSERT_EQ(kGrown, shrinking.getCount());
            const size_t grownBytes = shrinking.getNodeBytes();
            // All but every ten-thousandth, in an order of their own.
            std::shuffle(values.begin(), values.end(), random);
            // Moves the ten kept values to the front, so the removal loop can start at index
            // kKept. The others stay in shuffled order, spreading the removals over the whole
            // tree.
            std::stable_partition(values.begin(), values.end(), kept);
            for (int32 i = kKept; i < kGrown; i++) {
                CountedObject probe(values[i]);
                ASSERT_TRUE(shrinking.remove(&probe)) << values[i];
            }
            // Among the invariants: every block held has a node in use, but
            // for one kept for the next growth.
            ASSERT_TRUE(btreeHolds(shrinking));
            ASSERT_EQ(kKept, shrinking.getCount());
            // Ten elements out of 100000 must leave less than a twentieth of the bytes. A tree
            // that merged nodes but held on to their blocks would fail here.
            EXPECT_LT(shrinking.getNodeBytes(), grownBytes / 20);
        }
        // Emptying the tree gives back even the block that may be kept for later growth.
        shrinking.removeAll();
        EXPECT_EQ(0, shrinking.countNodeBlocks());
        EXPECT_EQ(0u, shrinking.getNodeBytes());
    }
}

// --- Searches, iteration and failures -----------------------------------------

TEST_F(CmBTreeTest, SearchesCompareTheGivenObject) {
    fillOwning(tree, {4, 2, 6, 1, 3, 5, 7, 3});
    CountedObject three(3), eight(8);
    CmObject* found = tree.findEqual(&three);
    // The search returns the stored element, not the equal probe passed in.
    EXPECT_NE(&three, found);
    EXPECT_EQ(3, valueOf(found));
    EXPECT_TRUE(tree.containsEqual(&three));
    EXPECT_EQ(2, tree.countEqual(&three));
    EXPECT_EQ(nullptr, tree.findEqual(&eight));
    EXPECT_EQ(0, tree.countEqual(&eight));
    EXPECT_EQ(7, valueOf(tree.at(7)));
    EXPECT_EQ(nullptr, tree.at(8));
    EXPECT_TRUE(tree.containsIdentical(found));
    // Sorted, the values are 1, 2, 3, 3, 4, 5, 6, 7, so index 2 is the first of the two threes.
    EXPECT_EQ(2, tree.indexOf(&three));
    EXPECT_EQ(8, tree.getSize());
}

TEST_F(CmBTreeTest, WalksAscendingForwardAndDescendingBackward) {
    fillOwning(tree, {8, 3, 10, 1, 6, 14, 4, 7, 13, 2, 5, 9, 11, 12});
    Values ascending{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    EXPECT_EQ(ascending, valuesOf(tree));
    EXPECT_EQ(Values(ascending.rbegin(), ascending.rend()), valuesBackwardOf(tree));

    std::unique_ptr<CmIterator> iterator(tree.newIterator());
    iterator->last();
    // next returns the element the iterator stands on and then steps, so from the last element it
    // yields 14 and is done. previous works the same way in the other direction.
    EXPECT_EQ(14, valueOf(iterator->next()));
    EXPECT_TRUE(iterator->done());
    // Once past the end, stepping back does not re-enter the tree; first or last has to set the
    // position again.
    EXPECT_EQ(nullptr, iterator->previous());
    EXPECT_EQ(nullptr, iterator->current());
    iterator->first();
    EXPECT_EQ(1, valueOf(iterator->previous()));
    EXPECT_TRUE(iterator->done());
}

TEST_F(CmBTreeTest, EmptyTreeIteratorIsDone) {
    // Filling and then emptying the tree covers the state after the root has been removed, not
    // just that of a new tree.
    fillOwning(tree, {1});
    EXPECT_TRUE(removeValue(1));
    EXPECT_EQ(nullptr, tree.getRoot());
    std::unique_ptr<CmIterator> iterator(tree.newIterator());
    EXPECT_TRUE(iterator->done());
    EXPECT_EQ(nullptr, iterator->next());
    iterator->last();
    EXPECT_TRUE(iterator->done());
    EXPECT_EQ(nullptr, iterator->current());
}

TEST_F(CmBTreeTest, RefusesNullAbsentAndOutOfRange) {
    fillOwning(tree, {1, 2, 3});
    CountedObject absent(4);
    EXPECT_FALSE(tree.add(nullptr));
    EXPECT_FALSE(tree.remove(nullptr));
    EXPECT_FALSE(tree.remove(&absent));
    EXPECT_EQ(nullptr, tree.findEqual(nullptr));
    EXPECT_FALSE(tree.containsEqual(nullptr));
    EXPECT_EQ(0, tree.countEqual(nullptr));
    EXPECT_FALSE(tree.removeAt(3));
    EXPECT_FALSE(tree.removeAt(-1));
    EXPECT_FALSE(tree.removeAtIterator(nullptr));
    std::unique_ptr<CmIterator> iterator(tree.newIterator());
    // Steps off the front, leaving the iterator without a current element, which removal must
    // refuse.
    iterator->previous();
    EXPECT_FALSE(tree.removeAtIterator(iterator.get()));
    EXPECT_EQ((Values{1, 2, 3}), valuesOf(tree));

    CmBTree empty;
    EXPECT_FALSE(empty.remove(&absent));
    EXPECT_FALSE(empty.removeAt(0));
}

// --- Ownership and copies -----------------------------------------------------

TEST_F(CmBTreeTest, SharingTreeAddsAndDropsOneReferenceEach) {
    CountedObject a(1), b(2);
    // In this mode the tree gives back just the reference it added itself, so elements on the
    // stack are fine: their own reference keeps the count at 1.
    tree.setOwnership(CmContainer::kShares);
    tree.add(&b);
    tree.add(&a);
    EXPECT_EQ(2, a.getReferenceCount());
    // Index 0 is a, although b was added first.
    EXPECT_TRUE(tree.removeAt(0));
    EXPECT_EQ(1, a.getReferenceCount());
    tree.removeAll();
    EXPECT_EQ(1, b.getReferenceCount());
    EXPECT_TRUE(tree.isEmpty());
    EXPECT_EQ(CmContainer::kShares, tree.getOwnership());
}

TEST_F(CmBTreeTest, CopiesKeepTheOrderAndCloneInModeOne) {
    // Order 5 differs from the default of 3, so a copy that lost the order would be noticed.
    CmBTree source(5);
    fillOwning(source, {3, 1, 2});
    CmBTree* copy = source.clone();
    EXPECT_EQ(5, copy->getOrder());
    EXPECT_EQ(CmContainer::kOwns, copy->getOwnership());
    EXPECT_EQ((Values{1, 2, 3}), valuesOf(*copy));
    EXPECT_NE(source.at(0), copy->at(0));

    CmBTree assigned(4);
    fillOwning(assigned, {9});
    // The target starts with another order and an element of its own; both must be replaced, not
    // merged with the source.
    assigned = *copy;
    // The source of the assignment goes before the result is read, so assigned must hold elements
    // that survive it.
    copy->dropReference();
    EXPECT_EQ(5, assigned.getOrder());
    EXPECT_EQ((Values{1, 2, 3}), valuesOf(assigned));

    CmArray array;
    fillOwning(array, {3, 1, 2});
    // An array has no order to pass on, so the tree takes the default and sorts what it receives.
    CmBTree fromArray(array);
    EXPECT_EQ(3, fromArray.getOrder());
    EXPECT_EQ((Values{1, 2, 3}), valuesOf(fromArray));
}

// --- Persistent forms ---------------------------------------------------------

TEST_F(CmBTreeTest, StoredFormIsAscendingAndLoadsInSortedPlaces) {
    MemoryStream stream;
    fillOwning(tree, {2, 3, 1});
    {
        TestArchive writer(stream, FArchive::kWriting);
        ASSERT_TRUE(tree.save(writer));
    }
    // Fixes the leading bytes themselves: a change made to save and load alike would still pass a
    // round trip but fail here.
    std::vector<uint8> head(stream.bytes().begin(), stream.bytes().begin() + 6);
    EXPECT_EQ((std::vector<uint8>{0, 1, 0, 0, 0, 3}), head);

    // Loading into a tree that holds elements places each by add.
    auto* loaded = static_cast<CmBTree*>(ClassFactory::instance()->createByName("CmBTree"));
    fillOwning(*loaded, {2});
    // Writing left the stream at its end; reading has to start from the first byte.
    stream.rewind();
    TestArchive reader(stream, FArchive::kReading);
    EXPECT_TRUE(loaded->load(reader));
    EXPECT_EQ(CmContainer::kOwns, loaded->getOwnership());
    // The 2 already present stays beside the loaded 1, 2 and 3, so loading adds to the contents
    // and does not replace them.
    EXPECT_EQ((Values{1, 2, 2, 3}), valuesOf(*loaded));
    EXPECT_TRUE(btreeHolds(*loaded));
    loaded->dropReference();
}

TEST_F(CmBTreeTest, AttributeFormLoadsAListInSortedPlaces) {
    CmLinkedList list;
    fillOwning(list, {3, 1, 2});
    TestAttributes attributes;
    ASSERT_TRUE(list.saveAttributes(attributes));
    EXPECT_TRUE(tree.loadAttributes(attributes));
    EXPECT_EQ(CmContainer::kOwns, tree.getOwnership());
    EXPECT_EQ((Values{1, 2, 3}), valuesOf(tree));
    // The list's second element, 1, is the tree's first: the same object and not a clone. The list
    // is destroyed when the test body ends, before TearDown empties the tree, so the tree needs
    // references of its own.
    EXPECT_EQ(list.at(1), tree.at(0));
}

namespace {

// An element that, as it goes, walks the tree that released it and notes
// whether the tree was whole: as many elements as its count, itself not
// among them, in ascending order.
class LookingBack : public CountedObject {
public:
    // The tree and the flag are held by reference and used in the destructor, so both must outlive
    // the element.
    LookingBack(int32 value, const CmBTree& tree, bool& whole)
        : CountedObject(value), tree(tree), whole(whole) {}
    // Runs inside the tree's own removal call, at the moment the last reference goes. The tree
    // must therefore have unlinked the element, repaired its nodes and updated its count before
    // releasing it.
    ~LookingBack() override {
        std::vector<CmObject*> walked;
        std::unique_ptr<CmIterator> iterator(tree.newIterator());
        while (!iterator->done()) walked.push_back(iterator->next());
        // The count is compared before the search and the structure check; all three must hold for
        // the flag to become true.
        whole = static_cast<int32>(walked.size()) == tree.getCount() &&
                std::find(walked.begin(), walked.end(), this) == walked.end() && btreeHolds(tree);
    }

private:
    const CmBTree& tree;
    bool& whole;
};

}  // namespace

TEST_F(CmBTreeTest, ARemovedElementIsReleasedFromAWholeTree) {
    // Removals that borrow, merge and empty the root, each releasing the
    // last reference to the element taken out.
    tree.setOwnership(CmContainer::kOwns);
    bool whole = false;
    for (int32 value = 0; value < 12; value++) tree.add(new LookingBack(value, tree, whole));
    for (int32 value : {5, 0, 11, 6, 1, 2, 3, 4, 7, 8, 9, 10}) {
        // Reset before each removal, so the check fails too if the element is not released during
        // the call.
        whole = false;
        ASSERT_TRUE(removeValue(value));
        EXPECT_TRUE(whole) << "released removing " << value;
    }
    // The twelve removals cover each value from 0 to 11 once, so the last of them also releases
    // its element from a tree that has just become empty.
    EXPECT_EQ(nullptr, tree.getRoot());
}
