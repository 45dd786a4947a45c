// GViewer: the view in which objects are edited with tools. It belongs to
// an edit unit, holds its own tool (a clone of the editor's when it follows
// the unit's tool) and a selection made on first use, keeps a cross-hair in
// step with the other viewers of its unit, and joins the unit of the
// nearest enclosing viewer or edit frame when it is attached.
//
// This is the part the edit units and selections need: the unit, the tool,
// the selection, the cross-hair and membership. Mouse, keys and drag and
// drop complete the class in place.
#pragma once

#include "edit/viewers/gselection.h"
#include "gui/views/uview.h"

namespace Kestrovan {

class GEditController;
class GEditUnitController;
class GManipulator;
class GTool;
class UCrossHairCursor;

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
    virtual GEditController* getEditController() const;
    // Takes over the caller's reference.
    virtual void setSelection(GSelection* selection);
    virtual GSelection* getSelection();
    virtual GSelection* createSelection();
    virtual void selectionWillChange(GSelection*) {}
    virtual void selectionChanged(GSelection*) {}
    virtual bool snapPoint(UPoint&, CmObject*) { return true; }
    // The own tool, else the nearest enclosing viewer's.
    virtual GTool* getTool() const;
    virtual void setTool(GTool* tool);
    virtual bool adjustCrossHairPoint(UPoint& point);
    virtual bool isCrossHairEnabled() const;

    GViewer* findParentViewer() const;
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
    void onFocus() override;
    void attached(UView* parent) override;
    void removed(UView* parent) override;

protected:
    GViewer(const GViewer& source, CopyTag tag);

    GTool* tool = nullptr;
    GSelection* selection = nullptr;
    GEditUnitController* editUnit = nullptr;
    uint32 viewerFlags = 0;
    UCrossHairCursor* crossHair = nullptr;
};

}  // namespace Kestrovan
