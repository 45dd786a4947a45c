/*
 * Checks the timed event PEvent and PEventQueue, the list that keeps events sorted by their start.
 * Most event tests set times, flags or links directly and then compare what the event reports. The
 * queue tests insert events out of order and walk the links from the head. References are counted
 * throughout: a new event starts with one, the queue adds its own on insert, and a test must
 * release what it made. The exact counts checked here tell which calls take a reference, hand one
 * over or leave it alone.
 */
#include "devices/pevent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/classfactory.h"

using namespace Kestrovan;

namespace {

// The caller owns the one reference the new event starts with.
PEvent* eventAt(double start) {
    auto* event = new PEvent;
    event->setStart(start);
    return event;
}

// The queue's events from head to tail.
std::vector<PEvent*> walk(const PEventQueue& queue) {
    std::vector<PEvent*> events;
    // The cast is unchecked and relies on these queues holding nothing but PEvents.
    for (CmIDLink* link = queue.getHead(); link; link = link->getNext())
        events.push_back(static_cast<PEvent*>(link));
    return events;
}

// An owner that answers the playback context interface with itself.
class ContextOwner : public FObject {
public:
    int32 getInterface(const FUID& id, void** obj) override {
        if (id == kPlaybackContextIID) {
            // The pointer is handed out with a reference of its own, which the receiver has to
            // drop.
            addReference();
            *obj = static_cast<FUnknown*>(this);
            return kResultOk;
        }
        return FObject::getInterface(id, obj);
    }
};

}  // namespace

TEST(PEvent, StartsUntimedWithEverythingZero) {
    PEvent event;
    // -1 means untimed. Zero would not do, because it is a valid start.
    EXPECT_EQ(event.getStart(), -1.0);
    EXPECT_EQ(event.getLength(), 0.0);
    EXPECT_EQ(event.getOffset(), 0.0);
    EXPECT_EQ(event.getFlags(), 0);
    EXPECT_EQ(event.getNext(), nullptr);
    EXPECT_EQ(event.getPrevious(), nullptr);
    EXPECT_EQ(event.getOwner(), nullptr);
    EXPECT_EQ(event.getAttachment(), nullptr);
}

TEST(PEvent, EndAndTrimsKeepTheLengthAtLeastZero) {
    PEvent event;
    event.setStart(2.0);
    // The end lies before the start, so the length would be 1.0 - 2.0 = -1.0; it is held at 0
    // instead.
    event.setEnd(1.0);
    EXPECT_EQ(event.getLength(), 0.0);
    event.setEnd(5.5);
    EXPECT_EQ(event.getLength(), 3.5);
    EXPECT_EQ(event.getEnd(), 5.5);

    event.setLength(3.0);
    // trimEnd takes an amount, not a position: cutting 5.0 from a length of 3.0 stops at 0.
    event.trimEnd(5.0);
    EXPECT_EQ(event.getLength(), 0.0);

    event.setLength(3.0);
    event.setOffset(1.0);
    // Cutting 0.5 from the front moves the start from 2.0 to 2.5, shortens the length from 3.0 to
    // 2.5 and raises the offset from 1.0 to 1.5. The end stays at 5.0.
    event.trimStart(0.5);
    EXPECT_EQ(event.getStart(), 2.5);
    EXPECT_EQ(event.getLength(), 2.5);
    EXPECT_EQ(event.getOffset(), 1.5);
}

TEST(PEvent, CopyLeavesListAndScratchWordBehindAndSharesTheAttachment) {
    PEventQueue queue;
    PEvent* event = eventAt(1.5);
    auto* attachment = new FObject;
    event->setAttachment(attachment);
    EXPECT_EQ(attachment->getReferenceCount(), 2);
    event->userWord1 = 1;
    event->userWord2 = 2;
    event->userWord3 = 3;
    event->userWord4 = 4;
    event->scratchWord = 9;
    event->setFlags(0x0180);
    // One neighbour starts before the event and one after it, so the event has links on both
    // sides. Only then do the null links of the copy show that they were not copied.
    for (PEvent* neighbour : {eventAt(0.5), eventAt(2.5)}) {
        queue.insert(neighbour);
        neighbour->dropReference();
    }
    queue.insert(event);

    PEvent* copy = event->clone();
    EXPECT_EQ(copy->getNext(), nullptr);
    EXPECT_EQ(copy->getPrevious(), nullptr);
    EXPECT_EQ(copy->scratchWord, 0);
    EXPECT_EQ(copy->userWord1, 1);
    EXPECT_EQ(copy->userWord2, 2);
    EXPECT_EQ(copy->userWord3, 3);
    EXPECT_EQ(copy->userWord4, 4);
    EXPECT_EQ(copy->getFlags(), 0x0180);
    EXPECT_EQ(copy->getStart(), 1.5);
    EXPECT_EQ(copy->getAttachment(), attachment);
    // One reference each for the test, the event and the copy: the attachment is shared, not
    // cloned.
    EXPECT_EQ(attachment->getReferenceCount(), 3);
    EXPECT_EQ(queue.getCount(), 3);

    copy->dropReference();
    // Replacing the attachment with null releases the event's reference; the copy gave up its own
    // when it was destroyed, which leaves only the test's.
    event->setAttachment(nullptr);
    EXPECT_EQ(attachment->getReferenceCount(), 1);
    event->dropReference();
    attachment->dropReference();
}

