/*
 * These tests check the CoreMIDI interface at three depths: packets handed straight to a source
 * socket's reader, sockets added by hand, and whole round trips through an in-process MIDI server.
 * Sources are output ports of the interface and destinations are input ports, so an incoming
 * packet passes from the peer's source through an in-socket to a recording input. Deliveries run
 * on another thread, and setup changes arrive on the main run loop; a test therefore waits for the
 * one and runs the loop for the other before it looks. Connected inputs must be disconnected
 * before they go out of scope.
 */
#include "devices/posxmidi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/classfactory.h"
#include "coreaudio/hosttime.h"
#include "corefoundation/cfrunloop.h"
#include "coremidi/miditestcontrol.h"
#include "devices/pmidiport.h"
#include "devices/pstudio.h"
#include "devices/psysexevent.h"
#include "platform/corefoundation/cfrunloopwaits.h"
#include "storage/ualert.h"
#include "support/alertboxstandin.h"
#include "support/recordingportregistry.h"
#include "uploadalerts.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

typedef std::vector<uint8> Bytes;

// What a port received: the status byte as stored, the data bytes, the
// start, the flags and the SysEx bytes.
struct Received {
    uint8 status;
    uint8 data1;
    uint8 data2;
    double start;
    uint16 flags;
    // Stays empty for anything but a SysEx event.
    Bytes sysex;
};

// An input port that records every MIDI event, on whatever thread delivers
// it; it can be made slow, and tells when a delivery has begun.
class RecordingInput : public PMidiInput {
public:
    // Neither device nor receiver is needed, since receiveEvent is overridden and records the
    // event itself.
    RecordingInput() : PMidiInput(nullptr, "Recorder", nullptr, nullptr, 0) {}

    // The lock is taken twice and is free during the sleep between, so that a test can see the
    // delivery begin while it is still running. The event's values are copied, because nothing
    // here keeps the event alive after the call.
    int32 receiveEvent(PEvent* event) override {
        {
            std::lock_guard<std::mutex> guard(lock);
            inside = true;
        }
        began.notify_all();
        // Read without the lock, so the delay has to be set before the input is connected.
        if (slowFor.count() > 0)
            std::this_thread::sleep_for(slowFor);
        auto* midi = static_cast<PMidiEvent*>(event);
        Received one{midi->getStatusByte(), midi->getData1(),  midi->getData2(),
                     event->getStart(),     event->getFlags(), {}};
        // The class is checked before the cast: short messages arrive here too and have no SysEx
        // bytes.
        if (event->isOfClass(PSysexEvent::kClassName, true)) {
            auto* sysex = static_cast<PSysexEvent*>(event);
            one.sysex.assign(sysex->getSysexData(),
                             sysex->getSysexData() + sysex->getSysexLength());
        }
        // The record is added and the mark taken back under one lock. Whoever finds the delivery
        // over thus finds its event in the list as well.
        std::lock_guard<std::mutex> guard(lock);
        events.push_back(one);
        inside = false;
        return kTaken;
    }
    std::vector<Received> taken() {
        std::lock_guard<std::mutex> guard(lock);
        return events;
    }
    // Waits until a delivery has begun.
    bool waitInside() {
        std::unique_lock<std::mutex> guard(lock);
        // The condition looks at the present state, so a delivery that has already ended does not
        // count. Tests that wait here make the input slow first. After ten seconds without a
        // delivery the answer is false.
        return began.wait_for(guard, std::chrono::seconds(10), [this] { return inside; });
    }

    std::chrono::milliseconds slowFor{0};

private:
    std::mutex lock;
    std::condition_variable began;
    // Guarded by the lock, like the events; true from the start of a delivery until its event is
    // recorded.
    bool inside = false;
    std::vector<Received> events;
};

// A packet list in a buffer of its own.
class Packets {
public:
    // The initializers build on one another: the list lies in the buffer and the first packet in
    // the list. The members must stay declared in this order.
    Packets()
        : list(reinterpret_cast<MIDIPacketList*>(buffer)), current(MIDIPacketListInit(list)) {}
    Packets& add(MIDITimeStamp time, const Bytes& bytes) {
        // Adding returns the place for the next packet, or null when the list has no room left, so
        // the result has to be carried from call to call.
        current = MIDIPacketListAdd(list, sizeof buffer, current, time, bytes.size(), bytes.data());
        EXPECT_NE(current, nullptr);
        return *this;
    }
    const MIDIPacketList* get() const { return list; }

private:
    // Large enough for one packet of 4000 data bytes with its headers, the longest that the tests
    // send. The two pointers below refer into this buffer, so an object must be used where it was
    // made.
    Byte buffer[4096] = {};
    MIDIPacketList* list;
    MIDIPacket* current;
};

// A client of the MIDI services with virtual endpoints for the tests: what
// its destinations receive is recorded packet by packet with its stamp.
class MidiPeer {
public:
    struct Packet {
        MIDITimeStamp time;
        Bytes bytes;
    };

    MidiPeer() {
        CFStringRef name = CFStringCreateWithCString(nullptr, "Test Peer", kCFStringEncodingUTF8);
        EXPECT_EQ(MIDIClientCreate(name, nullptr, nullptr, &client), noErr);
        CFRelease(name);
    }
    // Disposing the client also removes the endpoints made through it. It happens before the
    // members go, and the read callback needs those.
    ~MidiPeer() { MIDIClientDispose(client); }

