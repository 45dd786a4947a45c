/*
 * Encodes and decodes Base64 in place in a String, for 8-bit text whose bytes are all below 128.
 * Both directions check the input, build the result in a separate block and hand it to
 * assignBytes, which replaces the text as the last step. A refused input therefore leaves the text
 * as it was.
 */
#include "containers/base64.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/fstring.h"

namespace Kestrovan {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char kPad = '=';
// Alphabet values end at 63, so bit 6, set in 127, is enough to tell a fault from a value.
const uint8 kNotInAlphabet = 127;
const char kFirstCoded = '+';
const char kLastCoded = 'z';

// The index in the alphabet of each character from '+' to 'z', or 127.
constexpr uint8 kDecoding[kLastCoded - kFirstCoded + 1] = {
    62,  127, 127, 127, 63,                                     // + , - . /
    52,  53,  54,  55,  56,  57,  58,  59, 60, 61,              // 0-9
    127, 127, 127, 127, 127, 127, 127,                          // : ; < = > ? @
    0,   1,   2,   3,   4,   5,   6,   7,  8,  9,  10, 11, 12,  // A-M
    13,  14,  15,  16,  17,  18,  19,  20, 21, 22, 23, 24, 25,  // N-Z
    127, 127, 127, 127, 127, 127,                               // [ \ ] ^ _ `
    26,  27,  28,  29,  30,  31,  32,  33, 34, 35, 36, 37, 38,  // a-m
    39,  40,  41,  42,  43,  44,  45,  46, 47, 48, 49, 50, 51,  // n-z
};

// Memory from malloc that frees itself, so the early returns need no cleanup; it is null when
// malloc fails.
typedef std::unique_ptr<char, void (*)(void*)> Block;

Block newBlock(size_t size) {
    return Block(static_cast<char*>(std::malloc(size)), &std::free);
}

// The value of every byte: its index in the alphabet, or kNotInAlphabet.
const uint8* decodingTable() {
    // Built once, on the first call. With all 256 entries filled, a byte can be looked up without
    // a range check.
    static const auto table = [] {
        std::array<uint8, 256> made;
        made.fill(kNotInAlphabet);
        for (int c = kFirstCoded; c <= kLastCoded; c++) made[c] = kDecoding[c - kFirstCoded];
        return made;
    }();
    return table.data();
}

// The value of a Base64 character, or kNotInAlphabet.
uint8 decodeChar(char c) {
    if (c < kFirstCoded || c > kLastCoded)
        return kNotInAlphabet;
    return kDecoding[c - kFirstCoded];
}

// Replaces text by count bytes of 8-bit text; false (text unchanged) when no
// memory can be had.
bool assignBytes(String& text, const char* bytes, int32 count) {
    String result;
    result.assignText8(bytes, count, false);
    // A failed assignment shows as a wrong length or a wide text; text itself has not been touched
    // yet.
    if (result.isWideText() || result.length() != count)
        return false;
    text.moveFrom(result);
    return true;
}

}  // namespace

bool base64Encode(String& text) {
    const char* in = text.chars8();
    int32 n = text.length();
    if (text.isWideText() || n <= 0)
        return false;
    for (int32 i = 0; i < n; i++) {
        if (static_cast<uint8>(in[i]) >= 128)
            return false;
    }
    // Every started group of three bytes takes four characters: 4 bytes give 6 / 3 * 4 = 8. The
    // sum is made in 64 bits because it can exceed int32.
    int64 outLength = (int64(n) + 2) / 3 * 4;
    if (outLength > ConstString::kMaxLength)
        return false;
    Block out = newBlock(static_cast<size_t>(outLength));
    if (!out)
        return false;
    // Filling with "=" first means the tail below writes only its coded characters, and the
    // padding is already in place.
    std::memset(out.get(), kPad, static_cast<size_t>(outLength));
    auto byte = [in](int32 i) { return static_cast<uint8>(in[i]); };
    char* o = out.get();
    int32 i = 0;
    for (; i + 3 <= n; i += 3, o += 4) {
        o[0] = kAlphabet[byte(i) >> 2];
        o[1] = kAlphabet[((byte(i) & 3) << 4) | (byte(i + 1) >> 4)];
        o[2] = kAlphabet[((byte(i + 1) & 15) << 2) | (byte(i + 2) >> 6)];
        o[3] = kAlphabet[byte(i + 2) & 63];
    }
    // One byte left gives two characters and two bytes give three: "Hi" (0x48 0x69) has the
    // indexes 18, 6 and 36, so "SGk=".
    if (n - i == 1) {
        o[0] = kAlphabet[byte(i) >> 2];
        o[1] = kAlphabet[(byte(i) & 3) << 4];
    } else if (n - i == 2) {
        o[0] = kAlphabet[byte(i) >> 2];
        o[1] = kAlphabet[((byte(i) & 3) << 4) | (byte(i + 1) >> 4)];
        o[2] = kAlphabet[(byte(i + 1) & 15) << 2];
    }
    return assignBytes(text, out.get(), static_cast<int32>(outLength));
}

