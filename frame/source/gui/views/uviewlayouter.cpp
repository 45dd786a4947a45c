/*
 * Positions and sizes the children of a view according to a set of layout flags, margins, spacings
 * and a line size. A full pass picks one arrangement (wrapped lines, equal cells, table,
 * proportional or a plain stack) and may afterwards close children that do not fit or share spare
 * room among those left. One routine computes where the next view goes and another splits the
 * spare room; wrapping and stretching combine the two, trying a line before placing it. Geometry
 * is worked out without the layouter's offset, which is added as a child receives its frame. While
 * busy is set, calls that come back in return at once.
 */
#include "gui/views/uviewlayouter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gui/views/urowcolumn.h"
#include "gui/views/uview.h"

namespace Kestrovan {

namespace {

// The children in child order, read once per pass (the child list is a
// linked list: reading it by index would walk it for every child).
std::vector<UView*> childrenOf(const UView* view) {
    // The vector holds plain pointers without references, so the children must outlive the pass
    // that walks it.
    std::vector<UView*> out;
    out.reserve(size_t(view->getChildCount()));
    CmDLinkedListIterator it(const_cast<CmDLinkedList*>(&view->getChildList()));
    for (it.first(); !it.done(); it.next()) out.push_back(static_cast<UView*>(it.current()));
    return out;
}

// Reads the view's own flag bit instead of calling the virtual isOpen, which a subclass may answer
// differently.
bool isOpenFlag(const UView* view) {
    return (view->getFlags() & UView::kOpen) != 0;
}

// Line coordinates: h runs along a line, v across the lines. A layout
// without "horizontal" fills its lines along x; with it, along y, and every
// rectangle and point is mirrored on the diagonal.
Rect flip(const Rect& r, bool swap) {
    // The swap is its own inverse, so the same call converts into line coordinates and back. A
    // rectangle 4 wide and 7 high becomes 7 wide and 4 high.
    return swap ? Rect(r.top, r.left, r.bottom, r.right) : r;
}

Point flip(const Point& p, bool swap) {
    return swap ? Point(p.v, p.h) : p;
}

URect moved(const Rect& r, const Point& by) {
    URect out(r);
    out.offset(by.h, by.v);
    return out;
}

// Negative values pass through within the limit, which matters for the line size, where -1 has a
// meaning of its own.
int32 limitMetric(int32 value) {
    return std::clamp(value, -UViewLayouter::kMaxMetric, UViewLayouter::kMaxMetric);
}

// ceil(a / b) for positive b.
int32 ceilDiv(int32 a, int32 b) {
    // Seven views at three per line give (7 + 2) / 3 = 3 lines.
    return (a + b - 1) / b;
}

}  // namespace

// Sets the spacing between views to the same values as the margins; setMarginRect is the way to
// make them differ.
void UViewLayouter::setMargins(int32 h, int32 v) {
    marginH = spacingH = limitMetric(h);
    marginV = spacingV = limitMetric(v);
}

// The arguments are not the sides of a rectangle: they are the horizontal and vertical margin,
// then the horizontal and vertical spacing.
void UViewLayouter::setMarginRect(int32 a, int32 b, int32 c, int32 d) {
    marginH = limitMetric(a);
    marginV = limitMetric(b);
    spacingH = limitMetric(c);
    spacingV = limitMetric(d);
}

// Zero or more is a fixed step for each view in a stack and in the overflow test. With -1,
// placeView takes the thickness of the lines from the first view it places.
void UViewLayouter::setLineSize(int32 size) {
    lineSize = limitMetric(size);
}

// A view inside a parent only asks for its new frame, and the parent's onChildSizeRequest handles
// the wish; a root view sets it directly. The layout lock spans the change because the new size
// comes from a layout that has just been computed.
void UViewLayouter::requestFrame(UView* view, const URect& newFrame) {
    view->setLayoutLocked(true, false);
    if (UView* parent = view->getParent())
        parent->onChildSizeRequest(view, newFrame, true);
    else
        view->setFrame(newFrame, true);
    view->setLayoutLocked(false, false);
}

// The order of the tests is the precedence of the flags: with both kWordWrap and kDivide set, the
// view wraps. Sizing of siblings and ancestors is reached only by the plain stack at the end,
// since each other arrangement returns before it.
void UViewLayouter::layout(UView* view) {
    if (!view || busy || view->getChildCount() == 0)
        return;
    if (layoutFlags & kWordWrap) {
        layoutWrapped(view);
        if (layoutFlags & kClip)
            hideOverflow(view);
        return;
    }
    if (layoutFlags & kDivide) {
        layoutDivided(view);
        return;
    }
    if (layoutFlags & kTable) {
        layoutTable(view);
        return;
    }
    // The proportional layout is used only inside a parent; a root view with this flag is stacked
    // instead.
    if (layoutFlags & kDontGrow) {
        if (view->getParent())
            layoutProportional(view);
        else
            layoutStack(view);
        return;
    }
    layoutStack(view);
    UView* parent = view->getParent();
    if ((layoutFlags & kSizeSiblings) && parent) {
        // Taken after layoutStack, which may have changed the view's frame, and copied so that
        // nothing set off by a sibling's setFrame can alter it during the loop.
        URect shared(view->getFrame());
        for (UView* sibling : childrenOf(parent))
            if (sibling != view)
                sibling->setFrame(shared, true);
    }
    if (layoutFlags & kSizeWindow) {
        // Fitting an ancestor can lead back into this layouter, and busy makes those calls return.
        // The walk goes from the inside out, so each ancestor measures contents that have already
        // been fitted.
        busy = 1;
        for (UView* ancestor = parent; ancestor; ancestor = ancestor->getParent())
            ancestor->sizeToFit(0, 0);
        busy = 0;
    }
}

// Only wrapping, dividing and stretching layouts run again in full after a size change. For the
// rest, at most the overflow test is repeated, and only if the size along the stack changed: a
// column that merely gets wider is left alone.
void UViewLayouter::layoutForSize(const URect& oldBounds, UView* view) {
    if (!view || busy)
        return;
    if (!(layoutFlags & (kWordWrap | kDivide | kStretchAny))) {
        bool row = (layoutFlags & kHorizontal) != 0;
        bool changed = row ? view->getWidth() != oldBounds.getWidth()
                           : view->getHeight() != oldBounds.getHeight();
        if (changed && (layoutFlags & kClip))
            hideOverflow(view);
        return;
    }
    layout(view);
}

// A wrapped view is fitted to the far edge of its lines and ignores the extras. Otherwise the
// qualified call runs UView's own fitting, so an override of sizeToFit in the view is not entered
// from here.
void UViewLayouter::fitView(UView* view, int32 hExtra, int32 vExtra) {
    if (!view)
        return;
    if (layoutFlags & kWordWrap)
        fitChildren(view);
    else
        view->UView::sizeToFit(hExtra + marginH, vExtra + marginV);
}

// Splits the room left in one direction among n views, the gaps between them and the two outer
// margins. The used extent must include the leading margin, which is subtracted here. Only shares
// for the chosen direction are written, and those that get nothing keep their old value, so the
// caller must start from cleared ones.
void UViewLayouter::distributeSpace(int32 used, int32 availH, int32 availV, bool horizontal,
                                    int32 n, Shares& out) const {
    int32 avail = horizontal ? availH : availV;
    int32 usedHere = used - (horizontal ? marginH : marginV);
    int32 surplus = avail - usedHere;
    int32& offsetOut = horizontal ? out.offsetH : out.offsetV;
    int32& gapOut = horizontal ? out.gapH : out.gapV;
    int32& extraOut = horizontal ? out.extraH : out.extraV;
    if (surplus < 0) {
        // Too little room: only the views may shrink; gaps never do.
        if ((layoutFlags & kStretchViews) && n > 0) {
            int32 extra = surplus / n;
            extraOut = extra;
            int32 rest = avail - usedHere - extra * n;
            if (rest > 0 && (layoutFlags & kStretchMargin))
                offsetOut = rest >> 1;
        }
        return;
    }
    if (surplus == 0)
        return;
    // With 100 spare, three views and all three stretch flags, there are 2 + 2 parts beside the
    // views. Each view gets 100 / 7 = 14, leaving 58; each gap gets 58 / 4 = 14, leaving 30; the
    // leading margin gets 15. Rounding remainders thus end up in the margins.
    int32 parts = (layoutFlags & kStretchMargin) ? 2 : 0;
    if ((layoutFlags & kStretchSpacing) && n > 1)
        parts += n - 1;
    if ((layoutFlags & kStretchViews) && n > 0) {
        int32 extra = surplus / (parts + n);
        extraOut = extra;
        surplus -= extra * n;
    }
    if ((layoutFlags & kStretchSpacing) && n > 1) {
        int32 gap = surplus / parts;
        gapOut = gap;
        surplus -= gap * (n - 1);
    }
    if (layoutFlags & kStretchMargin)
        offsetOut = surplus / 2;
}

// Computes the frame for the next view and moves p past it, without touching the child, so callers
// can run it as a trial on copies of p and thickness. The result lacks the layouter's offset.
URect UViewLayouter::placeView(UView* child, Point& p, int32& thickness, int32 availW, int32 availH,
                               const Shares& s) const {
    bool swap = (layoutFlags & kHorizontal) != 0;
    Rect r = flip(child->getFrame(), swap);
    Point q = flip(p, swap);
    int32 marginAlong = swap ? marginV : marginH;
    int32 spacingAlong = swap ? spacingV : spacingH;
    int32 spacingAcross = swap ? spacingH : spacingV;
    int32 offsetAlong = swap ? s.offsetV : s.offsetH;
    int32 gapAlong = swap ? s.gapV : s.gapH;
    int32 gapAcross = swap ? s.gapH : s.gapV;
    int32 extraAlong = swap ? s.extraV : s.extraH;
    int32 extraAcross = swap ? s.extraH : s.extraV;
    int32 availAlong = swap ? availH : availW;
    bool stretchViews = (layoutFlags & kStretchViews) != 0;

    // A stretched view's own size is ignored: it starts from 10 by 10, so a share of 14 along the
    // line makes it 24 long.
    if (stretchViews) {
        r.right = r.left + 10;
        r.bottom = r.top + 10;
    }
    // The thickness is a reference, so the first view placed fixes it for the views and lines that
    // follow.
    if (thickness == -1)
        thickness = r.getHeight();
    int32 w = saturatedSum(r.getWidth(), extraAlong);
    int32 lineStart = saturatedSum(offsetAlong, marginAlong);
    // The first view of a line never breaks, however long it is, which keeps an oversized view
    // from being pushed on forever. With a line start of 5 and 100 available, a view of 30 at
    // position 80 ends at 110, beyond 105, and wraps; one of 25 stays. The sums are 64-bit so that
    // huge sizes cannot wrap around.
    if (q.h != lineStart && int64(q.h) + w > int64(availAlong) + lineStart) {
        q.h = lineStart;
        q.v = saturatedSum(
            int64(q.v) + spacingAcross + thickness, int64(gapAcross) + extraAcross);
    }
    r.moveTo(q);
    q.h = saturatedSum(int64(q.h) + spacingAlong, int64(gapAlong) + w);
    // Stretched views fill the line's full thickness plus its share; the others keep their own
    // size and may stick out of the line.
    if (stretchViews) {
        r.right = saturatedSum(r.left, w);
        r.bottom = saturatedSum(int64(r.top) + thickness, extraAcross);
    }
    p = flip(q, swap);
    return URect(flip(r, swap));
}

// Puts the children one after another along the stack, closed ones included. Children with an
// empty frame are passed over here and take up neither room nor spacing. Without kClip the view is
// then fitted to them; with it the view keeps its size and the children adapt.
void UViewLayouter::layoutStack(UView* view) {
    if (!view || busy)
        return;
    bool row = (layoutFlags & kHorizontal) != 0;
    std::vector<UView*> kids = childrenOf(view);
    int32 pos = row ? marginH : marginV;
    int32 maxRight = 0, maxBottom = 0;
    for (UView* child : kids) {
        URect f(child->getFrame());
        if (f.isEmpty())
            continue;
        f.moveTo(row ? Point(pos, marginV) : Point(marginH, pos));
        // With a line size of 20 and a spacing of 4, a child at 10 puts the next at 34, whatever
        // its own size.
        int32 spacing = row ? spacingH : spacingV;
        // Frames of "*" size reach the end of the coordinates: the sums stop there.
        if (lineSize >= 0)
            pos = saturatedSum(int64(lineSize) + (row ? f.left : f.top), spacing);
        else
            pos = saturatedSum(row ? f.right : f.bottom, spacing);
        maxRight = std::max(maxRight, f.right);
        maxBottom = std::max(maxBottom, f.bottom);
        // The offset goes only into the child's frame; pos and the two maxima stay free of it.
        child->setFrame(moved(f, offset), true);
    }
    // Needs a second loop because the largest extent is known only after every child has been
    // placed.
    if (layoutFlags & kEqualSize) {
        for (UView* child : kids) {
            URect f(child->getFrame());
            if (row)
                f.bottom = maxBottom;
            else
                f.right = maxRight;
            // The child and its descendants are unlocked first, so that layouts inside it can
            // follow the new size.
            child->setLayoutLocked(false, true);
            child->setFrame(f, true);
        }
    }
    if (!(layoutFlags & kClip)) {
        const URect& current = view->getFrame();
        // The maxima already contain the leading margin, so only the trailing one is added: with a
        // margin of 5 and children 80 wide, maxRight is 85 and the view becomes 90 wide.
        URect fitted(current.left, current.top,
                     saturatedSum(int64(current.left) + marginH, maxRight),
                     saturatedSum(int64(current.top) + marginV, maxBottom));
        requestFrame(view, fitted);
        return;
    }
    // Overflow comes first because distributeViews counts and places only open children.
    hideOverflow(view);
    distributeViews(view);
}

// Closes the children that reach past the far margin and opens closed ones that fit again, so it
// works for growing as well as shrinking views. It opens a fitting child whatever had closed it.
void UViewLayouter::hideOverflow(UView* view) {
    if (!view || busy || view->getChildCount() == 0)
        return;
    bool horizontal = (layoutFlags & kHorizontal) != 0;
    int32 avail = horizontal ? view->getWidth() - marginH : view->getHeight() - marginV;
    int32 start = -1;
    bool started = false;
    for (UView* child : childrenOf(view)) {
        const URect& f = child->getFrame();
        int32 nearEdge = horizontal ? f.left : f.top;
        int32 farEdge = horizontal ? f.right : f.bottom;
        if (!started) {
            start = nearEdge;
            started = true;
        }
        bool fits = true;
        // Children level with the first one are exempt unless kClipFirst is set, so something
        // stays visible in a tiny view; in a wrapped layout that is the whole first line. At
        // height 100 with margin 5, a child at 80 with line size 20 needs 100, more than the 95
        // available, and does not fit.
        if (nearEdge > start || (layoutFlags & kClipFirst)) {
            if (lineSize >= 0)
                fits = !(avail < nearEdge + lineSize);
            else
                fits = !(avail < farEdge);
        }
        // This test has no exemption for the first child: with a stretch flag it too must overlap
        // the view's bounds.
        if (layoutFlags & kStretchAny) {
            Rect inner(f.left, f.top, f.right - 1, f.bottom - 1);
            if (!inner.overlaps(view->getBounds()))
                fits = false;
        }
        if ((layoutFlags & kClip) && !fits)
            child->close();
        else if (!isOpenFlag(child))
            child->open();
    }
}

// Shares the spare room among the open children of a stack and places them anew. Along the stack
// they count separately; across it they count as one, so no gap arises there.
void UViewLayouter::distributeViews(UView* view) {
    if (!view || busy || !(layoutFlags & kStretchAny))
        return;
    std::vector<UView*> kids = childrenOf(view);
    Rect united;  // holds the point (0, 0)
    int32 n = 0;
    for (UView* child : kids)
        if (isOpenFlag(child)) {
            united.join(child->getFrame());
            n++;
        }
    int32 availW = view->getWidth() - 2 * marginH;
    int32 availH = view->getHeight() - 2 * marginV;
    if (availW == united.getWidth() && availH == united.getHeight())
        return;
    bool horizontal = (layoutFlags & kHorizontal) != 0;
    Shares shares;
    if (horizontal) {
        distributeSpace(marginH + united.getWidth(), availW, availH, true, n, shares);
        distributeSpace(marginV + united.getHeight(), availW, availH, false, 1, shares);
    } else {
        distributeSpace(marginV + united.getHeight(), availW, availH, false, n, shares);
        distributeSpace(marginH + united.getWidth(), availW, availH, true, 1, shares);
    }
    Point p(shares.offsetH + marginH, shares.offsetV + marginV);
    // A copy, because placeView may replace -1 in it with a measured thickness, and the setting
    // must stay -1 for the next pass.
    int32 thickness = lineSize;
    for (UView* child : kids)
        if (isOpenFlag(child))
            child->setFrame(moved(placeView(child, p, thickness, availW, availH, shares), offset),
                            true);
}

// Breaks the children into lines, either by the placement rule or with a fixed number k per line.
// With stretching, the room across the lines is shared once at the start, and the room along them
// is shared as each line is tried.
void UViewLayouter::layoutWrapped(UView* view) {
    if (!view || busy || view->getChildCount() == 0)
        return;
    std::vector<UView*> kids = childrenOf(view);
    const int32 count = int32(kids.size());
    const bool swap = (layoutFlags & kHorizontal) != 0;  // lines run along y
    const bool stretch = (layoutFlags & kStretchAny) != 0;
    int32 availW = view->getWidth() - 2 * marginH;
    int32 availH = view->getHeight() - 2 * marginV;
    int32 thickness = lineSize;

    // Views per line: 0 leaves the lines to the placement rule.
    int32 k = 0;
    if (layoutFlags & kWrapKeepsAspect) {
        const URect& first = kids.front()->getFrame();
        int32 cw = first.getWidth() + spacingH;
        int32 ch = first.getHeight() + spacingV;
        if (cw >= 1 && ch >= 1) {
            // A line of m views has only m - 1 gaps, so one spacing is added to the room before
            // dividing by view plus spacing. The result is at least 1, which also keeps the
            // division below from dividing by zero.
            int32 fitX = cw < availW + spacingH ? (availW + spacingH) / cw : 1;
            int32 fitY = ch < availH + spacingV ? (availH + spacingV) / ch : 1;
            int32 fitAlong = swap ? fitY : fitX;
            int32 fitAcross = swap ? fitX : fitY;
            // Picks k so that the grid roughly follows the shape of the view. For 12 views where
            // 10 fit along and 2 across, the root of 60 rounds up to 8; k then drops to 6, the
            // smallest count that still needs just two lines.
            double ideal = std::ceil(std::sqrt(double(count) * fitAlong / fitAcross));
            k = int32(std::min(ideal, double(fitAlong)));
            while (k > 1 && ceilDiv(count, k - 1) == ceilDiv(count, k)) k--;
        }
    }

    // Line coordinates of the settings.
    const int32 marginAlong = swap ? marginV : marginH;
    const int32 marginAcross = swap ? marginH : marginV;
    const int32 spacingAcross = swap ? spacingH : spacingV;
    Shares shares;
    auto offsetAlong = [&] { return swap ? shares.offsetV : shares.offsetH; };
    auto gapAcross = [&] { return swap ? shares.gapH : shares.gapV; };
    auto extraAcross = [&] { return swap ? shares.extraH : shares.extraV; };
    // Clears only the shares along the line; those across were computed once for all lines and
    // must survive.
    auto resetAlong = [&] {
        if (swap)
            shares.offsetV = shares.gapV = shares.extraV = 0;
        else
            shares.offsetH = shares.gapH = shares.extraH = 0;
    };

    Point p(marginH, marginV);
    if (stretch) {
        // First the space across the lines.
        int32 lines = 0, extent = 0;
        if (k == 0) {
            // A trial run with empty shares on copies of the point and thickness, just to count
            // the lines and find their extent.
            Shares none;
            Point trial(marginH, marginV);
            int32 trialThickness = thickness;
            int32 previousFar = 0;
            for (UView* child : kids) {
                Rect r = flip(placeView(child, trial, trialThickness, availW, availH, none), swap);
                // Along a line the far edge keeps growing, so an edge that does not pass the
                // previous one marks a new line.
                if (lines == 0 || r.right <= previousFar)
                    lines++;
                previousFar = r.right;
                extent = r.bottom;
            }
        } else {
            lines = ceilDiv(count, k);
            Rect first = flip(kids.front()->getFrame(), swap);
            // The last line has no spacing after it: margin 5 and three lines of 20 with spacing 4
            // give 5 + 72 - 4 = 73.
            extent = marginAcross + (first.getHeight() + spacingAcross) * lines - spacingAcross;
        }
        distributeSpace(extent, availW, availH, swap, lines, shares);
        p = Point(shares.offsetH + marginH, shares.offsetV + marginV);
    }

    // Each call advances p and may fix the thickness, so views must be placed strictly in child
    // order.
    auto place = [&](UView* child) {
        child->setFrame(moved(placeView(child, p, thickness, availW, availH, shares), offset),
                        true);
    };

    int32 next = 0;
    bool firstPass = true;
    while (next < count) {
        if (!firstPass && k >= 1) {
            // The next line, explicitly, with the shares along the line kept.
            Point q = flip(p, swap);
            // With a fixed count a line ends after k views even if more would fit, so the move to
            // the next line is made here instead of by the placement rule.
            q.v += thickness + spacingAcross + gapAcross();
            q.h = offsetAlong() + marginAlong;
            p = flip(q, swap);
            for (int32 i = 0; i < k && next < count; i++) place(kids[size_t(next++)]);
        } else if (!stretch) {
            // The first line of a line count holds k views as well; without
            // one the placement rule breaks the lines.
            int32 n = k >= 1 ? k : 1;
            for (int32 i = 0; i < n && next < count; i++) place(kids[size_t(next++)]);
        } else {
            // Try the line first, then share its room among its views.
            resetAlong();
            // The start is rebuilt without the previous line's margin share, so the trial measures
            // the bare line.
            Point lineStart = flip(p, swap);
            lineStart.h = marginAlong;
            if (!firstPass)
                lineStart.v += spacingAcross + thickness + gapAcross() + extraAcross();
            Point trial = flip(lineStart, swap);
            int32 trialThickness = thickness;
            int32 fitted = 0, used = 0;
            for (int32 i = next; i < count; i++) {
                Point before = flip(trial, swap);
                Rect r =
                    flip(placeView(kids[size_t(i)], trial, trialThickness, availW, availH, shares),
                         swap);
                // A changed position across the lines means placeView wrapped this view. The first
                // view always counts, so each round places at least one and the outer loop ends.
                if (fitted > 0 && flip(trial, swap).v != before.v)
                    break;  // this view starts the next line
                fitted++;
                used = r.right;
                if (k >= 1 && fitted == k)
                    break;
            }
            if (thickness == -1)
                thickness = trialThickness;
            // Here used is the far edge of the last view that fitted, leading margin included, as
            // distributeSpace expects.
            distributeSpace(used, availW, availH, !swap, fitted, shares);
            lineStart.h = offsetAlong() + marginAlong;
            p = flip(lineStart, swap);
            for (int32 i = 0; i < fitted; i++) place(kids[size_t(next++)]);
        }
        firstPass = false;
    }
}

// Gives each child, open or closed, an equal cell of the area inside the margins; its own size and
// the spacing play no part.
void UViewLayouter::layoutDivided(UView* view) {
    if (!view || busy || view->getChildCount() == 0)
        return;
    std::vector<UView*> kids = childrenOf(view);
    bool row = (layoutFlags & kHorizontal) != 0;
    URect area(view->getLocalRect());
    area.insetXY(marginH, marginV);
    double step = (row ? area.getWidth() : area.getHeight()) / double(kids.size());
    for (size_t i = 1; i <= kids.size(); i++) {
        URect cell(area);
        if (row) {
            // Both edges come from the same running product, so neighbours meet exactly and
            // rounding does not pile up: 100 among three children gives 0-33, 33-66 and 66-100.
            cell.left = int32(double(i - 1) * step + marginH);
            cell.right = int32(double(i) * step + marginH);
        } else {
            cell.top = int32(double(i - 1) * step + marginV);
            cell.bottom = int32(double(i) * step + marginV);
        }
        kids[i - 1]->setFrame(moved(cell, offset), true);
    }
}

// Keeps the view's size and scales only the children attached to the far side, in proportion to
// their present size; the others keep theirs.
void UViewLayouter::layoutProportional(UView* view) {
    if (!view || busy || view->getChildCount() == 0)
        return;
    std::vector<UView*> kids = childrenOf(view);
    bool row = (layoutFlags & kHorizontal) != 0;
    uint32 stretchSide = row ? UView::kAttachRight : UView::kAttachBottom;
    int32 spacing = row ? spacingH : spacingV;
    int32 avail = row ? view->getFrame().getWidth() : view->getFrame().getHeight();
    int32 total = 0, stretchable = 0;
    for (UView* child : kids) {
        const URect& f = child->getFrame();
        if (f.isEmpty())
            continue;
        int32 size = row ? f.getWidth() : f.getHeight();
        total += size + spacing;
        if (child->getAttachFlags() & stretchSide)
            stretchable += size;
    }
    // With 200 available, spacing 10, a fixed child of 50 and stretchable ones of 40 and 60, the
    // factor is (200 - 80) / 100 = 1.2, giving 48 and 72. It stays 1 when nothing can stretch,
    // which avoids a division by zero.
    float factor = stretchable ? float(avail - (total - stretchable)) / float(stretchable) : 1.0f;
    int32 pos = row ? marginH : marginV;
    for (UView* child : kids) {
        URect f(child->getFrame());
        if (f.isEmpty())
            continue;
        if (child->getAttachFlags() & stretchSide) {
            if (row)
                f.right = f.left + int32(factor * float(f.getWidth()));
            else
                f.bottom = f.top + int32(factor * float(f.getHeight()));
        }
        f.moveTo(row ? Point(pos, marginV) : Point(marginH, pos));
        pos = (row ? f.right : f.bottom) + spacing;
        child->setFrame(moved(f, offset), true);
    }
}

// Makes cells with the same index equally large in all lines: widths 30, 50 and 45, 20 both become
// 45, 50. Children that are not a URowColumn are skipped, which is also what makes the casts below
// valid. Cells keep their left and top.
void UViewLayouter::layoutTable(UView* view) {
    if (!view || busy || view->getChildCount() == 0)
        return;
    std::vector<UView*> lines;
    for (UView* child : childrenOf(view))
        if (child->isOfClass("URowColumn", true))
            lines.push_back(child);
    std::vector<int32> largest;
    largest.reserve(10);
    for (UView* line : lines) {
        bool row = (static_cast<URowColumn*>(line)->getLayoutFlags() & kHorizontal) != 0;
        std::vector<UView*> cells = childrenOf(line);
        // Lines may differ in length; new entries start at 0 and a short line simply does not
        // contribute to the later ones.
        if (largest.size() < cells.size())
            largest.resize(cells.size(), 0);
        for (size_t i = 0; i < cells.size(); i++) {
            const URect& f = cells[i]->getFrame();
            largest[i] = std::max(largest[i], row ? f.getWidth() : f.getHeight());
        }
    }
    for (UView* line : lines) {
        bool row = (static_cast<URowColumn*>(line)->getLayoutFlags() & kHorizontal) != 0;
        std::vector<UView*> cells = childrenOf(line);
        for (size_t i = 0; i < cells.size(); i++) {
            URect f(cells[i]->getFrame());
            if (row)
                f.right = f.left + largest[i];
            else
                f.bottom = f.top + largest[i];
            cells[i]->setFrame(f, true);
        }
    }
}

// Opens every child, then moves the view's far side across the lines to the farthest child edge
// plus the margin. The size along the lines stays, as changing it would break the lines
// differently.
void UViewLayouter::fitChildren(UView* view) {
    if (!view || busy || view->getChildCount() == 0)
        return;
    bool horizontal = (layoutFlags & kHorizontal) != 0;
    int32 farthest = 0;
    bool any = false;
    for (UView* child : childrenOf(view)) {
        if (!isOpenFlag(child))
            child->open();
        const URect& f = child->getFrame();
        int32 farEdge = horizontal ? f.right : f.bottom;
        // The first edge is taken as it is, so children lying wholly at negative coordinates are
        // not measured against 0.
        farthest = any ? std::max(farthest, farEdge) : farEdge;
        any = true;
    }
    URect fitted(view->getFrame());
    if (horizontal)
        fitted.right = fitted.left + marginH + farthest;
    else
        fitted.bottom = fitted.top + marginV + farthest;
    requestFrame(view, fitted);
}

}  // namespace Kestrovan
