/*
 * Exercises the MIDI services from the byte layout of packet lists to the delivery of packets
 * between ports and virtual endpoints. MIDIServicesTest makes a client with two ports and two
 * endpoints before a test and disposes of the client afterwards. Packets passed to MIDIReceived or
 * MIDISend come back on a delivery thread in Inbox::read or Gate::read, so tests wait for
 * delivery, or for the gate, before they look at results. Setup notifications arrive when the run
 * loop of the thread that made the client runs, which pumpMainLoop() does for the fixture's
 * client. Failures and packet cuts are ordered through the MIDITest calls.
 */
#include "coremidi/midiservices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "base/blockedthread.h"
#include "coreaudio/hosttime.h"
#include "corefoundation/cfrunloop.h"
#include "coremidi/camidiendpoints.h"
#include "coremidi/miditestcontrol.h"
#include "support/cfstringtext.h"

namespace {

// The caller owns the string and has to release it with CFRelease.
CFStringRef text(const char* value) {
    return CFStringCreateWithCString(nullptr, value, kCFStringEncodingUTF8);
}

// A list of one packet in a buffer of its own.
struct OnePacket {
    // The result of the add is not looked at, so the bytes must fit: with 4 bytes of count and 10
    // of packet header, 1010 remain of the 1024. A time of 0 stands for the time of sending.
    OnePacket(std::vector<Byte> bytes, MIDITimeStamp time = 0) {
        MIDIPacket* packet = MIDIPacketListInit(&list);
        MIDIPacketListAdd(&list, sizeof storage, packet, time, bytes.size(), bytes.data());
    }
    union {
        MIDIPacketList list;
        Byte storage[1024];
    };
};

// What read procedures were given, as they were given it.
struct Inbox {
    struct Packet {
        MIDITimeStamp time;
        std::vector<Byte> bytes;
        size_t list;  // the number of the read procedure call
        // The reference given when the source was connected, or null for packets sent to a virtual
        // destination.
        void* connRefCon;
    };
    // Guards packets and calls against the delivery thread. Tests that read packets directly do so
    // after MIDITestWaitForDelivery has returned.
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<Packet> packets;
    size_t calls = 0;
    std::atomic<bool> onMainThread{false};
    // Taken where the Inbox is constructed, which for the fixture's members is the thread that
    // runs the test.
    std::thread::id mainThread = std::this_thread::get_id();

    static void read(const MIDIPacketList* list, void* refCon, void* connRefCon) {
        auto* inbox = static_cast<Inbox*>(refCon);
        std::lock_guard<std::mutex> guard(inbox->mutex);
        if (std::this_thread::get_id() == inbox->mainThread)
            inbox->onMainThread = true;
        const MIDIPacket* packet = &list->packet[0];
        for (UInt32 i = 0; i < list->numPackets; ++i, packet = MIDIPacketNext(packet)) {
            inbox->packets.push_back(
                Packet{MIDIPacketTimeStamp(packet),
                       std::vector<Byte>(packet->data, packet->data + MIDIPacketLength(packet)),
                       inbox->calls, connRefCon});
        }
        // Raised after the loop, so packets of one list share a number: two packets in the first
        // call both get 0, and one in the second call gets 1.
        ++inbox->calls;
        inbox->arrived.notify_all();
    }

    // Joins the data in order of arrival, for tests that care about the content and not about
    // where it was cut.
    std::vector<Byte> allBytes() {
        std::lock_guard<std::mutex> guard(mutex);
        std::vector<Byte> bytes;
        for (const Packet& packet : packets)
            bytes.insert(bytes.end(), packet.bytes.begin(), packet.bytes.end());
        return bytes;
    }
};

// Needs no lock, because notify runs inside the run loop of the thread that made the client, and
// the tests read ids on that same thread.
struct Notifications {
    std::vector<MIDINotificationMessageID> ids;
    static void notify(const MIDINotification* message, void* refCon) {
        static_cast<Notifications*>(refCon)->ids.push_back(message->messageID);
    }
};

void pumpMainLoop() {
    // With 0 seconds the loop handles what is already pending and returns without waiting for
    // more.
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.0, false);
}

