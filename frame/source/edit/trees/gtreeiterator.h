// GTreeIterator: the depth-first walk over the entries of a GTree, forwards
// or backwards, in pre-order. The walk flags choose which entries are visited
// and into which the walk descends; the iterator is a value on the stack.
#pragma once

#include "containers/cmstack.h"

namespace Kestrovan {

class GTree;
class GTreeEntry;

class GTreeIterator {
public:
    // The walk flags.
    enum Flags : uint32 {
        kFoldersOnly = 0x2,    // only entries with entry flag 0x200
        kDataOnly = 0x4,       // only entries with a data object
        kDescend = 0x8,        // into children (else the start level only)
        kExpandedOnly = 0x10,  // into expanded entries only
        kFiltered = 0x20       // only what the informer's filter accepts; an entry
                               // not visited is not descended into either
    };
    // The walks of the tree's own queries.
    static constexpr uint32 kAll = 9;
    static constexpr uint32 kAllData = 12;

    // The whole tree, starting with the root itself.
    GTreeIterator(GTree* tree, uint32 flags);
    // The descendants of the start entry, starting with its first child.
    GTreeIterator(GTree* tree, GTreeEntry* start, uint32 flags);
    GTreeIterator(const GTreeIterator&) = delete;
    GTreeIterator& operator=(const GTreeIterator&) = delete;
    ~GTreeIterator() = default;

    // Back to the first visited entry.
    void reset();
    // The current entry; the walk moves on to the next visited one. The move
    // happens when the walk is next asked (next, previous, isDone), so that
    // a caller may change the entry just returned (expand it, drop its
    // children) and the walk follows the change.
    GTreeEntry* next();
    bool isDone();
    // Positions on the last visited entry, for previous.
    void last();
    // The current entry; the walk moves back to the previous visited one.
    GTreeEntry* previous();

private:
    bool visits(GTreeEntry* entry) const;
    GTreeEntry* successor(GTreeEntry* entry);
    GTreeEntry* predecessor(GTreeEntry* entry);
    // From the entry down through last children, pushing each entry passed.
    GTreeEntry* lastDescendant(GTreeEntry* entry);
    bool descendsInto(GTreeEntry* entry) const;
    // Makes the move that the last next or previous left pending.
    void settle();

    enum Pending { kNone, kForward, kBackward };

    GTreeEntry* current = nullptr;
    Pending pending = kNone;
    GTree* tree;
    uint32 flags;
    CmStack pendingParents;
    GTreeEntry* start;
    bool belowStart;
};

}  // namespace Kestrovan
