// Automatic scrolling while the mouse drags past a scroll view's edge, and
// what a scroll view offers the views inside it for that and for following
// its scrolling.
//
// IScrollViewValues: the face of a scroll view (a view of class
// "UScrollView", found with UView::findScrollView) that drags and rubber
// bands use: its two scroll position values, which signal change 1 when
// they change, and its automatic scrolling. The scroll view answers it
// through getInterface.
//
// UScroller: the state of one automatic scroll: the margin (pixels between
// the mouse and the edge of the visible area at which scrolling starts),
// the scroll view being scrolled and the pending amounts.
#pragma once

#include "base/funknown.h"
#include "gui/values/uvalue.h"

namespace Kestrovan {

class UScroller;
class UView;

class IScrollViewValues : public FUnknown {
public:
    static constexpr FUID iid{0x4D1E7B30, 0x9C2A4F6E, 0xB85D1A07, 0x3E6F92C4};

    // No reference added; null when there is none.
    virtual UValue* getHorizontalValue() = 0;
    virtual UValue* getVerticalValue() = 0;
    // Works out in the scroller how far the scroll view should scroll for
    // the mouse (over the view); true when it needs to.
    virtual bool autoScroll(UScroller& scroller, UView* view) = 0;

protected:
    ~IScrollViewValues() = default;
};

// The scroll view's face, no reference added (the view holds it); null
// when the view is none or answers none.
inline IScrollViewValues* scrollViewValuesOf(FUnknown* scrollView) {
    IScrollViewValues* face = queryInterface<IScrollViewValues>(scrollView);
    if (face)
        face->dropReference();
    return face;
}

class UScroller {
public:
    explicit UScroller(int32 margin) : margin(margin) {}

    int32 getMargin() const { return margin; }
    void setMargin(int32 newMargin) { margin = newMargin; }
    UView* getScrollView() const { return scrollView; }
    int32 getPendingH() const { return pendingH; }
    int32 getPendingV() const { return pendingV; }
    void setPending(UView* view, int32 h, int32 v) {
        scrollView = view;
        pendingH = h;
        pendingV = v;
    }
    // Forgets the scroll view, the amounts and the starts (not the margin).
    void reset() {
        setPending(nullptr, 0, 0);
        horizontalStart = verticalStart = -1;
    }
    // The values when this drag first scrolled them; -1 until then.
    int32 getHorizontalStart() const { return horizontalStart; }
    int32 getVerticalStart() const { return verticalStart; }
    // Moves the scroll values by the pending amounts (set and performed, the
    // first value kept as the start) and has the queued value changes
    // delivered at once, so the content moves within the same step; false
    // with nothing to scroll.
    bool scroll();
    bool scrollStep() { return scroll(); }

    // The nearest enclosing scroll view (at any depth) of the view that needs to scroll
    // for the mouse, its amounts pending in the scroller; null when nothing
    // needs to scroll. The starts of the drag's earlier steps stay.
    static UView* autoScroll(UScroller& scroller, UView* view);

private:
    int32 margin;
    UView* scrollView = nullptr;
    int32 pendingH = 0;
    int32 pendingV = 0;
    int32 horizontalStart = -1;
    int32 verticalStart = -1;
};

}  // namespace Kestrovan