// A client with an input port, an output port, a virtual source and a
// virtual destination, as a program and a simulated device would have them.
class MIDIServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failure ordered by an earlier test and not used up would otherwise hit the client
        // creation below.
        MIDITestResetFaults();
        CFStringRef name = text("Test Client");
        ASSERT_EQ(noErr, MIDIClientCreate(name, &Notifications::notify, &notified, &client));
        CFRelease(name);
        CFStringRef input = text("Input");
        CFStringRef output = text("Output");
        ASSERT_EQ(noErr, MIDIInputPortCreate(client, input, &Inbox::read, &portInbox, &inPort));
        ASSERT_EQ(noErr, MIDIOutputPortCreate(client, output, &outPort));
        CFRelease(input);
        CFRelease(output);
        CFStringRef source = text("Device Out");
        CFStringRef destination = text("Device In");
        ASSERT_EQ(noErr, MIDISourceCreate(client, source, &deviceOut));
        ASSERT_EQ(noErr, MIDIDestinationCreate(client, destination, &Inbox::read, &deviceInbox,
                                               &deviceIn));
        CFRelease(source);
        CFRelease(destination);
        // Making the endpoints is itself a setup change. Its notification is taken and forgotten
        // here, so that tests count just the changes they make.
        pumpMainLoop();
        notified.ids.clear();
    }
    void TearDown() override {
        MIDITestResetFaults();
        // The reference is 0 if SetUp could not create the client, and then there is nothing to
        // dispose of.
        if (client) {
            EXPECT_EQ(noErr, MIDIClientDispose(client));
        }
        // The inboxes are members of the fixture and go away after this, so no read procedure may
        // still be using them.
        MIDITestWaitForDelivery(5.0);
    }

    Notifications notified;
    Inbox portInbox, deviceInbox;
    MIDIClientRef client = 0;
    MIDIPortRef inPort = 0, outPort = 0;
    MIDIEndpointRef deviceOut = 0, deviceIn = 0;
};

using MIDIServices = MIDIServicesTest;
using MIDIServicesThreaded = MIDIServicesTest;

}  // namespace

TEST(MIDIPacketList, PacketsFollowEachOtherWithoutPaddingUntilTheBufferIsFull) {
    union {
        MIDIPacketList list;
        Byte storage[272];
    } buffer;
    // The comparison below covers one byte past the second packet, at offset 28, which has to be 0
    // from here.
    std::memset(&buffer, 0, sizeof buffer);
    // Smaller than the storage, so the limit that is tested comes from this argument and a packet
    // beyond 64 would still land in valid memory.
    const ByteCount size = 64;  // the list's buffer as its writer gives it
    const Byte first[] = {0x90, 0x3C, 0x40};
    const Byte second[] = {0xF8};
    MIDIPacket* packet = MIDIPacketListInit(&buffer.list);
    packet = MIDIPacketListAdd(&buffer.list, size, packet, 7, 3, first);
    ASSERT_EQ(&buffer.list.packet[0], packet);
    // The eight bytes of the stamp all differ, so the comparison shows their order. The packet
    // starts at the odd offset 17, which is why the stamp is read back through MIDIPacketTimeStamp
    // and not straight from the field.
    MIDIPacket* next =
        MIDIPacketListAdd(&buffer.list, size, packet, 0x0102030405060708u, 1, second);
    ASSERT_NE(nullptr, next);
    EXPECT_EQ(next, MIDIPacketNext(packet));
    EXPECT_EQ(2u, buffer.list.numPackets);

    // The bytes as the published layout has them: the count, then each
    // packet's time stamp, length and data, the second packet at 4 + 10 + 3.
    const Byte expected[] = {2,    0,    0,    0,                          // count
                             7,    0,    0,    0, 0, 0, 0, 0, 3, 0,        // first packet
                             0x90, 0x3C, 0x40,                             //
                             8,    7,    6,    5, 4, 3, 2, 1, 1, 0, 0xF8,  // second, at 17
                             0};
    EXPECT_EQ(0, std::memcmp(buffer.storage, expected, sizeof expected));
    EXPECT_EQ(0x0102030405060708u, MIDIPacketTimeStamp(next));
    EXPECT_EQ(1u, MIDIPacketLength(next));

    // The packets end at 17 and 28; a third one of 27 bytes (ending at 65)
    // does not fit in 64, one of 26 does.
    Byte many[27] = {};
    EXPECT_EQ(nullptr, MIDIPacketListAdd(&buffer.list, size, next, 0, sizeof many, many));
    // A refused packet leaves the list as it was, so the smaller one can be added behind the same
    // packet: 28 + 10 + 26 = 64.
    EXPECT_EQ(2u, buffer.list.numPackets);
    EXPECT_NE(nullptr, MIDIPacketListAdd(&buffer.list, size, next, 0, sizeof many - 1, many));
    // Null is what a failed add returns, and passing it on gives null again. A chain of adds can
    // therefore be checked once, at its end.
    EXPECT_EQ(nullptr, MIDIPacketListAdd(&buffer.list, size, nullptr, 0, 1, second));
}

