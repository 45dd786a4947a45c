/*
 * Checks how a PMidiOutSocket sends, queues and cancels MIDI events. An untimed event goes to the
 * back end at once; a timed one is copied into a queue ordered by start and leaves when
 * processQueue is called with a later time. A note-on with a length also puts its note-off in the
 * queue, so the clearing calls have to decide which note-offs are still owed. The last sent time
 * is shared state: processQueue moves it, opening resets it, and note-offs sent early are stamped
 * 0.1 after it. RecordingOutSocket acts as the back end and keeps what was sent.
 */
#include "devices/pmidioutsocket.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "base/classfactory.h"
#include "support/recordingoutsocket.h"

using namespace Kestrovan;
using KestrovanTest::MidiNote;
using KestrovanTest::RecordingOutSocket;
using KestrovanTest::SentEvent;

namespace {

// A MIDI event with a start, a length and extra flags.
PEvent* midi(uint8 status, uint8 data1, uint8 data2, double start, double length = 0.0,
             uint16 flags = 0, uint8 release = 0) {
    // The caller owns the returned event and has to drop it, also after offering it to a socket.
    auto* event = new MidiNote(status, data1, data2, release);
    event->setStart(start);
    event->setLength(length);
    event->addFlags(flags);
    return event;
}

class OutSocketFixture : public ::testing::Test {
protected:
    // Offers the event to the socket and drops the caller's reference.
    int32 offer(PEvent* event) {
        int32 result = socket.receiveEvent(event);
        event->dropReference();
        return result;
    }
    std::vector<SentEvent> queued() const {
        std::vector<SentEvent> events;
        // The values are copied out during the visit, so the list stays usable after the queue
        // changes.
        socket.visitQueued([&events](PEvent* event) {
            auto* m = static_cast<PMidiEvent*>(event);
            events.push_back({m->getStatusByte(), m->getData1(), m->getData2(), m->getStart()});
        });
        return events;
    }
    static void expectEvents(const std::vector<SentEvent>& actual,
                             const std::vector<SentEvent>& expected) {
        // A failed size check leaves this helper before the loop can index past the end of the
        // shorter list.
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < expected.size(); i++) {
            EXPECT_EQ(actual[i].status, expected[i].status) << i;
            EXPECT_EQ(actual[i].data1, expected[i].data1) << i;
            EXPECT_EQ(actual[i].data2, expected[i].data2) << i;
            EXPECT_DOUBLE_EQ(actual[i].start, expected[i].start) << i;
        }
    }

    RecordingOutSocket socket;
};

using PMidiOutSocketEvents = OutSocketFixture;
using PMidiOutSocketQueue = OutSocketFixture;
using PMidiOutSocketEndpoint = OutSocketFixture;

}  // namespace

TEST_F(PMidiOutSocketEvents, TimedNoteOnQueuesItsNoteOffWithTheReleaseVelocity) {
    // The note-off keeps channel 3, so 0x93 turns into 0x83, and falls due at 10.0 + 0.5 = 10.5
    // with velocity 0x33. Nothing is sent until the queue is processed.
    EXPECT_EQ(offer(midi(0x93, 60, 100, 10.0, 0.5, 0, 0x33)), 1);
    expectEvents(queued(), {{0x93, 60, 100, 10.0}, {0x83, 60, 0x33, 10.5}});
    EXPECT_TRUE(socket.sent.empty());

    RecordingOutSocket quiet;
    PEvent* noOff = midi(0x90, 61, 100, 10.0, 0.5, PEvent::kNoNoteOff, 0x33);
    EXPECT_EQ(quiet.receiveEvent(noOff), 1);
    noOff->dropReference();
    EXPECT_EQ(quiet.countQueued(), 1);
}

