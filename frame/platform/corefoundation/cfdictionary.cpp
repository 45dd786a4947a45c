/*
 * Holds small reference-counted values: a fixed set of key and value pairs, a boxed number, and a
 * text joined to one attribute dictionary. A dictionary is a flat list searched from the front.
 * Building and lookup decide key equality through the same helper, so a key occurs only once in
 * it. The two containers retain what they are given and release it in their destructors.
 */
#include "corefoundation/cfdictionary.h"

#include <cmath>
#include <utility>
#include <vector>

#include "corefoundation/cfstringobject.h"

const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks{0};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks{0};

struct CFDictionaryObject : CFTypeObject {
    ~CFDictionaryObject() override {
        for (auto& entry : entries) {
            CFRelease(entry.first);
            CFRelease(entry.second);
        }
    }
    std::vector<std::pair<const void*, const void*>> entries;
};

namespace {

// The cast takes the pointer as a CFTypeObject, so a key that is neither null nor identical to the
// one it is compared with must be such an object; a plain C pointer would be undefined behaviour
// here.
bool isString(const void* object) {
    return object && dynamic_cast<const CFStringObject*>(static_cast<const CFTypeObject*>(object));
}

bool sameKey(const void* a, const void* b) {
    if (a == b)
        return true;
    // Keys that are not strings match by identity alone: two separate numbers holding 5 are
    // different keys. Strings are compared unit by unit, without normalisation.
    if (!isString(a) || !isString(b))
        return false;
    auto* sa = static_cast<const CFStringObject*>(a);
    auto* sb = static_cast<const CFStringObject*>(b);
    return sa->size() == sb->size() && std::u16string_view(sa->data(), sa->size()) ==
                                           std::u16string_view(sb->data(), sb->size());
}

}  // namespace

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef, const void** keys, const void** values,
                                   CFIndex numValues, const CFDictionaryKeyCallBacks*,
                                   const CFDictionaryValueCallBacks*) {
    auto* dictionary = new CFDictionaryObject;
    for (CFIndex i = 0; i < numValues; i++) {
        // The new pair is retained before a replaced pair is released, so an object that is in
        // both keeps a reference throughout.
        CFRetain(keys[i]);
        CFRetain(values[i]);
        bool replaced = false;
        for (auto& entry : dictionary->entries) {
            if (sameKey(entry.first, keys[i])) {
                CFRelease(entry.first);
                CFRelease(entry.second);
                // The key is replaced along with its value, since the old key's reference was just
                // released; the entry keeps its place in the list.
                entry = {keys[i], values[i]};
                replaced = true;
                break;
            }
        }
        if (!replaced)
            dictionary->entries.emplace_back(keys[i], values[i]);
    }
    return dictionary;
}

CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary) {
    return dictionary ? static_cast<CFIndex>(dictionary->entries.size()) : 0;
}

const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key) {
    if (!dictionary)
        return nullptr;
    for (auto& entry : dictionary->entries)
        if (sameKey(entry.first, key))
            return entry.second;
    return nullptr;
}

// isDouble tells which of the two values counts; the other stays zero.
struct CFNumberObject : CFTypeObject {
    bool isDouble = false;
    int64_t integer = 0;
    double real = 0;
};

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType type, const void* valuePtr) {
    if (!valuePtr)
        return nullptr;
    auto* number = new CFNumberObject;
    switch (type) {
        case kCFNumberSInt32Type:
        case kCFNumberIntType:
            number->integer = *static_cast<const int32_t*>(valuePtr);
            break;
        case kCFNumberDoubleType:
            number->isDouble = true;
            number->real = *static_cast<const double*>(valuePtr);
            break;
        default:
            delete number;
            return nullptr;
    }
    return number;
}

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* valuePtr) {
    if (!number || !valuePtr)
        return false;
    if (type == kCFNumberDoubleType) {
        *static_cast<double*>(valuePtr) =
            number->isDouble ? number->real : static_cast<double>(number->integer);
        return true;
    }
    if (type != kCFNumberSInt32Type && type != kCFNumberIntType)
        return false;
    // Integers stored from int32 pass through double exactly. 2.5 stores 2 and returns false
    // because the fraction is lost; 3e9 stores 0 and returns false. The range is tested before the
    // cast, as casting a double outside int32 is undefined; NaN fails the test too.
    double value = number->isDouble ? number->real : static_cast<double>(number->integer);
    double whole = std::trunc(value);
    bool fits = whole >= INT32_MIN && whole <= INT32_MAX;
    *static_cast<int32_t*>(valuePtr) = fits ? static_cast<int32_t>(whole) : 0;
    return fits && whole == value;
}

struct CFAttributedStringObject : CFTypeObject {
    ~CFAttributedStringObject() override {
        CFRelease(string);
        CFRelease(attributes);
    }
    CFStringRef string = nullptr;
    CFDictionaryRef attributes = nullptr;
};

CFAttributedStringRef CFAttributedStringCreate(CFAllocatorRef, CFStringRef string,
                                               CFDictionaryRef attributes) {
    if (!string)
        return nullptr;
    auto* made = new CFAttributedStringObject;
    made->string = static_cast<CFStringRef>(CFRetain(string));
    made->attributes = static_cast<CFDictionaryRef>(CFRetain(attributes));
    return made;
}

CFStringRef CFAttributedStringGetString(CFAttributedStringRef string) {
    return string ? string->string : nullptr;
}

CFIndex CFAttributedStringGetLength(CFAttributedStringRef string) {
    return string ? CFStringGetLength(string->string) : 0;
}

CFDictionaryRef CFAttributedStringGetAttributes(CFAttributedStringRef string, CFIndex location,
                                                CFRange* effectiveRange) {
    CFIndex length = CFAttributedStringGetLength(string);
    // A position equal to the length is already outside, so an empty text has no valid position.
    // effectiveRange is not written in these cases.
    if (!string || location < 0 || location >= length)
        return nullptr;
    if (effectiveRange)
        *effectiveRange = CFRangeMake(0, length);
    return string->attributes;
}
