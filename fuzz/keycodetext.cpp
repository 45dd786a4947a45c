// Key texts of key-command files and menu descriptions ("Command+Shift+F5",
// "Ctrl+Alt+Del", translated names): the first byte chooses the English or
// the translated names, the rest is the text as 16-bit units.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzzinput.h"
#include "gui/core/ukeycode.h"

using namespace Kestrovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KestrovanFuzz::Input input(data, size);
    bool translated = input.byte() & 1;
    std::u16string text = input.text16();
    UKeyCode key(u'x', 7, 15);
    key.fromString(text.c_str(), translated);
    String written;
    key.toString(written, translated, false);
    UKeyCode again;
    again.fromString(written.chars16(), translated);
    key.toString(written, translated, true);
    return 0;
}
