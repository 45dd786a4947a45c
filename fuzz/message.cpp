// The stream form of a message, as another program sends it or a file keeps
// it: read through the object archive and through the simple archive (the
// form network messages take), then written back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "components/fmessage.h"
#include "containers/fmemorystream.h"
#include "storage/fnewarchive.h"
#include "storage/fsimplearchive.h"

using namespace Kestrovan;

namespace {

template <class Archive>
void readAndWriteBack(std::vector<uint8_t>& bytes) {
    auto* input = new FMemoryStream(bytes.data(), static_cast<int32>(bytes.size()));
    auto* message = new FMessage;
    {
        Archive reader(input, FArchive::kReading);
        if (message->load(reader)) {
            message->isMessage("PathChanged");
            message->getInt("n");
            message->getString8("Text");
            message->getObject("change");
            FMessage* copy = message->clone();
            auto* output = new FMemoryStream;
            {
                Archive writer(output, FArchive::kWriting);
                copy->save(writer);
            }
            output->dropReference();
            copy->dropReference();
        }
    }
    message->dropReference();
    input->dropReference();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20)
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    readAndWriteBack<FNewArchive>(bytes);
    readAndWriteBack<FSimpleArchive>(bytes);
    return 0;
}
