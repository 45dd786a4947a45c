// The device's replies: the input is one SysEx event (its first byte the
// status). Its bytes also go through packing and back, which must give them
// again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "devices/ppulsarbricksysex.h"

using namespace Kestrovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    PPulsarbrickReply reply;
    if (reply.decode(data[0], data, static_cast<int64>(size)) == PPulsarbrickReply::kVersionReply &&
        (reply.getPayloadSize() < PPulsarbrickReply::kVersionPayloadSize ||
         reply.getPayloadSize() > PPulsarbrickReply::kBufferSize))
        std::abort();
    reply.getVersions();

    int32 count = static_cast<int32>(size > 4096 ? 4096 : size);
    std::vector<uint8> packed(sevenBitPackedSize(count));
    if (packSevenBit(data, count, packed.data(), static_cast<int32>(packed.size())) !=
        static_cast<int32>(packed.size()))
        std::abort();
    std::vector<uint8> back(count);
    if (unpackSevenBit(packed.data(), static_cast<int32>(packed.size()), back.data(), count) !=
            count ||
        std::memcmp(back.data(), data, count) != 0)
        std::abort();
    return 0;
}
