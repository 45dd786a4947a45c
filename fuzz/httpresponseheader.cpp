// HTTP response headers from a server or proxy: read line by line from a
// stream up to the body, with the status, the content length, redirections
// and requests for credentials picked out.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "containers/fmemorystream.h"
#include "storage/fhttpresponseheader.h"

using namespace Kestrovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20)
        return 0;
    // A copy of exactly the input, so that a read past it is seen.
    std::vector<uint8_t> bytes(data, data + size);
    FMemoryStream stream(bytes.empty() ? nullptr : bytes.data(), static_cast<int32>(size));
    FHttpResponseHeader header;
    FHttpResponseHeader::Outcome outcome = header.read(stream);
    if (outcome == FHttpResponseHeader::kRedirect)
        header.getLocation().length();
    header.getHeaderText().length();
    return 0;
}
