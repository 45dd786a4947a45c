// The host's cost of one acknowledged data message of an upload: a 22-byte
// SysEx message (14 image bytes) goes from the loader's kind of output port
// through the out-socket and the writer to the MIDI services; a device on
// virtual endpoints of the in-process services answers each message at once
// with an acknowledgement; the answer comes back through the reader and the
// in-socket to an input port whose receiver signals the semaphore the sender
// waits on. The time from sending to the return of the wait is the host's
// share of the dialogue.
//
// On a 31250-baud wire one acknowledged 14-byte message takes 9.3 ms (22 +
// 5 bytes of 10 bits, and the device's turn-around); the baseline
// "WireTimeOfAcknowledgedMessage" stands for it, so the goal (1 %) reads as
// the ratio in bench/goals.txt. The counter "wire_percent" gives the share
// directly.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "base/fcondition.h"
#include "coremidi/miditestcontrol.h"
#include "devices/pmidiport.h"
#include "devices/posxmidi.h"
#include "devices/pportregistry.h"
#include "devices/ppulsarbricksysex.h"
#include "devices/psysexevent.h"

using namespace Kestrovan;

namespace {

constexpr double kWireSeconds = 0.0093;

// A device on a virtual destination and source: every complete SysEx
// message it receives is answered at once, from the delivery thread.
class AcknowledgingDevice {
public:
    AcknowledgingDevice() {
        CFStringRef name = CFStringCreateWithCString(nullptr, "Pulsarbrick", kCFStringEncodingUTF8);
        MIDIClientCreate(name, nullptr, nullptr, &client);
        MIDIDestinationCreate(client, name, &AcknowledgingDevice::read, this, &destination);
        MIDISourceCreate(client, name, &source);
        CFRelease(name);
        MIDIPacket* packet = MIDIPacketListInit(&answer);
        const Byte acknowledgement[] = {0xF0, 0x7E, 0x00, 0x7F, 0xF7};
        MIDIPacketListAdd(&answer, sizeof answer, packet, 0, sizeof acknowledgement,
                          acknowledgement);
    }
    ~AcknowledgingDevice() { MIDIClientDispose(client); }

    static std::string socketName(MIDIEndpointRef endpoint) {
        SInt32 id = 0;
        MIDIObjectGetIntegerProperty(endpoint, kMIDIPropertyUniqueID, &id);
        return std::to_string(id);
    }

    MIDIEndpointRef source = 0;
    MIDIEndpointRef destination = 0;

private:
    static void read(const MIDIPacketList* list, void* self, void*) {
        auto* device = static_cast<AcknowledgingDevice*>(self);
        const MIDIPacket* packet = &list->packet[0];
        for (UInt32 n = 0; n < list->numPackets; n++) {
            if (n > 0)
                packet = MIDIPacketNext(packet);
            for (UInt16 i = 0; i < packet->length; i++)
                if (packet->data[i] == 0xF7)
                    MIDIReceived(device->source, &device->answer);
        }
    }

    MIDIClientRef client = 0;
    MIDIPacketList answer;
};

// The loader's side of the wait: an acknowledgement signals the semaphore.
class Acknowledgements : public IMidiEventReceiver {
public:
    int32 receiveMidiEvent(int32, PEvent* event) override {
        if (reply.decode(event) == PPulsarbrickReply::kAcknowledgement)
            received.signal();
        return 0;
    }
    FSemaphore received;

private:
    PPulsarbrickReply reply;
};

void AcknowledgedDataMessage(benchmark::State& state) {
    MIDITestSelectServer(kMIDITestServerInProcess);
    PPortRegistry registry;
    AcknowledgingDevice device;
    auto* midi = new POSXMidi;
    if (!midi->connectPorts()) {
        state.SkipWithError("no MIDI client");
        midi->dropReference();
        return;
    }
    PPort* outSocket = midi->findInputPort(device.socketName(device.destination).c_str());
    PPort* inSocket = midi->findOutputPort(device.socketName(device.source).c_str());
    Acknowledgements acknowledgements;
    PMidiOutput output(nullptr, "Loader Output", nullptr);
    PMidiInput input(nullptr, "Loader Input", nullptr, &acknowledgements, 0);
    if (!outSocket || !inSocket || !output.connect(outSocket) || !inSocket->connect(&input)) {
        state.SkipWithError("the device's sockets are missing");
    } else {
        uint8 image[PPulsarbrickMessage::kMaxDataBytes];
        for (int i = 0; i < PPulsarbrickMessage::kMaxDataBytes; i++) image[i] = uint8(i * 37);
        const PPulsarbrickMessage message =
            PPulsarbrickMessage::data(0, image, PPulsarbrickMessage::kMaxDataBytes);
        double total = 0.0;
        for (auto _ : state) {
            const auto begin = std::chrono::steady_clock::now();
            auto* event = new PSysexEvent(message.getBytes(), message.getLength());
            output.sendEvent(event);
            event->dropReference();
            if (!acknowledgements.received.wait(3000)) {
                state.SkipWithError("no acknowledgement");
                break;
            }
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            state.SetIterationTime(seconds);
            total += seconds;
        }
        if (state.iterations() > 0)
            state.counters["wire_percent"] =
                100.0 * total / static_cast<double>(state.iterations()) / kWireSeconds;
    }
    output.disconnectAll();
    input.disconnectAll();
    midi->disconnectPorts();
    midi->dropReference();
}
BENCHMARK(AcknowledgedDataMessage)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The time one acknowledged message takes on the wire.
void WireTimeOfAcknowledgedMessage(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(kWireSeconds);
}
BENCHMARK(WireTimeOfAcknowledgedMessage)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
