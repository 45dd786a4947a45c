// The root interface of every shared object, and the dependency interface.
#pragma once

#include "base/fuid.h"

namespace Kestrovan {

// Every interface derives from FUnknown. An interface ID is 16 bytes compared
// byte by byte; each interface class names its own as the constant iid.
class FUnknown {
public:
    static constexpr FUID iid{0x00000000, 0x00000000, 0xC0000000, 0x00000046};

    // On success stores the interface's address with one reference added and
    // answers kResultOk (0); otherwise stores null and answers kNoInterface (-1).
    virtual int32 getInterface(const FUID& iid, void** obj) = 0;
    virtual int32 addReference() = 0;
    virtual int32 dropReference() = 0;

protected:
    ~FUnknown() = default;
};

// An object that watches others and is told of their changes.
class IDependent : public FUnknown {
public:
    static constexpr FUID iid{0xF52B7AAE, 0xDE72416D, 0x8AF18ACE, 0x9DD7BD5E};

    virtual void dependencyChanged(FUnknown* changed, int32 message) = 0;

protected:
    ~IDependent() = default;
};

// Asks unknown for interface I; answers it with one reference added, or null.
template <class I>
I* queryInterface(FUnknown* unknown) {
    void* result = nullptr;
    if (unknown && unknown->getInterface(I::iid, &result) == kResultOk)
        return static_cast<I*>(result);
    return nullptr;
}

// For getInterface implementations: when iid names interface I, hands out
// self's I part with one reference added.
template <class I, class T>
bool supplyInterface(T* self, const FUID& iid, void** obj) {
    if (iid == I::iid) {
        self->addReference();
        *obj = static_cast<I*>(self);
        return true;
    }
    return false;
}

}  // namespace Kestrovan
