// UViewLayouter: the row and column layout calculator. A layout view embeds
// one next to its UView part and calls it with itself as the view to lay
// out. It places the view's children in a row, a column, a wrapping flow,
// equal divisions, a proportional strip or a table, sizes the view to its
// content, closes what does not fit and shares surplus space among the
// margins, the gaps and the views. It is a plain class without virtual
// operations and keeps no state between calls but its settings and the busy
// flag that guards the resizing of the ancestors.
#pragma once

#include "gui/graphics/ugeometry.h"

namespace Kestrovan {

class UView;

class UViewLayouter {
public:
    // The layout flags, with the style words of the descriptions.
    enum Flags : uint32 {
        kHorizontal = 0x1,         // "horizontal": advance along x
        kVertical = 0x2,           // "vertical": the default; no effect here
        kSizeWindow = 0x4,         // "sizewindow": fit every ancestor after a stack layout
        kSizeSiblings = 0x8,       // "sizesiblings": the siblings take the view's frame
        kWordWrap = 0x10,          // "wordwrap": wrap mode
        kClip = 0x20,              // "clip": keep the size; close what does not fit
        kClipFirst = 0x40,         // "clipfirst": the first line may be closed too
        kEqualSize = 0x100,        // "equalsize": equal extent across the axis
        kDivide = 0x200,           // divide mode
        kTable = 0x400,            // "table": table mode
        kWrapKeepsAspect = 0x800,  // "wrapkeepsaspect": near-square wrapping
        kStretchMargin = 0x1000,   // "stretchmargin": surplus to the margins
        kStretchSpacing = 0x2000,  // "stretchspacing": surplus to the gaps
        kStretchViews = 0x4000,    // "stretchviews": surplus to the views
        kDontGrow = 0x8000,        // "dontgrow": proportional mode
        kStretchAny = kStretchMargin | kStretchSpacing | kStretchViews,
    };

    // What distributeSpace hands out: the offset before the views, the gap
    // added between them and the extra size of each view, per axis.
    struct Shares {
        int32 offsetH = 0;
        int32 offsetV = 0;
        int32 gapH = 0;
        int32 gapV = 0;
        int32 extraH = 0;
        int32 extraV = 0;
    };

    // Margins, spacings and the line size beyond this (either way) are held
    // at it: they come from descriptions, and a layout adds them up.
    static constexpr int32 kMaxMetric = 0x7FFF;

    explicit UViewLayouter(uint32 flags = 0) : layoutFlags(flags) {}

    void setFlags(uint32 newFlags) { layoutFlags = newFlags; }
    uint32 getLayoutFlags() const { return layoutFlags; }
    // Both margins and spacings: margin h = spacing h = h, likewise v.
    void setMargins(int32 h, int32 v);
    // In a rectangle's order: margin h, margin v, spacing h, spacing v.
    void setMarginRect(int32 marginH, int32 marginV, int32 spacingH, int32 spacingV);
    void setLineSize(int32 size);
    void setOffset(const Point& p) { offset = p; }
    int32 getMarginH() const { return marginH; }
    int32 getMarginV() const { return marginV; }
    int32 getSpacingH() const { return spacingH; }
    int32 getSpacingV() const { return spacingV; }
    int32 getLineSize() const { return lineSize; }
    const UPoint& getOffset() const { return offset; }
    bool isBusy() const { return busy != 0; }

    // Lays the view's children out by the mode the flags choose. Nothing
    // without children or while busy.
    void layout(UView* view);
    // The answer to a size change of the view (oldBounds: its bounds before).
    void layoutForSize(const URect& oldBounds, UView* view);
    // Sizes the view around its children: sizeToFit with the margins added,
    // or in wrap mode fitChildren.
    void fitView(UView* view, int32 hExtra, int32 vExtra);
    // Shares the surplus (or, with "stretchviews", the deficit) of one axis
    // between the margins, the gaps and n views; writes only the shares of
    // that axis that apply, so callers start from zero.
    void distributeSpace(int32 used, int32 availH, int32 availV, bool horizontal, int32 n,
                         Shares& out) const;

    // The modes and passes, as layout chooses them.
    void layoutStack(UView* view);
    void layoutWrapped(UView* view);
    void layoutDivided(UView* view);
    void layoutTable(UView* view);
    void layoutProportional(UView* view);
    // The clipping pass: closes the children that do not fit, reopens those
    // that do.
    void hideOverflow(UView* view);
    // The stretch pass of a clipped stack.
    void distributeViews(UView* view);
    // Opens every child and grows the view to its children along the axis.
    void fitChildren(UView* view);

protected:
    // The frame of the child by the placement rule, moving p on; thickness
    // is the line's thickness, taken from the first view when it is -1.
    // availW: the room along the lines ("horizontal" clear: the width).
    URect placeView(UView* child, Point& p, int32& thickness, int32 availW, int32 availH,
                    const Shares& shares) const;
    // Gives the view its new frame through its parent while its layout is
    // locked.
    static void requestFrame(UView* view, const URect& newFrame);

    int32 marginH = 0;
    int32 marginV = 0;
    int32 spacingH = 0;
    int32 spacingV = 0;
    int32 lineSize = -1;
    UPoint offset;
    uint32 layoutFlags = 0;
    int32 busy = 0;
};

}  // namespace Kestrovan
