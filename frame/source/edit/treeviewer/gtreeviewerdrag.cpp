// The tree viewers' drags: the selection dragged out with an image of its
// titles, the nearest accepting row found and highlighted while a drag
// passes, and the drop that moves or copies the viewer's own entries or
// inserts foreign objects.
#include <vector>

#include "containers/cmlinkedlist.h"
#include "containers/translatedstring.h"
#include "edit/commands/gaction.h"
#include "edit/trees/gtree.h"
#include "edit/trees/gtreecommands.h"
#include "edit/trees/gtreeiterator.h"
#include "edit/treeviewer/gtreeselection.h"
#include "edit/treeviewer/gtreeviewerbase.h"
#include "edit/viewers/gdragfeedback.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/uoffscreen.h"
#include "gui/values/idatasource.h"
#include "gui/views/udragpack.h"
#include "gui/views/udrawport.h"

namespace Kestrovan {

namespace {

TranslatedString insertTitle{u"Insert", {}};
TranslatedString moveTitle{u"Move", {}};

// What stands for the entry as a drop target: its data object, or the entry
// itself when it has none but may have children; none otherwise.
CmObject* candidateOf(GTreeEntry* entry) {
    // Callers pass the result of getRoot() unchecked, so a null entry has to end here as "no
    // candidate" rather than be dereferenced.
    if (!entry)
        return nullptr;
    if (entry->getData())
        return entry->getData();
    return entry->mayHaveChildren() ? entry : nullptr;
}

}  // namespace

// Renders the titles of the selected rows into an offscreen bitmap, hands it to the pack and
// starts the drag. When the selection has no rectangle the image stays null and the drag starts
// without one.
void GTreeViewerBase::startDrag() {
    GTreeSelection* selection = getTreeSelection();
    if (!selection || selection->getCount() == 0)
        return;
    auto* pack = new UDragPack(static_cast<FUnknown*>(selection), this,
                               hasStyle(kForcedDrag) ? UDragPack::kAllowCopy : 0);
    pack->setModifierCallback(new GTreeViewerModifierCallback(dragModifier, secondDragModifier));
    URect area;
    UDIBitmap* image = nullptr;
    if (getSelectionRect(selection, area) && !area.isEmpty()) {
        image = new UDIBitmap(Point(area.getWidth(), area.getHeight()), 32);
        {
            URect whole(0, 0, area.getWidth(), area.getHeight());
            UDrawPort port(this, new UOffscreen(image), &whole, 0);
            // The bitmap has its own origin at (0, 0), so the port's transform is reset before
            // anything is drawn into it.
            port.getTransform().reset();
            port.setClipRect(whole);
            if (GTreeIterator* walk = newRowIterator()) {
                // The row number counts every row the iterator gives, selected or not, because
                // getRowRect derives the vertical position from it. Skipping the count for
                // unselected rows would shift the titles below them upwards.
                for (int32 row = 0; !walk->isDone(); row++) {
                    GTreeEntry* entry = walk->next();
                    if (!selection->holdsEntry(entry))
                        continue;
                    GTreeRowInfo info{row, entry->getDepth(), entry};
                    URect rect;
                    if (!getRowRect(info, rect))
                        continue;
                    // Row rectangles are in the viewer's coordinates, the bitmap starts at the
                    // selection's corner. With area at (40, 100), a title at (56, 118) is drawn at
                    // (16, 18).
                    rect.offset(-area.left, -area.top);
                    drawEntryTitle(port, rect, entry, true, false);
                }
                delete walk;
            }
        }
        URect visible;
        if (getVisibleRect(visible))
            area.intersect(visible);
        pack->setImageRect(area);
    }
    pack->startPlatformDrag(image, nullptr);
    // A drag that passed over this viewer may have left a drop target in the informer; without
    // this the row would keep its highlight at the next redraw.
    if (informer)
        informer->setDropTarget(nullptr);
    if (image)
        image->dropReference();
    pack->dropReference();
}

// Fills the container from one of three sources: this viewer's own selection, a selection dragged
// from elsewhere, or the pack's single objects when neither gives an iterator. False means that
// nothing was found, also for a null pack. Callers empty the container with removeAll when they
// are done.
bool GTreeViewerBase::collectDraggedObjects(UDragPack* pack, CmContainer& objects) {
    if (!pack)
        return false;
    CmIterator* walk = nullptr;
    if (pack->isSourceView(this)) {
        if (GTreeSelection* selection = getTreeSelection())
            walk = selection->newIterator();
    } else if (FUnknown* dragged = pack->getDataAs(0, GSelection::kClassName)) {
        if (FObject* object = FObject::unknownToObject(dragged)) {
            walk = static_cast<GSelection*>(object)->newIterator();
            object->dropReference();  // the pack keeps the selection
        }
    }
    if (walk) {
        while (!walk->done())
            if (CmObject* object = walk->next())
                objects.add(object);
        delete walk;
    } else {
        // Runs from the last item to the first, so a pack of three is read as 2, 1, 0. Items that
        // do not convert to an object are skipped.
        for (int32 i = pack->countObjects() - 1; i >= 0; i--) {
            FUnknown* item = pack->getDataAs(i, CmObject::kClassName);
            if (FObject* object = item ? FObject::unknownToObject(item) : nullptr) {
                objects.add(static_cast<CmObject*>(object));
                object->dropReference();  // the pack keeps its objects
            }
        }
    }
    return !objects.isEmpty();
}

// Asks the informer first with a null object, whether the candidate takes anything at all, then
// object by object until one is accepted. One accepted object is enough for a yes, so onDrop still
// has to sort out the others. An empty container gives no.
bool GTreeViewerBase::acceptsDrop(GTreeEntry* entry, CmContainer& objects) {
    CmObject* candidate = candidateOf(entry);
    if (!candidate || !informer || !informer->canAccept(nullptr, candidate))
        return false;
    CmIterator* walk = objects.newIterator();
    bool accepted = false;
    while (!accepted && !walk->done()) accepted = informer->canAccept(walk->next(), candidate);
    delete walk;
    return accepted;
}

// Besides answering, this stores the row found as the informer's drop target and redraws the rows
// whose highlight changes. Callers may use it for that effect alone and ignore the answer.
bool GTreeViewerBase::canAcceptDrag(const UPoint& point, UDragPack* pack) {
    GTree* tree = getTree();
    const int32 rows = countRows();
    if (!tree || !informer || rows == 0)
        return false;
    const int32 row = getRowAt(point.v);
    CmLinkedList objects;
    collectDraggedObjects(pack, objects);
    GTreeEntry* target = nullptr;
    bool answer = false;
    // Outside the rows the root may become the target, but the answer stays false. onDragOver and
    // onDrop therefore look at the stored target as well.
    if (row < 0 || row >= rows) {
        if (acceptsDrop(tree->getRoot(), objects))
            target = tree->getRoot();
    } else if (GTreeIterator* walk = newRowIterator()) {
        // The iterator only runs forward, so the rows down to the pointer are collected and then
        // searched backwards. If the pointer is on row 5 and rows 5 and 4 refuse, an accepting row
        // 3 becomes the target.
        std::vector<GTreeEntry*> passed;
        for (int32 i = 0; i <= row && !walk->isDone(); i++) passed.push_back(walk->next());
        delete walk;
        for (auto it = passed.rbegin(); it != passed.rend(); ++it) {
            if (acceptsDrop(*it, objects)) {
                target = *it;
                answer = true;
                break;
            }
            // With this style the search ends after the row under the pointer, whatever the rows
            // above would accept.
            if (hasStyle(kDropOnPointerRow))
                break;
        }
    }
    objects.removeAll();
    // Rows are redrawn only when the target changes, not at each call during the drag. The drag's
    // own feedback in this view is hidden meanwhile and shown again afterwards.
    if (target != informer->getDropTarget()) {
        const bool ownFeedback =
            pack && pack->isSourceView(this) && (pack->getState() & UDragPack::kFeedbackOn);
        if (ownFeedback)
            pack->hideViewFeedback();
        if (GTreeEntry* old = informer->getDropTarget()) {
            // Must come before the redraw: drawEntryTitle highlights the entry that the informer
            // names as target, so the old row would otherwise be painted highlighted again.
            informer->setDropTarget(nullptr);
            redrawEntry(old);
        }
        informer->setDropTarget(target);
        if (target)
            redrawEntry(target);
        if (ownFeedback)
            pack->showViewFeedback();
    }
    return answer;
}

// Takes the highlight off the screen but not the target out of the informer: it is null only
// during the redraw and then put back. onDragLeave and onDrop reset it themselves afterwards.
void GTreeViewerBase::clearDropTarget(UDragPack* pack) {
    GTreeEntry* target = informer ? informer->getDropTarget() : nullptr;
    if (!target)
        return;
    const bool ownFeedback =
        pack && pack->isSourceView(this) && (pack->getState() & UDragPack::kFeedbackOn);
    if (ownFeedback)
        pack->hideViewFeedback();
    informer->setDropTarget(nullptr);
    redrawEntry(target);
    informer->setDropTarget(target);
    if (ownFeedback)
        pack->showViewFeedback();
}

bool GTreeViewerBase::onDragEnter(const Point& where, UDragPack* pack) {
    // A drag of the viewer's own selection shows where it would land.
    if (pack && pack->isSourceView(this) && !pack->getViewFeedback())
        GViewer::onDragEnter(where, pack);
    // The answer is not needed here; the call sets and highlights the first target.
    canAcceptDrag(UPoint(where.h, where.v), pack);
    return true;
}

bool GTreeViewerBase::onDragOver(const Point& where, UDragPack* pack) {
    // Below the last row the answer is no, yet a drop there goes to the
    // root when it accepts: the pack lets only allowed drops through.
    return canAcceptDrag(UPoint(where.h, where.v), pack) || getDropTargetEntry() != nullptr;
}

bool GTreeViewerBase::onDragLeave(const Point& where, UDragPack* pack) {
    GViewer::onDragLeave(where, pack);
    clearDropTarget(pack);
    if (informer)
        informer->setDropTarget(nullptr);
    return true;
}

// Returns 0 when nothing was dropped, 1 when entries were moved or the informer took the foreign
// objects, and 2 when copies were inserted. The informer is offered each drop first; the tree is
// changed from here only if it declines.
int32 GTreeViewerBase::onDrop(const Point& where, UDragPack* pack) {
    GTree* tree = getTree();
    if (!tree || !informer || !pack)
        return 0;
    // The target found by the last drag message is used. Only if there is none is it looked up
    // again at the drop point.
    GTreeEntry* target = getDropTargetEntry();
    if (!target) {
        canAcceptDrag(UPoint(where.h, where.v), pack);
        target = getDropTargetEntry();
    }
    clearDropTarget(pack);
    if (!target)
        return 0;
    const bool copy = pack->isCopyDrop();
    informer->setDropTarget(nullptr);
    if (!pack->isSourceView(this)) {
        CmLinkedList dragged, list;
        collectDraggedObjects(pack, dragged);
        CmIterator* walk = dragged.newIterator();
        while (!walk->done()) {
            CmObject* object = walk->next();
            // acceptsDrop was satisfied by a single fitting object, so each one is tested here and
            // those the target cannot take are left out.
            if (tree->canDropObject(target, object))
                list.add(object);
        }
        delete walk;
        dragged.removeAll();
        if (list.isEmpty())
            return 0;
        if (informer->dropObjects(list, target, pack)) {
            list.removeAll();
            return 1;
        }
        CmLinkedList made;
        made.setOwnership(CmContainer::kShares);
        informer->copyObjects(list, made);
        list.removeAll();
        if (made.isEmpty())
            return 0;
        if (!target->hasFlag(GTreeEntry::kLoaded)) {
            auto* action = new GAction("Edit", "Insert");
            CmIterator* each = made.newIterator();
            while (!each->done())
                action->addTarget(
                    new GTreeInsertCommand(tree, target, each->next(), nullptr, false), false);
            delete each;
            performCommands(action, TranslatedString::get(insertTitle));
            action->dropReference();
        } else {
            tree->insertObjects(target, made);
            tree->deferChange(1);
        }
        return 2;
    }
    GTreeSelection* selection = getTreeSelection();
    if (!selection)
        return 0;
    CmLinkedList list;
    bool loadedParents = false;
    CmIterator* walk = selection->newSelectionIterator();
    while (!walk->done()) {
        auto* entry = static_cast<GTreeEntry*>(walk->next());
        GTreeEntry* parent = entry->getParentEntry();
        // An entry without a parent, such as the root, cannot be dragged away. It ends the whole
        // drop before anything was changed, even if other selected entries could go.
        if (!parent || (loadedParents && !parent->hasFlag(GTreeEntry::kLoaded))) {
            delete walk;
            list.removeAll();
            return 0;
        }
        if (parent->hasFlag(GTreeEntry::kLoaded))
            loadedParents = true;
        if (copy ? tree->canDropEntry(entry, target) : tree->canMoveEntry(entry, target))
            list.add(entry);
    }
    delete walk;
    if (list.isEmpty())
        return 0;
    if (copy ? informer->copyEntries(list, target) : informer->dropEntries(list, target)) {
        list.removeAll();
        return copy ? 2 : 1;
    }
    // A copy the informer does not take is carried out as a move, so only
    // the entries that may move there go: none onto itself, its own parent
    // or into its own subtree.
    CmLinkedList moving;
    CmIterator* each = list.newIterator();
    while (!each->done()) {
        auto* entry = static_cast<GTreeEntry*>(each->next());
        // For a move the list was already filtered by canMoveEntry above; only a copy, which was
        // filtered by canDropEntry, needs the test now.
        if (!copy || tree->canMoveEntry(entry, target))
            moving.add(entry);
    }
    delete each;
    list.removeAll();
    if (moving.isEmpty())
        return 0;
    bool moved = true;
    if (loadedParents) {
        moved = tree->moveEntries(moving, target);
        if (moved)
            tree->deferChange(1);
    } else {
        auto* action = new GAction("Edit", "Move");
        each = moving.newIterator();
        while (!each->done())
            action->addTarget(
                new GTreeMoveCommand(tree, static_cast<GTreeEntry*>(each->next()), target, false),
                false);
        delete each;
        performCommands(action, TranslatedString::get(moveTitle));
        action->dropReference();
    }
    moving.removeAll();
    // This is 1 even if a copy was asked for, since the entries have left their old place.
    return moved ? 1 : 0;
}

}  // namespace Kestrovan
