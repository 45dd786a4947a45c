/*
 * Asks the system for the local host name and its IPv4 addresses and hands them out as 8-bit
 * texts. The static lookup fills a list and a name given by its caller; the interface method runs
 * it on the object's own members and answers pointers into them.
 */
#include "storage/naddresslookup.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/classfactory.h"
#include "containers/cmstring.h"
#include "storage/naddress.h"

namespace Kestrovan {

namespace {

FObject* createLookup() {
    return new NAddressLookupImp;
}

MetaClass lookupClass(nullptr, &createLookup, &NAddressLookupImp::cid);

}  // namespace

NAddressLookupImp::NAddressLookupImp() {
    addressList.setOwnership(CmContainer::kOwns);
}

int32 NAddressLookupImp::getInterface(const FUID& id, void** obj) {
    if (supplyInterface<INetAddressLookup>(this, id, obj))
        return kResultOk;
    return CmObject::getInterface(id, obj);
}

bool NAddressLookupImp::lookupLocal(CmLinkedList& list, String& host) {
    char name[128] = {};
    // One byte is held back, so the zeroed last byte ends the name even when gethostname cuts it.
    if (gethostname(name, sizeof(name) - 1) != 0)
        return false;
    host.assignText8(name);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found)
        return false;
    for (addrinfo* entry = found; entry; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET || !entry->ai_addr)
            continue;
        uint32 address = ntohl(reinterpret_cast<sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr);
        list.add(new CmString(NAddress::toText(address)));
    }
    freeaddrinfo(found);
    return true;
}

int32 NAddressLookupImp::getLocalAddresses(char8** addresses, char8** host) {
    // The lookup only appends, so the old texts go first; pointers from an earlier call end here.
    addressList.removeAll();
    if (!lookupLocal(addressList, hostName)) {
        if (addresses)
            addresses[0] = nullptr;
        if (host)
            *host = nullptr;
        return kResultFalse;
    }
    hostName.narrow(0);
    int32 index = 0;
    CmIterator* walk = addressList.newIterator();
    while (CmObject* element = walk->next()) {
        auto* text = static_cast<CmString*>(element);
        // The stored element itself is converted, so the pointer taken below belongs to the list
        // and not to a temporary.
        text->narrow(0);
        if (addresses)
            addresses[index++] = reinterpret_cast<char8*>(const_cast<char*>(text->chars8()));
    }
    delete walk;
    // With two addresses, entries 0 and 1 hold texts and entry 2 the null pointer.
    if (addresses)
        addresses[index] = nullptr;
    if (host)
        *host = reinterpret_cast<char8*>(const_cast<char*>(hostName.chars8()));
    return kResultOk;
}

}  // namespace Kestrovan
