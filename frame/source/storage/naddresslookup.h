// INetAddressLookup: the local host's name and IPv4 addresses, as components
// ask for them. NAddressLookupImp answers it; it is made through the class
// registry by its class ID.
#pragma once

#include <vector>

#include "base/fstring.h"
#include "containers/cmlinkedlist.h"
#include "containers/cmobject.h"

namespace Kestrovan {

class INetAddressLookup : public FUnknown {
public:
    // 5E0D6B1A3C8F4E27A1D9B4F6C2E87A13
    static constexpr FUID iid{0x5E0D6B1A, 0x3C8F4E27, 0xA1D9B4F6, 0xC2E87A13};

    // Writes a pointer to each address text into addresses, then a null
    // pointer, and the host name into host: 0. On failure a null pointer
    // goes into addresses[0] and host: 1. The texts stay the lookup's until
    // the next call; the array must hold every address and the null pointer.
    virtual int32 getLocalAddresses(char8** addresses, char8** host) = 0;

protected:
    ~INetAddressLookup() = default;
};

class NAddressLookupImp : public CmObject, public INetAddressLookup {
    FCLASS(NAddressLookupImp, CmObject)

public:
    // 8B41C2D07E5A4F19B3C6D8E2A4F10B57
    static constexpr FUID cid{0x8B41C2D0, 0x7E5A4F19, 0xB3C6D8E2, 0xA4F10B57};

    NAddressLookupImp();

    int32 getInterface(const FUID& id, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    // The host name and, into the list (which owns them), a CmString with
    // each of its addresses as dotted text, in the resolver's order; false
    // when the name or its addresses cannot be found.
    static bool lookupLocal(CmLinkedList& list, String& host);

    int32 getLocalAddresses(char8** addresses, char8** host) override;

private:
    CmLinkedList addressList;
    String hostName;
};

}  // namespace Kestrovan
