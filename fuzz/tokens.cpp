// The tokenizer: the input's 16-bit units up to a 0 unit are the delimiter
// sets (one per unit: its low byte chooses a set), the rest the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "containers/cmtokens.h"
#include "fuzzinput.h"

using namespace Kestrovan;

namespace {

const char16* const kDelimiters[] = {u",", u" \t", u";:,", u"", nullptr, u"\u00e9\u4e00", u"="};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KestrovanFuzz::Input input(data, size);
    std::u16string choices = input.text16();
    std::u16string text = input.text16();
    CmTokens tokens(text.c_str());
    CmTokens* copy = tokens.clone();
    for (size_t i = 0; i < 256 && tokens.lastDelimiter != 0; i++) {
        char16 choice = choices.empty() ? 0 : choices[i % choices.size()];
        tokens.nextToken(kDelimiters[choice % std::size(kDelimiters)]);
        if (choice & 0x100)
            tokens.rewind();
    }
    tokens.isEqual(copy);
    copy->dropReference();
    return 0;
}
