/*
 * Plays a MIDI device that receives SysEx and answers after a delay. Messages come in through the
 * port input or the virtual destination and meet in receive(), which logs them, builds the answer
 * with any fault applied and queues it by due time. The answering thread, started by the
 * constructor, takes the queue in time order and hands each answer to the packet sink, the virtual
 * source or the output port. One non-recursive mutex guards the queue, log, counters and settings;
 * it is released before a callback runs or an answer is handed on, so that those may call back
 * into this object.
 */
#include "support/simulatedpulsarbrick.h"

#include <algorithm>
#include <new>

#include "coreaudio/hosttime.h"
#include "corefoundation/cfstring.h"
#include "devices/pdevice.h"
#include "devices/ppulsarbricksysex.h"
#include "devices/psysexevent.h"
#include "mach/platformclock.h"

using namespace Kestrovan;

namespace KestrovanTest {

// The simulated device's input: hands every SysEx message to the device.
class SimulatedPulsarbrick::Input : public PMultiInput {
public:
    explicit Input(SimulatedPulsarbrick* owner)
        : PMultiInput(nullptr, "Simulated In"), owner(owner) {}

    // Runs on the sender's thread. An event that is not SysEx is left as not taken; a SysEx event
    // without data is taken but goes no further.
    int32 receiveEvent(PEvent* event) override {
        if (!event || !event->isOfClass(PSysexEvent::kClassName, true))
            return kNotTaken;
        // Thrown before receive(), so the refused message is neither logged nor counted towards
        // the fault positions.
        if (owner->allocationFailing())
            throw std::bad_alloc();
        auto* sysex = static_cast<PSysexEvent*>(event);
        const uint8* data = sysex->getSysexData();
        if (data)
            owner->receive(MidiBytes(data, data + sysex->getSysexLength()));
        return kTaken;
    }

private:
    SimulatedPulsarbrick* owner;
};

// The simulated device's output: may hand a port a last version reply as it
// is disconnected from it.
class SimulatedPulsarbrick::Output : public PMultiOutput {
public:
    explicit Output(SimulatedPulsarbrick* owner)
        : PMultiOutput(nullptr, "Simulated Out"), owner(owner) {}

protected:
    // The reply goes straight to the other port on the disconnecting thread, before the base class
    // removes the connection. It bypasses the queue, so it has no wire delay and answersSent()
    // does not count it.
    bool removeConnection(PPort* other) override {
        if (other && owner->partingReplyWanted()) {
            MidiBytes reply = versionReply(owner->currentVersions());
            auto* event = new PSysexEvent(reply.data(), static_cast<int32>(reply.size()));
            other->receiveEvent(event);
            event->dropReference();
        }
        return PMultiOutput::removeConnection(other);
    }

private:
    SimulatedPulsarbrick* owner;
};

// The thread starts while the constructor is still running. Members are initialised in declaration
// order, so the lock, queue and condition must stay declared before the thread; the endpoints
// declared after it are read only once an answer is delivered.
SimulatedPulsarbrick::SimulatedPulsarbrick()
    : input(new Input(this)), output(new Output(this)), answering([this] { answerLoop(); }) {}

// The thread must be joined before the ports are dropped, because deliver() may still be sending
// through the output. The flag is set under the lock and the signal cuts short a wait that could
// otherwise last forever.
SimulatedPulsarbrick::~SimulatedPulsarbrick() {
    {
        std::lock_guard<std::mutex> guard(lock);
        ending = true;
    }
    wake.signal();
    answering.join();
    unpublish();
    detach();
    input->dropReference();
    output->dropReference();
}

// The target must not be null. Detaching first keeps the simulation tied to one device at a time;
// a port the device lacks is skipped.
void SimulatedPulsarbrick::attach(PDevice* target) {
    detach();
    device = target;
    if (PPort* out = device->getOutputPort(0, nullptr))
        out->connect(input);
    if (PPort* in = device->getInputPort(0, nullptr))
        output->connect(in);
}

void SimulatedPulsarbrick::detach() {
    input->disconnectAll();
    output->disconnectAll();
    device = nullptr;
}

// A fault set for one position wins over the one set with 0. After faultAt(0, kSilent) and
// faultAt(3, kNoFault) only the third message is acknowledged. Positions count from construction
// and never restart, so one already passed has no effect.
void SimulatedPulsarbrick::faultAt(int k, Fault fault) {
    std::lock_guard<std::mutex> guard(lock);
    if (k == 0)
        everyFault = fault;
    else
        faults[k] = fault;
}

void SimulatedPulsarbrick::versionFault(Fault fault) {
    std::lock_guard<std::mutex> guard(lock);
    versionFaultKind = fault;
}

void SimulatedPulsarbrick::setVersions(const Versions& newVersions) {
    std::lock_guard<std::mutex> guard(lock);
    versions = newVersions;
}

void SimulatedPulsarbrick::setLateDelay(int milliseconds) {
    std::lock_guard<std::mutex> guard(lock);
    lateDelay = milliseconds;
}

void SimulatedPulsarbrick::setRepeatDelay(int milliseconds) {
    std::lock_guard<std::mutex> guard(lock);
    repeatDelay = milliseconds;
}

// Until this is called a repeated reply's copy uses the versions current when the request arrives;
// afterwards setVersions() no longer affects the copy.
void SimulatedPulsarbrick::setRepeatVersions(const Versions& newVersions) {
    std::lock_guard<std::mutex> guard(lock);
    repeatVersions = newVersions;
    repeatVersionsSet = true;
}

void SimulatedPulsarbrick::replyWhenDisconnected(bool on) {
    std::lock_guard<std::mutex> guard(lock);
    partingReply = on;
}

void SimulatedPulsarbrick::failAllocation(bool on) {
    std::lock_guard<std::mutex> guard(lock);
    allocationFails = on;
}

bool SimulatedPulsarbrick::partingReplyWanted() const {
    std::lock_guard<std::mutex> guard(lock);
    return partingReply;
}

bool SimulatedPulsarbrick::allocationFailing() const {
    std::lock_guard<std::mutex> guard(lock);
    return allocationFails;
}

SimulatedPulsarbrick::Versions SimulatedPulsarbrick::currentVersions() const {
    std::lock_guard<std::mutex> guard(lock);
    return versions;
}

// The sink is looked up at delivery, so a change also applies to answers already queued.
void SimulatedPulsarbrick::setPacketSink(std::function<void(const MidiBytes&)> newSink) {
    std::lock_guard<std::mutex> guard(lock);
    sink = std::move(newSink);
}

void SimulatedPulsarbrick::setObserver(std::function<void(const MidiBytes&)> newObserver) {
    std::lock_guard<std::mutex> guard(lock);
    observer = std::move(newObserver);
}

// Returns a copy, so a test can walk through it while further messages arrive.
std::vector<MidiBytes> SimulatedPulsarbrick::received() const {
    std::lock_guard<std::mutex> guard(lock);
    return log;
}

int SimulatedPulsarbrick::acknowledgementsDue() const {
    std::lock_guard<std::mutex> guard(lock);
    return due;
}

int SimulatedPulsarbrick::answersSent() const {
    std::lock_guard<std::mutex> guard(lock);
    return sent;
}

MidiBytes SimulatedPulsarbrick::acknowledgement(uint8_t deviceID) {
    return {0xF0, 0x7E, deviceID, 0x7F, 0xF7};
}

// The ten raw bytes are packed in the order first, hardware, core, software. The device ID is then
// written over byte 2 of the finished message.
MidiBytes SimulatedPulsarbrick::versionReply(const Versions& versions, uint8_t deviceID) {
    uint8 raw[10] = {versions.first,       versions.hardware,    versions.core[0],
                     versions.core[1],     versions.core[2],     versions.core[3],
                     versions.software[0], versions.software[1], versions.software[2],
                     versions.software[3]};
    PPulsarbrickMessage packed = PPulsarbrickMessage::packed(0x21, raw, 10);
    MidiBytes reply(packed.getBytes(), packed.getBytes() + packed.getLength());
    reply[2] = deviceID;
    return reply;
}

// Everything is decided under the lock, but the observer and schedule() come after it is released:
// schedule() takes the same mutex and would deadlock.
void SimulatedPulsarbrick::receive(const MidiBytes& message) {
    std::function<void(const MidiBytes&)> watcher;
    Answer answer;
    Answer copy;
    uint64_t delay = 0;
    uint64_t copyDelay = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        log.push_back(message);
        watcher = observer;
        // The size check also covers the read of byte 3 below. A message turned away here is
        // already in the log.
        if (message.size() < 6 || message[0] != 0xF0 || message[1] != 0x7E)
            return;
        uint8_t command = message[3];
        if (command == PPulsarbrickMessage::kSoftwareData ||
            command == PPulsarbrickMessage::kHardwareData) {
            // Counted even when the answer will be silent, so later fault positions do not shift.
            ++due;
            auto found = faults.find(due);
            Fault fault = found != faults.end() ? found->second : everyFault;
            answer = shaped(acknowledgement(), fault, false);
            delay = fault == kLate ? uint64_t(lateDelay) : 0;
            if (fault == kRepeated)
                copy = answer;
            // The answer itself is empty for this fault, so only the stray copy is queued, at the
            // repeat delay.
            if (fault == kStandIn)
                copy = {{acknowledgement()}};
        } else if (command == PPulsarbrickMessage::kVersionRequest) {
            answer = shaped(versionReply(versions), versionFaultKind, true);
            delay = versionFaultKind == kLate ? uint64_t(lateDelay) : 0;
            if (versionFaultKind == kRepeated)
                copy = {{versionReply(repeatVersionsSet ? repeatVersions : versions)}};
        }
        // The message and the answer on the wire: 320 us a byte.
        size_t bytes = message.size();
        for (const MidiBytes& packet : answer.packets) bytes += packet.size();
        const uint64_t wire = uint64_t(bytes) * 320u;
        // The settings are milliseconds, the result microseconds. A 100-byte data message with its
        // 5-byte acknowledgement takes 105 * 320 = 33600 us; with a late delay of 6000 the answer
        // is due after 6033600 us.
        delay = delay * 1000u + wire;
        copyDelay = uint64_t(repeatDelay) * 1000u + wire;
    }
    // The answer is already shaped here, so a fault the observer sets applies from the next
    // message on.
    if (watcher)
        watcher(message);
    if (!answer.packets.empty())
        schedule(std::move(answer), delay);
    if (!copy.packets.empty())
        schedule(std::move(copy), copyDelay);
}

