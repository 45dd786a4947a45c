/*
 * Tests a singly linked list of object pointers, and the stack and queue built on it. Its nodes
 * are separate from the elements, so one pointer can stand in a list more than once. The fixture
 * holds an owning list of 1 to 4, while parameter tables drive the sorted insertions and the
 * creation by class name. Where a test adds a pointer a second time, it switches to kShares for
 * the add, so that the list takes another reference, and back to kOwns so that both are released.
 */
#include "containers/cmlinkedlist.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/classfactory.h"
#include "containers/cmarray.h"
#include "containers/cmqueue.h"
#include "containers/cmstack.h"
#include "support/countedobject.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

typedef std::vector<int32> Values;
typedef std::unique_ptr<CmIterator> IteratorHolder;

class CmLinkedListTest : public CountedObjectTest {
protected:
    void SetUp() override {
        CountedObjectTest::SetUp();
        fillOwning(list, {1, 2, 3, 4});
    }
    void TearDown() override {
        // The member list outlives TearDown, so its elements are released here, ahead of the base
        // class's TearDown.
        list.removeAll();
        CountedObjectTest::TearDown();
    }
    CmLinkedList list;
};

typedef CountedObjectTest CmQueueAndStack;

// One addSorted case: value goes into a list holding before. The index is needed besides after,
// because 1, 1, 3 reads the same whichever 1 is the new one.
struct LinkedSortedCase {
    Values before;
    int32 value;
    Values after;
    int32 index;  // where the new element lands
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside the struct. A
// case prints like "2 into { 1, 3 }".
void PrintTo(const LinkedSortedCase& c, std::ostream* out) {
    *out << c.value << " into " << ::testing::PrintToString(c.before);
}

// base has to be a true ancestor of name, since the test also asserts that the object is not
// exactly of that class.
struct ClassCase {
    const char* name;
    const char* base;
};

}  // namespace

TEST_F(CmLinkedListTest, RemovingHeadInnerAndTailKeepsTheChain) {
    // Takes the tail 4; the add that follows would go astray if the tail still meant the removed
    // node. From 1, 2, 3, 5 the head goes, then the 3 at index 1.
    EXPECT_TRUE(list.remove(list.at(3)));
    EXPECT_TRUE(list.add(new CountedObject(5)));
    EXPECT_TRUE(list.removeAt(0));
    EXPECT_TRUE(list.removeElement(list.at(1)));
    EXPECT_EQ((Values{2, 5}), valuesOf(list));
    EXPECT_EQ((Values{5, 2}), valuesBackwardOf(list));
    EXPECT_EQ(2, list.getCount());
    EXPECT_EQ(2, list.getSize());
}

TEST_F(CmLinkedListTest, PreviousFromTheHeadEndsTheWalk) {
    IteratorHolder iterator(list.newIterator());
    EXPECT_EQ(1, valueOf(iterator->previous()));
    EXPECT_TRUE(iterator->done());
    iterator->last();
    EXPECT_EQ(4, valueOf(iterator->current()));
    EXPECT_TRUE(list.removeAtIterator(iterator.get()));
    // The iterator's element has just been removed; first puts it back on a node of the list.
    iterator->first();
    EXPECT_FALSE(iterator->done());
    EXPECT_EQ((Values{1, 2, 3}), valuesOf(list));
}

TEST_F(CmLinkedListTest, RemoveAtTakesTheFirstOccurrenceOfThePointer) {
    list.setOwnership(CmContainer::kShares);
    list.add(list.at(1));  // 1, 2, 3, 4, 2
    // Index 4 names the pointer to 2, and the first node holding that pointer is removed. So the 2
    // at index 1 goes and the one at the end stays.
    EXPECT_TRUE(list.removeAt(4));
    EXPECT_EQ((Values{1, 3, 4, 2}), valuesOf(list));
    list.setOwnership(CmContainer::kOwns);
}

class CmLinkedListAddSorted : public CountedObjectTest,
                              public ::testing::WithParamInterface<LinkedSortedCase> {};

