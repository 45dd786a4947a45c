/*
 * Copies, fills and empties a tagged union whose owner flag decides whether its text or object
 * must be released. A copy of a non-null text or object owns its share even when the source only
 * borrowed it. The set functions empty the holder first and then borrow, because the new value
 * overwrites the pointer that empty() needs.
 */
#include "base/variantvalue.h"

#include <cstdlib>
#include <cstring>

#include "base/funknown.h"

namespace Kestrovan {

VariantValue::VariantValue(const VariantValue& other) : type(kEmpty), intValue(0) {
    copyFrom(other);
}

VariantValue& VariantValue::operator=(const VariantValue& other) {
    // Without this test empty() would free the text that is about to be copied.
    if (this == &other)
        return *this;
    empty();
    copyFrom(other);
    return *this;
}

// Overwrites the fields without releasing anything, so the holder must be empty beforehand.
void VariantValue::copyFrom(const VariantValue& other) {
    type = other.type;
    if ((other.type & kString8) && other.string8) {
        size_t length = std::strlen(other.string8);
        string8 = static_cast<char*>(std::malloc(length + 1));
        if (!string8) {
            type = kEmpty;
            return;
        }
        std::memcpy(string8, other.string8, length + 1);
        // A borrowed text of type 4 becomes 4 | 16 = 20 in the copy.
        type |= kOwner;
    } else if ((other.type & kString16) && other.string16) {
        size_t units = 0;
        while (other.string16[units]) units++;
        units++;  // the terminator
        string16 = static_cast<char16*>(std::malloc(units * sizeof(char16)));
        if (!string16) {
            type = kEmpty;
            return;
        }
        std::memcpy(string16, other.string16, units * sizeof(char16));
        type |= kOwner;
    } else if ((other.type & kObject) && other.object) {
        object = other.object;
        object->addReference();
        type |= kOwner;
    } else {
        intValue = other.intValue;
    }
}

void VariantValue::empty() {
    if (type & kOwner) {
        if ((type & kString8) && string8)
            std::free(string8);
        else if ((type & kString16) && string16)
            std::free(string16);
        else if ((type & kObject) && object)
            object->dropReference();
    }
    // With the owner flag gone, a second call releases nothing.
    type = kEmpty;
    intValue = 0;
}

void VariantValue::setInt(int64 value) {
    empty();
    type = kInteger;
    intValue = value;
}

void VariantValue::setFloat(double value) {
    empty();
    type = kFloat;
    floatValue = value;
}

void VariantValue::setString8(const char* text) {
    empty();
    // Without the owner flag the text is not freed here, so the caller must keep it alive while
    // the holder points to it.
    type = kString8;
    string8 = const_cast<char*>(text);
}

void VariantValue::setString16(const char16* text) {
    empty();
    type = kString16;
    string16 = const_cast<char16*>(text);
}

void VariantValue::setObject(FUnknown* unknown) {
    empty();
    type = kObject;
    object = unknown;
}

}  // namespace Kestrovan
