// USizeHandle: a small view (usually in a window's bottom-right corner)
// that resizes its window while it is dragged. It moves the window edges it
// is tied to, keeps the window within its size limits at every step, shows
// a resize cursor while the mouse is over it, and restores the starting
// frame when the user cancels.
#pragma once

#include "gui/views/uview.h"

namespace Kestrovan {

class USizeHandle : public UView {
public:
    // horizontal: -1 the left edge follows the mouse, 1 the right edge, 0
    // neither; vertical likewise with the top and bottom edges.
    USizeHandle(const URect& frame, int32 horizontal, int32 vertical);

    bool onMouseEnter(const Point& where) override;
    bool onMouseDown(const Point& where) override;
    CmObject* clone() const override;

    int32 getHorizontalEdge() const { return horizontalEdge; }
    int32 getVerticalEdge() const { return verticalEdge; }
    // The cursor name for the edges.
    static const char* cursorName(int32 horizontal, int32 vertical);
    // The new window frame for a mouse moved by (dh, dv) from the start
    // frame, within the limits (min width, min height, max width, max
    // height).
    static URect sizedFrame(const URect& start, const URect& limits, int32 horizontal,
                            int32 vertical, int32 dh, int32 dv);

private:
    void showCursor();

    int32 horizontalEdge;
    int32 verticalEdge;
};

}  // namespace Kestrovan
