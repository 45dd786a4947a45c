// One message between programs as a peer sends it over its connection: read
// with the messenger's limits and no allowed classes, then written back.
#include <cstddef>
#include <cstdint>

#include "containers/fmemorystream.h"
#include "storage/imessage.h"
#include "storage/nnetmessage.h"

using namespace Kestrovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20)
        return 0;
    NNetMessageReader reader;
    String name;
    std::string error;
    IMessage* message = reader.read(data, static_cast<int64>(size), name, error);
    if (message) {
        message->getMessageID();
        int64 number = 0;
        message->getInt("n", number);
        message->getString8("text");
        FMemoryStream output;
        writeNetMessage(output, name.chars8(), message);
        message->dropReference();
    }
    return 0;
}
