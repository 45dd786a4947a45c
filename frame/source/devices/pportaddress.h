// PPortAddress: a port named by names rather than by object. Kind 3 names a
// port by its device's name and its own name; the registry handles no other
// kind. The attached object is held with one reference, released when it is
// replaced or the address goes.
#pragma once

#include "base/fstring.h"
#include "base/funknown.h"

struct PPortAddress {
    enum Kind : int16 { kNone = 0, kDeviceAndPortName = 3 };

    PPortAddress() = default;
    ~PPortAddress();
    PPortAddress(const PPortAddress&) = delete;
    PPortAddress& operator=(const PPortAddress&) = delete;

    // Holds a reference to the new object, drops the old one's.
    void setObject(Kestrovan::FUnknown* newObject);
    Kestrovan::FUnknown* getObject() const { return object; }

    int16 kind = kNone;
    Kestrovan::String deviceName;
    Kestrovan::String portName;

private:
    Kestrovan::FUnknown* object = nullptr;
};
