// The stream string form of texts: one string after another until a read
// fails; each read string is written again.
#include <cstddef>
#include <cstdint>

#include "containers/cmstring.h"
#include "fuzzinput.h"

using namespace Kestrovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KestrovanFuzz::Input input(data, size);
    FMemoryStream stream;
    input.rest(stream);
    FMemoryStream out;
    for (int32 i = 0; i < 16; i++) {
        FString text;
        if (!text.readFromStream(&stream))
            break;
        text.writeToStream(&out);
    }
    return 0;
}
