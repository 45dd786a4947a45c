/*
 * Turns stored records back into live objects on demand and tracks which record holds which. A
 * reference record forwards to its instance record, which makes the object by class name, loads it
 * from the attribute tree and then gives the tree up. A lookup needs only an ID, since equality
 * and hashing ignore the kind of record. Ties follow reading order: instances open and close
 * around their state, a reference gets an index when it is read, and that index is later tied to
 * its target.
 */
#include "containers/fxmlobject.h"

#include <cstring>

#include "base/classfactory.h"
#include "containers/fattributes.h"
#include "containers/fattributevalue.h"

namespace Kestrovan {

// --- FXmlObject ----------------------------------------------------------------

bool FXmlObject::isEqual(const CmObject* other) const {
    return other && other->isOfClass(kClassName, true) &&
           static_cast<const FXmlObject*>(other)->id == id;
}

int32 FXmlObject::compare(const CmObject* other) const {
    if (!other || !other->isOfClass(kClassName, true))
        return CmObject::compare(other);
    // Subtracted unsigned, because a signed difference could overflow. IDs 5 and 7 wrap to
    // 0xFFFFFFFE, which the cast turns into -2.
    uint32 difference =
        static_cast<uint32>(id) - static_cast<uint32>(static_cast<const FXmlObject*>(other)->id);
    return static_cast<int32>(difference);
}

// Must give the same bucket as hashObject gives the live object at that address. With 50 buckets,
// ID 0x1230 becomes 0x123, which is 291, and lands in bucket 41.
uint32 FXmlObject::hash(uint32 size) const {
    return size == 0 ? 0 : static_cast<uint32>((id >> 4) % size);
}

// --- FXmlInstance --------------------------------------------------------------

FXmlInstance::FXmlInstance(uint64 id, FAttributes* attributes, const char* className)
    : FXmlObject(id), object(nullptr), attributes(attributes), className(className) {}

FXmlInstance::~FXmlInstance() {
    if (attributes)
        attributes->dropReference();
    if (object)
        object->dropReference();
}

CmObject* FXmlInstance::resolveAs(const char* expected) {
    if (!object && attributes && className.length() > 0)
        make(expected);
    // An object of another class stays in the record and only this caller gets null, so a later
    // call with a fitting class still receives it.
    return object && (!expected || object->isOfClass(expected, true)) ? object : nullptr;
}

void FXmlInstance::make(const char* expected) {
    ClassFactory* factory = ClassFactory::instance();
    const MetaClass* record = factory ? factory->findByIdentifier(className.chars8()) : nullptr;
    // A class the records show to be of another kind is not made, and the
    // record stays for a reader that expects it; one they cannot place is
    // made and tested.
    if (record && record->createFunction &&
        record->derivation(expected ? expected : CmObject::kClassName, &CmObject::metaClass) ==
            MetaClass::kNotDerived)
        return;
    // A name without a record or create function makes nothing, yet the tree is still dropped
    // below, so later calls return null too.
    FObject* made = record && record->createFunction ? record->createFunction() : nullptr;
    if (made) {
        // The reference gained here is dropped at once. The one from creation remains, and the
        // object field takes it over.
        FObject* behind = FObject::unknownToObject(made);
        if (behind)
            behind->dropReference();
        if (behind && behind->isOfClass(CmObject::kClassName, true)) {
            // Set before the state is read, so that a reference to this very
            // record met while reading resolves to the object instead of
            // starting over.
            object = static_cast<CmObject*>(behind);
            if (!object->loadAttributes(*attributes)) {
                object->dropReference();
                object = nullptr;
            }
        } else {
            made->dropReference();
        }
    }
    if (attributes) {
        FAttributes* tree = attributes;
        // The field is cleared first, so the record no longer offers the tree while it is being
        // released.
        attributes = nullptr;
        tree->dropReference();
    }
}

bool FXmlInstance::hasClassName(const char* name) {
    return name && className.compareFrom(0, ConstString(name)) == 0;
}

FXmlInstance* FXmlInstance::clone() const {
    // The constructor takes over a reference to the tree, so the copy needs one of its own. A copy
    // taken before resolving makes its own object later.
    if (attributes)
        attributes->addReference();
    auto* copy = new FXmlInstance(id, attributes, className.chars8());
    if (object) {
        object->addReference();
        copy->object = object;
    }
    return copy;
}

// --- FXmlReference -------------------------------------------------------------

FXmlReference::FXmlReference(uint64 id, FXmlInstance* instance)
    : FXmlObject(id), instance(instance) {
    if (instance)
        instance->addReference();
}

FXmlReference::~FXmlReference() {
    if (instance)
        instance->dropReference();
}

void FXmlReference::setInstance(FXmlInstance* newInstance) {
    // Added before the old one is dropped, so setting the instance already held cannot destroy it
    // in between.
    if (newInstance)
        newInstance->addReference();
    if (instance)
        instance->dropReference();
    instance = newInstance;
}

CmObject* FXmlReference::resolveAs(const char* className) {
    return instance ? instance->resolveAs(className) : nullptr;
}

FAttributes* FXmlReference::getAttributes() {
    return instance ? instance->getAttributes() : nullptr;
}

bool FXmlReference::hasClassName(const char* name) {
    return instance && instance->hasClassName(name);
}

CmObject* FXmlObject::storedValue(FAttributes& tree, const char* key) {
    CmArray* entries = tree.getEntries();
    for (int32 i = 0; key && entries && i < entries->getCount(); i++) {
        CmObject* entry = entries->at(i);
        if (!entry || !entry->isOfClass(FStringIDAttribute::kClassName, true))
            continue;
        auto* keyed = static_cast<FStringIDAttribute*>(entry);
        if (std::strcmp(keyed->getKey().chars8(), key) == 0)
            return keyed->getObject();
    }
    return nullptr;
}

// Records are tested first because they stand for an object of another class. Asking for one may
// therefore create the object.
CmObject* FXmlObject::asObjectOf(CmObject* item, const char* className) {
    if (item && item->isOfClass(kClassName, true))
        return static_cast<FXmlObject*>(item)->resolveAs(className);
    return item && (!className || item->isOfClass(className, true)) ? item : nullptr;
}

// The names are compared because a class without its own record may return that of a base. Storing
// the base's persistent name would bring the object back as the base.
const char* FXmlObject::storedClassName(const CmObject* object) {
    const MetaClass* meta = object->getMetaClass();
    const char* className = object->getClassName();
    if (meta && meta->className && meta->persistentName &&
        std::strcmp(meta->className, className) == 0)
        className = meta->persistentName;
    return className;
}

// --- FXmlObjectTable -----------------------------------------------------------

FXmlObjectTable::FXmlObjectTable() : CmHashTable(50) {
    setOwnership(kPointsOnly);
    setHashFunction(&hashObject);
}

int32 FXmlObjectTable::hashObject(const CmObject* object, int32 size) {
    if (size < 1)
        return 0;
    if (object->isOfClass(FXmlObject::kClassName, true))
        return static_cast<int32>(object->hash(static_cast<uint32>(size)));
    return static_cast<int32>((reinterpret_cast<uintptr_t>(object) >> 4) %
                              static_cast<uintptr_t>(size));
}

FXmlObject* FXmlObjectTable::findRecord(uint64 id) const {
    // A reference without an instance is enough to search with, as it carries the ID.
    FXmlReference probe(id);
    return static_cast<FXmlObject*>(findEqual(&probe));
}

// --- FXmlRecordTies -----------------------------------------------------------

void FXmlRecordTies::clear() {
    open.clear();
    referenceContainers.clear();
    ties.clear();
}

void FXmlRecordTies::openInstance(uint64 id) {
    // Only the innermost open instance is tied. Outer ones reach the new one through the chain:
    // opening 1, 2 and 3 inside each other records 1 to 2 and 2 to 3.
    if (!open.empty())
        ties.emplace_back(open.back(), id);
    open.push_back(id);
}

void FXmlRecordTies::closeInstance() {
    if (!open.empty())
        open.pop_back();
}

size_t FXmlRecordTies::addReference() {
    referenceContainers.emplace_back(!open.empty(), open.empty() ? 0 : open.back());
    return referenceContainers.size() - 1;
}

bool FXmlRecordTies::tieReference(size_t index, uint64 target) {
    if (index >= referenceContainers.size())
        return false;
    const auto& container = referenceContainers[index];
    // A reference outside every instance has no holder, so it cannot close a ring and needs no
    // tie.
    if (!container.first)
        return true;
    if (closesRing(container.second, target))
        return false;
    ties.emplace_back(container.second, target);
    return true;
}

// Follows the ties from the target and reports a ring when they lead back to the container. With 1
// holding 2, a reference inside 2 to 1 visits 1, then 2, and is refused. A reference to its own
// container is refused at once.
bool FXmlRecordTies::closesRing(uint64 container, uint64 target) const {
    std::vector<uint64> pending{target};
    std::vector<uint64> seen;
    while (!pending.empty()) {
        uint64 id = pending.back();
        pending.pop_back();
        if (id == container)
            return true;
        // Skipping visited IDs keeps the walk finite, since openInstance records ties unchecked:
        // an ID nested in itself gives a tie from 1 to 1.
        bool known = false;
        for (uint64 visited : seen) known = known || visited == id;
        if (known)
            continue;
        seen.push_back(id);
        for (const auto& tie : ties) {
            if (tie.first == id)
                pending.push_back(tie.second);
        }
    }
    return false;
}

}  // namespace Kestrovan
