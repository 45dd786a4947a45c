// StringObject: a reference-counted String that speaks IStringResult and
// IString. A caller makes one, hands its interface to an operation that fills
// it, and takes the text out (String::moveFrom).
#pragma once

#include "base/fobject.h"
#include "base/fstring.h"
#include "base/istring.h"

namespace Kestrovan {

class StringObject : public FObject, public String, public IStringResult, public IString {
    FCLASS(StringObject, FObject)
public:
    // Reference count 1, the text empty and wide.
    StringObject() = default;

    // FUnknown, one reference count for the object and both interfaces.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return FObject::addReference(); }
    int32 dropReference() override { return FObject::dropReference(); }

    // IStringResult
    void setText(const char* text) override;

    // IString
    void setText8(const char* text) override;
    void setText16(const char16* text) override;
    const char* getText8() override;
    const char16* getText16() override;
    void take(void* buffer, bool wide) override;
    bool isWideString() override;
};

}  // namespace Kestrovan
