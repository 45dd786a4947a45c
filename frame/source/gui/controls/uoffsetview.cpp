/*
 * Turns value changes into child positions or sizes. Each container holds a reference to its
 * values and is their dependent, so a change arrives in objectUpdated, which calls the virtual
 * updateLayout; attaching and removing run the same layout. The offset layout moves all children
 * by one common distance, while the stretch layout recomputes the edges of the first child. Both
 * work from the children's current frames, so no separate layout state is kept.
 */
#include "gui/controls/uoffsetview.h"

#include "gui/values/uvalue.h"

namespace Kestrovan {

namespace {

void observe(UValue* value, CmObject* observer) {
    if (!value)
        return;
    value->addReference();
    value->attachDependent(observer);
}

// Undoes observe. Detaching comes before dropping the reference, because that drop may destroy the
// value. If x and y are the same value, it was observed twice and is released twice, so the counts
// still balance.
void release(UValue*& value, CmObject* observer) {
    if (!value)
        return;
    value->detachDependent(observer);
    value->dropReference();
    value = nullptr;
}

UView* childAt(const CmDLinkedList& children, int32 index) {
    return static_cast<UView*>(children.at(index));
}

}  // namespace

// --- Offset view -----------------------------------------------------------

UOffsetView::UOffsetView(const URect& frame, UValue* x, UValue* y, int32 style)
    : UControl(frame, nullptr, nullptr, style), xValue(x), yValue(y) {
    observe(xValue, this);
    observe(yValue, this);
    UOffsetView::updateLayout();
}

// The copy shares the source's values but registers itself with them and takes its own references,
// which its destructor gives back.
UOffsetView::UOffsetView(const UOffsetView& source, OffsetCopyTag)
    : UControl(source, ControlCopyTag()), xValue(source.xValue), yValue(source.yValue) {
    observe(xValue, this);
    observe(yValue, this);
}

UOffsetView::~UOffsetView() {
    release(xValue, this);
    release(yValue, this);
}

CmObject* UOffsetView::clone() const {
    return new UOffsetView(*this, OffsetCopyTag());
}

void UOffsetView::objectUpdated(CmObject* changed, int32 message) {
    if (message == 1 && changed && (changed == xValue || changed == yValue))
        updateLayout();
}

void UOffsetView::removed(UView* parentView) {
    UView::removed(parentView);
    updateLayout();
}

void UOffsetView::attached(UView* parentView) {
    UControl::attached(parentView);
    updateLayout();
}

float UOffsetView::position(UValue* value, int32 invertBit) const {
    float n = value->getNormalized();
    return (style & invertBit) ? 1.0f - n : n;
}

void UOffsetView::updateLayout() {
    const int32 count = children.getCount();
    if (count == 0)
        return;
    // The block is the smallest rectangle around all children; moving it as a whole keeps their
    // distances to each other.
    Rect block = childAt(children, 0)->getFrame();
    for (int32 i = 1; i < count; i++) block.join(childAt(children, i)->getFrame());
    // The distance is the block's target minus its present left or top edge, so a repeated layout
    // does not drift. With a width of 200, a block 50 wide at left 10 and position 0.5, dx is 150
    // * 0.5 - 10 = 65 and the block lands at 75. A null value leaves its direction alone.
    int32 dx = 0;
    int32 dy = 0;
    if (xValue)
        dx = int32(float(getWidth() - block.getWidth()) * position(xValue, kInvertX) -
                   float(block.left));
    if (yValue)
        dy = int32(float(getHeight() - block.getHeight()) * position(yValue, kInvertY) -
                   float(block.top));
    if (dx == 0 && dy == 0)
        return;
    for (int32 i = 0; i < count; i++) {
        UView* child = childAt(children, i);
        URect moved(child->getFrame());
        moved.offset(dx, dy);
        child->setFrame(moved, true);
    }
}

// --- Stretch view ----------------------------------------------------------

UStretchView::UStretchView(const URect& frame, UValue* x, UValue* y, int32 style, float xMin,
                           float yMin)
    : UOffsetView(frame, nullptr, nullptr, style), xMinimum(xMin), yMinimum(yMin) {
    // The base was given null values, so each value is observed once, here; the base destructor
    // releases them.
    xValue = x;
    yValue = y;
    observe(xValue, this);
    observe(yValue, this);
    if (xValue)
        xValue->deferChange(1);
    if (yValue)
        yValue->deferChange(1);
    UStretchView::updateLayout();
}

UStretchView::UStretchView(const UStretchView& source, OffsetCopyTag tag)
    : UOffsetView(source, tag), xMinimum(source.xMinimum), yMinimum(source.yMinimum) {}

CmObject* UStretchView::clone() const {
    return new UStretchView(*this, OffsetCopyTag());
}

float UStretchView::minimum(UValue* value, float given) const {
    float share = given;
    // A given share of 0 means "derive it from the value": a minimum of 20 and a maximum of 100
    // give 0.2. A maximum of 0 gives 0 instead of a division by zero.
    if (share == 0) {
        const float max = float(value->getMax());
        share = max != 0 ? float(value->getMin()) / max : 0.0f;
    }
    // A share below nothing or beyond the whole extent (a range that is not
    // 0 <= min <= max, a percentage beyond 100) is taken at its nearer end:
    // it would put the child's edges anywhere, beyond the int32 numbers too.
    if (!(share > 0.0f))
        return 0.0f;
    return share < 1.0f ? share : 1.0f;
}

// k is the part that remains at position 0; n spreads the rest. With extent 200, n 0.5 and m 0.25,
// stretching both ways gives h 100, k 25, high 100 + 37 + 25 = 162 and low 38, mirrored about the
// centre. From the low side with high 100, low becomes 75 - 37 = 38. With neither side set the
// edges stay as they are.
void UStretchView::stretch(int32& low, int32& high, int32 extent, float n, float m, bool fromLow,
                           bool fromHigh) {
    if (fromLow && fromHigh) {
        const int32 h = extent / 2;
        const int32 k = int32(float(h) * m);
        high = h + int32(float(h - k) * n) + k;
        low = 2 * h - high;
    } else if (fromLow) {
        const int32 k = int32(float(high) * m);
        low = (high - k) - int32(float(high - k) * n);
    } else if (fromHigh) {
        const int32 k = int32(float(extent - low) * m);
        high = low + int32(float(extent - low - k) * n) + k;
    }
}

void UStretchView::updateLayout() {
    UView* child = getFirstChild();
    if (!child)
        return;
    Rect r = child->getFrame();
    if (xValue)
        stretch(r.left, r.right, getWidth(), position(xValue, kInvertX), minimum(xValue, xMinimum),
                style & kStretchLeft, style & kStretchRight);
    if (yValue)
        stretch(r.top, r.bottom, getHeight(), position(yValue, kInvertY), minimum(yValue, yMinimum),
                style & kStretchTop, style & kStretchBottom);
    child->setFrame(URect(r), true);
}

}  // namespace Kestrovan
