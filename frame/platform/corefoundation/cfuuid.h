// UUIDs: random version-4 UUIDs from the kernel's random source.
#pragma once

#include "corefoundation/cfbase.h"

struct CFUUIDBytes {
    uint8_t byte0, byte1, byte2, byte3, byte4, byte5, byte6, byte7;
    uint8_t byte8, byte9, byte10, byte11, byte12, byte13, byte14, byte15;
};

struct CFUUIDObject;
typedef const CFUUIDObject* CFUUIDRef;

// A new random (version 4, RFC 4122 variant) UUID, or null when the system has
// no random bytes to give.
CFUUIDRef CFUUIDCreate(CFAllocatorRef allocator);
CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid);
