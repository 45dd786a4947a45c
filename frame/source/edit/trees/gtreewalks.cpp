// The queries of GTree that walk the whole tree.
#include "containers/cmcontainer.h"
#include "edit/trees/gtree.h"
#include "edit/trees/gtreeinformer.h"
#include "edit/trees/gtreeiterator.h"

namespace Kestrovan {

namespace {

// The first entry of the walk that passes the test, and its position.
template <class Test>
GTreeEntry* findInWalk(GTree* tree, uint32 flags, Test test, int32* index = nullptr) {
    // The test runs once per entry in walk order and stops at the first match; entryAt depends on
    // this because its test counts its own calls. Positions count only what the iterator yields
    // under the given flags, so an index has meaning only together with those flags.
    GTreeIterator walk(tree, flags);
    int32 position = 0;
    while (GTreeEntry* entry = walk.next()) {
        if (test(entry)) {
            if (index)
                *index = position;
            return entry;
        }
        position++;
    }
    if (index)
        *index = -1;
    return nullptr;
}

}  // namespace

GTreeEntry* GTree::findEntryByData(const CmObject* object) {
    // Entries may have no data, so a null object would otherwise match the first of them by
    // pointer comparison.
    if (!object)
        return nullptr;
    return findInWalk(this, GTreeIterator::kAll,
                      [object](GTreeEntry* entry) { return entry->getData() == object; });
}

GTreeEntry* GTree::findEntryMatching(const CmObject* object) {
    if (!object)
        return nullptr;
    return findInWalk(this, GTreeIterator::kAll, [object](GTreeEntry* entry) {
        // Unlike findEntryByData, which compares pointers, this accepts another object that is
        // equal. Entries without data are passed over before isEqual is called on them.
        return entry->getData() && entry->getData()->isEqual(object);
    });
}

GTreeEntry* GTree::findParentEntryMatching(const CmObject* object) {
    GTreeEntry* entry = findEntryMatching(object);
    return entry ? entry->getParentEntry() : nullptr;
}

GTreeEntry* GTree::findEntryByID(int32 id) {
    return findInWalk(this, GTreeIterator::kAll,
                      [id](GTreeEntry* entry) { return entry->getID() == id; });
}

// To turn the index back into the entry, entryAt needs the same walkFlags. A null entry and one
// the walk does not reach both give -1.
int32 GTree::indexOfEntry(const GTreeEntry* entry, uint32 walkFlags) {
    int32 index = -1;
    if (entry)
        findInWalk(
            this, walkFlags, [entry](GTreeEntry* walked) { return walked == entry; }, &index);
    return index;
}

int32 GTree::indexOfData(const CmObject* object, uint32 walkFlags) {
    int32 index = -1;
    if (object)
        findInWalk(
            this, walkFlags, [object](GTreeEntry* walked) { return walked->getData() == object; },
            &index);
    return index;
}

GTreeEntry* GTree::entryAt(int32 index, uint32 walkFlags) {
    // A negative index could never equal the rising count, so the whole tree would be walked for
    // nothing.
    if (index < 0)
        return nullptr;
    int32 position = 0;
    // The test ignores the entry and counts calls: for index 2 it compares 0, 1 and 2, and so
    // accepts the third entry. An index past the end runs out of entries and gives null.
    return findInWalk(this, walkFlags,
                      [&position, index](GTreeEntry*) { return position++ == index; });
}

CmObject* GTree::dataAt(int32 index, uint32 walkFlags) {
    GTreeEntry* entry = entryAt(index, walkFlags);
    return entry ? entry->getData() : nullptr;
}

int32 GTree::countEntries(uint32 walkFlags) {
    int32 count = 0;
    GTreeIterator walk(this, walkFlags);
    while (walk.next()) count++;
    return count;
}

bool GTree::containsEqualData(const CmObject* object) {
    if (!object)
        return false;
    // The test uses getData() without a null check, so it counts on kAllData yielding entries that
    // have data. With kAll it would need the check made in findEntryMatching.
    return findInWalk(this, GTreeIterator::kAllData, [object](GTreeEntry* entry) {
               return entry->getData()->isEqual(object);
           }) != nullptr;
}

bool GTree::collectEntries(GTreeFilter& filter, CmContainer& container) {
    bool any = false;
    GTreeIterator walk(this, GTreeIterator::kAll);
    while (GTreeEntry* entry = walk.next()) {
        // A rejected entry is never offered to the container. A failed add does not stop the walk,
        // so true means that at least one entry went in, not that all accepted ones did.
        if (filter.accept(entry) && container.add(entry))
            any = true;
    }
    return any;
}

void GTree::loadAllChildren() {
    // The walk reads an entry's children only at the following next, so children loaded here are
    // visited and loaded in their turn, down to the leaves.
    GTreeIterator walk(this, GTreeIterator::kAll);
    while (GTreeEntry* entry = walk.next()) loadChildren(entry);
}

void GTree::discardAllLoaded() {
    GTreeIterator walk(this, GTreeIterator::kAll);
    while (GTreeEntry* entry = walk.next()) {
        // An entry without the flag keeps its children and the walk still goes below it, so loaded
        // entries deeper down are reached too.
        if (!entry->hasFlag(GTreeEntry::kLoaded))
            continue;
        // The walk has not yet gone below the entry: it reads the children
        // when next is called, and then finds none.
        entry->dropChildren();
        entry->changeFlag(GTreeEntry::kExpanded, false);
    }
}

void GTree::invalidateRowCounts() {
    GTreeIterator walk(this, GTreeIterator::kAllData);
    while (GTreeEntry* entry = walk.next()) entry->invalidateRowCount();
}

void GTree::assignMissingIDs() {
    GTreeIterator walk(this, GTreeIterator::kDescend);
    while (GTreeEntry* entry = walk.next()) {
        // An ID of 0 counts as missing; the root is left out and may keep 0.
        if (entry != root && entry->getID() == 0)
            entry->setID(nextID());
    }
}

void GTree::recomputeIDCounter() {
    // The counter becomes the highest ID in use: 3, 7 and 5 give 7. Starting from 0, a tree
    // without positive IDs gives 0.
    idCounter = 0;
    GTreeIterator walk(this, GTreeIterator::kAll);
    while (GTreeEntry* entry = walk.next()) {
        if (entry->getID() > idCounter)
            idCounter = entry->getID();
    }
}

// Each call resolves one component and recurses with the match as the new start. Without a start
// the first component must be the root's own title; with one, it is looked up among the start's
// children, not compared with the start itself.
GTreeEntry* GTree::findEntryByPath(const char16* path, char16 separator, GTreeEntry* start,
                                   bool noLoad) {
    if (!path)
        return nullptr;
    int32 length = 0;
    while (path[length]) length++;
    int32 split = 0;
    while (split < length && path[split] != separator) split++;
    String component(path, split);
    // For "ab\cd" with a backslash separator, split is 2 and rest points at "cd". Without a
    // separator rest is null and the match is the result. A trailing separator leaves rest at the
    // terminator, so a child with an empty title is asked for next.
    const char16* rest = split < length ? path + split + 1 : nullptr;
    auto matches = [&](GTreeEntry* entry) {
        String title = getEntryTitle(entry);
        // The lengths must agree as well, so a title that merely begins with the component is
        // refused.
        return title.compareFrom(0, component) == 0 && title.length() == component.length();
    };
    GTreeEntry* matched = nullptr;
    if (!start) {
        if (root && matches(root))
            matched = root;
    } else {
        if (!noLoad)
            loadChildren(start);
        // The first child with the title wins and there is no backtracking: if the rest of the
        // path exists only below a later sibling of the same title, the result is null.
        for (GTreeEntry* child = start->getFirstChild(); child && !matched;
             child = child->getNextSibling())
            if (matches(child))
                matched = child;
    }
    if (!matched || !rest)
        return matched;
    return findEntryByPath(rest, separator, matched, noLoad);
}

}  // namespace Kestrovan
