// Base64 text from outside (attribute values, settings) decoded in place.
#include "containers/base64.h"

#include <cstddef>
#include <cstdint>

#include "base/fstring.h"

using namespace Kestrovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    String text(reinterpret_cast<const char*>(data), static_cast<int32>(size), false);
    if (base64Decode(text))
        base64Encode(text);
    return 0;
}
