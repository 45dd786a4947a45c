// Arrays of the CoreFoundation stand-in: ordered lists of CF objects, each
// retained while it is in the array (the type callbacks are the only kind).
#pragma once

#include "corefoundation/cfbase.h"

struct CFArrayObject;
typedef const CFArrayObject* CFArrayRef;
typedef CFArrayObject* CFMutableArrayRef;
struct CFArrayCallBacks {
    CFIndex version;
};
extern const CFArrayCallBacks kCFTypeArrayCallBacks;

// A new empty array with one reference (capacity 0: no limit).
CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef allocator, CFIndex capacity,
                                       const CFArrayCallBacks* callBacks);
CFIndex CFArrayGetCount(CFArrayRef array);
// Null outside the array.
const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index);
// Retains the value; nothing for a null value or beyond the capacity.
void CFArrayAppendValue(CFMutableArrayRef array, const void* value);
