/*
 * Checks the behaviour that containers share through CmContainer, mostly by running an array and a
 * linked list through the same calls: iteration, searches, filters, ownership, and the binary and
 * attribute forms. Reference counts are the main evidence. A new CountedObject starts with one
 * reference, and the fixture reports objects still alive when a test ends, so a test has to
 * balance the references it takes. Mode 0 (kPointsOnly) takes and drops nothing, mode 1 (kOwns)
 * takes over the caller's reference, and mode 2 (kShares) adds its own. The persistence tests save
 * into a memory stream, sometimes cut or limit it, and load it into a second container.
 */
#include "containers/cmcontainer.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "containers/cmarray.h"
#include "containers/cmlinkedlist.h"
#include "containers/cmobjectfilter.h"
#include "support/countedobject.h"
#include "support/memorystream.h"
#include "support/testarchive.h"
#include "support/testattributes.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

typedef std::unique_ptr<CmIterator> IteratorHolder;
typedef std::vector<int32> Values;
typedef std::vector<uint8> Bytes;

// The bytes of a CountedObject's new-object record in a TestArchive.
const size_t kRecordSize = 4 + 4 + sizeof("CountedObject") + 4;
// The bytes of a reference record.
const size_t kReferenceSize = 8;

// A list that refuses elements of the value 13.
class RefusingList : public CmLinkedList {
public:
    // The refusal comes before the base class sees the element, so the list is unchanged and the
    // reference stays with the caller. The load tests use this to check that a refused object is
    // released.
    bool add(CmObject* element) override {
        return valueOf(element) != 13 && CmLinkedList::add(element);
    }
};

// An object that calls itself equal to everything.
class Wildcard : public CmObject {
public:
    // The answer is one-sided: a Wildcard equals a CountedObject, but the CountedObject need not
    // equal the Wildcard. That shows which of the two a search asks.
    bool isEqual(const CmObject*) const override { return true; }
};

// Accepts objects whose value is in a set; remembers what it was asked.
class ValueFilter : public CmObjectFilter {
public:
    explicit ValueFilter(std::initializer_list<int32> accepted) : accepted(accepted) {}
    // The value is logged before the decision, so asked also holds the element whose refusal ended
    // a walk.
    bool accept(CmObject* object) override {
        asked.push_back(valueOf(object));
        for (int32 value : accepted) {
            if (value == valueOf(object))
                return true;
        }
        return false;
    }
    Values accepted;
    Values asked;
};

// TEST_F names the suite after this word, while set-up and the check for leaked objects stay in
// CountedObjectTest.
typedef CountedObjectTest ContainerTest;

}  // namespace

// --- Iterators ----------------------------------------------------------------

TEST_F(ContainerTest, IteratorOnAnEmptyContainerIsDoneAtOnce) {
    CmArray array;
    CmLinkedList list;
    // Both pointers are cast because a braced list in a range-for needs elements of one single
    // type.
    for (CmContainer* container :
         {static_cast<CmContainer*>(&array), static_cast<CmContainer*>(&list)}) {
        IteratorHolder iterator(container->newIterator());
        EXPECT_TRUE(iterator->done());
        EXPECT_EQ(nullptr, iterator->current());
        EXPECT_EQ(nullptr, iterator->next());
        EXPECT_EQ(nullptr, iterator->previous());
        iterator->first();
        EXPECT_TRUE(iterator->done());
        iterator->last();
        EXPECT_TRUE(iterator->done());
    }
}

// Running off an end is final for stepping: previous() after the end does not come back to 3, and
// next() before the start does not come back to 1. Only first() and last() put the iterator on an
// element again.
TEST_F(ContainerTest, IteratorPastEitherEndStaysThereUntilFirstOrLast) {
    CmArray array;
    CmLinkedList list;
    fillOwning(array, {1, 2, 3});
    fillOwning(list, {1, 2, 3});
    for (CmContainer* container :
         {static_cast<CmContainer*>(&array), static_cast<CmContainer*>(&list)}) {
        EXPECT_EQ((Values{1, 2, 3}), valuesOf(*container));
        EXPECT_EQ((Values{3, 2, 1}), valuesBackwardOf(*container));

        IteratorHolder iterator(container->newIterator());
        while (!iterator->done()) iterator->next();
        EXPECT_EQ(nullptr, iterator->previous());
        EXPECT_EQ(nullptr, iterator->current());
        EXPECT_EQ(nullptr, iterator->next());
        iterator->last();
        EXPECT_EQ(3, valueOf(iterator->current()));
        iterator->first();
        // previous() answers the element stood on and moves afterwards, so at the front it still
        // gives 1 and only then leaves the container.
        EXPECT_EQ(1, valueOf(iterator->previous()));
        EXPECT_TRUE(iterator->done());
        EXPECT_EQ(nullptr, iterator->next());
    }
}

