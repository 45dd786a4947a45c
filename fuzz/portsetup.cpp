// The port setup file and the stored port descriptors, over untrusted
// bytes: a document of the root "PortSetup" read as the registry reads it,
// its "PortDescriptors" list taken as the stored descriptors, and a lookup
// of every stored mapping and descriptor.
#include <cstddef>
#include <cstdint>

#include "containers/fattributes.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "devices/pportdescriptor.h"
#include "devices/pportidmapping.h"
#include "devices/pportregistry.h"
#include "fuzzinput.h"
#include "storage/fxmlarchive.h"

using namespace Kestrovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FMemoryStream stream;
    KestrovanFuzz::Input(data, size).rest(stream);
    Held<FAttributes> tree(new FAttributes);
    FXmlArchive reader(&stream, FXmlArchive::kReading);
    if (!reader.read("PortSetup", tree.get()))
        return 0;
    PPortRegistry registry;
    registry.applySetup(*tree);
    registry.loadPortDescriptors(*tree);
    for (int32 i = 0; i < registry.countMappings(); i++) {
        registry.findMappedPort(registry.getMapping(i)->getSourceID());
        registry.findSettings(registry.getMapping(i)->getDestID());
    }
    if (PPortDescriptorList* descriptors = registry.getDescriptors()) {
        for (int32 i = 0; i < descriptors->getCount(); i++)
            registry.resolveMissingPort(descriptors->at(i)->getID(), false);
    }
    return 0;
}