// Called with the lock held, so it must not take it. The version flag matters only where an
// acknowledgement and a version reply need different damage.
SimulatedPulsarbrick::Answer SimulatedPulsarbrick::shaped(MidiBytes answer, Fault fault,
                                                          bool version) const {
    switch (fault) {
        case kSilent:
        case kStandIn:
            return {};
        // Built in a second vector because inserting a vector's own range into itself is not
        // allowed.
        case kDuplicateInPacket: {
            MidiBytes twice = answer;
            twice.insert(twice.end(), answer.begin(), answer.end());
            return {{twice}};
        }
        case kDuplicateInList:
            return {{answer, answer}, true};
        case kDuplicateApart:
            return {{answer, answer}};
        case kMalformed:
            answer[3] = 0x7E;
            break;
        // An acknowledgement has no count to falsify, so it gains a data byte before the end: F0
        // 7E 00 7F 00 F7.
        case kBadLength:
            if (version)
                answer[4] = 0x7F;
            else
                answer.insert(answer.end() - 1, 0x00);
            break;
        case kShortPayload:
            if (version) {
                // Eight raw bytes: unpacks to fewer than the ten needed.
                uint8 raw[8] = {};
                PPulsarbrickMessage packed = PPulsarbrickMessage::packed(0x21, raw, 8);
                answer.assign(packed.getBytes(), packed.getBytes() + packed.getLength());
            } else {
                // Leaves F0 7E 00 F7.
                answer.erase(answer.begin() + 3);
            }
            break;
        case kOtherDeviceID:
            answer[2] = 0x05;
            break;
        case kForeignID:
            answer[1] = 0x7D;
            break;
        // An odd length puts the extra byte in the second piece: F0 7E, then 00 7F F7.
        case kSplit: {
            size_t half = answer.size() / 2;
            return {{MidiBytes(answer.begin(), answer.begin() + half),
                     MidiBytes(answer.begin() + half, answer.end())}};
        }
        case kRealtimeInside:
            answer.insert(answer.begin() + 3, 0xF8);
            break;
        // No fault, late and repeated leave the bytes alone; receive() handles their timing and
        // copies.
        default:
            break;
    }
    return {{answer}};
}

