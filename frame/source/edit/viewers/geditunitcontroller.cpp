/*
 * Ties the viewers of one editing area together so that they share a tool, a cross-hair position
 * and the messages sent to the unit. Listed viewers point back to the unit through setEditUnit,
 * and adding, removing and destruction keep both sides in step. The order of the list matters: the
 * first viewer that can take the focus gets messages first and supplies the window when the frame
 * has none, so bringViewerToFront can change both. Tools travel the other way, from setCurrentTool
 * through handToolTo to each viewer that follows the unit's tool.
 */
#include "edit/viewers/geditunitcontroller.h"

#include "components/fmessage.h"
#include "edit/viewers/gtool.h"
#include "edit/viewers/gviewer.h"
#include "edit/viewers/ieditunithost.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

GEditUnitController::GEditUnitController() {
    viewers.setOwnership(CmContainer::kShares);
    tools.setOwnership(CmContainer::kOwns);
}

GEditUnitController::GEditUnitController(const GEditUnitController& other)
    : FController(), editController(other.editController), frame(other.frame) {
    viewers.copyFrom(other.viewers);  // shares: a reference per viewer
    tools.copyFrom(other.tools);      // owns: a clone per tool
    // The destructor drops the current tool, so the copy needs a reference of its own to give
    // back.
    currentTool = other.currentTool;
    if (currentTool)
        currentTool->addReference();
}

GEditUnitController::~GEditUnitController() {
    if (currentTool)
        currentTool->dropReference();
    // Viewers may outlive the unit through references held elsewhere, so their back pointers are
    // cleared while the list can still reach them.
    for (int32 i = 0; i < viewers.getCount(); i++)
        static_cast<GViewer*>(viewers.at(i))->setEditUnit(nullptr);
    tools.removeAll();
    viewers.removeAll();
}

FController* GEditUnitController::clone() const {
    return new GEditUnitController(*this);
}

bool GEditUnitController::getMinimumSize(int32&, int32&) {
    return false;
}

bool GEditUnitController::getDefaultsGroupName(String& name, int32& version) {
    name.assignText8(getClassName());
    version = 0;
    return true;
}

// The window keeps its title when getWindowTitle answers false, as the base version does.
void GEditUnitController::activate(bool) {
    if (!editController)
        return;
    UWindow* window = editController->findWindow();
    String title;
    if (window && getWindowTitle(title))
        window->setTitle(title.chars16());
}

void GEditUnitController::makeActive() {
    if (editController)
        editController->setActiveUnit(this);
}

bool GEditUnitController::isActive() {
    return editController && editController->getActiveUnit() == this;
}

bool GEditUnitController::bringViewerToFront(GViewer* viewer) {
    if (!viewer || viewers.at(0) == viewer || !viewers.containsIdentical(viewer))
        return false;
    // If the list is the sole holder, the viewer's count runs 1, 2, 1, 2, 1 through this method;
    // without the extra reference the removal would destroy the viewer before it could be put
    // back.
    viewer->addReference();  // the list's reference, given back by the removal
    if (!viewers.remove(viewer)) {
        viewer->dropReference();
        return false;
    }
    viewers.prepend(viewer);  // takes the reference again
    viewer->dropReference();
    return true;
}

void GEditUnitController::handToolTo(GViewer* viewer) {
    if (!(viewer->getViewerFlags() & GViewer::kFollowsUnitTool))
        return;
    if (!currentTool) {
        viewer->setTool(nullptr);
        return;
    }
    auto* copy = static_cast<GTool*>(currentTool->clone());
    viewer->setTool(copy);
    // The clone's first reference is given back here, which leaves the viewer as its holder; this
    // relies on setTool taking a reference itself.
    if (copy)
        copy->dropReference();
}

bool GEditUnitController::setCurrentTool(GTool* tool) {
    // The new tool is referenced before the old one is dropped, so setting the same tool again
    // cannot destroy it: its count goes from 1 to 2 and back.
    if (tool)
        tool->addReference();
    if (currentTool)
        currentTool->dropReference();
    currentTool = tool;
    for (int32 i = 0; i < viewers.getCount(); i++) handToolTo(static_cast<GViewer*>(viewers.at(i)));
    return true;
}

void GEditUnitController::addViewer(GViewer* viewer) {
    if (!viewer || viewers.containsIdentical(viewer))
        return;
    viewers.add(viewer);
    viewer->setEditUnit(this);
    // Without a current tool a new viewer keeps the tool it came with, whereas
    // setCurrentTool(nullptr) clears the tools of the viewers that follow.
    if (currentTool)
        handToolTo(viewer);
}

