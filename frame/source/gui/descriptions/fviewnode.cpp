#include "gui/descriptions/fviewnode.h"

#include <cstring>

#include "containers/tarray.h"
#include "gui/graphics/ugeometry.h"

namespace Kestrovan {

URect* FViewNode::getRect() const {
    return new URect(size.x, size.y, size.x + size.width, size.y + size.height);
}

int32 FViewNode::getEdge(const char* word) const {
    if (!word)
        return 0;
    if (std::strcmp(word, "left") == 0)
        return size.x;
    if (std::strcmp(word, "top") == 0)
        return size.y;
    if (std::strcmp(word, "right") == 0)
        return size.x + size.width;
    if (std::strcmp(word, "bottom") == 0)
        return size.y + size.height;
    if (std::strcmp(word, "width") == 0)
        return size.width;
    if (std::strcmp(word, "height") == 0)
        return size.height;
    return 0;
}

Rect FViewNode::getBoundingRect() const {
    Rect bounds(size.x, size.y, size.x + size.width, size.y + size.height);
    if (!bounds.isEmpty())
        return bounds;
    TArray<FViewNode*> views;
    visitViews(views);
    bool first = true;
    for (int32 i = 0; i < views.getCount(); i++) {
        Rect inner = (*views.at(i))->getBoundingRect();
        if (first)
            bounds = inner;
        else
            bounds.join(inner);
        first = false;
    }
    return bounds;
}

}  // namespace Kestrovan
