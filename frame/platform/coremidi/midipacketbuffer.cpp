/*
 * Packs MIDI packets back to back in byte storage that grows on demand, so that the bytes
 * themselves form the MIDIPacketList that list() hands out. The packet count lives in the list's
 * own header, not in a member, and used marks where the next packet goes. copyForDelivery runs a
 * caller's list through such buffers; the two functions at the end convert between CFString and
 * std::string.
 */
#include "coremidi/midipacketbuffer.h"

#include <algorithm>
#include <cstring>

#include "coreaudio/hosttime.h"
#include "coremidi/midifaults.h"

namespace {

constexpr size_t kHeader = offsetof(MIDIPacketList, packet);
constexpr size_t kPacketHeader = offsetof(MIDIPacket, data);

}  // namespace

MIDIPacketBuffer::MIDIPacketBuffer() : storage(sizeof(MIDIPacketList), 0), used(kHeader) {
    MIDIPacketListInit(reinterpret_cast<MIDIPacketList*>(storage.data()));
}

MIDIPacketBuffer::MIDIPacketBuffer(const MIDIPacketBuffer& other)
    : storage(other.storage), used(other.used) {}

MIDIPacketBuffer& MIDIPacketBuffer::operator=(const MIDIPacketBuffer& other) {
    storage = other.storage;
    used = other.used;
    return *this;
}

void MIDIPacketBuffer::add(MIDITimeStamp time, const Byte* bytes, size_t count) {
    // The length field holds 16 bits: 65536 would be stored as 0 while used moved on by 65536, and
    // a walk of the list would land inside the data. Growing may move the storage, so a pointer
    // from list() holds only until the next add.
    count = std::min<size_t>(count, 0xFFFF);
    // Each packet begins right after the last byte of the one before.
    size_t at = this->count() == 0 ? kHeader : used;
    size_t end = at + kPacketHeader + count;
    if (end > storage.size())
        storage.resize(std::max(end, storage.size() * 2), 0);
    Byte* base = storage.data();
    const UInt16 length = UInt16(count);
    // Without padding, a packet after one of odd length is misaligned, so its fields are copied as
    // bytes.
    std::memcpy(base + at + offsetof(MIDIPacket, timeStamp), &time, sizeof time);
    std::memcpy(base + at + offsetof(MIDIPacket, length), &length, sizeof length);
    if (count > 0)
        std::memcpy(base + at + kPacketHeader, bytes, count);
    reinterpret_cast<MIDIPacketList*>(base)->numPackets++;
    used = end;
}

const MIDIPacketList* MIDIPacketBuffer::list() const {
    return reinterpret_cast<const MIDIPacketList*>(storage.data());
}

UInt32 MIDIPacketBuffer::count() const {
    return list()->numPackets;
}

std::vector<MIDIPacketBuffer> copyForDelivery(const MIDIPacketList* packetList) {
    std::vector<MIDIPacketBuffer> lists;
    if (!packetList)
        return lists;
    std::vector<UInt32> offsets;
    bool separate = false;
    bool split = MIDIFaults::packetSplit(&offsets, &separate);
    // Pieces are cut going forward, so the offsets must rise. With length 6 and offsets 4, 2, 2, 9
    // the pieces are 0-2, 2-4 and 4-6: the second 2 is not past from, and 9 lies beyond the end.
    std::sort(offsets.begin(), offsets.end());
    MIDITimeStamp now = AudioGetCurrentHostTime();
    lists.emplace_back();
    const MIDIPacket* packet = &packetList->packet[0];
    for (UInt32 i = 0; i < packetList->numPackets; ++i, packet = MIDIPacketNext(packet)) {
        const MIDITimeStamp stamp = MIDIPacketTimeStamp(packet);
        const UInt16 length = MIDIPacketLength(packet);
        MIDITimeStamp time = stamp ? stamp : now;
        UInt32 from = 0;
        auto piece = [&](UInt32 to) {
            if (separate && !lists.back().empty())
                lists.emplace_back();
            lists.back().add(time, packet->data + from, to - from);
            from = to;
        };
        if (split) {
            for (UInt32 offset : offsets) {
                if (offset > from && offset < length)
                    piece(offset);
            }
        }
        piece(length);
    }
    // Empty here only if the caller's list had no packets: a packet of length 0 still counts as
    // one.
    if (lists.back().empty())
        lists.pop_back();
    return lists;
}

std::string textOf(CFStringRef string) {
    if (!string)
        return std::string();
    CFIndex length = CFStringGetLength(string);
    CFIndex size = 0;
    // The first pass has no buffer and only measures; the second writes.
    CFStringGetBytes(string, CFRangeMake(0, length), kCFStringEncodingUTF8, '?', false, nullptr, 0,
                     &size);
    std::string text(size_t(size), '\0');
    CFStringGetBytes(string, CFRangeMake(0, length), kCFStringEncodingUTF8, '?', false,
                     reinterpret_cast<UInt8*>(text.data()), size, &size);
    text.resize(size_t(size));
    return text;
}

CFStringRef newString(const std::string& text) {
    CFStringRef string =
        CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                                CFIndex(text.size()), kCFStringEncodingUTF8, false);
    // One invalid byte sends the whole text through this reading: C3 A9 E9 becomes three
    // characters, although C3 A9 alone is one in UTF-8. The caller owns the string returned.
    if (!string)
        string =
            CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                                    CFIndex(text.size()), kCFStringEncodingWindowsLatin1, false);
    return string;
}
