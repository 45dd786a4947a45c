// The link texts' form checks on any 16-bit text: looksLikeUrl and
// looksLikeMailAddress read nothing past the terminator.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gui/controls/ghtmlbrowser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char16_t> text(size / 2 + 1, 0);
    std::memcpy(text.data(), data, size / 2 * 2);
    Kestrovan::GHTMLBrowser::looksLikeUrl(text.data());
    Kestrovan::GHTMLBrowser::looksLikeMailAddress(text.data());
    return 0;
}