// Microseconds become the clock's nanoseconds. Answers due at the same instant keep their queueing
// order, and the signal makes the thread work out its wait again, since the new answer may be the
// earliest.
void SimulatedPulsarbrick::schedule(Answer answer, uint64_t delay) {
    {
        std::lock_guard<std::mutex> guard(lock);
        uint64_t when = PlatformClock::now() + delay * 1000u;
        pending.emplace(when, std::move(answer));
    }
    wake.signal();
}

// Each pass takes at most the earliest due answer. The ending flag is checked first, so whatever
// is still queued at the end is dropped.
void SimulatedPulsarbrick::answerLoop() {
    for (;;) {
        Answer answer;
        uint64_t due = 0;
        uint32 wait = FCondition::kWaitForever;
        {
            std::lock_guard<std::mutex> guard(lock);
            if (ending)
                return;
            if (!pending.empty()) {
                uint64_t now = PlatformClock::now();
                auto first = pending.begin();
                if (first->first <= now) {
                    due = first->first;
                    answer = std::move(first->second);
                    pending.erase(first);
                } else {
                    // Rounded up to whole milliseconds: 2.5 ms left waits 3, and 0.4 ms waits 1
                    // instead of spinning on 0.
                    wait = static_cast<uint32>((first->first - now) / 1000000u + 1);
                }
            }
        }
        // No packets means nothing was due. This relies on receive() never queueing an empty
        // answer. After any wake-up the queue is looked at afresh.
        if (answer.packets.empty()) {
            wake.waitTimeout(wait);
            continue;
        }
        deliver(answer, due);
        // Counted once per answer, not per packet, and only after it has been handed on.
        std::lock_guard<std::mutex> guard(lock);
        ++sent;
    }
}