TEST(MIDIPacketList, AZeroFilledListOf272BytesHoldsOnePacketOf258) {
    union {
        MIDIPacketList list;
        Byte storage[272];
    } buffer;
    std::memset(&buffer, 0, sizeof buffer);
    Byte bytes[259] = {};
    MIDIPacket* packet = MIDIPacketListInit(&buffer.list);
    // The count takes 4 bytes and the packet header 10, so 258 bytes of data end exactly at 272
    // and 259 would end at 273. The refused add comes first, to show that it uses up no room.
    EXPECT_EQ(nullptr, MIDIPacketListAdd(&buffer.list, 272, packet, 0, 259, bytes));
    EXPECT_NE(nullptr, MIDIPacketListAdd(&buffer.list, 272, packet, 0, 258, bytes));
}

TEST_F(MIDIServices, ClientCreationFailsAsToldAndThenSucceedsAgain) {
    MIDITestFailClientCreate(kMIDIServerStartErr, 1);
    // Starts as something other than 0, to show that a failed creation clears the reference.
    MIDIClientRef other = 77;
    EXPECT_EQ(kMIDIServerStartErr, MIDIClientCreate(nullptr, nullptr, nullptr, &other));
    EXPECT_EQ(0u, other);
    ASSERT_EQ(noErr, MIDIClientCreate(nullptr, nullptr, nullptr, &other));
    EXPECT_EQ(noErr, MIDIClientDispose(other));
    // A disposed reference is answered with an error, both here and when a port is to be made for
    // it.
    EXPECT_EQ(kMIDIInvalidClient, MIDIClientDispose(other));
    MIDIPortRef port = 0;
    EXPECT_EQ(kMIDIInvalidClient, MIDIOutputPortCreate(other, nullptr, &port));
}

