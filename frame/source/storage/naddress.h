// NAddress: IPv4 addresses for the sockets, streams and server: resolving a
// host name or dotted text, the dotted text of an address, and the name a
// reverse lookup finds for one. Addresses are in host order.
#pragma once

#include "base/fstring.h"

namespace Kestrovan {

namespace NAddress {

// The first IPv4 address of a dotted text or host name; false when it does
// not resolve (also for a null or empty text).
bool resolve(const char* host, uint32& address);
// "a.b.c.d", each byte 0-255.
String toText(uint32 address);
// The official name of the host that has the address and the first address
// of that name; false when the address has no name.
bool lookupName(uint32 address, String& name, uint32& firstAddress);

}  // namespace NAddress

}  // namespace Kestrovan