TEST_F(ContainerTest, MoveToStandsOnThatVeryPointer) {
    CmArray array;
    fillOwning(array, {5, 5, 6});
    IteratorHolder iterator(array.newIterator());
    EXPECT_TRUE(iterator->moveTo(array.at(1)));
    EXPECT_EQ(array.at(1), iterator->current());

    // Has the same value as two elements but another address. moveTo() compares pointers, so it
    // fails, and it leaves the iterator done instead of at its former place.
    CountedObject equal(5);
    EXPECT_FALSE(iterator->moveTo(&equal));
    EXPECT_TRUE(iterator->done());
}

TEST_F(ContainerTest, SkipForwardAndBackwardAnswerTheElementReached) {
    CmArray array;
    fillOwning(array, {0, 1, 2, 3, 4});
    IteratorHolder iterator(array.newIterator());
    // From index 0, steps of 0 and -2 do not move; 3 forward reaches index 3, 2 backward reaches
    // index 1, and 9 forward runs past the end and gives null.
    EXPECT_EQ(0, valueOf(iterator->skipForward(0)));
    EXPECT_EQ(0, valueOf(iterator->skipForward(-2)));
    EXPECT_EQ(3, valueOf(iterator->skipForward(3)));
    EXPECT_EQ(1, valueOf(iterator->skipBackward(2)));
    EXPECT_EQ(nullptr, iterator->skipForward(9));
}

TEST_F(ContainerTest, FindNextStopsPastEachEqualElement) {
    CmArray array;
    fillOwning(array, {7, 1, 7, 2});
    CountedObject seven(7);
    IteratorHolder iterator(array.newIterator());
    // A match is returned with the iterator already one element further, so that repeated calls
    // don't find the same element again. In {7, 1, 7, 2} the first call returns index 0 and stands
    // on 1, the second returns index 2 and stands on 2, and the third runs to the end.
    EXPECT_EQ(array.at(0), iterator->findNext(&seven));
    EXPECT_EQ(1, valueOf(iterator->current()));
    EXPECT_EQ(array.at(2), iterator->findNext(&seven));
    EXPECT_EQ(2, valueOf(iterator->current()));
    EXPECT_EQ(nullptr, iterator->findNext(&seven));
    EXPECT_TRUE(iterator->done());

    // The same in reverse: from index 3 the match at index 2 leaves the iterator on index 1, and
    // the match at index 0 leaves it before the start.
    iterator->last();
    EXPECT_EQ(array.at(2), iterator->findPrevious(&seven));
    EXPECT_EQ(1, valueOf(iterator->current()));
    EXPECT_EQ(array.at(0), iterator->findPrevious(&seven));
    EXPECT_TRUE(iterator->done());
}

TEST_F(ContainerTest, ArrayIteratorKeepsItsIndexAcrossRemovals) {
    CmArray array;
    fillOwning(array, {1, 2, 3, 4});
    // Removing the element just returned skips the one that moves into its
    // place.
    Values seen;
    IteratorHolder iterator(array.newIterator());
    while (!iterator->done()) {
        CmObject* element = iterator->next();
        // The value has to be read before remove(), because the array holds the only reference to
        // the element and drops it there.
        seen.push_back(valueOf(element));
        array.remove(element);
    }
    // next() returns 1 and moves to index 1; removing 1 shifts the rest to {2, 3, 4}, so index 1
    // is now 3. Removing 3 leaves {2, 4} with the index at 2, which is the end.
    EXPECT_EQ((Values{1, 3}), seen);
    EXPECT_EQ((Values{2, 4}), valuesOf(array));
}

// --- Generic searches ---------------------------------------------------------

