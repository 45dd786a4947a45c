/*
 * The walk keeps a current entry, a pending direction and a stack of the parents it descended
 * through. next and previous hand out the current entry and only note the direction; settle makes
 * the move later through successor or predecessor, passing over entries that visits rejects. Both
 * directions maintain the same stack, so a walk can turn round midway, and reset and last rebuild
 * it from the start entry.
 */
#include "edit/trees/gtreeiterator.h"

#include "containers/cmcontainer.h"
#include "edit/trees/gtree.h"
#include "edit/trees/gtreeinformer.h"

namespace Kestrovan {

GTreeIterator::GTreeIterator(GTree* tree, uint32 flags)
    : tree(tree), flags(flags), start(tree ? tree->getRoot() : nullptr), belowStart(false) {
    reset();
}

GTreeIterator::GTreeIterator(GTree* tree, GTreeEntry* start, uint32 flags)
    : tree(tree), flags(flags), start(start), belowStart(true) {
    reset();
}

bool GTreeIterator::visits(GTreeEntry* entry) const {
    if (flags & kFiltered) {
        GTreeInformer* informer = tree ? tree->getInformer() : nullptr;
        if (informer && !informer->filter(entry))
            return false;
    }
    if ((flags & kFoldersOnly) && !entry->hasFlag(GTreeEntry::kMayHaveChildren))
        return false;
    if ((flags & kDataOnly) && !entry->getData())
        return false;
    return true;
}

// Without kFiltered a rejected entry is still walked through: under kAllData (12, that is 0x4 plus
// 0x8) an entry without data is skipped but its children are reached. With kFiltered a failed data
// or folder test prunes the subtree too.
bool GTreeIterator::descendsInto(GTreeEntry* entry) const {
    if (entry->hasNoChildren() || !(flags & kDescend))
        return false;
    if ((flags & kExpandedOnly) && !entry->hasFlag(GTreeEntry::kExpanded))
        return false;
    return !(flags & kFiltered) || visits(entry);
}

GTreeEntry* GTreeIterator::successor(GTreeEntry* entry) {
    if (descendsInto(entry)) {
        pendingParents.push(entry);
        return entry->getFirstChild();
    }
    // The walk over the whole tree ends with the root's subtree: the root
    // has no siblings to go on with.
    if (entry == start)
        return nullptr;
    if (GTreeEntry* sibling = entry->getNextSibling())
        return sibling;
    // Climbs until an ancestor has a next sibling. A walk that began below the start entry never
    // pushed it, so there the empty stack ends the walk.
    while (CmObject* up = pendingParents.pop()) {
        auto* parent = static_cast<GTreeEntry*>(up);
        if (parent == start)
            return nullptr;
        if (GTreeEntry* sibling = parent->getNextSibling())
            return sibling;
    }
    return nullptr;
}

void GTreeIterator::reset() {
    pending = kNone;
    pendingParents.removeAll();
    current = start;
    if (current && belowStart)
        current = start->getFirstChild();
    while (current && !visits(current)) current = successor(current);
}

// A move is left pending only while current is not null, so successor and predecessor get a real
// entry here.
void GTreeIterator::settle() {
    if (pending == kForward) {
        do {
            current = successor(current);
        } while (current && !visits(current));
    } else if (pending == kBackward) {
        do {
            current = predecessor(current);
        } while (current && !visits(current));
    }
    pending = kNone;
}

bool GTreeIterator::isDone() {
    settle();
    return current == nullptr;
}

GTreeEntry* GTreeIterator::next() {
    settle();
    if (current)
        pending = kForward;
    return current;
}

GTreeEntry* GTreeIterator::lastDescendant(GTreeEntry* entry) {
    while (descendsInto(entry)) {
        pendingParents.push(entry);
        entry = entry->getLastChild();
    }
    return entry;
}

GTreeEntry* GTreeIterator::predecessor(GTreeEntry* entry) {
    if (entry != start) {
        if (GTreeEntry* sibling = entry->getPreviousSibling())
            return lastDescendant(sibling);
    }
    CmObject* up = pendingParents.pop();
    return static_cast<GTreeEntry*>(up);
}

void GTreeIterator::last() {
    pending = kNone;
    pendingParents.removeAll();
    current = nullptr;
    if (!start)
        return;
    if (belowStart) {
        if (start->hasNoChildren())
            return;
        current = lastDescendant(start->getLastChild());
    } else {
        current = lastDescendant(start);
    }
    while (current && !visits(current)) current = predecessor(current);
}

// Turning round settles the old direction first: with siblings A, B, C, next returns A, previous
// then returns B, and another next returns A.
GTreeEntry* GTreeIterator::previous() {
    settle();
    if (current)
        pending = kBackward;
    return current;
}

}  // namespace Kestrovan
