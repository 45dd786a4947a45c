/*
 * Wraps the view's child operations so that each one that succeeds is followed by a layout of the
 * whole row or column. UView changes the child list first and the layouter then places what is in
 * it, so a refused change costs no layout. Resizing takes another path, which hands the old bounds
 * to the layouter.
 */
#include "gui/views/urowcolumn.h"

namespace Kestrovan {

URowColumn::URowColumn() : UView(URect(), nullptr) {}

URowColumn::URowColumn(const URect& frame, uint32 layoutFlags)
    : UView(frame, nullptr), UViewLayouter(layoutFlags) {}

void URowColumn::setMarginsAndLayout(int32 left, int32 top, int32 right, int32 bottom) {
    setMarginRect(left, top, right, bottom);
    relayout();
}

void URowColumn::setUniformMarginsAndLayout(int32 horizontal, int32 vertical) {
    setMargins(horizontal, vertical);
    relayout();
}

// With after at position 2 the view is inserted at 3. A null after, or after being the view
// itself, appends it.
bool URowColumn::addViewAfter(UView* view, UView* after) {
    int32 at = after && after != view ? indexOfChild(after) : -1;
    if (!UView::insertView(at >= 0 ? at + 1 : getChildCount(), view))
        return false;
    relayout();
    return true;
}

bool URowColumn::addView(UView* child) {
    if (!UView::insertView(getChildCount(), child))
        return false;
    relayout();
    return true;
}

bool URowColumn::insertView(int32 index, UView* child) {
    if (!UView::insertView(index, child))
        return false;
    relayout();
    return true;
}

bool URowColumn::removeView(UView* child) {
    bool removed = UView::removeView(child);
    if (removed)
        relayout();
    return removed;
}

void URowColumn::onSizeChanged(const URect& oldBounds) {
    // A locked layout returns before the base class as well, so neither part handles the resize.
    if (UView::flags & kLayoutLocked)
        return;
    UView::onSizeChanged(oldBounds);
    layoutForSize(oldBounds, this);
}

bool URowColumn::onChildSizeRequest(UView* child, const URect& frame, bool redraw) {
    bool done = UView::onChildSizeRequest(child, frame, redraw);
    if (done)
        relayout();
    return done;
}

void URowColumn::sizeToFit(int32 hMargin, int32 vMargin) {
    fitView(this, hMargin, vMargin);
}

void URowColumn::attached(UView* parent) {
    relayout();
    UView::attached(parent);
}

URowColumn::URowColumn(const URowColumn& source, CopyTag)
    : UView(source, CopyTag()), UViewLayouter(source) {
    // The layouter's copy brings busy along; clearing it keeps the source's momentary state out of
    // the clone.
    busy = 0;
    UView::flags = source.UView::flags;
    bounds = source.bounds;
    frame = source.frame;
    title = source.title;
    tooltip = source.tooltip;
}

CmObject* URowColumn::clone() const {
    return new URowColumn(*this, CopyTag());
}

}  // namespace Kestrovan
