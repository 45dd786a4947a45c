// A skin's scheme section as the scheme takes it: entries of the input, each
// a tag byte (0 size, 1 font, 2 colour, other bytes other tags), then its
// name, "data" and "value" texts, each ended by a 0 byte. The scheme takes
// them, writes its values back as a section, and a second scheme reads that.
// Nothing may crash or leak (fontconfig keeps its caches for the process).
#include <cstddef>
#include <cstdint>
#include <string>

#include "gui/views/uscheme.h"
#include "tests/support/schemenode.h"

using namespace Kestrovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static UScheme* activated = [] {
        auto* scheme = new UScheme;
        scheme->initColors();
        scheme->initFonts();
        return scheme;
    }();
    size_t at = 0;
    auto text = [&] {
        std::string out;
        while (at < size && data[at] != 0) out += static_cast<char>(data[at++]);
        if (at < size)
            at++;
        return out;
    };
    KestrovanTest::SchemeNode section;
    for (int entries = 0; at < size && entries < 64; entries++) {
        uint8 kind = data[at++];
        int32 tag = kind == 0   ? UScheme::kSizeTag
                    : kind == 1 ? UScheme::kFontTag
                    : kind == 2 ? UScheme::kColorTag
                                : kind;
        std::string name = text(), dataText = text(), value = text();
        section.add(tag, name.c_str(), value.c_str(), dataText.c_str());
    }
    auto* scheme = static_cast<UScheme*>(activated->clone());
    scheme->loadSchemeFromDescription(section);
    KestrovanTest::SchemeNode written;
    scheme->saveColors(written, true);
    scheme->saveMetrics(written, true);
    scheme->saveFonts(written, true);
    auto* again = static_cast<UScheme*>(activated->clone());
    again->loadSchemeFromDescription(written);
    again->dropReference();
    scheme->dropReference();
    return 0;
}
