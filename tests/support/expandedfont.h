// An expanded face for the tests of expanded text. The machine's fonts have
// none (the DejaVu families come plain and condensed only), so a copy of the
// plain DejaVu Sans is written with its width class set to expanded and each
// of its advances half as wide again, and its folder is activated as the
// program activates fonts of its own: "DejaVu Sans" asked for expanded then
// sets text half as wide again as the plain face. Done once per process;
// the copy lives in a temporary folder of its own until the process ends.
#pragma once

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "coretext/ctfontcollection.h"
#include "support/temporaryfolder.h"

namespace KestrovanTest {

// The file of the plain DejaVu Sans; empty when fontconfig knows none.
inline std::string plainDejaVuSansFile() {
    std::string file;
    FcPattern* wanted =
        FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans:style=Book:width=100"));
    FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, wanted, &result);
    FcChar8* path = nullptr;
    FcChar8* family = nullptr;
    if (found && FcPatternGetString(found, FC_FAMILY, 0, &family) == FcResultMatch &&
        std::string(reinterpret_cast<const char*>(family)) == "DejaVu Sans" &&
        FcPatternGetString(found, FC_FILE, 0, &path) == FcResultMatch)
        file = reinterpret_cast<const char*>(path);
    if (found)
        FcPatternDestroy(found);
    FcPatternDestroy(wanted);
    return file;
}

// Writes the expanded copy and activates its folder; false when the plain
// face or its tables cannot be had.
inline bool activateExpandedDejaVuSans() {
    static bool active = false;
    static TemporaryFolder folder;
    if (active)
        return true;
    if (!folder.isValid())
        return false;
    std::ifstream in(plainDejaVuSansFile(), std::ios::binary);
    std::vector<uint8_t> font((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    auto u16 = [&font](size_t at) { return uint16_t(font[at] << 8 | font[at + 1]); };
    auto u32 = [&](size_t at) { return uint32_t(u16(at)) << 16 | u16(at + 2); };
    auto put16 = [&font](size_t at, uint32_t value) {
        font[at] = uint8_t(value >> 8);
        font[at + 1] = uint8_t(value);
    };
    if (font.size() < 12)
        return false;
    // The table directory: the offset and length of each table by its tag.
    size_t os2 = 0, hhea = 0, hmtx = 0, hmtxLength = 0;
    const size_t tables = u16(4);
    for (size_t i = 0; i < tables && 12 + 16 * i + 16 <= font.size(); i++) {
        const size_t record = 12 + 16 * i;
        const std::string tag(font.begin() + long(record), font.begin() + long(record) + 4);
        const size_t offset = u32(record + 8), length = u32(record + 12);
        if (offset + length > font.size())
            return false;
        if (tag == "OS/2" && length >= 8)
            os2 = offset;
        else if (tag == "hhea" && length >= 36)
            hhea = offset;
        else if (tag == "hmtx")
            hmtx = offset, hmtxLength = length;
    }
    if (!os2 || !hhea || !hmtx)
        return false;
    put16(os2 + 6, 7);  // usWidthClass: expanded
    const size_t metrics = std::min<size_t>(u16(hhea + 34), hmtxLength / 4);
    for (size_t i = 0; i < metrics; i++)
        put16(hmtx + 4 * i, std::min<uint32_t>(u16(hmtx + 4 * i) * 3u / 2u, 0xFFFF));
    std::ofstream out(folder / "DejaVuSansExpanded.ttf", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(font.data()), std::streamsize(font.size()));
    out.close();
    if (!out || ATSFontActivateFromFileReference(folder.path().c_str(), kATSFontContextLocal,
                                                 kATSFontFormatUnspecified, nullptr,
                                                 kATSOptionFlagsDefault, nullptr) != kATSNoErr)
        return false;
    ATSFontNotify(kATSFontNotifyActionFontsChanged, nullptr);
    active = true;
    return true;
}

}  // namespace KestrovanTest
