/*
 * Turns a picture or a set of placed areas into a list of rectangles and hands it to the native
 * window as its shape. Both kinds of apply gather the list through collectOutline and pass it to
 * applyOutline; the complex shape asks its areas' part shapes for their rectangles, adding each
 * area's position to the offset. It has to size its area view to the window before collecting,
 * since the places of attached areas depend on that size.
 */
#include "gui/views/uwindowshape.h"

#include <map>
#include <utility>

#include "appkit/nswindow.h"
#include "gui/graphics/ubitmap.h"
#include "gui/graphics/ugeometry.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

// The rectangles of the picture's pixels that lie inside: runs of such
// pixels in each row, a run that continues the same run of the row above
// growing that rectangle downwards. A pixel lies outside when it has the
// outside colour or is fully transparent. Pictures without rows of 24 or 32
// bits give none.
std::vector<Rect> insideRects(UBitmap* bitmap, const UColor& outside) {
    std::vector<Rect> done;
    const int32 width = bitmap->getWidth(), height = bitmap->getHeight();
    const int32 depth = bitmap->getDepth();
    if (width <= 0 || height <= 0 || (depth != 32 && depth != 24))
        return done;
    // Bits 8 to 15 of each colour component are compared with the picture's bytes: 0xFF00 becomes
    // 0xFF.
    const uint8 r = uint8(outside.red >> 8), g = uint8(outside.green >> 8),
                b = uint8(outside.blue >> 8);
    // Open rectangles by their run (left, right).
    std::map<std::pair<int32, int32>, Rect> open;
    for (int32 y = 0; y < height; y++) {
        const uint8* row = bitmap->getRow(y);
        if (!row)
            return {};
        auto inside = [&](int32 x) {
            // Pixels of 24 bits are read as red, green, blue; those of 32 bits have alpha first.
            if (depth == 24) {
                const uint8* p = row + x * 3;
                return !(p[0] == r && p[1] == g && p[2] == b);
            }
            const uint8* p = row + x * 4;
            return p[0] != 0 && !(p[1] == r && p[2] == g && p[3] == b);
        };
        std::map<std::pair<int32, int32>, Rect> next;
        for (int32 x = 0; x < width;) {
            if (!inside(x)) {
                x++;
                continue;
            }
            int32 end = x + 1;
            while (end < width && inside(end)) end++;
            // Both ends of a run must match for a rectangle to grow. Runs from 2 to 5 in rows 0
            // and 1 and from 2 to 6 in row 2, right ends excluded, give (2, 0, 5, 2) and (2, 2, 6,
            // 3).
            auto run = std::make_pair(x, end);
            auto found = open.find(run);
            if (found != open.end()) {
                found->second.bottom = y + 1;
                next.emplace(run, found->second);
                open.erase(found);
            } else {
                next.emplace(run, Rect(x, y, end, y + 1));
            }
            x = end;
        }
        // What is left in open was not continued by this row, so it is finished; next holds the
        // runs that the coming row may continue.
        for (auto& [run, rect] : open) done.push_back(rect);
        open = std::move(next);
    }
    for (auto& [run, rect] : open) done.push_back(rect);
    return done;
}

}  // namespace

// --- UWindowShape ---------------------------------------------------------------------

UWindowShape::UWindowShape(UBitmap* picture, const UColor& outsideColour)
    : bitmap(picture), outside(outsideColour) {
    if (bitmap)
        bitmap->addReference();
}

UWindowShape::~UWindowShape() {
    if (bitmap)
        bitmap->dropReference();
}

int32 UWindowShape::getInterface(const FUID& iid, void** obj) {
    if (iid == IWindowShape::iid || iid == FUnknown::iid) {
        addReference();
        *obj = static_cast<IWindowShape*>(this);
        return 0;
    }
    *obj = nullptr;
    return -1;
}

void* UWindowShape::apply(UWindow* window) {
    if (!window)
        return nullptr;
    std::vector<Rect> rects;
    collectOutline(rects, Point(0, 0));
    return applyOutline(window, rects);
}

