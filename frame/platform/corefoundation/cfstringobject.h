// The string object behind CFStringRef, shared by the sources of the string
// services; not for use outside this library.
#pragma once

#include <string>

#include "corefoundation/cfstring.h"

struct CFStringObject : CFTypeObject {
    CFStringObject() = default;
    ~CFStringObject() override;

    const UniChar* data() const { return external ? external : own.data(); }
    CFIndex size() const { return external ? externalLength : static_cast<CFIndex>(own.size()); }

    // Replaces the whole text; the caller's buffer of a mutable string with
    // external characters is written in place while the text fits.
    void setText(const UniChar* chars, CFIndex count);
    void append(const UniChar* chars, CFIndex count);

    std::u16string own;           // the text, unless it lives in external
    UniChar* external = nullptr;  // a caller's buffer, used in place
    CFIndex externalLength = 0;
    CFIndex externalCapacity = 0;  // units that may be written (mutable only)
    bool freesExternal = false;    // external came from malloc and is ours
    bool isMutable = false;
};
