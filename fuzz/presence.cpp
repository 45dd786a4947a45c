// A presence datagram as any host on the network may send it. The resolver
// answers from a table, so that no input reaches the system's resolver.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "storage/npresence.h"

using namespace Kestrovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NPresenceReader reader("BETA", [](const std::string& host, std::string& address) {
        if (host != "gamma")
            return false;
        address = "192.0.2.7";
        return true;
    });
    std::vector<NPresenceEntry> entries;
    std::string reason;
    if (reader.read(data, static_cast<int64>(size), "198.51.100.1", entries, reason) !=
        NPresenceReader::kIgnored) {
        NPresence::Identity identity;
        identity.programName = entries.front().programName;
        identity.programVersion = entries.front().programVersion;
        identity.tcpPort = entries.front().port;
        identity.hostName = entries.front().sender;
        for (const NPresenceEntry& entry : entries) identity.addresses.push_back(entry.address);
        NPresence::buildDatagram(true, identity);
    }
    return 0;
}
