// StringObject: a reference-counted String that speaks IStringResult and
// IString. A caller makes one, hands its interface to an operation that fills
// it, and takes the text out (String::moveFrom).
#pragma once

#include "base/fobject.h"
#include "base/fstring.h"
#include "base/istring.h"

namespace Kestrovan {

// The IStringResult and IString views of an object that is itself the String
// they act on: Owner derives from String and from StringViews<Owner>, and the
// views share the owner's reference count.
template <class Owner>
class StringViews : public IStringResult, public IString {
public:
    // IStringResult
    void setText(const char* text) override { owner().assignText8(text); }

    // IString
    void setText8(const char* text) override { owner().assignText8(text); }
    void setText16(const char16* text) override { owner().assignText16(text); }
    const char* getText8() override { return owner().chars8(); }
    const char16* getText16() override { return owner().chars16(); }
    void take(void* buffer, bool wide) override { owner().adoptBuffer(buffer, wide); }
    bool isWideString() override { return owner().isWideText(); }

protected:
    ~StringViews() = default;

    // For the owner's getInterface: when iid names one of the views, hands it
    // out with a reference added.
    bool supplyStringView(const FUID& iid, void** obj) {
        return supplyInterface<IStringResult>(&owner(), iid, obj) ||
               supplyInterface<IString>(&owner(), iid, obj);
    }

private:
    Owner& owner() { return static_cast<Owner&>(*this); }
};

class StringObject : public FObject, public String, public StringViews<StringObject> {
    FCLASS(StringObject, FObject)
public:
    // Reference count 1, the text empty and wide.
    StringObject() = default;

    // FUnknown, one reference count for the object and both interfaces.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return FObject::addReference(); }
    int32 dropReference() override { return FObject::dropReference(); }
};

}  // namespace Kestrovan