    MIDIEndpointRef addSource(const char* text) {
        MIDIEndpointRef source = 0;
        CFStringRef name = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
        EXPECT_EQ(MIDISourceCreate(client, name, &source), noErr);
        CFRelease(name);
        return source;
    }
    MIDIEndpointRef addDestination(const char* text) {
        MIDIEndpointRef destination = 0;
        CFStringRef name = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
        // The peer passes itself along as the callback's context, which is how the static function
        // finds its list. The peer must therefore stay at its address while the destination
        // exists.
        EXPECT_EQ(MIDIDestinationCreate(client, name, &MidiPeer::read, this, &destination), noErr);
        CFRelease(name);
        return destination;
    }
    std::vector<Packet> received() {
        // Packets arrive on another thread, so everything under way is awaited before the list is
        // copied.
        EXPECT_TRUE(MIDITestWaitForDelivery(10.0));
        std::lock_guard<std::mutex> guard(lock);
        return packets;
    }

    static SInt32 uniqueID(MIDIEndpointRef endpoint) {
        SInt32 id = 0;
        // If the property cannot be read, the result stays 0.
        MIDIObjectGetIntegerProperty(endpoint, kMIDIPropertyUniqueID, &id);
        return id;
    }
    static std::string socketName(MIDIEndpointRef endpoint) {
        // The interface names its sockets by the decimal unique ID, sign included, so this text is
        // the key to look one up with.
        return std::to_string(uniqueID(endpoint));
    }

private:
    static void read(const MIDIPacketList* list, void* self, void*) {
        auto* peer = static_cast<MidiPeer*>(self);
        std::lock_guard<std::mutex> guard(peer->lock);
        const MIDIPacket* packet = &list->packet[0];
        for (UInt32 n = 0; n < list->numPackets; n++) {
            // The step to the next packet is taken only when the count promises one, so nothing
            // behind the last packet is read. Packets differ in length and cannot be indexed.
            if (n > 0)
                packet = MIDIPacketNext(packet);
            peer->packets.push_back({MIDIPacketTimeStamp(packet),
                                     Bytes(packet->data, packet->data + MIDIPacketLength(packet))});
        }
    }

    MIDIClientRef client = 0;
    std::mutex lock;
    std::vector<Packet> packets;
};

MIDITimeStamp hostTimeOf(double seconds) {
    // By way of nanoseconds: 12.5 seconds become 12500000000 ns and then as many host ticks as the
    // clock gives for that time.
    return AudioConvertNanosToHostTime(static_cast<uint64>(seconds * 1e9));
}

// Runs the main run loop until the condition holds (setup changes arrive
// there).
template <class Condition>
bool runLoopUntil(Condition condition) {
    return KestrovanTest::cfRunLoopUntil(condition);
}

class MidiServices : public ::testing::Environment {
public:
    // Chosen before the first test runs, so that no client is made on another server beforehand.
    void SetUp() override { MIDITestSelectServer(kMIDITestServerInProcess); }
};
// Registered while the globals are initialized, ahead of the test run. GoogleTest owns the
// environment and deletes it.
const auto* environment = ::testing::AddGlobalTestEnvironment(new MidiServices);

}  // namespace

// --- The reader ------------------------------------------------------------------------

class POSXMidiReader : public ::testing::Test {
protected:
    void SetUp() override { socket->connect(&input); }
    void TearDown() override {
        // The input is a member and is destroyed after this, so the connection has to end here.
        socket->disconnectAll();
        socket->dropReference();
    }
    // Calls the reader directly on the test's thread: when it returns, the events have been
    // delivered and no waiting is needed.
    void read(MIDITimeStamp time, const Bytes& bytes) {
        Packets list;
        list.add(time, bytes);
        socket->readPackets(list.get());
    }

    // The socket connected to another input for one scope: it lets the
    // input go however the scope ends, a failed assertion included, so that
    // no later read reaches an input that is gone.
    class ConnectedTo {
    public:
        ConnectedTo(POSXMidiInSocket* socket, PMidiInput* input) : socket(socket) {
            socket->disconnectAll();
            socket->connect(input);
        }
        ~ConnectedTo() {
            // Closing drops a SysEx that is still being assembled, so the next case starts without
            // leftovers.
            socket->closeEndpoint();
            socket->disconnectAll();
        }
        // A copy would cut the connection at its own end, while the first object still counts on
        // it.
        ConnectedTo(const ConnectedTo&) = delete;
        ConnectedTo& operator=(const ConnectedTo&) = delete;

    private:
        POSXMidiInSocket* socket;
    };

    RecordingInput input;
    // The name is "1", the source endpoint 0 and the system name "Source". The reader tests feed
    // packets in by hand, so no real endpoint is needed.
    POSXMidiInSocket* socket = new POSXMidiInSocket(nullptr, "1", 0, "Source");
};

TEST_F(POSXMidiReader, aNoteOnCarriesItsPacketsHostTimeInSecondsAndTheInputFlag) {
    read(hostTimeOf(12.5), {0x90, 0x3C, 0x40});
    std::vector<Received> events = input.taken();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].status, 0x90);
    EXPECT_EQ(events[0].data1, 60);
    EXPECT_EQ(events[0].data2, 64);
    // Going through nanoseconds and host ticks rounds the time, hence the tolerance of a
    // microsecond.
    EXPECT_NEAR(events[0].start, 12.5, 1e-6);
    EXPECT_TRUE(events[0].flags & PEvent::kMidiInput);
}