TEST_F(MIDIServices, EndpointsAreListedWithNamesAndStableDistinctUniqueIDs) {
    ASSERT_EQ(1u, MIDIGetNumberOfSources());
    ASSERT_EQ(1u, MIDIGetNumberOfDestinations());
    EXPECT_EQ(deviceOut, MIDIGetSource(0));
    EXPECT_EQ(deviceIn, MIDIGetDestination(0));
    // Indexes start at 0, so with one source index 1 is just past the end and gives 0.
    EXPECT_EQ(0u, MIDIGetSource(1));

    CFStringRef name = nullptr;
    ASSERT_EQ(noErr, MIDIObjectGetStringProperty(deviceOut, kMIDIPropertyName, &name));
    EXPECT_EQ("Device Out", KestrovanTest::utf8Of(name));
    CFRelease(name);
    SInt32 outID = 0, inID = 0, again = 0;
    ASSERT_EQ(noErr, MIDIObjectGetIntegerProperty(deviceOut, kMIDIPropertyUniqueID, &outID));
    ASSERT_EQ(noErr, MIDIObjectGetIntegerProperty(deviceIn, kMIDIPropertyUniqueID, &inID));
    EXPECT_NE(0, outID);
    EXPECT_NE(outID, inID);
    CFStringRef renamed = text("Renamed");
    ASSERT_EQ(noErr, MIDIObjectSetStringProperty(deviceOut, kMIDIPropertyName, renamed));
    CFRelease(renamed);
    // The ID must survive the renaming, so that an endpoint can be recognised by it after its name
    // has changed.
    ASSERT_EQ(noErr, MIDIObjectGetIntegerProperty(deviceOut, kMIDIPropertyUniqueID, &again));
    EXPECT_EQ(outID, again);

    EXPECT_EQ(noErr, MIDIObjectSetIntegerProperty(deviceOut, kMIDIPropertyUniqueID, 12345));
    // The ID 12345 now belongs to the source, and sources and destinations share one range of IDs.
    EXPECT_EQ(kMIDIIDNotUnique,
              MIDIObjectSetIntegerProperty(deviceIn, kMIDIPropertyUniqueID, 12345));
    EXPECT_EQ(kMIDIWrongPropertyType,
              MIDIObjectGetStringProperty(deviceOut, kMIDIPropertyUniqueID, &name));

    EXPECT_EQ(noErr, MIDIEndpointDispose(deviceOut));
    EXPECT_EQ(0u, MIDIGetNumberOfSources());
    // The same stale reference gets a different error from the property calls than from
    // MIDIEndpointDispose below.
    EXPECT_EQ(kMIDIObjectNotFound,
              MIDIObjectGetIntegerProperty(deviceOut, kMIDIPropertyUniqueID, &again));
    EXPECT_EQ(kMIDIUnknownEndpoint, MIDIEndpointDispose(deviceOut));
}

TEST_F(MIDIServices, SetupChangesReachTheClientOnceWhenItsRunLoopRuns) {
    CFStringRef name = text("Renamed");
    ASSERT_EQ(noErr, MIDIObjectSetStringProperty(deviceIn, kMIDIPropertyName, name));
    CFRelease(name);
    MIDIEndpointRef extra = 0;
    ASSERT_EQ(noErr, MIDISourceCreate(client, nullptr, &extra));
    // Two changes are pending here, the new name and the new source. They are merged into the
    // single message expected after the loop has run.
    EXPECT_TRUE(notified.ids.empty()) << "notified before the run loop ran";
    pumpMainLoop();
    EXPECT_EQ(std::vector<MIDINotificationMessageID>{kMIDIMsgSetupChanged}, notified.ids);

    ASSERT_EQ(noErr, MIDIEndpointDispose(extra));
    pumpMainLoop();
    // The count includes the message from before: one for the first two changes and one for the
    // disposal.
    EXPECT_EQ(2u, notified.ids.size());
}

TEST_F(MIDIServices, ADisposedClientIsNotNotifiedAnyMore) {
    MIDIClientRef other = 0;
    Notifications otherNotified;
    ASSERT_EQ(noErr, MIDIClientCreate(nullptr, &Notifications::notify, &otherNotified, &other));
    MIDIEndpointRef extra = 0;
    // Leaves a notification pending for both clients. The one for the other client must be dropped
    // with it, as otherNotified is a local that the callback would write to.
    ASSERT_EQ(noErr, MIDIDestinationCreate(other, nullptr, nullptr, nullptr, &extra));
    ASSERT_EQ(noErr, MIDIClientDispose(other));
    pumpMainLoop();
    EXPECT_TRUE(otherNotified.ids.empty());
    // The new destination and its disposal both happen before the loop runs, so the remaining
    // client hears of them in one message.
    EXPECT_EQ(1u, notified.ids.size());
    EXPECT_EQ(1u, MIDIGetNumberOfDestinations()) << "the client's endpoint went with it";
}

