/*
 * Turns the raw bytes of a MIDI source into System Exclusive events and sends them to the
 * connected ports. Opening the socket and changing its connections pass the present connection
 * state on to the endpoint base. One partly received message lives in pendingSysex from its 0xF0
 * until it is finished, interrupted, or the endpoint closes.
 */
#include "devices/pmidiinsocket.h"

#include "devices/psysexevent.h"

using namespace Kestrovan;

MetaClass PMidiInSocket::metaClass("PMidiInSocket", &PMidiInSocket::create, nullptr,
                                   &PMidiOutput::metaClass);

namespace {

constexpr const char* kSystemSubType = "system";

}  // namespace

PMidiInSocket::PMidiInSocket(CmObject* device, const char* name)
    : PMidiOutput(device, name, kSystemSubType), pendingSysex(nullptr) {
    setFlag(kSystem, true);
}

PMidiInSocket::PMidiInSocket(CmObject* device, const char16* name)
    : PMidiOutput(device, name, kSystemSubType), pendingSysex(nullptr) {
    setFlag(kSystem, true);
}

PMidiInSocket::PMidiInSocket(const PMidiInSocket& other)
    : PMidiOutput(other), PMidiSocketEndpoint(other), pendingSysex(nullptr) {}

PMidiInSocket::~PMidiInSocket() {
    dropPendingSysex();
}

FObject* PMidiInSocket::create() {
    return new PMidiInSocket;
}

PMidiInSocket* PMidiInSocket::clone() const {
    return new PMidiInSocket(*this);
}

bool PMidiInSocket::open() {
    openPort(isConnected());
    return true;
}

bool PMidiInSocket::close() {
    closePort();
    return true;
}

bool PMidiInSocket::addConnection(PPort* other) {
    // The port operation comes first, so that isConnected already counts the new connection;
    // removeConnection keeps the same order.
    bool added = PMidiOutput::addConnection(other);
    connectionAdded(isConnected());
    return added;
}

bool PMidiInSocket::removeConnection(PPort* other) {
    bool removed = PMidiOutput::removeConnection(other);
    connectionRemoved(isConnected());
    return removed;
}

bool PMidiInSocket::openEndpoint() {
    endpointOpen = 1;
    return true;
}

bool PMidiInSocket::closeEndpoint() {
    if (endpointOpen) {
        // A message cut off by closing must go, or bytes received after the next opening would be
        // appended to it.
        dropPendingSysex();
        endpointOpen = 0;
    }
    return true;
}

bool PMidiInSocket::connectThru(PPort*, int32, int32) {
    return false;
}

bool PMidiInSocket::disconnectThru(PPort*, int32, int32) {
    return false;
}

bool PMidiInSocket::queryFlag() {
    return false;
}

void PMidiInSocket::dropPendingSysex() {
    if (pendingSysex) {
        pendingSysex->dropReference();
        pendingSysex = nullptr;
    }
}

void PMidiInSocket::receiveSysexBytes(double time, const uint8* bytes, int32 count) {
    if (!bytes)
        return;
    // A message may be spread over several calls, since pendingSysex outlives each of them; it
    // keeps the time of the call that brought its 0xF0. F0 43 F8 10 F7 is sent as F0 43 10 F7. In
    // F0 43 90 3C F7 the 90 drops the message, and 3C and F7 then find none open and are ignored.
    for (int32 i = 0; i < count; i++) {
        uint8 byte = bytes[i];
        if (PMidiEvent::interruptsSysex(byte))
            dropPendingSysex();
        if (byte == 0xF0) {
            dropPendingSysex();
            pendingSysex = new PSysexEvent;
            pendingSysex->setStart(time);
            pendingSysex->appendSysexByte(byte);
        } else if (byte < 0x80) {
            if (pendingSysex)
                pendingSysex->appendSysexByte(byte);
        } else if (byte == 0xF7 && pendingSysex) {
            // The member is cleared before sending, so a receiver that closes this socket in
            // response cannot release the message while it is being sent.
            PSysexEvent* complete = pendingSysex;
            pendingSysex = nullptr;
            complete->appendSysexByte(byte);
            sendEvent(complete);
            // Gives up the reference held since the message was created.
            complete->dropReference();
        }
    }
}
