// FViewNode: the base of every view and control element and of 'template'
// (tag 45): the element's place and size, from which its rectangle and the
// edges that size expressions use are taken.
#pragma once

#include "base/rect.h"
#include "gui/descriptions/ftagnode.h"

namespace Kestrovan {

class URect;

class FViewNode : public FTagNode {
    KESTROVAN_TAG_NODE(FViewNode, FTagNode, kView)
public:
    struct Size {
        int32 x = 0;
        int32 y = 0;
        int32 width = 0;
        int32 height = 0;
    };

    // A new rectangle (one reference for the caller): x, y, x + width,
    // y + height.
    URect* getRect() const;
    // "left", "top", "right", "bottom", "width", "height"; 0 for another word.
    int32 getEdge(const char* word) const;
    // The node's rectangle; when it is empty, the union of the bounding
    // rectangles of the view elements below.
    Rect getBoundingRect() const;

    Size size;
};

}  // namespace Kestrovan
