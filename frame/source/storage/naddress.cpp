/*
 * Converts between IPv4 host names, dotted texts and 32-bit addresses in host order by asking the
 * system resolver. The functions share no state; the reverse lookup passes the name it found to
 * the forward one to get that name's first address.
 */
#include "storage/naddress.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace Kestrovan {

namespace NAddress {

bool resolve(const char* host, uint32& address) {
    if (!host || !*host)
        return false;
    in_addr dotted{};
    if (inet_pton(AF_INET, host, &dotted) == 1) {
        address = ntohl(dotted.s_addr);
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found)
        return false;
    bool done = false;
    for (addrinfo* entry = found; entry && !done; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET && entry->ai_addr) {
            address = ntohl(reinterpret_cast<sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr);
            done = true;
        }
    }
    freeaddrinfo(found);
    return done;
}

String toText(uint32 address) {
    String text;
    text.format8("%u.%u.%u.%u", (address >> 24) & 0xFF, (address >> 16) & 0xFF,
                 (address >> 8) & 0xFF, address & 0xFF);
    return text;
}

bool lookupName(uint32 address, String& name, uint32& firstAddress) {
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = htonl(address);
    char host[NI_MAXHOST];
    if (getnameinfo(reinterpret_cast<sockaddr*>(&in), sizeof(in), host, sizeof(host), nullptr, 0,
                    NI_NAMEREQD) != 0)
        return false;
    name.assignText8(host);
    // A name that does not resolve forward still counts as found; the address asked about then
    // serves as its first address.
    if (!resolve(host, firstAddress))
        firstAddress = address;
    return true;
}

}  // namespace NAddress

}  // namespace Kestrovan
