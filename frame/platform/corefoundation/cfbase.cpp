/*
 * Objects start with a count of 1, and the release that takes it to 0 deletes the object through
 * its virtual destructor.
 */
#include "corefoundation/cfbase.h"

struct CFAllocatorObject {
    int kind;
};

const CFAllocatorRef kCFAllocatorDefault = nullptr;

static const CFAllocatorObject nullAllocator{1};
const CFAllocatorRef kCFAllocatorNull = &nullAllocator;

static CFTypeObject* toObject(CFTypeRef object) {
    return static_cast<CFTypeObject*>(const_cast<void*>(object));
}

CFTypeRef CFRetain(CFTypeRef object) {
    if (object)
        toObject(object)->retainCount.fetch_add(1);
    return object;
}

void CFRelease(CFTypeRef object) {
    if (!object)
        return;
    CFTypeObject* o = toObject(object);
    // fetch_sub answers the count before the subtraction, so 1 means that this was the last
    // reference.
    if (o->retainCount.fetch_sub(1) == 1)
        delete o;
}

CFIndex CFGetRetainCount(CFTypeRef object) {
    return object ? toObject(object)->retainCount.load() : 0;
}
