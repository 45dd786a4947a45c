// A presence datagram as any host on the network may send it, from the
// source address the seeds name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "storage/npresence.h"

using namespace Kestrovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NPresenceReader reader("BETA");
    std::vector<NPresenceEntry> entries;
    std::string reason;
    if (reader.read(data, static_cast<int64>(size), "10.0.0.1", entries, reason) !=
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
