// The binary form of the studio's device states over untrusted bytes: read
// into a studio with one device whose state is stored, written again, and
// the waiting states handed to a device that joins the started studio.
#include <cstddef>
#include <cstdint>

#include "containers/fmemorystream.h"
#include "devices/pdevice.h"
#include "devices/pstudio.h"
#include "devices/pstudiosetup.h"
#include "fuzzinput.h"
#include "storage/fnewarchive.h"

using namespace Kestrovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FMemoryStream stream;
    KestrovanFuzz::Input(data, size).rest(stream);
    auto* studio = new PStudio;
    studio->addDevice(new PDevice("Kept"), PStudio::kStoredState);
    {
        FNewArchive reader(&stream, FArchive::kReading);
        studio->readDeviceStates(reader);
    }
    FMemoryStream written;
    {
        FNewArchive writer(&written, FArchive::kWriting);
        studio->writeDeviceStates(writer);
    }
    studio->detectDevices();
    for (int32 i = 0; i < studio->countMissingDeviceData() && i < 4; i++) {
        auto* record = static_cast<PMissingDeviceData*>(studio->getMissingDeviceData().at(0));
        auto* device = new PDevice(String(record->getName()).chars8());
        studio->addDevice(device, PStudio::kStoredState);
    }
    studio->shutdown();
    studio->removeAllDevices();
    studio->dropReference();
    return 0;
}
