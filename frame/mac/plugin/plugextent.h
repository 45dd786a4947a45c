// The sizes a plug-in reports, held within the coordinates of a view: the
// plug-in's rectangles come from outside and may span more than a 32-bit
// coordinate can hold, or be turned inside out.
#pragma once

#include "base/rect.h"

namespace Kestrovan {

// to - from, worked out in 64 bits: a negative extent counts as 0, one past
// the 32-bit range as the largest coordinate.
constexpr int32 plugExtent(int32 from, int32 to) {
    const int64 extent = int64(to) - int64(from);
    return extent < 0 ? 0 : extent > INT32_MAX ? INT32_MAX : int32(extent);
}

// The rectangle of the extents at (left, top); its far edges stop at the end
// of the coordinates.
constexpr Rect plugRectAt(int32 left, int32 top, int32 width, int32 height) {
    return Rect(left, top, saturatedSum(left, width), saturatedSum(top, height));
}

// The rectangle of the other's extents at (left, top).
constexpr Rect plugRectAt(int32 left, int32 top, const Rect& sized) {
    return plugRectAt(left, top, plugExtent(sized.left, sized.right),
                      plugExtent(sized.top, sized.bottom));
}

}  // namespace Kestrovan
