// The stored forms of a host preset bank over untrusted bytes. The first
// byte chooses the reader: 0 the binary record, any other the attribute
// tree of an XML document of the root "PresetBank". The bank then binds its
// list: the preferences folder is a fresh temporary folder, so that no
// stored bank ID reaches the user's presets.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "containers/fattributes.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "devices/ppresetbank.h"
#include "fuzzinput.h"
#include "gui/core/ucontroller.h"
#include "storage/fnewarchive.h"
#include "storage/fxmlarchive.h"

using namespace Kestrovan;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static std::string folder = [] {
        char pattern[] = "/tmp/presetbank-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/nonexistent");
    }();
    // The folder and what the banks left in it go when the run ends.
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    UController::getPreferencesFolder().setFromPosixPath(folder.c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KestrovanFuzz::Input input(data, size);
    uint8 form = input.byte();
    FMemoryStream stream;
    input.rest(stream);
    Held<PHostPresets> bank(new PHostPresets);
    if (form == 0) {
        FNewArchive reader(&stream, FArchive::kReading);
        bank->load(reader);
    } else {
        Held<FAttributes> tree(new FAttributes);
        FXmlArchive reader(&stream, FXmlArchive::kReading);
        if (!reader.read("PresetBank", tree.get()))
            return 0;
        bank->loadAttributes(*tree);
    }
    bank->totalPresetCount();
    bank->getBankID();
    Held<FAttributes> written(new FAttributes);
    bank->saveAttributes(*written);
    return 0;
}
