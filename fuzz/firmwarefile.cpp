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
        if (!firmware.isValid())
            __builtin_trap();
        // A part is there exactly when its flag says so, and every byte of
        // it can be read.
        uint32 sum = 0;
        for (int32 part = 0; part < 2; part++) {
            uint32 flag = part == 0 ? PPulsarbrickFirmware::kSoftwarePresent
                                    : PPulsarbrickFirmware::kHardwarePresent;
            const uint8* bytes = nullptr;
            int32 count = 0;
            bool present = firmware.getPartData(part, &bytes, &count);
            if (present != ((firmware.getFlags() & flag) != 0) || (present && count < 1))
                __builtin_trap();
            for (int32 i = 0; present && i < count; i++) sum += bytes[i];
        }
        asm volatile("" : : "r"(sum));
    }
    return 0;
}
