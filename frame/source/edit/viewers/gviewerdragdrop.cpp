// The viewer's drag and drop: drags over it show a drag feedback, dragged
// selections of other viewers are offered object by object, and drops of
// its own objects become "Edit"/"Move" or "Edit"/"Duplicate" actions.
#include <memory>

#include "components/fmessage.h"
#include "containers/cmlinkedlist.h"
#include "edit/commands/gaction.h"
#include "edit/modifiers/geditmodifiers.h"
#include "edit/viewers/gdragfeedback.h"
#include "edit/viewers/gviewer.h"
#include "edit/viewers/ieditunithost.h"
#include "gui/core/ucontroller.h"
#include "gui/values/uconverter.h"
#include "gui/values/ustddatapackage.h"
#include "gui/views/udragpack.h"

namespace Kestrovan {

namespace {

// The pack's item as a framework object, or null.
CmObject* itemOf(UDragPack* pack, int32 index) {
    // Asks the pack for the item under the framework's class name first, since an item may be a
    // foreign object; the cast follows only when that succeeds.
    FUnknown* item = pack->getDataAs(index, CmObject::kClassName);
    return item ? static_cast<CmObject*>(objectOfClass(item, CmObject::kClassName)) : nullptr;
}

// A new package of the objects (each referenced by it), the pack's data
// from now on.
void replaceData(UDragPack* pack, const CmContainer& objects) {
    // Nothing is merged: the new package replaces the pack's former data, so later readers see
    // these objects instead of the dragged selection.
    IDataPackage* package = UStdDataPackage::create();
    for (int32 i = 0; i < objects.getCount(); i++)
        package->addObject(static_cast<FObject*>(objects.at(i)));
    pack->setSource(package);
}

void replaceData(UDragPack* pack, CmObject* object) {
    CmLinkedList one;
    // The list only points, so its destruction at the end of this function leaves the caller's
    // reference untouched.
    one.setOwnership(CmContainer::kPointsOnly);
    one.add(object);
    replaceData(pack, one);
}

}  // namespace

GSelection* GViewer::draggedSelection(UDragPack* pack) {
    // Only item 0 is looked at; a null pack, or a first item of another class, gives null.
    CmObject* item = pack ? itemOf(pack, 0) : nullptr;
    return item && item->isOfClass(GSelection::kClassName, true) ? static_cast<GSelection*>(item)
                                                                 : nullptr;
}

// Elements are added as they are, so the container's ownership setting decides who is responsible
// for them; the callers here use lists that only point.
bool GViewer::collectDragged(GSelection* selection, CmContainer& out) {
    GViewer* owner = selection->getViewer();
    // A rectangle selection stands for an area, so its viewer must turn the rectangle into
    // objects. Without a viewer, or when it cannot give the rectangle, the result is false.
    if (selection->getKind() == GSelection::kRectKind) {
        URect rect;
        return owner && owner->getSelectionRect(selection, rect) &&
               owner->collectObjectsInRect(rect, out);
    }
    std::unique_ptr<CmIterator> walk(selection->newIterator());
    for (walk->first(); !walk->done(); walk->next()) out.add(walk->current());
    return true;
}

// Tries the cases from cheapest to broadest: own drag, dragged selection, plain items. One
// accepted object is enough to accept the whole drag.
bool GViewer::canAcceptDrag(const UPoint& point, UDragPack* pack) {
    if (!pack)
        return false;
    if (pack->isSourceView(this))
        return true;
    if (GSelection* selection = draggedSelection(pack)) {
        GViewer* owner = selection->getViewer();
        if (!owner)
            return false;
        if (CmObject* object = owner->getDragObject(selection)) {
            // This test changes the pack: from here on item 0 is the drag object, so the next
            // onDragOver no longer finds a selection and takes the plain item path.
            replaceData(pack, object);
            bool accepted = acceptDropObject(point, object);
            // Gives back the reference getDragObject handed over, after the last use here; the
            // package holds its own.
            object->dropReference();
            return accepted;
        }
        CmLinkedList objects;
        objects.setOwnership(CmContainer::kPointsOnly);
        if (!collectDragged(selection, objects))
            return false;
        for (int32 i = 0; i < objects.getCount(); i++)
            if (acceptDropObject(point, objects.at(i)))
                return true;
        return false;
    }
    int32 count = pack->countObjects();
    // A pack that offers no objects is accepted without asking acceptDropObject.
    if (count == 0)
        return true;
    for (int32 i = count - 1; i >= 0; i--)
        if (CmObject* object = itemOf(pack, i))
            if (acceptDropObject(point, object))
                return true;
    return false;
}

bool GViewer::prepareDragData(UDragPack* pack) {
    // Own drags keep their selection, because onDrop works from the pack's geometry and needs no
    // object list.
    if (!pack || pack->isSourceView(this) || pack->isCopy())
        return false;
    GSelection* selection = draggedSelection(pack);
    if (!selection || selection->getCount() == 0 || !selection->getViewer())
        return false;
    GViewer* owner = selection->getViewer();
    if (CmObject* object = owner->getDragObject(selection)) {
        replaceData(pack, object);
        object->dropReference();
        return true;
    }
    CmLinkedList objects;
    objects.setOwnership(CmContainer::kPointsOnly);
    // If the objects cannot be collected, the pack keeps its former data, and the answer is still
    // true.
    if (collectDragged(selection, objects))
        replaceData(pack, objects);
    return true;
}

bool GViewer::onDragEnter(const Point& where, UDragPack* pack) {
    if (!pack)
        return false;
    bool own = pack->isSourceView(this);
    // Drags from elsewhere are left to the outermost viewer, so nested viewers do not compete with
    // it for the feedback.
    if (!own && findParentViewer())
        return false;
    UPoint point(where.h, where.v);
    String text;
    URect rect;
    // The tests run in order and stop at the first success. For a foreign drag the pack itself is
    // passed to getObjectRect as the object, so an override can supply a size for it.
    if (own || getDragText(point, pack, text) || getObjectRect(pack, rect)) {
        if (IEditUnitHost* edit = getEditController())
            edit->onManipulation(true);
        auto* feedback = new GDragFeedback(this, pack);
        if (snapsDragFeedback())
            feedback->setFlags(feedback->getFlags() | GDragFeedback::kShowsCrossHair);
        pack->setViewFeedback(feedback);
        return true;
    }
    return canAcceptDrag(point, pack);
}

bool GViewer::onDragOver(const Point& where, UDragPack* pack) {
    return canAcceptDrag(UPoint(where.h, where.v), pack);
}

bool GViewer::onDragLeave(const Point&, UDragPack*) {
    if (IEditUnitHost* edit = getEditController())
        edit->onManipulation(false);
    return true;
}

// Turns a drop into an action whose points describe where the dragged image started and where it
// ends, then lets handleMessage carry it out synchronously.
int32 GViewer::onDrop(const Point& where, UDragPack* pack) {
    if (!pack || !pack->isSourceView(this))
        return 0;
    // Built only to work out the grab offset, the distance from the image's corner to the mouse;
    // it stays in scope as long as grab is used.
    GDragFeedback feedback(this, pack);
    const Point& grab = feedback.getGrabOffset();
    int32 held = int32(UController::getKeyModifiers());
    bool duplicate = false, shared = false;
    if (GEditModifiers* set = GEditModifierPool::global().findModifiers("Drag & Drop")) {
        // The constraint keys are taken out first, since they may be held along with a copy key.
        // With Copy 2 and Constraint Direction 1, held 3 becomes 2 and still duplicates. The
        // comparison is exact, so any other extra key turns the drop into a move.
        held &= ~set->getModifiers("Constraint Direction");
        int32 copy = set->getModifiers("Copy"), sharedCopy = set->getModifiers("Shared Copy");
        // An unset word (0) stands for no copy at all: a drop without
        // modifiers always moves.
        shared = sharedCopy != 0 && held == sharedCopy;
        duplicate = shared || (copy != 0 && held == copy);
    }
    bool keepsOffset = (viewerFlags & kKeepVerticalOffset) != 0;
    const Point& start = pack->getStartLocal();
    // With start (100, 50), grab (10, 5) and the drop at (180, 90), origin is (90, 50) and
    // destination (170, 90). With kKeepVerticalOffset they are (90, 45) and (170, 85).
    auto* origin = new UPoint(start.h - grab.h, keepsOffset ? start.v - grab.v : start.v);
    auto* destination = new UPoint(where.h - grab.h, keepsOffset ? where.v - grab.v : where.v);
    if (destination->v < 0)
        destination->v = 0;
    // Holding an axis comes after the clamp to 0, so the held coordinate equals the origin's
    // exactly and the move along that axis is zero.
    if (pack->getState() & UDragPack::kHoldVertical)
        destination->v = origin->v;
    if (pack->getState() & UDragPack::kHoldHorizontal)
        destination->h = origin->h;
    URect packSize(pack->getImageRect());

    auto* action = new GAction("Edit", duplicate ? "Duplicate" : "Move");
    if (shared)
        action->setInt("LightCopy", 1);
    action->setObject("Origin", origin, true);
    action->setObject("Destination", destination, true);
    // Passed with false because packSize lives on this function's stack, unlike the two points
    // allocated above.
    action->setObject("Pack Size", &packSize, false);
    action->setPointer("RefObject", pack->getContext());
    FMessage message("Interpret");
    message.setObject("Action", action, FMessage::kBorrow);
    int32 result = duplicate ? 2 : 1;
    // A result below 1 means the viewer did not carry out the action, so the drop is reported as
    // 0.
    if (handleMessage(message) < 1)
        result = 0;
    // Someone may have kept a reference to the action, so the attributes tied to this drop are
    // removed first; the pointer to packSize in particular would dangle after the return.
    action->removeAttribute("Origin");
    action->removeAttribute("Destination");
    action->removeAttribute("Pack Size");
    action->removeAttribute("RefObject");
    action->dropReference();
    return result;
}

}  // namespace Kestrovan
