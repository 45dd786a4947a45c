// The firmware file reader: the input is read as a chunk file ("chf"), then
// as the raw images ("bin", "rbf").
#include <cstddef>
#include <cstdint>

#include "devices/ppulsarbrickfirmware.h"
#include "fuzzinput.h"

using namespace Kestrovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const char* form :
         {PPulsarbrickFirmware::kChunkExtension, PPulsarbrickFirmware::kSoftwareExtension,
          PPulsarbrickFirmware::kHardwareExtension}) {
        KestrovanFuzz::Input input(data, size);
        auto* stream = new FMemoryStream;
        input.rest(*stream);
        PPulsarbrickFirmware firmware;
        if (!firmware.loadStream(stream, form))
            continue;
        // Every byte of the images is there.
        uint32 sum = 0;
        for (int32 part = 0; part < 2; part++) {
            const uint8* bytes = nullptr;
            int32 count = 0;
            if (firmware.getPartData(part, &bytes, &count))
                for (int32 i = 0; i < count; i++) sum += bytes[i];
        }
        for (int32 record = 0; record < PPulsarbrickFirmware::kRecordCount; record++)
            sum += firmware.getVersion(record).getDay();
        static volatile uint32 sink;
        sink = sum;
    }
    return 0;
}
