/*
 * Carries MIDI events from a port to the code that uses them, and turns a reset request into such
 * events. Delivery goes through the virtual receiveEvent: the plain input calls its receiver
 * inside that call, while the decoupled one only queues, and its "Idle" handler calls the receiver
 * later. The queue holds one reference per event, taken on arrival and dropped after delivery or
 * in the destructor. Messages a port does not answer itself go on to its device.
 */
#include "devices/pmidiport.h"

#include "base/tarray.h"
#include "components/fmessage.h"
#include "devices/pmidievent.h"
#include "gui/core/ucontroller.h"

using namespace Kestrovan;

MetaClass PMidiInput::metaClass("PMidiInput", &PMidiInput::create, nullptr,
                                &PMultiInput::metaClass);
MetaClass PMidiOutput::metaClass("PMidiOutput", &PMidiOutput::create, nullptr,
                                 &PMultiOutput::metaClass);

namespace {

constexpr const char* kMidiType = "midi";

// The events of "Reset MIDI", per channel.
struct ResetRow {
    // The status without a channel; resetMidi sets the channel on each event.
    uint8 status;
    uint8 data1;
    uint8 data2;
};

// Pitch bend has its low seven bits first: 0x40 * 128 + 0 = 8192, the middle of 0 to 16383.
// Channel pressure uses data1 alone. The reduced reset picks rows by data1 only, so a new row with
// 0x79 or 0x7B there would be sent in that mode too.
constexpr ResetRow kResetRows[] = {
    {0xB0, 0x01, 0x00},  // modulation to 0
    {0xB0, 0x02, 0x00},  // breath to 0
    {0xB0, 0x40, 0x00},  // sustain to 0
    {0xB0, 0x79, 0x00},  // reset all controllers
    {0xB0, 0x7B, 0x00},  // all notes off
    {0xD0, 0x00, 0x7F},  // channel pressure 0
    {0xE0, 0x00, 0x40},  // pitch bend to the centre
};

// The device's message handler when the port has a device, else CmObject's.
int32 passOn(CmObject* device, CmObject& port, FMessage& message) {
    // The qualified call bypasses the port's own override, which would come back here and recurse
    // without end.
    return device ? device->handleMessage(message) : port.CmObject::handleMessage(message);
}

}  // namespace

// --- PMidiInput -----------------------------------------------------------------

PMidiInput::PMidiInput()
    : PMidiInput(nullptr, static_cast<const char*>(nullptr), nullptr, nullptr, 0) {}

// The sub-type is kept as a pointer, not copied, so its text must outlive the port and its clones.
PMidiInput::PMidiInput(CmObject* device, const char* name, const char* subType,
                       IMidiEventReceiver* receiver, int32 cookie)
    : PMultiInput(device, name), receiver(receiver), cookie(cookie), subType(subType) {
    assignIndex();
}

PMidiInput::PMidiInput(CmObject* device, const char16* name, const char* subType,
                       IMidiEventReceiver* receiver, int32 cookie)
    : PMultiInput(device, name), receiver(receiver), cookie(cookie), subType(subType) {
    assignIndex();
}

// The copy reports to the same receiver with the same cookie.
PMidiInput::PMidiInput(const PMidiInput& other)
    : PMultiInput(other), receiver(other.receiver), cookie(other.cookie), subType(other.subType) {}

PMidiInput::~PMidiInput() = default;

PMidiInput* PMidiInput::clone() const {
    return new PMidiInput(*this);
}

FObject* PMidiInput::create() {
    return new PMidiInput;
}

const char* PMidiInput::getType() const {
    return kMidiType;
}

const char* PMidiInput::getSubType() const {
    return subType;
}

int32 PMidiInput::receiveEvent(PEvent* event) {
    if (!receiver)
        return kNotTaken;
    return receiver->receiveMidiEvent(cookie, event) == 1 ? kTakenAndStop : kTaken;
}

int32 PMidiInput::handleMessage(FMessage& message) {
    if (message.isMessage("Reset MIDI")) {
        resetMidi(message);
        return 1;
    }
    return passOn(device, *this, message);
}