TEST_F(MIDIServices, TheEndpointListAnswersItsLastSnapshotAsNewEntries) {
    SInt32 outID = 0;
    ASSERT_EQ(noErr, MIDIObjectGetIntegerProperty(deviceOut, kMIDIPropertyUniqueID, &outID));
    CAMIDIEndpoints endpoints;
    MIDIEndpointRef later = 0;
    // Made after the endpoint list took its snapshot, so it stays out of the entries until
    // rescan() is called.
    ASSERT_EQ(noErr, MIDISourceCreate(client, nullptr, &later));

    CAMIDIEndpoints::EntryList* sources = endpoints.newEntryList(CAMIDIEndpoints::kSources, 2);
    ASSERT_NE(nullptr, sources);
    ASSERT_EQ(1u, sources->size());
    EXPECT_EQ(deviceOut, (*sources)[0]->source);
    // An entry fills the reference for its own direction and leaves the other at 0.
    EXPECT_EQ(0u, (*sources)[0]->destination);
    EXPECT_EQ("Device Out", KestrovanTest::utf8Of((*sources)[0]->name));
    EXPECT_EQ(outID, (*sources)[0]->uniqueID);
    CAMIDIEndpoints::deleteEntryList(sources);

    endpoints.rescan();
    sources = endpoints.newEntryList(CAMIDIEndpoints::kSources, 2);
    EXPECT_EQ(2u, sources->size());
    CAMIDIEndpoints::deleteEntryList(sources);
    CAMIDIEndpoints::EntryList* destinations =
        endpoints.newEntryList(CAMIDIEndpoints::kDestinations, 2);
    ASSERT_EQ(1u, destinations->size());
    EXPECT_EQ(0u, (*destinations)[0]->source);
    EXPECT_EQ(deviceIn, (*destinations)[0]->destination);
    // Freed entry by entry, as a caller of the list does it.
    for (CAMIDIEndpoints::Entry* entry : *destinations) {
        // The entry holds a reference to its name that deleting the entry does not release, so the
        // name is released first.
        CFRelease(entry->name);
        delete entry;
    }
    delete destinations;
    // Here 2 is neither of the two kinds, and the answer is null instead of an empty list.
    EXPECT_EQ(nullptr, endpoints.newEntryList(2, 2));
}

TEST_F(MIDIServices, ConnectingFailsAsToldOrForWhatIsNoSource) {
    EXPECT_EQ(kMIDIUnknownEndpoint, MIDIPortConnectSource(inPort, deviceIn, nullptr));
    EXPECT_EQ(kMIDIInvalidPort, MIDIPortConnectSource(outPort, deviceOut, nullptr));
    MIDITestFailConnect(kMIDINotPermitted, 1);
    EXPECT_EQ(kMIDINotPermitted, MIDIPortConnectSource(inPort, deviceOut, nullptr));
    // The failed connect must leave nothing behind, so there is no connection to end. The ordered
    // failure was for one call, and the next connect succeeds.
    EXPECT_EQ(kMIDINoConnection, MIDIPortDisconnectSource(inPort, deviceOut));
    EXPECT_EQ(noErr, MIDIPortConnectSource(inPort, deviceOut, nullptr));
    EXPECT_EQ(noErr, MIDIPortDisconnectSource(inPort, deviceOut));
}

TEST_F(MIDIServicesThreaded, PacketsReachConnectedPortsOnADeliveryThreadWithTheirReference) {
    // Just its address is used, as a reference that can be recognised when it comes back with the
    // packets.
    int socket = 0;
    ASSERT_EQ(noErr, MIDIPortConnectSource(inPort, deviceOut, &socket));
    OnePacket noteOn({0x90, 0x3C, 0x40}, 123456);
    // Taken before the packet is sent, so a stamp put in for 0 cannot be earlier than this.
    uint64_t before = AudioGetCurrentHostTime();
    OnePacket clock({0xF8});
    ASSERT_EQ(noErr, MIDIReceived(deviceOut, &noteOn.list));
    ASSERT_EQ(noErr, MIDIReceived(deviceOut, &clock.list));
    ASSERT_TRUE(MIDITestWaitForDelivery(5.0));

    ASSERT_EQ(2u, portInbox.packets.size());
    EXPECT_EQ(123456u, portInbox.packets[0].time);
    EXPECT_EQ((std::vector<Byte>{0x90, 0x3C, 0x40}), portInbox.packets[0].bytes);
    EXPECT_EQ(&socket, portInbox.packets[0].connRefCon);
    EXPECT_GE(portInbox.packets[1].time, before) << "a stamp of 0 is now";
    EXPECT_FALSE(portInbox.onMainThread);

    ASSERT_EQ(noErr, MIDIPortDisconnectSource(inPort, deviceOut));
    // Sending from a source without connections is no error. The packet reaches nobody, and the
    // count stays at 2.
    ASSERT_EQ(noErr, MIDIReceived(deviceOut, &clock.list));
    ASSERT_TRUE(MIDITestWaitForDelivery(5.0));
    EXPECT_EQ(2u, portInbox.packets.size());
}

