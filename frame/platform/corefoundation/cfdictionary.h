// Dictionaries, numbers and attributed strings: the small value objects that
// text attributes are made of. A dictionary retains its keys and values and
// finds keys by identity or, for strings, by equal text.
#pragma once

#include "corefoundation/cfstring.h"

struct CFDictionaryObject;
typedef CFDictionaryObject* CFMutableDictionaryRef;

// Only the CFType behaviour exists: keys and values are retained and
// released. The callback records are accepted for the call shape.
struct CFDictionaryKeyCallBacks {
    int version;
};
struct CFDictionaryValueCallBacks {
    int version;
};
extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;

// A dictionary of numValues pairs; a later duplicate key replaces an earlier
// one.
CFDictionaryRef CFDictionaryCreate(CFAllocatorRef allocator, const void** keys, const void** values,
                                   CFIndex numValues, const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks);
CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary);
// The value under the key (not retained), or null.
const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key);

struct CFNumberObject;
typedef const CFNumberObject* CFNumberRef;
typedef CFIndex CFNumberType;
enum : CFNumberType { kCFNumberSInt32Type = 3, kCFNumberIntType = 9, kCFNumberDoubleType = 13 };

CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType type, const void* valuePtr);
// Converts into the asked type; false when a fraction or range was lost.
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* valuePtr);

struct CFAttributedStringObject;
typedef const CFAttributedStringObject* CFAttributedStringRef;

// A text with one set of attributes over its whole length; both retained.
CFAttributedStringRef CFAttributedStringCreate(CFAllocatorRef allocator, CFStringRef string,
                                               CFDictionaryRef attributes);
CFStringRef CFAttributedStringGetString(CFAttributedStringRef string);
CFIndex CFAttributedStringGetLength(CFAttributedStringRef string);
// The attributes at a position (the same for the whole text); null outside it.
CFDictionaryRef CFAttributedStringGetAttributes(CFAttributedStringRef string, CFIndex location,
                                                CFRange* effectiveRange);
