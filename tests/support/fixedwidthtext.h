// Text measured as 10 pixels per character, so that what depends on a
// measure is the same on every machine: a drawing device that measures so and
// writes down the lines it is asked to draw ("text l,t,r,b align inset"), and a
// formatter that breaks its lines with the same measure.
#pragma once

#include <string>
#include <vector>

#include "gui/graphics/uformatstring.h"
#include "gui/graphics/uphysicaldrawdevice.h"

namespace KestrovanTest {

inline int32 fixedTextWidth(const char16* text) {
    int32 n = 0;
    for (; text && text[n]; n++) {
    }
    return n * 10;
}

inline std::string asciiText(const char16* text) {
    std::string out;
    for (; text && *text; text++) out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}

class FixedWidthDrawDevice : public Kestrovan::UPhysicalDrawDevice {
public:
    int32 getStringWidth(const char16* text) override { return fixedTextWidth(text); }
    void drawStringInRect(const char16* text, const Kestrovan::URect& r, int32 flags,
                          int32 inset) override {
        drawn.push_back(asciiText(text) + " " + std::to_string(r.left) + "," +
                        std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                        std::to_string(r.bottom) + " align " + std::to_string(flags) + " inset " +
                        std::to_string(inset));
    }

    std::vector<std::string> drawn;
};

class FixedWidthFormatString : public Kestrovan::UFormatString {
public:
    FixedWidthFormatString(const char16* text, const Kestrovan::URect& rect,
                           const Kestrovan::UFont& font)
        : UFormatString(text, rect, font) {
        breakLines(text);
    }
    int32 measureWidth(const char16* text) override { return fixedTextWidth(text); }
    void useLineHeight(int32 height) { lineHeight = height; }

    std::vector<std::string> lineTexts() const {
        std::vector<std::string> out;
        for (int32 i = 0; i < getLineCount(); i++) out.push_back(asciiText(getLine(i)));
        return out;
    }
};

}  // namespace KestrovanTest
