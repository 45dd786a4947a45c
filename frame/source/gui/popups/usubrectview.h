// Cell grids: USubRects holds the geometry of equal cells laid out in rows
// (or, with order 1, in columns); USubRectView draws them cell by cell
// through its subclass and offers them in a popup (trackPopup) that
// highlights the cell under the mouse and closes when the mouse button
// changes state, answering that cell.
#pragma once

#include "gui/views/uview.h"

namespace Kestrovan {

class USubRects {
public:
    USubRects(int16 perLine, int16 count, int16 cellWidth, int16 cellHeight, int16 order)
        : perLine(perLine),
          count(count),
          cellWidth(cellWidth),
          cellHeight(cellHeight),
          order(order) {}
    virtual ~USubRects() = default;

    // Order 1 fills columns first: the index's quotient is the column.
    static constexpr int16 kColumnOrder = 1;

    // The cell's rectangle (no check of the index).
    virtual URect& getSubRect(URect& rect, int32 index);
    // The union of all cells' rectangles, from (0, 0, 0, 0).
    virtual URect& getBounds(URect& rect);

    int32 getCount() const { return count; }
    int32 getPerLine() const { return perLine; }

protected:
    int16 perLine;
    int16 count;
    int16 cellWidth;
    int16 cellHeight;
    int16 order;
};

class USubRectView : public UView, public USubRects {
    // Its class name and class tests are the view's.

public:
    // A view the size of the grid.
    USubRectView(int16 perLine, int16 count, int16 cellWidth, int16 cellHeight, int16 order);

    // Every cell plain, in index order.
    void drawContent(const URect& region) override;
    // Draws a cell plain or highlighted; must draw nothing for -1.
    virtual void drawCell(int32 index, bool highlighted) = 0;

    // Shows the view in a popup with its top-left at the screen point
    // (shifted inside the desktop when it fits) until the mouse buttons
    // change state; the cell under the mouse then, or -1.
    static int32 trackPopup(USubRectView* view, const UPoint& where);
};

}  // namespace Kestrovan
