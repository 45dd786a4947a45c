/*
 * Checks CmIDLinkedList, whose elements are themselves the links and carry their own next and
 * previous pointers. An element can therefore be in one place only, and much of the testing
 * concerns when a call must refuse one. The results are read forward and often backward too, since
 * a wrong previous pointer shows only from the tail. Reference counts show who holds a link: an
 * owning list takes over the caller's reference on a successful insertion and leaves it with the
 * caller on a refused one.
 */
#include "containers/cmidlinkedlist.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "base/classfactory.h"
#include "support/countedlink.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

typedef std::vector<int32> Values;
typedef CountedLink<CmIDLink> CountedIDLink;
typedef std::unique_ptr<CmIterator> IteratorHolder;
typedef CountedObjectTest CmIDLinkedListTest;

Values idLinksOf(const CmContainer& list) {
    return linkValuesOf<CmIDLink>(list);
}

// Starts at the tail and follows the previous pointers, so it must give the exact reverse of
// idLinksOf.
Values linksBackwardOf(const CmContainer& list) {
    return linkValuesOf<CmIDLink>(list, true);
}

// The mode is set before the first add because it decides what happens to the reference of each
// new link. The links created here are not dropped, so adding values this way suits an owning
// list.
void fill(CmIDLinkedList& list, int16 mode, std::initializer_list<int32> values) {
    list.setOwnership(mode);
    for (int32 value : values) list.add(new CountedIDLink(value));
}

// Owns links of the values 1 to 4.
class FilledIDLinkedList : public CountedObjectTest {
protected:
    void SetUp() override {
        CountedObjectTest::SetUp();
        fill(list, CmContainer::kOwns, {1, 2, 3, 4});
    }
    // Empties the member list while the test is still running; its own destructor would come only
    // after the base class's TearDown.
    void TearDown() override {
        list.removeAll();
        CountedObjectTest::TearDown();
    }
    CmIDLinkedList list;
};

}  // namespace

TEST_F(FilledIDLinkedList, InsertsAtBothEndsIndexesAndMembers) {
    EXPECT_TRUE(list.prepend(new CountedIDLink(0)));
    // An index equal to the count appends: there are five elements after the prepend.
    EXPECT_TRUE(list.insertAt(5, new CountedIDLink(5)));
    EXPECT_TRUE(list.insertAt(1, new CountedIDLink(10)));
    // By now the list is 0, 10, 1, 2, 3, 4, 5, so index 3 is the element 2 and 20 lands between 1
    // and 2.
    EXPECT_TRUE(list.insertBefore(list.at(3), new CountedIDLink(20)));
    EXPECT_TRUE(list.insertAfter(list.getTail(), new CountedIDLink(50)));
    EXPECT_TRUE(list.insertBefore(list.getHead(), new CountedIDLink(-1)));
    EXPECT_EQ((Values{-1, 0, 10, 1, 20, 2, 3, 4, 5, 50}), idLinksOf(list));
    EXPECT_EQ((Values{50, 5, 4, 3, 2, 20, 1, 10, 0, -1}), linksBackwardOf(list));
    EXPECT_EQ(nullptr, list.getHead()->getPrevious());
    EXPECT_EQ(nullptr, list.getTail()->getNext());

    // Lives on the stack, so an owning list must not keep it. With ten elements, index 10 would
    // still append and 11 is the first one too far.
    CountedIDLink refused(99);
    EXPECT_FALSE(list.insertAt(11, &refused));
    EXPECT_FALSE(list.insertAt(-1, &refused));
    EXPECT_FALSE(list.prepend(nullptr));
    EXPECT_FALSE(list.insertBefore(nullptr, &refused));
    EXPECT_EQ(10, list.getCount());
}