TEST_F(MIDIServicesThreaded, SendingReachesAVirtualDestination) {
    OnePacket sysex({0xF0, 0x01, 0x02, 0xF7}, 99);
    // Neither refused call may deliver anything, which the count of one packet below confirms.
    EXPECT_EQ(kMIDIInvalidPort, MIDISend(inPort, deviceIn, &sysex.list));
    EXPECT_EQ(kMIDIWrongEndpointType, MIDISend(outPort, deviceOut, &sysex.list));
    ASSERT_EQ(noErr, MIDISend(outPort, deviceIn, &sysex.list));
    ASSERT_TRUE(MIDITestWaitForDelivery(5.0));
    ASSERT_EQ(1u, deviceInbox.packets.size());
    EXPECT_EQ(99u, deviceInbox.packets[0].time);
    EXPECT_EQ(nullptr, deviceInbox.packets[0].connRefCon);
    EXPECT_EQ((std::vector<Byte>{0xF0, 0x01, 0x02, 0xF7}), deviceInbox.allBytes());
    EXPECT_FALSE(deviceInbox.onMainThread);
}

TEST_F(MIDIServicesThreaded, PacketsAreCutWhereTheTestSays) {
    // Positions in the data at which to cut. The 7 bytes become pieces of 1, 3 and 3 bytes, and 40
    // lies beyond the end and cuts nothing.
    const UInt32 offsets[] = {1, 4, 40};
    ASSERT_EQ(noErr, MIDIPortConnectSource(inPort, deviceOut, nullptr));
    OnePacket sysex({0xF0, 0x7E, 0x7F, 0x06, 0x01, 0x02, 0xF7}, 5);
    // First the pieces come as three packets of one list, then with a read procedure call for each
    // piece. The list numbers of the first and last piece differ just in the second case.
    for (bool separate : {false, true}) {
        portInbox.packets.clear();
        MIDITestSplitPackets(offsets, 3, separate);
        ASSERT_EQ(noErr, MIDIReceived(deviceOut, &sysex.list));
        ASSERT_TRUE(MIDITestWaitForDelivery(5.0));
        ASSERT_EQ(3u, portInbox.packets.size());
        EXPECT_EQ(1u, portInbox.packets[0].bytes.size());
        EXPECT_EQ(3u, portInbox.packets[1].bytes.size());
        EXPECT_EQ(5u, portInbox.packets[2].time);
        EXPECT_EQ(separate, portInbox.packets[0].list != portInbox.packets[2].list);
        EXPECT_EQ((std::vector<Byte>{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0x02, 0xF7}),
                  portInbox.allBytes());
    }
}

// A read procedure that waits until the test lets it go.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool inside = false;
    bool open = false;
    std::atomic<bool> returned{false};
    // Called before the mutex is taken and before inside is set, so it may call MIDI functions
    // without holding the lock. It has to be set before a packet is sent.
    std::function<void()> whileInside;

    static void read(const MIDIPacketList*, void* refCon, void*) {
        auto* gate = static_cast<Gate*>(refCon);
        if (gate->whileInside)
            gate->whileInside();
        std::unique_lock<std::mutex> lock(gate->mutex);
        // Stays true from here on, so waitInside() also returns if the read procedure got here
        // first.
        gate->inside = true;
        gate->changed.notify_all();
        // Waiting gives up the mutex, so that letGo() can take it. If the gate is open already,
        // the procedure goes straight through.
        gate->changed.wait(lock, [gate] { return gate->open; });
        gate->returned = true;
    }
    void waitInside() {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return inside; });
    }
    void letGo() {
        std::lock_guard<std::mutex> guard(mutex);
        open = true;
        changed.notify_all();
    }
};

