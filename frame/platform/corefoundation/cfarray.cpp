/*
 * An ordered list that owns one reference to each value: appending retains, destroying the array
 * releases, and reading hands out the pointer without a new reference.
 */
#include "corefoundation/cfarray.h"

#include <vector>

struct CFArrayObject : CFTypeObject {
    CFIndex capacity = 0;
    std::vector<const void*> values;
    ~CFArrayObject() override {
        for (const void* value : values) CFRelease(value);
    }
};

const CFArrayCallBacks kCFTypeArrayCallBacks{0};

CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex capacity, const CFArrayCallBacks*) {
    auto* array = new CFArrayObject;
    array->capacity = capacity > 0 ? capacity : 0;
    return array;
}

CFIndex CFArrayGetCount(CFArrayRef array) {
    return array ? CFIndex(array->values.size()) : 0;
}

const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index) {
    if (!array || index < 0 || index >= CFIndex(array->values.size()))
        return nullptr;
    return array->values[size_t(index)];
}

void CFArrayAppendValue(CFMutableArrayRef array, const void* value) {
    // A capacity of 0 switches the limit off. With capacity 2 the third append returns here,
    // before the retain, so no reference is left over.
    if (!array || !value || (array->capacity && CFIndex(array->values.size()) >= array->capacity))
        return;
    CFRetain(value);
    array->values.push_back(value);
}
