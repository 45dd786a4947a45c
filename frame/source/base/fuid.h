// FUID: the framework's 16-byte unique identifier of interfaces, classes and
// components, with its text forms.
#pragma once

#include "base/ftypes.h"

namespace Kestrovan {

// Adds delta to *value atomically with a full memory barrier; answers the value
// after the addition.
int32 atomicAddFetch(int32* value, int32 delta);

class FUID {
public:
    // All zero: no ID set.
    constexpr FUID() : data{} {}
    // Copies 16 bytes; a null pointer gives the zero ID.
    explicit FUID(const void* bytes);
    // Word 1 is stored big-endian in bytes 0-3, word 2 in 4-7 and so on.
    constexpr FUID(uint32 word1, uint32 word2, uint32 word3, uint32 word4)
        : data{byteOf(word1, 24), byteOf(word1, 16), byteOf(word1, 8), byteOf(word1, 0),
               byteOf(word2, 24), byteOf(word2, 16), byteOf(word2, 8), byteOf(word2, 0),
               byteOf(word3, 24), byteOf(word3, 16), byteOf(word3, 8), byteOf(word3, 0),
               byteOf(word4, 24), byteOf(word4, 16), byteOf(word4, 8), byteOf(word4, 0)} {}
    constexpr FUID(const FUID& other) = default;
    constexpr FUID& operator=(const FUID& other) = default;

    void copyFrom(const FUID& other);
    void fromBytes(const void* bytes);
    // Fills the ID from a new random UUID; false (ID unchanged) when the
    // platform gives none.
    bool makeNew();

    bool isNonZero() const;
    void toWords(uint32& word1, uint32& word2, uint32& word3, uint32& word4) const;

    // 32 upper-case hexadecimal digits; buffer of at least 33 bytes, or null.
    void toHexText(char* buffer) const;
    // False (ID unchanged) for a null, empty or not exactly 32 characters text.
    bool fromHexText(const char* text);
    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"; buffer of at least 39 bytes;
    // answers the number of characters written (38).
    int32 toRegistryText(char* buffer) const;
    // False for a null, empty or not exactly 38 characters text.
    bool fromRegistryText(const char* text);
    // Source-code form of the four words (style 0 INLINE_UID, 1 DECLARE_UID,
    // 2 FUID, else DECLARE_CLASS_IID); a null buffer prints to standard output.
    int32 printDebug(char* buffer, int32 style) const;

    const uint8* bytes() const { return data; }
    uint8* bytes() { return data; }

    bool operator==(const FUID& other) const;
    bool operator!=(const FUID& other) const { return !(*this == other); }
    // Byte-wise comparison with 16 raw bytes.
    bool equals(const void* bytes16) const;

private:
    static constexpr uint8 byteOf(uint32 word, int shift) {
        return static_cast<uint8>((word >> shift) & 0xFF);
    }
    uint8 data[16];
};

}  // namespace Kestrovan
