/*
 * Checks which MIDI server a process uses: its own in-process server where no ALSA sequencer can
 * be opened, or the sequencer where there is one. Once a server is in use another cannot be
 * selected, so the first test works in a child process and the last one skips if it comes too
 * late. The last test sends a long SysEx through a virtual source and a virtual destination and
 * compares what the two Collected objects received.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "corefoundation/cfrunloop.h"
#include "coremidi/midiservices.h"
#include "coremidi/miditestcontrol.h"
#include "platform/corefoundation/cfrunloopwaits.h"

namespace {

struct Collected {
    std::mutex mutex;
    // Bytes of successive packets are joined, so a message compares equal however it was divided
    // on its way.
    std::vector<Byte> bytes;
    static void read(const MIDIPacketList* list, void* refCon, void*) {
        auto* collected = static_cast<Collected*>(refCon);
        std::lock_guard<std::mutex> guard(collected->mutex);
        const MIDIPacket* packet = &list->packet[0];
        for (UInt32 i = 0; i < list->numPackets; ++i, packet = MIDIPacketNext(packet))
            collected->bytes.insert(collected->bytes.end(), packet->data,
                                    packet->data + MIDIPacketLength(packet));
    }
};

void notifyCount(const MIDINotification*, void* refCon) {
    ++*static_cast<int*>(refCon);
}

}  // namespace

TEST(MIDIServerChoice, WithoutASequencerTheProgramSaysSoOnceAndUsesItsOwnServer) {
    if (MIDITestSequencerAvailable())
        GTEST_SKIP() << "this machine has a sequencer";
    // In this style the child starts the test program afresh and runs just this test, so no server
    // chosen by an earlier test is carried over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child sends its standard error to a temporary file and reads it back, as the outcome
    // must be known before it exits. It exits with 0 only if the client was made, the in-process
    // server is in use and the message stands in the text exactly once, although three calls
    // needed a server.
    EXPECT_EXIT(
        {
            // As the program runs: not as a test program.
            unsetenv("KESTROVAN_TEST");
            std::FILE* log = std::tmpfile();
            dup2(fileno(log), STDERR_FILENO);
            MIDIGetNumberOfSources();
            MIDIClientRef client = 0;
            bool made = MIDIClientCreate(nullptr, nullptr, nullptr, &client) == noErr;
            MIDIGetNumberOfDestinations();
            bool inProcess = std::strcmp(MIDITestServerName(), "in-process") == 0;
            std::fflush(stderr);
            std::string text(4096, '\0');
            std::rewind(log);
            text.resize(std::fread(text.data(), 1, text.size(), log));
            size_t said = 0;
            for (size_t at = text.find("sequencer cannot be opened"); at != std::string::npos;
                 at = text.find("sequencer cannot be opened", at + 1))
                ++said;
            _exit(made && inProcess && said == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(MIDIServerChoice, TheSequencerCannotBeChosenWhereItIsMissing) {
    if (MIDITestSequencerAvailable())
        GTEST_SKIP() << "this machine has a sequencer";
    EXPECT_FALSE(MIDITestSelectServer(kMIDITestServerSequencer));
    EXPECT_STREQ("in-process", MIDITestServerName());
    // Even the server that is in use cannot be selected again.
    EXPECT_FALSE(MIDITestSelectServer(kMIDITestServerInProcess)) << "a server is in use already";
}

// Runs only where /dev/snd/seq exists (not on the build machines).
TEST(MIDISequencerThreaded, VirtualEndpointsCarryPacketsThroughTheSequencer) {
    if (!MIDITestSequencerAvailable())
        GTEST_SKIP() << "no ALSA sequencer on this machine";
    if (!MIDITestSelectServer(kMIDITestServerSequencer))
        GTEST_SKIP() << "another server is in use in this process";
    int notified = 0;
    MIDIClientRef client = 0;
    ASSERT_EQ(noErr, MIDIClientCreate(nullptr, &notifyCount, &notified, &client));
    Collected atPort, atDestination;
    MIDIPortRef in = 0, out = 0;
    MIDIEndpointRef source = 0, destination = 0;
    ASSERT_EQ(noErr, MIDIInputPortCreate(client, nullptr, &Collected::read, &atPort, &in));
    ASSERT_EQ(noErr, MIDIOutputPortCreate(client, nullptr, &out));
    CFStringRef name = CFStringCreateWithCString(nullptr, "Test Device", kCFStringEncodingUTF8);
    ASSERT_EQ(noErr, MIDISourceCreate(client, name, &source));
    ASSERT_EQ(noErr,
              MIDIDestinationCreate(client, name, &Collected::read, &atDestination, &destination));
    CFRelease(name);
    SInt32 id = 0;
    ASSERT_EQ(noErr, MIDIObjectGetIntegerProperty(source, kMIDIPropertyUniqueID, &id));
    EXPECT_NE(0, id);
    ASSERT_EQ(noErr, MIDIPortConnectSource(in, source, nullptr));

    // 500 bytes are more than the 256 at which the encoder cuts SysEx data, so the pieces must
    // arrive complete and in order to compare equal.
    std::vector<Byte> sysex(500, 0x33);
    sysex.front() = 0xF0;
    sysex.back() = 0xF7;
    // The union gives the list room beyond its declared single packet: 4 bytes of count, 10 of
    // packet header and 500 of data take 514 of the 1024.
    union {
        MIDIPacketList list;
        Byte storage[1024];
    } buffer;
    MIDIPacket* packet = MIDIPacketListInit(&buffer.list);
    packet = MIDIPacketListAdd(&buffer.list, sizeof buffer, packet, 0, sysex.size(), sysex.data());
    ASSERT_NE(nullptr, packet);
    ASSERT_EQ(noErr, MIDIReceived(source, &buffer.list));
    ASSERT_EQ(noErr, MIDISend(out, destination, &buffer.list));
    // The bytes are read below without the mutex, which is why delivery has to be finished first.
    ASSERT_TRUE(MIDITestWaitForDelivery(5.0));
    EXPECT_EQ(sysex, atPort.bytes);
    EXPECT_EQ(sysex, atDestination.bytes);

    // Notifications come through the run loop, so it has to run until one has been counted.
    EXPECT_TRUE(KestrovanTest::cfRunLoopUntil([&] { return notified > 0; }));
    EXPECT_EQ(noErr, MIDIClientDispose(client));
}