TEST_F(ContainerTest, GenericSearchesWalkAnIteratorAndAskTheGivenObject) {
    CmArray array;
    fillOwning(array, {4, 8, 4});
    const CmContainer& generic = array;
    CountedObject four(4), nine(9);
    Wildcard any;

    // The qualified name switches off virtual dispatch, so the generic version of CmContainer runs
    // even where CmArray has its own. Without it these lines would test the array's overrides.
    // Indexes -1 and getSize() lie just outside the range and give null.
    EXPECT_EQ(array.at(1), generic.CmContainer::at(1));
    EXPECT_EQ(nullptr, generic.CmContainer::at(-1));
    EXPECT_EQ(nullptr, generic.CmContainer::at(array.getSize()));
    EXPECT_EQ(array.at(0), generic.CmContainer::findEqual(&four));
    EXPECT_EQ(nullptr, generic.CmContainer::findEqual(&nine));
    EXPECT_EQ(nullptr, generic.CmContainer::findEqual(nullptr));
    EXPECT_TRUE(generic.CmContainer::containsEqual(&four));
    EXPECT_FALSE(generic.CmContainer::containsEqual(&nine));
    EXPECT_TRUE(generic.CmContainer::containsIdentical(array.at(2)));
    EXPECT_FALSE(generic.CmContainer::containsIdentical(&four));
    EXPECT_FALSE(generic.CmContainer::containsIdentical(nullptr));
    EXPECT_EQ(2, generic.CmContainer::countEqual(&four));
    EXPECT_EQ(0, generic.CmContainer::countEqual(nullptr));
    EXPECT_EQ(1, array.indexOf(array.at(1)));
    EXPECT_EQ(-1, array.indexOf(&nine));
    EXPECT_EQ(-1, array.indexOf(nullptr));

    // The generic tests ask the object, the array's own ask the element.
    EXPECT_EQ(array.at(0), generic.CmContainer::findEqual(&any));
    EXPECT_EQ(3, generic.CmContainer::countEqual(&any));
    // indexOf() goes with the generic searches here: it finds the wildcard at index 0, while the
    // array's findEqual() and countEqual() find nothing.
    EXPECT_EQ(0, array.indexOf(&any));
    EXPECT_EQ(nullptr, array.findEqual(&any));
    EXPECT_EQ(0, array.countEqual(&any));
}

// The caller receives a new list with one reference and must drop it. As the list only points, the
// elements' counts stay at 1, and dropping the list leaves the array's four elements alone. The
// list must not be used after the array has released them.
TEST_F(ContainerTest, CollectEqualMakesAListThatOnlyPoints) {
    CmArray array;
    fillOwning(array, {3, 1, 3, 3});
    CountedObject three(3);
    CmLinkedList* list = array.collectEqual(&three);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(1, list->getReferenceCount());
    EXPECT_EQ(CmContainer::kPointsOnly, list->getOwnership());
    ASSERT_EQ(3, list->getCount());
    EXPECT_EQ(array.at(0), list->at(0));
    EXPECT_EQ(array.at(2), list->at(1));
    EXPECT_EQ(array.at(3), list->at(2));
    list->dropReference();
    EXPECT_EQ(4, array.getCount());
    EXPECT_EQ(1, array.at(0)->getReferenceCount());
}

// --- Filters ------------------------------------------------------------------

TEST_F(ContainerTest, FirstThatAndLastThat) {
    CmArray array;
    fillOwning(array, {1, 2, 3, 4});
    // Two empty filters are used because each keeps one log: the forward and the backward walk can
    // then be compared separately.
    ValueFilter all({1, 2, 3, 4}), odd({1, 3}), none({}), noneBackward({});
    EXPECT_EQ(array.at(0), array.firstThat(all));
    EXPECT_EQ(array.at(3), array.lastThat(all));
    EXPECT_EQ(array.at(0), array.firstThat(odd));
    EXPECT_EQ(array.at(2), array.lastThat(odd));
    EXPECT_EQ(nullptr, array.firstThat(none));
    EXPECT_EQ(nullptr, array.lastThat(noneBackward));
    EXPECT_EQ((Values{1, 2, 3, 4}), none.asked);
    EXPECT_EQ((Values{4, 3, 2, 1}), noneBackward.asked);
}

TEST_F(ContainerTest, ForEachWhileStopsAfterTheFirstRefusal) {
    CmArray array;
    fillOwning(array, {1, 2, 3, 4});
    ValueFilter small({1, 2});
    array.forEachWhile(small);
    // 3 is asked and refused, which ends the walk, so 4 never reaches the filter.
    EXPECT_EQ((Values{1, 2, 3}), small.asked);

    CmArray empty;
    ValueFilter any({1});
    empty.forEachWhile(any);
    EXPECT_TRUE(any.asked.empty());
}

TEST_F(ContainerTest, CollectThatAddsAcceptedElementsInTheTargetsMode) {
    CmArray array;
    fillOwning(array, {1, 2, 3, 4});
    CmArray target;
    target.setOwnership(CmContainer::kShares);
    ValueFilter odd({1, 3}), none({});
    // The result tells whether something was accepted: the odd filter adds two elements, the empty
    // one adds none and gives false with the target unchanged. The count of 2 on the first element
    // is the array's reference plus the one the sharing target took.
    EXPECT_TRUE(array.collectThat(odd, target));
    EXPECT_EQ((Values{1, 3}), valuesOf(target));
    EXPECT_EQ(2, array.at(0)->getReferenceCount());
    EXPECT_FALSE(array.collectThat(none, target));
    EXPECT_EQ(2, target.getCount());
}

