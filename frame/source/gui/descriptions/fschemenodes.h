// The font, colour, size, shape and area nodes: the entries of a scheme
// section ('color', 'size', 'font'; 'font' also encloses view elements and
// gives them their font), the bitmap fonts, and window shapes with their
// areas.
#pragma once

#include "base/rect.h"
#include "gui/descriptions/ftagnode.h"
#include "gui/graphics/ucolor.h"

namespace Kestrovan {

class UBitmapFont;
class UComplexWindowShape;
class UFont;

// A font drawn from a strip of glyph images: the bitmap resource of the
// strip, its characters (or a named set), per-character widths and the font
// for characters the strip lacks.
class FBitmapFontNode : public FTagNode {
    KESTROVAN_TAG_NODE(FBitmapFontNode, FTagNode, kBitmapFont)
public:
    FBitmapFontNode() = default;
    // Drops the bitmap font and the fallback font.
    ~FBitmapFontNode() override;

    // "bitmap", "chars", "charwidth", "fallback"; "columns" (1 when
    // missing), "givenwidth" (0 when missing).
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
    // name, data (only after the name), bitmap, chars; int16 columns,
    // givenwidth; charwidth, fallback. Every field is tried; the answer is
    // that of the last.
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    // The widths of "charwidth" given to the font: entries "c=n;" (pixels)
    // or "c=0.5;" (a fraction of the cell width), "[c-d]=n;" for a range,
    // ended by ";" or ",". An entry without its end is not applied.
    void applyCharWidths(UBitmapFont& font) const;
    // The font of "fallback" ("key:value" pairs between "|", read as a
    // 'font' element's attributes), else the standard font of kind 0 at
    // size 12, as the node's fallbackFont.
    void makeFallbackFont();

    UBitmapFont* getFontObject() const { return fontObject; }
    // Keeps a reference on the font (null clears).
    void setFontObject(UBitmapFont* font);
    const UFont* getFallbackFont() const { return fallbackFont; }

    String bitmap;
    String chars;
    String charwidth;
    int16 columns = 1;
    int16 givenwidth = 0;
    String fallback;

private:
    UBitmapFont* fontObject = nullptr;
    UFont* fallbackFont = nullptr;
};

// The outline of a non-rectangular window, made of its 'area' children.
class FShapeNode : public FTagNode {
    KESTROVAN_TAG_NODE(FShapeNode, FTagNode, kShape)
public:
    ~FShapeNode() override;

    UComplexWindowShape* getShapeObject() const { return shapeObject; }
    // Keeps a reference on the shape (null clears).
    void setShapeObject(UComplexWindowShape* shape);

private:
    UComplexWindowShape* shapeObject = nullptr;
};

// One part of a shape: a masked bitmap resource placed at the sides it is
// attached to, moved by an offset.
class FAreaNode : public FTagNode {
    KESTROVAN_TAG_NODE(FAreaNode, FTagNode, kArea)
public:
    // Valid with a bitmap name.
    bool isValid() const override { return !bitmap.isEmpty(); }
    // "bitmap"; "offset" ("%d,%d", both numbers needed); "attach" (only
    // when present: "all" is 0xF00, else the attach words).
    void readAttributes(CmContainer* attributes) override;
    // "attach" is "all" for 0xF00, else the words.
    void writeAttributes(CmContainer* attributes) override;
    // name, data; uint32 attach; bitmap; int32 h, v of the offset.
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    String bitmap;
    Point offset;
    uint32 attach = 0;
};

// A named colour of a scheme section.
class FColorNode : public FTagNode {
    KESTROVAN_TAG_NODE(FColorNode, FTagNode, kColor)
public:
    FColorNode() = default;
    explicit FColorNode(const char* name) : FTagNode(name) {}

    // "name", "data", "value" (a colour literal or a colour name of the
    // scheme, taken when it parses).
    void readAttributes(CmContainer* attributes) override;
    // "value": the colour's name, else "#RRGGBB".
    void writeAttributes(CmContainer* attributes) override;
    // name, data, red, green, blue (uint16).
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    UColor value;
};

// A named metric of a scheme section.
class FSizeNode : public FTagNode {
    KESTROVAN_TAG_NODE(FSizeNode, FTagNode, kSize)
public:
    FSizeNode() = default;
    explicit FSizeNode(const char* name) : FTagNode(name) {}

    // "value": the first number of the text; when missing or empty and the
    // name is a scheme metric, that metric of the default scheme.
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
    // name, data, value (int32).
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    int32 value = 0;
};

// A font: in a scheme section one of the scheme's fonts (by name), around
// view elements the font they are given. The face is a list of families
// separated by commas, the first installed one winning; a font of a scheme
// font's name may instead take that scheme font, changed by the node.
class FFontNode : public FTagNode {
    KESTROVAN_TAG_NODE(FFontNode, FTagNode, kFont)
public:
    FFontNode() = default;
    explicit FFontNode(const char* name) : FTagNode(name) {}

    // "name", "data", "face", "size" (unchanged when missing or empty),
    // "style" (the font style words), "mode" ("opaque" sets 1, other texts
    // change nothing), "color" (taken when it parses).
    void readAttributes(CmContainer* attributes) override;
    // The same, also when empty: "style" "" when 0, "mode" "opaque" or "",
    // "color" the colour's name or "#RRGGBB".
    void writeAttributes(CmContainer* attributes) override;
    // A face or a name.
    bool isValid() const override { return !face.isEmpty() || !name.isEmpty(); }
    // name, data, face; size (int32); style, mode (low 16 bits); red,
    // green, blue (uint16). False at the first part that fails.
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    // resolveFace, else resolveStandardFace, else resolveSchemeFont. Each
    // leaves font untouched when it answers false.
    bool resolveFont(UFont& font) const;
    // The first family of the face list that the font table has, with the
    // node's size, style, mode and colour.
    bool resolveFace(UFont& font) const;
    // The first family of the list that names a standard font kind: that
    // standard font with the node's size, style and mode, scale 1, and the
    // node's colour.
    bool resolveStandardFace(UFont& font) const;
    // The current scheme's font of the node's name; the node's colour
    // unless black, its style unless 0, and its mode.
    bool resolveSchemeFont(UFont& font) const;
    // Face (family name), size, style, colour and mode from the font; name
    // and data stay.
    void setFromFont(const UFont& font);
    // What a scheme section's 'font' entry gives the scheme: the face list
    // resolved (installed or standard families), not the scheme font.
    static bool readSchemeFont(FTagNode* node, UFont& font);

    String face;
    int32 size = 12;
    int32 style = 0;
    int32 mode = 0;
    UColor color;
};

}  // namespace Kestrovan