TEST_F(FilledIDLinkedList, InsertsNextToTheIteratorsElementAndKeepsTheIteratorThere) {
    IteratorHolder iterator(list.newIterator());
    EXPECT_TRUE(list.insertBeforeIterator(iterator.get(), new CountedIDLink(0)));
    EXPECT_EQ(0, static_cast<CountedIDLink*>(list.getHead())->value());
    // The iterator holds on to the element 1 rather than to a position, so that element is now
    // found at index 1.
    EXPECT_EQ(list.at(1), iterator->current());
    iterator->last();
    EXPECT_TRUE(list.insertAfterIterator(iterator.get(), new CountedIDLink(5)));
    EXPECT_EQ(5, static_cast<CountedIDLink*>(list.getTail())->value());
    EXPECT_EQ(4, list.indexOfIterator(iterator.get()));

    CountedIDLink refused(99);
    // From 4 the first step reaches 5 and the second leaves the list, where there is no element to
    // insert next to.
    iterator->skipForward(2);
    ASSERT_TRUE(iterator->done());
    EXPECT_FALSE(list.insertBeforeIterator(iterator.get(), &refused));
    EXPECT_EQ((Values{0, 1, 2, 3, 4, 5}), idLinksOf(list));
}

TEST_F(CmIDLinkedListTest, AddSortedPutsEqualHeadsFirstAndOtherEqualsLast) {
    CmIDLinkedList list;
    fill(list, CmContainer::kOwns, {});
    // The list grows as 3, then 1, 3, then 1, 3, 5, then 1, 3, 3, 5.
    for (int32 value : {3, 1, 5, 3}) EXPECT_TRUE(list.addSorted(new CountedIDLink(value)));
    auto* firstOne = new CountedIDLink(1);
    auto* lastFive = new CountedIDLink(5);
    // 1 equals the head and goes in front of it, while 5 equals an element further back and goes
    // behind it.
    list.addSorted(firstOne);
    list.addSorted(lastFive);
    list.addSorted(new CountedIDLink(4));
    EXPECT_EQ((Values{1, 1, 3, 3, 4, 5, 5}), idLinksOf(list));
    EXPECT_EQ(firstOne, list.getHead());
    EXPECT_EQ(lastFive, list.getTail());
    EXPECT_FALSE(list.addSorted(nullptr));
}

TEST_F(FilledIDLinkedList, ReplaceAtTakesTheOldElementsPlace) {
    // Head, tail and middle are replaced in turn, because the first two must also move the list's
    // own end pointers.
    EXPECT_TRUE(list.replaceAt(0, new CountedIDLink(10)));
    EXPECT_TRUE(list.replaceAt(3, new CountedIDLink(40)));
    EXPECT_TRUE(list.replaceAt(1, new CountedIDLink(20)));
    EXPECT_EQ((Values{10, 20, 3, 40}), idLinksOf(list));
    EXPECT_EQ((Values{40, 3, 20, 10}), linksBackwardOf(list));

    CmIDLink* third = list.at(2);
    // Replacing an element by itself is allowed. The list takes over this extra reference and
    // releases the one it had, so the count goes from 2 back to 1; without it, that release would
    // be the last.
    third->addReference();
    EXPECT_TRUE(list.replaceAt(2, third));
    EXPECT_EQ((Values{40, 3, 20, 10}), linksBackwardOf(list));
    EXPECT_EQ(1, third->getReferenceCount());
    EXPECT_FALSE(list.replaceAt(4, third));
}

TEST_F(FilledIDLinkedList, UnlinkRefusesElementsInNoList) {
    CmIDLink* only = list.at(1);
    // unlink gives up the list's reference, so this one keeps the element alive for the checks
    // that follow.
    only->addReference();
    EXPECT_TRUE(list.unlink(only));
    EXPECT_EQ(nullptr, only->getNext());
    EXPECT_EQ(nullptr, only->getPrevious());
    EXPECT_FALSE(list.unlink(only));
    // Neither can an element in no list be a neighbour.
    CountedIDLink refused(99);
    EXPECT_FALSE(list.insertBefore(only, &refused));
    EXPECT_FALSE(list.insertAfter(only, &refused));
    only->dropReference();

    EXPECT_TRUE(list.unlink(list.getTail()));
    EXPECT_TRUE(list.removeAt(0));
    EXPECT_EQ((Values{3}), idLinksOf(list));
    // The last element has no neighbours either, just like one in no list. Null pointers alone
    // therefore cannot decide a refusal; being the head must count as well.
    EXPECT_TRUE(list.unlink(list.getHead()));
    EXPECT_EQ(nullptr, list.getHead());
    EXPECT_EQ(nullptr, list.getTail());
    EXPECT_FALSE(list.unlink(&refused));
}