// --- Ownership modes ----------------------------------------------------------

struct ModeCase {
    // One case uses 7, which is no defined mode; it is expected to count like mode 0.
    int16 mode;
    int32 referencesWhileHeld;  // of an object the test also holds
    // What the test must give back itself once the container has let go of the object.
    int32 referencesAfterRemoval;
};

// googletest finds this overload through the argument's namespace and uses it in failure messages
// in place of a dump of the bytes.
void PrintTo(const ModeCase& c, std::ostream* out) {
    *out << "mode " << c.mode;
}

class OwnershipModes : public ContainerTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(OwnershipModes, InsertionAndRemovalFollowTheMode) {
    const ModeCase& mode = GetParam();
    CmArray array;
    CmLinkedList list;
    for (CmContainer* container :
         {static_cast<CmContainer*>(&array), static_cast<CmContainer*>(&list)}) {
        container->setOwnership(mode.mode);
        auto* object = new CountedObject(1);
        // Keeps the object readable after the removal, since mode 1 drops a reference there. The
        // count is 2 before add().
        object->addReference();  // the test's own
        ASSERT_TRUE(container->add(object));
        EXPECT_EQ(mode.referencesWhileHeld, object->getReferenceCount());
        ASSERT_TRUE(container->remove(object));
        EXPECT_EQ(mode.referencesAfterRemoval, object->getReferenceCount());
        // The insertion's reference in modes 0 and 2, the test's own in 1.
        for (int32 i = mode.referencesAfterRemoval; i > 0; i--) object->dropReference();
        EXPECT_FALSE(container->add(nullptr));
        EXPECT_EQ(0, container->getCount());
    }
}

// Starting from 2 references: mode 0 leaves 2 throughout, mode 1 takes over one without adding and
// drops it on removal (2, then 1), mode 2 adds one and drops it again (3, then 2).
INSTANTIATE_TEST_SUITE_P(CmContainer, OwnershipModes,
                         ::testing::Values(ModeCase{0, 2, 2}, ModeCase{1, 2, 1}, ModeCase{2, 3, 2},
                                           ModeCase{7, 2, 2}));

TEST_F(ContainerTest, DestroyingAContainerReleasesItsElementsPerMode) {
    CountedObject* shared = new CountedObject(2);
    {
        CmArray owning;
        fillOwning(owning, {1, 1});
        CmLinkedList sharing;
        sharing.setOwnership(CmContainer::kShares);
        sharing.add(shared);
        sharing.add(shared);
        // One reference from new and one for each of the two entries. The same object may be held
        // twice, and the destructor has to give back both, which brings the count to 1.
        EXPECT_EQ(3, shared->getReferenceCount());
    }
    EXPECT_EQ(1, shared->getReferenceCount());
    shared->dropReference();
}

TEST_F(ContainerTest, CopyInModeOneClonesTheElements) {
    CmArray source;
    fillOwning(source, {1, 2});
    CmLinkedList copy;
    // copyFrom() also takes over the source's mode, and mode 1 means clones: two owners of one
    // object would otherwise drop the same single reference.
    copy.copyFrom(source);
    EXPECT_EQ(CmContainer::kOwns, copy.getOwnership());
    EXPECT_EQ((Values{1, 2}), valuesOf(copy));
    EXPECT_NE(source.at(0), copy.at(0));
    CmObject* kept = source.at(0);
    EXPECT_TRUE(copy.removeAt(0));
    // Removing the clone did not touch the original, which still has the source's one reference.
    EXPECT_EQ(1, kept->getReferenceCount());
    EXPECT_EQ(1, valueOf(source.at(0)));
}

TEST_F(ContainerTest, CopyInModeTwoSharesTheElements) {
    CmArray source;
    source.setOwnership(CmContainer::kShares);
    auto* object = new CountedObject(5);
    source.add(object);
    object->dropReference();  // the array's reference keeps it
    {
        CmLinkedList copy;
        CountedObject first(4);
        copy.add(&first);  // mode 0: copyFrom keeps it and takes no reference
        copy.copyFrom(source);
        EXPECT_EQ(CmContainer::kShares, copy.getOwnership());
        EXPECT_EQ((Values{4, 5}), valuesOf(copy));
        EXPECT_EQ(object, copy.at(1));
        EXPECT_EQ(2, object->getReferenceCount());
        // The list now shares, but it never took a reference to first, which lives on the stack
        // and is destroyed before the list. Removing it in mode 0 drops nothing. Sharing is then
        // restored so that the destructor gives back the reference to object, bringing its count
        // from 2 to 1.
        copy.setOwnership(CmContainer::kPointsOnly);
        copy.removeAt(0);
        copy.setOwnership(CmContainer::kShares);
    }
    EXPECT_EQ(1, object->getReferenceCount());
}

