/*
 * Checks the linked lists by changing them and then walking them in both directions, since a wrong
 * link or a stale tail may show in only one of the two. The typed tests run once for each of two
 * list templates and use only operations both offer. The tests after them cover prepending and
 * taking values from either end, for which the list types are built directly.
 */
#include "base/tlinkedlist.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "containers/tdlinkedlist.h"
#include "containers/tlockeddlinkedlist.h"
#include "support/containerwalk.h"

using namespace Kestrovan;
using KestrovanTest::walkBackwards;
using KestrovanTest::walkForwards;

namespace {

typedef std::vector<std::string> Texts;

// The two lists answer the container operations alike.
template <class List>
class LinkedListTest : public ::testing::Test {
protected:
    // The assertion leaves only this function, so a test goes on with a shorter list if an add
    // fails.
    void fill(const Texts& texts) {
        for (const std::string& text : texts) ASSERT_TRUE(list.add(text));
    }
    List list;
};

typedef ::testing::Types<TLinkedList<std::string>, TDLinkedList<std::string>> TemplateListTypes;
TYPED_TEST_SUITE(LinkedListTest, TemplateListTypes);

}  // namespace

TYPED_TEST(LinkedListTest, RemovingTheTailAndAddingLinksTheNewTail) {
    // The fixture is a base class that depends on the type parameter, so its members are found
    // only through this.
    this->fill({"a", "b", "c"});
    EXPECT_TRUE(this->list.removeAt(2));
    // This add relies on the tail having moved back to "b". If it still referred to the removed
    // node, "d" would not be linked into the list.
    EXPECT_TRUE(this->list.add("d"));
    EXPECT_EQ((Texts{"a", "b", "d"}), walkForwards(this->list));
    EXPECT_EQ((Texts{"d", "b", "a"}), walkBackwards(this->list));
    EXPECT_EQ(3, this->list.getCount());
}

TYPED_TEST(LinkedListTest, RemovingTheOnlyElementEmptiesTheList) {
    this->fill({"a"});
    EXPECT_TRUE(this->list.removeAt(0));
    EXPECT_TRUE(this->list.isEmpty());
    EXPECT_EQ(Texts{}, walkBackwards(this->list));
    // With its only node gone the list has neither head nor tail, so this add must set both, as
    // the walks from either end show.
    this->list.add("b");
    EXPECT_EQ(Texts{"b"}, walkForwards(this->list));
    EXPECT_EQ(Texts{"b"}, walkBackwards(this->list));
}

TYPED_TEST(LinkedListTest, RemovesInsideAndAtTheHead) {
    this->fill({"a", "b", "c", "d"});
    EXPECT_TRUE(this->list.removeAt(1));
    EXPECT_EQ((Texts{"a", "c", "d"}), walkForwards(this->list));
    EXPECT_EQ((Texts{"d", "c", "a"}), walkBackwards(this->list));
    // The new head "c" must lose its link back to the removed node, or the backward walk would not
    // end there.
    EXPECT_TRUE(this->list.removeAt(0));
    EXPECT_EQ((Texts{"d", "c"}), walkBackwards(this->list));
    // Two elements are left, so 2 is the first index past the end; a refused removal leaves the
    // count alone.
    for (int32 index : {-1, 2}) EXPECT_FALSE(this->list.removeAt(index));
    EXPECT_EQ(2, this->list.getCount());
}

TYPED_TEST(LinkedListTest, RemoveTakesTheFirstEqualElement) {
    this->fill({"x", "y", "x"});
    EXPECT_EQ(2, this->list.countEqual("x"));
    // Both sides are pointers: find answers the stored element itself, here the first of the two
    // equal ones.
    EXPECT_EQ(this->list.at(0), this->list.find("x"));
    EXPECT_TRUE(this->list.remove("x"));
    EXPECT_EQ((Texts{"y", "x"}), walkForwards(this->list));
    EXPECT_EQ((Texts{"x", "y"}), walkBackwards(this->list));
    EXPECT_TRUE(this->list.remove("x"));
    EXPECT_FALSE(this->list.remove("x"));
    EXPECT_FALSE(this->list.contains("x"));
    EXPECT_TRUE(this->list.contains("y"));
    EXPECT_EQ(&this->list.getEmptyElement(), this->list.find("x"));
}

