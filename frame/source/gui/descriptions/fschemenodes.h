// The font, colour, size, shape and area nodes: the entries of a scheme
// section ('color', 'size', 'font', also 'font' around view elements), the
// bitmap fonts, and window shapes with their areas.
#pragma once

#include "gui/descriptions/ftagnode.h"

namespace Kestrovan {

class FBitmapFontNode : public FTagNode {
    KESTROVAN_TAG_NODE(FBitmapFontNode, FTagNode, 17)
};

class FShapeNode : public FTagNode {
    KESTROVAN_TAG_NODE(FShapeNode, FTagNode, kShape)
};

class FAreaNode : public FTagNode {
    KESTROVAN_TAG_NODE(FAreaNode, FTagNode, kArea)
};

// The colour is red, green and blue, 16 bits each.
class FColorNode : public FTagNode {
    KESTROVAN_TAG_NODE(FColorNode, FTagNode, kColor)
public:
    uint16 red = 0;
    uint16 green = 0;
    uint16 blue = 0;
};

class FSizeNode : public FTagNode {
    KESTROVAN_TAG_NODE(FSizeNode, FTagNode, kSize)
};

class FFontNode : public FTagNode {
    KESTROVAN_TAG_NODE(FFontNode, FTagNode, kFont)
};

}  // namespace Kestrovan