TEST_F(ContainerTest, CopyingAContainerIntoItselfDoublesIt) {
    CmArray array;
    fillOwning(array, {1, 2});
    // Source and target are the same, so the copy must stop at the elements present at the start:
    // {1, 2} becomes {1, 2, 1, 2} and does not go on growing.
    array.copyFrom(array);
    EXPECT_EQ((Values{1, 2, 1, 2}), valuesOf(array));
    CmLinkedList list;
    fillOwning(list, {3});
    list.addAll(list);
    EXPECT_EQ((Values{3, 3}), valuesOf(list));
    // The second entry is a clone. The same pointer twice in an owning list would be released
    // twice.
    EXPECT_NE(list.at(0), list.at(1));
}

TEST_F(ContainerTest, AddAllClonesInModeOneAndKeepsTheOwnMode) {
    CmArray source;
    fillOwning(source, {1, 2});
    CmArray sharing;
    sharing.setOwnership(CmContainer::kShares);
    // Here the target's mode decides, and it is kept, unlike with copyFrom(). A sharing target
    // takes the source's own elements and brings their count to 2; an owning target gets clones.
    EXPECT_TRUE(sharing.addAll(source));
    EXPECT_EQ(CmContainer::kShares, sharing.getOwnership());
    EXPECT_EQ(source.at(0), sharing.at(0));
    EXPECT_EQ(2, source.at(0)->getReferenceCount());

    CmLinkedList owning;
    owning.setOwnership(CmContainer::kOwns);
    EXPECT_TRUE(owning.addAll(source));
    EXPECT_EQ((Values{1, 2}), valuesOf(owning));
    EXPECT_NE(source.at(1), owning.at(1));
}

TEST_F(ContainerTest, AddAllReleasesClonesTheTargetRefuses) {
    CmArray source;
    fillOwning(source, {1, 2, 3});
    // Has room for one element and cannot grow, so the clones of 2 and 3 are refused. addAll()
    // still answers true.
    CmArray fixed(1, CmArray::kFixed);
    fixed.setOwnership(CmContainer::kOwns);
    EXPECT_TRUE(fixed.addAll(source));
    EXPECT_EQ((Values{1}), valuesOf(fixed));
    // The fixture finds any clone that was refused and kept alive.
}

struct ReferencedCase {
    int16 mode;
    bool referenced;
    // 1 is the source's reference alone; 2 means that the call took another one for the target.
    int32 references;  // of an element the source owns, while both hold it
};

void PrintTo(const ReferencedCase& c, std::ostream* out) {
    *out << "mode " << c.mode << (c.referenced ? " referenced" : " unreferenced");
}

class AddAllReferenced : public ContainerTest,
                         public ::testing::WithParamInterface<ReferencedCase> {};

TEST_P(AddAllReferenced, EachElementCarriesOneReferenceExactlyWithTheFlag) {
    const ReferencedCase& c = GetParam();
    CmArray source;
    fillOwning(source, {1});
    CmObject* element = source.at(0);
    {
        CmLinkedList target;
        target.setOwnership(c.mode);
        // The flag alone decides about the extra reference, whatever the target's mode is. Even a
        // sharing list takes none when it is false.
        EXPECT_TRUE(target.addAllReferenced(source, c.referenced));
        EXPECT_EQ(element, target.at(0));
        EXPECT_EQ(c.references, element->getReferenceCount());
        // Evens out the references before the target is destroyed. A sharing list that took none
        // would drop the source's reference, so it is switched to mode 0. In modes 1 and 2 with
        // the flag set, the destructor gives the reference back by itself.
        if (c.references == 1)
            target.setOwnership(CmContainer::kPointsOnly);  // it holds none
        else if (c.mode == CmContainer::kPointsOnly)
            element->dropReference();  // a mode 0 list never drops
    }
    EXPECT_EQ(1, element->getReferenceCount());
}

INSTANTIATE_TEST_SUITE_P(CmContainer, AddAllReferenced,
                         ::testing::Values(ReferencedCase{0, false, 1}, ReferencedCase{0, true, 2},
                                           ReferencedCase{1, true, 2}, ReferencedCase{2, false, 1},
                                           ReferencedCase{2, true, 2}));

