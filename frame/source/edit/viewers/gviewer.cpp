/*
 * Runs the editing view: it routes presses through a tool to a manipulator, then interprets the
 * result, and it keeps tool, selection, cross-hair and edit unit consistent with each other. Tool
 * and selection are counted references, while the edit unit is a plain pointer that may be null
 * and is tested before use. Hover events set the tool's modifiers and cursor and drive the
 * cross-hair. Cross-hair calls carry a fromUnit flag: false passes the change on to the unit's
 * other viewers, true keeps it local. Attaching finds a unit for a viewer that has none, and
 * removal signs off from it.
 */
#include "edit/viewers/gviewer.h"

#include "components/fmessage.h"
#include "edit/viewers/geditframe.h"
#include "edit/viewers/geditunitcontroller.h"
#include "edit/viewers/gtool.h"
#include "edit/viewers/ieditunithost.h"
#include "gui/core/ucontroller.h"
#include "gui/values/uvalue.h"
#include "gui/views/ucrosshaircursor.h"
#include "gui/views/udesktop.h"
#include "gui/views/udragpack.h"
#include "gui/views/uscroller.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

GViewer::GViewer() = default;

GViewer::GViewer(const URect& frame, const char* title) : UView(frame, title) {}

// The cross-hair is left out of the copied members, so the clone starts with null and makes its
// own when one is first shown.
GViewer::GViewer(const GViewer& source, CopyTag tag)
    : UView(source, tag),
      tool(source.tool),
      selection(source.selection),
      editUnit(source.editUnit),
      viewerFlags(source.viewerFlags) {
    if (tool)
        tool->addReference();
    if (selection)
        selection->addReference();
}

GViewer::~GViewer() {
    // Notification goes off before the reference is dropped, so that letting the selection go does
    // not report to a viewer that is half destroyed.
    if (selection) {
        selection->setNotify(false);
        selection->dropReference();
    }
    if (tool)
        tool->dropReference();
    if (crossHair)
        crossHair->dropReference();
}

CmObject* GViewer::clone() const {
    return new GViewer(*this, CopyTag());
}

void GViewer::setEditUnit(GEditUnitController* unit) {
    editUnit = unit;
    // The walk looks at direct children; each child viewer then repeats it for its own children.
    for (int32 i = 0; i < getChildCount(); i++) {
        auto* child = static_cast<UView*>(getChildList().at(i));
        if (child->isOfClass(GViewer::kClassName, true))
            static_cast<GViewer*>(child)->setEditUnit(unit);
    }
}

IEditUnitHost* GViewer::getEditController() const {
    return editUnit ? editUnit->getEditController() : nullptr;
}

void GViewer::setSelection(GSelection* newSelection) {
    // A null argument is allowed: it empties the slot, and the next getSelection makes a fresh
    // selection.
    if (selection)
        selection->dropReference();
    selection = newSelection;
}

GSelection* GViewer::getSelection() {
    if (!selection)
        selection = createSelection();
    return selection;
}

GSelection* GViewer::createSelection() {
    return new GSelectionList(this);
}

GViewer* GViewer::findParentViewer() const {
    return static_cast<GViewer*>(findAncestorByClass(GViewer::kClassName));
}

// The search climbs viewer by viewer through the recursion, and gives null when no enclosing
// viewer has a tool.
GTool* GViewer::getTool() const {
    if (tool)
        return tool;
    GViewer* parentViewer = findParentViewer();
    return parentViewer ? parentViewer->getTool() : nullptr;
}

