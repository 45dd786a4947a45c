// Object records: what stands for an object in an attribute tree that is
// about to be stored or has just been read. An FXmlInstance carries the
// object's persistent class name, its identity (a live object's address, or
// the number a file gave) and its state as an attribute tree; an
// FXmlReference stands for a further occurrence of the same object. A record
// read from a file turns into an object of its class, created by name, the
// first time someone asks for the object.
//
// FXmlObjectTable finds the records of one conversion, write or read by
// identity: a record and the object it was made from hash alike.
#pragma once

#include <utility>
#include <vector>

#include "containers/cmhashtable.h"
#include "containers/cmobject.h"
#include "containers/cmstring.h"

namespace Kestrovan {

class FAttributes;
class FXmlInstance;

class FXmlObject : public CmObject {
    FCLASS(FXmlObject, CmObject)

public:
    const MetaClass* getMetaClass() const override { return nullptr; }

    uint64 getID() const { return id; }
    // The identity a record made from the object takes.
    static uint64 identityOf(const void* object) {
        return static_cast<uint64>(reinterpret_cast<uintptr_t>(object));
    }

    // Equal IDs.
    // The name under which the object's class is stored: the persistent
    // name of its own class record, or its class name when it registers
    // none.
    static const char* storedClassName(const CmObject* object);
    // The value under the key of the tree as it is stored (a record is not
    // resolved), or null.
    static CmObject* storedValue(FAttributes& tree, const char* key);
    // A stored item as an object of the class (bases included), without a
    // reference added: a record resolved through resolveAs, any other item
    // when it is of the class; else null.
    static CmObject* asObjectOf(CmObject* item, const char* className);

    bool isEqual(const CmObject* other) const override;
    // The low 32 bits of this ID minus those of the other's.
    int32 compare(const CmObject* other) const override;
    // (ID >> 4) modulo size.
    uint32 hash(uint32 size) const override;

    // The object the record stands for (the record keeps its reference), or
    // null.
    CmObject* resolve() { return resolveAs(nullptr); }
    // The same when the object is of the class (bases included; null accepts
    // any). A record whose class the class registry shows to be of another
    // kind is not resolved: nothing is made, and a reader that expects its
    // class may still resolve it.
    virtual CmObject* resolveAs(const char* className) = 0;
    // The attribute tree the record still holds (no reference added), or
    // null.
    virtual FAttributes* getAttributes() = 0;
    // Whether the record's class name is the name.
    virtual bool hasClassName(const char* name) = 0;

protected:
    explicit FXmlObject(uint64 id) : id(id) {}

    uint64 id;
};

class FXmlInstance : public FXmlObject {
    FCLASS(FXmlInstance, FXmlObject)

public:
    // Takes over the caller's reference to the tree (which may be null).
    FXmlInstance(uint64 id, FAttributes* attributes, const char* className);
    ~FXmlInstance() override;

    // The first time: an object of the class created by name (a name that no
    // class has is read as a class ID) reads its state from the tree; the
    // tree is dropped after any attempt, so a record is resolved once and a
    // failure stays a failure. Only a registered class that may be a
    // CmObject of the class asked for is made.
    CmObject* resolveAs(const char* className) override;
    FAttributes* getAttributes() override { return attributes; }
    bool hasClassName(const char* name) override;

    const String& getInstanceClassName() const { return className; }
    // The object resolved so far, or null.
    CmObject* getObject() const { return object; }

    // The same ID and class name, sharing the object and the tree.
    FXmlInstance* clone() const override;

private:
    // Makes the object and reads its state, unless the class may not be of
    // the expected class.
    void make(const char* expected);

    CmObject* object;
    FAttributes* attributes;
    FString className;
};

class FXmlReference : public FXmlObject {
    FCLASS(FXmlReference, FXmlObject)

public:
    // Adds a reference to the instance (which may be null, to be set later).
    explicit FXmlReference(uint64 id, FXmlInstance* instance = nullptr);
    ~FXmlReference() override;

    FXmlInstance* getInstance() const { return instance; }
    // Holds the instance (a reference added) in place of the one it held.
    void setInstance(FXmlInstance* newInstance);

    // Each forwards to the instance; null or false without one.
    CmObject* resolveAs(const char* className) override;
    FAttributes* getAttributes() override;
    bool hasClassName(const char* name) override;

    // The same ID and instance.
    FXmlReference* clone() const override { return new FXmlReference(id, instance); }

private:
    FXmlInstance* instance;
};

// 50 buckets, holding no references. Records hash by their ID, every other
// object by its address shifted right by 4.
class FXmlObjectTable : public CmHashTable {
public:
    FXmlObjectTable();

    // The record whose ID is the identity, or null.
    FXmlObject* findRecord(uint64 id) const;

    static int32 hashObject(const CmObject* object, int32 size);
};

// What the readers of stored trees know of which instance holds which: an
// instance read inside another's state is held by it, and so is every
// instance a reference inside that state names. A reference that would close
// a ring of instances each holding the next (never released once tied) is
// refused. IDs stand for instances; two instances of one ID count as one,
// which can only refuse more.
class FXmlRecordTies {
public:
    void clear();
    // An instance's state begins and ends; instances read in it are tied to it.
    void openInstance(uint64 id);
    void closeInstance();
    // A reference is read now: its index in reading order.
    size_t addReference();
    // Whether the reference of that index, to the target, closes a ring;
    // when it does not, its tie is recorded.
    bool tieReference(size_t index, uint64 target);

private:
    bool closesRing(uint64 container, uint64 target) const;

    // The IDs of the instances whose state is being read, outermost first.
    std::vector<uint64> open;
    // Per reference read: the innermost instance around it (or none).
    std::vector<std::pair<bool, uint64>> referenceContainers;
    // Holder instance ID to held instance ID.
    std::vector<std::pair<uint64, uint64>> ties;
};

}  // namespace Kestrovan