TYPED_TEST(LinkedListTest, AccessBeyondEitherEndAnswersTheEmptyElement) {
    this->fill({"a", "b"});
    EXPECT_EQ("b", *this->list.at(1));
    for (int32 index : {-1, 2}) EXPECT_EQ(&this->list.getEmptyElement(), this->list.at(index));
    std::unique_ptr<TIterator<std::string>> it(this->list.newIterator());
    EXPECT_EQ("a", *it->current());
    // previous answers "a" and then steps before the head. From there next does not re-enter the
    // list; it takes first or last to set the iterator again.
    EXPECT_EQ("a", *it->previous());
    EXPECT_TRUE(it->done());
    EXPECT_EQ(&this->list.getEmptyElement(), it->next());
    EXPECT_EQ(&this->list.getEmptyElement(), it->current());
}

TYPED_TEST(LinkedListTest, RemoveAllFreesEveryNode) {
    this->fill({"a", "b", "c"});
    this->list.removeAll();
    EXPECT_EQ(0, this->list.getCount());
    // For these lists the size falls to 0 with the count: no room is kept for later adds.
    EXPECT_EQ(0, this->list.getSize());
    EXPECT_EQ(Texts{}, walkForwards(this->list));
    this->list.add("d");
    EXPECT_EQ(Texts{"d"}, walkBackwards(this->list));
}

TYPED_TEST(LinkedListTest, RemoveAtIteratorRemovesTheFirstEqualElement) {
    this->fill({"a", "b", "a", "c"});
    std::unique_ptr<TIterator<std::string>> it(this->list.newIterator());
    // last stands on "c" and previous steps back to the second "a", index 2, so the iterator's
    // element and the first equal one are different nodes.
    it->last();
    it->previous();
    EXPECT_EQ("a", *it->current());
    // The equal element at the head goes, not the one the iterator is on.
    EXPECT_TRUE(this->list.removeAtIterator(it.get()));
    EXPECT_EQ((Texts{"b", "a", "c"}), walkForwards(this->list));
    // The iterator's own node was not removed, so it can still be read. Had it stood on the first
    // "a", its node would have been the one taken.
    EXPECT_EQ("a", *it->current());
    EXPECT_FALSE(this->list.removeAtIterator(nullptr));
}

TYPED_TEST(LinkedListTest, NewInstanceIsAnEmptyListOfTheSameKind) {
    this->fill({"a"});
    std::unique_ptr<TContainer<std::string>> made(this->list.newInstance());
    // The cast succeeds only if the new container is of the list type under test, or derived from
    // it.
    EXPECT_NE(nullptr, dynamic_cast<TypeParam*>(made.get()));
    EXPECT_TRUE(made->isEmpty());
    made->addAll(this->list);
    EXPECT_EQ(Texts{"a"}, walkForwards(*made));
}

TEST(TLinkedList, PrependKeepsTheTail) {
    TLinkedList<int32> list;
    // Prepending to an empty list must also set the tail; otherwise the add that follows would
    // have no node to link behind.
    list.prepend(2);
    EXPECT_EQ(std::vector<int32>{2}, walkBackwards(list));
    list.add(3);
    list.prepend(1);
    EXPECT_EQ((std::vector<int32>{1, 2, 3}), walkForwards(list));
    // The prepend before this had a non-empty list and must leave the tail on 3, so that 4 goes
    // behind it.
    list.add(4);
    EXPECT_EQ((std::vector<int32>{4, 3, 2, 1}), walkBackwards(list));
}

TEST(TDLinkedList, ServesAsAQueueFromEitherEnd) {
    TDLinkedList<std::string> list;
    list.append("b");
    list.prepend("a");
    list.append("c");
    EXPECT_EQ(walkForwards(list), (Texts{"a", "b", "c"}));
    EXPECT_EQ(walkBackwards(list), (Texts{"c", "b", "a"}));
    EXPECT_EQ(list.removeFirst(), "a");
    EXPECT_EQ(list.removeLast(), "c");
    // "b" is the last node and is taken from the back, so this removal must clear the head as
    // well.
    EXPECT_EQ(list.removeLast(), "b");
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.removeFirst(), "");
    // Prepending to an empty list makes the node the tail too.
    list.prepend("x");
    list.append("y");
    EXPECT_EQ(walkBackwards(list), (Texts{"y", "x"}));
}

TEST(TLockedDLinkedList, TakesValuesFromEitherEnd) {
    TLockedDLinkedList<int> queue;
    for (int value : {1, 2}) queue.append(value);
    queue.prepend(0);
    EXPECT_EQ(queue.getCount(), 3);
    EXPECT_EQ(queue.removeLast(), 2);
    EXPECT_EQ(queue.removeFirst(), 0);
    EXPECT_EQ(queue.removeFirst(), 1);
    EXPECT_TRUE(queue.isEmpty());
    // An empty queue answers 0, the same value that was stored and taken above, so only isEmpty or
    // the count tells the two cases apart.
    EXPECT_EQ(queue.removeFirst(), 0);
}