TEST(PEvent, ClearOutputMarkClearsOnlyThatFlag) {
    PEvent event;
    event.setFlags(PEvent::kOutputMark | PEvent::kMidiEvent);
    event.clearOutputMark();
    EXPECT_EQ(event.getFlags(), PEvent::kMidiEvent);
}

TEST(PEvent, AnswersThePlaybackInterfaceAndIsMadeByName) {
    FObject* made = ClassFactory::instance()->createByName("PEvent");
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->isOfClass("FObject", true));
    EXPECT_TRUE(made->isOfClass("CmIDLink", true));
    // With true the base classes count as well; with false only the exact class does.
    EXPECT_FALSE(made->isOfClass("CmIDLink", false));
    auto* event = static_cast<PEvent*>(made);
    event->setStart(3.0);
    event->setLength(1.0);

    // The interface comes with a reference, so the count is 2 until playback is dropped.
    IPlaybackObject* playback = queryInterface<IPlaybackObject>(made);
    // Both sides are compared as IPlaybackObject pointers, because a base class may lie at a
    // different address from the object itself.
    ASSERT_EQ(playback, static_cast<IPlaybackObject*>(event));
    EXPECT_EQ(playback->getPlaybackStart(), 3.0);
    EXPECT_EQ(playback->getPlaybackEnd(), 4.0);
    EXPECT_EQ(playback->getPlaybackData(), nullptr);
    EXPECT_EQ(event->getReferenceCount(), 2);
    playback->dropReference();
    made->dropReference();
}

TEST(PEvent, PlaybackContextComesFromTheOwner) {
    PEvent event;
    EXPECT_EQ(event.getPlaybackContext(), nullptr);
    FObject plain;
    // An owner that does not answer the context interface is treated like no owner at all.
    event.setOwner(&plain);
    EXPECT_EQ(event.getPlaybackContext(), nullptr);

    auto* owner = new ContextOwner;
    event.setOwner(owner);
    FUnknown* context = event.getPlaybackContext();
    EXPECT_EQ(context, static_cast<FUnknown*>(owner));
    // The second reference belongs to the returned context. It also shows that setOwner takes
    // none, so an owner has to be kept alive by someone else.
    EXPECT_EQ(owner->getReferenceCount(), 2);
    context->dropReference();
    owner->dropReference();
}

TEST(PEvent, NextPlaybackObjectFollowsTheList) {
    PEventQueue queue;
    PEvent* first = eventAt(1.0);
    PEvent* second = eventAt(2.0);
    queue.insert(first);
    queue.insert(second);
    // The argument decides whose successor is returned, not the event the call is made on; asked
    // about the last event, the same object answers null.
    EXPECT_EQ(first->getNextPlaybackObject(static_cast<IPlaybackObject*>(first)),
              static_cast<IPlaybackObject*>(second));
    EXPECT_EQ(first->getNextPlaybackObject(static_cast<IPlaybackObject*>(second)), nullptr);
    EXPECT_EQ(first->getNextPlaybackObject(nullptr), nullptr);
    FObject other;
    EXPECT_EQ(first->getNextPlaybackObject(&other), nullptr);
    // Still only the test's reference and the queue's, so the returned neighbours carry no
    // reference that must be dropped.
    EXPECT_EQ(first->getReferenceCount(), 2);
    first->dropReference();
    second->dropReference();
}

TEST(PEventQueue, InsertsByStartKeepingTheOrderOfEqualStarts) {
    PEventQueue queue;
    PEvent* a = eventAt(2.0);
    PEvent* one = eventAt(1.0);
    PEvent* b = eventAt(2.0);
    PEvent* half = eventAt(0.5);
    // After the insert the test drops its reference, and the queue alone keeps the events alive.
    // The event b arrives after a with the same start of 2.0 and has to stay behind it.
    for (PEvent* event : {a, one, b, half}) {
        EXPECT_TRUE(queue.insert(event));
        event->dropReference();
    }
    EXPECT_EQ(walk(queue), (std::vector<PEvent*>{half, one, a, b}));
    EXPECT_EQ(queue.getCount(), 4);
    EXPECT_EQ(queue.getTail(), b);
    EXPECT_EQ(b->getPrevious(), a);
}

