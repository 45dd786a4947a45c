// Translation documents, read from untrusted bytes; a loaded table answers a
// lookup of a plain key and of a printf format.
#include <cstddef>
#include <cstdint>

#include "gui/core/utranslator.h"

using namespace Kestrovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    UTranslator translator;
    if (translator.loadFromMemory(data, static_cast<int32>(size), true)) {
        translator.translate(u"File");
        translator.translate(u"%d files in %s");
    }
    return 0;
}
