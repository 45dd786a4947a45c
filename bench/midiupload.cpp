// The host's cost of one acknowledged data message of an upload, the
// loader's own work included: the loader's request (draining what earlier
// replies left, stamping the request, packing 14 image bytes into a 22-byte
// SysEx message and sending it through its output port, the out-socket and
// the writer to the MIDI services), a device on virtual endpoints of the
// in-process services answering each message at once with an
// acknowledgement, the answer coming back through the reader and the
// in-socket to the loader's input port, where the loader decodes it and
// signals the semaphore its wait is on, and then the status text of the
// bytes done that the uploader window shows. The time from the request to
// the status text is the host's share of the dialogue
// ("AcknowledgedDataMessage"); "MidiStackOnlyDataMessage" times the MIDI
// stack alone (a plain output port and a receiver that only signals), for
// comparison.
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
#include "base/updatehandler.h"
#include "coremidi/miditestcontrol.h"
#include "devices/pmidiport.h"
#include "devices/posxmidi.h"
#include "devices/pportregistry.h"
#include "devices/ppulsarbrickloader.h"
#include "devices/ppulsarbricksysex.h"
#include "devices/psysexevent.h"
#include "gui/values/uvalue.h"
#include "gui/values/uvaluecontainer.h"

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

// Counts the status texts the loader sets (as the uploader window would see
// them).
class StatusWatcher : public CmObject {
public:
    void objectUpdated(CmObject*, int32 message) override {
        if (message == UValue::kChanged)
            changes++;
    }
    int64 changes = 0;
};

void AcknowledgedDataMessage(benchmark::State& state) {
    MIDITestSelectServer(kMIDITestServerInProcess);
    UpdateHandler::instance(true);
    PPortRegistry registry;
    AcknowledgingDevice device;
    auto* midi = new POSXMidi;
    if (!midi->connectPorts()) {
        state.SkipWithError("no MIDI client");
        midi->dropReference();
        return;
    }
    auto* loader = new PPulsarbrickLoader;
    UValue* status = loader->getValues()->getValueByTag(PPulsarbrickLoader::kStatusTag);
    StatusWatcher watcher;
    status->setImmediateNotification(true);
    status->attachDependent(&watcher);
    PPort* outSocket = midi->findInputPort(device.socketName(device.destination).c_str());
    PPort* inSocket = midi->findOutputPort(device.socketName(device.source).c_str());
    PPort* loaderOutput = loader->getOutputPort(0, nullptr);
    PPort* loaderInput = loader->getInputPort(0, nullptr);
    if (!outSocket || !inSocket || !loaderOutput || !loaderInput ||
        !loaderOutput->connect(outSocket) || !inSocket->connect(loaderInput)) {
        state.SkipWithError("the device's sockets are missing");
    } else {
        uint8 image[PPulsarbrickMessage::kMaxDataBytes];
        for (int i = 0; i < PPulsarbrickMessage::kMaxDataBytes; i++) image[i] = uint8(i * 37);
        const uint8 code = PPulsarbrickMessage::partCode(0);
        int32 done = 0;
        double total = 0.0;
        for (auto _ : state) {
            const auto begin = std::chrono::steady_clock::now();
            done += PPulsarbrickMessage::kMaxDataBytes;
            if (!loader->sendDataMessage(code, image, PPulsarbrickMessage::kMaxDataBytes, done)) {
                state.SkipWithError("no acknowledgement");
                break;
            }
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            state.SetIterationTime(seconds);
            total += seconds;
        }
        if (state.iterations() > 0) {
            state.counters["wire_percent"] =
                100.0 * total / static_cast<double>(state.iterations()) / kWireSeconds;
            if (watcher.changes < state.iterations())
                state.SkipWithError("the status text did not follow every message");
        }
    }
    status->detachDependent(&watcher);
    if (loaderOutput)
        loaderOutput->disconnectAll();
    if (loaderInput)
        loaderInput->disconnectAll();
    loader->dropReference();
    midi->disconnectPorts();
    midi->dropReference();
}
BENCHMARK(AcknowledgedDataMessage)->UseManualTime()->Unit(benchmark::kMicrosecond);

void MidiStackOnlyDataMessage(benchmark::State& state) {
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
BENCHMARK(MidiStackOnlyDataMessage)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The time one acknowledged message takes on the wire.
void WireTimeOfAcknowledgedMessage(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(kWireSeconds);
}
BENCHMARK(WireTimeOfAcknowledgedMessage)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