TEST_F(POSXMidiReader, aSysExSplitOverTwoPacketsIsOneEventAtTheFirstPacketsTime) {
    Packets list;
    list.add(hostTimeOf(1.0), {0xF0, 0x7E, 0x7F, 0x06, 0x01});
    socket->readPackets(list.get());
    // Without the closing 0xF7 nothing is delivered; the bytes wait in the socket for the next
    // packet.
    EXPECT_TRUE(input.taken().empty());
    read(hostTimeOf(2.0), {0x02, 0xF7});
    std::vector<Received> events = input.taken();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].sysex, (Bytes{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0x02, 0xF7}));
    // The time is that of the packet that began the message, 1.0, although it was completed at
    // 2.0.
    EXPECT_NEAR(events[0].start, 1.0, 1e-6);
    EXPECT_TRUE(events[0].flags & PEvent::kMidiInput);
}

TEST_F(POSXMidiReader, packetsOfOneListEachGiveTheirOwnTime) {
    Packets list;
    // The second packet holds a program change without its data byte. It is delivered all the
    // same, so two events are expected.
    list.add(hostTimeOf(3.0), {0xF8}).add(hostTimeOf(4.0), {0xC5});
    socket->readPackets(list.get());
    std::vector<Received> events = input.taken();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_NEAR(events[0].start, 3.0, 1e-6);
    EXPECT_NEAR(events[1].start, 4.0, 1e-6);
}

TEST_F(POSXMidiReader, readsAListLaidOutWithoutPaddingWhereverItsPacketsBegin) {
    // The published layout written out by hand: the count, then a note-on
    // packet and a clock packet that begins at the odd offset 17, in a block
    // that ends with the last packet's last byte.
    auto stamp = [](MIDITimeStamp time) {
        Bytes bytes(8);
        // Lowest byte first, in the byte order the reader expects in memory.
        for (int i = 0; i < 8; i++) bytes[i] = static_cast<Byte>(time >> (8 * i));
        return bytes;
    };
    // The packet count as four bytes, lowest first.
    Bytes list = {2, 0, 0, 0};
    for (const auto& [time, data] : {std::pair{hostTimeOf(5.0), Bytes{0x90, 0x3C, 0x40}},
                                     std::pair{hostTimeOf(6.0), Bytes{0xF8}}}) {
        Bytes time8 = stamp(time);
        list.insert(list.end(), time8.begin(), time8.end());
        // The length takes two bytes. The high one is 0, since both packets are far shorter than
        // 256 bytes.
        list.push_back(static_cast<Byte>(data.size()));
        list.push_back(0);
        list.insert(list.end(), data.begin(), data.end());
    }
    // Four bytes of count, then 8 + 2 + 3 for the note and 8 + 2 + 1 for the clock: 4 + 13 + 11 =
    // 28. The second packet starts at 4 + 13 = 17.
    ASSERT_EQ(list.size(), 28u);
    // The block is much shorter than the declared packet structure, so the reader has to go by the
    // stored lengths. Copying whole packets would run past the end of the block.
    socket->readPackets(reinterpret_cast<const MIDIPacketList*>(list.data()));
    std::vector<Received> events = input.taken();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].status, 0x90);
    EXPECT_EQ(events[0].data2, 64);
    EXPECT_NEAR(events[0].start, 5.0, 1e-6);
    EXPECT_EQ(events[1].status, 0xF8);
    EXPECT_NEAR(events[1].start, 6.0, 1e-6);
}

TEST_F(POSXMidiReader, bytesBecomeEventsAsTheTableSays) {
    struct Case {
        const char* what;
        Bytes in;
        std::vector<std::vector<uint8>> out;  // status, data1, data2 [, sysex...]
    };
    // In the first case 0xF8 is delivered at once while 0x01 and 0x02 go on being collected, so
    // the SysEx follows second and without the clock byte. In the last case 0xB0 claims two data
    // bytes, and 0xF8 and 0x90 are taken as these although their top bit is set. Data bytes with
    // no status before them are skipped, and a short message cut off by the end of its packet gets
    // zeros for the rest.
    const Case cases[] = {
        {"realtime inside SysEx goes first",
         {0xF0, 0x01, 0xF8, 0x02, 0xF7},
         {{0xF8, 0, 0}, {0xF0, 0, 0, 0xF0, 0x01, 0x02, 0xF7}}},
        {"no running status", {0x3C, 0x40}, {}},
        {"stray data after a note-off", {0x80, 0x3C, 0x00, 0x3C, 0x40}, {{0x80, 0x3C, 0x00}}},
        {"cut off by the packet's end", {0xC0}, {{0xC0, 0, 0}}},
        {"undefined system bytes", {0xF4, 0xF6, 0xF9, 0xFD, 0xFF, 0xF7}, {}},
        {"one data byte", {0xF1, 0x05}, {{0xF1, 0x05, 0}}},
        {"song position", {0xF2, 0x01, 0x02}, {{0xF2, 0x01, 0x02}}},
        // Any status byte but a realtime one ends the SysEx unfinished, as
        // MIDI has it: what follows is never taken for the rest of it.
        {"a channel status ends the SysEx unfinished",
         {0xF0, 0x01, 0x91, 0x02, 0x03, 0x04, 0xF7},
         {{0x91, 0x02, 0x03}}},
        {"an undefined status ends the SysEx unfinished", {0xF0, 0x7E, 0x00, 0xF4, 0x7F, 0xF7}, {}},
        {"a system status ends the SysEx unfinished, then a whole one",
         {0xF0, 0x7E, 0xF1, 0x05, 0xF0, 0x7E, 0x00, 0x7F, 0xF7},
         {{0xF1, 0x05, 0}, {0xF0, 0, 0, 0xF0, 0x7E, 0x00, 0x7F, 0xF7}}},
        {"a new start drops the unfinished",
         {0xF0, 0x01, 0xF0, 0x02, 0xF7},
         {{0xF0, 0, 0, 0xF0, 0x02, 0xF7}}},
        {"data consumed whatever its value", {0xB0, 0xF8, 0x90}, {{0xB0, 0xF8, 0x90}}},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        // A new input per case keeps the events of earlier cases out of the count. It is declared
        // before the connection guard and so outlives it.
        RecordingInput fresh;
        ConnectedTo connected(socket, &fresh);
        read(hostTimeOf(1.0), one.in);
        std::vector<Received> events = fresh.taken();
        // Has to stop the case on a mismatch, since the loop below indexes both lists with the
        // same number.
        ASSERT_EQ(events.size(), one.out.size());
        for (size_t i = 0; i < events.size(); i++) {
            EXPECT_EQ(events[i].status, one.out[i][0]);
            if (one.out[i][0] == 0xF0) {
                // The first three entries of an expected row are status and data, so the SysEx
                // bytes begin at the fourth. The two data values are not compared for a SysEx.
                EXPECT_EQ(events[i].sysex, Bytes(one.out[i].begin() + 3, one.out[i].end()));
            } else {
                EXPECT_EQ(events[i].data1, one.out[i][1]);
                EXPECT_EQ(events[i].data2, one.out[i][2]);
            }
        }
    }
}

