// GEditUnitController: one editable area of an editor. It belongs to at
// most one edit controller, keeps its frame, its viewers (the first that
// can take the keyboard focus is the primary one) and its tools, hands the
// editor's current tool to the viewers that follow it (each gets a clone of
// its own), keeps their cross-hairs in step and routes messages to them,
// the primary viewer first. Editors derive their units from it.
#pragma once

#include "containers/cmlinkedlist.h"
#include "gui/graphics/ugeometry.h"
#include "gui/values/fcontroller.h"

namespace Kestrovan {

class FAttributes;
class IEditUnitHost;
class GManipulator;
class GTool;
class GViewer;
class UView;
class UWindow;

class GEditUnitController : public FController {
    FCLASS(GEditUnitController, FController)

public:
    GEditUnitController();
    ~GEditUnitController() override;

    // The derived units' faces, with their defaults.
    virtual UView* createFrame(const URect&) { return nullptr; }
    virtual int32 getWidthHint() { return 300; }
    virtual bool getMinimumSize(int32& minHeight, int32& minWidth);
    virtual UView* createToolbarView() { return nullptr; }
    virtual bool getWindowTitle(String&) { return false; }
    virtual bool getHelpLocator(String&) { return false; }
    // The unit's class name, version 0.
    virtual bool getDefaultsGroupName(String& name, int32& version);
    // Sets the editor window's title from getWindowTitle.
    virtual void activate(bool active);
    virtual void makeActive();
    virtual bool isActive();
    virtual void editorActivated(bool) {}
    // Moves a listed viewer to the head of the list; false when it is first
    // already or not listed.
    virtual bool bringViewerToFront(GViewer* viewer);
    virtual bool canClose() { return true; }
    // Keeps the tool (none allowed) and gives each tool-following viewer a
    // clone of it, or clears their tools.
    virtual bool setCurrentTool(GTool* tool);
    virtual void addViewer(GViewer* viewer);
    virtual void removeViewer(GViewer* viewer);
    virtual GViewer* getViewer(int32 index);
    virtual GViewer* getPrimaryViewer();
    virtual bool invalidateViewers();
    virtual UView* getFrame() { return frame; }
    virtual IEditUnitHost* getEditController() { return editController; }
    virtual void setEditController(IEditUnitHost* controller) { editController = controller; }
    virtual void setFrame(UView* view) { frame = view; }
    // Shows, moves or hides the cross-hairs of the viewers other than from,
    // the point given in from's coordinates.
    virtual bool showCrossHairInOthers(const UPoint& point, GManipulator* manipulator,
                                       GViewer* from);
    virtual bool moveCrossHairInOthers(const UPoint& point, GManipulator* manipulator,
                                       GViewer* from);
    virtual bool hideCrossHairInOthers(GViewer* from);
    virtual void manipulatorCreated(GManipulator*) {}
    virtual UWindow* getWindow();

    int32 countViewers() const { return viewers.getCount(); }
    GTool* getCurrentTool() const { return currentTool; }
    CmLinkedList& getTools() { return tools; }

    // "ContextMenu" 0, "Idle" 1; any other message goes to the primary
    // viewer, then to the others (see the source).
    int32 handleMessage(FMessage& message) override;
    void objectUpdated(CmObject* changed, int32 message) override;
    bool saveAttributes(FAttributes&) override { return true; }
    bool loadAttributes(FAttributes&) override { return true; }
    // The same controller and frame, the viewers shared (a reference each),
    // the tools cloned, the current tool shared with a reference of its own.
    FController* clone() const override;

protected:
    GEditUnitController(const GEditUnitController& other);
    void handToolTo(GViewer* viewer);

    IEditUnitHost* editController = nullptr;
    UView* frame = nullptr;
    CmLinkedList viewers;  // shares
    CmLinkedList tools;    // owns
    GTool* currentTool = nullptr;
};

}  // namespace Kestrovan
