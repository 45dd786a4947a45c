/*
 * Edits the links between reference-counted entries and keeps them in step with the data objects
 * behind them. Removals and moves that concern data ask the informer first, and a refusal returns
 * before a link changes; without an informer the links alone are edited. Children of data entries
 * arrive late: hasChildren, setExpanded, setOpened, reloadChildren and the moves reach
 * loadChildren, which records in the entry's kLoaded flag that the informer has answered. Entry
 * flags thus carry the state that the operations share, while the permission tests only read it.
 */
#include "edit/trees/gtree.h"

#include "containers/cmlinkedlist.h"
#include "edit/trees/gtreeinformer.h"
#include "edit/trees/gtreeiterator.h"
#include "storage/ffilearchive.h"

namespace Kestrovan {

namespace {

// File archives show their members as a tree of this library.
const bool archiveTreeMakerRegistered = [] {
    FFileArchive::treeMaker = [](const char16* rootName, CmObject* rootData,
                                 uint32 flags) -> CmObject* {
        return new GTree(rootName, rootData, flags);
    };
    return true;
}();

}  // namespace

MetaClass GTree::metaClass("GTree", &GTree::create, nullptr, &CmObject::metaClass, GTree::kVersion);
MetaClass GContainerTree::metaClass("GContainerTree", &GContainerTree::create, nullptr,
                                    &GTree::metaClass, 0);

GTree::GTree() : GTree(nullptr, nullptr, 0) {}

GTree::GTree(const char16* rootName, CmObject* rootData, uint32 treeFlags) : flags(treeFlags) {
    root = new GTreeEntry(this, rootName, nullptr, rootData);
}

// Both trees see each other's edits below the shared root. The root's parent link is not changed
// here, so it does not point to the copy.
GTree::GTree(const GTree& other)
    : CmObject(), flags(other.flags), idCounter(other.idCounter), root(other.root) {
    if (root)
        root->addReference();
}

GTree::~GTree() {
    releaseRoot();
}

GTree* GTree::clone() const {
    return new GTree(*this);
}

FObject* GTree::create() {
    return new GTree;
}

FObject* GContainerTree::create() {
    return new GContainerTree;
}

void GTree::releaseRoot() {
    if (!root)
        return;
    // A root shared with a copy stays with the copy.
    if (root->getParent() == this)
        root->setParent(nullptr);
    // A parent link to this tree is already cleared, so a root that lives on through other
    // references does not point back here.
    root->dropReference();
    root = nullptr;
}

void GTree::setRoot(CmObject* data) {
    releaseRoot();
    idCounter = 0;
    root = new GTreeEntry(this, nullptr, nullptr, data);
    setModified();
}

void GTree::takeOver(GTree& other) {
    if (&other == this)
        return;
    // This tree's informer stays, so the expansion below loads children through it, not through
    // the other's informer.
    releaseRoot();
    root = other.root;
    flags = other.flags;
    idCounter = other.idCounter;
    // Cleared so that the other tree's destructor does not drop the reference that now belongs
    // here.
    other.root = nullptr;
    if (root) {
        // releaseRoot compares this link with the tree, so it has to name the new owner.
        root->setParent(this);
        setExpanded(root, true);
    }
    deferChange(kChanged);
}

String GTree::getEntryTitle(GTreeEntry* entry) {
    if (!entry)
        return String();
    if (entry->getData())
        return informer ? informer->getTitle(entry->getData()) : String();
    return String(entry->getName());
}

// --- Structure ------------------------------------------------------------------------

GTreeEntry* GTree::insertEntry(GTreeEntry* parent, const char16* name, int32 index) {
    return parent ? parent->addNewChild(this, name, nullptr, index) : nullptr;
}

GTreeEntry* GTree::addEntry(GTreeEntry* parent, CmObject* data, const char16* name, int32 index) {
    return parent ? parent->addNewChild(this, name, data, index) : nullptr;
}

bool GTree::addChildEntry(GTreeEntry* parent, GTreeEntry* child, int32 index) {
    if (!parent || !child)
        return false;
    // The flag is only ever cleared: a yes from the informer leaves it as the child brought it.
    if (informer && child->getData() && !informer->mayHaveChildren(child->getData(), parent))
        child->changeFlag(GTreeEntry::kMayHaveChildren, false);
    return parent->addChild(this, child, index);
}

bool GTree::insertObjects(GTreeEntry* parent, CmContainer& objects) {
    if (!informer || !parent || !parent->getData())
        return false;
    // Emptiness is tested after acceptObjects, so a container that the informer has emptied also
    // answers false.
    if (!informer->acceptObjects(objects, parent) || objects.isEmpty())
        return false;
    CmIterator* iterator = objects.newIterator();
    while (!iterator->done()) {
        if (CmObject* object = iterator->next())
            parent->addNewChild(this, nullptr, object, -1);
    }
    delete iterator;
    return true;
}

bool GTree::hasChildren(GTreeEntry* entry, bool foldersOnly) {
    if (!entry)
        return false;
    if (entry->hasNoChildren()) {
        int32 answer = -1;
        if (informer)
            answer = informer->hasChildren(entry->getData(), foldersOnly);
        // A negative answer means undecided, and only then are the children really loaded; 0 gives
        // false and 1 gives true without a load.
        if (answer >= 0)
            return answer != 0;
        if (!loadChildren(entry))
            return false;
    }
    if (!foldersOnly)
        return !entry->hasNoChildren();
    for (GTreeEntry* child = entry->getFirstChild(); child; child = child->getNextSibling())
        if (child->hasFlag(GTreeEntry::kMayHaveChildren))
            return true;
    return false;
}

// False does not always mean failure: an entry that already has children also gives false. An
// entry loaded earlier and found empty gives true, without asking the informer again.
bool GTree::loadChildren(GTreeEntry* entry) {
    if (!informer || !entry || !entry->hasFlag(GTreeEntry::kMayHaveChildren) || !entry->getData() ||
        !entry->hasNoChildren())
        return false;
    if (entry->hasFlag(GTreeEntry::kLoaded))
        return true;
    CmLinkedList list;
    int32 options = 0;
    if (!informer->getEntryChildren(entry, list, options) &&
        !informer->getChildren(entry->getData(), list, options))
        return false;
    // Set even for an empty list, which spares later calls the query; a refusal above leaves it
    // clear, so the next call asks again.
    entry->changeFlag(GTreeEntry::kLoaded, true);
    // Option bit 0x1 inverts the tree's kSorted: with kSorted set, options 0 gives true and 1
    // gives false; with kSorted clear, 1 gives true.
    bool sortedDefault = hasFlag(kSorted) != ((options & 0x1) != 0);
    if (!list.isEmpty()) {
        // Bit 0x2 keeps kKeepSorted off during the adds and applies the default afterwards. With
        // options 3 in a tree without kSorted, the flag is false while children are added and true
        // at the end.
        entry->changeFlag(GTreeEntry::kKeepSorted, (options & 0x2) == 0 && sortedDefault);
        CmIterator* iterator = list.newIterator();
        while (!iterator->done()) {
            if (CmObject* object = iterator->next())
                entry->addNewChild(this, nullptr, object, -1);
        }
        delete iterator;
        if (options & 0x2)
            entry->changeFlag(GTreeEntry::kKeepSorted, sortedDefault);
    } else {
        entry->changeFlag(GTreeEntry::kKeepSorted, sortedDefault);
    }
    return true;
}

bool GTree::setExpanded(GTreeEntry* entry, bool expand) {
    if (!entry)
        return false;
    // An entry that has no children even after loading is not marked expanded; collapsing skips
    // this test.
    if (expand && entry->hasNoChildren()) {
        if (!loadChildren(entry) || entry->hasNoChildren())
            return false;
    }
    if (entry->hasFlag(GTreeEntry::kExpanded) != expand)
        entry->invalidateRowCount();
    entry->changeFlag(GTreeEntry::kExpanded, expand);
    return true;
}

bool GTree::setOpened(GTreeEntry* entry, bool open) {
    if (!entry)
        return false;
    if (open)
        loadChildren(entry);
    entry->changeFlag(GTreeEntry::kOpened, open);
    return true;
}

bool GTree::reloadChildren(GTreeEntry* entry) {
    if (!entry)
        return false;
    if (!entry->hasFlag(GTreeEntry::kMayHaveChildren))
        return true;
    bool expanded = entry->hasFlag(GTreeEntry::kExpanded);
    entry->dropChildren();
    if (expanded) {
        // Collapsing first makes the second call count as a change, which invalidates the row
        // count again. If no children come back, the entry stays collapsed.
        setExpanded(entry, false);
        setExpanded(entry, true);
        if (entry->hasFlag(GTreeEntry::kKeepSorted))
            entry->sortChildren(this);
    } else {
        loadChildren(entry);
    }
    return true;
}

bool GTree::setAllExpanded(bool expand) {
    GTreeIterator walk(this, GTreeIterator::kAll);
    while (GTreeEntry* entry = walk.next()) {
        if (!expand && entry == root)
            continue;
        setExpanded(entry, expand);
    }
    return true;
}

bool GTree::removeEntry(GTreeEntry* entry) {
    if (!entry || entry == root)
        return false;
    GTreeEntry* parent = entry->getParentEntry();
    if (!parent)
        return false;
    // removeObjects runs before the link is cut, so its refusal leaves the entry in place. On this
    // path kModified is not set here.
    if (informer && entry->getData() && parent->getData()) {
        CmLinkedList objects;
        objects.add(entry->getData());
        if (!informer->removeObjects(objects, parent->getData()))
            return false;
    } else {
        setModified();
    }
    return parent->removeChild(entry);
}

namespace {

// The entries of the container as entries of one entry parent, in order;
// none when they have different parents, one is the root or no entry.
bool siblingsOf(CmContainer& entries, std::vector<GTreeEntry*>& list, GTreeEntry*& parent) {
    parent = nullptr;
    CmIterator* iterator = entries.newIterator();
    bool ok = true;
    while (ok && !iterator->done()) {
        CmObject* object = iterator->next();
        if (!object || !object->isOfClass(GTreeEntry::kClassName, true)) {
            ok = false;
            break;
        }
        auto* entry = static_cast<GTreeEntry*>(object);
        GTreeEntry* up = entry->getParentEntry();
        if (!up || (parent && up != parent))
            ok = false;
        parent = up;
        list.push_back(entry);
    }
    delete iterator;
    return ok && parent;
}

}  // namespace

bool GTree::removeEntries(CmContainer& entries) {
    std::vector<GTreeEntry*> list;
    GTreeEntry* parent = nullptr;
    if (!siblingsOf(entries, list, parent))
        return false;
    if (informer && parent->getData()) {
        CmLinkedList objects;
        // Entries without data are not reported to the informer but are removed with the others.
        for (GTreeEntry* entry : list)
            if (entry->getData())
                objects.add(entry->getData());
        if (!informer->removeObjects(objects, parent->getData()))
            return false;
    } else {
        setModified();
    }
    for (GTreeEntry* entry : list) parent->removeChild(entry);
    return true;
}

bool GTree::removeEntryByData(CmObject* object) {
    GTreeEntry* entry = findEntryByData(object);
    return entry && removeEntry(entry);
}

bool GTree::removeEntryMatching(CmObject* object) {
    GTreeEntry* entry = findEntryMatching(object);
    return entry && removeEntry(entry);
}

// Has to run before a child is linked in, because loadChildren refuses an entry that has children.
// If three children were still unloaded, the moved entry would become the sole child and the three
// would not be loaded.
void GTree::loadBeforeMove(GTreeEntry* newParent) {
    if (newParent->hasFlag(GTreeEntry::kMayHaveChildren) && newParent->hasNoChildren() &&
        !newParent->hasFlag(GTreeEntry::kLoaded))
        loadChildren(newParent);
}

bool GTree::relink(GTreeEntry* entry, GTreeEntry* oldParent, GTreeEntry* newParent) {
    // Keeps the entry alive between the two lists: removeChild gives up the old list's reference
    // and addChild takes over this one.
    entry->addReference();
    if (!oldParent->removeChild(entry)) {
        entry->dropReference();
        return false;
    }
    // removeChild of a child no longer listed (a watching tree) releases
    // nothing: the reference taken above is then the caller's to keep.
    if (newParent->addChild(this, entry, -1)) {
        setModified();
        return true;
    }
    oldParent->addChild(this, entry, -1);
    return false;
}

namespace {

// A move that would change nothing (onto the entry's own parent) or tear the
// entry's subtree off the tree (onto the entry itself or into its subtree,
// a parent cycle).
bool refusedMove(GTreeEntry* entry, GTreeEntry* oldParent, GTreeEntry* newParent) {
    return newParent == oldParent || newParent == entry || entry->isDescendant(newParent, true);
}

}  // namespace

bool GTree::moveEntry(GTreeEntry* entry, GTreeEntry* newParent) {
    if (!entry || !newParent)
        return false;
    GTreeEntry* oldParent = entry->getParentEntry();
    if (!oldParent || refusedMove(entry, oldParent, newParent))
        return false;
    if (informer && entry->getData() && oldParent->getData() && newParent->getData()) {
        loadBeforeMove(newParent);
        CmLinkedList objects;
        objects.add(entry->getData());
        if (!informer->moveObjects(objects, oldParent->getData(), newParent->getData()))
            return false;
    }
    return relink(entry, oldParent, newParent);
}

bool GTree::moveEntries(CmContainer& entries, GTreeEntry* newParent) {
    std::vector<GTreeEntry*> list;
    GTreeEntry* oldParent = nullptr;
    if (!newParent || !siblingsOf(entries, list, oldParent))
        return false;
    // All entries are tested before the informer or a link is touched, so one refused entry stops
    // the whole move.
    for (GTreeEntry* entry : list)
        if (refusedMove(entry, oldParent, newParent))
            return false;
    if (informer && oldParent->getData() && newParent->getData()) {
        loadBeforeMove(newParent);
        CmLinkedList objects;
        for (GTreeEntry* entry : list)
            if (entry->getData())
                objects.add(entry->getData());
        if (!informer->moveObjects(objects, oldParent->getData(), newParent->getData()))
            return false;
    }
    // Three ways to finish: a tree with kWatchesData relinks nothing here, two loaded parents are
    // refreshed through the informer, and otherwise the entries are relinked one by one.
    if (hasFlag(kWatchesData)) {
        setModified();
    } else if (informer && oldParent->hasFlag(GTreeEntry::kLoaded) &&
               newParent->hasFlag(GTreeEntry::kLoaded)) {
        // A parent inside the other's subtree gets no refresh of its own. If newParent lies below
        // oldParent, only oldParent is refreshed; the parents differ, so at least one refresh
        // happens.
        if (!newParent->isDescendant(oldParent, true))
            informer->refreshObject(oldParent, false, true);
        if (!oldParent->isDescendant(newParent, true))
            informer->refreshObject(newParent, false, true);
    } else {
        for (GTreeEntry* entry : list) relink(entry, oldParent, newParent);
        setModified();
    }
    return true;
}

void GTree::discardChildren(GTreeEntry* entry) {
    if (!entry)
        return;
    entry->dropChildren();
    setModified();
}

// --- Permissions ------------------------------------------------------------------------

namespace {

// Entries without data stand for themselves, so canAccept gets either a data object or a
// GTreeEntry.
CmObject* dataOrEntry(GTreeEntry* entry) {
    return entry->getData() ? entry->getData() : entry;
}

}  // namespace

bool GTree::canDropObject(GTreeEntry* entry, CmObject* object) {
    if (!entry || !entry->hasFlag(GTreeEntry::kAcceptsDrop))
        return false;
    return !informer || informer->canAccept(object, dataOrEntry(entry));
}

bool GTree::canDropEntry(GTreeEntry* entry, GTreeEntry* target) {
    // An entry without a parent entry, such as the root, cannot be dropped elsewhere. A drop onto
    // the present parent passes here; canMoveEntry refuses it.
    if (!entry || !entry->getParentEntry() || !target || target == entry)
        return false;
    if (!entry->hasFlag(GTreeEntry::kMayDrag) || !target->hasFlag(GTreeEntry::kAcceptsDrop))
        return false;
    return !informer || informer->canAccept(dataOrEntry(entry), dataOrEntry(target));
}

bool GTree::canMoveEntry(GTreeEntry* entry, GTreeEntry* target) {
    if (!canDropEntry(entry, target) || entry->getParent() == target)
        return false;
    if (informer && (informer->getFlags() & GTreeInformer::kNoMoving))
        return false;
    return !entry->isDescendant(target, true);
}

bool GTree::canRemoveEntry(GTreeEntry* entry, bool recursing) {
    if (!entry || entry == root || !entry->hasFlag(GTreeEntry::kMayDrag))
        return false;
    if (!informer)
        return true;
    if (entry->getData() && !informer->canRemove(entry->getData(), recursing))
        return false;
    // Looks only at children already linked in and loads none. One entry that refuses, at any
    // depth, refuses the whole removal; without an informer the children are not examined.
    for (GTreeEntry* child = entry->getFirstChild(); child; child = child->getNextSibling())
        if (!canRemoveEntry(child, true))
            return false;
    return true;
}

bool GTree::getEntryPath(GTreeEntry* entry, String& text, char16 separator, GTreeEntry* stop) {
    text = String();
    if (!entry)
        return false;
    std::vector<GTreeEntry*> chain;
    // Collected from the entry upwards and read backwards below. For a chain A, B, C and the
    // separator '/', C gives A/B/C, and with A as the stop entry B/C; with C itself as the stop
    // the text is empty and the result true.
    for (GTreeEntry* up = entry; up && up != stop; up = up->getParentEntry()) chain.push_back(up);
    bool first = true;
    for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
        String title = getEntryTitle(*at);
        // Only data entries need a title. An unnamed root without data adds an empty first part,
        // so the path of an entry below it starts with the separator.
        if ((*at)->getData() && title.isEmpty())
            return false;
        if (!first)
            text.appendText16(&separator, 1);
        text.appendText16(title.chars16(), title.length());
        first = false;
    }
    return true;
}

}  // namespace Kestrovan