TEST_F(POSXMidiReader, aSysExBeyondTheCapIsDroppedWithAWarning) {
    const int32 cap = POSXMidiInSocket::kMaxIncomingSysex;
    // 0x11 is below 0x80 and so plain data. With 4000 bytes a chunk still fits the packet buffer
    // of the helper.
    Bytes chunk(4000, 0x11);
    ::testing::internal::CaptureStderr();
    read(1, {0xF0});
    // The 0xF0 counts as the first byte. After 262 chunks the message has 1048001 bytes, still
    // within the cap of 1048576; the 263rd takes it to 1052001 and over.
    for (int32 sent = 1; sent <= cap; sent += static_cast<int32>(chunk.size())) read(1, chunk);
    // The message is given up as soon as it passes the cap, without waiting for its end.
    EXPECT_EQ(socket->getIncomingSysex(), nullptr);
    // What is left of the dropped message, its 0xF7 included, must not be taken for a new one.
    read(1, {0x22, 0xF7});
    std::string warning = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(warning.find("SysEx message longer than 1048576 bytes was dropped"),
              std::string::npos);
    EXPECT_TRUE(input.taken().empty());

    // The next message arrives whole; one of exactly the cap too.
    read(1, {0xF0, 0x01, 0xF7});
    // A message of exactly the cap: 0xF0, then 262 chunks of 4000 and a last one of 574 bytes make
    // 1048575, and the closing 0xF7 makes 1048576.
    read(1, {0xF0});
    for (int32 sent = 1; sent < cap - 1; sent += static_cast<int32>(chunk.size()))
        read(1, Bytes(chunk.begin(), chunk.begin() + std::min<int32>(4000, cap - 1 - sent)));
    read(1, {0xF7});
    std::vector<Received> events = input.taken();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].sysex, (Bytes{0xF0, 0x01, 0xF7}));
    EXPECT_EQ(events[1].sysex.size(), static_cast<size_t>(cap));
}

TEST_F(POSXMidiReader, aCopyStartsWithoutTheMessageBeingAssembled) {
    // Left open on purpose, so that the socket holds a half message while it is copied.
    read(1, {0xF0, 0x01});
    ASSERT_NE(socket->getIncomingSysex(), nullptr);
    POSXMidiInSocket* copy = socket->clone();
    EXPECT_EQ(copy->getIncomingSysex(), nullptr);
    EXPECT_EQ(copy->getSource(), socket->getSource());
    EXPECT_EQ(std::string(copy->getSystemName().chars8()), "Source");
    EXPECT_EQ(std::string(copy->getName().chars8()), "1");
    copy->dropReference();
    read(1, {0x02, 0xF7});
    // The copy and its end have not disturbed the original, which completes its own message.
    EXPECT_EQ(input.taken().size(), 1u);
}

// --- Names, identities and the writer's stamps ---------------------------------------

