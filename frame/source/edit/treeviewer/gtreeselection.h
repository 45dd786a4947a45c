// GTreeSelection: the selection of a tree viewer. It keeps the selected
// entries in the order they were added (the first is the anchor of range
// and sibling selections, the last the end that Shift and the arrow keys
// move), but whoever iterates it as a container of objects sees what the
// entries stand for: the data objects as the informer maps them, or the
// entries themselves where they have none. newSelectionIterator gives the
// entries.
//
// GTreeSelectionIterator: that view of the entries.
#pragma once

#include "containers/cmdlinkedlist.h"
#include "edit/trees/gtreeentry.h"
#include "edit/viewers/gselection.h"

namespace Kestrovan {

class GTreeSelection : public GSelection {
    CMCLASS(GTreeSelection, GSelection)

public:
    explicit GTreeSelection(GViewer* viewer);
    ~GTreeSelection() override;
    static FObject* create();

    int32 getCount() const override { return count; }
    int32 getSize() const override { return count; }
    // While notifying, an object already held (itself or as an entry's data
    // object) is refused; without notification nothing is tested, so bulk
    // changes must avoid duplicates themselves.
    bool add(CmObject* object) override;
    // That very pointer.
    bool remove(CmObject* object) override;
    bool removeAtIterator(CmIterator* iterator) override;
    void removeAll() override;
    // The object itself, or an entry whose data object it is.
    bool containsEqual(const CmObject* object) const override;
    CmIterator* newIterator() const override;
    CmIterator* newSelectionIterator() const override { return entries.newIterator(); }
    int32 getKind() const override { return kListKind; }
    GTreeSelection* clone() const override;

    const CmDLinkedList& getEntries() const { return entries; }
    GTreeEntry* getFirstEntry() const;
    GTreeEntry* getLastEntry() const;
    // The entry is held itself (not through its data object).
    bool holdsEntry(const GTreeEntry* entry) const { return entries.containsIdentical(entry); }

private:
    GTreeSelection(const GTreeSelection& other);

    CmDLinkedList entries;
    int32 count = 0;
};

class GTreeSelectionIterator : public CmIterator {
public:
    explicit GTreeSelectionIterator(const GTreeSelection* selection);
    ~GTreeSelectionIterator() override;
    GTreeSelectionIterator(const GTreeSelectionIterator&) = delete;
    GTreeSelectionIterator& operator=(const GTreeSelectionIterator&) = delete;

    bool done() const override { return inner->done(); }
    CmObject* next() override;
    CmObject* previous() override;
    // The entry's data object as the informer maps it, the data object when
    // the informer maps it to none, or the entry without data object.
    CmObject* current() const override;
    void first() override { inner->first(); }
    void last() override { inner->last(); }

private:
    const GTreeSelection* selection;
    CmIterator* inner;
};

}  // namespace Kestrovan
