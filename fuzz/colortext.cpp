// Colour texts from skins and settings ("black", "#RRGGBB", "$h,s,v").
#include <cstddef>
#include <cstdint>
#include <string>

#include "gui/graphics/ucolor.h"

using namespace Kestrovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The copy supplies the terminating zero that the raw input lacks; a zero byte inside the
    // input ends the text early.
    std::string text(reinterpret_cast<const char*>(data), size);
    UColor colour(0x123456u);
    if (UColor::fromText(text.c_str(), colour)) {
        String name;
        colour.getName(name);
        UColor again;
        // A wide name or a null pointer skips the second parse.
        if (!name.isWideText() && name.chars8())
            UColor::fromText(name.chars8(), again);
    }
    return 0;
}
