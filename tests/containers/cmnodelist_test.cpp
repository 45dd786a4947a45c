// The operations that the singly and the doubly linked object lists share,
// run on both.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "containers/cmdlinkedlist.h"
#include "containers/cmlinkedlist.h"
#include "support/countedobject.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

typedef std::vector<int32> Values;
typedef std::unique_ptr<CmIterator> IteratorHolder;

// Fixture for tests that run once per list class. The list starts empty and in its default
// ownership, so a test fills it or sets the mode itself. As the base depends on the template
// parameter, tests reach its members through this->.
template <class List>
class NodeList : public CountedObjectTest {
protected:
    void TearDown() override {
        list.removeAll();
        CountedObjectTest::TearDown();
    }
    // The qualified name is needed: this member hides the namespace function of the same name.
    void expectValues(const Values& values) { KestrovanTest::expectValues(list, values); }
    List list;
};

// A list class added here runs through the whole suite, so it must offer every method the tests
// call.
typedef ::testing::Types<CmLinkedList, CmDLinkedList> ListTypes;
TYPED_TEST_SUITE(NodeList, ListTypes);

}  // namespace

TYPED_TEST(NodeList, PrependAndInsertAtPlaceTheElement) {
    fillOwning(this->list, {2, 4});
    // 2, 4 becomes 1, 2, 4, then 1, 2, 3, 4. Index 4 is then the count and appends, and index 0
    // makes a new head.
    EXPECT_TRUE(this->list.prepend(new CountedObject(1)));
    EXPECT_TRUE(this->list.insertAt(2, new CountedObject(3)));
    EXPECT_TRUE(this->list.insertAt(4, new CountedObject(5)));
    EXPECT_TRUE(this->list.insertAt(0, new CountedObject(0)));
    this->expectValues({0, 1, 2, 3, 4, 5});

    CountedObject refused(9);
    // With six elements, 6 is the last index accepted.
    EXPECT_FALSE(this->list.insertAt(7, &refused));
    EXPECT_FALSE(this->list.insertAt(-1, &refused));
    EXPECT_FALSE(this->list.insertAt(0, nullptr));
    EXPECT_FALSE(this->list.prepend(nullptr));
    EXPECT_FALSE(this->list.append(nullptr));
    this->expectValues({0, 1, 2, 3, 4, 5});

    // Not owning, so it may hold the stack object, and declared later, so it is destroyed first.
    // The backward walk shows that prepending to an empty list sets the tail too.
    TypeParam empty;
    EXPECT_TRUE(empty.prepend(&refused));
    EXPECT_EQ(&refused, empty.at(0));
    EXPECT_EQ((Values{9}), valuesBackwardOf(empty));
}

TYPED_TEST(NodeList, InsertAtPlacesAPointerHeldTwiceAtTheIndex) {
    CountedObject p(1), q(2), x(9);
    this->list.add(&p);
    this->list.add(&q);
    this->list.add(&p);
    // p stands at indexes 0 and 2. The place has to be found by counting nodes, since a search for
    // p would put x in front of the first one.
    EXPECT_TRUE(this->list.insertAt(2, &x));
    EXPECT_EQ(&x, this->list.at(2));
    this->expectValues({1, 2, 9, 1});
}

TYPED_TEST(NodeList, InsertBeforeAndAfterTheFirstEqualElement) {
    fillOwning(this->list, {1, 2, 1});
    CountedObject one(1), two(2), nine(9);
    // Equality picks the first match: 0 goes before the 1 at the front, 3 behind 2, and 4 behind
    // that same first 1, not behind the last.
    EXPECT_TRUE(this->list.insertBefore(&one, new CountedObject(0)));
    EXPECT_TRUE(this->list.insertAfter(&two, new CountedObject(3)));
    EXPECT_TRUE(this->list.insertAfter(&one, new CountedObject(4)));
    this->expectValues({0, 1, 4, 2, 3, 1});

    // Behind the last node the element becomes the tail.
    CountedObject last(1);
    // removeFirst hands its reference to the caller, so each result is dropped. Four removals
    // leave 3, 1, where the 1 to insert behind is the tail.
    this->list.removeFirst()->dropReference();
    this->list.removeFirst()->dropReference();
    this->list.removeFirst()->dropReference();
    this->list.removeFirst()->dropReference();
    EXPECT_TRUE(this->list.insertAfter(&last, new CountedObject(7)));
    this->expectValues({3, 1, 7});

    EXPECT_FALSE(this->list.insertBefore(&nine, &one));
    EXPECT_FALSE(this->list.insertAfter(&nine, &one));
    EXPECT_FALSE(this->list.insertBefore(nullptr, &one));
    EXPECT_FALSE(this->list.insertAfter(&one, nullptr));
    TypeParam empty;
    EXPECT_FALSE(empty.insertBefore(&one, &two));
    this->expectValues({3, 1, 7});
}

