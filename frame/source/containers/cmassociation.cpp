/*
 * Pairs a key with a value and answers equality, order and hash through the key alone. Normally
 * the pair holds plain pointers and its end leaves them untouched. After a load the read flag
 * marks their references as its own, and the destructor or dropContents gives them up unless
 * handContentsOver has cleared the flag first.
 */
#include "containers/cmassociation.h"

#include <typeinfo>

#include "containers/farchive.h"
#include "containers/fattributes.h"

namespace Kestrovan {

namespace {

// Saving and loading share these names; changing one makes entries stored under the old name come
// back as null.
const char* const kKeyKey = "Key";
const char* const kValueKey = "Obj";

}  // namespace

MetaClass CmAssociation::metaClass("CmAssociation", &CmAssociation::create, nullptr,
                                   &CmObject::metaClass);

CmAssociation::CmAssociation(CmObject* key, CmObject* value) : key(key), value(value) {}

CmAssociation::CmAssociation(const CmAssociation& other)
    : CmObject(), key(cloneOf(other.key)), value(cloneOf(other.value)) {}

CmAssociation::~CmAssociation() {
    // Pointers given to the constructor or the setters of a pair that was never loaded are left
    // alone here.
    if (read)
        dropContents();
}

CmAssociation& CmAssociation::operator=(const CmAssociation& other) {
    if (&other != this) {
        key = cloneOf(other.key);
        value = cloneOf(other.value);
    }
    return *this;
}

CmObject* CmAssociation::cloneOf(const CmObject* object) {
    return object ? object->clone() : nullptr;
}

CmAssociation* CmAssociation::clone() const {
    return new CmAssociation(*this);
}

FObject* CmAssociation::create() {
    return new CmAssociation;
}

// An association or an object of a class derived from it; the exact class,
// the usual case in a dictionary, is told without comparing class names.
static bool isAssociation(const CmObject* object) {
    // Both tests establish the type that isEqual and compare rely on for their static_cast.
    return typeid(*object) == typeid(CmAssociation) ||
           object->isOfClass(CmAssociation::kClassName, true);
}

bool CmAssociation::isEqual(const CmObject* other) const {
    if (!other || !key || !isAssociation(other))
        return false;
    return key->isEqual(static_cast<const CmAssociation*>(other)->key);
}

int32 CmAssociation::compare(const CmObject* other) const {
    if (!other || !key || !isAssociation(other))
        return -1;
    return key->compare(static_cast<const CmAssociation*>(other)->key);
}

uint32 CmAssociation::hash(uint32 size) const {
    return key ? key->hash(size) : CmObject::hash(size);
}

bool CmAssociation::save(FArchive& archive) {
    // Stored in separate variables because a direct && would skip the value after a failed key.
    // load must read in this same order.
    bool keyStored = archive.storeObject(key, true);
    bool valueStored = archive.storeObject(value, true);
    return keyStored && valueStored;
}

bool CmAssociation::load(FArchive& archive) {
    key = archive.loadObject(CmObject::kClassName, true);
    value = archive.loadObject(CmObject::kClassName, true);
    // Set before the check, so that from here on whatever was read counts as held by the pair.
    read = true;
    if (key && value)
        return true;
    // The association is not kept: what it read goes with it.
    dropContents();
    return false;
}

bool CmAssociation::saveAttributes(FAttributes& attributes) {
    attributes.setOptionalObject(kKeyKey, key, FAttributes::kBorrow);
    attributes.setOptionalObject(kValueKey, value, FAttributes::kBorrow);
    return true;
}

bool CmAssociation::loadAttributes(FAttributes& attributes) {
    key = attributes.getObject(kKeyKey);
    value = attributes.getObject(kValueKey);
    // Unlike load, a null key or value is accepted here; dropContents later skips it.
    read = true;
    return true;
}

void CmAssociation::dropContents() {
    if (key)
        key->dropReference();
    if (value)
        value->dropReference();
    // Clearing the pointers and the flag makes a second call, or the destructor afterwards, drop
    // nothing twice.
    key = value = nullptr;
    read = false;
}

}  // namespace Kestrovan