void UWindowShape::collectOutline(std::vector<Rect>& rects, const Point& offset) {
    if (!bitmap)
        return;
    // The picture is measured once, even when it gives no rectangles, so later changes to its
    // pixels do not show in the outline.
    if (!measured) {
        pictureRects = insideRects(bitmap, outside);
        measured = true;
    }
    for (Rect r : pictureRects) {
        r.offset(offset.h, offset.v);
        rects.push_back(r);
    }
}

void* UWindowShape::applyOutline(UWindow* window, const std::vector<Rect>& rects) {
    void* handle = window->getNativeWindow();
    if (NSWindow* native = NSWindow::fromHandle(handle)) {
        std::vector<NSRect> outline;
        outline.reserve(rects.size());
        for (const Rect& r : rects)
            outline.push_back(CGRectMake(r.left, r.top, r.getWidth(), r.getHeight()));
        native->setShape(outline);
    }
    return handle;
}

// --- UShapeArea -----------------------------------------------------------------------

UShapeArea::UShapeArea(IWindowShape* areaOwner) : owner(areaOwner) {
    if (owner)
        owner->addReference();
}

UShapeArea::~UShapeArea() {
    if (owner)
        owner->dropReference();
}

// --- UComplexWindowShape -------------------------------------------------------------

UComplexWindowShape::UComplexWindowShape() : areaView(new UView(URect(0, 0, 100, 100), nullptr)) {}

UComplexWindowShape::~UComplexWindowShape() {
    areaView->dropReference();
}

void UComplexWindowShape::addArea(IWindowShape* owner, int16 attachFlags, const UPoint* offset) {
    auto* area = new UShapeArea(owner);
    areaView->addView(area);
    URect frame(area->getFrame());
    const URect& bounds = areaView->getFrame();
    // The edges are those the area view has now, 100 by 100 until an apply sizes it. Attached
    // right with an offset of (-20, 0), an area starts at 80, and in a window 300 wide it follows
    // the edge to 280.
    if (attachFlags & UView::kAttachRight)
        frame.moveTo(Point(bounds.getWidth(), frame.top));
    if (attachFlags & UView::kAttachBottom)
        frame.moveTo(Point(frame.left, bounds.getHeight()));
    if (offset)
        frame.offset(offset->h, offset->v);
    area->setFrame(frame, true);
    area->setAttachFlags(static_cast<uint16>(attachFlags));
}

void* UComplexWindowShape::apply(UWindow* window) {
    if (!window)
        return nullptr;
    // Sizing comes first because it moves the attached areas, whose frames are read below.
    areaView->setFrame(URect(0, 0, window->getWidth(), window->getHeight()), true);
    outline.clear();
    for (UView* area = areaView->getFirstChild(); area; area = areaView->getChildAfter(area))
        outline.push_back(area->getFrame());
    std::vector<Rect> rects;
    collectOutline(rects, Point(0, 0));
    return applyOutline(window, rects);
}

void UComplexWindowShape::collectOutline(std::vector<Rect>& rects, const Point& offset) {
    for (UView* area = areaView->getFirstChild(); area; area = areaView->getChildAfter(area)) {
        // The cast relies on the area view holding only UShapeArea children, as addArea makes
        // them.
        auto* owner = static_cast<UShapeArea*>(area)->getOwner();
        auto* part = dynamic_cast<UWindowShape*>(owner);
        // An owner that is no UWindowShape adds nothing, and skipping the shape itself avoids an
        // endless recursion.
        if (!part || part == this)
            continue;
        const Rect& frame = area->getFrame();
        // Positions add up through nested shapes: with no offset and an area at (50, 10), a part's
        // rectangle 0, 0, 20, 20 becomes 50, 10, 70, 30.
        part->collectOutline(rects, Point(offset.h + frame.left, offset.v + frame.top));
    }
}

}  // namespace Kestrovan