TEST_F(FilledIDLinkedList, RemoveOnAPlainListRemovesNothing) {
    EXPECT_FALSE(list.remove(list.at(0)));
    CountedIDLink two(2);
    // On a plain list the general searches find nothing, while the Link variants and indexOfEqual
    // do compare elements.
    EXPECT_EQ(nullptr, list.findEqual(&two));
    EXPECT_EQ(0, list.countEqual(&two));
    EXPECT_EQ(list.at(1), list.findEqualLink(&two));
    EXPECT_EQ(1, list.countEqualLink(&two));
    EXPECT_EQ(1, list.indexOfEqual(&two));
    // removeLink wants the very element in the list; an equal one is not enough, though
    // findEqualLink accepts it.
    EXPECT_FALSE(list.removeLink(&two));
    EXPECT_TRUE(list.removeLink(list.at(1)));
    EXPECT_EQ((Values{1, 3, 4}), idLinksOf(list));
}

TEST_F(FilledIDLinkedList, RemoveFirstHandsTheElementOver) {
    // The list's reference passes to the caller, who must drop it. The count stays 1 because
    // nothing is added or released on the way.
    CmIDLink* first = list.removeFirst();
    EXPECT_EQ(1, first->getReferenceCount());
    EXPECT_EQ(nullptr, list.getHead()->getPrevious());
    EXPECT_EQ((Values{2, 3, 4}), idLinksOf(list));
    first->dropReference();

    CmIDLinkedList empty;
    EXPECT_EQ(nullptr, empty.removeFirst());
    while (CmIDLink* link = list.removeFirst()) link->dropReference();
    EXPECT_EQ(nullptr, list.getTail());
}

TEST_F(CmIDLinkedListTest, SplicesJoinWholeChains) {
    CmIDLinkedList front, back;
    fill(front, CmContainer::kOwns, {1, 2});
    fill(back, CmContainer::kOwns, {3, 4});
    // The chain is moved, not copied: the source ends up empty and can be filled again.
    EXPECT_TRUE(front.spliceBack(back));
    EXPECT_EQ((Values{1, 2, 3, 4}), idLinksOf(front));
    EXPECT_EQ((Values{4, 3, 2, 1}), linksBackwardOf(front));
    EXPECT_TRUE(back.isEmpty());
    EXPECT_EQ(nullptr, back.getHead());

    fill(back, CmContainer::kOwns, {5, 6});
    EXPECT_TRUE(front.spliceFront(back));
    EXPECT_EQ((Values{5, 6, 1, 2, 3, 4}), idLinksOf(front));
    EXPECT_EQ((Values{4, 3, 2, 1, 6, 5}), linksBackwardOf(front));
    EXPECT_EQ(6, front.getCount());

    // Splicing an empty list succeeds and changes nothing, whereas a list is refused as its own
    // source.
    EXPECT_TRUE(front.spliceBack(back));
    EXPECT_EQ(6, front.getCount());
    EXPECT_FALSE(front.spliceFront(front));
    EXPECT_FALSE(front.takeOver(front));
}

TEST_F(CmIDLinkedListTest, TakeOverAndSplicesIntoAnEmptyListTakeTheMode) {
    CmIDLinkedList source, target;
    fill(source, CmContainer::kShares, {});
    CountedIDLink a(1), b(2);
    source.add(&a);
    source.add(&b);
    target.setOwnership(CmContainer::kOwns);
    target.add(new CountedIDLink(9));
    // The 9 is released and the chain moves with its references untouched, so a still counts 2:
    // one for itself and one for the list.
    EXPECT_TRUE(target.takeOver(source));
    EXPECT_EQ(CmContainer::kShares, target.getOwnership());
    EXPECT_EQ(CmContainer::kShares, source.getOwnership());
    EXPECT_EQ((Values{1, 2}), idLinksOf(target));
    EXPECT_EQ(2, a.getReferenceCount());
    // The lists are declared before a and b and so outlive them; they must let go of both while
    // these still exist.
    target.removeAll();
    EXPECT_EQ(1, a.getReferenceCount());

    CmIDLinkedList owning, empty;
    fill(owning, CmContainer::kOwns, {7});
    // An empty target has no elements bound to its old mode, so it can take the mode of the chain
    // it receives.
    EXPECT_TRUE(empty.spliceBack(owning));
    EXPECT_EQ(CmContainer::kOwns, empty.getOwnership());
    EXPECT_EQ((Values{7}), idLinksOf(empty));
}

