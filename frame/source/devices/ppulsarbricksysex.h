// The SysEx dialogue with the Pulsarbrick: every message the host sends,
// every reply it understands, the 7-bit packing of binary data and the
// decoding of the version reply. Every message is one complete System
// Exclusive message from 0xF0 to 0xF7 inclusive; the host's messages begin
// F0 7E 7F (universal non-real-time, all devices) and byte 3 is the command.
//
//   version request       F0 7E 7F 11 00 F7
//   reset                 F0 7E 7F 03 00 F7
//   start upload          F0 7E 7F 09 00 F7
//   software data         F0 7E 7F 04 n d... F7   (n raw bytes, 1-14, packed)
//   hardware data         F0 7E 7F 02 n d... F7
//   end of a part         F0 7E 7F 04|02 00 F7
//
//   acknowledgement       F0 7E x 7F F7           (exactly 5 bytes)
//   version reply         F0 7E x 21 n p... F7    (p... unpacks to >= 10 bytes)
//
// Replies are outside input: unpacking never writes past its output, and the
// reply buffer keeps 768 bytes, dropping what unpacks beyond them.
#pragma once

#include "base/ftypes.h"
#include "devices/ppulsarbrickfirmware.h"

class PEvent;

namespace Kestrovan {

// The raw bytes in groups of 7 (the last may be shorter): each group's bytes
// with bit 7 cleared, then one byte collecting their bit 7s, the group's first
// byte's in the highest used bit and its last byte's in bit 0. Answers the
// number of bytes written; 0 when a pointer is null, the count is below 1 or
// the output's capacity is below sevenBitPackedSize(count).
int32 packSevenBit(const uint8* raw, int32 count, uint8* output, int32 capacity);
// The inverse: the packed bytes in groups of 8 (the last may be shorter; a
// last group of one byte yields nothing). Writes at most capacity bytes and
// drops the rest; answers the number written, 0 when a pointer is null or the
// count or capacity is below 1.
int32 unpackSevenBit(const uint8* packed, int32 count, uint8* output, int32 capacity);
// What count raw bytes pack to: one collecting byte per group of 7.
int32 sevenBitPackedSize(int32 count);

// A message for the device, built into its own bytes.
class PPulsarbrickMessage {
public:
    static constexpr uint8 kSysexStart = 0xF0;
    static constexpr uint8 kSysexEnd = 0xF7;
    // Universal non-real-time SysEx, sent to all devices.
    static constexpr uint8 kNonRealTime = 0x7E;
    static constexpr uint8 kAllDevices = 0x7F;

    enum Command : uint8 {
        kHardwareData = 0x02,
        kReset = 0x03,
        kSoftwareData = 0x04,
        kStartUpload = 0x09,
        kVersionRequest = 0x11
    };

    // F0 7E 7F code 00 F7.
    static constexpr int32 kCommandSize = 6;
    // The raw image bytes of one data message, and the message's length
    // when full: 5 + 16 + 1.
    static constexpr int32 kMaxDataBytes = 14;
    static constexpr int32 kDataMessageSize = 22;
    // The count byte is a data byte: at most 127 raw bytes in any packed
    // message.
    static constexpr int32 kMaxPackedCount = 127;
    static constexpr int32 kCapacity = 6 + 127 + (127 + 6) / 7;

    // Empty: no bytes.
    PPulsarbrickMessage() = default;

    // The command form: F0 7E 7F code 00 F7.
    static PPulsarbrickMessage command(uint8 code);
    // F0 7E 7F code count, the count raw bytes packed, F7; count is the raw
    // byte count. A count of 0 is the command form. Empty for a count outside
    // 0-127, a command that is no data byte, or no bytes with a count.
    static PPulsarbrickMessage packed(uint8 code, const uint8* raw, int32 count);

    static PPulsarbrickMessage versionRequest() { return command(kVersionRequest); }
    static PPulsarbrickMessage reset() { return command(kReset); }
    static PPulsarbrickMessage startUpload() { return command(kStartUpload); }
    // The data and end messages of a part (PPulsarbrickFirmware::kSoftwarePart
    // or kHardwarePart).
    static PPulsarbrickMessage data(int32 part, const uint8* raw, int32 count) {
        return packed(partCode(part), raw, count);
    }
    static PPulsarbrickMessage endOfPart(int32 part) { return command(partCode(part)); }
    // 0x04 for the software part, 0x02 for any other.
    static uint8 partCode(int32 part);

    const uint8* getBytes() const { return bytes; }
    int32 getLength() const { return length; }
    bool isEmpty() const { return length == 0; }

private:
    uint8 bytes[kCapacity] = {};
    int32 length = 0;
};

// What the device's version reply tells, in the record form of the firmware
// file.
struct PPulsarbrickDeviceVersions {
    // Payload byte 0: kept, never shown.
    uint8 first = 0;
    // Payload byte 1: the hardware version, one number.
    uint8 hardware = 0;
    // Payload bytes 2-5 and 6-9: major, minor, year and month, BCD day.
    PPulsarbrickVersion core;
    PPulsarbrickVersion software;

    // From a payload of at least 10 bytes.
    static PPulsarbrickDeviceVersions fromPayload(const uint8* payload);
};

// Classifies the events that reach the host's input and unpacks the version
// reply into a buffer of its own.
class PPulsarbrickReply {
public:
    enum Kind : int32 { kIgnored = 0, kAcknowledgement = 1, kVersionReply = 2 };

    static constexpr uint8 kAcknowledgementCode = 0x7F;
    static constexpr uint8 kVersionReplyCode = 0x21;
    static constexpr int32 kAcknowledgementSize = 5;
    // The shortest event looked at.
    static constexpr int32 kMinimumSize = 5;
    // The version reply's payload, unpacked: at least 10 bytes are needed,
    // at most kBufferSize are kept.
    static constexpr int32 kVersionPayloadSize = 10;
    static constexpr int32 kBufferSize = 768;

    PPulsarbrickReply() = default;

    // One event: its status byte and its bytes (from the 0xF0 on, length
    // bytes). A SysEx event (status 0xF0, bytes present, at least 5 of them)
    // whose byte 1 is 0x7E is an acknowledgement when byte 3 is 0x7F and
    // there are exactly 5 bytes; a version reply when byte 3 is 0x21, there
    // are more bytes than byte 4 says and more than 5, and the bytes between
    // byte 4 and the last unpack to at least 10. Anything else is ignored.
    // The payload is replaced only by a version reply.
    Kind decode(uint8 status, const uint8* data, int64 length);
    // An event that reached the input: a SysEx event is decoded as above,
    // any other event (or none) is ignored.
    Kind decode(const ::PEvent* event);

    // The unpacked payload of the last version reply.
    const uint8* getPayload() const { return payload; }
    int32 getPayloadSize() const { return payloadSize; }
    PPulsarbrickDeviceVersions getVersions() const;

private:
    uint8 payload[kBufferSize] = {};
    int32 payloadSize = 0;
};

}  // namespace Kestrovan