// Changes tools in a fixed order: empty an unsuitable selection, release the old tool, install the
// new one, then create the new selection. A null tool just releases the old one and leaves the
// selection alone.
void GViewer::setTool(GTool* newTool) {
    GSelection* replaced = nullptr;
    if (selection && newTool) {
        int32 kinds = newTool->getSelectionKinds();
        // Kinds are a bit mask. A tool with kinds 2 cannot work with a selection of kind 1 (2 & 1
        // is 0), so that selection is replaced; with kinds 3 it would stay. Kinds 0 skips the
        // test.
        if (kinds != 0 && (kinds & selection->getKind()) == 0) {
            replaced = selection;
            replaced->markDetached();
            // Announced while the selection still holds its elements, so an override can see what
            // is about to go.
            selectionWillChange(replaced);
            replaced->removeAll();
        }
    }
    if (tool) {
        // The old tool is asked before it is released, because its answer decides whether the
        // cross-hair here and in the unit's other viewers must go.
        if (tool->wantsCrossHair())
            removeCrossHair(false);
        tool->setViewer(nullptr);
        tool->dropReference();
    }
    tool = newTool;
    if (replaced) {
        selection = nullptr;
        replaced->setNotify(false);
        replaced->dropReference();
    }
    if (tool) {
        setWantsFocus(true);
        tool->addReference();
        // Comes after the tool member is set, because setViewer may send "ToolConfigure" straight
        // back to this viewer, whose getTool must then answer with the new tool.
        tool->setViewer(this);
    }
    // Created last, so that an override of createSelection already finds the new tool in place.
    if (replaced)
        selection = createSelection();
}

bool GViewer::adjustCrossHairPoint(UPoint& point) {
    snapPoint(point, nullptr);
    return true;
}

bool GViewer::isCrossHairEnabled() const {
    return UCrossHairCursor::isEnabled();
}

void GViewer::showCrossHair(const UPoint& point, GManipulator* manipulator, bool noHorizontal,
                            bool fromUnit, bool noVertical) {
    // Nested viewers show none; the outermost viewer carries the cross-hair.
    if (findParentViewer())
        return;
    if (!crossHair) {
        // The style is fixed at creation: a cross-hair that already exists keeps its lines,
        // whatever this call asks for.
        int32 style = (noHorizontal ? UCrossHairCursor::kNoHorizontalLine : 0) |
                      (noVertical ? UCrossHairCursor::kNoVerticalLine : 0);
        crossHair = new UCrossHairCursor(this, style);
        crossHair->applySettings();
    }
    // Passes true so that this move stays local; the other viewers are reached once, through
    // showCrossHairInOthers below.
    moveCrossHair(point, manipulator, true);
    crossHair->show();
    if (!fromUnit && editUnit)
        editUnit->showCrossHairInOthers(point, manipulator, this);
}

void GViewer::moveCrossHair(const UPoint& point, GManipulator* manipulator, bool fromUnit) {
    if (!crossHair)
        return;
    // Snapping works on a copy, so the unit is handed the original point and not this viewer's
    // adjusted one.
    UPoint adjusted = point;
    adjustCrossHairPoint(adjusted);
    crossHair->moveTo(adjusted);
    if (!fromUnit && editUnit)
        editUnit->moveCrossHairInOthers(point, manipulator, this);
}

void GViewer::removeCrossHair(bool fromUnit) {
    // Returning here also skips the unit, so repeated calls without a cross-hair cost nothing.
    if (!crossHair)
        return;
    crossHair->hide();
    crossHair->dropReference();
    crossHair = nullptr;
    if (!fromUnit && editUnit)
        editUnit->hideCrossHairInOthers(this);
}

GManipulator* GViewer::createManipulator(GTool* forTool, const UPoint& point) {
    if (getChildCount() == 0)
        return nullptr;
    CmDLinkedList found;
    collectViewsAt(point, found, true, nullptr);
    GViewer* chosen = nullptr;
    int32 chosenDepth = 0;
    for (int32 i = 0; i < found.getCount(); i++) {
        auto* view = static_cast<UView*>(found.at(i));
        if (view == this || !view->isOfClass(GViewer::kClassName, true))
            continue;
        int32 depth = view->getDepth();
        // The smallest depth wins, and on a tie the first one found: depths 5, 4, 4 choose the
        // second view.
        if (!chosen || depth < chosenDepth) {
            chosen = static_cast<GViewer*>(view);
            chosenDepth = depth;
        }
    }
    if (!chosen)
        return nullptr;
    // The two viewers have different local coordinates, so the point travels through window
    // coordinates.
    UPoint inChosen = point;
    localToWindowPoint(inChosen);
    chosen->windowToLocalPoint(inChosen);
    // The chosen viewer may search its own nested viewers in turn; a null from there makes
    // onMouseDown fall back to the tool.
    return chosen->createManipulator(forTool, inChosen);
}

