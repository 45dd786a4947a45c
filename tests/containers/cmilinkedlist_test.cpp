/*
 * Exercises a linked list whose elements carry their own next pointer, so a link the list already
 * holds is refused a second place. Most tests start from a fixture holding owned links 1 to 4,
 * change the list by index, by equal element or through an iterator, and compare the values a walk
 * then meets. Links made with new pass to the owning list. Links on the stack serve as search
 * keys, as elements that must be refused, or as members of lists left in their default ownership.
 */
#include "containers/cmilinkedlist.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/classfactory.h"
#include "support/archiveroundtrip.h"
#include "support/countedlink.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

typedef std::vector<int32> Values;
typedef CountedLink<CmILink> CountedILink;
typedef std::unique_ptr<CmIterator> IteratorHolder;

Values linksOf(const CmContainer& list) {
    return linkValuesOf<CmILink>(list);
}

// Owns links of the values 1 to 4.
class FilledILinkedList : public CountedObjectTest {
protected:
    void SetUp() override {
        CountedObjectTest::SetUp();
        // Ownership is set while the list is still empty, so the first reference of each new link
        // belongs to the list.
        list.setOwnership(CmContainer::kOwns);
        for (int32 value : {1, 2, 3, 4}) list.add(new CountedILink(value));
    }
    void TearDown() override {
        // The list is a member and outlives TearDown, so it is emptied before the base class's
        // TearDown runs.
        list.removeAll();
        CountedObjectTest::TearDown();
    }
    CmILinkedList list;
};

typedef CountedObjectTest CmILinkedListTest;

// A list whose container searches search.
class SearchingList : public CmILinkedList {
public:
    // remove depends on containsEqual. The plain list answers false there and so refuses even its
    // own elements; this override is enough to make remove work.
    bool containsEqual(const CmObject* object) const override { return containsEqualLink(object); }
};

}  // namespace

TEST_F(FilledILinkedList, InsertsAtIndexesAndNextToElements) {
    EXPECT_TRUE(list.insertAt(4, new CountedILink(5)));
    EXPECT_TRUE(list.insertAt(0, new CountedILink(0)));
    EXPECT_TRUE(list.insertAt(2, new CountedILink(10)));
    // These two are search keys: the place is found by equality, so 20 goes before the list's own
    // 2 and 40 behind its own 4.
    CountedILink two(2), four(4);
    EXPECT_TRUE(list.insertBefore(&two, new CountedILink(20)));
    EXPECT_TRUE(list.insertAfter(&four, new CountedILink(40)));
    EXPECT_EQ((Values{0, 1, 10, 20, 2, 3, 4, 40, 5}), linksOf(list));

    // Inserting behind the tail has to move the tail to the new link, whose next pointer ends the
    // chain.
    EXPECT_TRUE(list.insertAfter(list.getTail(), new CountedILink(6)));
    EXPECT_EQ(6, static_cast<CountedILink*>(list.getTail())->value());
    EXPECT_EQ(nullptr, list.getTail()->getNext());
    EXPECT_EQ(10, list.getCount());

    // refused lives on the stack, so the owning list must not accept it: it would later release a
    // link it was not given. With ten elements, 10 is the highest index insertAt takes.
    CountedILink refused(99), absent(7);
    EXPECT_FALSE(list.insertAt(11, &refused));
    EXPECT_FALSE(list.insertAt(-1, &refused));
    EXPECT_FALSE(list.insertAt(0, nullptr));
    EXPECT_FALSE(list.insertBefore(&absent, &refused));
    EXPECT_FALSE(list.insertAfter(nullptr, &refused));
    // add takes a CmObject pointer, so the compiler lets an object without a link through and the
    // refusal comes at run time.
    CmObject notALink;
    EXPECT_FALSE(list.add(&notALink));
    EXPECT_EQ(10, list.getCount());
}

