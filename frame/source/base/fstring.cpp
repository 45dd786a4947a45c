// The string model: construction, assignment, the buffer and the conversion
// between the widths by code page.
#include "base/fstring.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "corefoundation/cfstring.h"

namespace Kestrovan {

uint32 defaultTextEncoding = kCFStringEncodingMacRoman;

const char ConstString::kEmpty8[1] = {0};
const char16 ConstString::kEmpty16[1] = {0};

namespace {

CFStringEncoding encodingForCodePage(uint32 codePage) {
    switch (codePage) {
        case 932:
            return kCFStringEncodingShiftJIS_X0213;
        case 10029:
            return kCFStringEncodingMacCentralEurRoman;
        case 65001:
            return kCFStringEncodingUTF8;
        case 1252:
            return kCFStringEncodingWindowsLatin1;
        case 2:
            return kCFStringEncodingMacRoman;
        case 0:
            return defaultTextEncoding;
        default:
            return kCFStringEncodingASCII;
    }
}

// The unit each byte of a single-byte encoding stands for, 0 for a byte that
// has no single unit there; null for the other encodings. Each table is
// filled once, byte by byte through the converter itself, so that widening
// through it gives what the converter gives.
const char16* byteTable(CFStringEncoding encoding) {
    struct Table {
        CFStringEncoding encoding;
        std::once_flag filled;
        char16 units[256];
    };
    static Table tables[] = {{kCFStringEncodingMacRoman, {}, {}},
                             {kCFStringEncodingWindowsLatin1, {}, {}},
                             {kCFStringEncodingMacCentralEurRoman, {}, {}},
                             {kCFStringEncodingASCII, {}, {}}};
    for (Table& table : tables) {
        if (table.encoding != encoding)
            continue;
        std::call_once(table.filled, [&table] {
            // Every byte at once: one unit each when the encoding knows them
            // all; else byte by byte.
            UInt8 all[255];
            for (int32 byte = 1; byte < 256; byte++) all[byte - 1] = static_cast<UInt8>(byte);
            if (CFStringRef whole =
                    CFStringCreateWithBytes(kCFAllocatorDefault, all, 255, table.encoding, false)) {
                bool single = CFStringGetLength(whole) == 255;
                if (single)
                    CFStringGetCharacters(whole, CFRangeMake(0, 255), &table.units[1]);
                CFRelease(whole);
                if (single)
                    return;
            }
            for (int32 byte = 1; byte < 256; byte++) {
                const UInt8 raw = static_cast<UInt8>(byte);
                CFStringRef one =
                    CFStringCreateWithBytes(kCFAllocatorDefault, &raw, 1, table.encoding, false);
                if (one && CFStringGetLength(one) == 1)
                    table.units[byte] = CFStringGetCharacterAtIndex(one, 0);
                if (one)
                    CFRelease(one);
            }
        });
        return table.units;
    }
    return nullptr;
}

// Widens count bytes of text (none of them 0) into dest through the table of
// the encoding. False, with dest partly written, when the encoding has no
// table or a byte has no single unit: the caller converts the general way.
bool widenByTable(char16* dest, const char* text, size_t count, CFStringEncoding encoding) {
    const char16* table = byteTable(encoding);
    if (!table)
        return false;
    bool missing = false;
    for (size_t i = 0; i < count; i++) {
        char16 unit = table[static_cast<uint8>(text[i])];
        missing |= unit == 0;
        dest[i] = unit;
    }
    return !missing;
}

// The byte that stands for each unit in a single-byte encoding, the byte
// table turned round: 0 for a unit that no byte, or more than one, stands
// for. Null for the encodings without a byte table. Filled once.
const uint8* unitTable(CFStringEncoding encoding) {
    struct Table {
        CFStringEncoding encoding;
        std::once_flag filled;
        std::unique_ptr<uint8[]> bytes;
    };
    static Table tables[] = {{kCFStringEncodingMacRoman, {}, {}},
                             {kCFStringEncodingWindowsLatin1, {}, {}},
                             {kCFStringEncodingMacCentralEurRoman, {}, {}},
                             {kCFStringEncodingASCII, {}, {}}};
    for (Table& table : tables) {
        if (table.encoding != encoding)
            continue;
        std::call_once(table.filled, [&table] {
            const char16* units = byteTable(table.encoding);
            if (!units)
                return;
            auto bytes = std::make_unique<uint8[]>(65536);
            std::vector<bool> twice(65536);
            for (int32 byte = 1; byte < 256; byte++) {
                char16 unit = units[byte];
                if (unit == 0)
                    continue;
                if (bytes[unit] != 0)
                    twice[unit] = true;
                bytes[unit] = static_cast<uint8>(byte);
            }
            for (int32 unit = 0; unit < 65536; unit++) {
                if (twice[unit])
                    bytes[unit] = 0;
            }
            table.bytes = std::move(bytes);
        });
        return table.bytes.get();
    }
    return nullptr;
}

// Narrows count units of text (none of them 0) into dest through the unit
// table of the encoding: the bytes the converter gives for units that each
// stand for one byte there. False, with dest partly written, when the
// encoding has no table or a unit no single byte: the caller converts the
// general way.
bool narrowByTable(char* dest, const char16* text, size_t count, CFStringEncoding encoding) {
    const uint8* table = unitTable(encoding);
    if (!table)
        return false;
    bool missing = false;
    for (size_t i = 0; i < count; i++) {
        uint8 byte = table[text[i]];
        missing |= byte == 0;
        dest[i] = static_cast<char>(byte);
    }
    return !missing;
}

}  // namespace

// ConstString

int32 ConstString::textLength(const char* text, int32 limit) {
    if (!text)
        return 0;
    if (limit < 0)
        return static_cast<int32>(std::strlen(text));
    return static_cast<int32>(strnlen(text, static_cast<size_t>(limit)));
}

int32 ConstString::textLength(const char16* text, int32 limit) {
    if (!text)
        return 0;
    const char16* end = text;
    if (limit < 0) {
        while (*end) end++;
    } else {
        const char16* last = text + limit;
        while (end < last && *end) end++;
    }
    return static_cast<int32>(end - text);
}

ConstString::ConstString(const char* text)
    : buffer8(const_cast<char*>(text)), len(text ? std::strlen(text) : 0), isWide(false) {}

ConstString::ConstString(const char16* text)
    : buffer16(const_cast<char16*>(text)), len(textLength(text)), isWide(true) {}

ConstString::ConstString(const ConstString& other, int32 offset)
    : buffer(other.buffer), len(other.len), isWide(other.isWide) {
    if (offset > 0 && buffer) {
        int32 skipped = offset < static_cast<int32>(len) ? offset : static_cast<int32>(len);
        buffer = static_cast<char*>(buffer) + skipped * (isWide ? 2 : 1);
        len = len - skipped;
    }
}

ConstString::ConstString(const void* text, int32 length, bool wide)
    : buffer(const_cast<void*>(text)), len(length), isWide(wide) {}

ConstString::~ConstString() = default;

int32 ConstString::length() const {
    return len;
}

const char* ConstString::chars8() const {
    return !isWide && buffer ? buffer8 : kEmpty8;
}

const char16* ConstString::chars16() const {
    return isWide && buffer ? buffer16 : kEmpty16;
}

const char16* ConstString::nativeChars() const {
    return chars16();
}

const void* ConstString::getBuffer() const {
    return buffer;
}

char8 ConstString::charAt8(int32 index) const {
    if (isWide || !buffer || index < 0 || index >= static_cast<int32>(len))
        return 0;
    return static_cast<char8>(buffer8[index]);
}

char16 ConstString::charAt16(int32 index) const {
    if (!isWide || !buffer || index < 0 || index >= static_cast<int32>(len))
        return 0;
    return buffer16[index];
}

int32 ConstString::convertToWide(char16* dest16, const char* src8, int32 destCapacity,
                                 uint32 codePage) {
    // A text that fits, through the byte table when its encoding has one.
    size_t units =
        dest16 && src8 ? strnlen(src8, static_cast<size_t>(std::max(destCapacity, 0))) : 0;
    if (units > 0 && units < static_cast<size_t>(destCapacity)) {
        if (widenByTable(dest16, src8, units, encodingForCodePage(codePage))) {
            dest16[units] = 0;
            return static_cast<int32>(units) + 1;
        }
    }
    CFStringRef string = CFStringCreateWithCString(kCFAllocatorDefault, src8 ? src8 : "",
                                                   encodingForCodePage(codePage));
    if (!string)
        return 0;
    // One unit of the capacity is the terminator's.
    CFIndex room = dest16 && destCapacity > 1 ? (static_cast<CFIndex>(destCapacity) - 1) * 2 : 0;
    CFIndex used = 0;
    CFIndex converted = CFStringGetBytes(string, CFRangeMake(0, CFStringGetLength(string)),
                                         kCFStringEncodingUnicode, 0x20, false,
                                         reinterpret_cast<UInt8*>(dest16), room, &used);
    CFRelease(string);
    if (converted < 1 || used / 2 >= INT32_MAX)
        return 0;
    if (dest16)
        dest16[used / 2] = 0;
    return static_cast<int32>(used / 2) + 1;
}

int32 ConstString::convertToNarrow(char* dest8, const char16* src16, int32 destSize,
                                   uint32 codePage) {
    if (!src16)
        return 0;
    int32 units = textLength(src16);
    if (!dest8) {
        CFIndex most = CFStringGetMaximumSizeForEncoding(units, encodingForCodePage(codePage));
        return most < INT32_MAX ? static_cast<int32>(most) : 0;
    }
    return narrowUnits(dest8, src16, units, destSize, codePage);
}

int32 ConstString::narrowUnits(char* dest8, const char16* src16, int32 units, int32 destSize,
                               uint32 codePage) {
    if (destSize < 1)
        return 0;
    // A text that fits, through the unit table when its encoding has one.
    if (units > 0 && units < destSize &&
        narrowByTable(dest8, src16, static_cast<size_t>(units), encodingForCodePage(codePage))) {
        dest8[units] = 0;
        return units + 1;
    }
    CFStringRef string =
        CFStringCreateWithCharactersNoCopy(kCFAllocatorDefault, src16, units, kCFAllocatorNull);
    if (!string)
        return 0;
    // One byte of the size is the terminator's.
    CFIndex used = 0;
    CFIndex converted =
        CFStringGetBytes(string, CFRangeMake(0, units), encodingForCodePage(codePage), '?', false,
                         reinterpret_cast<UInt8*>(dest8), destSize - 1, &used);
    CFRelease(string);
    dest8[used] = 0;
    return converted > 0 ? static_cast<int32>(std::strlen(dest8)) + 1 : 0;
}

bool ConstString::widenChar(char8 c, char16& result) {
    if (c == 0) {
        result = 0;  // the terminator of either width
        return true;
    }
    const char text[2] = {static_cast<char>(c), 0};
    char16 wide[3];
    if (convertToWide(wide, text, 3, 0) != 2)
        return false;
    result = wide[0];
    return true;
}

bool ConstString::narrowChar(char16 c, char8& result) {
    if (c == 0) {
        result = 0;
        return true;
    }
    const char16 text[2] = {c, 0};
    char narrow[8];
    if (convertToNarrow(narrow, text, sizeof(narrow), 0) != 2)
        return false;
    // The loss character stands for one the code page cannot hold.
    if (narrow[0] == '?' && c != u'?')
        return false;
    result = static_cast<char8>(narrow[0]);
    return true;
}

// String

String::String() : ConstString(nullptr, 0, true) {}

String::String(const char* text, int32 n, bool isTerminated) : ConstString(nullptr, 0, false) {
    assignText8(text, n, isTerminated);
}

String::String(const char16* text, int32 n, bool isTerminated) : ConstString(nullptr, 0, true) {
    assignText16(text, n, isTerminated);
}

String::String(const ConstString& other, int32 n) : ConstString(nullptr, 0, other.isWideText()) {
    assignString(other, n);
}

String::String(const String& other) : String(static_cast<const ConstString&>(other)) {}

String::String(String&& other) noexcept : ConstString(nullptr, 0, other.isWide) {
    moveFrom(other);
}

String::~String() {
    reserveChars(0, isWide, false);
}

String& String::operator=(String&& other) noexcept {
    moveFrom(other);
    return *this;
}

const char* String::chars8() const {
    if (isWide)
        const_cast<String*>(this)->narrow(0);
    return ConstString::chars8();
}

const char16* String::chars16() const {
    if (!isWide)
        const_cast<String*>(this)->widen(0);
    return ConstString::chars16();
}

char8 String::charAt8(int32 index) const {
    if (isWide)
        const_cast<String*>(this)->narrow(0);
    return ConstString::charAt8(index);
}

char16 String::charAt16(int32 index) const {
    if (!isWide)
        const_cast<String*>(this)->widen(0);
    return ConstString::charAt16(index);
}

bool String::holdsPointer(const void* p) const {
    if (!buffer || !p)
        return false;
    uintptr_t start = reinterpret_cast<uintptr_t>(buffer);
    uintptr_t at = reinterpret_cast<uintptr_t>(p);
    return at >= start && at < start + (static_cast<uintptr_t>(len) + 1) * (isWide ? 2 : 1);
}

template <class T>
String& String::assignUnits(const T* text, int32 n, bool isTerminated) {
    if (text && text == buffer)
        return *this;
    int32 count;
    if (isTerminated) {
        count = textLength(text, n);
    } else {
        if (n < 0)
            return *this;
        count = text ? n : 0;
    }
    if (count > kMaxLength)
        return *this;
    // Text from inside our own buffer must survive the reallocation.
    std::basic_string<T> copy;
    if (holdsPointer(text)) {
        copy.assign(text, text + count);
        text = copy.data();
    }
    if (!reserveChars(count, sizeof(T) == 2, false))
        return *this;
    if (count > 0) {
        std::memcpy(buffer, text, static_cast<size_t>(count) * sizeof(T));
        unitsOf<T>()[count] = 0;
    }
    len = count;
    return *this;
}

String& String::assignText8(const char* text, int32 n, bool isTerminated) {
    return assignUnits(text, n, isTerminated);
}

String& String::assignText16(const char16* text, int32 n, bool isTerminated) {
    return assignUnits(text, n, isTerminated);
}

String& String::assignString(const ConstString& other, int32 n) {
    if (&other == this)
        return *this;
    if (n < 0)
        n = other.length();
    // Read in the width the other has, so that it is not converted.
    if (other.isWideText())
        return assignText16(other.chars16(), n);
    return assignText8(other.chars8(), n);
}

template <class T>
String& String::assignRepeated(T c, int32 count) {
    if (count > kMaxLength)
        return *this;
    if (count <= 0) {
        reserveChars(0, sizeof(T) == 2, false);
        return *this;
    }
    if (!reserveChars(count, sizeof(T) == 2, false))
        return *this;
    T* units = unitsOf<T>();
    for (int32 i = 0; i < count; i++) units[i] = c;
    units[count] = 0;
    len = count;
    return *this;
}

String& String::assignChar8(char8 c, int32 count) {
    return assignRepeated(static_cast<char>(c), count);
}

String& String::assignChar16(char16 c, int32 count) {
    return assignRepeated(c, count);
}

String& String::assignLengthPrefixed(const uint8* text) {
    if (!text)
        return assignText8(nullptr);
    return assignText8(reinterpret_cast<const char*>(text + 1), text[0], false);
}

bool String::assignUtf8(const char* text) {
    assignText8(text);
    return widen(65001);
}

bool String::reserveChars(int32 newLength, bool wide, bool fill) {
    if (newLength < 0 || newLength > kMaxLength)
        return false;
    if (newLength == 0) {
        std::free(buffer);
        buffer = nullptr;
        len = 0;
        isWide = wide;
        return true;
    }
    size_t width = wide ? 2 : 1;
    size_t newSize = (static_cast<size_t>(newLength) + 1) * width;
    size_t oldSize = (static_cast<size_t>(len) + 1) * (isWide ? 2 : 1);
    if (!buffer) {
        void* fresh = std::malloc(newSize);
        if (!fresh)
            return false;
        std::memset(fresh, 0, width);
        buffer = fresh;
    } else if (oldSize != newSize) {
        void* resized = std::realloc(buffer, newSize);
        if (!resized)
            return false;
        buffer = resized;
        if (newSize < oldSize)
            std::memset(static_cast<char*>(buffer) + newLength * width, 0, width);
    }
    isWide = wide;
    if (fill && newLength > static_cast<int32>(len)) {
        for (int32 i = len; i < newLength; i++) {
            if (wide)
                buffer16[i] = ' ';
            else
                buffer8[i] = ' ';
        }
        std::memset(static_cast<char*>(buffer) + newLength * width, 0, width);
    }
    return true;
}

void String::adoptBuffer(void* newBuffer, bool wide) {
    if (newBuffer == buffer) {
        isWide = wide;
        recountLength();
        return;
    }
    reserveChars(0, wide, false);
    buffer = newBuffer;
    recountLength();
}

void* String::detachBuffer() {
    void* detached = buffer;
    buffer = nullptr;
    len = 0;
    return detached;
}

void String::moveFrom(String& other) {
    if (&other == this)
        return;
    reserveChars(0, isWide, false);
    buffer = other.buffer;
    len = other.len;
    isWide = other.isWide;
    other.buffer = nullptr;
    other.len = 0;
}

void String::recountLength() {
    if (!buffer)
        len = 0;
    else if (isWide)
        len = textLength(buffer16);
    else
        len = std::strlen(buffer8);
}

bool String::widen(uint32 codePage) {
    if (isWide)
        return true;
    if (!buffer || len == 0) {
        // An emptied 8-bit buffer may be too short for a 16-bit terminator.
        reserveChars(0, true, false);
        return true;
    }
    CFStringEncoding encoding = encodingForCodePage(codePage);
    if (byteTable(encoding)) {
        size_t units = std::strlen(buffer8);
        auto* wide = static_cast<char16*>(std::malloc((units + 1) * 2));
        if (!wide)
            return false;
        if (widenByTable(wide, buffer8, units, encoding)) {
            wide[units] = 0;
            std::free(buffer);
            buffer16 = wide;
            isWide = true;
            len = static_cast<uint32>(units);
            return true;
        }
        std::free(wide);
    }
    // Made once and copied out whole: the same result as measuring with
    // convertToWide and converting after, for half the work.
    CFStringRef string =
        CFStringCreateWithCString(kCFAllocatorDefault, buffer8, encodingForCodePage(codePage));
    if (!string)
        return false;
    CFIndex units = CFStringGetLength(string);
    char16* wide = units > 0 && units <= kMaxLength
                       ? static_cast<char16*>(std::malloc((static_cast<size_t>(units) + 1) * 2))
                       : nullptr;
    if (wide) {
        CFStringGetCharacters(string, CFRangeMake(0, units), wide);
        wide[units] = 0;
    }
    CFRelease(string);
    if (!wide)
        return false;
    std::free(buffer);
    buffer16 = wide;
    isWide = true;
    recountLength();
    return true;
}

bool String::narrow(uint32 codePage) {
    if (!isWide) {
        if (codePage == 0)
            return true;
        if (!widen(0))
            return false;
    }
    if (!buffer || len == 0) {
        isWide = false;  // a 16-bit zero reads as an 8-bit one
        return true;
    }
    // As convertToNarrow measures and converts, counting the units once.
    int32 units = textLength(buffer16);
    CFStringEncoding encoding = encodingForCodePage(codePage);
    if (unitTable(encoding)) {
        auto* bytes = static_cast<char*>(std::malloc(static_cast<size_t>(units) + 1));
        if (!bytes)
            return false;
        if (narrowByTable(bytes, buffer16, static_cast<size_t>(units), encoding)) {
            bytes[units] = 0;
            std::free(buffer);
            buffer8 = bytes;
            isWide = false;
            len = static_cast<uint32>(units);
            return true;
        }
        std::free(bytes);
    }
    CFIndex most = CFStringGetMaximumSizeForEncoding(units, encodingForCodePage(codePage));
    if (most < 1 || most >= INT32_MAX)
        return false;
    char* narrow = static_cast<char*>(std::malloc(static_cast<size_t>(most) + 1));
    if (!narrow)
        return false;
    int32 written = narrowUnits(narrow, buffer16, units, static_cast<int32>(most) + 1, codePage);
    if (written < 1) {
        std::free(narrow);
        return false;
    }
    // The measure is the most the encoding can need; keep only what is used.
    if (written < most + 1) {
        if (char* fitted = static_cast<char*>(std::realloc(narrow, static_cast<size_t>(written))))
            narrow = fitted;
    }
    std::free(buffer);
    buffer8 = narrow;
    isWide = false;
    len = written - 1;
    return true;
}

}  // namespace Kestrovan
