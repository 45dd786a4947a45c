// The CoreFoundation hand-over of strings, Unicode normalisation and case
// mapping.
#include <cstdlib>
#include <cstring>

#include "base/fstring.h"

namespace Kestrovan {

// Moves string text to and from CoreFoundation, and uses this to normalise wide text and to change
// case. toCFString makes a new CFString that the caller must release; fromCFString converts into a
// fresh buffer and adopts it only when complete. normalizeUnicode chains the two around an
// in-place normalisation. Case mapping goes unit by unit through mapCharAt: 8-bit text changes
// only in its ASCII letters, 16-bit text uses a table for the first 256 characters and
// CoreFoundation for the rest, so the length stays the same.
CFStringRef ConstString::toCFString(uint32 encoding, bool isMutable) const {
    if (encoding == kWidthEncoding)
        encoding = isWide ? kCFStringEncodingUnicode : kCFStringEncodingASCII;
    if (isMutable) {
        // A maximum length of 0 means no limit, so normalisation can later lengthen the string, as
        // form D does when it splits é into e and an accent.
        CFMutableStringRef string = CFStringCreateMutable(kCFAllocatorDefault, 0);
        if (isWide)
            CFStringAppendCharacters(string, buffer16, buffer ? len : 0);
        else if (buffer)
            CFStringAppendCString(string, buffer8, encoding);
        return string;
    }
    if (isWide)
        return CFStringCreateWithBytes(kCFAllocatorDefault, static_cast<const UInt8*>(buffer),
                                       buffer ? static_cast<CFIndex>(len) * 2 : 0, encoding, false);
    return CFStringCreateWithCString(kCFAllocatorDefault, buffer ? buffer8 : "", encoding);
}

bool ConstString::matchesCFLength(int32 mode) const {
    if (!isWide || mode != 0)
        return false;
    CFStringRef string = toCFString();
    bool matches = string && CFStringGetLength(string) == static_cast<CFIndex>(len);
    if (string)
        CFRelease(string);
    return matches;
}

bool String::fromCFString(CFStringRef string, uint32 encoding) {
    CFIndex count = CFStringGetLength(string);
    if (isWide) {
        if (encoding == kWidthEncoding)
            encoding = kCFStringEncodingUnicode;
        // A wide string holds 16-bit units: the bytes of an 8-bit encoding
        // would be read two at a time, and past their end.
        if (encoding != kCFStringEncodingUnicode && encoding != kCFStringEncodingUTF16BE &&
            encoding != kCFStringEncodingUTF16LE)
            return false;
        if (count == 0) {
            reserveChars(0, true, false);
            return false;
        }
        if (count > kMaxLength)
            return false;
        // Converted beside the text, so that a failure loses nothing.
        size_t size = (static_cast<size_t>(count) + 1) * 2;
        // Ten units need 22 bytes: 20 for the text and 2 for the terminator, which the limit given
        // to CFStringGetBytes leaves out.
        char* converted = static_cast<char*>(std::malloc(size));
        if (!converted)
            return false;
        CFIndex used = 0;
        // A character the encoding lacks becomes a space (0x20), and false asks for no byte order
        // mark. The result counts converted units, so below 1 means that nothing was converted.
        if (CFStringGetBytes(string, CFRangeMake(0, count), encoding, 0x20, false,
                             reinterpret_cast<UInt8*>(converted), count * 2, &used) < 1) {
            std::free(converted);
            return false;
        }
        std::memset(converted + used, 0, 2);
        adoptBuffer(converted, true);
        return true;
    }
    if (!string)
        return false;
    if (encoding == kWidthEncoding)
        encoding = kCFStringEncodingASCII;
    // Room for the most bytes the encoding can need: three per unit in UTF-8.
    CFIndex size = CFStringGetMaximumSizeForEncoding(count, encoding) + 1;
    // Judged by the worst case, not by the actual text: in UTF-8, 100 units count as 300 bytes
    // even when all are ASCII.
    if (size - 1 > kMaxLength)
        return false;
    char* converted = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
    if (!converted)
        return false;
    // Unlike the wide branch, this has no replacement character: the call fails when the encoding
    // lacks a character, such as é in ASCII, and the old text stays.
    if (!CFStringGetCString(string, converted, size, encoding)) {
        std::free(converted);
        return false;
    }
    adoptBuffer(converted, false);
    return true;
}

bool String::normalizeUnicode(int32 form) {
    if (!isWide)
        return false;
    if (!buffer)
        return true;
    CFStringNormalizationForm cfForm;
    switch (form) {
        case 0:
            cfForm = kCFStringNormalizationFormC;
            break;
        case 2:
            cfForm = kCFStringNormalizationFormKC;
            break;
        case 3:
            cfForm = kCFStringNormalizationFormKD;
            break;
        default:
            cfForm = kCFStringNormalizationFormD;
            break;
    }
    // CFStringNormalize edits in place, so the copy must be the mutable kind; this is also what
    // makes the const_cast below valid.
    CFStringRef string = toCFString(kWidthEncoding, true);
    if (!string)
        return false;
    CFStringNormalize(const_cast<CFMutableStringRef>(string), cfForm);
    bool converted = fromCFString(string);
    CFRelease(string);
    return converted;
}

// Only ASCII letters change ('a', 97, becomes 'A', 65), so the bytes of a multi-byte UTF-8
// character stay intact.
char8 toUpperChar8(char8 c) {
    return c >= 'a' && c <= 'z' ? static_cast<char8>(c - 32) : c;
}

char8 toLowerChar8(char8 c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char8>(c + 32) : c;
}

namespace {

// Maps one unit in a two-unit buffer of its own: when the mapping takes more
// than one unit the second unit is no longer zero, and the character stays.
char16 mapChar16(char16 c, void (*map)(CFMutableStringRef, CFLocaleRef)) {
    UniChar units[2] = {c, 0};
    // The string works directly in units, with length 1 and capacity 2; kCFAllocatorNull keeps
    // CoreFoundation from freeing the stack array.
    CFMutableStringRef string = CFStringCreateMutableWithExternalCharactersNoCopy(
        kCFAllocatorDefault, units, 1, 2, kCFAllocatorNull);
    if (!string)
        return c;
    map(string, nullptr);
    // The upper case of ß is SS, which gives length 2, so ß is kept.
    bool single = CFStringGetLength(string) == 1;
    CFRelease(string);
    return single && units[1] == 0 ? units[0] : c;
}

// The mappings of the first 256 characters (ASCII and Latin-1), made once
// through mapChar16 itself; the other characters are mapped one by one.
struct Latin1Cases {
    // Entries are 16 bits wide because a mapping can leave the range: ÿ (0xFF) has the upper case
    // 0x178.
    char16 upper[256];
    char16 lower[256];
};

const Latin1Cases& latin1Cases() {
    static const Latin1Cases cases = [] {
        Latin1Cases made;
        for (int32 c = 0; c < 256; c++) {
            made.upper[c] = mapChar16(static_cast<char16>(c), &CFStringUppercase);
            made.lower[c] = mapChar16(static_cast<char16>(c), &CFStringLowercase);
        }
        return made;
    }();
    return cases;
}

}  // namespace

char16 toUpperChar16(char16 c) {
    return c < 256 ? latin1Cases().upper[c] : mapChar16(c, &CFStringUppercase);
}

char16 toLowerChar16(char16 c) {
    return c < 256 ? latin1Cases().lower[c] : mapChar16(c, &CFStringLowercase);
}

void String::makeUpper() {
    for (int32 i = 0; i < static_cast<int32>(len); i++) makeUpperAt(i);
}

void String::makeLower() {
    for (int32 i = 0; i < static_cast<int32>(len); i++) makeLowerAt(i);
}

void String::makeUpperAt(int32 index) {
    mapCharAt(index, &toUpperChar8, &toUpperChar16);
}

void String::makeLowerAt(int32 index) {
    mapCharAt(index, &toLowerChar8, &toLowerChar16);
}

// Replaces one unit in place; an index outside the text changes nothing.
void String::mapCharAt(int32 index, char8 (*map8)(char8), char16 (*map16)(char16)) {
    if (!buffer || index < 0 || index >= static_cast<int32>(len))
        return;
    if (isWide)
        buffer16[index] = map16(buffer16[index]);
    else
        buffer8[index] = static_cast<char>(map8(static_cast<char8>(buffer8[index])));
}

}  // namespace Kestrovan