TEST_F(FilledILinkedList, InsertsNextToTheIteratorsElement) {
    IteratorHolder iterator(list.newIterator());
    // The iterator stays on 1 while 0 goes in before it. After last it stays on 4 while 5 goes
    // behind and 35 in front, which puts 4 at index 5.
    EXPECT_TRUE(list.insertBeforeIterator(iterator.get(), new CountedILink(0)));
    iterator->last();
    EXPECT_TRUE(list.insertAfterIterator(iterator.get(), new CountedILink(5)));
    EXPECT_TRUE(list.insertBeforeIterator(iterator.get(), new CountedILink(35)));
    EXPECT_EQ((Values{0, 1, 2, 3, 35, 4, 5}), linksOf(list));
    EXPECT_EQ(5, list.indexOfIterator(iterator.get()));

    CountedILink refused(99);
    // One element follows 4, so two steps run past the end. A finished iterator names no element:
    // insertion fails and the index is -1.
    iterator->skipForward(2);
    ASSERT_TRUE(iterator->done());
    EXPECT_FALSE(list.insertAfterIterator(iterator.get(), &refused));
    EXPECT_EQ(-1, list.indexOfIterator(iterator.get()));
}

TEST_F(FilledILinkedList, ReplaceAtTakesTheOldElementsPlace) {
    EXPECT_TRUE(list.replaceAt(0, new CountedILink(10)));
    EXPECT_TRUE(list.replaceAt(3, new CountedILink(40)));
    EXPECT_EQ((Values{10, 2, 3, 40}), linksOf(list));
    EXPECT_EQ(40, static_cast<CountedILink*>(list.getTail())->value());

    // The caller hands one reference over with an element put in its own
    // place; the chain stays as it was.
    CmILink* second = list.at(1);
    second->addReference();
    EXPECT_TRUE(list.replaceAt(1, second));
    EXPECT_EQ((Values{10, 2, 3, 40}), linksOf(list));
    // The list's reference and the added one made 2; the replacement released one, which leaves
    // the list's.
    EXPECT_EQ(1, second->getReferenceCount());

    CountedILink refused(99);
    EXPECT_FALSE(list.replaceAt(4, &refused));
    EXPECT_FALSE(list.replaceAt(0, nullptr));
}

TEST_F(FilledILinkedList, UnlinkKeepsHeadAndTailAndClearsTheLink) {
    CmILink* tail = list.getTail();
    // Keeps the link alive once the owning list lets go of it, so that its cleared next pointer
    // can be read.
    tail->addReference();
    EXPECT_TRUE(list.unlink(tail));
    EXPECT_EQ(nullptr, tail->getNext());
    EXPECT_EQ(3, static_cast<CountedILink*>(list.getTail())->value());
    EXPECT_EQ(nullptr, list.getTail()->getNext());
    EXPECT_FALSE(list.unlink(tail));
    tail->dropReference();

    // From 1, 2, 3 this takes the 2, then the head 1 goes, and 3 is left as head and tail at once.
    EXPECT_TRUE(list.removeAt(1));
    EXPECT_TRUE(list.unlink(list.getHead()));
    EXPECT_EQ((Values{3}), linksOf(list));
    CmILink* only = list.getHead();
    only->addReference();
    EXPECT_TRUE(list.unlink(only));
    EXPECT_EQ(nullptr, list.getHead());
    EXPECT_EQ(nullptr, list.getTail());
    EXPECT_EQ(nullptr, only->getNext());
    EXPECT_TRUE(list.isEmpty());
    EXPECT_FALSE(list.unlink(only));
    EXPECT_FALSE(list.removeAt(0));
    only->dropReference();
}

