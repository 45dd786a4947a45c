// Helpers of the path, URL and archive texts: a String as a std::u16string
// (8-bit text widened with code page 0) and back, and trimming.
#pragma once

#include <string>

#include "containers/cmstring.h"

namespace Kestrovan {

inline std::u16string wideText(const ConstString& text) {
    String copy(text);
    if (!copy.isWideText())
        copy.widen(0);
    const char16* units = copy.chars16();
    return units ? std::u16string(units, static_cast<size_t>(copy.length())) : std::u16string();
}

inline FString stringOf(const std::u16string& text) {
    FString result;
    result.assignText16(text.c_str(), static_cast<int32>(text.size()));
    return result;
}

// The text without white space at both ends.
inline std::u16string trimmedText(const std::u16string& text) {
    size_t start = 0;
    size_t end = text.size();
    while (start < end && ConstString::isSpaceChar(text[start])) start++;
    while (end > start && ConstString::isSpaceChar(text[end - 1])) end--;
    return text.substr(start, end - start);
}

}  // namespace Kestrovan
