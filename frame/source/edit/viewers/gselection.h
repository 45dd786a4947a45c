// GSelection: the objects selected in one viewer. A container that only
// points to its objects (it adds no references), can switch its change
// reports off while it is rebuilt, and tells its viewer after every change
// has been delivered. GSelectionList is the ordinary kind: a list of
// objects without duplicates, in the order they were added.
#pragma once

#include "containers/cmcontainer.h"
#include "containers/cmdlinkedlist.h"

namespace Kestrovan {

class GViewer;

class GSelection : public CmContainer {
    CMCLASS(GSelection, CmContainer)

public:
    enum Flags : uint32 { kNotify = 0x1, kDetached = 0x2 };
    // Kind 1: a list of objects; kind 2: a selection given by a rectangle,
    // whose objects the viewer finds.
    enum Kind : int32 { kListKind = 1, kRectKind = 2 };

    explicit GSelection(GViewer* viewer);

    GViewer* getViewer() const { return viewer; }
    uint32 getFlags() const { return flags; }

    bool removeAt(int32) override { return false; }

    virtual CmIterator* newSelectionIterator() const { return newIterator(); }
    virtual int32 getKind() const = 0;
    // Off: changes are not reported. On again (from off): one change is
    // reported at once.
    virtual void setNotify(bool on);
    virtual void markDetached() { flags |= kDetached; }
    virtual void selectionHook() {}

protected:
    GSelection(const GSelection& other);
    // Reports a change of the elements: deferred while notification is on.
    void reportChange();
    // Every delivered change reaches the viewer as objectUpdated (this, 1).
    void changeDelivered() override;

    GViewer* viewer;
    uint32 flags = kNotify;
};

class GSelectionList : public GSelection {
    CMCLASS(GSelectionList, GSelection)

public:
    explicit GSelectionList(GViewer* viewer);
    ~GSelectionList() override;
    static FObject* create();

    int32 getCount() const override { return list.getCount(); }
    int32 getSize() const override { return list.getCount(); }
    // Refuses (false) a pointer already listed; identity, not isEqual.
    bool add(CmObject* object) override;
    bool remove(CmObject* object) override;
    bool removeAtIterator(CmIterator* iterator) override;
    void removeAll() override;
    bool containsEqual(const CmObject* object) const override {
        return list.containsIdentical(object);
    }
    CmObject* at(int32 index) const override { return list.at(index); }
    CmIterator* newIterator() const override { return list.newIterator(); }
    int32 getKind() const override { return kListKind; }
    GSelectionList* clone() const override;

private:
    GSelectionList(const GSelectionList& other);
    CmDLinkedList list;
};

}  // namespace Kestrovan
