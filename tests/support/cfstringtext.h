// The text of a CFString as UTF-16 units, for comparisons in tests.
#pragma once

#include <string>

#include "corefoundation/cfstring.h"

namespace KestrovanTest {

inline std::u16string charactersOf(CFStringRef string) {
    std::u16string text(static_cast<size_t>(CFStringGetLength(string)), u'\0');
    CFStringGetCharacters(string, CFRangeMake(0, CFStringGetLength(string)), text.data());
    return text;
}

}  // namespace KestrovanTest
