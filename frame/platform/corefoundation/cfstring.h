// Strings: immutable and mutable sequences of UTF-16 units, made from and
// turned into bytes of a text encoding. Code pages go through the C library's
// iconv, with no transliteration: a character an encoding cannot hold becomes
// the caller's loss byte (one per UTF-16 unit), and bytes that are not valid in
// their encoding are refused.
#pragma once

#include <cstdarg>

#include "corefoundation/cfbase.h"

typedef uint8_t UInt8;
typedef char16_t UniChar;  // one UTF-16 code unit
typedef uint32_t CFStringEncoding;

enum : CFStringEncoding {
    kCFStringEncodingMacRoman = 0,
    kCFStringEncodingMacCentralEurRoman = 29,
    kCFStringEncodingUnicode = 0x0100,  // UTF-16 in host order
    kCFStringEncodingWindowsLatin1 = 0x0500,
    kCFStringEncodingASCII = 0x0600,
    kCFStringEncodingShiftJIS_X0213 = 0x0628,
    kCFStringEncodingUTF8 = 0x08000100,
    kCFStringEncodingUTF16BE = 0x10000100,
    kCFStringEncodingUTF16LE = 0x14000100,
    kCFStringEncodingInvalidId = 0xFFFFFFFFU
};

struct CFRange {
    CFIndex location;
    CFIndex length;
};
inline CFRange CFRangeMake(CFIndex location, CFIndex length) {
    return CFRange{location, length};
}

struct CFStringObject;
typedef const CFStringObject* CFStringRef;
typedef CFStringObject* CFMutableStringRef;

// Creation. Each answers a new string with retain count 1, or null when the
// bytes are not valid in the encoding (or the encoding is unknown).
CFStringRef CFStringCreateWithCString(CFAllocatorRef allocator, const char* cString,
                                      CFStringEncoding encoding);
// With isExternalRepresentation, UTF-16 bytes may start with a byte-order mark
// that selects their order (and is not part of the text).
CFStringRef CFStringCreateWithBytes(CFAllocatorRef allocator, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation);
CFStringRef CFStringCreateWithCharacters(CFAllocatorRef allocator, const UniChar* chars,
                                         CFIndex numChars);
// Uses the caller's characters in place. With contentsDeallocator
// kCFAllocatorNull they stay the caller's; with kCFAllocatorDefault the string
// frees them (they came from malloc) when it goes away.
CFStringRef CFStringCreateWithCharactersNoCopy(CFAllocatorRef allocator, const UniChar* chars,
                                               CFIndex numChars,
                                               CFAllocatorRef contentsDeallocator);
// maxLength is a hint of the expected size (0: none); no limit is enforced.
CFMutableStringRef CFStringCreateMutable(CFAllocatorRef allocator, CFIndex maxLength);
// A mutable string that edits the caller's buffer of capacity units in place as
// long as the text fits; a longer text moves into storage of its own and the
// caller's buffer keeps what it last held.
CFMutableStringRef CFStringCreateMutableWithExternalCharactersNoCopy(
    CFAllocatorRef allocator, UniChar* chars, CFIndex numChars, CFIndex capacity,
    CFAllocatorRef externalCharactersAllocator);

void CFStringAppendCharacters(CFMutableStringRef string, const UniChar* chars, CFIndex numChars);
// Appends nothing when the bytes are not valid in the encoding.
void CFStringAppendCString(CFMutableStringRef string, const char* cString,
                           CFStringEncoding encoding);

CFIndex CFStringGetLength(CFStringRef string);
// 0 for an index outside the text.
UniChar CFStringGetCharacterAtIndex(CFStringRef string, CFIndex index);
// The units of range (which must lie inside the text) into buffer.
void CFStringGetCharacters(CFStringRef string, CFRange range, UniChar* buffer);

// Converts the units of range into the encoding and answers the number of units
// converted. Conversion stops where buffer (maxBufLen bytes) is full, never in
// the middle of a character; with buffer null it only measures. A unit the
// encoding cannot hold becomes lossByte, or ends the conversion when lossByte is
// 0. usedBufLen, when not null, receives the number of bytes produced. With
// isExternalRepresentation, UTF-16 output starts with a byte-order mark.
CFIndex CFStringGetBytes(CFStringRef string, CFRange range, CFStringEncoding encoding,
                         UInt8 lossByte, Boolean isExternalRepresentation, UInt8* buffer,
                         CFIndex maxBufLen, CFIndex* usedBufLen);
// The whole text, zero-terminated, into buffer of bufferSize bytes; false when
// it does not fit or a character cannot be held by the encoding.
Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding);
// The most bytes length UTF-16 units can need in the encoding (no terminator);
// 0 for an unknown encoding.
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
Boolean CFStringIsEncodingAvailable(CFStringEncoding encoding);

// Unicode services, on ICU.

typedef enum {
    kCFStringNormalizationFormD = 0,
    kCFStringNormalizationFormKD = 1,
    kCFStringNormalizationFormC = 2,
    kCFStringNormalizationFormKC = 3
} CFStringNormalizationForm;

void CFStringNormalize(CFMutableStringRef string, CFStringNormalizationForm form);

struct CFLocaleObject;
typedef const CFLocaleObject* CFLocaleRef;

// Full case mapping, the same in every language (the locale is ignored): a
// character may map to several (the sharp s upper-cases to "SS").
void CFStringUppercase(CFMutableStringRef string, CFLocaleRef locale);
void CFStringLowercase(CFMutableStringRef string, CFLocaleRef locale);

typedef CFIndex CFComparisonResult;
enum : CFComparisonResult {
    kCFCompareLessThan = -1,
    kCFCompareEqualTo = 0,
    kCFCompareGreaterThan = 1
};

typedef uint32_t CFStringCompareFlags;
enum : CFStringCompareFlags {
    kCFCompareCaseInsensitive = 1  // by case folding; otherwise unit by unit
};

CFComparisonResult CFStringCompare(CFStringRef string1, CFStringRef string2,
                                   CFStringCompareFlags compareOptions);
// Compares the range of string1 with the whole of string2.
CFComparisonResult CFStringCompareWithOptions(CFStringRef string1, CFStringRef string2,
                                              CFRange rangeToCompare,
                                              CFStringCompareFlags compareOptions);

// Formatting. The format's conversions are those of printf, with %S for
// zero-terminated 16-bit text, %C for a 16-bit character, %@ for a CFString
// and %s for 8-bit text in the system encoding (UTF-8). Answers null for a
// malformed format and for the conversions not supported here (%n and
// positional arguments). The format options are not used.
struct CFDictionaryObject;
typedef const CFDictionaryObject* CFDictionaryRef;
CFStringRef CFStringCreateWithFormat(CFAllocatorRef allocator, CFDictionaryRef formatOptions,
                                     CFStringRef format, ...);
CFStringRef CFStringCreateWithFormatAndArguments(CFAllocatorRef allocator,
                                                 CFDictionaryRef formatOptions, CFStringRef format,
                                                 va_list arguments);

// Replaces every occurrence of stringToFind inside rangeToSearch by
// replacementString, case-sensitive (the options are not used); answers the
// number replaced.
CFIndex CFStringFindAndReplace(CFMutableStringRef string, CFStringRef stringToFind,
                               CFStringRef replacementString, CFRange rangeToSearch,
                               CFStringCompareFlags compareOptions);
