/*
 * These tests drive the MIDI ports from both ends: an event goes in through receiveEvent, through
 * a connected output's sendEvent or through a "Reset MIDI" message, and a stub receiver records
 * what comes out with its cookie. The receiver's answer travels back as the port's result and
 * decides whether the output goes on to later ports. The decoupled port puts a queue in between,
 * which an "Idle" message empties. The last test changes connections while a second thread sends,
 * so that thread must be joined before the counts are read.
 */
#include "devices/pmidiport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "base/classfactory.h"
#include "components/fmessage.h"
#include "containers/iptr.h"
#include "devices/pdevice.h"
#include "devices/pmidievent.h"

using namespace Kestrovan;

namespace {

// Records the events it is given (status byte and flags) and answers a fixed
// code.
class RecordingReceiver : public IMidiEventReceiver {
public:
    explicit RecordingReceiver(int32 answer = 0) : answer(answer) {}
    int32 receiveMidiEvent(int32 cookie, PEvent* event) override {
        cookies.push_back(cookie);
        events.push_back(event);
        // The fields are copied during the call, because the stored pointer holds no reference and
        // the event may be gone by the time a test looks at it.
        auto* midi = static_cast<PMidiEvent*>(event);
        statuses.push_back(midi->getStatusByte());
        data1.push_back(midi->getData1());
        flags.push_back(midi->getFlags());
        starts.push_back(midi->getStart());
        return answer;
    }

    int32 answer;
    std::vector<int32> cookies;
    std::vector<PEvent*> events;
    std::vector<uint8> statuses;
    std::vector<uint8> data1;
    std::vector<uint16> flags;
    std::vector<double> starts;
};

// A device that counts the messages it is handed.
class CountingDevice : public PDevice {
public:
    // Answering with the running count lets a test see from the return value that the message
    // reached this very device, and as which one.
    int32 handleMessage(FMessage&) override { return ++handled; }
    int32 handled = 0;
};

// Counts what it is given, from any thread.
class CountingReceiver : public IMidiEventReceiver {
public:
    int32 receiveMidiEvent(int32, PEvent*) override {
        count++;
        return 0;
    }
    std::atomic<int32> count{0};
};

// Channel 0 addresses all sixteen channels, while 1 to 16 pick one, whose status bytes carry the
// number less one. A nonzero "Reduced" cuts the events per channel from seven to two.
int32 resetMidi(PMidiInput& port, int64 channel, int64 reduced) {
    FMessage message("Reset MIDI");
    message.setInt("Channel", channel);
    message.setInt("Reduced", reduced);
    return port.handleMessage(message);
}

}  // namespace

TEST(PMidiInput, ResetMidiFeedsTheResetEventsToItself) {
    RecordingReceiver receiver;
    PMidiInput port(nullptr, "in", nullptr, &receiver, 7);
    EXPECT_EQ(resetMidi(port, 0, 0), 1);
    // Sixteen channels with seven events make 112. They come channel by channel, so index 6 is the
    // last event of the first channel and index 7 the first of the second.
    ASSERT_EQ(receiver.statuses.size(), 112u);
    EXPECT_EQ(receiver.statuses[0], 0xB0);
    EXPECT_EQ(receiver.statuses[6], 0xE0);
    EXPECT_EQ(receiver.statuses[7], 0xB1);
    EXPECT_EQ(receiver.statuses[111], 0xEF);
    for (uint16 flags : receiver.flags) EXPECT_EQ(flags, 0x4 | 0x10 | 0x100);
    for (double start : receiver.starts) EXPECT_EQ(start, -1.0);
    EXPECT_EQ(receiver.cookies[0], 7);

    RecordingReceiver reduced;
    PMidiInput reducedPort(nullptr, "in", nullptr, &reduced, 0);
    resetMidi(reducedPort, 0, 1);
    // Reduced, two controllers for each of sixteen channels remain, which makes 32.
    ASSERT_EQ(reduced.data1.size(), 32u);
    for (uint8 controller : reduced.data1) EXPECT_TRUE(controller == 0x79 || controller == 0x7B);

    RecordingReceiver single;
    PMidiInput singlePort(nullptr, "in", nullptr, &single, 0);
    resetMidi(singlePort, 10, 0);
    ASSERT_EQ(single.statuses.size(), 7u);
    // Channel 10 counts from one, the status nibble from zero, hence 9.
    for (uint8 status : single.statuses) EXPECT_EQ(status & 0x0F, 9);
}