TEST(PEventQueue, FirstInsertMakesHeadAndTailAndTakesAReference) {
    PEventQueue queue;
    PEvent* event = eventAt(1.0);
    EXPECT_TRUE(queue.insert(event));
    EXPECT_EQ(queue.getHead(), event);
    EXPECT_EQ(queue.getTail(), event);
    EXPECT_EQ(queue.getCount(), 1);
    EXPECT_EQ(event->getReferenceCount(), 2);
    // An event that is already in the queue is refused, as is null; neither changes the list.
    EXPECT_FALSE(queue.insert(event));
    EXPECT_FALSE(queue.insert(nullptr));

    // removeFirst hands the queue's reference over.
    EXPECT_EQ(queue.removeFirst(), event);
    // The count does not fall on removal: what was the queue's reference now belongs to the test,
    // which therefore drops two.
    EXPECT_EQ(event->getReferenceCount(), 2);
    EXPECT_EQ(queue.getCount(), 0);
    event->dropReference();
    event->dropReference();
}

TEST(PEventQueue, UntimedAndNotANumberStartsGoToTheHead) {
    PEventQueue queue;
    PEvent* timed = eventAt(0.0);
    PEvent* untimed = new PEvent;
    PEvent* nan = eventAt(std::nan(""));
    for (PEvent* event : {timed, untimed, nan}) {
        queue.insert(event);
        event->dropReference();
    }
    // The untimed event sorts by its -1.0, before 0.0. NaN compares false with every number, so no
    // start counts as smaller, and it lands in front of even the untimed event.
    EXPECT_EQ(walk(queue), (std::vector<PEvent*>{nan, untimed, timed}));
}

TEST(PEventQueue, RefusesEveryOtherWayIn) {
    PEventQueue queue;
    PEvent* event = eventAt(1.0);
    // add has no regard for the start time and could break the order, so the queue takes events
    // through insert only.
    EXPECT_FALSE(queue.add(event));
    EXPECT_EQ(queue.getCount(), 0);
    queue.insert(event);
    // Removing or finding by object is refused even for an event that is in the queue; access by
    // index still works.
    EXPECT_FALSE(queue.remove(event));
    EXPECT_EQ(queue.findEqual(event), nullptr);
    EXPECT_FALSE(queue.containsEqual(event));
    EXPECT_EQ(queue.getCount(), 1);
    EXPECT_EQ(queue.at(0), event);
    EXPECT_TRUE(queue.removeAt(0));
    EXPECT_EQ(event->getReferenceCount(), 1);
    event->dropReference();
}

TEST(PEventQueue, NamesItselfButKeepsTheListsClassRecord) {
    PEventQueue queue;
    EXPECT_STREQ(queue.getClassName(), "PEventQueue");
    EXPECT_TRUE(queue.isOfClass("CmIDLinkedList", true));
    EXPECT_TRUE(queue.isOfClass("CmContainer", true));
    // The queue reports its own name but has no class record of its own, so the factory cannot
    // find or create it by that name.
    EXPECT_EQ(queue.getMetaClass(), &CmIDLinkedList::metaClass);
    EXPECT_EQ(ClassFactory::instance()->findByName("PEventQueue"), nullptr);
    EXPECT_EQ(queue.getOwnership(), CmContainer::kShares);
}

TEST(PEventQueue, CloneSharesTheEventsAndReleasesThem) {
    auto* queue = new PEventQueue;
    PEvent* first = eventAt(1.0);
    PEvent* second = eventAt(2.0);
    queue->insert(first);
    queue->insert(second);
    PEventQueue* copy = queue->clone();
    EXPECT_EQ(copy->getOwnership(), CmContainer::kShares);
    EXPECT_EQ(walk(*copy), (std::vector<PEvent*>{first, second}));
    // One reference each for the test, the queue and the copy.
    EXPECT_EQ(first->getReferenceCount(), 3);
    copy->dropReference();
    queue->dropReference();
    EXPECT_EQ(first->getReferenceCount(), 1);
    EXPECT_EQ(second->getReferenceCount(), 1);
    first->dropReference();
    second->dropReference();
}

TEST(PEventQueue, IteratorWalksFromTheHead) {
    PEventQueue queue;
    PEvent* late = eventAt(3.0);
    PEvent* early = eventAt(1.0);
    queue.insert(late);
    // The later event went in first, so the iterator has to follow the sorted list and not the
    // order of insertion.
    queue.insert(early);
    CmIterator* iterator = queue.newIterator();
    EXPECT_NE(dynamic_cast<PEventQueueIterator*>(iterator), nullptr);
    EXPECT_EQ(iterator->next(), early);
    EXPECT_EQ(iterator->next(), late);
    EXPECT_TRUE(iterator->done());
    // The iterator is not reference-counted; whoever asked for it deletes it.
    delete iterator;
    late->dropReference();
    early->dropReference();
}