void PMidiInput::resetMidi(FMessage& message) {
    // The message counts channels from 1, the events from 0: 10 gives first = last = 9. Any value
    // outside 1 to 16 leaves the range at 0 to 15, so a full reset makes 7 * 16 = 112 events and a
    // reduced one 2 * 16 = 32.
    int64 channel = message.getInt("Channel");
    bool reduced = message.getInt("Reduced") != 0;
    int32 first = 0;
    int32 last = 15;
    if (channel >= 1 && channel <= 16)
        first = last = static_cast<int32>(channel) - 1;
    for (int32 c = first; c <= last; c++) {
        for (const ResetRow& row : kResetRows) {
            if (reduced && row.data1 != 0x79 && row.data1 != 0x7B)
                continue;
            auto* event = new PMidiEvent(row.status, row.data1, row.data2);
            // A start below zero marks the event as untimed, so an output socket sends it at once,
            // and its All Notes Off row also clears that socket's queue.
            event->setStart(-1.0);
            event->addFlags(PEvent::kNoZeroLengthOff);
            event->setChannel(static_cast<uint8>(c));
            event->addFlags(PEvent::kMidiReset);
            // A virtual call, so a derived input handles the reset in its own way. The answer is
            // ignored: kTakenAndStop does not end the reset.
            receiveEvent(event);
            // Gives up the reference from new; whoever keeps the event must have added one, as
            // PDecoupledMidiInput does.
            event->dropReference();
        }
    }
}

// --- PMidiOutput ----------------------------------------------------------------

PMidiOutput::PMidiOutput() : PMidiOutput(nullptr, static_cast<const char*>(nullptr), nullptr) {}

PMidiOutput::PMidiOutput(CmObject* device, const char* name, const char* subType)
    : PMultiOutput(device, name), subType(subType) {
    assignIndex();
}

PMidiOutput::PMidiOutput(CmObject* device, const char16* name, const char* subType)
    : PMultiOutput(device, name), subType(subType) {
    assignIndex();
}

PMidiOutput::PMidiOutput(const PMidiOutput& other) : PMultiOutput(other), subType(other.subType) {}

PMidiOutput::~PMidiOutput() = default;

PMidiOutput* PMidiOutput::clone() const {
    return new PMidiOutput(*this);
}

FObject* PMidiOutput::create() {
    return new PMidiOutput;
}

int32 PMidiOutput::handleMessage(FMessage& message) {
    return passOn(device, *this, message);
}

const char* PMidiOutput::getType() const {
    return kMidiType;
}

const char* PMidiOutput::getSubType() const {
    return subType;
}

// --- PDecoupledMidiInput --------------------------------------------------------

PDecoupledMidiInput::PDecoupledMidiInput(CmObject* device, const char* name,
                                         IMidiEventReceiver* receiver, int32 cookie)
    : PMidiInput(device, name, "proxy", receiver, cookie), idleReceiver(false) {
    // Without a controller the port is not registered; the flag records this so that the
    // destructor removes only what was added here.
    if (UController* controller = UController::peekInstance()) {
        controller->addIdleReceiver(this);
        idleReceiver = true;
    }
}

PDecoupledMidiInput::PDecoupledMidiInput(const PDecoupledMidiInput& other)
    : PMidiInput(other), idleReceiver(false) {}

PDecoupledMidiInput::~PDecoupledMidiInput() {
    if (idleReceiver) {
        // Asked for again, since the controller may be gone by now.
        if (UController* controller = UController::peekInstance())
            controller->removeIdleReceiver(this);
    }
    while (PEvent* event = queue.removeFirst()) event->dropReference();
}

PDecoupledMidiInput* PDecoupledMidiInput::clone() const {
    return new PDecoupledMidiInput(*this);
}

int32 PDecoupledMidiInput::receiveEvent(PEvent* event) {
    if (!receiver || !event)
        return kNotTaken;
    // Taken before the event is queued: once it is in the queue, an "Idle" pass on another thread
    // may deliver it and drop the reference.
    event->addReference();
    queue.append(event);
    return kTaken;
}

int32 PDecoupledMidiInput::handleMessage(FMessage& message) {
    if (!message.isMessage("Idle"))
        return PMidiInput::handleMessage(message);
    if (queue.isEmpty())
        return 1;
    // What is queued now; events arriving meanwhile wait for the next pass.
    TArray<PEvent*> events(20, 20);
    {
        // The guard covers only the move into the array. The receiver runs after its release, so a
        // slow receiver does not hold up senders.
        FGuard guard(queue.getLock());
        while (PEvent* event = queue.removeFirst()) events.add(event);
    }
    for (int32 i = 0; i < events.getCount(); i++) {
        PEvent* event = *events.at(i);
        // The answer is not used, because the sender was told kTaken when the event was queued.
        receiver->receiveMidiEvent(cookie, event);
        event->dropReference();
    }
    return 1;
}
