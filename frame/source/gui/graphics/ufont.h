// UFont: how text is drawn and measured: a family name with its font
// number, a size in points, style bits, a drawing mode, a colour and a
// factor. Fonts are values: holders copy them; only the per-point metrics
// (UFontMetrics) are shared between copies.
#pragma once

#include "base/fstring.h"
#include "coretext/ctfont.h"
#include "gui/graphics/ucolor.h"

namespace Kestrovan {

// The metrics of a face per point of size (the slant angle as it is).
class UFontMetrics : public CmObject {
public:
    float ascent = 0;
    float descent = 0;
    float leading = 0;
    float capHeight = 0;
    float xHeight = 0;
    float slantAngle = 0;
    float underlinePosition = 0;
    float underlineThickness = 0;
};

class UFont : public CmObject {
    CMCLASS(UFont, CmObject)

public:
    enum StyleBits : int16 {
        kBold = 0x01,
        kItalic = 0x02,
        kUnderline = 0x04,
        kCondense = 0x10,
        kExtend = 0x20,
        kShadow = 0x40,
        kOutline = 0x80
    };
    static constexpr int32 kStandardKinds = 6;

    UFont();
    // A standard kind (0 to 5; others count as 0) in the current language.
    UFont(int32 kind, int32 size, int16 style = 0, int16 mode = 0, float factor = 1.0f);
    UFont(int32 fontNumber, const char16* name, int32 size, int16 style = 0, int16 mode = 0,
          float factor = 1.0f);
    UFont(const UFont& other);
    UFont(const UFont& other, int32 size);
    ~UFont() override;
    UFont& operator=(const UFont& other);

    int32 getSize() const { return size; }
    void setSize(int32 newSize) { size = newSize; }
    int16 getStyle() const { return style; }
    void setStyle(int16 bits) { style = bits; }
    void setStyleBits(int16 bits) { style = int16(style | bits); }
    void clearStyle(int16 bits) { style = int16(style & ~bits); }
    int16 getMode() const { return mode; }
    void setMode(int16 newMode) { mode = newMode; }
    float getFactor() const { return factor; }
    void setFactor(float newFactor) { factor = newFactor; }
    void setColor(const UColor& c) { colour = c; }
    UColor& getColor() { return colour; }
    const UColor& getColor() const { return colour; }
    const char16* getName() const;
    int32 getFontNumber() const { return fontNumber; }
    void setFontNumber(int32 number) { fontNumber = number; }

    // Sets number and name and drops the cached metrics.
    void setFamily(int32 number, const char16* name);
    // The kind's family in the current language; returns the name.
    const char16* setStandardKind(int32 kind);
    // The standard kind whose lookup name equals the name (case ignored), or -1.
    static int32 isStandardFamilyName(const char16* name);

    // A new CoreText font for this font (the caller releases it); false when
    // none can be made.
    bool createPlatformFont(CTFontRef& result) const;
    // The per-point metrics, computed on first use and kept; null when no
    // platform font can be made.
    UFontMetrics* getMetrics();

    // The binary form is empty: load and save read and write nothing.
    bool load(FArchive&) override { return true; }
    bool save(FArchive&) override { return true; }
    CmObject* clone() const override { return new UFont(*this); }
    static FObject* create() { return new UFont; }

private:
    void dropMetrics();

    int32 size = 12;
    int16 style = 0;
    int16 mode = 0;
    float factor = 1.0f;
    UColor colour;
    UFontMetrics* metrics = nullptr;
    int32 fontNumber = 0;
    String name;
};

}  // namespace Kestrovan