TYPED_TEST(NodeList, ReplaceAtTakesOverTheCallersReference) {
    fillOwning(this->list, {1, 2, 3});
    CmObject* old = this->list.at(1);
    old->addReference();  // keeps it alive to watch the release
    auto* replacement = new CountedObject(5);
    EXPECT_TRUE(this->list.replaceAt(1, replacement));
    // The list's reference is gone and the test's remains. The replacement stays at 1 because the
    // list took over the reference it was created with.
    EXPECT_EQ(1, old->getReferenceCount());
    EXPECT_EQ(1, replacement->getReferenceCount());
    old->dropReference();
    this->expectValues({1, 5, 3});

    CountedObject refused(9);
    EXPECT_FALSE(this->list.replaceAt(3, &refused));
    EXPECT_FALSE(this->list.replaceAt(-1, &refused));
    EXPECT_FALSE(this->list.replaceAt(0, nullptr));
    this->expectValues({1, 5, 3});
}

TYPED_TEST(NodeList, ReplaceAtInModeOneDestroysTheOldElement) {
    fillOwning(this->list, {1, 2});
    // Counted before the replacement exists: one element is created and one destroyed, so the
    // number must come out the same.
    int32 live = CountedObject::liveCount();
    EXPECT_TRUE(this->list.replaceAt(0, new CountedObject(4)));
    EXPECT_EQ(live, CountedObject::liveCount());
    this->expectValues({4, 2});
}

TYPED_TEST(NodeList, RemoveFirstAndLastHandTheElementOver) {
    fillOwning(this->list, {1, 2, 3});
    CmObject* first = this->list.removeFirst();
    CmObject* last = this->list.removeLast();
    EXPECT_EQ(1, valueOf(first));
    EXPECT_EQ(3, valueOf(last));
    // The list passed its reference on instead of releasing it, so the element lives until the
    // caller drops it.
    EXPECT_EQ(1, first->getReferenceCount());
    first->dropReference();
    last->dropReference();
    this->expectValues({2});

    // The last node is head and tail at once, so both ends must be reset; otherwise the add
    // further down would link to a node that is gone.
    CmObject* only = this->list.removeLast();
    EXPECT_EQ(2, valueOf(only));
    only->dropReference();
    this->expectValues({});
    EXPECT_EQ(nullptr, this->list.removeFirst());
    EXPECT_EQ(nullptr, this->list.removeLast());
    // Empty again, the list links at both ends.
    EXPECT_TRUE(this->list.add(new CountedObject(6)));
    EXPECT_TRUE(this->list.prepend(new CountedObject(5)));
    this->expectValues({5, 6});
}

TYPED_TEST(NodeList, AppendAllAddsTheSamePointersEvenInModeOne) {
    CmDLinkedList source;
    fillOwning(source, {1, 2});
    this->list.setOwnership(CmContainer::kShares);
    EXPECT_TRUE(this->list.appendAll(source));
    EXPECT_EQ(source.at(0), this->list.at(0));
    // One reference is held by source, the other was taken by the sharing list.
    EXPECT_EQ(2, source.at(0)->getReferenceCount());

    // Onto itself: the elements it held at the start, once more.
    EXPECT_TRUE(this->list.appendAll(this->list));
    // A walk that followed the nodes it appends would not end.
    this->expectValues({1, 2, 1, 2});
    this->list.removeAll();

    TypeParam owning;
    owning.setOwnership(CmContainer::kOwns);
    auto* element = new CountedObject(3);
    element->addReference();  // the owning list's
    CmDLinkedList one;
    one.add(element);
    EXPECT_TRUE(owning.appendAll(one));
    EXPECT_EQ(element, owning.at(0));
    // The test's reference and the one made for the owning list. Neither the list named one nor
    // appendAll added any, so after the drop below the owning list holds the last.
    EXPECT_EQ(2, element->getReferenceCount());
    element->dropReference();
}

