/*
 * Gives derived classes their fallback behaviour, with the object's address standing in for a
 * value in equality, order and hash. A dependency report is narrowed from FUnknown to CmObject
 * before it reaches objectUpdated. The storage and message hooks ignore their argument and return
 * a fixed answer.
 */
#include "containers/cmobject.h"

#include <cstdint>

namespace Kestrovan {

MetaClass CmObject::metaClass("CmObject", &CmObject::create);

CmObject::~CmObject() = default;

FObject* CmObject::create() {
    return new CmObject;
}

void CmObject::dependencyChanged(FUnknown* changed, int32 message) {
    FObject* object = FObject::unknownToObject(changed);
    if (!object)
        return;
    // The sender holds its own reference for the length of the report.
    object->dropReference();
    // This test makes the cast below valid; a report about any other FObject ends here.
    if (object->isOfClass(CmObject::kClassName, true))
        objectUpdated(static_cast<CmObject*>(object), message);
}

bool CmObject::isEqual(const CmObject* other) const {
    return other == this;
}

int32 CmObject::compare(const CmObject* other) const {
    if (other == this)
        return 0;
    return reinterpret_cast<uintptr_t>(this) > reinterpret_cast<uintptr_t>(other) ? 1 : -1;
}

uint32 CmObject::hash(uint32 size) const {
    if (size == 0)
        return 0;
    // An object at 0x1230 with size 10 gives 0x123 = 291, so bucket 1.
    return static_cast<uint32>((reinterpret_cast<uintptr_t>(this) >> 4) % size);
}

void CmObject::objectUpdated(CmObject*, int32) {}

bool CmObject::load(FArchive&) {
    return true;
}

bool CmObject::save(FArchive&) {
    return true;
}

bool CmObject::saveAttributes(FAttributes&) {
    return false;
}

bool CmObject::loadAttributes(FAttributes&) {
    return false;
}

int32 CmObject::handleMessage(FMessage&) {
    return 0;
}

const MetaClass* CmObject::getMetaClass() const {
    return &metaClass;
}

CmObject* CmObject::clone() const {
    return new CmObject;
}

}  // namespace Kestrovan
