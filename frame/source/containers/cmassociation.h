// CmAssociation: a key object paired with a value object. Its equality, order
// and hash are those of its key, so that every container that finds elements
// by equality, order or hash finds associations by key; the dictionaries keep
// their entries in it.
#pragma once

#include <typeinfo>

#include "containers/cmobject.h"

namespace Kestrovan {

class CmAssociation : public CmObject {
    CMCLASS(CmAssociation, CmObject)

public:
    // Both pointers are stored as they come; either may be null. The
    // association never adds or drops a reference on them: whoever owns the
    // pair (a dictionary under its ownership mode, or the caller) releases
    // them.
    explicit CmAssociation(CmObject* key = nullptr, CmObject* value = nullptr);
    // Key and value are clones of the other's (null stays null).
    CmAssociation(const CmAssociation& other);
    ~CmAssociation() override;

    // Key and value become clones of the other's; those held before are
    // neither released nor deleted.
    CmAssociation& operator=(const CmAssociation& other);

    CmObject* getKey() const { return key; }
    CmObject* getValue() const { return value; }
    // Plain stores: no reference is added or dropped.
    void setKey(CmObject* newKey) { key = newKey; }
    void setValue(CmObject* newValue) { value = newValue; }

    // Another association whose key this key's isEqual accepts; false for a
    // null object, an object of another class, or when this key is null.
    bool isEqual(const CmObject* other) const override;
    // This key's compare with the other's key; -1 in the three cases where
    // isEqual is false before asking the key.
    int32 compare(const CmObject* other) const override;
    // The key's hash; without a key, the address hash of the association.
    uint32 hash(uint32 size) const override;

    // Key, then value, as object records with tracking; both are always
    // attempted. Loading takes over the references the archive hands out and
    // succeeds when both came back non-null; otherwise it releases what it
    // read and leaves both null.
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    // The key under "Key", the value under "Obj"; a null one writes nothing.
    // Loading takes over the references the tree hands out; a missing entry
    // gives null. Both always succeed.
    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;

    // The object as an association (of this class or one derived from it),
    // or null; the exact class, the usual case, is told without a cast.
    static CmAssociation* from(CmObject* object) {
        if (object && typeid(*object) == typeid(CmAssociation))
            return static_cast<CmAssociation*>(object);
        return dynamic_cast<CmAssociation*>(object);
    }
    // element->isEqual (probe), asking the element's key directly when the
    // element is exactly an association.
    static bool equalsProbe(const CmObject* element, const CmAssociation& probe) {
        if (typeid(*element) != typeid(CmAssociation))
            return element->isEqual(&probe);
        const CmObject* key = static_cast<const CmAssociation*>(element)->key;
        return key && key->isEqual(probe.key);
    }

    // Drops the reference a dictionary holds on its element: an association
    // of exactly this class that no one else holds goes at once, without an
    // atomic decrement; anything else through its dropReference.
    static void release(CmObject* element) {
        if (typeid(*element) == typeid(CmAssociation)) {
            auto* association = static_cast<CmAssociation*>(element);
            if (__atomic_load_n(&association->refCount, __ATOMIC_ACQUIRE) == 1) {
                association->refCount = -1000;
                delete association;
                return;
            }
        }
        element->dropReference();
    }

    CmAssociation* clone() const override;
    // A new association with null key and value.
    static FObject* create();

    // Gives up the references that a key and value read from an archive or
    // an attribute tree came with, and clears both. For an association that
    // its dictionary refused while loading.
    void dropContents();
    // A dictionary that takes a read association takes over the references
    // of its key and value (see read below).
    void handContentsOver() { read = false; }

private:
    static CmObject* cloneOf(const CmObject* object);

    CmObject* key;
    CmObject* value;
    // Set by a load: the association holds the references its key and value
    // came with, and drops them when it goes, until a dictionary takes it or
    // dropContents gives them up.
    bool read = false;
};

}  // namespace Kestrovan
