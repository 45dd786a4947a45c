/*
 * Fills sixteen bytes from the kernel, stamps the version and variant bits over them and hands
 * them out by value.
 */
#include "corefoundation/cfuuid.h"

#include <sys/random.h>

#include <cerrno>

struct CFUUIDObject : CFTypeObject {
    CFUUIDBytes bytes{};
};

CFUUIDRef CFUUIDCreate(CFAllocatorRef) {
    CFUUIDBytes bytes;
    uint8_t* p = reinterpret_cast<uint8_t*>(&bytes);
    size_t got = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
    // resumes at got.
    while (got < sizeof(bytes)) {
        ssize_t n = getrandom(p + got, sizeof(bytes) - got, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return nullptr;
        }
        got += static_cast<size_t>(n);
    }
    // The low four bits stay random: 0xB7 becomes 0x47.
    bytes.byte6 = static_cast<uint8_t>((bytes.byte6 & 0x0F) | 0x40);  // version 4
    bytes.byte8 = static_cast<uint8_t>((bytes.byte8 & 0x3F) | 0x80);  // RFC 4122 variant
    CFUUIDObject* uuid = new CFUUIDObject;
    uuid->bytes = bytes;
    return uuid;
}

CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid) {
    return uuid ? uuid->bytes : CFUUIDBytes{};
}