// The sink takes precedence over the virtual source, and the source over the port.
void SimulatedPulsarbrick::deliver(const Answer& answer, uint64_t due) {
    std::function<void(const MidiBytes&)> to;
    MIDIEndpointRef from = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        to = sink;
        from = virtualSource;
    }
    if (to) {
        for (const MidiBytes& packet : answer.packets) to(packet);
        return;
    }
    if (from) {
        // Packet lists of the services: each packet in a list of its own, or
        // all in one.
        // Every packet of an answer is stamped with the time the answer
        // left the device, as an interface stamps what it receives: the time
        // it was due, however late this thread came to send it.
        const MIDITimeStamp sent = AudioConvertNanosToHostTime(due);
        Byte buffer[1024] = {};
        auto* list = reinterpret_cast<MIDIPacketList*>(buffer);
        MIDIPacket* current = MIDIPacketListInit(list);
        for (const MidiBytes& packet : answer.packets) {
            current =
                MIDIPacketListAdd(list, sizeof buffer, current, sent, packet.size(), packet.data());
            // The add returns null when the packet does not fit in the buffer; the rest of the
            // answer is then given up.
            if (!current)
                return;
            if (!answer.oneList) {
                MIDIReceived(from, list);
                current = MIDIPacketListInit(list);
            }
        }
        if (answer.oneList)
            MIDIReceived(from, list);
        return;
    }
    // Straight to the connected port: an event for each message of a packet
    // (a piece of a message stays a piece).
    for (const MidiBytes& packet : answer.packets) {
        // Cuts after each F7. Two acknowledgements in one ten-byte packet become events of bytes 0
        // to 4 and 5 to 9; a piece with no F7 runs to the packet's end.
        for (size_t at = 0; at < packet.size();) {
            size_t end = at;
            while (end < packet.size() && packet[end] != 0xF7) end++;
            end = std::min(end + 1, packet.size());
            auto* event = new PSysexEvent(packet.data() + at, static_cast<int32>(end - at));
            output->sendEvent(event);
            event->dropReference();
            at = end;
        }
    }
}