TEST(POSXMidiSocket, isNamedByTheUniqueIDAndDerivesItsUIDFromIt) {
    RecordingPortRegistry registry;
    auto* midi = new POSXMidi;
    // The arguments are the endpoint, its display name, its unique ID and whether it is a source.
    // A source becomes an output port of the interface, although its class is the in-socket.
    PPort* socket = midi->addSocket(7, "Synth Port 1", 12345, true);
    ASSERT_NE(socket, nullptr);
    EXPECT_TRUE(socket->isOfClass("POSXMidiInSocket", true));
    EXPECT_EQ(std::string(socket->getName().chars8()), "12345");
    EXPECT_EQ(std::string(socket->getSystemName().chars8()), "Synth Port 1");
    EXPECT_TRUE(socket->hasFlag(PPort::kRegistered));
    FUID uid;
    ASSERT_TRUE(socket->getUID(uid));
    // The decimal digits of the ID are written as hexadecimal digits at the end of the UID: 12345
    // becomes 01 23 45, not its binary value. The bytes in front stay 0.
    const uint8 expected[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x23, 0x45};
    EXPECT_EQ(uid, FUID(expected));
    // The same endpoint and ID make nothing new; a destination is an input.
    EXPECT_EQ(midi->addSocket(7, "Synth Port 1", 12345, true), nullptr);
    PPort* out = midi->addSocket(8, "Synth Port 2", -5, false);
    ASSERT_NE(out, nullptr);
    EXPECT_FALSE(out->isOutput());
    EXPECT_EQ(std::string(out->getName().chars8()), "-5");
    EXPECT_TRUE(out->getUID(uid));
    // Endpoint and ID both have to match: endpoint 8 with the ID of the other socket finds
    // nothing.
    EXPECT_EQ(midi->findSocket(8, nullptr, -5), out);
    EXPECT_EQ(midi->findSocket(8, nullptr, 12345), nullptr);

    // Cleared so that the registry shows what the renaming alone reports, without the changes from
    // adding the sockets.
    registry.changes.clear();
    EXPECT_TRUE(midi->updateSocketName(out, "Renamed"));
    EXPECT_EQ(std::string(out->getSystemName().chars8()), "Renamed");
    EXPECT_EQ(registry.codes(), std::vector<int32>{PPort::kUserNameChanged});
    EXPECT_FALSE(midi->updateSocketName(nullptr, "x"));
    // The second removal finds nothing and says so. The destination's socket is left and goes with
    // the interface.
    EXPECT_TRUE(midi->removeSocketOfEndpoint(7));
    EXPECT_FALSE(midi->removeSocketOfEndpoint(7));
    EXPECT_EQ(midi->countOutputPorts(nullptr), 0);
    midi->dropReference();
}

TEST(POSXMidiSocket, classesAreMadeByNameAndTheInterfaceIsNotCycled) {
    for (const char* name : {"POSXMidi", "POSXMidiInSocket", "POSXMidiOutSocket"}) {
        FObject* made = ClassFactory::instance()->createByName(name);
        ASSERT_NE(made, nullptr) << name;
        made->dropReference();
    }
    POSXMidi midi;
    EXPECT_TRUE(midi.isOfClass("PMidiInterface", true));
    EXPECT_EQ(std::string(midi.getName().chars8()), "MIDI System");
    // Reports success but leaves the interface unconnected, so the call has not opened anything.
    EXPECT_TRUE(midi.reconnectPorts());
    EXPECT_FALSE(midi.isConnected());
}

TEST(POSXMidiSocket, startsAreStampedInHostTime) {
    // A start of zero or below gives the stamp 0, which CoreMIDI takes as "now".
    EXPECT_EQ(POSXMidiOutSocket::timeStampOf(-1.0), 0u);
    EXPECT_EQ(POSXMidiOutSocket::timeStampOf(0.0), 0u);
    EXPECT_EQ(POSXMidiOutSocket::timeStampOf(2.5), AudioConvertNanosToHostTime(2500000000u));
    // Under CTest a host tick is not a nanosecond, so a missing conversion
    // shows; run by hand the two agree.
    if (AudioConvertNanosToHostTime(1000000000u) != 1000000000u) {
        EXPECT_NE(POSXMidiOutSocket::timeStampOf(2.5), 2500000000u);
    }
    // So many seconds do not fit into 64 bits of nanoseconds. The value is held at the largest one
    // instead of wrapping round to an early time.
    EXPECT_EQ(POSXMidiOutSocket::timeStampOf(1e30), AudioConvertNanosToHostTime(UINT64_MAX));
}

TEST(POSXMidiSocket, withoutAStudioTheStartUpFails) {
    // The failing case needs a process without a studio, so an earlier test must not have left one
    // behind.
    ASSERT_EQ(PStudio::getStudio(), nullptr);
    EXPECT_FALSE(POSXMidi::createInstance());
    auto* studio = new PStudio;
    EXPECT_TRUE(POSXMidi::createInstance());
    // A second start-up succeeds too but adds nothing, as the count of one device below shows.
    EXPECT_TRUE(POSXMidi::createInstance());
    ASSERT_EQ(studio->countDevices(), 1);
    PDeviceNode* added = studio->getDeviceAt(0);
    EXPECT_TRUE(added->isOfClass("POSXMidi", false));
    // Masked, so that both bits are required and other flags may be set as well.
    EXPECT_EQ(added->getFlags() & 0x82, 0x82);
    studio->dropReference();
}

// --- On the MIDI services -------------------------------------------------------------

class POSXMidiServicesThreaded : public ::testing::Test {
protected:
    // The alert box is replaced by a recorder, so a reported error ends up in a list instead of
    // stopping the run with a dialog. The list is shared by the tests and has to be emptied first.
    void SetUp() override {
        mainAlerts.clear();
        KestrovanTest::standInForAlertBox(&recordMainAlert);
    }
    void TearDown() override {
        // Disconnected while the peer and the registry still exist, as these members are destroyed
        // only after this. The faults are reset so that one that was not used up does not hit the
        // next test.
        midi->disconnectPorts();
        midi->dropReference();
        MIDITestResetFaults();
        KestrovanTest::restoreAlertBox();
    }
    // The socket of the endpoint; null when there is none.
    PPort* socketOf(MIDIEndpointRef endpoint, bool source) {
        std::string name = MidiPeer::socketName(endpoint);
        // Seen from the interface, a source feeds events in and is found among the output ports, a
        // destination among the input ports.
        return source ? midi->findOutputPort(name.c_str()) : midi->findInputPort(name.c_str());
    }

