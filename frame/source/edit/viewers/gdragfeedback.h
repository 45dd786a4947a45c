// GDragFeedback: what a viewer shows while objects are dragged over it: an
// outline of the dragged objects' rectangle where they would land (snapped
// by the viewer, held to one axis when the pack says so), a text label
// beside the mouse when the viewer gives one, and, on request, the viewer's
// cross-hair at the outline's corner. It draws into a transparent overlay
// window above the viewer, so the viewer's own pixels are never touched.
// The viewer makes one when a drag enters it and hands it to the pack,
// which owns, shows, moves, hides and deletes it.
#pragma once

#include "base/fstring.h"
#include "gui/graphics/ugeometry.h"
#include "gui/views/udragpack.h"
#include "gui/views/uoverlaywindow.h"

namespace Kestrovan {

class GViewer;

class GDragFeedback : public IDragFeedback {
public:
    enum Flags : uint32 { kShowsCrossHair = 0x1 };

    // For a drag from the viewer itself the pack's image rectangle becomes
    // the selection's rectangle and the grab offset is worked out from the
    // start point; for a drag from elsewhere the outline takes the size of
    // the viewer's rectangle of the pack.
    GDragFeedback(GViewer* viewer, UDragPack* pack);
    ~GDragFeedback() override = default;
    GDragFeedback(const GDragFeedback&) = delete;
    GDragFeedback& operator=(const GDragFeedback&) = delete;

    void show(UDragPack* pack, UView* view) override;
    void hide(UDragPack* pack, UView* view) override;
    void move(UDragPack* pack, UView* view, const Point& screenPoint) override;
    // Never: the overlay has no view of its own, so an auto-scroll step
    // moves the outline (and the cross-hair) instead of wiping and
    // redrawing it.
    bool hidesWhileScrolling() override { return false; }

    // The outline's rectangle at the current position (viewer
    // coordinates); with draw it is painted and joined, grown by 2, into
    // the drawn area.
    virtual void drawOutline(UDragPack* pack, URect& out, bool draw);
    // The outline's corner for the screen point; true when it moved.
    virtual bool computePosition(UDragPack* pack, const Point& screenPoint, UPoint& out);

    // The label box: 5 pixels right of and 3 above the mouse, 10 wider than
    // the text; false without a label.
    bool getLabelRect(URect& out);
    // Paints the label (draw) or has the view redraw its box.
    void drawLabel(UDragPack* pack, UView* view, bool draw);

    uint32 getFlags() const { return flags; }
    void setFlags(uint32 bits) { flags = bits; }
    const UPoint& getGrabOffset() const { return grabOffset; }
    const UPoint& getOriginOffset() const { return originOffset; }
    const UPoint& getPosition() const { return position; }
    // In the viewer's coordinates when it was drawn.
    const URect& getDrawnArea() const { return drawnArea; }
    const String& getLabel() const { return label; }
    UOverlayDrawing& getOverlay() { return overlay; }

private:
    bool fromViewer(UDragPack* pack) const;
    // The area limited to the viewer's visible rectangle.
    void limitToVisible(URect& area) const;
    void setMouseFromScreen(const Point& screenPoint);
    // The viewer's corner in its window.
    Point windowOrigin() const;
    // The drawn area where its pixels lie now, in the viewer's coordinates:
    // the overlay keeps them where they were drawn when the viewer scrolls.
    URect drawnAreaNow() const;
    bool readLabel(UDragPack* pack);

    GViewer* viewer;
    UPoint grabOffset;
    UPoint originOffset;
    UPoint position;
    UPoint mouse;
    URect drawnArea;
    Point drawnOrigin;  // windowOrigin when the area was drawn
    String label;
    uint32 flags = 0;
    UOverlayDrawing overlay;
};

}  // namespace Kestrovan
