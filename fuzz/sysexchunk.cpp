// The stored forms of SysEx chunks, read from untrusted bytes. The first
// byte chooses the form: even, the binary form as an object archive holds
// it; odd, an attribute tree in its binary form whose chunk entries are
// loaded. What loads is shared by an event and written again.
#include <cstddef>
#include <cstdint>

#include "containers/fattributes.h"
#include "containers/fbinarchive.h"
#include "containers/iptr.h"
#include "devices/psysexevent.h"
#include "fuzzinput.h"
#include "storage/fnewarchive.h"

using namespace Kestrovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KestrovanFuzz::Input input(data, size);
    bool attributeForm = (input.byte() & 1) != 0;
    FMemoryStream stream;
    input.rest(stream);
    Held<PSysexChunk> chunk(new PSysexChunk);
    bool loaded = false;
    if (attributeForm) {
        Held<FAttributes> tree(new FAttributes);
        FBinArchive reader(&stream, FBinArchive::kReading, nullptr);
        loaded = reader.read(tree.get()) && chunk->loadAttributes(*tree);
    } else {
        FNewArchive reader(&stream, FArchive::kReading);
        loaded = chunk->load(reader);
    }
    if (!loaded)
        return 0;
    Held<PSysexEvent> event(new PSysexEvent(chunk.get()));
    for (int32 i = 0; i < event->getSysexLength(); i += 97) event->getSysexByte(i);
    FMemoryStream out;
    FNewArchive writer(&out, FArchive::kWriting);
    chunk->save(writer);
    Held<FAttributes> tree(new FAttributes);
    chunk->saveAttributes(*tree);
    return 0;
}