// Runs the whole gesture inside this call: manipulate returns when the gesture is over, and the
// manipulator is interpreted and deleted before the press is answered.
bool GViewer::onMouseDown(const Point& where) {
    GTool* current = getTool();
    if (!current)
        return false;
    UPoint point(where.h, where.v);
    GManipulator* manipulator = createManipulator(current, point);
    if (!manipulator)
        manipulator = current->createManipulator(this, point);
    if (!manipulator)
        return false;
    if (editUnit)
        editUnit->manipulatorCreated(manipulator);
    IEditUnitHost* edit = getEditController();
    // Decided once before the gesture, so that onManipulation(true) and onManipulation(false) stay
    // paired even if the flags change meanwhile.
    bool tell = edit && (manipulator->getFlags() & GManipulator::kTellsEditController);
    if (tell)
        edit->onManipulation(true);
    bool ran = manipulator->manipulate();
    if (tell)
        edit->onManipulation(false);
    // A gesture that tracked the mouse to its end took the press, whatever
    // its interpretation answers: the press goes no further (a window moved
    // by its content would follow the pointer until the next release).
    const bool tracked = manipulator->getState() == GManipulator::kFinished;
    // Fetched before the manipulator is deleted, because the target still receives the closing
    // message afterwards.
    GViewer* target = manipulator->getViewer() ? manipulator->getViewer() : this;
    bool handled = true;
    // An interpreter has the sole say. Without one the target viewer is asked first, and the tool
    // only if the viewer declines. If manipulate returned false, nothing is interpreted and the
    // press still counts as handled.
    if (ran) {
        if (GInterpreter* interpreter = manipulator->getInterpreter())
            handled = interpreter->interpret(manipulator);
        else if (!(handled = target->interpretManipulation(manipulator)))
            handled = current->interpretManipulation(manipulator);
    }
    handled = handled || tracked;
    // A manipulator lives for one gesture: deleted here, whatever its count.
    delete manipulator;
    FMessage finished("ManipulatorFinished");
    target->handleMessage(finished);
    return handled;
}

bool GViewer::onMouseEnter(const Point& where) {
    if (findParentViewer())
        return false;
    if (tool) {
        UPoint point(where.h, where.v);
        // Set before getCursor, so that a tool whose cursor depends on the modifiers chooses with
        // the current keys.
        tool->setModifiers(int32(UController::getKeyModifiers()));
        setCursor(tool->getCursor(point));
        if (tool->wantsCrossHair() && isCrossHairEnabled())
            showCrossHair(point, nullptr, false, false, false);
        else
            removeCrossHair(false);
    }
    return true;
}

bool GViewer::onMouseMove(const Point& where) {
    if (tool) {
        UPoint point(where.h, where.v);
        tool->mouseMoved(point, true);
        if (tool->wantsCrossHair())
            moveCrossHair(point, nullptr, false);
    }
    return true;
}

bool GViewer::onMouseExit(const Point& where) {
    if (findParentViewer())
        return true;
    // During a drag the tool's state, cursor and cross-hair are left as they are.
    if (tool && !UDragPack::getCurrent()) {
        tool->setModifiers(0);
        tool->mouseMoved(UPoint(where.h, where.v), false);
        removeCrossHair(false);
        resetCursor();
    }
    return true;
}

void GViewer::updateCrossHair(const UPoint& point) {
    if (tool && tool->wantsCrossHair() && isCrossHairEnabled()) {
        if (crossHair)
            moveCrossHair(point, nullptr, false);
        else
            showCrossHair(point, nullptr, false, false, false);
    } else {
        removeCrossHair(false);
    }
}

void GViewer::drawCrossHair(const URect& rect) {
    if (crossHair)
        crossHair->draw(rect);
}