TEST_F(ContainerTest, AddAllReferencedTakesNothingForRefusedElements) {
    CmArray source;
    fillOwning(source, {1, 2});
    CmArray fixed(1, CmArray::kFixed);
    fixed.setOwnership(CmContainer::kShares);
    EXPECT_TRUE(fixed.addAllReferenced(source, false));
    EXPECT_EQ(1, source.at(0)->getReferenceCount());
    EXPECT_EQ(1, source.at(1)->getReferenceCount());
    // The array shares but was told to take no reference, so its destructor would drop one that
    // belongs to the source.
    fixed.setOwnership(CmContainer::kPointsOnly);
}

TEST_F(ContainerTest, RemoveAllOfRemovesEachElementOfTheOther) {
    CmArray array;
    fillOwning(array, {1, 2, 3, 4});
    CmLinkedList some;
    some.add(array.at(1));
    some.add(array.at(3));
    // The elements are released by the array, while some still holds their addresses. Its mode 0
    // lets it go away without dropping references to them.
    EXPECT_TRUE(array.removeAllOf(some));
    EXPECT_EQ((Values{1, 3}), valuesOf(array));

    CmLinkedList list;
    fillOwning(list, {5, 6, 7});
    // The list is walked while it is being emptied, and still no element may be skipped.
    EXPECT_TRUE(list.removeAllOf(list));
    EXPECT_TRUE(list.isEmpty());
}

// The base class has a record for type checks such as isDerivedFrom(), but asking the factory for
// an instance by its name gives null.
TEST(CmContainer, ClassRecordHasNoCreateFunction) {
    const MetaClass* record = ClassFactory::instance()->findByName("CmContainer");
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(&CmContainer::metaClass, record);
    EXPECT_EQ(&CmObject::metaClass, record->parent);
    EXPECT_EQ(nullptr, ClassFactory::instance()->createByName("CmContainer"));
    EXPECT_TRUE(CmArray::metaClass.isDerivedFrom("CmContainer"));
}

// --- Binary form --------------------------------------------------------------

class ContainerPersistence : public ContainerTest {
protected:
    // Saves the container into stream.
    bool save(CmContainer& container) {
        // The call count has to be read while the writer still exists. The stream is rewound
        // afterwards, also when saving failed.
        TestArchive writer(stream, FArchive::kWriting);
        bool saved = container.save(writer);
        records = writer.getCallCount();
        stream.rewind();
        return saved;
    }
    bool load(CmContainer& container) {
        stream.rewind();
        TestArchive reader(stream, FArchive::kReading);
        return container.load(reader);
    }
    // The length is capped at the stream's size, so a stream that came out too short fails the
    // comparison instead of being read past its end.
    Bytes head(size_t n) const {
        return Bytes(stream.bytes().begin(),
                     stream.bytes().begin() + std::min(n, stream.bytes().size()));
    }

    MemoryStream stream;
    int32 records = 0;
};

TEST_F(ContainerPersistence, EmptyListInModeZeroSavesSixZeroBytes) {
    CmLinkedList list;
    EXPECT_TRUE(save(list));
    // Two bytes of mode and four of element count, both 0.
    EXPECT_EQ((Bytes{0, 0, 0, 0, 0, 0}), stream.bytes());
}

TEST_F(ContainerPersistence, SavesModeCountAndOneRecordPerElement) {
    CmLinkedList list;
    fillOwning(list, {1, 2, 3});
    EXPECT_TRUE(save(list));
    // Both numbers are big-endian: mode 1 in two bytes, then the count 3 in four. With 26 bytes
    // for each record the stream has 6 + 3 * 26 = 84 bytes.
    EXPECT_EQ((Bytes{0x00, 0x01, 0x00, 0x00, 0x00, 0x03}), head(6));
    EXPECT_EQ(3, records);
    EXPECT_EQ(6 + 3 * kRecordSize, stream.bytes().size());
}

TEST_F(ContainerPersistence, LoadRestoresModeAndAppendsTheElements) {
    CmLinkedList source;
    fillOwning(source, {1, 2, 3});
    ASSERT_TRUE(save(source));
    CmLinkedList target;
    fillOwning(target, {9});
    // Set to another mode on purpose, so that kOwns after loading can only come from the stream.
    // It also lets the list release the element 9 again at the end.
    target.setOwnership(CmContainer::kPointsOnly);
    EXPECT_TRUE(load(target));
    EXPECT_EQ(CmContainer::kOwns, target.getOwnership());
    EXPECT_EQ((Values{9, 1, 2, 3}), valuesOf(target));
    EXPECT_EQ(1, target.at(1)->getReferenceCount());
}

