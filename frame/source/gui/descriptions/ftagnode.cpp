/*
 * Keeps the tree of description elements, with raw owning pointers down to the children and a
 * plain back pointer up to the parent. The adding methods set both directions, while removal only
 * edits the child list, so whoever takes a node out must destroy or re-attach it. Under
 * kSortedChildren appendChild keeps the children in name order and lookupChild relies on that
 * order through findSortedChild. Both use compareNames, so renaming a node already in place can
 * break the search. The other lookups scan the children in list order.
 */
#include "gui/descriptions/ftagnode.h"

#include <cstring>

#include "base/fstreamer.h"
#include "base/tarray.h"
#include "gui/descriptions/fviewnode.h"
#include "gui/descriptions/fxmlattributes.h"
#include "gui/descriptions/uiconditions.h"

namespace Kestrovan {

namespace {

// The room made when a node takes its first child: most nodes that have
// children have several, and a block this small costs the allocator no more
// than one of a single slot.
constexpr size_t kFirstChildSlots = 4;

// A null name counts as empty, and empty equals only empty, so looking for null finds children
// without a name.
bool sameName(const String& text, const char* name) {
    ConstString wanted(name ? name : "");
    if (text.isEmpty() || wanted.isEmpty())
        return text.isEmpty() && wanted.isEmpty();
    return text.compareFrom(0, wanted) == 0;
}

// Whole-text order of two names, case-sensitive.
int32 compareNames(const String& a, const String& b) {
    // An empty name sorts before any other: "" against "a" gives 0 - 1 = -1, and two empty names
    // give 0.
    if (a.isEmpty() || b.isEmpty())
        return (a.isEmpty() ? 0 : 1) - (b.isEmpty() ? 0 : 1);
    return a.compareFrom(0, b);
}

}  // namespace

const char* const FTagNode::kEventNames[6] = {"onMouseover", "onMouseout", "onMousedown",
                                              "onMouseup",   "onSwitchon", "onSwitchoff"};

FTagNode::FTagNode(const char* nameText) : parent(nullptr) {
    if (nameText)
        name.assignText8(nameText);
}

FTagNode::~FTagNode() {
    // Recurses through the whole subtree. The parent's list is not touched, so a node still held
    // by a parent has to leave it through removeChild before it is deleted.
    for (FTagNode* child : children) delete child;
}

void FTagNode::readAttributes(CmContainer* attributes) {
    const char* nameText = getXmlAttribute(attributes, "name");
    const char* dataText = getXmlAttribute(attributes, "data");
    setXmlText(name, nameText);
    setXmlText(data, dataText);
}

void FTagNode::writeAttributes(CmContainer* attributes) {
    setXmlAttribute(attributes, "name", name);
    setXmlAttribute(attributes, "data", data);
}

void FTagNode::prepare() {
    // The loop walks the live vector, so a child's prepare must not add or remove siblings here.
    for (FTagNode* child : children) child->prepare();
}

UIDescription* FTagNode::getDescription() const {
    return parent ? parent->getDescription() : nullptr;
}

bool FTagNode::read(FStreamer& streamer) {
    // The order must match write. A failed name stops the call before data is read.
    return readTagString(streamer, name) && readTagString(streamer, data);
}

bool FTagNode::write(FStreamer& streamer) {
    return writeTagString(streamer, name) && writeTagString(streamer, data);
}

void FTagNode::addChild(FTagNode* child) {
    if (!child)
        return;
    // A former parent is not told. A child still listed there would be deleted twice, so it has to
    // be taken out first.
    child->parent = this;
    if (children.capacity() == 0)
        children.reserve(kFirstChildSlots);
    children.push_back(child);
}

void FTagNode::appendChild(FTagNode* child) {
    if (!child)
        return;
    // An unsorted or empty list needs no search; addChild also makes the first block of slots.
    if (!(guiFlags & kSortedChildren) || children.empty()) {
        addChild(child);
        return;
    }
    child->parent = this;
    const String& key = child->name;
    int32 count = getChildCount();
    int32 position;
    // The two ends are tried before the search, so input that already arrives in name order costs
    // two comparisons per child and goes to the end.
    if (compareNames(children.front()->name, key) > 0) {
        position = 0;
    } else if (compareNames(key, children.back()->name) >= 0) {
        position = count;
    } else {
        int32 low = 0, high = count - 1, middle = 0;
        while (low <= high) {
            middle = (low + high) / 2;
            int32 order = compareNames(children[static_cast<size_t>(middle)]->name, key);
            if (order == 0)
                break;
            if (order < 0)
                low = middle + 1;
            else
                high = middle - 1;
        }
        // A search without a hit leaves low at the insertion point. After a hit the loop steps
        // past equal names, so duplicates keep their order of arrival: adding b to a, b, b, d hits
        // index 1 and moves on to 3, just before d.
        position = low <= high ? middle : low;
        while (position < count &&
               compareNames(key, children[static_cast<size_t>(position)]->name) >= 0)
            position++;
    }
    children.insert(children.begin() + position, child);
}

// Names are not looked at, so with sorted children the caller must pick an index that keeps the
// order.
void FTagNode::insertChild(FTagNode* child, int32 index) {
    if (!child)
        return;
    child->parent = this;
    if (index < 0)
        index = 0;
    if (index > getChildCount())
        index = getChildCount();
    children.insert(children.begin() + index, child);
}

bool FTagNode::removeChild(FTagNode* child) {
    for (auto at = children.begin(); at != children.end(); ++at)
        if (*at == child) {
            // Erasing invalidates the iterator, so the method returns at once. The caller now owns
            // the child.
            children.erase(at);
            return true;
        }
    return false;
}

int32 FTagNode::removeChildByTag(int32 tagId) {
    int32 removed = 0;
    // The survivors are gathered in order and swapped in at the end. Until then children still
    // holds deleted pointers, so a child's destructor must not walk its parent's list. The exact
    // tag id is compared, so nodes of derived classes stay.
    std::vector<FTagNode*> kept;
    for (FTagNode* child : children) {
        if (child->getTagId() == tagId) {
            delete child;
            removed++;
        } else {
            kept.push_back(child);
        }
    }
    children.swap(kept);
    return removed;
}

FTagNode* FTagNode::getChild(int32 index) const {
    return index >= 0 && index < getChildCount() ? children[static_cast<size_t>(index)] : nullptr;
}

FTagNode* FTagNode::findAncestor(int32 tagId) const {
    // Compares the node's own id, not isTag, so an ancestor of a derived class does not match the
    // id of its base.
    for (FTagNode* node = parent; node; node = node->parent)
        if (node->getTagId() == tagId)
            return node;
    return nullptr;
}

// Depth first: a child is tested before its subtree, and that subtree before the next sibling. Tag
// 0 fits every node because each isTag chain ends in FTagNode.
FTagNode* FTagNode::findChild(const char* wanted, int32 tagId, bool recursive) const {
    for (FTagNode* child : children) {
        if (sameName(child->name, wanted) && child->isTag(tagId))
            return child;
        if (recursive)
            if (FTagNode* found = child->findChild(wanted, tagId, true))
                return found;
    }
    return nullptr;
}

FTagNode* FTagNode::lookupChild(const char* wanted, int32 tagId) const {
    if (guiFlags & kSortedChildren)
        return findSortedChild(children, wanted, tagId);
    return findChild(wanted, tagId, false);
}

FTagNode* FTagNode::findView(const char* wanted, bool useConditions) const {
    return useConditions ? findViewInVariants(wanted) : findChild(wanted, kView, true);
}

// Like the recursive findChild for views, but a variant's subtree is searched only when the
// condition held in its name is true. Other elements, views included, are always entered.
FTagNode* FTagNode::findViewInVariants(const char* wanted) const {
    for (FTagNode* child : children) {
        if (child->isTag(kView) && sameName(child->name, wanted))
            return child;
        if (child->getTagId() == kVariant) {
            // Without a builder to decide it, a variant is not entered.
            IConditionEvaluator* evaluator = UIConditions::currentEvaluator;
            if (!evaluator || !evaluator->evaluateCondition(child->name))
                continue;
        }
        if (FTagNode* found = child->findViewInVariants(wanted))
            return found;
    }
    return nullptr;
}

bool FTagNode::visitViews(TArray<FViewNode*>& container) const {
    bool added = false;
    for (FTagNode* child : children) {
        // The cast relies on isTag(kView) holding only for FViewNode and classes derived from it.
        // The call stands left of "|| added" so that it still runs once added is true; swapped,
        // only the first view would be collected.
        if (child->isTag(kView))
            added = container.add(static_cast<FViewNode*>(child)) || added;
        else
            added = child->visitViews(container) || added;
    }
    return added;
}

void FTagNode::collectChildren(TArray<FTagNode*>& container, int32 tagId,
                               const char* prefix) const {
    size_t prefixLength = prefix ? std::strlen(prefix) : 0;
    for (FTagNode* child : children) {
        // The prefix counts only together with a tag; with tag 0 it is ignored. Prefix "Std" keeps
        // "StdButton" and drops "St".
        if (tagId != 0) {
            if (!child->isTag(tagId))
                continue;
            if (prefixLength > 0 &&
                (child->name.length() < static_cast<int32>(prefixLength) ||
                 child->name.compareFrom(0, ConstString(prefix),
                                         static_cast<int32>(prefixLength)) != 0))
                continue;
        }
        container.add(child);
    }
}

FTagNode* FTagNode::getPreviousView() const {
    if (!parent)
        return nullptr;
    FTagNode* previous = nullptr;
    for (FTagNode* sibling : parent->children) {
        if (sibling == this)
            return previous;
        // Relies on the table order, where the ids from kView up are the view elements. For the
        // siblings view, property, this node, the property (41) is passed over and the view is
        // answered.
        if (sibling->getTagId() >= kView)
            previous = sibling;
    }
    return nullptr;
}

FTagNode* FTagNode::getPropertyAt(int32 index) const {
    // The index drops only at 'property' children, because && stops earlier for others. With index
    // 1 the first property lowers it to 0 and the second is returned.
    for (FTagNode* child : children)
        if (child->getTagId() == kProperty && index-- == 0)
            return child;
    return nullptr;
}

FTagNode* FTagNode::getNamedPropertyAt(const char* wanted, int32 index) const {
    // The name test must stay before the decrement, or properties of other names would be counted.
    for (FTagNode* child : children)
        if (child->getTagId() == kProperty && sameName(child->name, wanted) && index-- == 0)
            return child;
    return nullptr;
}

const String* FTagNode::getPropertyNameAt(int32 index) const {
    FTagNode* property = getPropertyAt(index);
    // The pointer leads into the property node itself and is good only while that node lives.
    return property ? &property->name : nullptr;
}

const String* FTagNode::getPropertyValueAt(int32 index) const {
    FTagNode* property = getPropertyAt(index);
    return property ? &property->data : nullptr;
}

void FTagNode::appendToName(const char* text) {
    if (text)
        name.appendText8(text);
}

bool FTagNode::isTemporary() const {
    // A plain substring search, so other words may stand beside it in data.
    return data.length() > 0 && data.searchForward(0, ConstString("temporary")) >= 0;
}

bool FTagNode::isReference() const {
    return data.length() > 0 && data.searchForward(0, ConstString("reference")) >= 0;
}

FTagNode* findSortedChild(const std::vector<FTagNode*>& children, const char* name, int32 tagId) {
    int32 count = static_cast<int32>(children.size());
    // So short a list is scanned in full, which needs no name order.
    if (count < 3) {
        for (FTagNode* child : children)
            if (sameName(child->name, name) && child->isTag(tagId))
                return child;
        return nullptr;
    }
    String key(name ? name : "");
    int32 low = 0, high = count - 1;
    while (low <= high) {
        int32 middle = (low + high) / 2;
        FTagNode* node = children[static_cast<size_t>(middle)];
        int32 order = compareNames(node->name, key);
        if (order < 0) {
            low = middle + 1;
        } else if (order > 0) {
            high = middle - 1;
        } else {
            // The search may land anywhere in a run of equal names, so the neighbours on both
            // sides are tried for the tag. In a, b, b, b, c the hit is index 2; then 1 is tried, a
            // ends the walk back, and 3 follows.
            if (node->isTag(tagId))
                return node;
            for (int32 i = middle - 1; i >= 0; i--) {
                FTagNode* before = children[static_cast<size_t>(i)];
                if (compareNames(before->name, key) != 0)
                    break;
                if (before->isTag(tagId))
                    return before;
            }
            for (int32 i = middle + 1; i < count; i++) {
                FTagNode* after = children[static_cast<size_t>(i)];
                if (compareNames(after->name, key) != 0)
                    break;
                if (after->isTag(tagId))
                    return after;
            }
            return nullptr;
        }
    }
    return nullptr;
}

}  // namespace Kestrovan
