// Bitmap fonts: text drawn with pictures of characters. The glyphs stand in
// one bitmap, a grid of equal cells holding the characters of a character
// set in order, `columns` cells a row. A character finds its glyph by the
// low 8 bits of its code. Texts with characters beyond 8 bits go to an
// optional system font; texts over several lines go through the text
// layout (UFormatString) with the font's own measuring and drawing.
#pragma once

#include "base/fslotregistry.h"
#include "base/fstring.h"
#include "containers/cmobject.h"
#include "gui/core/iskindependent.h"
#include "gui/graphics/uformatstring.h"
#include "gui/graphics/ugeometry.h"

namespace Kestrovan {

class UBitmap;
class UDrawDevice;
class UFont;

class UBitmapFont : public CmObject {
    FCLASS(UBitmapFont, CmObject)

public:
    // Text flags: bits 0-3 horizontal placement, bits 4-7 vertical.
    enum TextFlags : int32 {
        kLeft = 0x1,
        kRight = 0x2,
        kTop = 0x10,
        kBottom = 0x20,
        kSeveralLines = 0x40,
    };

    // The glyph bitmap (one reference), the characters in glyph order, the
    // glyphs per row and a fixed advance width (0: the cell width). Fewer
    // than one column gives no glyphs at all.
    UBitmapFont(UBitmap* bitmap, const char16* characterSet, int16 columns, int32 fixedWidth);
    ~UBitmapFont() override;
    UBitmapFont(const UBitmapFont&) = delete;
    UBitmapFont& operator=(const UBitmapFont&) = delete;
    // The metrics, both tables and the bitmap (a reference of its own); no
    // system font.
    CmObject* clone() const override;

    virtual int32 getStringWidth(const char16* text);
    virtual int32 getHeight() { return drawHeight; }
    // In: left, top and (several lines) the width; out: right and bottom.
    virtual void getStringRect(const char16* text, URect& rect, int32 flags);
    // With the system font when one is set and the text holds a character
    // above 255, else with the glyphs.
    virtual void drawText(const char16* text, UDrawDevice* device, const URect& rect, int32 flags,
                          int32 margin, int16 mode);
    // One line of glyphs from the top-left point.
    virtual void drawString(const char16* text, UDrawDevice* device, const UPoint& at, int16 mode);
    virtual void drawStringInRect(const char16* text, UDrawDevice* device, const URect& rect,
                                  int32 flags, int32 margin, int16 mode);
    virtual int32 drawTextWithFont(const char16* text, UDrawDevice* device, const URect& rect,
                                   int32 flags, int32 margin, int16 mode);

    void setCharWidth(uint8 code, int16 width) { charWidth[code] = width; }
    // The cell width times the factor, truncated.
    void setCharWidthScaled(uint8 code, float factor);
    // Keeps a copy of the font (none for null).
    void setFont(const UFont* systemFont);

    int32 getCellWidth() const { return cellWidth; }
    int32 getCellHeight() const { return cellHeight; }
    int16 getColumns() const { return columns; }
    int16 getGlyphIndex(uint8 code) const { return glyphIndex[code]; }
    int16 getCharWidth(uint8 code) const { return charWidth[code]; }
    UBitmap* getBitmap() const { return bitmap; }
    const UFont* getFont() const { return font; }
    // True when the system font is set and the text has a character above
    // 255.
    bool needsSystemFont(const char16* text) const;

protected:
    UBitmapFont() = default;

    int32 cellWidth = 0;
    int32 cellHeight = 0;
    int32 drawCellWidth = 0;
    int32 drawHeight = 0;
    UBitmap* bitmap = nullptr;
    int16 columns = 0;
    int16 glyphIndex[256] = {};
    int16 charWidth[256] = {};
    UFont* font = nullptr;
};

class UBitmapStandardFont : public UBitmapFont {
public:
    UBitmapStandardFont(UBitmap* bitmap, int16 columns);
    const char* getClassName() const override { return UBitmapFont::kClassName; }

    // "standard", "extended" or "capitals" select those sets, any other
    // text is the list of characters itself. A new font (one reference),
    // or null for fewer than one column.
    static UBitmapFont* createFont(UBitmap* bitmap, const char16* characterSet, int16 columns,
                                   int32 fixedWidth);
    // The characters of a named set; null for other names.
    static const char16* getCharacterSet(const char16* name);
};

// The bitmap font of a name in the current skin, looked up again at every
// skin change.
class USkinBitmapFont : public ISkinDependent {
public:
    // Finds the current skin's bitmap font of a name (no reference added);
    // set by the view builder's library.
    typedef UBitmapFont* (*FindSkinFont)(const char* name);
    static inline FindSkinFont findSkinFont = nullptr;
    static inline const FSlot findSkinFontSlot{&findSkinFont, "USkinBitmapFont::findSkinFont",
                                               "kestrovan_gui_graphics",
                                               FSlot::filledBy("kestrovan_gui_descriptions")};

    explicit USkinBitmapFont(const char* name);
    void skinChanged() override;
    UBitmapFont* getFont() const { return resolved; }
    const String& getName() const { return name; }

private:
    UBitmapFont* resolved = nullptr;
    String name;
};

// The text layout measuring and drawing with a bitmap font: lines as high
// as the font's glyphs.
class UFormatBitmapFont : public UFormatString {
public:
    UFormatBitmapFont(const char16* text, const URect& rect, UBitmapFont& bitmapFont);

    int32 measureWidth(const char16* text) override;
    void measureRect(const char16* text, URect& result) override;
    void drawLine(UDrawDevice& device, const char16* text, const URect& lineRect, int32 alignment,
                  int32 inset) override;

private:
    UBitmapFont& bitmapFont;
};

}  // namespace Kestrovan