void GEditUnitController::removeViewer(GViewer* viewer) {
    if (!viewer)
        return;
    // The list may hold the last reference, so this one keeps the viewer alive until its back
    // pointer is cleared.
    viewer->addReference();
    if (viewers.containsIdentical(viewer) && viewers.remove(viewer))
        viewer->setEditUnit(nullptr);
    viewer->dropReference();
}

GViewer* GEditUnitController::getViewer(int32 index) {
    return static_cast<GViewer*>(viewers.at(index));
}

// The answer is null when no viewer can take the focus, and callers have to allow for that.
GViewer* GEditUnitController::getPrimaryViewer() {
    for (int32 i = 0; i < viewers.getCount(); i++) {
        auto* viewer = static_cast<GViewer*>(viewers.at(i));
        if (viewer->canTakeFocus())
            return viewer;
    }
    return nullptr;
}

bool GEditUnitController::invalidateViewers() {
    for (int32 i = 0; i < viewers.getCount(); i++)
        static_cast<GViewer*>(viewers.at(i))->invalidate();
    return true;
}

namespace {

// Calls step with the point in each of the other viewers' own coordinates;
// true when there was another viewer.
template <class Step>
bool forOtherViewers(CmLinkedList& viewers, const UPoint& point, GViewer* from, Step step) {
    if (!from)
        return false;
    // The window is the common ground between viewers. For unscaled viewers at 100, 50 and 100,
    // 300 the point 10, 20 in the first becomes 110, 70 in the window and 10, -230 in the second;
    // the result may lie outside the viewer.
    UPoint inWindow = point;
    from->localToWindowPoint(inWindow);
    bool result = false;
    for (int32 i = 0; i < viewers.getCount(); i++) {
        auto* viewer = static_cast<GViewer*>(viewers.at(i));
        if (viewer == from)
            continue;
        UPoint local = inWindow;
        viewer->windowToLocalPoint(local);
        step(viewer, local);
        result = true;
    }
    return result;
}

}  // namespace

bool GEditUnitController::showCrossHairInOthers(const UPoint& point, GManipulator* manipulator,
                                                GViewer* from) {
    return forOtherViewers(viewers, point, from, [&](GViewer* viewer, const UPoint& local) {
        viewer->showCrossHair(local, manipulator, true, true, false);
    });
}

bool GEditUnitController::moveCrossHairInOthers(const UPoint& point, GManipulator* manipulator,
                                                GViewer* from) {
    return forOtherViewers(viewers, point, from, [&](GViewer* viewer, const UPoint& local) {
        viewer->moveCrossHair(local, manipulator, true);
    });
}

bool GEditUnitController::hideCrossHairInOthers(GViewer* from) {
    if (!from)
        return false;
    bool result = false;
    for (int32 i = 0; i < viewers.getCount(); i++) {
        auto* viewer = static_cast<GViewer*>(viewers.at(i));
        if (viewer == from)
            continue;
        viewer->removeCrossHair(true);
        result = true;
    }
    return result;
}

// The frame's window is preferred; a missing frame, or one that is in no window yet, falls back to
// the primary viewer's.
UWindow* GEditUnitController::getWindow() {
    if (frame)
        if (UWindow* window = frame->getWindow())
            return window;
    GViewer* primary = getPrimaryViewer();
    return primary ? primary->getWindow() : nullptr;
}

int32 GEditUnitController::handleMessage(FMessage& message) {
    if (message.isMessage("ContextMenu"))
        return 0;
    if (message.isMessage("Idle"))
        return 1;
    int32 answer = 0;
    GViewer* primary = getPrimaryViewer();
    if (primary) {
        answer = primary->handleMessage(message);
        // An answer of 1 or -1 ends the routing at once, here and in the loop below.
        if (answer == 1 || answer == -1)
            return answer;
    }
    for (int32 i = 0; i < viewers.getCount(); i++) {
        auto* viewer = static_cast<GViewer*>(viewers.at(i));
        if (viewer == primary)
            continue;
        // After an answer of 2 the remaining viewers still get the message, but their answers are
        // ignored. If the primary answers 0 and the next viewer 2, a third one is called and the
        // unit returns 2 whatever it says. With any other answer the last viewer asked decides the
        // result.
        if (answer == 2) {
            viewer->handleMessage(message);
            continue;
        }
        answer = viewer->handleMessage(message);
        if (answer == 1 || answer == -1)
            break;
    }
    return answer;
}

// Unlike messages, updates reach every listed viewer, as there is no answer that could stop them.
void GEditUnitController::objectUpdated(CmObject* changed, int32 message) {
    for (int32 i = 0; i < viewers.getCount(); i++)
        static_cast<GViewer*>(viewers.at(i))->objectUpdated(changed, message);
}

}  // namespace Kestrovan
