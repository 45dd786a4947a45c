/*
 * Builds the host's SysEx messages and classifies the device's answers. Outgoing raw bytes pass
 * through packSevenBit, because a byte with bit 7 set cannot stand inside a SysEx message; a
 * version reply takes the reverse path through unpackSevenBit into the reply's payload, from which
 * getVersions fills the version records. Packing and unpacking must keep the same group size and
 * bit order. Decode a version reply before calling getVersions, which otherwise answers default
 * versions.
 */
#include "devices/ppulsarbricksysex.h"

#include <algorithm>
#include <cstring>

#include "devices/psysexevent.h"

namespace Kestrovan {

namespace {

constexpr int32 kPackGroup = 7;
constexpr int32 kUnpackGroup = 8;
constexpr uint8 kLowBits = 0x7F;
constexpr uint8 kHighBit = 0x80;

}  // namespace

// --- 7-bit packing -----------------------------------------------------------------

int32 sevenBitPackedSize(int32 count) {
    // Rounds the groups up: 14 bytes pack to 16, 15 bytes to 18.
    return count < 1 ? 0 : count + (count + kPackGroup - 1) / kPackGroup;
}

int32 packSevenBit(const uint8* raw, int32 count, uint8* output, int32 capacity) {
    // The whole packed size is checked here, so the loops below write without further capacity
    // tests.
    if (!raw || !output || count < 1 || capacity < sevenBitPackedSize(count))
        return 0;
    int32 written = 0;
    for (int32 start = 0; start < count; start += kPackGroup) {
        int32 group = std::min(kPackGroup, count - start);
        uint8 collected = 0;
        for (int32 j = 0; j < group; j++) {
            uint8 value = raw[start + j];
            output[written++] = value & kLowBits;
            // The bytes 81 02 83 (hex) form a group of 3: bits 2 and 0 are set, giving 01 02 03
            // 05. A full group reaches bit 6 at most, so the collecting byte is itself a valid
            // data byte.
            if (value & kHighBit)
                collected |= static_cast<uint8>(1 << (group - 1 - j));
        }
        output[written++] = collected;
    }
    return written;
}

int32 unpackSevenBit(const uint8* packed, int32 count, uint8* output, int32 capacity) {
    if (!packed || !output || count < 1 || capacity < 1)
        return 0;
    int32 written = 0;
    for (int32 start = 0; start < count && written < capacity; start += kUnpackGroup) {
        int32 group = std::min(kUnpackGroup, count - start);
        // The collecting byte is the last one of the group, so a short final group must be
        // measured before it is read.
        uint8 collected = packed[start + group - 1];
        for (int32 j = 0; j < group - 1 && written < capacity; j++) {
            // The packed group is one byte longer than the raw one, hence 2 where packing
            // subtracts 1: for 01 02 03 05 the shifts are 2, 1, 0.
            uint8 high = (collected >> (group - 2 - j)) & 1 ? kHighBit : 0;
            output[written++] = static_cast<uint8>((packed[start + j] & kLowBits) | high);
        }
    }
    return written;
}

// --- PPulsarbrickMessage -----------------------------------------------------------

PPulsarbrickMessage PPulsarbrickMessage::command(uint8 code) {
    return packed(code, nullptr, 0);
}

PPulsarbrickMessage PPulsarbrickMessage::packed(uint8 code, const uint8* raw, int32 count) {
    PPulsarbrickMessage message;
    if (code & kHighBit || count < 0 || count > kMaxPackedCount || (count > 0 && !raw))
        return message;
    uint8* out = message.bytes;
    out[0] = kSysexStart;
    out[1] = kNonRealTime;
    out[2] = kAllDevices;
    out[3] = code;
    out[4] = static_cast<uint8>(count);
    int32 length = 5;
    // One byte stays reserved for the closing F7. With 127 raw bytes the room is 152 - 1 - 5 =
    // 146, exactly the 127 + 19 needed.
    if (count > 0)
        length += packSevenBit(raw, count, out + length, kCapacity - 1 - length);
    out[length++] = kSysexEnd;
    message.length = length;
    return message;
}

uint8 PPulsarbrickMessage::partCode(int32 part) {
    return part == PPulsarbrickFirmware::kSoftwarePart ? kSoftwareData : kHardwareData;
}

// --- PPulsarbrickDeviceVersions ----------------------------------------------------

PPulsarbrickDeviceVersions PPulsarbrickDeviceVersions::fromPayload(const uint8* payload) {
    PPulsarbrickDeviceVersions versions;
    versions.first = payload[0];
    versions.hardware = payload[1];
    PPulsarbrickVersion* records[] = {&versions.core, &versions.software};
    const uint8* at = payload + 2;
    for (PPulsarbrickVersion* record : records) {
        record->major = at[0];
        record->minor = at[1];
        record->date = PPulsarbrickVersion::dateFromPacked(at[2], at[3]);
        at += 4;
    }
    return versions;
}

// --- PPulsarbrickReply -------------------------------------------------------------

PPulsarbrickReply::Kind PPulsarbrickReply::decode(uint8 status, const uint8* data, int64 length) {
    // The length test must precede the indexing: at least 5 bytes make data[0] to data[4]
    // readable.
    if (status != PPulsarbrickMessage::kSysexStart || !data || length < kMinimumSize ||
        data[1] != PPulsarbrickMessage::kNonRealTime)
        return kIgnored;
    if (data[3] == kVersionReplyCode) {
        if (length <= kMinimumSize || length <= data[4])
            return kIgnored;
        // The bytes between the count byte and the closing byte; what could
        // unpack past the buffer is not looked at.
        int64 available = length - 6;
        // The limit keeps the narrowing to int32 in range and still exceeds the 878 packed bytes
        // that fill the buffer.
        int32 count = static_cast<int32>(std::min<int64>(available, kBufferSize * 2));
        uint8 unpacked[kBufferSize];
        int32 size = unpackSevenBit(data + 5, count, unpacked, kBufferSize);
        if (size < kVersionPayloadSize)
            return kIgnored;
        // Unpacking into a local buffer first leaves the previous payload intact when a reply is
        // too short. Bytes past size keep older content, so payloadSize bounds what may be read.
        std::memcpy(payload, unpacked, static_cast<size_t>(size));
        payloadSize = size;
        return kVersionReply;
    }
    if (data[3] == kAcknowledgementCode && length == kAcknowledgementSize)
        return kAcknowledgement;
    return kIgnored;
}

PPulsarbrickReply::Kind PPulsarbrickReply::decode(const ::PEvent* event) {
    // The class test must come first, since static_cast checks nothing at run time.
    if (!event || !event->isOfClass(PSysexEvent::kClassName, true))
        return kIgnored;
    const auto* sysex = static_cast<const PSysexEvent*>(event);
    return decode(sysex->getStatus(), sysex->getSysexData(), sysex->getSysexLength());
}

PPulsarbrickDeviceVersions PPulsarbrickReply::getVersions() const {
    return payloadSize >= kVersionPayloadSize ? PPulsarbrickDeviceVersions::fromPayload(payload)
                                              : PPulsarbrickDeviceVersions();
}

}  // namespace Kestrovan
