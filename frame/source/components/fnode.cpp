/*
 * Keeps a tree of named nodes. A node holds one reference to each child it lists, in an array made
 * on first use, while the link to its parent holds none. Attaching a child sets that link first,
 * and this is where a name already used by a sibling gets a number; renaming an attached node goes
 * through the same search. Paths, leaf counts and collecting walk the child arrays, and loading
 * rebuilds them through the ordinary way of adding a child.
 */
#include "components/fnode.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "containers/fattributes.h"
#include "containers/fattrlist.h"
#include "containers/fxmlobject.h"

namespace Kestrovan {

namespace {

// The numbers tried after a taken name stop before this one.
constexpr int32 kLastSuffix = 99999999;

// A null text counts as empty, so findChild with null finds a child without a name.
bool sameText(const String& name, const char* text) {
    return name.compareFrom(0, ConstString(text ? text : "")) == 0;
}

// The number n when the units are exactly the prefix, a blank and n in
// decimal ("%s %d": no sign, no leading zero), n from 2 up to most; else 0.
template <class Unit>
int64 numberAfter(const Unit* units, int32 length, const std::basic_string<Unit>& prefix,
                  int64 most) {
    auto size = static_cast<int32>(prefix.size());
    // The length is tested first, so the reads behind it stay inside the name. With the prefix
    // "Track", "Track 12" gives 12, while "Track 02", "Track 1" and "Track 2b" give 0.
    if (!units || length < size + 2 || units[size] != Unit(' ') || units[size + 1] == Unit('0') ||
        prefix.compare(0, prefix.size(), units, prefix.size()) != 0)
        return 0;
    int64 number = 0;
    for (int32 i = size + 1; i < length; i++) {
        if (units[i] < Unit('0') || units[i] > Unit('9'))
            return 0;
        number = number * 10 + (units[i] - Unit('0'));
        // Stopping at the first value above most keeps a long row of digits from overflowing.
        if (number > most)
            return 0;
    }
    return number >= 2 ? number : 0;
}

}  // namespace

// --- FNode -----------------------------------------------------------------------

MetaClass FNode::metaClass("FNode", &FNode::create, nullptr, &CmObject::metaClass);

FObject* FNode::create() {
    return new FNode;
}

FNode::FNode() : parent(nullptr), children(nullptr) {}

// The new node takes a name that is free among the parent's children but is not added to them;
// addChild must still be called.
FNode::FNode(const char* newName, FNode* newParent) : parent(newParent), children(nullptr) {
    setName(newName);
}

FNode::~FNode() {
    // The children's references are given back here, while the array still lists them; only then
    // may the array go.
    removeAllChildren();
    if (children)
        children->dropReference();
}

// The children are not copied. The copy points to the same parent without being in its list, and
// its name is copied directly, so it gets no number although the original holds the same name.
FNode* FNode::clone() const {
    auto* copy = new FNode;
    copy->name = name;
    copy->parent = parent;
    return copy;
}

CmArray* FNode::makeChildren() {
    if (!children) {
        // The array is set to point only, as removeAllChildren drops the references itself.
        children = new CmArray(5, 5);
        children->setOwnership(CmContainer::kPointsOnly);
    }
    return children;
}

bool FNode::hasSameName(FNode* other) {
    return other && name.compareFrom(0, other->getName()) == 0;
}

// Without a parent no name is taken. The holder may be the asking node itself, which setName has
// to tell apart from a real clash.
bool FNode::nameTaken(const char* candidate, FNode** holder) {
    *holder = parent ? parent->findChild(candidate) : nullptr;
    return *holder != nullptr;
}

// Null counts as empty, and a node without a parent ignores an empty name. With siblings "Pad" and
// "Pad 2", a third node named "Pad" becomes "Pad 3": number 2 has a holder, and 3 is the first
// that nobody has.
void FNode::setName(const char* newName) {
    if (!newName)
        newName = "";
    if (!parent) {
        if (*newName)
            name.assignText8(newName);
        return;
    }
    FNode* holder = nullptr;
    if (!nameTaken(newName, &holder) || holder == this) {
        name.assignText8(newName);
        return;
    }
    // One walk over the siblings finds the first holder of every "name n"
    // that can matter: of n siblings one holds the name itself, so a number
    // from 2 to n + 1 is free. The numbers are then tried in order; one that
    // no sibling holds exactly is still asked of the parent's own lookup,
    // which may find a child by more than its name.
    int32 siblings = parent->countChildren();
    int64 most = std::min<int64>(int64(siblings) + 1, kLastSuffix - 1);
    std::vector<FNode*> holders = parent->numberedChildren(newName, most);
    std::string candidate;
    for (int32 n = 2; n < kLastSuffix; n++) {
        holder = n <= most ? holders[static_cast<size_t>(n)] : nullptr;
        if (!holder) {
            candidate = std::string(newName) + " " + std::to_string(n);
            if (!nameTaken(candidate.c_str(), &holder)) {
                name.assignText8(candidate.c_str());
                return;
            }
        }
        // The node already has the first number that fits, so it keeps its name: a "Pad 2" renamed
        // to "Pad" beside another "Pad" stays "Pad 2".
        if (holder == this)
            return;
    }
}

std::vector<FNode*> FNode::numberedChildren(const char* prefix, int64 most) {
    // The index is the number itself, so the slots 0 and 1 stay null.
    std::vector<FNode*> holders(static_cast<size_t>(most) + 1, nullptr);
    std::string narrow(prefix ? prefix : "");
    // Names of the other width compare with the prefix widened as the
    // comparison of texts does it (code page 0).
    std::u16string wide;
    bool widened = false;
    bool widens = true;
    for (int32 i = 0; i < countChildren(); i++) {
        FNode* child = getChild(i);
        if (!child)
            continue;
        const String& childName = child->getName();
        int64 number = 0;
        if (childName.isWideText()) {
            // The prefix is widened once, at the first wide name. If that fails, wide names are
            // left out here and setName's lookup through the parent decides about them.
            if (!widened) {
                String converted(narrow.c_str());
                widens = converted.widen(0);
                if (widens && converted.chars16())
                    wide = converted.chars16();
                widened = true;
            }
            if (widens)
                number = numberAfter(childName.chars16(), childName.length(), wide, most);
        } else {
            number = numberAfter(childName.chars8(), childName.length(), narrow, most);
        }
        // The first child with a number keeps the slot, in the same order in which findChild
        // searches.
        if (number && !holders[static_cast<size_t>(number)])
            holders[static_cast<size_t>(number)] = child;
    }
    return holders;
}

// The parents write first, so the path grows from the top. The base, or the root when the base is
// not met, only clears the text: for Root, A and B below each other, B gives "A\B".
bool FNode::getPath(String& out, FNode* base) {
    if (parent && this != base) {
        parent->getPath(out, base);
        if (!out.isEmpty())
            out.appendText8("\\");
        out.appendString(name);
    } else {
        out.assignText8("");
    }
    return true;
}

FNode* FNode::findChild(const char* childName) {
    for (int32 i = 0; i < countChildren(); i++) {
        FNode* child = getChild(i);
        if (child && sameText(child->getName(), childName))
            return child;
    }
    return nullptr;
}

int32 FNode::countChildren() {
    return children ? children->getCount() : 0;
}

FNode* FNode::getChild(int32 index) {
    if (!children || index < 0 || index >= children->getCount())
        return nullptr;
    return static_cast<FNode*>(children->at(index));
}

void FNode::adopt(FNode* child) {
    child->setParent(this);
}

// Takes over the caller's reference when the child is added. When an equal child is listed already
// the answer is also true, but nothing is taken, so a caller who must know asks indexOfChild
// first.
bool FNode::addChild(FNode* child) {
    if (!child)
        return false;
    makeChildren();
    if (children->containsEqual(child))
        return true;
    adopt(child);
    return children->add(child);
}

// A negative index means the end. An index past the end is refused before the child is adopted, so
// its parent and name stay as they were. Unlike addChild, this does not look for an equal child.
bool FNode::insertChild(FNode* child, int32 index) {
    makeChildren();
    if (!child)
        return false;
    if (index > children->getCount())
        return false;
    adopt(child);
    if (index < 0)
        index = children->getCount();
    return children->insertAt(index, child);
}

// Drops no reference itself, and clears the parent link only when the child was really in the
// list.
bool FNode::removeChild(FNode* child) {
    if (!child || !children)
        return false;
    bool removed = children->remove(child);
    if (removed)
        child->parent = nullptr;
    return removed;
}

int32 FNode::indexOfChild(FNode* child) {
    return children ? children->indexOfEqual(child) : -1;
}

int32 FNode::removeAllChildren() {
    if (!children)
        return 0;
    // Going backwards, a removal does not shift the children still to come.
    for (int32 i = children->getCount() - 1; i >= 0; i--) {
        auto* child = static_cast<FNode*>(children->at(i));
        if (!child)
            break;
        // Taken out of the array before its reference is dropped, since the drop may destroy the
        // child.
        children->removeAt(i);
        // No child outlives its parent's link to it.
        if (child->parent == this)
            child->parent = nullptr;
        child->dropReference();
    }
    return 0;
}

int32 FNode::getIndexInParent() {
    return parent ? parent->indexOfChild(this) : -1;
}

// Sets only the child's side of the link; the parent's list is the business of addChild and
// insertChild. The parent must be set before setName, which searches for a free number among that
// parent's children.
void FNode::setParent(FNode* newParent) {
    parent = newParent;
    if (parent) {
        FNode* sibling = parent->findChild(name.chars8());
        if (sibling && sibling != this) {
            // A copy is passed on because setName overwrites the name while it still needs the
            // text it was given.
            String own(name);
            own.narrow(0);
            setName(own.chars8());
        }
    }
}

// A node is not its own ancestor, and null has none.
bool FNode::isAncestorOf(FNode* node) {
    for (FNode* above = node ? node->getParent() : nullptr; above; above = above->getParent()) {
        if (above == this)
            return true;
    }
    return false;
}

// Descendants come before their parent, but the starting node comes first. For A with the children
// B and D, and C below B, a full collection gives A, C, B, D.
void FNode::collectNodes(CmContainer* target, bool recursive, bool includeSelf) {
    if (!target)
        return;
    if (includeSelf)
        target->add(this);
    for (int32 i = 0; i < countChildren(); i++) {
        FNode* child = getChild(i);
        if (!child)
            continue;
        if (recursive)
            child->collectNodes(target, true, false);
        target->add(child);
    }
}

// A node without a child array counts as 1, so a parent of two such nodes gives 2. Children that
// are not nodes of this class add nothing.
int32 FNode::countLeaves() {
    if (!children)
        return 1;
    int32 leaves = 0;
    for (int32 i = 0; i < countChildren(); i++) {
        FNode* child = getChild(i);
        if (child && child->isOfClass(kClassName, true))
            leaves += child->countLeaves();
    }
    return leaves;
}

// Answers whether the names were unique before the call. Of two equal names the earlier child
// keeps its own, and the later one goes through setName for a free one.
bool FNode::makeChildNamesUnique() {
    bool unique = true;
    for (int32 i = 0; i < countChildren(); i++) {
        for (int32 j = i + 1; j < countChildren(); j++) {
            FNode* first = getChild(i);
            FNode* later = getChild(j);
            if (!first || !later || !first->hasSameName(later))
                continue;
            unique = false;
            String stripped(later->getName());
            stripped.stripCharClass(2);
            stripped.narrow(0);
            later->setName(stripped.chars8());
        }
    }
    return unique;
}

// Each call resolves one name and leaves the rest to the child found. The rest is searched with
// emptyMeansSelf off, so a path ending in a separator finds nothing.
FNode* FNode::findByPath(const char* path, bool emptyMeansSelf) {
    if (!path || !*path)
        return emptyMeansSelf ? this : nullptr;
    std::string text(path);
    size_t separator = text.find(kPathSeparator);
    if (separator == std::string::npos)
        return findChild(path);
    FNode* child = findChild(text.substr(0, separator).c_str());
    return child ? child->findByPath(path + separator + 1, false) : nullptr;
}

bool FNode::saveAttributes(FAttributes& attributes) {
    attributes.setStringObject("IDString", name, true);
    // Appended in list order, which is the order loadAttributes adds them in.
    for (int32 i = 0; i < countChildren(); i++)
        attributes.appendObject("Children", getChild(i), false);
    return true;
}

bool FNode::loadAttributes(FAttributes& attributes) {
    CmObject* list = FXmlObject::storedValue(attributes, "Children");
    if (list && list->isOfClass(FObjectList::kClassName, true)) {
        auto* children = static_cast<FObjectList*>(list);
        for (int32 i = 0; i < children->getCount(); i++) {
            // A record is resolved only as a node: another class it names is
            // never made. The first item that is no node ends the children.
            CmObject* child = FXmlObject::asObjectOf(children->at(i), kClassName);
            if (!child)
                break;
            // The read reference passes to this node, once: a child listed
            // again (a second reference to the same record) is held already,
            // and one the node does not take is given back.
            auto* node = static_cast<FNode*>(child);
            // Asked before addChild, because afterwards a child that was just added would look the
            // same as one held earlier.
            bool held = indexOfChild(node) >= 0;
            node->addReference();
            addChild(node);
            if (held || indexOfChild(node) < 0)
                node->dropReference();
        }
    }
    String stored;
    if (attributes.getStringObject("IDString", stored))
        name = stored;
    return true;
}

// --- FTree -------------------------------------------------------------------------

MetaClass FTree::metaClass("FTree", &FTree::create, nullptr, &CmObject::metaClass);

FObject* FTree::create() {
    return new FTree;
}

}  // namespace Kestrovan