TEST(PMidiInput, ReceiverAnswerDecidesWhetherLaterPortsSeeTheEvent) {
    PMidiInput deaf;
    PMidiEvent event(0x90, 60, 100);
    // A port without a receiver has nobody to ask and reports the event as not taken.
    EXPECT_EQ(deaf.receiveEvent(&event), PPort::kNotTaken);

    RecordingReceiver usesUp(1);
    RecordingReceiver passes(0);
    RecordingReceiver last(0);
    PMidiInput first(nullptr, "first", nullptr, &passes, 0);
    PMidiInput second(nullptr, "second", nullptr, &usesUp, 0);
    PMidiInput third(nullptr, "third", nullptr, &last, 0);
    EXPECT_EQ(first.receiveEvent(&event), PPort::kTaken);
    // The receiver's 1 becomes kTakenAndStop, the 0 above only kTaken.
    EXPECT_EQ(second.receiveEvent(&event), PPort::kTakenAndStop);
    // Only this recorder is emptied. The one that uses events up keeps its entry from the direct
    // call, so it stands at two after the send below.
    passes.events.clear();

    PMidiOutput out(nullptr, "out", nullptr);
    // The order of connecting is the order of delivery: the second port stops the event, so the
    // third must stay without it.
    for (PPort* port : {&first, &second, &third}) out.connect(port);
    out.sendEvent(&event);
    EXPECT_EQ(passes.events.size(), 1u);
    EXPECT_EQ(usesUp.events.size(), 2u);
    EXPECT_TRUE(last.events.empty());
    out.disconnectAll();
}

TEST(PMidiInput, KindNamesAndNumbers) {
    PMidiInput in(nullptr, u"in", "system", nullptr, 0);
    PMidiOutput out(nullptr, "out", nullptr);
    EXPECT_TRUE(in.isType("MIDI"));
    // The subtype was given as "system"; type and subtype are compared without regard to case.
    EXPECT_TRUE(in.isSubType("System"));
    EXPECT_TRUE(out.isType("midi"));
    EXPECT_FALSE(out.isSubType("system"));
    EXPECT_EQ(in.getFlags(), PPort::kInput | PPort::kMultiple);
    EXPECT_EQ(out.getFlags(), PPort::kMultiple);
    EXPECT_GT(in.getIndex(), 0);
    // Ports draw their index from a common running number, so two made in a row are neighbours. No
    // other port may be made between them here.
    EXPECT_EQ(out.getIndex(), in.getIndex() + 1);
    EXPECT_TRUE(in.isOfClass("PInput", true));
    EXPECT_TRUE(out.isOfClass("POutput", true));

    PMidiInput* copy = in.clone();
    // A copy keeps the index of its original instead of drawing a new one.
    EXPECT_EQ(copy->getIndex(), in.getIndex());
    EXPECT_STREQ(copy->getSubType(), "system");
    copy->dropReference();

    for (const char* name : {"PMidiInput", "PMidiOutput"}) {
        FObject* made = ClassFactory::instance()->createByName(name);
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->isExactClass(name));
        made->dropReference();
    }
    EXPECT_EQ(ClassFactory::instance()->findByName("PDecoupledMidiInput"), nullptr);
}

TEST(PMidiInput, OtherMessagesGoToTheDevice) {
    Held<CountingDevice> device(new CountingDevice);
    PMidiInput in(device.get(), "in", nullptr, nullptr, 0);
    PMidiOutput out(device.get(), "out", nullptr);
    FMessage message("Hello");
    EXPECT_EQ(in.handleMessage(message), 1);
    // The answer 2 shows that both ports pass unknown messages to the same device, whose count
    // goes on.
    EXPECT_EQ(out.handleMessage(message), 2);
    PMidiOutput orphan;
    EXPECT_EQ(orphan.handleMessage(message), 0);
}

