/*
 * Exercises the links of CmDLinkedList through removal, insertion at an iterator and walks in both
 * directions. The fixture holds one list and empties it before the base fixture's TearDown, so
 * that owned elements do not count as left over. The parametrised removal tests build lists of
 * repeated stack objects and compare the order read by index with the order read backwards by
 * iterator, so that both directions must agree after a node is taken out.
 */
#include "containers/cmdlinkedlist.h"

#include <gtest/gtest.h>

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

class CmDLinkedListTest : public CountedObjectTest {
protected:
    void TearDown() override {
        list.removeAll();
        CountedObjectTest::TearDown();
    }
    void expectValues(const Values& values) { KestrovanTest::expectValues(list, values); }
    CmDLinkedList list;
};

// Describes a list to build and which P must go from it when P may stand there several times.
struct RemoveCase {
    std::vector<char> names;  // the same letter is the same object
    int32 removedIndex;       // the occurrence of P that goes
};

void PrintTo(const RemoveCase& c, std::ostream* out) {
    *out << std::string(c.names.begin(), c.names.end());
}

}  // namespace

class CmDLinkedListRemove : public CountedObjectTest,
                            public ::testing::WithParamInterface<RemoveCase> {};

// The head is tried first, then the tail, then the rest from the front. So Q P R P loses index 3,
// its tail, while Q P R P S, with P at neither end, loses index 1.
TEST_P(CmDLinkedListRemove, TakesTheHeadsThenTheTailsThenTheFirstOccurrence) {
    const RemoveCase& c = GetParam();
    CountedObject p(0), q(1), r(2), s(3);
    CmDLinkedList list;
    std::vector<CmObject*> held;
    for (char name : c.names) {
        CmObject* object = name == 'P' ? &p : name == 'Q' ? &q : name == 'R' ? &r : &s;
        list.add(object);
        held.push_back(object);
    }
    // The element behind the occurrence that goes must follow what was
    // before it.
    std::vector<CmObject*> expected = held;
    expected.erase(expected.begin() + c.removedIndex);
    IteratorHolder iterator(list.newIterator());
    // Moves to the node behind the one that will go. If that one is the tail, as in the list P
    // alone, there is no such node, current gives null and the last check is skipped.
    iterator->skipForward(c.removedIndex + 1);
    CmObject* behind = iterator->current();

    EXPECT_TRUE(list.remove(&p));
    std::vector<CmObject*> forward, backward;
    for (int32 i = 0; i < list.getCount(); i++) forward.push_back(list.at(i));
    EXPECT_EQ(expected, forward);
    // Each element read backwards is put in front of those before it, so the result stands in
    // forward order and can be compared with the same expected vector.
    IteratorHolder walk(list.newIterator());
    walk->last();
    while (!walk->done()) backward.insert(backward.begin(), walk->previous());
    EXPECT_EQ(expected, backward);
    // An iterator on another node stays valid.
    if (behind) {
        EXPECT_EQ(behind, iterator->current());
    }
}

INSTANTIATE_TEST_SUITE_P(CmDLinkedList, CmDLinkedListRemove,
                         ::testing::Values(RemoveCase{{'P', 'Q', 'P'}, 0},
                                           RemoveCase{{'Q', 'P', 'R', 'P'}, 3},
                                           RemoveCase{{'Q', 'P', 'R', 'P', 'S'}, 1},
                                           RemoveCase{{'P'}, 0}));

TEST_F(CmDLinkedListTest, IteratorInsertionsLinkAtTheIteratorsNode) {
    fillOwning(list, {2, 4});
    IteratorHolder iterator(list.newIterator());
    // The iterator stays on 2 while 1 is linked in front of it, so the next insertion puts 3
    // between 2 and 4.
    EXPECT_TRUE(list.insertBeforeIterator(iterator.get(), new CountedObject(1)));
    EXPECT_EQ(2, valueOf(iterator->current()));
    EXPECT_TRUE(list.insertAfterIterator(iterator.get(), new CountedObject(3)));
    iterator->last();
    EXPECT_TRUE(list.insertAfterIterator(iterator.get(), new CountedObject(5)));
    EXPECT_EQ(4, valueOf(iterator->current()));
    // Answers the current element and then steps on, so it gives 4 and leaves the iterator on the
    // 5 linked in after it was placed.
    EXPECT_EQ(4, valueOf(iterator->next()));
    EXPECT_EQ(5, valueOf(iterator->current()));
    expectValues({1, 2, 3, 4, 5});
    // The new head and tail link on.
    EXPECT_TRUE(list.prepend(new CountedObject(0)));
    EXPECT_TRUE(list.append(new CountedObject(6)));
    expectValues({0, 1, 2, 3, 4, 5, 6});
}