void GViewer::modifierKey(const UKeyCode& key, bool down) {
    // Keys that produce a character are ordinary typing and leave the tool's word alone.
    if (key.character != 0 || !tool)
        return;
    int32 bit = 0;
    switch (key.virtualKey) {
        case 54:
            bit = UKeyCode::kShift;
            break;
        case 55:
            bit = UKeyCode::kCommand;
            break;
        case 56:
            bit = UKeyCode::kOption;
            break;
        default:
            return;
    }
    // Presses count only in the active window, but releases are taken regardless, so a bit cannot
    // stay set because the window lost activation in between.
    if (down) {
        UDesktop* desktop = UDesktop::peekInstance();
        UWindow* window = getWindow();
        if (!window || !desktop || desktop->getActiveWindow() != window)
            return;
    }
    int32 before = tool->getModifiers();
    // With Shift held (1), pressing Option (2) gives 3, and releasing Shift then leaves 2. An
    // auto-repeated press changes nothing and ends at the next test.
    int32 after = down ? (before | bit) : (before & ~bit);
    if (after == before)
        return;
    tool->setModifiers(after);
    UPoint mouse;
    URect visible;
    // Replays a mouse move at the present position, so hover feedback follows the key without the
    // mouse moving.
    if (getMousePosition(mouse) && getVisibleRect(visible) && visible.containsPoint(mouse))
        onMouseMove(mouse);
}

bool GViewer::onKeyDown(const UKeyCode& key) {
    modifierKey(key, true);
    return UView::onKeyDown(key);
}

bool GViewer::onKeyUp(const UKeyCode& key) {
    modifierKey(key, false);
    return UView::onKeyUp(key);
}

void GViewer::scrollObjectIntoView(CmObject* object, bool horizontal, bool vertical) {
    URect rect;
    if (!getObjectRect(object, rect))
        return;
    Point corner(rect.left, rect.top);
    URect visible;
    // Only the top-left corner is tested: an object whose corner shows is not scrolled, even if
    // the rest is cut off.
    if (!getVisibleRect(visible) || visible.containsPoint(corner))
        return;
    IScrollViewValues* values = scrollViewValuesOf(findScrollView());
    if (!values)
        return;
    if (horizontal && (corner.h < visible.left || corner.h >= visible.right)) {
        if (UValue* value = values->getHorizontalValue()) {
            // With 100 to 300 visible and the corner at 340, the value becomes 320; with the
            // corner at 50 it becomes 30.
            value->setValueAndPerform(corner.h - 20);
            FMessage suspend("SuspendAutoScroll");
            if (IEditUnitHost* edit = getEditController())
                edit->handleMessage(suspend);
        }
    }
    if (vertical && (corner.v < visible.top || corner.v >= visible.bottom))
        if (UValue* value = values->getVerticalValue())
            value->setValueAndPerform(corner.v - 20);
}

void GViewer::onFocus() {
    if (!editUnit)
        return;
    editUnit->makeActive();
    editUnit->bringViewerToFront(this);
}

void GViewer::attached(UView* parentView) {
    if (!editUnit) {
        if (GViewer* outer = findParentViewer()) {
            // A nested viewer copies the pointer from its outer viewer, whereas one directly in an
            // edit frame is registered through addViewer. A viewer that already has a unit keeps
            // it.
            editUnit = outer->getEditUnit();
        } else if (auto* frame =
                       static_cast<GEditFrame*>(findAncestorByClass(GEditFrame::kClassName))) {
            if (GEditUnitController* unit = frame->getEditUnit())
                unit->addViewer(this);
        }
    }
    UView::attached(parentView);
}

void GViewer::removed(UView* parentView) {
    if (crossHair) {
        crossHair->dropReference();
        crossHair = nullptr;
    }
    // Runs before the base class handles the removal, while the unit can still deal with a viewer
    // in its place.
    if (editUnit)
        editUnit->removeViewer(this);
    UView::removed(parentView);
}

}  // namespace Kestrovan
