// The common ground of our CoreFoundation stand-in: reference-counted objects
// released with CFRelease, allocators (only the default one exists).
#pragma once

#include <atomic>
#include <cstdint>

typedef long CFIndex;
typedef unsigned char Boolean;

// Every stand-in object derives from this base, as its first and only base,
// so that CFRetain and CFRelease work on all of them through CFTypeRef.
struct CFTypeObject {
    CFTypeObject() : retainCount(1) {}
    virtual ~CFTypeObject() = default;
    std::atomic<long> retainCount;
};

typedef const void* CFTypeRef;

struct CFAllocatorObject;
typedef const CFAllocatorObject* CFAllocatorRef;
// The one allocator: the process heap (malloc and free).
extern const CFAllocatorRef kCFAllocatorDefault;
// Allocates nothing and frees nothing: given as the deallocator of a caller's
// buffer, the buffer stays the caller's.
extern const CFAllocatorRef kCFAllocatorNull;

CFTypeRef CFRetain(CFTypeRef object);
void CFRelease(CFTypeRef object);
CFIndex CFGetRetainCount(CFTypeRef object);