TEST_F(MIDIServicesThreaded, DisconnectingAndDisposingWaitForARunningReadProcedure) {
    // Also when the source goes with its own client, and when the port lets
    // go of a source whose disposal on another thread already ended the
    // connection: the caller frees what the read procedure uses next.
    enum Ending {
        kDisconnect,
        kPortDispose,
        kEndpointDispose,
        kClientDispose,
        kSourceClientDispose,
        kDisconnectAfterTheSourceWent
    };
    for (Ending ending : {kDisconnect, kPortDispose, kEndpointDispose, kClientDispose,
                          kSourceClientDispose, kDisconnectAfterTheSourceWent}) {
        SCOPED_TRACE(ending);
        // Gate, clients, port and source are new for each round, since each ending takes away a
        // different part of them.
        Gate gate;
        MIDIClientRef other = 0;
        MIDIClientRef owner = 0;
        MIDIPortRef port = 0;
        MIDIEndpointRef source = 0;
        ASSERT_EQ(noErr, MIDIClientCreate(nullptr, nullptr, nullptr, &other));
        // The source has a client of its own, so that disposing of the owner ends the connection
        // while the port and its client remain.
        ASSERT_EQ(noErr, MIDIClientCreate(nullptr, nullptr, nullptr, &owner));
        ASSERT_EQ(noErr, MIDIInputPortCreate(other, nullptr, &Gate::read, &gate, &port));
        ASSERT_EQ(noErr, MIDISourceCreate(owner, nullptr, &source));
        ASSERT_EQ(noErr, MIDIPortConnectSource(port, source, nullptr));
        OnePacket clock({0xF8});
        ASSERT_EQ(noErr, MIDIReceived(source, &clock.list));
        // The endings are worth trying only while the read procedure is running, so nothing goes
        // on before it is inside.
        gate.waitInside();

        // The source's disposal, waiting as well, on a thread of its own.
        std::atomic<pid_t> disposerId{0};
        std::thread disposer;
        if (ending == kDisconnectAfterTheSourceWent) {
            disposer = std::thread([&] {
                disposerId = KestrovanTest::currentThreadId();
                MIDIClientDispose(owner);
            });
            // The disposal must have begun and be waiting before the disconnect starts. Otherwise
            // the disconnect could come first and this would be the plain kDisconnect case.
            EXPECT_TRUE(KestrovanTest::waitUntilBlocked(disposerId, [](long) { return true; }));
        }
        std::atomic<bool> ended{false};
        std::atomic<pid_t> enderId{0};
        std::thread ender([&] {
            enderId = KestrovanTest::currentThreadId();
            switch (ending) {
                case kDisconnect:
                case kDisconnectAfterTheSourceWent:
                    MIDIPortDisconnectSource(port, source);
                    break;
                case kPortDispose:
                    MIDIPortDispose(port);
                    break;
                case kEndpointDispose:
                    MIDIEndpointDispose(source);
                    break;
                case kClientDispose:
                    MIDIClientDispose(other);
                    break;
                case kSourceClientDispose:
                    MIDIClientDispose(owner);
                    break;
            }
            // Set after the call has come back, so it stays false as long as the ending waits.
            ended = true;
        });
        // The ending waits for the read procedure.
        EXPECT_TRUE(KestrovanTest::waitUntilBlocked(enderId, [](long) { return true; }));
        EXPECT_FALSE(ended) << "returned while the read procedure ran";
        gate.letGo();
        ender.join();
        if (disposer.joinable())
            disposer.join();
        // The ending has returned by now, so the read procedure must have got to its end.
        EXPECT_TRUE(gate.returned);
        // In some rounds one of the two clients is gone already, so the results are not checked.
        // Both must be gone before the gate they may refer to is destroyed.
        MIDIClientDispose(other);
        MIDIClientDispose(owner);
    }
}

