/*
 * Builds the nodes of a tree and answers questions about them by walking two kinds of links: up
 * through the parent field and down through a child list that is made on demand. New nodes take
 * their ownership and watching rules from the tree's flags, and adding or removing a child resets
 * the stored row counts up to the root. When a watched data object reports a change, the entry
 * finds the tree and its informer through the parent links and asks for a refresh, so an entry
 * outside a tree ignores such reports.
 */
#include "edit/trees/gtreeentry.h"

#include "edit/trees/gtree.h"
#include "edit/trees/gtreeinformer.h"

namespace Kestrovan {

MetaClass GTreeEntry::metaClass("GTreeEntry", &GTreeEntry::create, nullptr, &CmIDLink::metaClass,
                                GTreeEntry::kVersion);

GTreeEntry::GTreeEntry() = default;

GTreeEntry::GTreeEntry(GTree* tree, const char16* text, GTreeEntry* parentEntry, CmObject* object)
    : data(object), name(text) {
    // The root has the tree as its parent, which ends the upward walk of getParentEntry and lets
    // getTree find the tree.
    parent = parentEntry ? static_cast<CmObject*>(parentEntry) : tree;
    uint32 treeFlags = tree ? tree->getFlags() : 0;
    if (treeFlags & GTree::kSorted)
        flags |= kKeepSorted;
    if (treeFlags & GTree::kWatchesData)
        flags |= kWatchesData;
    if (treeFlags & GTree::kStoresLoaded)
        flags |= kStoreLoaded;
    if (data) {
        // Sharing takes a reference of its own, adopting takes over the caller's, and sharing wins
        // if both are set. With neither, the entry holds no reference, so the data object must
        // outlive it.
        if (treeFlags & GTree::kSharesData) {
            data->addReference();
            flags |= kOwnsData;
        } else if (treeFlags & GTree::kAdoptsData) {
            flags |= kOwnsData;
        }
    }
    watchData();
}

// An existing child list is shared, not duplicated: a child added to it through one entry shows up
// in both, and the children keep the parent they had.
GTreeEntry::GTreeEntry(const GTreeEntry& other)
    : CmIDLink(),
      data(other.data),
      children(other.children),
      parent(other.parent),
      name(other.name),
      flags(other.flags) {
    // The copy holds references of its own on what it releases when it goes.
    if (children)
        children->addReference();
    if (data && (flags & kOwnsData))
        data->addReference();
    watchData();
}

// Detaches from the data object first, because dropping the reference may destroy it. Both steps
// read the current flags, so whoever changes kOwnsData or kWatchesData on a living entry must also
// take or give back the matching reference or attachment.
GTreeEntry::~GTreeEntry() {
    unwatchData();
    if (children)
        children->dropReference();
    if (data && (flags & kOwnsData))
        data->dropReference();
}

GTreeEntry* GTreeEntry::clone() const {
    return new GTreeEntry(*this);
}

FObject* GTreeEntry::create() {
    return new GTreeEntry;
}

void GTreeEntry::watchData() {
    if (data && (flags & kWatchesData))
        data->attachDependent(this);
}

void GTreeEntry::unwatchData() {
    if (data && (flags & kWatchesData))
        data->detachDependent(this);
}

const char16* GTreeEntry::getOwnName() const {
    return data ? nullptr : name.chars16();
}

bool GTreeEntry::setName(const char16* text) {
    if (data)
        return false;
    name = FString(text);
    return true;
}

GTreeEntry* GTreeEntry::getParentEntry() const {
    if (parent && parent->isOfClass(kClassName, true))
        return static_cast<GTreeEntry*>(parent);
    return nullptr;
}

void GTreeEntry::changeFlag(uint16 flag, bool on) {
    flags = on ? static_cast<uint16>(flags | flag) : static_cast<uint16>(flags & ~flag);
}

int32 GTreeEntry::getSortColumn() const {
    // The sign of the key is dropped and the column is one less, so that 0 can mean no key: keys 3
    // and -3 both give column 2, key 0 gives -1.
    return sortKey == 0 ? -1 : (sortKey < 0 ? -sortKey : sortKey) - 1;
}

// --- Children ------------------------------------------------------------------------

GTreeEntry* GTreeEntry::getFirstChild() const {
    return children ? static_cast<GTreeEntry*>(children->getHead()) : nullptr;
}

GTreeEntry* GTreeEntry::getLastChild() const {
    return children ? static_cast<GTreeEntry*>(children->getTail()) : nullptr;
}

GTreeEntry* GTreeEntry::getChildAt(int32 index) const {
    return children ? static_cast<GTreeEntry*>(children->at(index)) : nullptr;
}

bool GTreeEntry::hasNoChildren() const {
    return !children || children->isEmpty();
}

bool GTreeEntry::mayHaveChildren() const {
    return !hasNoChildren() || (flags & kMayHaveChildren);
}

// --- Queries ------------------------------------------------------------------------

GTree* GTreeEntry::getTree() const {
    const GTreeEntry* entry = this;
    while (GTreeEntry* up = entry->getParentEntry()) entry = up;
    CmObject* top = entry->parent;
    if (top && top->isOfClass(GTree::kClassName, true))
        return static_cast<GTree*>(top);
    return nullptr;
}

int32 GTreeEntry::getDepth() const {
    int32 depth = 0;
    for (GTreeEntry* up = getParentEntry(); up; up = up->getParentEntry()) depth++;
    return depth;
}

bool GTreeEntry::isDescendant(const GTreeEntry* candidate, bool deep) const {
    if (!candidate)
        return false;
    for (GTreeEntry* up = candidate->getParentEntry(); up; up = up->getParentEntry()) {
        if (up == this)
            return true;
        if (!deep)
            return false;
    }
    return false;
}

// Compares by identity, unlike containsData, which asks isEqual. A null object therefore finds the
// first plain child.
GTreeEntry* GTreeEntry::findChildByData(const CmObject* object) const {
    for (GTreeEntry* child = getFirstChild(); child; child = child->getNextSibling())
        if (child->data == object)
            return child;
    return nullptr;
}

namespace {

// Counts the children (deep: descendants) that pass the test.
template <class Test>
int32 countBelow(const GTreeEntry* entry, bool deep, Test test) {
    int32 count = 0;
    for (GTreeEntry* child = entry->getFirstChild(); child; child = child->getNextSibling()) {
        if (test(child))
            count++;
        // Descends whether or not the child itself passed, so a matching grandchild under a
        // failing child still counts. With two children, one of which has three children of its
        // own, a test that always passes gives 2 shallow and 5 deep.
        if (deep)
            count += countBelow(child, true, test);
    }
    return count;
}

}  // namespace

bool GTreeEntry::containsData(const CmObject* object, bool deep) const {
    for (GTreeEntry* child = getFirstChild(); child; child = child->getNextSibling()) {
        if (child->data && child->data->isEqual(object))
            return true;
        if (deep && child->containsData(object, true))
            return true;
    }
    return false;
}

int32 GTreeEntry::countDescendants(bool deep) const {
    return countBelow(this, deep, [](const GTreeEntry*) { return true; });
}

int32 GTreeEntry::countChildFolders(bool deep) const {
    return countBelow(this, deep,
                      [](const GTreeEntry* child) { return child->hasFlag(kMayHaveChildren); });
}

int32 GTreeEntry::countDataChildren(bool deep) const {
    return countBelow(this, deep, [](const GTreeEntry* child) { return child->data != nullptr; });
}

void GTreeEntry::invalidateRowCount() {
    for (GTreeEntry* entry = this; entry; entry = entry->getParentEntry()) entry->rowCount = -1;
}

// --- Structure ------------------------------------------------------------------------

void GTreeEntry::makeChildList() {
    if (!children) {
        children = new CmIDLinkedList;
        children->setOwnership(CmContainer::kOwns);
    }
}

bool GTreeEntry::linkChild(GTree* tree, GTreeEntry* child, int32 index) {
    makeChildList();
    // A position given by the caller wins over kKeepSorted; the order applies only to a negative
    // index.
    if (index < 0) {
        if (flags & kKeepSorted)
            return insertSorted(tree, child);
        return children->append(child);
    }
    // Positions past the end are clamped: index 7 in a list of three children inserts at 3, the
    // end.
    return children->insertAt(index < children->getCount() ? index : children->getCount(), child);
}

bool GTreeEntry::addChild(GTree* tree, GTreeEntry* child, int32 index) {
    if (!child || child == this)
        return false;
    // The child names its parent before it is placed, so that the order can
    // find the tree through it.
    CmObject* formerParent = child->parent;
    child->parent = this;
    if (!linkChild(tree, child, index)) {
        child->parent = formerParent;
        return false;
    }
    invalidateRowCount();
    return true;
}

GTreeEntry* GTreeEntry::addNewChild(GTree* tree, const char16* text, CmObject* object,
                                    int32 index) {
    makeChildList();
    auto* child = new GTreeEntry(tree, text, this, object);
    if (tree)
        child->id = tree->nextID();
    GTreeInformer* informer = tree ? tree->getInformer() : nullptr;
    // New entries start with kMayHaveChildren, so the informer can only take it away here. An
    // entry without a data object is not asked about and keeps the flag.
    if (informer && object && !informer->mayHaveChildren(object, this))
        child->flags &= ~kMayHaveChildren;
    // Placing by order hands the sorted rule down to the child. A child put at an explicit
    // position has kKeepSorted only if the tree's kSorted flag gave it to the child in the
    // constructor.
    if (index < 0 && (flags & kKeepSorted))
        child->flags |= kKeepSorted;
    if (!linkChild(tree, child, index)) {
        // Gives up the unlinked entry, and with it the data reference that it shared or adopted in
        // the constructor.
        child->dropReference();
        return nullptr;
    }
    invalidateRowCount();
    if (tree)
        tree->setModified();
    return child;
}

bool GTreeEntry::removeChild(GTreeEntry* child) {
    if (!children || !child)
        return false;
    // Only a child of this very list is unlinked: unlinking an element of
    // another list would break that list.
    if (!children->containsIdentical(child)) {
        // A child that is not in this list still counts as removed when the tree watches its data;
        // nothing is unlinked then, but the row counts are reset.
        GTree* tree = getTree();
        if (!tree || !tree->hasFlag(GTree::kWatchesData))
            return false;
    } else if (!children->unlink(child)) {
        return false;
    }
    if (children->isEmpty()) {
        children->dropReference();
        children = nullptr;
    }
    invalidateRowCount();
    return true;
}

void GTreeEntry::dropChildren() {
    invalidateRowCount();
    flags &= ~kLoaded;
    if (children) {
        children->dropReference();
        children = nullptr;
    }
}

// --- CmObject ------------------------------------------------------------------------

bool GTreeEntry::isEqual(const CmObject* other) const {
    if (other == this)
        return true;
    if (!other)
        return false;
    if (other->isOfClass(kClassName, true)) {
        auto* entry = static_cast<const GTreeEntry*>(other);
        if ((data == nullptr) != (entry->data == nullptr))
            return false;
        if (!hasNoChildren() && countDescendants(false) != entry->countDescendants(false))
            return false;
        // Two different entries are equal only through their data objects. If both lack one the
        // result is false, even when their names match.
        return data && data->isEqual(entry->data);
    }
    return data && data->isEqual(other);
}

void GTreeEntry::objectUpdated(CmObject* changed, int32 message) {
    if (!changed || changed != data || !parent)
        return;
    GTree* tree = getTree();
    if (!tree || !tree->getInformer() || !tree->hasFlag(GTree::kWatchesData))
        return;
    GTreeInformer* informer = tree->getInformer();
    // Message 2 takes the entry out of its parent and refreshes that parent; other messages
    // refresh this entry in place. The root has no parent entry, so message 2 leaves it alone.
    if (message == 2) {
        GTreeEntry* parentEntry = getParentEntry();
        if (!parentEntry)
            return;
        // The removal may release this entry: nothing of it is used after.
        parentEntry->removeChild(this);
        informer->refreshObject(parentEntry, true, true);
    } else {
        informer->refreshObject(this, true, true);
    }
}

}  // namespace Kestrovan