bool base64Decode(String& text) {
    const char* in = text.chars8();
    int32 n = text.length();
    if (text.isWideText() || n % 4 != 0)
        return false;
    // Padding: one to three "=" at the end and nothing after them.
    int32 coded = n;
    if (const void* pad = std::memchr(in, kPad, static_cast<size_t>(n))) {
        coded = static_cast<int32>(static_cast<const char*>(pad) - in);
        // In 8 characters the first "=" may stand at index 5 at the earliest.
        if (coded < n - 3)
            return false;
        for (int32 i = coded; i < n; i++) {
            if (in[i] != kPad)
                return false;
        }
    }
    if (n == 0)
        return false;
    // An upper bound: padding only makes the result shorter.
    Block out = newBlock(static_cast<size_t>(n / 4 * 3));
    if (!out)
        return false;
    // Whole groups of four characters: faults are gathered and looked at
    // once, after the loop (any fault refuses the whole text).
    const uint8* table = decodingTable();
    const auto* u = reinterpret_cast<const uint8*>(in);
    char* o = out.get();
    // With 6 coded characters, 4 go through the fast loop and 2 through the bitwise one; without
    // padding the fast loop takes them all.
    int32 whole = coded / 4 * 4;
    uint32 fault = 0;
    for (int32 i = 0; i < whole; i += 4, o += 3) {
        uint32 a = table[u[i]], b = table[u[i + 1]], c = table[u[i + 2]], d = table[u[i + 3]];
        uint32 v = a << 18 | b << 12 | c << 6 | d;
        // Catches characters outside the alphabet, whose value 127 sets bit 6.
        fault |= (a | b | c | d) & 0xC0u;
        // Catches a top bit in any of the three decoded bytes, the same limit of 128 that the
        // encoder sets.
        fault |= v & 0x808080u;
        o[0] = static_cast<char>(v >> 16);
        o[1] = static_cast<char>(v >> 8);
        o[2] = static_cast<char>(v);
    }
    if (fault)
        return false;
    // The characters before the padding, bit by bit.
    int32 count = whole / 4 * 3;
    uint32 bits = 0;
    int32 bitCount = 0;
    for (int32 i = whole; i < coded; i++) {
        uint8 value = decodeChar(in[i]);
        if (value == kNotInAlphabet)
            return false;
        bits = (bits << 6) | value;
        bitCount += 6;
        // A byte is taken as soon as 8 bits are there. For "QQ==" two values of 16 make 1040 in 12
        // bits; shifted right by 4 that is 65, "A", and the 4 bits left over are not used.
        if (bitCount >= 8) {
            bitCount -= 8;
            uint8 decoded = static_cast<uint8>(bits >> bitCount);
            if (decoded >= 128)
                return false;
            out.get()[count++] = static_cast<char>(decoded);
            bits &= (1u << bitCount) - 1;
        }
    }
    return assignBytes(text, out.get(), count);
}

// The block must come from malloc, or be null, which free ignores. The first argument is unused
// and the answer is 0 in every case.
int32 base64FreeBlock(void*, void* block) {
    std::free(block);
    return 0;
}

}  // namespace Kestrovan
