/*
 * Checks what the container base supplies on its own: searches, iteration over an empty container,
 * and adding all elements of another container. A small container forwards the required operations
 * to an inner array and inherits the rest, so its searches run the base's walks. Bulk adds are
 * tried on receivers that sort, append or refuse, because the receiver's own add decides where an
 * element goes.
 */
#include "base/tcontainer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/tarray.h"
#include "base/torderedarray.h"
#include "support/containerwalk.h"

using namespace Kestrovan;
using KestrovanTest::walkForwards;

namespace {

// A container that answers only the operations every container must give and
// leaves at, find, contains and countEqual to the generic walks of the base.
class WalkedContainer : public TContainer<int32> {
public:
    // The caller owns the result and has to delete it.
    TContainer<int32>* newInstance() const override { return new WalkedContainer; }
    int32 getCount() const override { return values.getCount(); }
    bool add(const int32& value) override { return values.add(value); }
    bool remove(const int32& value) override { return values.remove(value); }
    // The iterator must come from newIterator below, which makes it one of the inner array's and
    // so fit to pass on.
    bool removeAtIterator(TIterator<int32>* it) override { return values.removeAtIterator(it); }
    bool removeAt(int32 index) override { return values.removeAt(index); }
    void removeAll() override { values.removeAll(); }
    // Walks the inner array, so the inherited searches answer addresses inside that array's block.
    TIterator<int32>* newIterator() const override { return values.newIterator(); }

private:
    TArray<int32> values;
};

}  // namespace

TEST(TContainer, GenericSearchesWalkAnIterator) {
    WalkedContainer container;
    for (int32 value : {7, 8, 7, 9}) container.add(value);
    EXPECT_EQ(8, *container.at(1));
    EXPECT_EQ(9, *container.at(3));
    EXPECT_EQ(&container.getEmptyElement(), container.at(4));
    EXPECT_EQ(&container.getEmptyElement(), container.at(-1));
    // Both sides are addresses: find answers the first 7 itself, not a copy and not the later one
    // at index 2.
    EXPECT_EQ(container.at(0), container.find(7));
    EXPECT_EQ(&container.getEmptyElement(), container.find(5));
    EXPECT_TRUE(container.contains(9));
    EXPECT_FALSE(container.contains(5));
    EXPECT_EQ(2, container.countEqual(7));
    EXPECT_EQ(0, container.countEqual(5));
    EXPECT_FALSE(container.isEmpty());
    container.removeAll();
    EXPECT_TRUE(container.isEmpty());
}

TEST(TContainer, IteratorOfAnEmptyContainerIsDoneAtOnce) {
    TArray<int32> empty;
    std::unique_ptr<TIterator<int32>> it(empty.newIterator());
    EXPECT_TRUE(it->done());
    EXPECT_EQ(&empty.getEmptyElement(), it->next());
    EXPECT_EQ(&empty.getEmptyElement(), it->previous());
    EXPECT_EQ(&empty.getEmptyElement(), it->current());
    // With no last element to stand on, the iterator remains done.
    it->last();
    EXPECT_TRUE(it->done());
}

TEST(TContainer, AddAllLetsTheReceiverPlaceEachElement) {
    TArray<int32> source;
    for (int32 value : {5, 1, 3}) source.add(value);
    TOrderedArray<int32> sorted;
    sorted.addAll(source);
    // The source order 5, 1, 3 is lost, as each value is placed by the ordered array's own add.
    EXPECT_EQ((std::vector<int32>{1, 3, 5}), walkForwards(sorted));

    WalkedContainer appended;
    appended.addAll(source);
    EXPECT_EQ((std::vector<int32>{5, 1, 3}), walkForwards(appended));

    TArray<int32> empty;
    appended.addAll(empty);
    EXPECT_EQ(3, appended.getCount());
    // Nothing was refused, so adding an empty container counts as success.
    EXPECT_TRUE(appended.tryAddAll(empty));
}

TEST(TContainer, TryAddAllStopsAtTheFirstRefusal) {
    TArray<int32> source;
    for (int32 value : {1, 2, 3, 4}) source.add(value);
    TArray<int32> fixed(3, TArray<int32>::kFixed);
    // Takes one of three slots, so 1 and 2 fit and 3 is refused. The elements placed before the
    // refusal stay; nothing is rolled back.
    fixed.add(0);
    EXPECT_FALSE(fixed.tryAddAll(source));
    EXPECT_EQ((std::vector<int32>{0, 1, 2}), walkForwards(fixed));

    TArray<int32> skipping(3, TArray<int32>::kFixed);
    // All three slots are free here: 1, 2 and 3 are placed and the 4 is left out.
    skipping.addAll(source);
    EXPECT_EQ((std::vector<int32>{1, 2, 3}), walkForwards(skipping));

    TArray<int32> roomy;
    EXPECT_TRUE(roomy.tryAddAll(source));
    EXPECT_EQ(walkForwards(source), walkForwards(roomy));
}