TEST_F(PMidiOutSocketEvents, UntimedEventsGoOutAtOnceAndZeroLengthNotesOweANoteOff) {
    // A start of -1.0 marks an event as untimed.
    EXPECT_EQ(offer(midi(0x90, 60, 90, -1.0, 0.0, PEvent::kNoZeroLengthOff)), 1);
    expectEvents(socket.sent, {{0x90, 60, 90, -1.0}});
    EXPECT_EQ(socket.flushes, 1);
    EXPECT_EQ(socket.countQueued(), 0);

    // Without the flag the zero-length note owes a note-off at 0.0; an
    // untimed note of some length owes one at its length.
    offer(midi(0x90, 62, 90, -1.0, 0.0, 0, 7));
    offer(midi(0x90, 64, 90, -1.0, 0.25));
    expectEvents(queued(), {{0x80, 62, 7, 0.0}, {0x80, 64, 0, 0.25}});
    // The three note-ons have gone out; the two note-offs still wait in the queue.
    EXPECT_EQ(socket.sent.size(), 3u);
}

TEST_F(PMidiOutSocketEvents, RefusesWhatIsNoMidiMessageAndClearsTheOutputMarkOfTheRest) {
    auto* plain = new PEvent;
    plain->setStart(-1.0);
    EXPECT_EQ(offer(plain), 0);
    // The flag alone does not make a MIDI event: the socket would read bytes
    // the event does not have.
    auto* flagged = new PEvent;
    flagged->addFlags(PEvent::kMidiEvent);
    EXPECT_EQ(offer(flagged), 0);
    // 0x40 lies below 0x80 and is no MIDI status, so it is refused even though the event is a
    // PMidiEvent.
    EXPECT_EQ(offer(midi(0x40, 1, 2, -1.0)), 0);
    EXPECT_EQ(socket.receiveEvent(nullptr), 0);
    EXPECT_TRUE(socket.sent.empty());
    EXPECT_EQ(socket.countQueued(), 0);

    // The mark is cleared on the caller's own event, not just on the queued copy.
    PEvent* taken = midi(0xB0, 7, 100, 3.0, 0.0, PEvent::kOutputMark);
    EXPECT_EQ(socket.receiveEvent(taken), 1);
    EXPECT_FALSE(taken->hasFlag(PEvent::kOutputMark));
    // The queue holds a copy: the caller's event is in no list.
    EXPECT_EQ(taken->getNext(), nullptr);
    EXPECT_EQ(taken->getPrevious(), nullptr);
    taken->dropReference();
    EXPECT_EQ(socket.countQueued(), 1);
}

TEST_F(PMidiOutSocketQueue, ProcessQueueSendsWhatIsDueAndAnswersTheLastSentTime) {
    // An empty queue answers 2592000.0 instead of a sent time, and nothing is flushed when nothing
    // was sent.
    EXPECT_EQ(socket.processQueue(100.0), 2592000.0);
    EXPECT_EQ(socket.flushes, 0);

    // Offered in the wrong order on purpose: the event at 1.0 has to leave before the one at 2.0.
    offer(midi(0xB0, 1, 1, 2.0));
    offer(midi(0xB0, 1, 0, 1.0));
    // One event stays queued, so the answer is the last sent time, 1.0. Once the event at 2.0 has
    // gone too, the answer is 2592000.0 again.
    EXPECT_EQ(socket.processQueue(1.5), 1.0);
    expectEvents(socket.sent, {{0xB0, 1, 0, 1.0}});
    EXPECT_EQ(socket.getLastSentTime(), 1.0);
    // Nothing due: the time of the earlier call.
    EXPECT_EQ(socket.processQueue(1.5), 1.0);
    // An event is due only before the time.
    EXPECT_EQ(socket.processQueue(2.0), 1.0);
    EXPECT_EQ(socket.processQueue(2.5), 2592000.0);
    expectEvents(socket.sent, {{0xB0, 1, 0, 1.0}, {0xB0, 1, 1, 2.0}});
    EXPECT_EQ(socket.getLastSentTime(), 2.0);
}

