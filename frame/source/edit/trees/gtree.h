// GTree: the model behind the tree viewers, a rooted tree of GTreeEntry
// nodes. The tree offers the structural operations (insert, remove, move,
// sort, expand) and the queries and permission tests built on them; what the
// data objects are is known only to the tree's informer (GTreeInformer),
// which loads the children of data entries lazily. The tree keeps per entry
// the display state that the viewers share (expanded, opened, row counts,
// sort order).
//
// GContainerTree is a GTree registered under its own class name.
#pragma once

#include "containers/cmobject.h"
#include "edit/trees/gtreeentry.h"

namespace Kestrovan {

class CmContainer;
class GTreeInformer;

class GTree : public CmObject {
    CMCLASS(GTree, CmObject)

public:
    // The tree flags.
    enum Flags : uint32 {
        kAdoptsData = 0x1,  // new entries take over the caller's reference
        kSharesData = 0x2,  // new entries add a reference
        kSorted = 0x4,
        kWatchesData = 0x8,
        kStoresLoaded = 0x10,
        kModified = 0x100
    };
    // The change message the tree signals after an edit.
    static constexpr int32 kChanged = 1;
    static constexpr int16 kVersion = 2;

    GTree();
    GTree(const char16* rootName, CmObject* rootData, uint32 flags);
    // A copy with its own references: it shares the root (one more
    // reference) and keeps no informer.
    GTree(const GTree& other);
    ~GTree() override;

    GTree* clone() const override;
    static FObject* create();

    uint32 getFlags() const { return flags; }
    void setFlags(uint32 newFlags) { flags = newFlags; }
    bool hasFlag(uint32 flag) const { return (flags & flag) != 0; }
    bool isModified() const { return hasFlag(kModified); }
    void setModified() { flags |= kModified; }
    int32 getIDCounter() const { return idCounter; }
    // The next ID: the counter incremented first.
    int32 nextID() { return ++idCounter; }
    GTreeEntry* getRoot() const { return root; }
    GTreeInformer* getInformer() const { return informer; }
    // No reference is held.
    void setInformer(GTreeInformer* newInformer) { informer = newInformer; }

    // Releases the old root; a new unnamed root for the object; ID counter 0.
    void setRoot(CmObject* data);
    // Takes over the other's root, flags and ID counter; the other keeps no
    // root. Expands the root and signals a deferred change.
    void takeOver(GTree& other);

    // The informer's title for a data entry (none without informer), else the
    // entry's own name. The text stays valid while the entry and its data
    // object are unchanged and until the next call.
    String getEntryTitle(GTreeEntry* entry);

    // --- Structure ------------------------------------------------------------------
    GTreeEntry* insertEntry(GTreeEntry* parent, const char16* name, int32 index);
    GTreeEntry* addEntry(GTreeEntry* parent, CmObject* data, const char16* name, int32 index);
    // Checks the informer's mayHaveChildren for the child, then links it in.
    bool addChildEntry(GTreeEntry* parent, GTreeEntry* child, int32 index);
    // Pasted or dropped objects: a new child for each object that the
    // informer accepts.
    bool insertObjects(GTreeEntry* parent, CmContainer& objects);
    virtual bool hasChildren(GTreeEntry* entry, bool foldersOnly);
    bool loadChildren(GTreeEntry* entry);
    bool setExpanded(GTreeEntry* entry, bool expand);
    bool setOpened(GTreeEntry* entry, bool open);
    bool reloadChildren(GTreeEntry* entry);
    bool setAllExpanded(bool expand);
    bool removeEntry(GTreeEntry* entry);
    // Entries of one entry parent; CmContainer of GTreeEntry.
    bool removeEntries(CmContainer& entries);
    bool removeEntryByData(CmObject* object);
    bool removeEntryMatching(CmObject* object);
    // A move onto the entry's own parent, onto the entry itself or into its
    // subtree changes nothing and answers false.
    bool moveEntry(GTreeEntry* entry, GTreeEntry* newParent);
    bool moveEntries(CmContainer& entries, GTreeEntry* newParent);
    void discardChildren(GTreeEntry* entry);

    // --- Order ------------------------------------------------------------------
    int32 compareEntries(GTreeEntry* a, GTreeEntry* b);
    void applyRootSortKey();

    // --- Permissions ------------------------------------------------------------------
    bool canDropObject(GTreeEntry* entry, CmObject* object);
    bool canDropEntry(GTreeEntry* entry, GTreeEntry* target);
    bool canMoveEntry(GTreeEntry* entry, GTreeEntry* target);
    bool canRemoveEntry(GTreeEntry* entry, bool recursing);

    // The titles from the root side down to the entry (below the stop entry,
    // or from the root), joined by the separator. False, with the text built
    // so far, when a data entry has no title.
    bool getEntryPath(GTreeEntry* entry, String& text, char16 separator, GTreeEntry* stop);

    // --- Walks ------------------------------------------------------------------
    GTreeEntry* findEntryByData(const CmObject* object);
    GTreeEntry* findEntryMatching(const CmObject* object);
    GTreeEntry* findParentEntryMatching(const CmObject* object);
    GTreeEntry* findEntryByID(int32 id);
    int32 indexOfEntry(const GTreeEntry* entry, uint32 walkFlags);
    int32 indexOfData(const CmObject* object, uint32 walkFlags);
    GTreeEntry* entryAt(int32 index, uint32 walkFlags);
    CmObject* dataAt(int32 index, uint32 walkFlags);
    int32 countEntries(uint32 walkFlags);
    bool containsEqualData(const CmObject* object);
    // Adds every entry the filter accepts to the container.
    bool collectEntries(GTreeFilter& filter, CmContainer& container);
    void loadAllChildren();
    void discardAllLoaded();
    void invalidateRowCounts();
    void assignMissingIDs();
    void recomputeIDCounter();
    GTreeEntry* findEntryByPath(const char16* path, char16 separator, GTreeEntry* start,
                                bool noLoad);

    // --- Persistence ------------------------------------------------------------------
    bool save(FArchive& archive) override;
    bool load(FArchive& archive) override;
    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;

private:
    // The link change of a move, once it is allowed: out of the old parent,
    // into the new one (sorted or at the end); back into the old parent
    // when the new one does not take it. True when moved.
    bool relink(GTreeEntry* entry, GTreeEntry* oldParent, GTreeEntry* newParent);
    // Loads the new parent's children when it may have some and has none.
    void loadBeforeMove(GTreeEntry* newParent);
    void releaseRoot();

    uint32 flags = 0;
    int32 idCounter = 0;
    GTreeEntry* root = nullptr;
    GTreeInformer* informer = nullptr;
};

class GContainerTree : public GTree {
    CMCLASS(GContainerTree, GTree)

public:
    GContainerTree() = default;
    GContainerTree(const char16* rootName, CmObject* rootData, uint32 flags)
        : GTree(rootName, rootData, flags) {}
    GContainerTree(const GContainerTree& other) = default;

    GContainerTree* clone() const override { return new GContainerTree(*this); }
    static FObject* create();
};

}  // namespace Kestrovan