TEST_F(MIDIServicesThreaded, DisconnectingFromInsideTheReadProcedureDoesNotWaitForItself) {
    Gate gate;
    // Opened beforehand, since the read procedure is to run through without anybody letting it go.
    gate.open = true;
    MIDIPortRef port = 0;
    ASSERT_EQ(noErr, MIDIInputPortCreate(client, nullptr, &Gate::read, &gate, &port));
    ASSERT_EQ(noErr, MIDIPortConnectSource(port, deviceOut, nullptr));
    // Not noErr, so the check below fails if the disconnect was never tried.
    std::atomic<OSStatus> status{1};
    // Runs on the delivery thread, inside the read procedure. Waiting there for the running
    // procedure to return would block that thread for good.
    gate.whileInside = [&] { status = MIDIPortDisconnectSource(port, deviceOut); };
    OnePacket clock({0xF8});
    ASSERT_EQ(noErr, MIDIReceived(deviceOut, &clock.list));
    ASSERT_NO_FATAL_FAILURE(gate.waitInside());
    ASSERT_TRUE(MIDITestWaitForDelivery(5.0));
    EXPECT_EQ(noErr, status);
    EXPECT_TRUE(gate.returned);
}

TEST_F(MIDIServicesThreaded, NothingArrivesAfterTheConnectionEnded) {
    // Packets still queued when the connection ends are dropped.
    Gate gate;
    MIDIPortRef port = 0;
    ASSERT_EQ(noErr, MIDIInputPortCreate(client, nullptr, &Gate::read, &gate, &port));
    // The gate's port is connected before inPort, so its read procedure holds up the delivery
    // before inPort has been given even the first packet.
    ASSERT_EQ(noErr, MIDIPortConnectSource(port, deviceOut, nullptr));
    ASSERT_EQ(noErr, MIDIPortConnectSource(inPort, deviceOut, nullptr));
    OnePacket clock({0xF8});
    ASSERT_EQ(noErr, MIDIReceived(deviceOut, &clock.list));
    gate.waitInside();
    ASSERT_EQ(noErr, MIDIReceived(deviceOut, &clock.list));
    // The read procedure of inPort is not running, so this returns although the gate is still
    // closed. If it waited for the gate, letGo() below would not be reached.
    ASSERT_EQ(noErr, MIDIPortDisconnectSource(inPort, deviceOut));
    gate.letGo();
    ASSERT_TRUE(MIDITestWaitForDelivery(5.0));
    EXPECT_TRUE(portInbox.packets.empty());
}

TEST_F(MIDIServicesThreaded, AClientMadeOnAnotherThreadIsNotifiedOnThatThreadsRunLoop) {
    struct Seen {
        std::atomic<int> count{0};
        std::atomic<bool> elsewhere{false};
        // Needs no atomic: the worker writes it before it creates the client, so before a
        // notification can come.
        std::thread::id thread;
        static void notify(const MIDINotification* message, void* refCon) {
            auto* seen = static_cast<Seen*>(refCon);
            if (message->messageID == kMIDIMsgSetupChanged)
                ++seen->count;
            if (std::this_thread::get_id() != seen->thread)
                seen->elsewhere = true;
        }
    } seen;
    // made holds back the new source until the worker's client exists, and done ends the worker's
    // loop.
    std::atomic<bool> made{false}, done{false};
    MIDIClientRef other = 0;
    std::thread worker([&] {
        seen.thread = std::this_thread::get_id();
        MIDIClientCreate(nullptr, &Seen::notify, &seen, &other);
        made = true;
        while (!done) CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, false);
        // Disposed on the worker itself once its loop has stopped, so no notification is running
        // there at that moment.
        MIDIClientDispose(other);
    });
    while (!made) std::this_thread::yield();
    MIDIEndpointRef extra = 0;
    ASSERT_EQ(noErr, MIDISourceCreate(client, nullptr, &extra));
    // Serves the fixture's client alone. The other client's message has to wait for the worker's
    // loop.
    pumpMainLoop();
    // Gives the worker up to 3000 times 10 ms, or 30 seconds, and stops as soon as the
    // notification has been counted.
    for (int i = 0; i < 3000 && seen.count == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    done = true;
    worker.join();
    EXPECT_EQ(1, seen.count);
    EXPECT_FALSE(seen.elsewhere);
    EXPECT_EQ(1u, notified.ids.size()) << "the main thread's client is notified on its own loop";
}