TEST_F(FilledILinkedList, ContainerSearchesAnswerNothingWhileTheListsOwnFind) {
    CountedILink three(3);
    // three equals the element at index 2 but is another object. The container's searches find
    // nothing even so, and remove, which relies on them, refuses the element itself.
    EXPECT_EQ(nullptr, list.findEqual(&three));
    EXPECT_FALSE(list.containsEqual(&three));
    EXPECT_EQ(0, list.countEqual(&three));
    EXPECT_FALSE(list.remove(list.at(2)));
    EXPECT_EQ(4, list.getCount());

    EXPECT_EQ(list.at(2), list.findEqualLink(&three));
    EXPECT_TRUE(list.containsEqualLink(&three));
    EXPECT_EQ(1, list.countEqualLink(&three));
    EXPECT_EQ(2, list.indexOfEqual(&three));
    EXPECT_EQ(-1, list.indexOfEqual(nullptr));
    EXPECT_TRUE(list.containsIdentical(list.at(2)));
    // Identity compares addresses, so an equal link does not count.
    EXPECT_FALSE(list.containsIdentical(&three));

    EXPECT_TRUE(list.removeLink(list.at(2)));
    EXPECT_FALSE(list.removeLink(&three));
    EXPECT_EQ((Values{1, 2, 4}), linksOf(list));
}

TEST_F(CmILinkedListTest, ASubclassThatAnswersContainsEqualRemoves) {
    CountedILink a(1), b(2);
    // Declared after its links, the list is destroyed before them.
    SearchingList list;
    list.add(&a);
    list.add(&b);
    EXPECT_TRUE(list.remove(&b));
    EXPECT_EQ((Values{1}), linksOf(list));
    CountedILink equalToA(1);
    // Equal, but not an element: unlink refuses it.
    EXPECT_FALSE(list.remove(&equalToA));
    EXPECT_EQ(1, list.getCount());
}

TEST_F(FilledILinkedList, IteratorStepsBackFromTheHeadAndLeavesAnUnlinkedElement) {
    EXPECT_EQ((Values{4, 3, 2, 1}), linkValuesOf<CmILink>(list, true));
    IteratorHolder iterator(list.newIterator());
    // previous returns the element it leaves and then steps, so from the head it still yields 1
    // and ends the walk.
    EXPECT_EQ(list.at(0), iterator->previous());
    EXPECT_TRUE(iterator->done());

    iterator->first();
    iterator->next();
    CmILink* second = list.at(1);
    second->addReference();
    EXPECT_TRUE(list.removeAtIterator(iterator.get()));
    // The iterator still stands on the removed link, whose next pointer was cleared. next hands
    // that link back and then ends, although 3 and 4 are still in the list; the extra reference
    // keeps the link readable.
    EXPECT_EQ(second, iterator->next());
    EXPECT_TRUE(iterator->done());
    EXPECT_FALSE(list.removeAtIterator(iterator.get()));
    second->dropReference();
}

TEST_F(FilledILinkedList, AWalkBackEndsAfterItsElementIsUnlinked) {
    IteratorHolder iterator(list.newIterator());
    iterator->last();
    Values visited;
    // The size limit stops the test should the walk fail to end.
    while (!iterator->done() && visited.size() < 10) {
        auto* link = static_cast<CountedILink*>(iterator->current());
        visited.push_back(link->value());
        if (link->value() == 2) {
            link->addReference();
            EXPECT_TRUE(list.removeAtIterator(iterator.get()));
            // The reference must last until previous has returned the link. An unlinked element
            // has no predecessor in the list, so the walk ends here and 1 is not visited although
            // it is still held.
            EXPECT_EQ(link, iterator->previous());
            link->dropReference();
        } else {
            iterator->previous();
        }
    }
    EXPECT_EQ((Values{4, 3, 2}), visited);
    EXPECT_TRUE(iterator->done());
    EXPECT_EQ((Values{1, 3, 4}), linksOf(list));
}

TEST_F(CmILinkedListTest, ElementsTakenOutByRemoveAllCanJoinAnotherList) {
    CountedILink a(1), b(2);
    CmILinkedList first, second;
    first.add(&a);
    first.add(&b);
    first.removeAll();
    EXPECT_TRUE(second.add(&b));
    // a may still lead to b from the first list. Here it becomes the tail behind b, so add has to
    // end the chain at a; the old pointer would close a circle.
    EXPECT_TRUE(second.add(&a));
    EXPECT_EQ((Values{2, 1}), linksOf(second));
}

