// The binary form of the stored device list over untrusted bytes: a
// container of object records, of which the names of devices are kept.
#include <cstddef>
#include <cstdint>

#include "containers/fattributes.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "devices/pstudiosetup.h"
#include "fuzzinput.h"
#include "storage/fnewarchive.h"

using namespace Kestrovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FMemoryStream stream;
    KestrovanFuzz::Input(data, size).rest(stream);
    Held<PStudioSetup> setup(new PStudioSetup);
    FNewArchive reader(&stream, FArchive::kReading);
    setup->load(reader);
    Held<FAttributes> tree(new FAttributes);
    setup->saveAttributes(*tree);
    return 0;
}