TYPED_TEST(NodeList, SearchesAndIndexes) {
    fillOwning(this->list, {4, 7, 4, 9});
    CountedObject four(4), seven(7), five(5);
    // The 4 at index 0 is found, not the equal one at index 2.
    EXPECT_EQ(this->list.at(0), this->list.findEqual(&four));
    EXPECT_EQ(nullptr, this->list.findEqual(&five));
    EXPECT_EQ(nullptr, this->list.findEqual(nullptr));
    EXPECT_TRUE(this->list.containsEqual(&seven));
    EXPECT_FALSE(this->list.containsEqual(&five));
    EXPECT_EQ(2, this->list.countEqual(&four));
    EXPECT_EQ(0, this->list.countEqual(nullptr));
    EXPECT_EQ(1, this->list.indexOfEqual(&seven));
    EXPECT_EQ(-1, this->list.indexOfEqual(&five));
    EXPECT_EQ(-1, this->list.indexOfEqual(nullptr));
    EXPECT_TRUE(this->list.containsIdentical(this->list.at(2)));
    // An equal object at another address is not identical.
    EXPECT_FALSE(this->list.containsIdentical(&four));
    EXPECT_FALSE(this->list.containsIdentical(nullptr));
    EXPECT_EQ(nullptr, this->list.at(4));
    EXPECT_EQ(nullptr, this->list.at(-1));
    EXPECT_EQ(9, valueOf(this->list.at(3)));

    IteratorHolder iterator(this->list.newIterator());
    iterator->skipForward(2);
    // The iterator's own position counts, although an equal element stands at index 0.
    EXPECT_EQ(2, this->list.indexOfIterator(iterator.get()));
    iterator->skipForward(2);
    EXPECT_TRUE(iterator->done());
    EXPECT_EQ(-1, this->list.indexOfIterator(iterator.get()));
    EXPECT_EQ(-1, this->list.indexOfIterator(nullptr));

    TypeParam empty;
    EXPECT_EQ(nullptr, empty.findEqual(&four));
    EXPECT_EQ(0, empty.countEqual(&four));
    EXPECT_EQ(-1, empty.indexOfEqual(&four));
}

TYPED_TEST(NodeList, RemovalsReleaseAndKeepBothWalks) {
    fillOwning(this->list, {1, 2, 3, 4, 5});
    // 1 to 5 loses its tail, then its head, then the inner 3, which leaves 2, 4.
    EXPECT_TRUE(this->list.removeAt(4));
    EXPECT_TRUE(this->list.removeAt(0));
    EXPECT_TRUE(this->list.remove(this->list.at(1)));
    this->expectValues({2, 4});
    EXPECT_FALSE(this->list.removeAt(2));
    EXPECT_FALSE(this->list.removeAt(-1));
    EXPECT_FALSE(this->list.remove(nullptr));
    // Equal to the list's first element but another object: remove goes by the pointer.
    CountedObject absent(2);
    EXPECT_FALSE(this->list.remove(&absent));

    IteratorHolder iterator(this->list.newIterator());
    iterator->last();
    EXPECT_TRUE(this->list.removeAtIterator(iterator.get()));
    // Starts again from the head after the removal. 2 is the one element left, so a single step
    // ends the walk and there is nothing to remove.
    iterator->first();
    iterator->next();
    EXPECT_FALSE(this->list.removeAtIterator(iterator.get()));
    this->expectValues({2});
}

TYPED_TEST(NodeList, RemovingTheElementJustReturnedKeepsTheWalkGoing) {
    fillOwning(this->list, {1, 2, 3, 4});
    Values seen;
    IteratorHolder iterator(this->list.newIterator());
    while (!iterator->done()) {
        // next moves the iterator on before it returns, so it no longer stands on the element that
        // may go. The value is read before remove, which destroys the element in this owning list.
        CmObject* element = iterator->next();
        seen.push_back(valueOf(element));
        if (valueOf(element) % 2 == 0)
            this->list.remove(element);
    }
    EXPECT_EQ((Values{1, 2, 3, 4}), seen);
    this->expectValues({1, 3});
}

TYPED_TEST(NodeList, ClonesAreDeepInModeOneAndShallowInModeTwo) {
    fillOwning(this->list, {1, 2});
    // The clone is reference counted, so the deleter drops the reference instead of deleting the
    // object.
    std::unique_ptr<TypeParam, void (*)(TypeParam*)> copy(this->list.clone(),
                                                          [](TypeParam* c) { c->dropReference(); });
    EXPECT_STREQ(this->list.getClassName(), copy->getClassName());
    EXPECT_NE(this->list.at(0), copy->at(0));
    EXPECT_EQ((Values{1, 2}), valuesOf(*copy));

    TypeParam sharing;
    sharing.setOwnership(CmContainer::kShares);
    sharing.add(this->list.at(0));
    TypeParam assigned;
    assigned = sharing;
    EXPECT_EQ(CmContainer::kShares, assigned.getOwnership());
    EXPECT_EQ(this->list.at(0), assigned.at(0));
    // One reference each for the fixture's list, sharing and assigned.
    EXPECT_EQ(3, this->list.at(0)->getReferenceCount());
    const TypeParam& same = assigned;
    // Assigning a list to itself must not empty it before copying; the element has to survive.
    assigned = same;
    EXPECT_EQ(1, assigned.getCount());
}
