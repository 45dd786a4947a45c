// GSizeManipulator: sizes objects of a viewer with the mouse. The press
// lands on an object; while the mouse moves, one or two edges of its
// rectangle follow it as rubber bands (of every selected object with edge
// 0x10, each keeping its distance to the pressed one, or all at the same
// coordinate while the "Common Position" modifiers are held). Snapping goes
// through the viewer unless the "Disable Snapping" modifiers are held; the
// viewer scrolls when the mouse comes within 10 pixels of its visible edge.
// At the release the viewer gets "Edit"/"Size" with the old and the new
// rectangle, unless nothing changed.
#pragma once

#include "edit/viewers/gmanipulator.h"

namespace Kestrovan {

class GSizeManipulator : public GManipulator {
    FCLASS(GSizeManipulator, GManipulator)

public:
    enum Edges : int32 {
        kLeft = 0x1,
        kTop = 0x2,
        kRight = 0x4,   // ignored with kLeft
        kBottom = 0x8,  // ignored with kTop
        kSizeSelection = 0x10,
        kAlternative = 0x20,
        kNoSnapping = 0x40,
        kAfterSnapping = 0x80,  // the new rectangle takes the snapped, clamped position
        kCancellable = 0x100
    };
    // How near the visible edge the mouse may come before the viewer scrolls.
    static constexpr int32 kScrollMargin = 10;

    // limitRect limits the moving edge horizontally; a cross-hair follows
    // the mouse when the viewer has them on.
    GSizeManipulator(GViewer* viewer, const UPoint& press, int32 edges, const URect& objectRect,
                     const URect& limitRect, CmObject* object);
    CmObject* clone() const override { return new GSizeManipulator(*this); }

    bool manipulate() override;
    bool interpret() override;
    // Off with edge 0x40 or while the "Disable Snapping" modifiers of the
    // set "Size Objects" are held.
    bool isSnapping() override;
    virtual void getNewRect(URect& out) { out = newRect; }
    virtual void getOldRect(URect& out) { out = oldRect; }

    void setCommonPositionLimit(const URect& rect) { commonLimit = rect; }
    void addAdditionalObject(CmObject* object) { additionalObjects.add(object); }
    // The move of the following edge.
    int32 getDeltaX() const;
    int32 getDeltaY() const;

    int32 getEdges() const { return edges; }
    void setOffset(const UPoint& point) { offset = point; }

protected:
    GSizeManipulator(const GSizeManipulator& other);
    // The edges that follow take the position.
    void follow(const UPoint& p);

    int32 edges;
    UPoint offset;
    UPoint current;
    URect oldRect;
    URect newRect;
    URect limit;
    URect commonLimit;
    CmObject* object;
    CmArray additionalObjects{0, 10};
};

}  // namespace Kestrovan