TEST_P(CmLinkedListAddSorted, PutsTheElementInOrder) {
    const LinkedSortedCase& c = GetParam();
    CmLinkedList list;
    list.setOwnership(CmContainer::kOwns);
    for (int32 value : c.before) list.add(new CountedObject(value));
    auto* added = new CountedObject(c.value);
    EXPECT_TRUE(list.addSorted(added));
    EXPECT_EQ(c.after, valuesOf(list));
    EXPECT_EQ(added, list.at(c.index));
    EXPECT_EQ(c.after.back(), valueOf(list.at(list.getCount() - 1)));
    EXPECT_EQ((Values(c.after.rbegin(), c.after.rend())), valuesBackwardOf(list));
}

// Among equal elements the new one goes last: 3 into 1, 3, 3, 5 lands at index 3. The head is the
// exception, as 1 into 1, 3 lands at index 0, in front of the equal element.
INSTANTIATE_TEST_SUITE_P(CmLinkedList, CmLinkedListAddSorted,
                         ::testing::Values(LinkedSortedCase{{}, 5, {5}, 0},
                                           LinkedSortedCase{{1, 3}, 2, {1, 2, 3}, 1},
                                           LinkedSortedCase{{1, 3}, 1, {1, 1, 3}, 0},
                                           LinkedSortedCase{{1, 3}, 3, {1, 3, 3}, 2},
                                           LinkedSortedCase{{1, 3, 3, 5}, 3, {1, 3, 3, 3, 5}, 3},
                                           LinkedSortedCase{{1, 3}, 0, {0, 1, 3}, 0},
                                           LinkedSortedCase{{1, 3}, 7, {1, 3, 7}, 2}));

TEST_F(CmLinkedListTest, AddSortedRefusesNull) {
    EXPECT_FALSE(list.addSorted(nullptr));
    EXPECT_EQ(4, list.getCount());
}

TEST_F(CmLinkedListTest, OwnIteratorInsertionsLinkAtItsNode) {
    list.setOwnership(CmContainer::kShares);
    list.add(list.at(1));                   // 1, 2, 3, 4, 2: the iterator stands on the second 2
    list.setOwnership(CmContainer::kOwns);  // it holds two references on 2
    IteratorHolder iterator(list.newIterator());
    iterator->last();
    // The list's own iterator knows its node, so 7 goes before the second 2. A search for the
    // pointer would stop at index 1 and give 1, 7, 2, 3, 4, 2.
    EXPECT_TRUE(list.insertBeforeIterator(iterator.get(), new CountedObject(7)));
    EXPECT_TRUE(list.insertAfterIterator(iterator.get(), new CountedObject(8)));
    EXPECT_EQ(list.at(1), iterator->current());
    EXPECT_EQ((Values{1, 2, 3, 4, 7, 2, 8}), valuesOf(list));
    EXPECT_TRUE(list.add(new CountedObject(9)));  // the tail moved to 8
    EXPECT_EQ(9, valueOf(list.at(7)));

    iterator->first();
    EXPECT_TRUE(list.insertBeforeIterator(iterator.get(), new CountedObject(0)));
    EXPECT_EQ(0, valueOf(list.at(0)));
}

TEST_F(CmLinkedListTest, OtherIteratorsInsertAtTheFirstNodeHoldingTheirElement) {
    CmArray array;
    array.add(list.at(2));
    IteratorHolder foreign(array.newIterator());
    // An iterator of another container offers just its element, so the list looks for the first
    // node holding that pointer. 5 goes behind 3, then 6 in front of it.
    EXPECT_TRUE(list.insertAfterIterator(foreign.get(), new CountedObject(5)));
    EXPECT_TRUE(list.insertBeforeIterator(foreign.get(), new CountedObject(6)));
    EXPECT_EQ((Values{1, 2, 6, 3, 5, 4}), valuesOf(list));

    CountedObject absent(9), element(7);
    CmArray other;
    other.add(&absent);
    IteratorHolder elsewhere(other.newIterator());
    EXPECT_FALSE(list.insertAfterIterator(elsewhere.get(), &element));
    // Stepped past its single element, the iterator has nothing to look up. The refused element is
    // on the stack and must stay out of the owning list.
    foreign->next();
    EXPECT_FALSE(list.insertBeforeIterator(foreign.get(), &element));
    EXPECT_FALSE(list.insertBeforeIterator(nullptr, &element));
    IteratorHolder own(list.newIterator());
    EXPECT_FALSE(list.insertBeforeIterator(own.get(), nullptr));
    EXPECT_EQ(6, list.getCount());
}