TEST(PDecoupledMidiInput, QueuesAndHandsOverOnIdleInArrivalOrder) {
    RecordingReceiver receiver(1);
    PDecoupledMidiInput port(nullptr, "proxy in", &receiver, 3);
    EXPECT_STREQ(port.getSubType(), "proxy");
    FMessage idle("Idle");
    // An idle message counts as handled even when the queue is empty.
    EXPECT_EQ(port.handleMessage(idle), 1);
    EXPECT_TRUE(receiver.events.empty());

    auto* first = new PMidiEvent(0x90, 60, 100);
    auto* second = new PMidiEvent(0x80, 60, 0);
    EXPECT_EQ(port.receiveEvent(first), PPort::kTaken);
    EXPECT_EQ(port.receiveEvent(second), PPort::kTaken);
    EXPECT_EQ(port.receiveEvent(nullptr), PPort::kNotTaken);
    // One reference belongs to the test, the other to the queue, which keeps the event alive until
    // it is handed over.
    EXPECT_EQ(first->getReferenceCount(), 2);
    EXPECT_TRUE(receiver.events.empty());
    // The reset events take the same way through the queue: two of them for one reduced channel,
    // waiting behind the two notes.
    EXPECT_EQ(resetMidi(port, 1, 1), 1);
    EXPECT_TRUE(receiver.events.empty());

    EXPECT_EQ(port.handleMessage(idle), 1);
    ASSERT_EQ(receiver.events.size(), 4u);
    EXPECT_EQ(receiver.events[0], first);
    EXPECT_EQ(receiver.events[1], second);
    // The reset events are checked through the recorded values, not through their pointers, as the
    // test holds no reference to them.
    EXPECT_EQ(receiver.data1[2], 0x79);
    EXPECT_EQ(receiver.cookies[3], 3);
    // Handing over gives up the queue's reference, which leaves the test's own.
    EXPECT_EQ(first->getReferenceCount(), 1);
    first->dropReference();
    second->dropReference();

    PDecoupledMidiInput deaf(nullptr, "deaf", nullptr, 0);
    PMidiEvent event(0x90, 1, 1);
    EXPECT_EQ(deaf.receiveEvent(&event), PPort::kNotTaken);
}

TEST(PDecoupledMidiInput, DropsWhatIsStillQueued) {
    RecordingReceiver receiver;
    auto* event = new PMidiEvent(0x90, 60, 100);
    {
        // The port lives in a scope of its own, so that it is destroyed with the event still
        // queued.
        PDecoupledMidiInput port(nullptr, "proxy in", &receiver, 0);
        port.receiveEvent(event);
        PDecoupledMidiInput* copy = port.clone();
        FMessage idle("Idle");
        copy->handleMessage(idle);
        // The copy starts with an empty queue: its idle message delivers nothing, and its end
        // leaves the count at the original's two.
        EXPECT_TRUE(receiver.events.empty());
        copy->dropReference();
        EXPECT_EQ(event->getReferenceCount(), 2);
    }
    // The port's destructor released the queued event without delivering it.
    EXPECT_EQ(event->getReferenceCount(), 1);
    event->dropReference();
}

// Events sent from another thread while the main thread connects and
// disconnects the receiving ports.
TEST(PMidiPortThreaded, EventsPassWhileConnectionsChange) {
    CountingReceiver firstReceiver;
    CountingReceiver secondReceiver;
    PMidiOutput out(nullptr, "out", nullptr);
    PMidiInput first(nullptr, "first", nullptr, &firstReceiver, 1);
    PMidiInput second(nullptr, "second", nullptr, &secondReceiver, 2);
    PMidiEvent event(0xF8, 0, 0);
    std::atomic<bool> stop{false};
    std::atomic<int32> sent{0};
    std::thread sender([&] {
        while (!stop.load()) {
            out.sendEvent(&event);
            sent++;
        }
    });
    for (int32 round = 0; round < 2000; round++) {
        // Both inputs are unconnected again at the end of a round, which the connects of the next
        // round need to succeed. The second input is released in turn from its own side and by
        // disconnectAll.
        EXPECT_TRUE(out.connect(&first));
        EXPECT_TRUE(out.connect(&second));
        EXPECT_TRUE(out.disconnect(&first));
        if (round % 2)
            out.disconnectAll();
        else
            EXPECT_TRUE(second.disconnect(&out));
    }
    EXPECT_TRUE(out.connect(&first));
    // A send that was under way during the connect may have missed the new port. Ten further sends
    // guarantee some that began after it.
    int32 mark = sent.load();
    while (sent.load() < mark + 10) std::this_thread::yield();
    stop = true;
    // Joined first, so that no send is running while the connections are checked and the ports go
    // out of scope.
    sender.join();
    EXPECT_EQ(out.getConnectionCount(), 1);
    EXPECT_TRUE(first.isConnectedTo(&out));
    EXPECT_EQ(second.getConnectionCount(), 0);
    EXPECT_GT(firstReceiver.count.load(), 0);
    out.disconnectAll();
}