TEST_F(CmDLinkedListTest, IteratorInsertionsRefuseForeignAndDoneIterators) {
    fillOwning(list, {1});
    CountedObject element(9);
    IteratorHolder done(list.newIterator());
    done->next();
    EXPECT_FALSE(list.insertBeforeIterator(done.get(), &element));
    EXPECT_FALSE(list.insertAfterIterator(done.get(), &element));

    CmDLinkedList other;
    // Holds the very same element, so the iterator is refused for the list it belongs to and not
    // for what it points at.
    other.add(list.at(0));
    IteratorHolder foreign(other.newIterator());
    EXPECT_FALSE(list.insertBeforeIterator(foreign.get(), &element));
    CmArray array;
    array.add(list.at(0));
    IteratorHolder arrayIterator(array.newIterator());
    EXPECT_FALSE(list.insertAfterIterator(arrayIterator.get(), &element));
    EXPECT_FALSE(list.insertAfterIterator(nullptr, &element));

    IteratorHolder own(list.newIterator());
    EXPECT_FALSE(list.insertAfterIterator(own.get(), nullptr));
    expectValues({1});
    EXPECT_EQ((Values{1}), valuesOf(other));
}

TEST_F(CmDLinkedListTest, BackwardWalkFollowsThePreviousLinks) {
    fillOwning(list, {1, 2, 3});
    IteratorHolder iterator(list.newIterator());
    iterator->last();
    EXPECT_EQ(3, valueOf(iterator->previous()));
    EXPECT_EQ(2, valueOf(iterator->previous()));
    EXPECT_EQ(1, valueOf(iterator->previous()));
    EXPECT_TRUE(iterator->done());
    EXPECT_EQ(nullptr, iterator->previous());
    iterator->first();
    // Starting from the head, previous still answers the current element before it runs off the
    // front.
    EXPECT_EQ(1, valueOf(iterator->previous()));
    EXPECT_TRUE(iterator->done());
}

TEST_F(CmDLinkedListTest, RemoveLastInModeOneHandsOverALiveElement) {
    fillOwning(list, {1});
    // The list's reference passes to the caller instead of being released: the count stays 1, and
    // the test has to drop it at the end.
    CmObject* last = list.removeLast();
    ASSERT_NE(nullptr, last);
    EXPECT_EQ(1, valueOf(last));
    EXPECT_EQ(1, last->getReferenceCount());
    EXPECT_TRUE(list.isEmpty());
    IteratorHolder iterator(list.newIterator());
    EXPECT_TRUE(iterator->done());
    iterator->last();
    EXPECT_TRUE(iterator->done());
    last->dropReference();
}

TEST(CmDLinkedList, IsRegisteredWithItsBases) {
    FObject* made = ClassFactory::instance()->createByName("CmDLinkedList");
    ASSERT_NE(nullptr, made);
    EXPECT_STREQ("CmDLinkedList", made->getClassName());
    EXPECT_TRUE(made->isOfClass("CmContainer", true));
    EXPECT_TRUE(made->isOfClass("FObject", true));
    // Having a base in common is not enough: the doubly linked list is a CmContainer but does not
    // derive from CmLinkedList. isExactClass leaves bases out altogether.
    EXPECT_FALSE(made->isOfClass("CmLinkedList", true));
    EXPECT_FALSE(made->isExactClass("CmContainer"));
    auto* list = static_cast<CmDLinkedList*>(made);
    EXPECT_EQ(&CmDLinkedList::metaClass, list->getMetaClass());
    EXPECT_TRUE(list->isEmpty());
    made->dropReference();
}
