// GTreeEntry: one node of a GTree. An entry either stands for a data object of
// the application (its title, icon and children then come from the tree's
// informer) or is a plain named node. Entries are their own list nodes: each
// is an element of its parent's intrusive child list, which owns it.
//
// GTreeFilter: the test that GTree::collectEntries hands every entry to.
#pragma once

#include "base/fstring.h"
#include "containers/cmidlinkedlist.h"
#include "containers/cmstring.h"

namespace Kestrovan {

class GTree;

class GTreeEntry : public CmIDLink {
    CMCLASS(GTreeEntry, CmIDLink)

public:
    // The entry flags.
    enum Flags : uint16 {
        kOwnsData = 0x1,      // releases the data object when destroyed
        kKeepSorted = 0x2,    // the children stay sorted
        kOpened = 0x8,        // transient: shown opened
        kExpanded = 0x10,     // shows its children
        kMayDrag = 0x20,      // may be dragged, moved and removed
        kAcceptsDrop = 0x40,  // accepts dropped objects and moved entries
        kLoaded = 0x100,      // the children came from the informer
        kMayHaveChildren = 0x200,
        kWatchesData = 0x400,  // a dependent of its data object
        kStoreLoaded = 0x800,  // stores its children even when loaded
        kMovedByRefresh = 0x1000,
        kReloading = 0x2000,
        kNewEntryFlags = kMayHaveChildren | kAcceptsDrop | kMayDrag
    };

    // An empty entry as storage reads it: flags 0x260, row count -1.
    GTreeEntry();
    // A new entry of the tree with that name and data object. Without a
    // parent the tree is the parent (the root). The tree's flags decide
    // whether the entry owns, shares or watches the data object.
    GTreeEntry(GTree* tree, const char16* name, GTreeEntry* parent, CmObject* data);
    // A copy with its own references: the same data object (one more
    // reference when it owns it), the same child list (one more reference),
    // parent, name and flags; ID 0, row count -1, sort key 0, unlinked.
    GTreeEntry(const GTreeEntry& other);
    ~GTreeEntry() override;

    GTreeEntry* clone() const override;
    static FObject* create();

    // --- Fields ------------------------------------------------------------------
    int32 getID() const { return id; }
    void setID(int32 newID) { id = newID; }
    CmObject* getData() const { return data; }
    // The name when there is no data object, else null.
    const char16* getOwnName() const;
    // The name as stored (whatever the data object).
    const FString& getName() const { return name; }
    // False, and unchanged, when the entry has a data object.
    bool setName(const char16* text);
    CmObject* getParent() const { return parent; }
    void setParent(CmObject* newParent) { parent = newParent; }
    // The parent when it is an entry; null for the root.
    GTreeEntry* getParentEntry() const;
    uint16 getFlags() const { return flags; }
    bool hasFlag(uint16 flag) const { return (flags & flag) != 0; }
    void setFlags(uint16 newFlags) { flags = newFlags; }
    void changeFlag(uint16 flag, bool on);
    int16 getRowCount() const { return rowCount; }
    void setRowCount(int16 count) { rowCount = count; }
    int16 getSortKey() const { return sortKey; }
    void setSortKey(int16 key) { sortKey = key; }
    // |key| - 1; -1 without a key.
    int32 getSortColumn() const;
    CmIDLinkedList* getChildren() const { return children; }

    // --- Children ------------------------------------------------------------------
    GTreeEntry* getFirstChild() const;
    GTreeEntry* getLastChild() const;
    // Null without children or out of range.
    GTreeEntry* getChildAt(int32 index) const;
    bool hasNoChildren() const;
    // At least one child, or flag 0x200.
    bool mayHaveChildren() const;
    GTreeEntry* getNextSibling() const { return static_cast<GTreeEntry*>(getNext()); }
    GTreeEntry* getPreviousSibling() const { return static_cast<GTreeEntry*>(getPrevious()); }

    // --- Queries ------------------------------------------------------------------
    // The tree at the end of the parent links; null for an entry in none.
    GTree* getTree() const;
    // The number of entry ancestors (0 for the root).
    int32 getDepth() const;
    // The candidate is a child (deep: any descendant).
    bool isDescendant(const GTreeEntry* candidate, bool deep) const;
    // The direct child whose data object is that very object.
    GTreeEntry* findChildByData(const CmObject* object) const;
    // A child's (deep: any descendant's) data object isEqual the object.
    bool containsData(const CmObject* object, bool deep) const;
    int32 countDescendants(bool deep) const;
    // Children (deep: descendants) with flag 0x200.
    int32 countChildFolders(bool deep) const;
    // Children (deep: descendants) that have a data object.
    int32 countDataChildren(bool deep) const;
    // Row count -1 on this entry and every entry ancestor.
    void invalidateRowCount();

    // --- Structure ------------------------------------------------------------------
    // Links an existing entry in (index < 0: sorted when this entry keeps its
    // children sorted, else at the end; else before that position) and
    // becomes its parent. The list takes over the caller's reference on
    // success. Does not mark the tree modified.
    bool addChild(GTree* tree, GTreeEntry* child, int32 index);
    // A new entry with the next ID of the tree; null when it cannot be
    // linked in.
    GTreeEntry* addNewChild(GTree* tree, const char16* name, CmObject* object, int32 index);
    // Unlinks (and so releases) the child; see the tree's removeEntry.
    bool removeChild(GTreeEntry* child);
    // Forgets the children without marking the tree modified.
    void dropChildren();

    // --- Order ------------------------------------------------------------------
    bool insertSorted(GTree* tree, GTreeEntry* child);
    void resortChild(GTree* tree, GTreeEntry* child);
    void sortChildren(GTree* tree);
    void reverseChildren();

    // --- CmObject ------------------------------------------------------------------
    bool isEqual(const CmObject* other) const override;
    void objectUpdated(CmObject* changed, int32 message) override;
    bool save(FArchive& archive) override;
    bool load(FArchive& archive) override;
    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;

    // The stored class version.
    static constexpr int16 kVersion = 3;

private:
    // Links the child in as addChild does, without touching the parent
    // field or the row counts.
    bool linkChild(GTree* tree, GTreeEntry* child, int32 index);
    void makeChildList();
    // Attaches to, or detaches from, the data object per flag 0x400.
    void watchData();
    void unwatchData();
    // Whether the children are written: 0x800, or not loaded.
    bool storesChildren() const;
    // The flags of a read entry: not opened; not loaded and collapsed when
    // its loaded children were not stored.
    void readStateFlags();

    int32 id = 0;
    CmObject* data = nullptr;
    CmIDLinkedList* children = nullptr;
    CmObject* parent = nullptr;
    FString name;
    int16 rowCount = -1;
    uint16 flags = kNewEntryFlags;
    int16 sortKey = 0;
};

class GTreeFilter {
public:
    virtual ~GTreeFilter() = default;
    virtual bool accept(GTreeEntry* entry) = 0;
};

}  // namespace Kestrovan
