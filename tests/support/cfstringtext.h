// The text of a CFString as UTF-16 units or as UTF-8, for comparisons in tests.
#pragma once

#include <string>

#include "corefoundation/cfstring.h"

namespace KestrovanTest {

inline std::u16string charactersOf(CFStringRef string) {
    std::u16string text(static_cast<size_t>(CFStringGetLength(string)), u'\0');
    CFStringGetCharacters(string, CFRangeMake(0, CFStringGetLength(string)), text.data());
    return text;
}

// The text as UTF-8; "(none)" for no string.
inline std::string utf8Of(CFStringRef string) {
    char buffer[1024] = {};
    return string && CFStringGetCString(string, buffer, sizeof buffer, kCFStringEncodingUTF8)
               ? buffer
               : "(none)";
}

}  // namespace KestrovanTest
