// The SysEx messages of the host, the 7-bit packing and the classification
// of the device's replies.
#include "devices/ppulsarbricksysex.h"

#include <gtest/gtest.h>

#include <vector>

#include "devices/psysexevent.h"
#include "support/firmwarefiles.h"

using namespace Kestrovan;

namespace {

typedef std::vector<uint8> Bytes;

// Packs into a buffer four bytes larger than sevenBitPackedSize() asks for, then trims it to the
// count packSevenBit() returns. With that slack, a packer that produced too many bytes would show
// up in the comparisons instead of being refused for lack of room. Empty input gives an empty
// result, since packing zero bytes returns 0.
Bytes packed(const Bytes& raw) {
    Bytes out(sevenBitPackedSize(static_cast<int32>(raw.size())) + 4, 0xEE);
    int32 n = packSevenBit(raw.data(), static_cast<int32>(raw.size()), out.data(),
                           static_cast<int32>(out.size()));
    out.resize(n);
    return out;
}

Bytes bytesOf(const PPulsarbrickMessage& message) {
    return Bytes(message.getBytes(), message.getBytes() + message.getLength());
}

// A version reply around the payload: F0 7E id 21 n packed... F7.
Bytes versionReply(const Bytes& payload, uint8 deviceId = 0x7F, int count = -1) {
    // The packed body goes in before the count is written, so the count is independent of the
    // payload. By default it stays 0, and tests that expect such a reply to decode thereby require
    // the payload size to come from the message length. An explicit count serves the boundary
    // cases.
    Bytes reply = {0xF0, 0x7E, deviceId, 0x21, 0};
    Bytes body = packed(payload);
    reply.insert(reply.end(), body.begin(), body.end());
    reply.push_back(0xF7);
    reply[4] = static_cast<uint8>(count >= 0 ? count : 0);
    return reply;
}

Bytes payload(int size) {
    // These ten bytes are what getVersions() is checked against: first, hardware, then major,
    // minor and two date bytes for core and again for software. A size below 10 cuts into the
    // software date; a larger one pads with 0xAB.
    Bytes bytes = {0x05, 0x02, 0x01, 0x09, 0x38, 0x27, 0x03, 0x04, 0xF2, 0x31};
    bytes.resize(size, 0xAB);
    return bytes;
}

PPulsarbrickReply::Kind decode(PPulsarbrickReply& reply, const Bytes& bytes, uint8 status = 0xF0) {
    return reply.decode(status, bytes.data(), static_cast<int64>(bytes.size()));
}

// Each group of up to seven bytes is followed by one byte holding their high bits, the group's
// last byte in bit 0. A byte's bit therefore depends on the group's length: 0x80 alone gives 0x01,
// but at the head of a full group it gives 0x40. The last case pins that order, which the
// symmetric 0x05 of the first cannot.
TEST(SevenBitPacking, PacksGroupsOfSevenWithTheirHighBits) {
    struct Case {
        Bytes raw;
        Bytes packed;
    } cases[] = {
        {{0x81, 0x02, 0xFF}, {0x01, 0x02, 0x7F, 0x05}},
        {{0x80}, {0x00, 0x01}},
        {Bytes(7, 0xFF), Bytes(8, 0x7F)},
        {{0x80, 0, 0, 0, 0, 0, 0, 0x80}, {0, 0, 0, 0, 0, 0, 0, 0x40, 0x00, 0x01}},
    };
    for (const Case& c : cases) EXPECT_EQ(packed(c.raw), c.packed);
    // Two full groups take 2 * 8 = 16 bytes; a fifteenth byte opens a new group and costs two
    // more, itself and its high bits.
    EXPECT_EQ(packed(Bytes(14, 1)).size(), 16u);
    EXPECT_EQ(packed(Bytes(15, 1)).size(), 18u);
}

TEST(SevenBitPacking, UnpackingInvertsPackingForEveryLength) {
    for (int32 n = 1; n <= 40; n++) {
        Bytes raw = KestrovanTest::FirmwareFile::pattern(n, static_cast<uint8>(n));
        Bytes body = packed(raw);
        for (uint8 byte : body) ASSERT_LT(byte, 0x80);
        // The output has eight bytes to spare, so the returned n must follow from the packed
        // length and not from the capacity.
        Bytes back(n + 8, 0);
        ASSERT_EQ(unpackSevenBit(body.data(), static_cast<int32>(body.size()), back.data(),
                                 static_cast<int32>(back.size())),
                  n);
        back.resize(n);
        EXPECT_EQ(back, raw) << n << " bytes";
    }
    // A last group of one byte holds no data.
    Bytes lone = packed(Bytes(7, 0x90));
    lone.push_back(0x7F);
    Bytes out(16);
    EXPECT_EQ(unpackSevenBit(lone.data(), static_cast<int32>(lone.size()), out.data(), 16), 7);
}

TEST(SevenBitPacking, RefusesBadArgumentsAndNeverWritesPastItsOutput) {
    Bytes raw(10, 0x80);
    Bytes out(20, 0);
    // Packing is all or nothing: a null pointer, an empty input or an output that is too small
    // returns 0. Unpacking differs, as the end of this test shows: it fills the room it has and
    // returns the number of bytes written.
    EXPECT_EQ(packSevenBit(nullptr, 3, out.data(), 20), 0);
    EXPECT_EQ(packSevenBit(raw.data(), 0, out.data(), 20), 0);
    EXPECT_EQ(packSevenBit(raw.data(), 3, nullptr, 20), 0);
    // 10 bytes need 12.
    EXPECT_EQ(packSevenBit(raw.data(), 10, out.data(), 11), 0);
    EXPECT_EQ(packSevenBit(raw.data(), 10, out.data(), 12), 12);

    // 21 bytes are three full groups, so the body is the 24 bytes passed below.
    Bytes body = packed(Bytes(21, 0xC3));
    EXPECT_EQ(unpackSevenBit(nullptr, 8, out.data(), 20), 0);
    EXPECT_EQ(unpackSevenBit(body.data(), 0, out.data(), 20), 0);
    EXPECT_EQ(unpackSevenBit(body.data(), 24, out.data(), 0), 0);
    // Room for 5 of 21: the rest is dropped and the guard bytes stay.
    Bytes guarded(8, 0x11);
    EXPECT_EQ(unpackSevenBit(body.data(), static_cast<int32>(body.size()), guarded.data(), 5), 5);
    EXPECT_EQ(guarded, (Bytes{0xC3, 0xC3, 0xC3, 0xC3, 0xC3, 0x11, 0x11, 0x11}));
}

TEST(PPulsarbrickMessage, FixedMessages) {
    EXPECT_EQ(bytesOf(PPulsarbrickMessage::versionRequest()),
              (Bytes{0xF0, 0x7E, 0x7F, 0x11, 0x00, 0xF7}));
    EXPECT_EQ(bytesOf(PPulsarbrickMessage::reset()), (Bytes{0xF0, 0x7E, 0x7F, 0x03, 0x00, 0xF7}));
    EXPECT_EQ(bytesOf(PPulsarbrickMessage::startUpload()),
              (Bytes{0xF0, 0x7E, 0x7F, 0x09, 0x00, 0xF7}));
    // An end of part is a data message without data: 0x04 and 0x02 are the commands that carry
    // software and hardware data, here with a count of 0.
    EXPECT_EQ(bytesOf(PPulsarbrickMessage::endOfPart(0)),
              (Bytes{0xF0, 0x7E, 0x7F, 0x04, 0x00, 0xF7}));
    EXPECT_EQ(bytesOf(PPulsarbrickMessage::endOfPart(1)),
              (Bytes{0xF0, 0x7E, 0x7F, 0x02, 0x00, 0xF7}));
    EXPECT_EQ(bytesOf(PPulsarbrickMessage::command(0x42)),
              (Bytes{0xF0, 0x7E, 0x7F, 0x42, 0x00, 0xF7}));
}

TEST(PPulsarbrickMessage, DataMessagesCarryTheRawCountAndThePackedBytes) {
    Bytes raw = KestrovanTest::FirmwareFile::pattern(14, 9);
    PPulsarbrickMessage full =
        PPulsarbrickMessage::data(PPulsarbrickFirmware::kSoftwarePart, raw.data(), 14);
    // 14 raw bytes pack to 16; with five bytes before them and the closing F7 the message is 22
    // long. The count byte stays 14, the raw size.
    ASSERT_EQ(full.getLength(), PPulsarbrickMessage::kDataMessageSize);
    Bytes expected = {0xF0, 0x7E, 0x7F, 0x04, 14};
    Bytes body = packed(raw);
    expected.insert(expected.end(), body.begin(), body.end());
    expected.push_back(0xF7);
    EXPECT_EQ(bytesOf(full), expected);

    Bytes one = {0x81};
    EXPECT_EQ(
        bytesOf(PPulsarbrickMessage::data(PPulsarbrickFirmware::kHardwarePart, one.data(), 1)),
        (Bytes{0xF0, 0x7E, 0x7F, 0x02, 1, 0x01, 0x01, 0xF7}));

    // The count is a data byte; the command too.
    Bytes many(128, 1);
    // 127 is the largest count that fits in seven bits. It packs to 18 * 8 + 2 = 146 bytes, and
    // the six framing bytes make 152, which must equal kCapacity. Arguments that cannot be encoded
    // give an empty message, not a shortened one.
    EXPECT_EQ(PPulsarbrickMessage::packed(0x04, many.data(), 127).getLength(),
              PPulsarbrickMessage::kCapacity);
    EXPECT_TRUE(PPulsarbrickMessage::packed(0x04, many.data(), 128).isEmpty());
    EXPECT_TRUE(PPulsarbrickMessage::packed(0x04, many.data(), -1).isEmpty());
    EXPECT_TRUE(PPulsarbrickMessage::packed(0x84, many.data(), 3).isEmpty());
    EXPECT_TRUE(PPulsarbrickMessage::packed(0x04, nullptr, 3).isEmpty());
}

TEST(PPulsarbrickReply, ClassifiesAcknowledgementsAndVersionReplies) {
    Bytes good = versionReply(payload(10));
    Bytes nine = versionReply(payload(9));
    // The good reply is 5 + 12 + 1 = 18 bytes long. A count of 18 is ignored while 17 is accepted,
    // so the count must be less than the length of the whole message, F0 and F7 included.
    Bytes countTooLarge = versionReply(payload(10), 0x7F, static_cast<int>(good.size()));
    Bytes countBelowLength = versionReply(payload(10), 0x7F, static_cast<int>(good.size()) - 1);
    struct Case {
        const char* what;
        Bytes bytes;
        uint8 status;
        PPulsarbrickReply::Kind kind;
    } cases[] = {
        {"acknowledgement",
         {0xF0, 0x7E, 0x00, 0x7F, 0xF7},
         0xF0,
         PPulsarbrickReply::kAcknowledgement},
        {"any device ID",
         {0xF0, 0x7E, 0x33, 0x7F, 0xF7},
         0xF0,
         PPulsarbrickReply::kAcknowledgement},
        {"6-byte acknowledgement",
         {0xF0, 0x7E, 0x00, 0x7F, 0x00, 0xF7},
         0xF0,
         PPulsarbrickReply::kIgnored},
        {"4 bytes", {0xF0, 0x7E, 0x00, 0x7F}, 0xF0, PPulsarbrickReply::kIgnored},
        {"not universal", {0xF0, 0x7D, 0x00, 0x7F, 0xF7}, 0xF0, PPulsarbrickReply::kIgnored},
        {"not SysEx", {0xF0, 0x7E, 0x00, 0x7F, 0xF7}, 0x90, PPulsarbrickReply::kIgnored},
        {"other command", {0xF0, 0x7E, 0x00, 0x11, 0x00, 0xF7}, 0xF0, PPulsarbrickReply::kIgnored},
        {"version reply", good, 0xF0, PPulsarbrickReply::kVersionReply},
        {"device 0x10", versionReply(payload(10), 0x10), 0xF0, PPulsarbrickReply::kVersionReply},
        {"count below length", countBelowLength, 0xF0, PPulsarbrickReply::kVersionReply},
        {"count at length", countTooLarge, 0xF0, PPulsarbrickReply::kIgnored},
        {"9-byte payload", nine, 0xF0, PPulsarbrickReply::kIgnored},
        {"5-byte version reply", {0xF0, 0x7E, 0x00, 0x21, 0xF7}, 0xF0, PPulsarbrickReply::kIgnored},
        {"empty version reply",
         {0xF0, 0x7E, 0x00, 0x21, 0x00, 0xF7},
         0xF0,
         PPulsarbrickReply::kIgnored},
    };
    for (const Case& c : cases) {
        // A fresh object for each case, because a reply keeps its payload from one decode to the
        // next.
        PPulsarbrickReply reply;
        EXPECT_EQ(decode(reply, c.bytes, c.status), c.kind) << c.what;
    }
    PPulsarbrickReply reply;
    EXPECT_EQ(reply.decode(0xF0, nullptr, 5), PPulsarbrickReply::kIgnored);
}

// What reaches the loader's input is an event: only SysEx events are looked at.
TEST(PPulsarbrickReply, DecodesTheEventsThatReachTheInput) {
    const uint8 ack[] = {0xF0, 0x7E, 0x00, 0x7F, 0xF7};
    PSysexEvent sysex(ack, sizeof(ack));
    // The note's data bytes are 7E and 7F, values that also occur in an acknowledgement, so it has
    // to be turned down by its kind of event.
    PMidiEvent note(0x90, 0x7E, 0x7F);
    PPulsarbrickReply reply;
    EXPECT_EQ(reply.decode(&sysex), PPulsarbrickReply::kAcknowledgement);
    EXPECT_EQ(reply.decode(&note), PPulsarbrickReply::kIgnored);
    EXPECT_EQ(reply.decode(nullptr), PPulsarbrickReply::kIgnored);
    Bytes version = versionReply(payload(10));
    PSysexEvent replied(version.data(), static_cast<int32>(version.size()));
    EXPECT_EQ(reply.decode(&replied), PPulsarbrickReply::kVersionReply);
    EXPECT_EQ(reply.getPayloadSize(), 10);
}

TEST(PPulsarbrickReply, DecodesTheVersionsOfTheReply) {
    PPulsarbrickReply reply;
    // Two bytes of padding follow the ten version bytes; they count towards the payload size but
    // leave the versions unchanged.
    ASSERT_EQ(decode(reply, versionReply(payload(12))), PPulsarbrickReply::kVersionReply);
    EXPECT_EQ(reply.getPayloadSize(), 12);
    PPulsarbrickDeviceVersions versions = reply.getVersions();
    EXPECT_EQ(versions.first, 0x05);
    EXPECT_EQ(versions.hardware, 0x02);
    EXPECT_EQ(versions.core.major, 1);
    EXPECT_EQ(versions.core.minor, 9);
    // The date 0x38 0x27 holds the year in the high nibble and the month in the low one, then the
    // day as two decimal digits: 3, 8, 27.
    EXPECT_EQ(versions.core.getYear(), 3);
    EXPECT_EQ(versions.core.getMonth(), 8);
    EXPECT_EQ(versions.core.getDay(), 27);
    EXPECT_EQ(versions.software.major, 3);
    EXPECT_EQ(versions.software.minor, 4);
    // 0xF2 0x31 gives year 15, month 2, day 31: the year nibble is read as binary, and the date is
    // not checked against the calendar.
    EXPECT_EQ(versions.software.getYear(), 15);
    EXPECT_EQ(versions.software.getMonth(), 2);
    EXPECT_EQ(versions.software.getDay(), 31);

    // An ignored reply keeps the last payload.
    EXPECT_EQ(decode(reply, versionReply(payload(9))), PPulsarbrickReply::kIgnored);
    EXPECT_EQ(reply.getPayloadSize(), 12);
    EXPECT_EQ(reply.getVersions().core.major, 1);
}

TEST(PPulsarbrickReply, KeepsAtMost768UnpackedBytes) {
    Bytes long_payload = payload(2000);
    Bytes bytes = versionReply(long_payload);
    PPulsarbrickReply reply;
    // A payload too long for the buffer is still a version reply; its tail is dropped and the
    // first kBufferSize bytes are kept. A cut at 768 falls five bytes into the 110th group of
    // seven, so unpacking must be able to stop inside a group.
    ASSERT_EQ(decode(reply, bytes), PPulsarbrickReply::kVersionReply);
    ASSERT_EQ(reply.getPayloadSize(), PPulsarbrickReply::kBufferSize);
    EXPECT_EQ(Bytes(reply.getPayload(), reply.getPayload() + reply.getPayloadSize()),
              Bytes(long_payload.begin(), long_payload.begin() + PPulsarbrickReply::kBufferSize));
}

}  // namespace
