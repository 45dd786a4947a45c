// The order of the children of a sorted entry: the comparison of two entries,
// sorted insertion, re-sorting and reversal.
#include <algorithm>
#include <vector>

#include "edit/trees/gtree.h"
#include "edit/trees/gtreeinformer.h"
#include "edit/trees/gtreeiterator.h"

namespace Kestrovan {

namespace {

// Plain entries have children when they hold some or may have some.
bool hasChildrenForOrder(const GTreeEntry* entry) {
    return !entry->hasNoChildren() || entry->hasFlag(GTreeEntry::kMayHaveChildren);
}

// Switches a list's ownership off for the span of a relinking, so that
// unlinking and relinking neither release nor retain the children.
class OwnershipPause {
public:
    explicit OwnershipPause(CmIDLinkedList* list) : list(list), mode(list->getOwnership()) {
        list->setOwnership(CmContainer::kPointsOnly);
    }
    ~OwnershipPause() { list->setOwnership(mode); }
    OwnershipPause(const OwnershipPause&) = delete;
    OwnershipPause& operator=(const OwnershipPause&) = delete;

private:
    CmIDLinkedList* list;
    int16 mode;
};

}  // namespace

int32 GTree::compareEntries(GTreeEntry* a, GTreeEntry* b) {
    GTreeEntry* parent = a->getParentEntry();
    bool descending = parent && parent->getSortKey() < 0;
    if (a->getData() && b->getData() && informer) {
        int32 result = informer->compareEntries(a, b);
        return descending ? -result : result;
    }
    bool aHas = hasChildrenForOrder(a);
    bool bHas = hasChildrenForOrder(b);
    if (aHas != bHas)
        return aHas ? 1 : -1;
    bool aDrags = a->hasFlag(GTreeEntry::kMayDrag);
    bool bDrags = b->hasFlag(GTreeEntry::kMayDrag);
    if (aDrags != bDrags)
        return aDrags ? 1 : -1;
    int32 result = a->getName().compareFrom(0, b->getName());
    result = result < 0 ? -1 : (result > 0 ? 1 : 0);
    return descending ? -result : result;
}

bool GTreeEntry::insertSorted(GTree* tree, GTreeEntry* child) {
    if (!child)
        return false;
    if (!children) {
        children = new CmIDLinkedList;
        children->setOwnership(CmContainer::kOwns);
    }
    if (!tree || (!tree->getInformer() && child->data && child->name.isEmpty()))
        return children->append(child);
    GTreeEntry* last = getLastChild();
    if (!last || tree->compareEntries(child, last) >= 0)
        return children->append(child);
    GTreeEntry* first = getFirstChild();
    if (tree->compareEntries(child, first) <= 0)
        return children->prepend(child);
    for (GTreeEntry* before = last; before; before = before->getPreviousSibling()) {
        if (tree->compareEntries(child, before) >= 0)
            return children->insertAfter(before, child);
    }
    return children->prepend(child);
}

void GTreeEntry::resortChild(GTree* tree, GTreeEntry* child) {
    if (!children || !(flags & kKeepSorted) || !child || !children->containsIdentical(child))
        return;
    OwnershipPause pause(children);
    children->unlink(child);
    if (!insertSorted(tree, child))
        children->append(child);
}

void GTreeEntry::sortChildren(GTree* tree) {
    if (!children || !(flags & kKeepSorted) || children->getCount() < 2)
        return;
    std::vector<GTreeEntry*> array;
    for (GTreeEntry* child = getFirstChild(); child; child = child->getNextSibling())
        array.push_back(child);
    {
        OwnershipPause pause(children);
        children->removeAll();
        if (array.size() <= 40) {
            for (GTreeEntry* child : array)
                if (!insertSorted(tree, child))
                    children->append(child);
        } else {
            // compareEntries orders data entries by the informer and the others
            // by their names and flags, which is no consistent order for a mixed
            // list; here the data entries come first, each group in its order.
            std::stable_sort(array.begin(), array.end(), [tree](GTreeEntry* a, GTreeEntry* b) {
                if ((a->data == nullptr) != (b->data == nullptr))
                    return a->data != nullptr;
                return tree && tree->compareEntries(a, b) < 0;
            });
            for (GTreeEntry* child : array) children->append(child);
        }
    }
    invalidateRowCount();
}

void GTreeEntry::reverseChildren() {
    if (!children || !(flags & kKeepSorted))
        return;
    sortKey = static_cast<int16>(-sortKey);
    std::vector<GTreeEntry*> array;
    for (GTreeEntry* child = getFirstChild(); child; child = child->getNextSibling())
        array.push_back(child);
    {
        OwnershipPause pause(children);
        children->removeAll();
        for (GTreeEntry* child : array) children->prepend(child);
    }
    invalidateRowCount();
}

void GTree::applyRootSortKey() {
    if (!root)
        return;
    std::vector<GTreeEntry*> entries;
    GTreeIterator walk(this, GTreeIterator::kAll);
    while (GTreeEntry* entry = walk.next()) {
        if (entry != root)
            entry->setSortKey(root->getSortKey());
        entries.push_back(entry);
    }
    for (GTreeEntry* entry : entries) entry->sortChildren(this);
}

}  // namespace Kestrovan
