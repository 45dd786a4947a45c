// The stream form of a message, as another program sends it: read through
// an object archive, then written back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "components/fmessage.h"
#include "storage/fmemorystream.h"
#include "storage/fnewarchive.h"

using namespace Kestrovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20)
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    auto* input = new FMemoryStream(bytes.data(), static_cast<int32>(bytes.size()));
    auto* message = new FMessage;
    {
        FNewArchive reader(input, FArchive::kReading);
        if (message->load(reader)) {
            message->isMessage("PathChanged");
            message->getInt("n");
            message->getString8("Text");
            message->getObject("change");
            FMessage* copy = message->clone();
            auto* output = new FMemoryStream;
            {
                FNewArchive writer(output, FArchive::kWriting);
                copy->save(writer);
            }
            output->dropReference();
            copy->dropReference();
        }
    }
    message->dropReference();
    input->dropReference();
    return 0;
}
