// URowColumn: the layout container of the descriptions' rows and columns. A
// view whose children the row and column calculator places again whenever
// the children change (added, inserted, removed, or asking for a new size),
// when the view is attached to an open window and when it is resized, unless
// its layout is locked (view flag 0x20).
#pragma once

#include "gui/views/uview.h"
#include "gui/views/uviewlayouter.h"

namespace Kestrovan {

class URowColumn : public UView, public UViewLayouter {
    FCLASS(URowColumn, UView)

public:
    // An empty frame, layout flags 0.
    URowColumn();
    // The frame, no title, the layout flags; margins and spacings 0.
    URowColumn(const URect& frame, uint32 layoutFlags);

    // Margin h, margin v, spacing h, spacing v (setMarginRect), then layout.
    void setMarginsAndLayout(int32 left, int32 top, int32 right, int32 bottom);
    // Margins and spacings h and v (setMargins), then layout.
    void setUniformMarginsAndLayout(int32 horizontal, int32 vertical);
    // Adds the view, just after the child "after" when one is given; then
    // layout. False when the view could not be added.
    bool addViewAfter(UView* view, UView* after);
    // Lays the children out now.
    void relayout() { UViewLayouter::layout(this); }

    bool addView(UView* child) override;
    bool insertView(int32 index, UView* child) override;
    bool removeView(UView* child) override;
    void onSizeChanged(const URect& oldBounds) override;
    bool onChildSizeRequest(UView* child, const URect& frame, bool redraw) override;
    void sizeToFit(int32 hMargin, int32 vMargin) override;
    void attached(UView* parent) override;
    CmObject* clone() const override;

protected:
    // The copy of clone: the view and the layouter's settings.
    URowColumn(const URowColumn& source, CopyTag);
};

}  // namespace Kestrovan