TEST_F(PMidiOutSocketQueue, AllNotesOffSendsTheOwedNoteOffsAndDropsTheRest) {
    // This sets the last sent time to 2.0, from which the note-offs below get their time.
    offer(midi(0xB0, 10, 0, 2.0));
    socket.processQueue(3.0);
    socket.sent.clear();

    offer(midi(0xB1, 7, 64, 7.0));               // dropped
    offer(midi(0x82, 48, 5, 8.0));               // an owed note-off
    offer(midi(0x90, 60, 100, 9.0, 1.0, 0, 9));  // never sent, nor its note-off
    offer(midi(0x81, 60, 11, 9.5));              // the same note on another channel
    // Four events were offered, and the note-on with a length added its note-off at 10.0.
    EXPECT_EQ(socket.countQueued(), 5);

    EXPECT_EQ(offer(midi(0xB0, 0x7B, 0, -1.0)), 1);
    // The two owed note-offs go out at 2.0 + 0.1 = 2.1, ahead of the message itself. The pair on
    // channel 0, key 60, cancels out because its note never sounded; the note-off for key 60 on
    // channel 1 is not part of it, so channel and key must both match.
    expectEvents(socket.sent, {{0x82, 48, 5, 2.1}, {0x81, 60, 11, 2.1}, {0xB0, 0x7B, 0, -1.0}});
    EXPECT_EQ(socket.countQueued(), 0);

    // A timed All Notes Off is queued like any other event.
    offer(midi(0x80, 1, 0, 20.0));
    offer(midi(0xB0, 0x7B, 0, 21.0));
    EXPECT_EQ(socket.countQueued(), 2);
}

TEST_F(PMidiOutSocketQueue, FlushEventsTakesOutTheOwnersEventsAndSendsTheirNoteOffs) {
    CmObject ownerA;
    CmObject ownerB;
    PEvent* note = midi(0x90, 60, 100, 5.0, 1.0, 0, 3);
    // The owner has to be set before the offer, since the queue keeps a copy. The note-off is
    // found by it too.
    note->setOwner(&ownerA);
    offer(note);
    PEvent* other = midi(0x80, 70, 0, 4.0);
    other->setOwner(&ownerB);
    offer(other);

    // Here the note-off is sent although its note-on was still queued, unlike with All Notes Off.
    // Nothing was sent before, so its time is 0.0 + 0.1 = 0.1.
    socket.flushEvents(&ownerA);
    expectEvents(socket.sent, {{0x80, 60, 3, 0.1}});
    expectEvents(queued(), {{0x80, 70, 0, 4.0}});
    EXPECT_EQ(socket.flushes, 1);

    // A null owner stands for all owners, so the other note-off goes out as well.
    socket.flushEvents(nullptr);
    EXPECT_EQ(socket.countQueued(), 0);
    EXPECT_EQ(socket.sent.size(), 2u);
}

TEST_F(PMidiOutSocketQueue, CopyHoldsCopiesOfTheQueuedEvents) {
    offer(midi(0x90, 60, 100, 5.0, 1.0));
    // The note-on at 5.0 is sent, and its note-off at 6.0 is the one event left for the copy to
    // take over.
    socket.processQueue(5.5);
    PMidiOutSocket* copy = socket.clone();
    EXPECT_EQ(copy->countQueued(), 1);
    EXPECT_EQ(copy->getLastSentTime(), 5.0);
    // The clone is a plain PMidiOutSocket, not a recording one, so what it sends does not show up
    // in the fixture's records.
    EXPECT_STREQ(copy->getClassName(), "PMidiOutSocket");
    copy->allNotesOff();
    EXPECT_EQ(copy->countQueued(), 0);
    EXPECT_EQ(socket.countQueued(), 1);
    copy->dropReference();
}