    RecordingPortRegistry registry;
    MidiPeer peer;
    POSXMidi* midi = new POSXMidi;
};

TEST_F(POSXMidiServicesThreaded, aClientThatCannotBeMadeIsReportedAndLeavesNoSockets) {
    peer.addSource("Keys");
    // The fault is set for one call, and it must be in place before the ports are connected.
    MIDITestFailClientCreate(kMIDIServerStartErr, 1);
    EXPECT_FALSE(midi->connectPorts());
    EXPECT_EQ(mainAlerts,
              (std::vector<std::pair<std::string, int32>>{
                  {"Could not connect to CoreMIDI. You should restart your System.", 0}}));
    // A failed start leaves the interface as it was: no client, and no socket even for the source
    // that exists.
    EXPECT_FALSE(midi->isConnected());
    EXPECT_EQ(midi->getClient(), 0u);
    EXPECT_EQ(midi->countInputPorts(nullptr) + midi->countOutputPorts(nullptr), 0);
}

TEST_F(POSXMidiServicesThreaded, everyEndpointGetsARegisteredSocketNamedByItsUniqueID) {
    MIDIEndpointRef keys = peer.addSource("Keys");
    MIDIEndpointRef synth = peer.addDestination("Synth");
    ASSERT_TRUE(midi->connectPorts());
    EXPECT_TRUE(midi->isConnected());
    EXPECT_TRUE(mainAlerts.empty());
    PPort* in = socketOf(keys, true);
    PPort* out = socketOf(synth, false);
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(in->hasFlag(PPort::kRegistered) && out->hasFlag(PPort::kRegistered));
    EXPECT_NE(std::string(in->getSystemName().chars8()).find("Keys"), std::string::npos);
    EXPECT_NE(std::string(out->getSystemName().chars8()).find("Synth"), std::string::npos);
    // Opened, but the source is connected only with the first connection.
    EXPECT_TRUE(static_cast<POSXMidiInSocket*>(in)->isPortOpen());
    EXPECT_FALSE(static_cast<POSXMidiInSocket*>(in)->isEndpointOpen());
    EXPECT_TRUE(midi->disconnectPorts());
    // Disconnecting gives back both the client and its input port, not just the connections.
    EXPECT_EQ(midi->getClient(), 0u);
    EXPECT_EQ(midi->getClientInputPort(), 0u);
}

TEST_F(POSXMidiServicesThreaded, aCopyHasTheSameSocketsButNoConnectionOfItsOwn) {
    MIDIEndpointRef keys = peer.addSource("Keys");
    MIDIEndpointRef synth = peer.addDestination("Synth");
    ASSERT_TRUE(midi->connectPorts());
    auto* in = static_cast<POSXMidiInSocket*>(socketOf(keys, true));
    RecordingInput input;
    // The first connection to a socket is what connects its source at the MIDI services.
    in->connect(&input);
    ASSERT_TRUE(in->isEndpointOpen());

    POSXMidi* copy = midi->clone();
    EXPECT_FALSE(copy->isConnected());
    ASSERT_EQ(copy->countOutputPorts(nullptr), 1);
    ASSERT_EQ(copy->countInputPorts(nullptr), 1);
    // The directions cross here: the first output port of the copy is its in-socket and the first
    // input port its out-socket.
    auto* inCopy = static_cast<POSXMidiInSocket*>(copy->getOutputPort(0, nullptr));
    auto* outCopy = static_cast<POSXMidiOutSocket*>(copy->getInputPort(0, nullptr));
    EXPECT_TRUE(inCopy->isOfClass("POSXMidiInSocket", false));
    EXPECT_EQ(inCopy->getSource(), keys);
    EXPECT_EQ(outCopy->getDestination(), synth);
    EXPECT_EQ(std::string(inCopy->getName().chars8()), MidiPeer::socketName(keys));
    // The sockets of a copy know the same endpoints, but they are neither registered nor opened.
    EXPECT_FALSE(inCopy->hasFlag(PPort::kRegistered));
    EXPECT_FALSE(inCopy->isEndpointOpen());
    // Going, the copy leaves the original's source connected.
    copy->dropReference();
    EXPECT_TRUE(in->isEndpointOpen());
    Packets list;
    list.add(0, {0xF8});
    // Plays the part of the source: what is handed in here goes out to the clients connected to
    // it.
    ASSERT_EQ(MIDIReceived(keys, list.get()), noErr);
    ASSERT_TRUE(MIDITestWaitForDelivery(10.0));
    EXPECT_EQ(input.taken().size(), 1u);
    // The input is local and goes before TearDown runs, so it has to be released here.
    in->disconnectAll();
}

TEST_F(POSXMidiServicesThreaded, aSourceThatCannotBeConnectedStaysClosed) {
    MIDIEndpointRef keys = peer.addSource("Keys");
    ASSERT_TRUE(midi->connectPorts());
    auto* in = static_cast<POSXMidiInSocket*>(socketOf(keys, true));
    ASSERT_NE(in, nullptr);
    MIDITestFailConnect(kMIDINoConnection, 1);
    RecordingInput input;
    // The source is not connected because of the fault, and the socket stays closed. The fault is
    // then used up, and a second try succeeds.
    in->connect(&input);
    EXPECT_FALSE(in->isEndpointOpen());
    EXPECT_TRUE(in->openEndpoint());

    // Closing the endpoint drops the message being assembled.
    Packets list;
    list.add(1, {0xF0, 0x01});
    // Read directly, so the half message is in the socket when the call returns.
    in->readPackets(list.get());
    ASSERT_NE(in->getIncomingSysex(), nullptr);
    // With its last connection gone the socket closes its endpoint, as it opened it with the first
    // one.
    in->disconnectAll();
    EXPECT_FALSE(in->isEndpointOpen());
    EXPECT_EQ(in->getIncomingSysex(), nullptr);
}

