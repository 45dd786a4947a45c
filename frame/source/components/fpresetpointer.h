// Preset pointers: replaceable references to objects. A pointer holds its
// target and tells its client when the target changes or is replaced by
// another object. The one process-wide registry (FPresetPointerList::registry)
// holds every pointer whose target is set and watches each distinct target
// once, forwarding the target's changes to the clients of its pointers.
//
// FMultiPreset bundles several presets: either live sub-objects reached
// through pointers (its clients hear one deferred change for any number of
// sub-object changes), or a snapshot of copies.
#pragma once

#include "containers/cmlinkedlist.h"

namespace Kestrovan {

class FPresetPointer : public CmObject {
    CMCLASS(FPresetPointer, CmObject)

public:
    FPresetPointer();
    // The client is not held; the target gets one reference of the pointer.
    FPresetPointer(CmObject* target, CmObject* client);
    // Sets the target to null.
    ~FPresetPointer() override;
    FPresetPointer(const FPresetPointer&) = delete;
    FPresetPointer& operator=(const FPresetPointer&) = delete;

    CmObject* getTarget() const { return target; }
    CmObject* getClient() const { return client; }
    void setClient(CmObject* newClient) { client = newClient; }

    // Registers the pointer while a target is set (see the registry).
    void setTarget(CmObject* newTarget);
    // The client, then the target.
    void set(CmObject* newTarget, CmObject* newClient);
    // Recalls a preset: a multi preset target takes over the contents of the
    // new object; any other target is replaced in every pointer to it, whose
    // clients other than the excluded one hear of it.
    void replaceTarget(CmObject* newObject, CmObject* excludedClient);

    // The archive form of the target (tracked); whether the archive has no
    // error. restore makes a non-null object read the target.
    bool store(FArchive& archive);
    bool restore(FArchive& archive, const char* className);

    // "Preset": the target.
    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;
    // The same client, the same target with a reference of its own.
    FPresetPointer* clone() const override;

    static FObject* create();

private:
    friend class FPresetPointerList;

    CmObject* target;
    CmObject* client;
};

class FPresetPointerList : public CmLinkedList {
    CMCLASS(FPresetPointerList, CmLinkedList)

public:
    FPresetPointerList();
    ~FPresetPointerList() override;

    // The registry of the process, from static initialisation to exit.
    static FPresetPointerList& registry();

    // The registry is not counted.
    int32 addReference() override;
    int32 dropReference() override;

    // Watches the pointer's target unless another registered pointer refers
    // to it already.
    void attachIfFirst(FPresetPointer* pointer);
    // Stops watching the target when no other registered pointer refers to it.
    void detachIfLast(FPresetPointer* pointer);
    // Removes the pointer (and, when it was there, as detachIfLast).
    void removePointer(FPresetPointer* pointer);
    void addPointer(FPresetPointer* pointer);
    // Every registered pointer to old points to new (null: the pointer leaves
    // the registry); their clients other than the excluded one are told
    // objectUpdated (new, 1).
    void replace(CmObject* oldObject, CmObject* newObject, CmObject* excludedClient);
    // Whether a registered pointer other than the given one has the target.
    bool isTargeted(const CmObject* target, const FPresetPointer* except) const;
    // A new list (mode 0, one reference for the caller) of the clients of
    // pointers to the target, in registry order, leaving out null and the
    // excluded client.
    CmLinkedList* collectClients(const CmObject* target, const CmObject* excludedClient) const;

    // A target changed: the clients of its pointers hear it.
    void objectUpdated(CmObject* changed, int32 message) override;
    FPresetPointerList* clone() const override;

    static FObject* create();
};

class FMultiPreset : public CmObject {
    CMCLASS(FMultiPreset, CmObject)

public:
    // Not a copy, no elements.
    FMultiPreset();
    // A copy: a clone of each element (or of each pointer's target).
    FMultiPreset(const FMultiPreset& other);
    ~FMultiPreset() override;
    FMultiPreset& operator=(const FMultiPreset&) = delete;

    bool isCopy() const { return copy != 0; }
    CmLinkedList& getElements() { return elements; }
    // Objects reported changed and not yet delivered.
    CmLinkedList& getChangedObjects() { return changedObjects; }

    // A new pointer to the object with this multi preset as client; the
    // caller's reference to the object is dropped afterwards.
    void addPointer(CmObject* object);
    // The target of the element pointer at the index, or null.
    CmObject* getElementTarget(int32 index) const;
    // The object an element stands for: itself in a copy, else its target.
    CmObject* elementObject(CmObject* element) const;
    // Recalls another multi preset of as many elements into the live objects.
    void replaceContents(CmObject* other, CmObject* excludedClient);
    // Replaces the object of one element; the caller's reference to the new
    // object is dropped.
    void replaceElement(int32 index, CmObject* newObject);

    void objectUpdated(CmObject* changed, int32 message) override;
    void changeDelivered() override;
    bool isEqual(const CmObject* other) const override;
    // isCopy (bool), the count (int32), the element objects (tracked).
    bool save(FArchive& archive) override;
    bool load(FArchive& archive) override;
    // "IsCopy", then the element objects in "Objects".
    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;
    FMultiPreset* clone() const override;

    static FObject* create();

private:
    // Appends an object read from a stored form: owned in a copy, through
    // a pointer otherwise.
    void appendRead(CmObject* object);

    CmLinkedList elements;
    CmLinkedList changedObjects;
    int32 copy;
};

}  // namespace Kestrovan