TEST_F(CmQueueAndStack, StackPopsInReverseAndQueueInOrder) {
    CmStack stack;
    CmQueue queue;
    stack.setOwnership(CmContainer::kOwns);
    queue.setOwnership(CmContainer::kOwns);
    for (int32 value : {1, 2, 3}) {
        EXPECT_TRUE(stack.push(new CountedObject(value)));
        EXPECT_TRUE(queue.enqueue(new CountedObject(value)));
    }
    EXPECT_EQ(3, valueOf(stack.top()));
    EXPECT_EQ(1, valueOf(queue.peek()));
    Values popped, dequeued;
    // pop returns null once the stack is empty, which ends the loop.
    while (CmObject* element = stack.pop()) {
        // Alive: the stack handed its reference over.
        EXPECT_EQ(1, element->getReferenceCount());
        popped.push_back(valueOf(element));
        // The reference is the caller's now, and it is the last one, so the value is read before
        // this.
        element->dropReference();
    }
    while (CmObject* element = queue.dequeue()) {
        dequeued.push_back(valueOf(element));
        element->dropReference();
    }
    EXPECT_EQ((Values{3, 2, 1}), popped);
    EXPECT_EQ((Values{1, 2, 3}), dequeued);
    EXPECT_EQ(nullptr, stack.top());
    EXPECT_EQ(nullptr, queue.peek());
    // Null cannot be stored, so a null from pop or dequeue can stand for empty.
    EXPECT_FALSE(stack.push(nullptr));
    EXPECT_FALSE(queue.enqueue(nullptr));
}

TEST_F(CmQueueAndStack, StackAndQueueClonesKeepTheirClassAndOrder) {
    CmStack stack;
    stack.setOwnership(CmContainer::kOwns);
    for (int32 value : {1, 2, 3}) stack.push(new CountedObject(value));
    CmStack* copy = stack.clone();
    // push puts elements at the front, so a walk meets the newest first.
    EXPECT_EQ((Values{3, 2, 1}), valuesOf(*copy));
    EXPECT_NE(stack.top(), copy->top());
    copy->dropReference();

    // The queue takes the elements in the stack's walking order, so 3 is at its front, not the 1
    // pushed first.
    CmQueue queue(stack);
    EXPECT_EQ((Values{3, 2, 1}), valuesOf(queue));
    CmQueue* queueCopy = queue.clone();
    // Though filled from a stack, the queue's clone is a CmQueue.
    EXPECT_STREQ("CmQueue", queueCopy->getClassName());
    queueCopy->dropReference();
}

class ListClasses : public ::testing::TestWithParam<ClassCase> {};

TEST_P(ListClasses, AreCreatedByNameWithTheirBases) {
    FObject* made = ClassFactory::instance()->createByName(GetParam().name);
    ASSERT_NE(nullptr, made);
    EXPECT_STREQ(GetParam().name, made->getClassName());
    // With true, isOfClass accepts ancestors as well; isExactClass below does not.
    EXPECT_TRUE(made->isOfClass(GetParam().base, true));
    EXPECT_TRUE(made->isOfClass("CmContainer", true));
    EXPECT_TRUE(made->isOfClass("FObject", true));
    EXPECT_FALSE(made->isExactClass(GetParam().base));
    // Valid for each case in the table: the class is CmLinkedList or derives from it.
    auto* list = static_cast<CmLinkedList*>(made);
    EXPECT_STREQ(GetParam().name, list->getMetaClass()->className);
    EXPECT_TRUE(list->isEmpty());
    made->dropReference();
}

INSTANTIATE_TEST_SUITE_P(CmLinkedList, ListClasses,
                         ::testing::Values(ClassCase{"CmLinkedList", "CmObject"},
                                           ClassCase{"CmQueue", "CmLinkedList"},
                                           ClassCase{"CmStack", "CmLinkedList"}));
