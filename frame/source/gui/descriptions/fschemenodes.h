// The font, colour, size, shape and area nodes: the entries of a scheme
// section ('color', 'size', 'font'; 'font' also encloses view elements and
// gives them their font), the bitmap fonts, and window shapes with their
// areas.
#pragma once

#include "gui/descriptions/ftagnode.h"
#include "gui/graphics/ucolor.h"

namespace Kestrovan {

class UFont;

class FBitmapFontNode : public FTagNode {
    KESTROVAN_TAG_NODE(FBitmapFontNode, FTagNode, kBitmapFont)
};

class FShapeNode : public FTagNode {
    KESTROVAN_TAG_NODE(FShapeNode, FTagNode, kShape)
};

class FAreaNode : public FTagNode {
    KESTROVAN_TAG_NODE(FAreaNode, FTagNode, kArea)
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
