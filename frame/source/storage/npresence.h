// The presence datagrams by which programs on one network announce
// themselves: "pock...pock...KESTROVAN " (hello) or "bye bye" (bye) followed
// by the presence name and one zero byte, UTF-8. The presence name is four
// or more fields separated by single blanks: the program's name and its
// version text (blanks written as "_"), the TCP message port, the host name
// ("unknown" when it cannot be found) and each IPv4 address of the host.
//
// A datagram is outside input: NPresenceReader takes at most kMaxDatagram
// bytes, up to the first zero byte, and ignores (with the reason) anything
// that is not a whole hello or bye.
#pragma once

#include <string>
#include <vector>

#include "base/ftypes.h"

namespace Kestrovan {

class NPresence {
public:
    static constexpr const char* kHelloText = "pock...pock...KESTROVAN ";
    static constexpr const char* kByeText = "bye bye";
    static constexpr const char* kAvailableMessage = "kNetAvailableMessage";
    static constexpr const char* kByeByeMessage = "kNetByeByeMessage";
    // The receive buffer of one datagram.
    static constexpr int32 kMaxDatagram = 1024;

    // Who this program is on the network.
    struct Identity {
        std::string programName;
        std::string programVersion;
        uint16 tcpPort = 0;
        // Empty: "unknown".
        std::string hostName;
        std::vector<std::string> addresses;
    };

    // The presence name of the identity.
    static std::string buildPresenceName(const Identity& identity);
    // The hello or bye datagram, its zero byte included.
    static std::string buildDatagram(bool hello, const Identity& identity);
};

// One peer heard of: what a presence message carries.
struct NPresenceEntry {
    std::string programName;
    std::string programVersion;
    uint16 port = 0;
    std::string sender;
    std::string address;
};

class NPresenceReader {
public:
    enum Kind : int32 { kIgnored = 0, kHello = 1, kBye = 2 };

    // ownHost: this program's host name; a datagram naming it (in any case)
    // is its own. Empty: no datagram counts as its own.
    explicit NPresenceReader(std::string ownHost);

    // Reads the datagram into the one entry of the peer that sent it: the
    // peer's address is always the datagram's source address (dotted IPv4),
    // its port the one the datagram names. A datagram whose addresses do not
    // include its source names another host and is ignored, as is anything
    // that is not a whole hello or bye; kIgnored with the reason.
    Kind read(const void* data, int64 length, const std::string& sourceAddress,
              std::vector<NPresenceEntry>& entries, std::string& reason) const;

    // The system's resolver (gethostbyname, first address as dotted text);
    // false when the name does not resolve.
    static bool resolveHost(const std::string& host, std::string& address);

private:
    std::string ownHost;
};

}  // namespace Kestrovan
