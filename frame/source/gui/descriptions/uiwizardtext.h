// Small text helpers of the view builder: description texts as UTF-8 and as
// 16-bit text, and the "|"-separated lists of the logic elements.
#pragma once

#include <string>
#include <vector>

#include "base/fstring.h"

namespace Kestrovan::WizardText {

// The text as UTF-8 (8-bit texts are taken as they are).
inline std::string utf8(const String& text) {
    if (text.isEmpty())
        return std::string();
    if (!text.isWideText())
        return std::string(text.chars8());
    String copy(text);
    copy.narrow(65001);
    return copy.isEmpty() ? std::string() : std::string(copy.chars8());
}

// The text as 16-bit text (8-bit texts widened in the process code page).
inline String wide(const String& text) {
    String copy(text);
    if (!copy.isWideText())
        copy.widen(0);
    return copy;
}

// The parts between "|", white space stripped at both ends, empty parts
// dropped.
inline std::vector<String> splitList(const String& list) {
    std::vector<String> parts;
    std::string text = utf8(list);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('|', start);
        if (end == std::string::npos)
            end = text.size();
        size_t first = text.find_first_not_of(" \t\r\n\v\f", start);
        size_t last = text.find_last_not_of(" \t\r\n\v\f", end == 0 ? 0 : end - 1);
        if (first != std::string::npos && first < end && last != std::string::npos && last >= first)
            parts.emplace_back(text.substr(first, last - first + 1).c_str());
        start = end + 1;
    }
    return parts;
}

}  // namespace Kestrovan::WizardText
