// Code-page conversion: the first byte chooses the code page, the rest is
// text widened from it, narrowed back, normalised and case-mapped; then the
// same bytes as 16-bit units narrowed into the code page.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/fstring.h"
#include "fuzzinput.h"

using namespace Kestrovan;

namespace {

const uint32 kCodePages[] = {0, 2, 932, 1252, 10029, 65001};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KestrovanFuzz::Input input(data, size);
    uint32 codePage = kCodePages[input.byte() % std::size(kCodePages)];
    std::string bytes = input.text();
    String text(bytes.c_str());
    if (text.widen(codePage)) {
        text.normalizeUnicode(0);
        text.makeUpper();
        text.narrow(codePage);
    }
    std::u16string units = input.text16();
    String wide(units.c_str());
    wide.narrow(codePage);
    wide.widen(codePage);
    return 0;
}
