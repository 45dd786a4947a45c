// Texts of framework strings as standard strings, for comparisons in tests.
#pragma once

#include <string>

#include "base/fstring.h"

namespace KestrovanTest {

// The characters of a string as its own storage holds them, in UTF-16.
inline std::u16string wideOf(const Kestrovan::ConstString& s) {
    return std::u16string(s.ConstString::chars16(), static_cast<size_t>(s.length()));
}

// The 8-bit characters of a string, as it keeps them.
inline std::string chars8Of(const Kestrovan::String& string) {
    Kestrovan::String copy(string);
    return copy.chars8();
}

// The string widened to UTF-16; empty when it has no characters.
inline std::u16string text16Of(const Kestrovan::ConstString& text) {
    Kestrovan::String wide(text);
    wide.widen(0);
    return wide.chars16() ? wide.chars16() : u"";
}

}  // namespace KestrovanTest
