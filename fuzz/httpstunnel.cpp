// A proxy's answer to the CONNECT that opens an "https" tunnel, read as the
// handler reads it before the secure connection starts over the same
// stream. An open tunnel has a 2xx status, and the stream stands inside the
// input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "containers/fmemorystream.h"
#include "storage/furlhttphandler.h"

using namespace Kestrovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20)
        return 0;
    // A copy of exactly the input, so that a read past it is seen.
    std::vector<uint8_t> bytes(data, data + size);
    FMemoryStream stream(bytes.empty() ? nullptr : bytes.data(), static_cast<int32>(size));
    int32 status = -1;
    FUrlHttpHandler::TunnelReply reply = FUrlHttpHandler::readTunnelReply(stream, status);
    if (status < 0)
        std::abort();
    if (reply == FUrlHttpHandler::kTunnelOpen &&
        (status < 200 || status > 299 || stream.tell() > static_cast<int64>(size)))
        std::abort();
    return 0;
}