TEST_F(POSXMidiServicesThreaded, whatASourceSendsReachesTheConnectedPort) {
    MIDIEndpointRef keys = peer.addSource("Keys");
    ASSERT_TRUE(midi->connectPorts());
    PPort* in = socketOf(keys, true);
    RecordingInput input;
    in->connect(&input);
    Packets list;
    list.add(hostTimeOf(3.25), {0x92, 0x40, 0x7F});
    ASSERT_EQ(MIDIReceived(keys, list.get()), noErr);
    // The packet is delivered on another thread; without waiting the list could still be empty.
    ASSERT_TRUE(MIDITestWaitForDelivery(10.0));
    std::vector<Received> events = input.taken();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].status, 0x92);
    EXPECT_NEAR(events[0].start, 3.25, 1e-6);
    in->disconnectAll();
}

TEST_F(POSXMidiServicesThreaded, connectingAgainDisposesTheClientItReplaces) {
    MIDIEndpointRef keys = peer.addSource("Keys");
    ASSERT_TRUE(midi->connectPorts());
    const MIDIClientRef first = midi->getClient();
    ASSERT_TRUE(midi->connectPorts());
    EXPECT_NE(midi->getClient(), first);
    // The old client was already disposed by the second connect, so disposing it once more is
    // refused as invalid.
    EXPECT_EQ(MIDIClientDispose(first), kMIDIInvalidClient);
    // Looked up after the second connect, so that the test works with the socket that is in use
    // now.
    PPort* in = socketOf(keys, true);
    ASSERT_NE(in, nullptr);
    RecordingInput input;
    in->connect(&input);
    Packets list;
    list.add(0, {0xF8});
    // What the source sends arrives once, through the new client.
    ASSERT_EQ(MIDIReceived(keys, list.get()), noErr);
    ASSERT_TRUE(MIDITestWaitForDelivery(10.0));
    // Were the replaced client still listening, the one clock byte would be counted twice.
    EXPECT_EQ(input.taken().size(), 1u);
    // Disconnected, the interface hears nothing more from the source.
    EXPECT_TRUE(midi->disconnectPorts());
    ASSERT_EQ(MIDIReceived(keys, list.get()), noErr);
    ASSERT_TRUE(MIDITestWaitForDelivery(10.0));
    EXPECT_EQ(input.taken().size(), 1u);
    in->disconnectAll();
}

TEST_F(POSXMidiServicesThreaded, theWriterSplitsSysExAndSendsShortMessagesWhole) {
    MIDIEndpointRef synth = peer.addDestination("Synth");
    ASSERT_TRUE(midi->connectPorts());
    auto* out = static_cast<POSXMidiOutSocket*>(socketOf(synth, false));
    ASSERT_NE(out, nullptr);

    // With 500 bytes the message needs three packets: 230 + 230 + 40.
    Bytes message(500, 0x55);
    message.front() = 0xF0;
    message.back() = 0xF7;
    auto* sysex = new PSysexEvent(message.data(), static_cast<int32>(message.size()));
    sysex->setStart(2.5);
    // Sent straight from the test's thread. When it returns, the counter of bytes already sent is
    // back at 0, ready for the next SysEx.
    out->sendNow(sysex);
    sysex->dropReference();
    EXPECT_EQ(out->getSysexSent(), 0);

    // The channel goes into the low half of the status, so 0x90 with channel 3 is sent as 0x93.
    // The status also decides how many data bytes follow: 0xC0 keeps 0x05 and drops 0x77, 0xF8
    // drops both. For the undefined 0xF4 a packet without bytes goes out.
    const struct {
        uint8 status, channel, data1, data2;
    } shorts[] = {
        {0x90, 3, 0x3C, 0x40}, {0xC0, 1, 0x05, 0x77}, {0xF8, 0, 0x11, 0x22}, {0xF4, 0, 0x11, 0x22}};
    for (const auto& one : shorts) {
        auto* event = new PMidiEvent(one.status, one.data1, one.data2);
        event->setChannel(one.channel);
        out->sendNow(event);
        event->dropReference();
    }

    std::vector<MidiPeer::Packet> packets = peer.received();
    // Three packets for the SysEx and one for each of the four short messages.
    ASSERT_EQ(packets.size(), 7u);
    EXPECT_EQ(packets[0].bytes.size(), 230u);
    EXPECT_EQ(packets[1].bytes.size(), 230u);
    EXPECT_EQ(packets[2].bytes.size(), 40u);
    Bytes joined;
    for (int i = 0; i < 3; i++) {
        // The parts of a split message share the event's start, 2.5 seconds, so that they stay
        // together in time.
        EXPECT_EQ(packets[i].time, AudioConvertNanosToHostTime(2500000000u));
        joined.insert(joined.end(), packets[i].bytes.begin(), packets[i].bytes.end());
    }
    EXPECT_EQ(joined, message);
    EXPECT_EQ(packets[3].bytes, (Bytes{0x93, 0x3C, 0x40}));
    EXPECT_EQ(packets[4].bytes, (Bytes{0xC1, 0x05}));
    EXPECT_EQ(packets[5].bytes, (Bytes{0xF8}));
    EXPECT_TRUE(packets[6].bytes.empty());
}