// --- On the MIDI services ------------------------------------------------------

bool SimulatedPulsarbrick::publish(const char* name) {
    // Disposes the client of an earlier call, whose reference would be overwritten below.
    unpublish();
    CFStringRef text = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
    MIDIEndpointRef source = 0;
    MIDIEndpointRef destination = 0;
    bool made = MIDIClientCreate(text, nullptr, nullptr, &client) == noErr &&
                MIDIDestinationCreate(client, text, &SimulatedPulsarbrick::readDestination, this,
                                      &destination) == noErr &&
                MIDISourceCreate(client, text, &source) == noErr;
    if (text)
        CFRelease(text);
    {
        // Stored under the lock because the answering thread reads the source in deliver().
        std::lock_guard<std::mutex> guard(lock);
        virtualSource = source;
        virtualDestination = destination;
    }
    if (!made)
        unpublish();
    return made;
}

void SimulatedPulsarbrick::unpublish() {
    // Disposing the client disposes its endpoints too. This happens before the lock is taken,
    // because a read procedure still running needs it in receive(). With no client the call
    // changes nothing, so it may be repeated.
    if (client)
        MIDIClientDispose(client);
    client = 0;
    std::lock_guard<std::mutex> guard(lock);
    virtualSource = virtualDestination = 0;
}

SInt32 SimulatedPulsarbrick::uniqueIDOf(MIDIEndpointRef endpoint) {
    SInt32 id = 0;
    if (MIDIObjectGetIntegerProperty(endpoint, kMIDIPropertyUniqueID, &id) != noErr)
        return 0;
    return id;
}

void SimulatedPulsarbrick::readDestination(const MIDIPacketList* list, void* self, void*) {
    auto* device = static_cast<SimulatedPulsarbrick*>(self);
    const MIDIPacket* packet = &list->packet[0];
    for (UInt32 n = 0; n < list->numPackets; n++) {
        // Stepping only before the second and later packets keeps it from reading past the last
        // one.
        if (n > 0)
            packet = MIDIPacketNext(packet);
        device->assemble(packet->data, MIDIPacketLength(packet));
    }
}

// The partial message is kept between calls, so packets F0 7E 00 and 7F F8 F7 give one message, F0
// 7E 00 7F F7. Status bytes other than F0 and F7 are skipped without ending it, and data bytes
// outside a message are dropped.
void SimulatedPulsarbrick::assemble(const uint8_t* bytes, int count) {
    for (int i = 0; i < count; i++) {
        const uint8_t byte = bytes[i];
        if (byte == 0xF0) {
            // A new start discards a message that never reached its F7.
            assembling.assign(1, byte);
            inSysex = true;
        } else if (byte < 0x80) {
            if (inSysex)
                assembling.push_back(byte);
        } else if (byte == 0xF7 && inSysex) {
            assembling.push_back(byte);
            inSysex = false;
            receive(assembling);
        }
    }
}

}  // namespace KestrovanTest
