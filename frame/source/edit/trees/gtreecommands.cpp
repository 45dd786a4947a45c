/*
 * Wraps tree edits as commands, with removals and moves going through the tree so that its
 * informer can refuse them. An entry that a command has taken out is kept alive by a reference of
 * the command, recorded in holdsInserted or holdsEntry; linking it back in gives that reference to
 * the parent's list. The flag therefore tells undo whether there is something to put back, redo
 * whether the insertion was undone, and the destructors whether a reference remains. Successful
 * edits signal a deferred tree change.
 */
#include "edit/trees/gtreecommands.h"

#include "edit/trees/gtree.h"
#include "edit/trees/gtreeinformer.h"

namespace Kestrovan {

// --- GTreeCommand ------------------------------------------------------------------

GTreeCommand::GTreeCommand(GTree* tree) : tree(tree) {}

// A command without kUndoable gets this state only when the parent has kLoaded set. The callers do
// this before the edit, so the state is set even when the edit then fails.
void GTreeCommand::markIfNotUndoable(GTreeEntry* parent) {
    if (parent && parent->hasFlag(GTreeEntry::kLoaded) && !(commandFlags & kUndoable))
        setState(ActionState::kNothingToUndo);
}

// The commands call addChild on the parent directly, bypassing GTree::addChildEntry, so its test
// is repeated here.
void GTreeCommand::checkMayHaveChildren(GTreeEntry* entry, GTreeEntry* parent) {
    GTreeInformer* informer = tree ? tree->getInformer() : nullptr;
    if (informer && entry->getData() && !informer->mayHaveChildren(entry->getData(), parent))
        entry->changeFlag(GTreeEntry::kMayHaveChildren, false);
}

void GTreeCommand::signalTreeChange() {
    if (tree)
        tree->deferChange(GTree::kChanged);
}

bool GTreeCommand::visit(CmObjectFilter& filter, CmObject* object) {
    return object && filter.accept(object);
}

bool GTreeCommand::visitEntry(CmObjectFilter& filter, GTreeEntry* entry) {
    return entry && (visit(filter, entry) || visit(filter, entry->getData()));
}

// --- GTreeInsertCommand ------------------------------------------------------------------

GTreeInsertCommand::GTreeInsertCommand(GTree* tree, GTreeEntry* parent, CmObject* object,
                                       const char16* text, bool undoable)
    : GTreeCommand(tree), parent(parent), object(object), name(text) {
    if (undoable)
        commandFlags |= kUndoable;
}

GTreeInsertCommand::~GTreeInsertCommand() {
    // Only an undone insertion leaves a reference here; otherwise the tree's list holds the entry.
    if (inserted && holdsInserted)
        inserted->dropReference();
}

bool GTreeInsertCommand::doAction() {
    if (!tree || !parent)
        return false;
    markIfNotUndoable(parent);
    // An object that is itself an entry is linked in as it stands; anything else, null included,
    // becomes the data of a new entry.
    if (object && object->isOfClass(GTreeEntry::kClassName, true)) {
        auto* entry = static_cast<GTreeEntry*>(object);
        checkMayHaveChildren(entry, parent);
        if (!parent->addChild(tree, entry, -1))
            return false;
        inserted = entry;
    } else {
        inserted = parent->addNewChild(tree, name.isEmpty() ? nullptr : name.chars16(), object, -1);
        if (!inserted)
            return false;
    }
    tree->setExpanded(parent, true);
    signalTreeChange();
    return true;
}

bool GTreeInsertCommand::undoAction() {
    if (!inserted)
        return true;
    // removeEntry releases the list's reference, which may be the last; this one keeps the entry
    // for redo.
    inserted->addReference();
    if (!tree->removeEntry(inserted)) {
        inserted->dropReference();
        return false;
    }
    holdsInserted = true;
    signalTreeChange();
    return true;
}

bool GTreeInsertCommand::redoAction() {
    if (!inserted || !holdsInserted)
        return true;
    checkMayHaveChildren(inserted, parent);
    if (!parent->addChild(tree, inserted, -1))
        return false;
    // The list took over the command's reference.
    holdsInserted = false;
    signalTreeChange();
    return true;
}

bool GTreeInsertCommand::acceptVisitor(CmObjectFilter& filter, int32) {
    return visit(filter, object) || visitEntry(filter, inserted) || visitEntry(filter, parent);
}

// --- GTreeRemoveCommand ------------------------------------------------------------------

GTreeRemoveCommand::GTreeRemoveCommand(GTree* tree, GTreeEntry* entry, bool undoable)
    : GTreeCommand(tree), entry(entry) {
    if (undoable)
        commandFlags |= kUndoable;
}

GTreeRemoveCommand::~GTreeRemoveCommand() {
    if (entry && holdsEntry)
        entry->dropReference();
}

bool GTreeRemoveCommand::doAction() {
    if (!tree || !entry)
        return false;
    // Looked up on each run, so a redo uses the parent the entry has at that time. The root has
    // none and is refused.
    oldParent = entry->getParentEntry();
    if (!oldParent)
        return false;
    markIfNotUndoable(oldParent);
    entry->addReference();
    if (!tree->removeEntry(entry)) {
        // Refused: the tree is unchanged, and so is the entry.
        entry->dropReference();
        return false;
    }
    holdsEntry = true;
    signalTreeChange();
    return true;
}

bool GTreeRemoveCommand::undoAction() {
    // Only an entry that this command took out goes back.
    if (!oldParent || !holdsEntry)
        return true;
    checkMayHaveChildren(entry, oldParent);
    if (!oldParent->addChild(tree, entry, -1))
        return false;
    holdsEntry = false;
    signalTreeChange();
    return true;
}

bool GTreeRemoveCommand::redoAction() {
    // Works because undoAction gave the reference back to the list; doAction takes a new one.
    return doAction();
}

bool GTreeRemoveCommand::acceptVisitor(CmObjectFilter& filter, int32) {
    return visitEntry(filter, entry);
}

// --- GTreeMoveCommand ------------------------------------------------------------------

GTreeMoveCommand::GTreeMoveCommand(GTree* tree, GTreeEntry* entry, GTreeEntry* target,
                                   bool undoable)
    : GTreeCommand(tree), entry(entry), target(target) {
    if (undoable)
        commandFlags |= kUndoable;
}

bool GTreeMoveCommand::doAction() {
    if (!tree || !entry || !target)
        return false;
    GTreeEntry* oldParent = entry->getParentEntry();
    if (!oldParent)
        return false;
    markIfNotUndoable(oldParent);
    if (!tree->moveEntry(entry, target))
        return false;
    // Storing the old parent makes the next run the reverse: after a move from A to B the target
    // is A, so running doAction again returns the entry to A and sets the target to B.
    target = oldParent;
    // Agrees with setExpanded, which does not expand an entry without children.
    if (oldParent->hasNoChildren()) {
        oldParent->changeFlag(GTreeEntry::kExpanded, false);
        oldParent->changeFlag(GTreeEntry::kOpened, false);
    }
    signalTreeChange();
    return true;
}

bool GTreeMoveCommand::acceptVisitor(CmObjectFilter& filter, int32) {
    return visitEntry(filter, entry) || visitEntry(filter, target);
}

}  // namespace Kestrovan
