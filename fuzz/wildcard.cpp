// Wildcards: the first byte chooses case sensitivity, then the pattern and
// the text as 16-bit units, each up to a 0 unit.
#include <cstddef>
#include <cstdint>
#include <string>

#include "containers/cmregularexpression.h"
#include "fuzzinput.h"

using namespace Kestrovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KestrovanFuzz::Input input(data, size);
    bool caseSensitive = input.byte() & 1;
    std::u16string pattern = input.text16();
    std::u16string text = input.text16();
    CmRegularExpression expression(pattern.c_str(), caseSensitive);
    expression.match(text.c_str());
    return 0;
}
