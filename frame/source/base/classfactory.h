// The class registry: a static MetaClass record per creatable class, made in
// the static initialisation of its source file, and the process-wide
// ClassFactory that finds the records by class name or class ID and creates
// objects through them.
#pragma once

#include "base/fobject.h"
#include "base/thashtable.h"

namespace Kestrovan {

class IStringResult;

struct MetaClass {
    // Makes a new instance (reference count 1, owned by the caller) and
    // answers the object itself, never one of its faces: every create
    // function answers an FObject that callers may treat as one. This holds
    // for records under an interface's ID too; a caller that wants the face
    // creates through ClassFactory::createInstance, which asks the object
    // for it.
    typedef FObject* (*CreateFunction)();

    // classID points to 16 bytes or is null (all zero). A record with a create
    // function or a parent registers itself in the class factory; one with
    // neither serves as a lookup key.
    MetaClass(const char* className, CreateFunction createFunction, const void* classID = nullptr,
              const MetaClass* parent = nullptr, int16 version = 0);
    // An alias of an existing record: the same create function under another
    // name, which becomes the existing record's persistent name too. It has
    // no class ID; its parent is the existing record, so that the alias
    // answers for the class it makes. It registers itself when it can create.
    MetaClass(MetaClass& existing, const char* alias);

    MetaClass(const MetaClass&) = delete;
    MetaClass& operator=(const MetaClass&) = delete;

    // True for the name of this record or of one up the parent chain.
    bool isDerivedFrom(const char* name) const;

    // What the records tell, before an object is made, of whether objects of
    // this record's class are of the named class.
    enum Derivation { kDerived, kNotDerived, kUnknown };
    // kDerived when the name is up the parent chain. kNotDerived when it is
    // not, the chain reaches root (the base record every class of the family
    // derives from) and the name is a registered record: a class derived
    // from that one names it as parent. kUnknown otherwise (a chain that ends
    // before root, or a class that has no record of its own): only an object
    // made can tell.
    Derivation derivation(const char* name, const MetaClass* root) const;

    const char* className;
    // The name under which objects of the class are written into attribute
    // trees.
    const char* persistentName;
    FUID classID;
    CreateFunction createFunction;
    const MetaClass* parent;
    int16 version;

private:
    void registerSelf();
};

namespace MetaClasses {

// The elements of the factory's two tables: one record each. A null record
// equals nothing, not even another null.
struct SorterByName {
    const MetaClass* metaClass = nullptr;
    bool operator==(const SorterByName& other) const;
    // 0 for a null or empty name; else h = (h * 64 + c) mod size over the
    // name's bytes read as signed, in unsigned 32-bit arithmetic.
    static int32 hash(const SorterByName& element, int32 size);
};

struct SorterByCID {
    const MetaClass* metaClass = nullptr;
    bool operator==(const SorterByCID& other) const;
    // The sum of the ID's four big-endian words, mod size.
    static int32 hash(const SorterByCID& element, int32 size);
};

}  // namespace MetaClasses

class ClassFactory : public FObject {
    FCLASS(ClassFactory, FObject)

public:
    ClassFactory();
    ~ClassFactory() override;

    // The process's factory. When there is none, create makes one (unless the
    // process is terminating) and registers it as a singleton; otherwise null.
    static ClassFactory* instance(bool create = true);

    // Appends the record to the name table when it has a name and to the ID
    // table when its ID is not all zero; no duplicate check.
    void registerClass(const MetaClass* metaClass);
    // Removes the first entry of an equal name and the first of an equal ID.
    void unregisterClass(const MetaClass* metaClass);

    // The record registered first under the name or the ID, or null.
    const MetaClass* findByName(const char* className) const;
    const MetaClass* findByCID(const void* classID) const;

    // By name; a name that is no registered class is read as the 32 hex
    // digits of a class ID. Null when neither finds a record.
    const MetaClass* findByIdentifier(const char* className) const;

    // A new instance, or null for an unknown class or one without a create
    // function.
    FObject* createByCID(const void* classID) const;
    // By name; a name that is no registered class is read as the 32 hex digits
    // of a class ID.
    FObject* createByName(const char* className) const;

    // A new instance of the class under the ID, as the face with the
    // interface ID: the object's getInterface answers the face, which holds
    // the caller's one reference, and kResultOk. Otherwise null in *face and
    // kResultFalse for an unknown class or one without a create function,
    // kNoInterface for an object without that face (which is freed again),
    // or kInvalidArgument for no place to put the face.
    int32 createInstance(const void* classID, const FUID& interfaceID, void** face) const;
    // The same for interface I; null when there is none.
    template <class I>
    I* createInstance(const void* classID) const {
        void* face = nullptr;
        return createInstance(classID, I::iid, &face) == kResultOk ? static_cast<I*>(face)
                                                                   : nullptr;
    }

    // Hands the object's class name (its persistent name with the persistent
    // flag), or the hex text of its IPersistent class ID, to the receiver.
    // False when the object has neither.
    bool getClassIdentifier(FUnknown* object, IStringResult* result, bool persistent) const;

private:
    THashTable<MetaClasses::SorterByName> byName;
    THashTable<MetaClasses::SorterByCID> byCID;
};

}  // namespace Kestrovan