TEST_F(PMidiOutSocketEndpoint, EndpointIsConnectedWhileOpenAndConnected) {
    PMidiOutput peerA;
    PMidiOutput peerB;
    // An open port alone does not open the endpoint; the first connection does, and the second
    // changes nothing.
    socket.open();
    EXPECT_TRUE(socket.isPortOpen());
    EXPECT_EQ(socket.opened, 0);
    ASSERT_TRUE(peerA.connect(&socket));
    EXPECT_EQ(socket.opened, 1);
    ASSERT_TRUE(peerB.connect(&socket));
    EXPECT_EQ(socket.opened, 1);
    peerA.disconnect(&socket);
    EXPECT_EQ(socket.closed, 0);
    peerB.disconnect(&socket);
    EXPECT_EQ(socket.closed, 1);
    EXPECT_FALSE(socket.isEndpointOpen());

    // Connected while closed: the endpoint follows the port.
    socket.close();
    peerA.connect(&socket);
    EXPECT_EQ(socket.opened, 1);
    socket.open();
    EXPECT_EQ(socket.opened, 2);
    socket.open();
    EXPECT_EQ(socket.opened, 2);
    socket.close();
    EXPECT_EQ(socket.closed, 2);
    EXPECT_FALSE(socket.isPortOpen());
    // The peer is destroyed before the fixture's socket, so the link is cut first.
    peerA.disconnectAll();
}

TEST_F(PMidiOutSocketEndpoint, OpeningStartsTheLastSentTimeAgain) {
    offer(midi(0xB0, 1, 1, 4.0));
    socket.processQueue(5.0);
    EXPECT_EQ(socket.getLastSentTime(), 4.0);
    socket.open();
    EXPECT_EQ(socket.getLastSentTime(), 0.0);
}

TEST(PMidiOutSocketClass, SystemSocketMadeByName) {
    FObject* made = ClassFactory::instance()->createByName("PMidiOutSocket");
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->isOfClass("PMidiInput", true));
    auto* socket = static_cast<PMidiOutSocket*>(static_cast<CmObject*>(made));
    EXPECT_EQ(socket->getFlags(), PPort::kInput | PPort::kMultiple | PPort::kSystem);
    EXPECT_STREQ(socket->getSubType(), "system");
    EXPECT_STREQ(socket->getType(), "midi");
    EXPECT_EQ(socket->getReceiver(), nullptr);
    EXPECT_TRUE(socket->queryFlag());
    // The class itself reports success but opens no endpoint; real work is left to a derived
    // class.
    EXPECT_TRUE(socket->openEndpoint());
    EXPECT_FALSE(socket->isEndpointOpen());
    made->dropReference();
}

TEST(PMidiOutSocketThreaded, SendersReachTheBackEndOneAtATime) {
    RecordingOutSocket socket;
    constexpr int32 kSenders = 4;
    constexpr int32 kEvents = 300;
    std::vector<std::thread> threads;
    for (int32 s = 0; s < kSenders; s++) {
        threads.emplace_back([&socket, s] {
            for (int32 i = 0; i < kEvents; i++) {
                // Each sender uses a channel of its own: 0xB0 | 2 gives 0xB2. These events go out
                // at once on the sender's thread, while the timed ones below are left to
                // processQueue.
                PEvent* now = midi(static_cast<uint8>(0xB0 | s), 1, 1, -1.0);
                socket.receiveEvent(now);
                now->dropReference();
                PEvent* later = midi(static_cast<uint8>(0x90 | s), 60, 1, 1.0 + i, 0.5);
                socket.receiveEvent(later);
                later->dropReference();
            }
        });
    }
    threads.emplace_back([&socket] {
        // This thread drains the queue while the senders fill it, up to time 149.5, so both ways
        // to the back end run at once.
        for (int32 i = 0; i < kEvents; i++) socket.processQueue(i * 0.5);
    });
    // The threads hold references to the local socket, and its records may be read only after they
    // have ended. The call below then sends whatever is left.
    for (std::thread& thread : threads) thread.join();
    socket.processQueue(1e9);
    EXPECT_FALSE(socket.overlapped);
    EXPECT_EQ(socket.countQueued(), 0);
    // Every untimed event, every note-on and every note-off.
    EXPECT_EQ(socket.sent.size(), static_cast<size_t>(kSenders * kEvents * 3));
}
