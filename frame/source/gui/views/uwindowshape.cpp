#include "gui/views/uwindowshape.h"

#include "gui/graphics/ubitmap.h"
#include "gui/graphics/ugeometry.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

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
    return window ? window->getNativeWindow() : nullptr;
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
    areaView->setFrame(URect(0, 0, window->getWidth(), window->getHeight()), true);
    // The areas' frames are what a shaped native window would be cut to;
    // X windows here stay rectangular, so they are only kept.
    outline.clear();
    for (UView* area = areaView->getFirstChild(); area; area = areaView->getChildAfter(area))
        outline.push_back(area->getFrame());
    return UWindowShape::apply(window);
}

}  // namespace Kestrovan
