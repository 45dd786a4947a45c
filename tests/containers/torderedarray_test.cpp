/*
 * Checks an array that sorts values in as they are added, with equal values kept in adding order.
 * Small hand-made arrays fix the results of searching, inserting, removing and growing, and a key
 * with a separate tag shows which of several equal elements an operation met. The last test runs a
 * long mixed sequence against a sorted vector and compares the two.
 */
#include "base/torderedarray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

using namespace Kestrovan;

namespace {

// Ordered and compared by key alone; tag tells equal keys apart.
struct Tab {
    int32 key;
    int32 tag;
    // The two operators must agree: values of which neither is less than the other have to be
    // equal, or a run found by order would not match one found by equality.
    bool operator<(const Tab& other) const { return key < other.key; }
    bool operator==(const Tab& other) const { return key == other.key; }
};

std::vector<int32> tags(TOrderedArray<Tab>& array) {
    std::vector<int32> seen;
    for (int32 i = 0; i < array.getCount(); i++) seen.push_back(array.at(i)->tag);
    return seen;
}

std::vector<int32> keys(TOrderedArray<Tab>& array) {
    std::vector<int32> seen;
    for (int32 i = 0; i < array.getCount(); i++) seen.push_back(array.at(i)->key);
    return seen;
}

void fill(TOrderedArray<int32>& array, std::initializer_list<int32> values) {
    for (int32 value : values) array.add(value);
}

}  // namespace

TEST(TOrderedArray, EqualKeysStandInTheOrderTheyWereAdded) {
    TOrderedArray<Tab> array;
    int32 tag = 0;
    // Tags count up with the adds: 5 gets 0, 3 gets 1, the second 5 gets 2, and 1 gets 3. Sorted
    // by key, the tags read 3, 1, 0, 2.
    for (int32 key : {5, 3, 5, 1}) array.add(Tab{key, tag++});
    EXPECT_EQ((std::vector<int32>{1, 3, 5, 5}), keys(array));
    EXPECT_EQ((std::vector<int32>{3, 1, 0, 2}), tags(array));
}

TEST(TOrderedArray, IndexOfFindsTheFirstOfARun) {
    struct Case {
        std::initializer_list<int32> values;
        int32 probe;
        int32 index;
    };
    // An index of -1 stands for a value that is absent. The cases put the run in the middle, at
    // the end and over the whole array, where a search that stopped at any match could answer a
    // later index than the first.
    const Case cases[] = {
        {{1, 3, 5, 5, 5, 7}, 5, 2},    {{1, 3, 5}, 5, 2},     {{1, 3, 4, 6}, 5, -1},
        {{5, 5, 5, 5, 5}, 5, 0},       {{1, 2, 3, 4}, 0, -1}, {{1, 2, 3, 4}, 9, -1},
        {{1, 2, 3, 4, 5, 6, 7}, 7, 6}, {{}, 1, -1},
    };
    for (const Case& c : cases) {
        TOrderedArray<int32> array;
        fill(array, c.values);
        EXPECT_EQ(c.index, array.indexOf(c.probe)) << "probe " << c.probe;
        EXPECT_EQ(c.index >= 0, array.contains(c.probe));
    }
}

TEST(TOrderedArray, InsertionIndexIsTheUpperBound) {
    TOrderedArray<int32> array;
    fill(array, {1, 3, 5, 5, 5, 7, 9});
    EXPECT_EQ(0, array.insertionIndex(0));
    EXPECT_EQ(1, array.insertionIndex(1));
    // The fives stand at 2 to 4, so another 5 goes behind them at 5. An absent 4 goes before them
    // at 2, and a 9 equal to the last element goes to the end, 7.
    EXPECT_EQ(5, array.insertionIndex(5));
    EXPECT_EQ(2, array.insertionIndex(4));
    EXPECT_EQ(5, array.insertionIndex(6));
    EXPECT_EQ(7, array.insertionIndex(9));
    EXPECT_EQ(7, array.insertionIndex(10));
}

TEST(TOrderedArray, KeysDecideEqualityForSearchesAndRemoval) {
    TOrderedArray<Tab> array;
    // The count is read before each add, so the tags are 40, 21, 22, 83 and 64.
    for (int32 key : {4, 2, 2, 8, 6}) array.add(Tab{key, key * 10 + array.getCount()});
    // The two tabs of key 2 carry tags 21 and 22.
    EXPECT_EQ(0, array.indexOf(Tab{2, 0}));
    EXPECT_EQ(21, array.find(Tab{2, 22})->tag);
    EXPECT_EQ(2, array.countEqual(Tab{2, -5}));
    // The tag of the probe plays no part: this removes tag 21, the first of the run, though the
    // probe carries 22.
    EXPECT_TRUE(array.remove(Tab{2, 22}));
    EXPECT_EQ(22, array.find(Tab{2, 0})->tag);
    EXPECT_FALSE(array.remove(Tab{3, 0}));
    EXPECT_EQ(&array.getEmptyElement(), array.find(Tab{3, 0}));
}