// A record of mode 0 hands every element over with a reference that no one
// else holds: kept in mode 0 they would never be released. The loaded
// container shares them instead (the fixture finds any left alive).
TEST_F(ContainerPersistence, AModeZeroRecordLoadsAsSharingSoItsElementsAreNotLeaked) {
    CmLinkedList source;
    CountedObject a(1), b(2);
    source.add(&a);
    source.add(&b);
    ASSERT_TRUE(save(source));
    // The stream does say mode 0; the change to sharing happens on loading.
    EXPECT_EQ((Bytes{0x00, 0x00, 0x00, 0x00, 0x00, 0x02}), head(6));
    CmLinkedList target;
    EXPECT_TRUE(load(target));
    EXPECT_EQ(CmContainer::kShares, target.getOwnership());
    EXPECT_EQ((Values{1, 2}), valuesOf(target));
}

TEST_F(ContainerPersistence, AnElementHeldTwiceIsWrittenOnceAndLoadedAsOneObject) {
    CmLinkedList source;
    source.setOwnership(CmContainer::kShares);
    CountedObject shared(4);
    source.add(&shared);
    source.add(&shared);
    ASSERT_TRUE(save(source));
    // The second entry is only a reference to the first record: 6 + 26 + 8 = 40 bytes.
    EXPECT_EQ(6 + kRecordSize + kReferenceSize, stream.bytes().size());
    // shared lives on the stack and is destroyed before source, so the list has to give back its
    // two references now.
    source.removeAll();

    CmLinkedList target;
    EXPECT_TRUE(load(target));
    EXPECT_EQ(CmContainer::kShares, target.getOwnership());
    ASSERT_EQ(2, target.getCount());
    EXPECT_EQ(target.at(0), target.at(1));
    EXPECT_EQ(2, target.at(0)->getReferenceCount());
}

struct TruncatedCase {
    Bytes bytes;
    int16 mode;
};

void PrintTo(const TruncatedCase& c, std::ostream* out) {
    *out << c.bytes.size() << " bytes";
}

class TruncatedHeader : public ContainerPersistence,
                        public ::testing::WithParamInterface<TruncatedCase> {};

TEST_P(TruncatedHeader, LoadsWithNoElementsAndModeZeroUnlessTheModeWasRead) {
    stream.memory.bytes = GetParam().bytes;
    CmLinkedList list;
    // Starts as neither 0 nor 1, so the expected mode shows that load() has set it even when the
    // stream is empty.
    list.setOwnership(CmContainer::kShares);
    EXPECT_TRUE(load(list));
    EXPECT_EQ(GetParam().mode, list.getOwnership());
    EXPECT_TRUE(list.isEmpty());
}

// A single byte is not enough for the mode, which becomes 0. Two bytes give mode 1, and with five
// the mode is read but the count is incomplete, so the list stays empty. None of these makes
// load() fail.
INSTANTIATE_TEST_SUITE_P(CmContainer, TruncatedHeader,
                         ::testing::Values(TruncatedCase{{}, 0}, TruncatedCase{{0x00}, 0},
                                           TruncatedCase{{0x00, 0x01}, 1},
                                           TruncatedCase{{0x00, 0x01, 0x00, 0x00, 0x00}, 1}));

TEST_F(ContainerPersistence, LoadStopsAtARecordThatCannotBeRead) {
    CmLinkedList source;
    fillOwning(source, {1, 2, 3});
    ASSERT_TRUE(save(source));
    // Keeps the header, two whole records and 5 bytes of the third: 6 + 52 + 5 = 63 bytes. The two
    // elements read before the failure stay in the list, which must already be in mode 1 to
    // release them.
    stream.memory.bytes.resize(6 + 2 * kRecordSize + 5);
    CmLinkedList target;
    EXPECT_FALSE(load(target));
    EXPECT_EQ((Values{1, 2}), valuesOf(target));
    EXPECT_EQ(CmContainer::kOwns, target.getOwnership());
}

TEST_F(ContainerPersistence, LoadReleasesRefusedObjectsAndFails) {
    CmLinkedList source;
    fillOwning(source, {1, 13, 2});
    ASSERT_TRUE(save(source));
    RefusingList target;
    // A refused element does not end the loading as an unreadable record does: 2 is still read
    // after 13, and only the result reports the loss.
    EXPECT_FALSE(load(target));
    EXPECT_EQ((Values{1, 2}), valuesOf(target));
    EXPECT_EQ(CmContainer::kOwns, target.getOwnership());
    // The fixture finds the refused object if it was kept alive.
}

