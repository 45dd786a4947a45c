// GViewer: the view in which objects are edited with tools. It belongs to
// an edit unit, holds its own tool (a clone of the editor's when it follows
// the unit's tool) and a selection made on first use, keeps a cross-hair in
// step with the other viewers of its unit, and joins the unit of the
// nearest enclosing viewer or edit frame when it is attached.
//
// A mouse-down runs one manipulation: the tool (or the outermost nested
// viewer under the mouse) makes a manipulator, which tracks the gesture;
// its result is interpreted and the viewer is told "ManipulatorFinished".
// Drags over the viewer show a GDragFeedback and drops of its own objects
// become "Edit"/"Move" or "Edit"/"Duplicate" actions.
#pragma once

#include "edit/viewers/gselection.h"
#include "gui/views/uview.h"

namespace Kestrovan {

class IEditUnitHost;
class GEditUnitController;
class GManipulator;
class GTool;
class UCrossHairCursor;
class UDragPack;

class GViewer : public UView {
    FCLASS(GViewer, UView)

public:
    enum ViewerFlags : uint32 { kFollowsUnitTool = 0x1, kKeepVerticalOffset = 0x2 };

    GViewer();
    GViewer(const URect& frame, const char* title);
    ~GViewer() override;

    uint32 getViewerFlags() const { return viewerFlags; }
    void setViewerFlags(uint32 flags) { viewerFlags = flags; }

    virtual GEditUnitController* getEditUnit() const { return editUnit; }
    // Stores the unit (no reference) and hands it to the child viewers.
    virtual void setEditUnit(GEditUnitController* unit);
    virtual IEditUnitHost* getEditController() const;
    // Takes over the caller's reference.
    virtual void setSelection(GSelection* selection);
    virtual GSelection* getSelection();
    virtual GSelection* createSelection();
    // The one object standing for a dragged selection (the caller's
    // reference); none here.
    virtual CmObject* getDragObject(GSelection*) { return nullptr; }
    virtual void selectionWillChange(GSelection*) {}
    virtual void selectionChanged(GSelection*) {}
    // The outermost nested viewer under the point makes the manipulator;
    // none without one.
    virtual GManipulator* createManipulator(GTool* tool, const UPoint& point);
    virtual bool interpretManipulation(GManipulator*) { return false; }
    virtual void manipulatorStateChanged(GManipulator*, const UPoint&) {}
    virtual void moveManipulated(GManipulator*, const UPoint&) {}
    virtual bool snapPoint(UPoint&, CmObject*) { return true; }
    virtual CmObject* findObjectAt(const UPoint&) { return nullptr; }
    virtual bool collectObjectsInRect(const URect&, CmContainer&) { return false; }
    virtual bool getObjectRect(CmObject*, URect&) { return false; }
    virtual bool getSelectionRect(GSelection*, URect&) { return false; }
    // Scrolls the enclosing scroll view so that the object's top-left corner
    // shows, 20 pixels in from the edge.
    virtual void scrollObjectIntoView(CmObject* object, bool horizontal, bool vertical);
    virtual void objectSelected(CmObject*, int32) {}
    virtual bool acceptDropObject(const UPoint&, CmObject*) { return false; }
    // A drag from this viewer, else whether one of the dragged objects is
    // accepted (a dragged selection is asked of its viewer).
    virtual bool canAcceptDrag(const UPoint& point, UDragPack* pack);
    // The label of the drag feedback; false for none.
    virtual bool getDragText(const UPoint&, UDragPack*, String&) { return false; }
    // May change the offset of the drag outline from the selection's
    // top-left corner.
    virtual bool getDragOrigin(UPoint&, UDragPack*, UPoint&) { return false; }
    // The own tool, else the nearest enclosing viewer's.
    virtual GTool* getTool() const;
    virtual void setTool(GTool* tool);
    // Redraws the cross-hair's visible lines over the region.
    virtual void drawCrossHair(const URect& rect);
    virtual void updateCrossHair(const UPoint& point);
    virtual bool adjustCrossHairPoint(UPoint& point);
    virtual bool isCrossHairEnabled() const;
    virtual bool snapsDragFeedback() { return false; }

    GViewer* findParentViewer() const;
    // For a pack from another viewer: its data become the objects of the
    // dragged selection (the one drag object, the objects in a rectangle
    // selection, or every element); false for other packs.
    bool prepareDragData(UDragPack* pack);
    UCrossHairCursor* getCrossHair() const { return crossHair; }
    GTool* getOwnTool() const { return tool; }

    void showCrossHair(const UPoint& point, GManipulator* manipulator, bool noHorizontal,
                       bool fromUnit, bool noVertical);
    void moveCrossHair(const UPoint& point, GManipulator* manipulator, bool fromUnit);
    void removeCrossHair(bool fromUnit);

    int32 handleMessage(FMessage&) override { return 0; }
    // Shares the tool and the selection, each with a reference of its own;
    // no cross-hair.
    CmObject* clone() const override;
    // Without a tool the click is not handled (children do not get it).
    bool onMouseDown(const Point& where) override;
    bool onMouseUp(const Point&) override { return false; }
    bool onMouseMove(const Point& where) override;
    bool onMouseEnter(const Point& where) override;
    bool onMouseExit(const Point& where) override;
    // Shift, Command and Option alone change the own tool's modifier word.
    bool onKeyDown(const UKeyCode& key) override;
    bool onKeyUp(const UKeyCode& key) override;
    void onFocus() override;
    // A drag from this viewer, or one it can label or size, gets a drag
    // feedback; a nested viewer refuses the drags of others.
    bool onDragEnter(const Point& where, UDragPack* pack) override;
    bool onDragLeave(const Point& where, UDragPack* pack) override;
    bool onDragOver(const Point& where, UDragPack* pack) override;
    // Drops from this viewer: "Edit"/"Move" (1) or, with the "Copy" or
    // "Shared Copy" modifiers of the set "Drag & Drop", "Edit"/"Duplicate"
    // (2), sent to the viewer as "Interpret"; 0 for other drops.
    int32 onDrop(const Point& where, UDragPack* pack) override;
    void attached(UView* parent) override;
    void removed(UView* parent) override;

protected:
    GViewer(const GViewer& source, CopyTag tag);
    // A modifier key pressed or released: changes the tool's word and lets
    // the hover feedback follow.
    void modifierKey(const UKeyCode& key, bool down);
    // The selection the pack carries (item 0), or null.
    static GSelection* draggedSelection(UDragPack* pack);
    // The objects of a dragged selection into the container; false when
    // its viewer cannot name them.
    static bool collectDragged(GSelection* selection, CmContainer& out);

    GTool* tool = nullptr;
    GSelection* selection = nullptr;
    GEditUnitController* editUnit = nullptr;
    uint32 viewerFlags = 0;
    UCrossHairCursor* crossHair = nullptr;
};

}  // namespace Kestrovan