TEST_F(POSXMidiServicesThreaded, withoutAnOutputPortNothingIsSent) {
    MIDIEndpointRef synth = peer.addDestination("Synth");
    // The socket is added by hand and the interface is not connected, so there is no output port
    // to send through, although the destination itself exists.
    auto* out = static_cast<POSXMidiOutSocket*>(midi->addSocket(synth, "Synth", 1, false));
    auto* event = new PMidiEvent(0xF8, 0, 0);
    out->sendNow(event);
    event->dropReference();
    EXPECT_TRUE(peer.received().empty());
}

TEST_F(POSXMidiServicesThreaded, setupChangesRenameAddAndRemoveSockets) {
    MIDIEndpointRef keys = peer.addSource("Keys");
    MIDIEndpointRef pads = peer.addSource("Pads");
    ASSERT_TRUE(midi->connectPorts());
    PPort* keysSocket = socketOf(keys, true);
    ASSERT_NE(keysSocket, nullptr);
    RecordingInput input;
    keysSocket->connect(&input);
    // The changes from connecting are of no interest; the search for the renaming below should see
    // later ones only.
    registry.changes.clear();

    CFStringRef name = CFStringCreateWithCString(nullptr, "Keyboard", kCFStringEncodingUTF8);
    // Rename, removal and addition are made one after another before the run loop gets to run. The
    // new source comes last, and the checks after the wait rely on the two earlier changes having
    // been taken in by then.
    ASSERT_EQ(MIDIObjectSetStringProperty(keys, kMIDIPropertyName, name), noErr);
    CFRelease(name);
    MIDIEndpointDispose(pads);
    MIDIEndpointRef drums = peer.addSource("Drums");
    ASSERT_TRUE(runLoopUntil([&] { return socketOf(drums, true) != nullptr; }));

    // A renamed endpoint keeps its unique ID and so its socket: the same object with its
    // connection intact, not a new one.
    EXPECT_EQ(socketOf(keys, true), keysSocket);
    EXPECT_EQ(keysSocket->getConnectionCount(), 1);
    EXPECT_NE(std::string(keysSocket->getSystemName().chars8()).find("Keyboard"),
              std::string::npos);
    bool renamed = false;
    // The registry also hears of added and removed sockets, so the renaming is searched for and
    // not expected at a fixed place.
    for (const auto& change : registry.changes)
        renamed |= change.first == keysSocket && change.second == PPort::kUserNameChanged;
    EXPECT_TRUE(renamed);
    EXPECT_EQ(socketOf(pads, true), nullptr);
    // Two sources are left, the renamed one and the new one.
    EXPECT_EQ(midi->countOutputPorts(nullptr), 2);
    // A socket added by a setup change is opened like those found while connecting.
    EXPECT_TRUE(static_cast<POSXMidiInSocket*>(socketOf(drums, true))->isPortOpen());
    keysSocket->disconnectAll();
}

// A read callback that is still running when a setup change removes its
// socket (the endpoint took another unique ID, so the socket of the old one
// goes while the endpoint stays): the resync waits for the callback before
// it touches the socket's connections or frees it.
TEST(POSXMidiThreaded, aResyncNeverFreesASocketWhoseCallbackRuns) {
    RecordingPortRegistry registry;
    MidiPeer peer;
    MIDIEndpointRef keys = peer.addSource("Keys");
    auto* midi = new POSXMidi;
    ASSERT_TRUE(midi->connectPorts());
    const std::string oldName = MidiPeer::socketName(keys);
    PPort* socket = midi->findOutputPort(oldName.c_str());
    ASSERT_NE(socket, nullptr);
    RecordingInput input;
    // Long enough for the change of the unique ID to arrive while the callback is still in this
    // input. Set before the connection is made.
    input.slowFor = std::chrono::milliseconds(300);
    socket->connect(&input);

    Packets list;
    list.add(0, {0xF8});
    ASSERT_EQ(MIDIReceived(keys, list.get()), noErr);
    // Only now is the callback certain to be running. Changing the ID earlier would test nothing.
    ASSERT_TRUE(input.waitInside());
    ASSERT_EQ(MIDIObjectSetIntegerProperty(keys, kMIDIPropertyUniqueID, 424242), noErr);
    // The resync runs on this thread, inside the run loop, and is held up there until the callback
    // has returned.
    ASSERT_TRUE(runLoopUntil([&] { return midi->findOutputPort(oldName.c_str()) == nullptr; }));
    // The callback had finished before its socket went.
    EXPECT_EQ(input.taken().size(), 1u);
    // The removed socket has let go of the input, which is still alive and is connected again
    // below.
    EXPECT_EQ(input.getConnectionCount(), 0);
    EXPECT_NE(midi->findOutputPort("424242"), nullptr);

    // Removing the socket of an endpoint directly waits the same way.
    PPort* renewed = midi->findOutputPort("424242");
    renewed->connect(&input);
    ASSERT_EQ(MIDIReceived(keys, list.get()), noErr);
    // The first delivery took its mark back when it ended, so this waits for the second one.
    ASSERT_TRUE(input.waitInside());
    // Returns only after the running callback, so both events can be read directly without waiting
    // for the delivery.
    EXPECT_TRUE(midi->removeSocketOfEndpoint(keys));
    EXPECT_EQ(input.taken().size(), 2u);
    midi->disconnectPorts();
    midi->dropReference();
}
