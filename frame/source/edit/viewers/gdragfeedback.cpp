/*
 * Keeps a drag's outline and label following the mouse by working out a position, refreshing the
 * overlay where the old pixels lie and painting again. The constructor fixes grabOffset, the
 * distance from the mouse to position, and originOffset, which is the distance from the image's
 * corner to position for the viewer's own drags and the outline's size for others. show and move
 * first update position, because the outline and the label text depend on it. They leave the
 * painted area in drawnArea and the viewer's place in drawnOrigin, and the next move or hide needs
 * both to find those pixels.
 */
#include "edit/viewers/gdragfeedback.h"

#include "edit/viewers/gviewer.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/views/udrawport.h"
#include "gui/views/uviewsupport.h"

namespace Kestrovan {

namespace {

constexpr int32 kBlack = 0;
constexpr int32 kWhite = 1;
constexpr int32 kSmallDataFont = 5;

// The border as four lines: (left, top) to (right - 1, top), (right - 1,
// bottom - 1), (left, bottom - 1) and back.
void strokeBorder(UDrawPort& port, const URect& r) {
    port.moveTo(UPoint(r.left, r.top));
    port.lineTo(UPoint(r.right - 1, r.top));
    port.lineTo(UPoint(r.right - 1, r.bottom - 1));
    port.lineTo(UPoint(r.left, r.bottom - 1));
    port.lineTo(UPoint(r.left, r.top));
}

// An empty area is replaced rather than joined, so that its corner at 0, 0 cannot stretch the
// union to the origin.
void joinInto(URect& area, const URect& r) {
    if (area.isEmpty())
        area = r;
    else
        area.join(r);
}

}  // namespace

GDragFeedback::GDragFeedback(GViewer* viewer, UDragPack* pack) : viewer(viewer) {
    // Always through an overlay window of its own.
    overlay.setMode(UOverlayDrawing::kOverlay);
    // The early returns here leave position unset; show computes it before the first drawing.
    if (!viewer || !pack)
        return;
    URect rect;
    if (!fromViewer(pack)) {
        if (viewer->getObjectRect(pack, rect))
            originOffset = UPoint(rect.getWidth(), rect.getHeight());
        return;
    }
    if (!viewer->getSelectionRect(viewer->getSelection(), rect))
        return;
    // drawOutline later reads the width and height back from the pack, so the rectangle has to be
    // stored there for the viewer's own drags.
    pack->setImageRect(rect);
    UPoint topLeft(rect.left, rect.top);
    viewer->getDragOrigin(topLeft, pack, originOffset);
    const Point& start = pack->getStartLocal();
    // With the selection's left at 100, an origin offset of 10 and a start at 130, grabOffset.h is
    // 130 - 10 - 100 = 20 and position.h is 110. The outline then begins at 110 - 10 = 100,
    // exactly over the selection.
    grabOffset.h = start.h - originOffset.h - rect.left;
    position.h = start.h - grabOffset.h;
    // Without the flag the snapped start point replaces the vertical origin offset. With the top
    // at 40 and a start at 57 snapped to 50, originOffset.v is 10, position.v is 50 and
    // grabOffset.v is 7, so the outline's top is again 50 - 10 = 40.
    if (!(viewer->getViewerFlags() & GViewer::kKeepVerticalOffset)) {
        UPoint snapped(start);
        viewer->snapPoint(snapped, pack);
        originOffset.v = snapped.v - rect.top;
        position.v = snapped.v;
        grabOffset.v = start.v - snapped.v;
    } else {
        grabOffset.v = start.v - originOffset.v - rect.top;
        position.v = start.v - grabOffset.v;
    }
}

bool GDragFeedback::fromViewer(UDragPack* pack) const {
    return pack && pack->isSourceView(viewer);
}

bool GDragFeedback::computePosition(UDragPack* pack, const Point& screenPoint, UPoint& out) {
    if (!viewer || !pack)
        return false;
    Point local(screenPoint);
    viewer->screenToLocalPoint(local);
    // The vertical grab offset is taken off just for viewers that keep it; for the others the
    // mouse's own height is snapped.
    UPoint at(local.h - grabOffset.h, local.v);
    if (viewer->getViewerFlags() & GViewer::kKeepVerticalOffset)
        at.v -= grabOffset.v;
    viewer->snapPoint(at, pack);
    const Point& start = pack->getStartLocal();
    // The holds come after the snapping and override it: a held axis returns to start minus grab
    // offset, which for the viewer's own drags is the position set in the constructor.
    if (pack->getState() & UDragPack::kHoldHorizontal)
        at.h = start.h - grabOffset.h;
    if (pack->getState() & UDragPack::kHoldVertical)
        at.v = start.v - grabOffset.v;
    // The comparison must precede the assignment, because show and move pass position itself as
    // out.
    bool changed = at.h != position.h || at.v != position.v;
    out = at;
    return changed;
}

void GDragFeedback::drawOutline(UDragPack* pack, URect& out, bool draw) {
    URect rect;
    if (pack && fromViewer(pack)) {
        const URect& image = pack->getImageRect();
        // The top is held at 0 while the height stays: position.v 5 with an origin offset of 10
        // gives -5, so the outline is drawn from 0 at full height.
        int32 top = position.v - originOffset.v;
        if (top < 0)
            top = 0;
        rect = URect(position.h - originOffset.h, top,
                     position.h - originOffset.h + image.getWidth(), top + image.getHeight());
    } else {
        rect =
            URect(position.h, position.v, position.h + originOffset.h, position.v + originOffset.v);
    }
    out = rect;
    if (!draw || !viewer)
        return;
    // createPort hands over a reference that is given back after the painting; a return added in
    // between would leak it.
    if (UDrawPort* port = overlay.createPort(viewer)) {
        UBrush fill{UColor(kWhite)};
        fill.alpha = 0.3f;
        port->setBrush(fill);
        port->paintRect(rect);
        UPen wide{UColor(kWhite)};
        wide.width = 3;
        wide.alpha = 0.8f;
        port->setPen(wide);
        strokeBorder(*port, rect);
        // The black line goes over the wide white one, so it has to come second.
        port->setPen(UPen(UColor(kBlack)));
        strokeBorder(*port, rect);
        port->dropReference();
    }
    // The area is recorded even when no port could be made. show and move pass drawnArea as out,
    // so it already holds the plain rectangle here and the join widens it.
    URect grown(rect);
    grown.inset(-2);
    joinInto(drawnArea, grown);
}

bool GDragFeedback::getLabelRect(URect& out) {
    if (label.isEmpty())
        return false;
    UScheme* scheme = UScheme::getCurrent(UScheme::mainScheme);
    UFont font = scheme ? scheme->getFont(kSmallDataFont) : UFont(0, 10);
    URect text;
    measureStringRect(font, label.chars16(), text);
    int32 width = text.getWidth() + 10, height = text.getHeight();
    // With the mouse at 200, 100 and a text of 50 by 12 the width is 60, and the box runs from
    // 205, 85 to 265, 97.
    out = URect(mouse.h + 5, mouse.v - 3 - height, mouse.h + 5 + width, mouse.v - 3);
    return true;
}

void GDragFeedback::drawLabel(UDragPack*, UView* view, bool draw) {
    URect box;
    if (!view || !getLabelRect(box))
        return;
    if (!draw) {
        view->redrawRect(box);
        return;
    }
    UDrawPort* port = overlay.createPort(view);
    if (!port)
        return;
    UScheme* scheme = schemeOf(view);
    UFont font = scheme ? scheme->getFont(kSmallDataFont) : UFont(0, 10);
    font.setMode(0);
    font.setColor(UColor(kBlack));
    port->setFont(font);
    port->resetBrush(kWhite);
    port->resetPen(kBlack);
    port->paintRect(box);
    port->frameRect(box);
    port->drawStringInRect(label.chars16(), box, 0, 0);
    port->dropReference();
}

// When the viewer reports no visible rectangle the area stays as it is.
void GDragFeedback::limitToVisible(URect& area) const {
    URect visible;
    if (viewer && viewer->getVisibleRect(visible))
        area.intersect(visible);
}

void GDragFeedback::setMouseFromScreen(const Point& screenPoint) {
    Point local(screenPoint);
    if (viewer)
        viewer->screenToLocalPoint(local);
    mouse = UPoint(local.h, local.v);
}

Point GDragFeedback::windowOrigin() const {
    Point origin;
    if (viewer)
        viewer->localToWindowPoint(origin);
    return origin;
}

URect GDragFeedback::drawnAreaNow() const {
    URect area(drawnArea);
    Point origin = windowOrigin();
    // If the viewer's corner was at 0 when the outline was drawn and scrolling has taken it to
    // -20, the offset is 0 - (-20) = 20: an area drawn at 50 is now at 70 in the viewer's
    // coordinates.
    area.offset(drawnOrigin.h - origin.h, drawnOrigin.v - origin.v);
    return area;
}

bool GDragFeedback::readLabel(UDragPack* pack) {
    // The old text is cleared first, so that a viewer that gives no text leaves no stale label for
    // getLabelRect to measure.
    label = String();
    return viewer && viewer->getDragText(position, pack, label);
}

void GDragFeedback::show(UDragPack* pack, UView*) {
    if (!viewer || !pack)
        return;
    UPoint screen;
    pack->getPosition(screen);
    computePosition(pack, screen, position);
    if (flags & kShowsCrossHair)
        viewer->showCrossHair(position, nullptr, false, false, false);
    drawnArea = URect();
    drawnOrigin = windowOrigin();
    drawOutline(pack, drawnArea, true);  // the outline grown by 2
    // The label box is placed from mouse, so this has to come before the label is drawn.
    setMouseFromScreen(screen);
    if (readLabel(pack)) {
        drawLabel(pack, viewer, true);
        URect box;
        if (getLabelRect(box))
            joinInto(drawnArea, box);
    }
    limitToVisible(drawnArea);
}

void GDragFeedback::move(UDragPack* pack, UView*, const Point& screenPoint) {
    if (!viewer || !pack)
        return;
    computePosition(pack, screenPoint, position);
    // Where the last outline is now: an auto-scroll step since moved the
    // viewer under the overlay.
    URect region(drawnAreaNow());
    URect outline;
    // This call just measures: the new outline must be in the region before the overlay is
    // refreshed, and painting follows after that.
    drawOutline(pack, outline, false);
    joinInto(region, outline);
    UPoint now;
    if (viewer->getMousePosition(now))
        mouse = now;
    else
        setMouseFromScreen(screenPoint);
    URect box;
    if (readLabel(pack) && getLabelRect(box))
        joinInto(region, box);
    if (flags & kShowsCrossHair)
        viewer->moveCrossHair(position, nullptr, false);
    limitToVisible(region);
    overlay.draw(region, viewer, true);
    drawnArea = URect();
    // The origin is taken anew with each painting, as drawnAreaNow measures later scrolling from
    // it.
    drawnOrigin = windowOrigin();
    drawOutline(pack, drawnArea, true);
    drawLabel(pack, viewer, true);
    if (getLabelRect(box))
        joinInto(drawnArea, box);
    limitToVisible(drawnArea);
}

void GDragFeedback::hide(UDragPack*, UView*) {
    if (!viewer)
        return;
    // The last argument is true when no mouse button is held any more, as after a drop, and false
    // when the drag goes on elsewhere.
    overlay.draw(drawnAreaNow(), viewer, heldMouseButtons() == 0);
    drawnArea = URect();
    if (flags & kShowsCrossHair)
        viewer->removeCrossHair(false);
}

}  // namespace Kestrovan