TEST_F(FilledIDLinkedList, IteratorFollowsItsElement) {
    IteratorHolder iterator(list.newIterator());
    iterator->skipForward(1);
    CmIDLink* second = list.at(1);
    // Becomes the list's reference when the element is inserted again, after unlink has released
    // the former one.
    second->addReference();
    ASSERT_TRUE(list.unlink(second));
    EXPECT_TRUE(list.insertAfter(list.getTail(), second));
    // next returns the element it stands on, then follows that element's current pointer. Having
    // moved to the tail, it has no successor and the iterator is done.
    EXPECT_EQ(second, iterator->next());
    EXPECT_TRUE(iterator->done());
    EXPECT_EQ((Values{1, 3, 4, 2}), idLinksOf(list));
    iterator->last();
    // Keeps the removed element alive, as the iterator still stands on it and returns it once
    // more.
    second->addReference();
    EXPECT_TRUE(list.removeAtIterator(iterator.get()));
    EXPECT_EQ(second, iterator->previous());
    EXPECT_TRUE(iterator->done());
    EXPECT_FALSE(list.removeAtIterator(iterator.get()));
    EXPECT_EQ(1, second->getReferenceCount());
    second->dropReference();
}

TEST_F(FilledIDLinkedList, CopiesCloneInModeOneAndShareTheChainOtherwise) {
    CmIDLinkedList* copy = list.clone();
    EXPECT_EQ((Values{4, 3, 2, 1}), linksBackwardOf(*copy));
    EXPECT_NE(list.at(0), copy->at(0));
    CmIDLinkedList assigned;
    // The copy is dropped right after this, so the assigned list must keep its elements without
    // it.
    assigned = *copy;
    copy->dropReference();
    EXPECT_EQ((Values{1, 2, 3, 4}), idLinksOf(assigned));

    // In this mode the copy uses the very same links, so its end of life must leave their pointers
    // alone. The backward walk after the scope checks that.
    list.setOwnership(CmContainer::kPointsOnly);
    {
        CmIDLinkedList shared(list);
        EXPECT_EQ(list.at(3), shared.at(3));
    }
    // Back to owning, so that TearDown releases the links.
    list.setOwnership(CmContainer::kOwns);
    EXPECT_EQ((Values{4, 3, 2, 1}), linksBackwardOf(list));
}

TEST(CmIDLinkedList, ListAndLinkAreCreatedByName) {
    for (const char* name : {"CmIDLinkedList", "CmIDLink"}) {
        FObject* made = ClassFactory::instance()->createByName(name);
        ASSERT_NE(nullptr, made) << name;
        // With false the class must match exactly; a derived class would not do.
        EXPECT_TRUE(made->isOfClass(name, false));
        made->dropReference();
    }
}

TEST_F(FilledIDLinkedList, RefusesALinkItHoldsAlready) {
    // Linked twice, a link led to itself: walks never ended and removeAll
    // released it twice.
    for (int32 index : {0, 2, 3}) {
        SCOPED_TRACE(index);
        CmIDLink* held = list.at(index);
        EXPECT_FALSE(list.add(held));
        EXPECT_FALSE(list.prepend(held));
        EXPECT_FALSE(list.insertAt(1, held));
        EXPECT_FALSE(list.insertAfter(list.getHead(), held));
        EXPECT_FALSE(list.addSorted(held));
        // The index is always another than the element's own, where replacing it by itself would
        // be accepted.
        EXPECT_FALSE(list.replaceAt(index == 0 ? 1 : 0, held));
    }
    EXPECT_EQ((Values{1, 2, 3, 4}), idLinksOf(list));
    EXPECT_EQ((Values{4, 3, 2, 1}), linksBackwardOf(list));
}