TEST_F(FilledILinkedList, CopiesCloneInModeOneAndShareTheChainOtherwise) {
    CmILinkedList* copy = list.clone();
    EXPECT_EQ((Values{1, 2, 3, 4}), linksOf(*copy));
    // An owning list clones its links, so releasing the copy leaves the source's chain alone.
    EXPECT_NE(list.at(0), copy->at(0));
    copy->dropReference();
    EXPECT_EQ((Values{1, 2, 3, 4}), linksOf(list));

    // A shallow copy going away leaves the chain it shares to its source.
    list.setOwnership(CmContainer::kPointsOnly);
    {
        CmILinkedList shared(list);
        EXPECT_EQ(list.at(3), shared.at(3));
        EXPECT_EQ((Values{1, 2, 3, 4}), linksOf(shared));
    }
    // Owning again, so that TearDown releases the links.
    list.setOwnership(CmContainer::kOwns);
    EXPECT_EQ((Values{1, 2, 3, 4}), linksOf(list));
}

TEST_F(CmILinkedListTest, RoundTripsThroughAnArchive) {
    CmILinkedList list;
    list.setOwnership(CmContainer::kOwns);
    for (int32 i = 0; i < 3; i++) list.add(new CmILink);
    ArchiveRoundTrip archive;
    ASSERT_TRUE(archive.save(list));
    CmILinkedList loaded;
    EXPECT_TRUE(archive.load(loaded));
    // loaded was not told its ownership; the mode has to come out of the archive with the three
    // links.
    EXPECT_EQ(CmContainer::kOwns, loaded.getOwnership());
    EXPECT_EQ(3, loaded.getCount());
    EXPECT_TRUE(loaded.at(2)->isOfClass("CmILink", false));
}

TEST(CmILinkedList, ListAndLinkAreCreatedByName) {
    for (const char* name : {"CmILinkedList", "CmILink"}) {
        FObject* made = ClassFactory::instance()->createByName(name);
        ASSERT_NE(nullptr, made) << name;
        EXPECT_TRUE(made->isOfClass(name, false));
        made->dropReference();
    }
    CmILink link;
    CmILink* copy = link.clone();
    EXPECT_EQ(nullptr, copy->getNext());
    copy->dropReference();
}

TEST_F(FilledILinkedList, RefusesALinkItHoldsAlready) {
    // Linked twice, a link led to itself: walks never ended and removeAll
    // released it twice.
    for (int32 index : {0, 2, 3}) {
        // Head, inner link and tail. The tail's next pointer is null, so a null there cannot be
        // taken to mean that a link is free.
        SCOPED_TRACE(index);
        CmILink* held = list.at(index);
        EXPECT_FALSE(list.add(held));
        EXPECT_FALSE(list.insertAt(0, held));
        EXPECT_FALSE(list.insertAfter(list.getHead(), held));
        // The place must differ from the link's own, because replacing an element by itself is
        // allowed.
        EXPECT_FALSE(list.replaceAt(index == 0 ? 1 : 0, held));
    }
    EXPECT_EQ((Values{1, 2, 3, 4}), linksOf(list));
    // Replacing an element by itself keeps the chain (the reference handed
    // over with it replaces the one released).
    CmILink* second = list.at(1);
    second->addReference();
    EXPECT_TRUE(list.replaceAt(1, second));
    EXPECT_EQ((Values{1, 2, 3, 4}), linksOf(list));
}

TEST_F(CmILinkedListTest, LinksLeftOverByRemoveAllCanBeAddedAgain) {
    CountedILink a(1), b(2);
    CmILinkedList list;
    list.add(&a);
    list.add(&b);
    list.removeAll();
    // a still leads to b, but this list holds neither.
    EXPECT_TRUE(list.add(&b));
    // A next pointer that is set does not make a link held; add must still accept a.
    EXPECT_TRUE(list.add(&a));
    EXPECT_EQ((Values{2, 1}), linksOf(list));
}