TEST(TOrderedArray, NewInstanceGrowsTenAtATimeAndKeepsItsBlock) {
    // The 4 and 4 given here do not pass to the new instance, which starts with no room and grows
    // by 10.
    TOrderedArray<int32> prototype(4, 4);
    std::unique_ptr<TContainer<int32>> array(prototype.newInstance());
    EXPECT_EQ(0, array->getSize());
    // Adding in falling order puts each value in front of those already stored, so every add after
    // the first has to shift elements.
    for (int32 i = 10; i > 0; i--) array->add(i);
    EXPECT_EQ(10, array->getSize());
    // The eleventh value no longer fits in 10 places, so the array grows to 20 and must still put
    // 0 in front.
    array->add(0);
    EXPECT_EQ(20, array->getSize());
    EXPECT_EQ(0, *array->at(0));
    EXPECT_EQ(10, *array->at(10));
    array->removeAll();
    EXPECT_EQ(20, array->getSize());

    TOrderedArray<int32> single;
    single.add(1);
    EXPECT_TRUE(single.remove(1));
    EXPECT_TRUE(single.isEmpty());
    EXPECT_EQ(10, single.getSize());
}

TEST(TOrderedArray, CopySortsTheOtherIn) {
    TOrderedArray<int32> source(0, TOrderedArray<int32>::kDoubling);
    fill(source, {3, 1, 2});
    TOrderedArray<int32> copy(source);
    // The copy has room for just the 3 elements, but takes over the growth setting of the source.
    EXPECT_EQ(3, copy.getSize());
    EXPECT_EQ(TOrderedArray<int32>::kDoubling, copy.getDelta());
    EXPECT_EQ(1, *copy.at(0));
    EXPECT_EQ(3, *copy.at(2));
}

TEST(TOrderedArray, FixedFullArrayRefusesAndStaysSorted) {
    TOrderedArray<int32> array(2, TOrderedArray<int32>::kFixed);
    fill(array, {4, 2});
    // Both places are taken and the array may not grow. The refusal has to come before elements
    // are moved to make room for 3 between 2 and 4.
    EXPECT_FALSE(array.add(3));
    EXPECT_EQ(2, *array.at(0));
    EXPECT_EQ(4, *array.at(1));
}

// A larger table against a sorted reference, through adds and removals.
TEST(TOrderedArray, StaysSortedThroughManyAddsAndRemovals) {
    TOrderedArray<int32> array;
    std::vector<int32> reference;
    // A fixed start makes the sequence the same on each run, so a failure can be repeated. The
    // unsigned arithmetic wraps by definition.
    uint32 seed = 12345;
    for (int i = 0; i < 400; i++) {
        seed = seed * 1103515245u + 12345u;
        int32 value = static_cast<int32>((seed >> 16) % 50);
        // Every third step tries a removal, so the array grows overall: 267 adds against at most
        // 133 removals. With values from 0 to 49 only, runs of equal values are certain.
        if (i % 3 == 2) {
            auto found = std::lower_bound(reference.begin(), reference.end(), value);
            bool present = found != reference.end() && *found == value;
            ASSERT_EQ(present, array.remove(value));
            if (present)
                reference.erase(found);
        } else {
            ASSERT_TRUE(array.add(value));
            // The upper bound puts the value behind its equals, the same place the array chooses.
            reference.insert(std::upper_bound(reference.begin(), reference.end(), value), value);
        }
    }
    ASSERT_EQ(static_cast<int32>(reference.size()), array.getCount());
    for (int32 i = 0; i < array.getCount(); i++) EXPECT_EQ(reference[i], *array.at(i));
    // The probes -1 and 50 lie just outside the values used, so they test a miss at either end.
    for (int32 value = -1; value <= 50; value++) {
        auto found = std::lower_bound(reference.begin(), reference.end(), value);
        int32 expected = found != reference.end() && *found == value
                             ? static_cast<int32>(found - reference.begin())
                             : -1;
        EXPECT_EQ(expected, array.indexOf(value));
    }
}
