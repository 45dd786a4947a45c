/*
 * Creates, compares and converts 16-byte identifiers, held as plain bytes in data. Words and text
 * are built from these bytes in storage order, so the results do not depend on the machine's byte
 * order. toHexText supplies the digits that toRegistryText groups, both text readers decode digit
 * pairs through scanHexPair, and toWords feeds printDebug. atomicAddFetch stands apart and wraps
 * the system's atomic add.
 */
#include "base/fuid.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "corefoundation/cfuuid.h"
#include "libkern/osatomic.h"

namespace Kestrovan {

int32 atomicAddFetch(int32* value, int32 delta) {
    return OSAtomicAdd32Barrier(delta, value);
}

FUID::FUID(const void* bytes) : data{} {
    if (bytes)
        std::memcpy(data, bytes, sizeof(data));
}

void FUID::copyFrom(const FUID& other) {
    std::memcpy(data, other.data, sizeof(data));
}

void FUID::fromBytes(const void* bytes) {
    std::memcpy(data, bytes, sizeof(data));
}

bool FUID::makeNew() {
    CFUUIDRef uuid = CFUUIDCreate(kCFAllocatorDefault);
    if (!uuid)
        return false;
    CFUUIDBytes bytes = CFUUIDGetUUIDBytes(uuid);
    std::memcpy(data, &bytes, sizeof(data));
    CFRelease(uuid);
    return true;
}

bool FUID::isNonZero() const {
    for (uint8 b : data)
        if (b != 0)
            return true;
    return false;
}

void FUID::toWords(uint32& word1, uint32& word2, uint32& word3, uint32& word4) const {
    auto word = [this](int k) {
        const uint8* p = data + 4 * k;
        // The first byte is the most significant: bytes 12 34 56 78 (hexadecimal) give 0x12345678.
        return (uint32(p[0]) << 24) | (uint32(p[1]) << 16) | (uint32(p[2]) << 8) | uint32(p[3]);
    };
    word1 = word(0);
    word2 = word(1);
    word3 = word(2);
    word4 = word(3);
}

void FUID::toHexText(char* buffer) const {
    if (!buffer)
        return;
    buffer[0] = 0;
    // Each call writes two digits and a terminator, which the next pair overwrites. The last one
    // lands at index 32, hence the 33 bytes.
    for (int i = 0; i < 16; i++) std::snprintf(buffer + 2 * i, 3, "%02X", data[i]);
}

namespace {

// One byte from a pair of hexadecimal digits, read the way "%2x" reads it:
// leading white space is skipped, a non-digit gives 0.
uint8 scanHexPair(const char* pair) {
    // The copy ends the scan after this pair, so white space cannot pull in digits of the next
    // one. "4G" gives 4, "G4" gives 0.
    char two[3] = {pair[0], pair[1], 0};
    unsigned int value = 0;
    if (std::sscanf(two, "%2x", &value) != 1)
        value = 0;
    return static_cast<uint8>(value & 0xFF);
}

}  // namespace

bool FUID::fromHexText(const char* text) {
    if (!text || std::strlen(text) != 32)
        return false;
    for (int i = 0; i < 16; i++) data[i] = scanHexPair(text + 2 * i);
    return true;
}

int32 FUID::toRegistryText(char* buffer) const {
    char hex[33];
    toHexText(hex);
    std::string groups[5] = {std::string(hex, 8), std::string(hex + 8, 4), std::string(hex + 12, 4),
                             std::string(hex + 16, 4), std::string(hex + 20, 12)};
    return std::snprintf(buffer, 39, "{%s-%s-%s-%s-%s}", groups[0].c_str(), groups[1].c_str(),
                         groups[2].c_str(), groups[3].c_str(), groups[4].c_str());
}

bool FUID::fromRegistryText(const char* text) {
    // Offsets of the digit pairs in the braced form. They step over the brace at 0 and the dashes
    // at 9, 14, 19 and 24, which are not looked at.
    static const int positions[16] = {1, 3, 5, 7, 10, 12, 15, 17, 20, 22, 25, 27, 29, 31, 33, 35};
    if (!text || std::strlen(text) != 38)
        return false;
    for (int i = 0; i < 16; i++) data[i] = scanHexPair(text + positions[i]);
    return true;
}

int32 FUID::printDebug(char* buffer, int32 style) const {
    uint32 w1, w2, w3, w4;
    toWords(w1, w2, w3, w4);
    const char* format;
    switch (style) {
        case 0:
            format = "INLINE_UID (0x%08X, 0x%08X, 0x%08X, 0x%08X)";
            break;
        case 1:
            format = "DECLARE_UID (0x%08X, 0x%08X, 0x%08X, 0x%08X)";
            break;
        case 2:
            format = "FUID (0x%08X, 0x%08X, 0x%08X, 0x%08X)";
            break;
        default:
            format = "DECLARE_CLASS_IID (Interface, 0x%08X, 0x%08X, 0x%08X, 0x%08X)";
            break;
    }
    // The longest form, DECLARE_CLASS_IID, takes 77 characters and a terminator, so 80 bytes hold
    // every style.
    if (buffer)
        return std::snprintf(buffer, 80, format, w1, w2, w3, w4);
    char local[80];
    std::snprintf(local, sizeof(local), format, w1, w2, w3, w4);
    return std::printf("%s\n", local);
}

bool FUID::operator==(const FUID& other) const {
    return std::memcmp(data, other.data, sizeof(data)) == 0;
}

bool FUID::equals(const void* bytes16) const {
    return bytes16 && std::memcmp(data, bytes16, sizeof(data)) == 0;
}

}  // namespace Kestrovan
