// The seed files of the firmware fuzz targets (fuzz/corpus/firmwarefile/ and
// fuzz/corpus/pulsarbrickreply/), made by the test's file builder and the
// message builder, and of the packet reader (fuzz/corpus/midipackets/), made
// by the MIDI services' packet list writer. Each seed is checked to read back as its target reads
// it; with KESTROVAN_FUZZ_SEEDS naming a folder, the seeds are also written there, one folder per
// target:
//
//     KESTROVAN_FUZZ_SEEDS=fuzz/corpus build/tests/devices_tests
//     --gtest_filter='*FuzzSeeds.*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "containers/fmemorystream.h"
#include "devices/pmidiport.h"
#include "devices/posxmidi.h"
#include "devices/ppulsarbrickfirmware.h"
#include "devices/ppulsarbricksysex.h"
#include "devices/psysexevent.h"
#include "support/firmwarefiles.h"
#include "support/fuzzseedfile.h"

using namespace Kestrovan;
using KestrovanTest::FirmwareBytes;
using KestrovanTest::FirmwareFile;

namespace {

void keep(const char* target, const char* name, const FirmwareBytes& bytes) {
    KestrovanTest::keepFuzzSeed(target, name, bytes.data(), bytes.size());
}

uint32 flagsOf(const FirmwareBytes& bytes, const char* form) {
    auto* stream = new FMemoryStream;
    stream->writeRaw(bytes.data(), static_cast<int64>(bytes.size()));
    PPulsarbrickFirmware firmware;
    firmware.loadStream(stream, form);
    return firmware.getFlags();
}

TEST(FirmwareFuzzSeeds, ChunkFiles) {
    constexpr uint32 kAll = PPulsarbrickFirmware::kOpen | PPulsarbrickFirmware::kValid |
                            PPulsarbrickFirmware::kSoftwarePresent |
                            PPulsarbrickFirmware::kHardwarePresent;
    FirmwareBytes complete =
        FirmwareFile::complete(FirmwareFile::pattern(40, 1), FirmwareFile::pattern(20, 2)).bytes();
    EXPECT_EQ(flagsOf(complete, "chf"), kAll);
    keep("firmwarefile", "complete", complete);

    FirmwareFile reordered;
    reordered.hardware(FirmwareFile::pattern(9, 3))
        .revision({1, 2, 3, 4, 5}, {}, {6, 7, 8, 9, 10})
        .container()
        .software(FirmwareFile::pattern(15, 4), FirmwareFile::kWrongSum);
    // Its software image fails its checksum: the file is not valid.
    EXPECT_EQ(flagsOf(reordered.bytes(), "chf"), 0u);
    keep("firmwarefile", "reordered", reordered.bytes());

    FirmwareBytes image = FirmwareFile::softwareImage(192, 1, 2, 0x75, 0x31);
    EXPECT_NE(flagsOf(image, "bin") & PPulsarbrickFirmware::kValid, 0u);
    keep("firmwarefile", "software-image", image);
}

TEST(FirmwareFuzzSeeds, Replies) {
    FirmwareBytes acknowledgement = {0xF0, 0x7E, 0x00, 0x7F, 0xF7};
    FirmwareBytes payload = {0x05, 0x02, 0x01, 0x09, 0x38, 0x27, 0x03, 0x04, 0xF2, 0x31};
    FirmwareBytes version = {0xF0, 0x7E, 0x10, 0x21, 0x00};
    FirmwareBytes body(16);
    body.resize(packSevenBit(payload.data(), 10, body.data(), 16));
    version.insert(version.end(), body.begin(), body.end());
    version.push_back(0xF7);

    PPulsarbrickReply reply;
    EXPECT_EQ(reply.decode(acknowledgement[0], acknowledgement.data(), 5),
              PPulsarbrickReply::kAcknowledgement);
    EXPECT_EQ(reply.decode(version[0], version.data(), static_cast<int64>(version.size())),
              PPulsarbrickReply::kVersionReply);
    keep("pulsarbrickreply", "acknowledgement", acknowledgement);
    keep("pulsarbrickreply", "version-reply", version);
}

// A packet list of the given packets, as its bytes up to the last packet's end.
FirmwareBytes packetList(const std::vector<FirmwareBytes>& packets) {
    Byte buffer[1024] = {};
    auto* list = reinterpret_cast<MIDIPacketList*>(buffer);
    MIDIPacket* packet = MIDIPacketListInit(list);
    MIDITimeStamp time = 1000;
    for (const FirmwareBytes& bytes : packets) {
        packet = MIDIPacketListAdd(list, sizeof buffer, packet, time++, bytes.size(), bytes.data());
        EXPECT_NE(packet, nullptr);
    }
    const Byte* end = packet->data + MIDIPacketLength(packet);
    return FirmwareBytes(static_cast<const Byte*>(buffer), end);
}

// Counts the events and SysEx bytes the reader hands on.
class EventCount : public IMidiEventReceiver {
public:
    int32 receiveMidiEvent(int32, PEvent* event) override {
        events++;
        if (event->isOfClass(PSysexEvent::kClassName, true))
            sysexBytes += static_cast<PSysexEvent*>(event)->getSysexLength();
        return 0;
    }
    int events = 0;
    int32 sysexBytes = 0;
};

TEST(MidiPacketsFuzzSeeds, PacketLists) {
    const struct {
        const char* name;
        std::vector<FirmwareBytes> packets;
        int events;
        int32 sysexBytes;
    } seeds[] = {
        {"note-on", {{0x90, 0x3C, 0x40}}, 1, 0},
        {"split-acknowledgement", {{0xF0, 0x7E}, {0x00, 0x7F, 0xF7}}, 1, 5},
        {"clock-inside-sysex", {{0xF0, 0x01, 0xF8, 0x02, 0xF7}}, 2, 4},
        {"mixed", {{0xC0}, {0xF1, 0x05, 0xF4, 0x3C}, {0xB0, 0x7B, 0x00, 0xF0, 0x7D}}, 3, 0},
    };
    for (const auto& seed : seeds) {
        FirmwareBytes bytes = packetList(seed.packets);
        EventCount count;
        PMidiInput receiver(nullptr, "receiver", nullptr, &count, 0);
        auto* socket = new POSXMidiInSocket(nullptr, "1", 0, "source");
        socket->connect(&receiver);
        socket->readPackets(reinterpret_cast<const MIDIPacketList*>(bytes.data()));
        socket->disconnectAll();
        socket->dropReference();
        EXPECT_EQ(count.events, seed.events) << seed.name;
        EXPECT_EQ(count.sysexBytes, seed.sysexBytes) << seed.name;
        keep("midipackets", seed.name, bytes);
    }
}

}  // namespace