TEST_F(ContainerPersistence, SaveReportsTheFirstFailureAndWritesNothingAfterIt) {
    CmLinkedList list;
    fillOwning(list, {1, 2, 3});
    stream.memory.bytes.clear();
    {
        TestArchive writer(stream, FArchive::kWriting);
        writer.setStoreLimit(1);
        EXPECT_FALSE(list.save(writer));
        // The first element is stored, the second fails and the third is not tried. The stream
        // keeps the header and one record, 6 + 26 = 32 bytes.
        EXPECT_EQ(2, writer.getCallCount());
    }
    EXPECT_EQ(6 + kRecordSize, stream.bytes().size());

    // A header that cannot be written is a failure too, elements or not.
    CmLinkedList empty;
    stream.memory.bytes.clear();
    stream.rewind();
    stream.setWriteLimit(3);
    EXPECT_FALSE(save(empty));
}

// --- Attribute form -----------------------------------------------------------

TEST_F(ContainerTest, AttributeFormInModeZeroHasNoOwnershipEntry) {
    CmArray array;
    CountedObject a(1), b(2);
    array.add(&a);
    array.add(&b);
    TestAttributes attributes;
    EXPECT_TRUE(array.saveAttributes(attributes));
    EXPECT_FALSE(attributes.hasKey("ownership"));
    EXPECT_EQ((std::vector<CmObject*>{&a, &b}), attributes.objectsAt("obj"));
    // The tree only points to the elements.
    EXPECT_EQ(1, a.getReferenceCount());

    CmLinkedList loaded;
    loaded.setOwnership(CmContainer::kOwns);
    // Without an ownership entry the mode falls back to 0 although the list was set to kOwns.
    // Unlike the binary form, a loaded mode 0 list stays in mode 0, and the references the tree
    // handed over are then the caller's to settle.
    EXPECT_TRUE(loaded.loadAttributes(attributes));
    EXPECT_EQ(CmContainer::kPointsOnly, loaded.getOwnership());
    EXPECT_EQ((Values{1, 2}), valuesOf(loaded));
    loaded.setOwnership(CmContainer::kShares);  // give back what the tree handed over
}

TEST_F(ContainerTest, AttributeFormKeepsTheModeAndTheElementsInOrder) {
    CmLinkedList list;
    fillOwning(list, {3, 1, 2});
    TestAttributes attributes;
    EXPECT_TRUE(list.saveAttributes(attributes));
    EXPECT_EQ(1, attributes.intAt("ownership"));

    CmArray loaded;
    fillOwning(loaded, {7});
    EXPECT_TRUE(loaded.loadAttributes(attributes));
    EXPECT_EQ(CmContainer::kOwns, loaded.getOwnership());
    EXPECT_EQ((Values{7, 3, 1, 2}), valuesOf(loaded));
    // The attribute tree holds pointers, not copies, so both containers now own the same object,
    // each with its own reference.
    EXPECT_EQ(list.at(0), loaded.at(1));
    EXPECT_EQ(2, list.at(0)->getReferenceCount());

    CmLinkedList empty;
    TestAttributes none;
    EXPECT_TRUE(empty.saveAttributes(none));
    EXPECT_FALSE(none.hasKey("obj"));
}

TEST_F(ContainerTest, SaveAttributesStopsAtTheFirstFailedAppend) {
    CmLinkedList list;
    fillOwning(list, {1, 2, 3});
    TestAttributes attributes;
    attributes.setAppendLimit(1);
    EXPECT_FALSE(list.saveAttributes(attributes));
    // The second append fails, so the third element is not offered and the tree keeps only the
    // first.
    EXPECT_EQ(1u, attributes.objectsAt("obj").size());
}

TEST_F(ContainerTest, LoadAttributesReleasesRefusedObjectsAndFails) {
    CmLinkedList source;
    fillOwning(source, {1, 13, 2});
    TestAttributes attributes;
    ASSERT_TRUE(source.saveAttributes(attributes));
    RefusingList target;
    EXPECT_FALSE(target.loadAttributes(attributes));
    EXPECT_EQ((Values{1, 2}), valuesOf(target));
    // Back to the source's own reference: the one handed over for the refused 13 was dropped.
    EXPECT_EQ(1, source.at(1)->getReferenceCount());
    // The list was read to its end, so it reads from the start again.
    CmObject* first = attributes.getNextObject("obj", nullptr);
    EXPECT_EQ(source.at(0), first);
    // getNextObject() hands the object over with a reference, which the caller has to drop.
    first->dropReference();
}
