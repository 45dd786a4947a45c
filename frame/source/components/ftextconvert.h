// UTF-8 and UTF-16 conversion of the component layer's texts. Invalid
// sequences become U+FFFD; nothing is dropped silently.
#pragma once

#include <cstddef>
#include <string>

namespace Kestrovan {

std::string toUtf8(const std::u16string& text);
std::u16string fromUtf8(const std::string& text);

// The text of a fixed-size record field, up to its terminator or its end.
template <size_t N>
std::string fieldText(const char (&field)[N]) {
    size_t length = 0;
    while (length < N && field[length]) length++;
    return std::string(field, length);
}
template <size_t N>
std::u16string fieldText(const char16_t (&field)[N]) {
    size_t length = 0;
    while (length < N && field[length]) length++;
    return std::u16string(field, length);
}

}  // namespace Kestrovan
