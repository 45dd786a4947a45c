/*
 * Passes the calls of IAttributeList and IAttributeList2 on to a sorted property list, either the
 * object's own or a wrapped one. Numbers and texts go into records directly, binary data goes in
 * as a CmBuffer object, and an unknown goes in as the CmObject it is or inside a
 * CmDelegatingUnknown. Reads hand out the pointers held by the records and add no reference, so
 * the caller must not keep them past a change of the attribute.
 */
#include "containers/fattributelistimp.h"

#include "containers/cmbuffer.h"
#include "containers/cmdelegatingunknown.h"

namespace Kestrovan {

namespace {

// Nameless class records, found by the interfaces' IDs.
MetaClass gAttributeListClass(nullptr, &FAttributeListImp::create, IAttributeList::iid.bytes());
MetaClass gAttributeList2Class(nullptr, &FAttributeListImp::create, IAttributeList2::iid.bytes());

}  // namespace

// In the initializers, list names the parameter and not the member, so ownsList records whether
// the caller passed a list.
FAttributeListImp::FAttributeListImp(FSortedAttributeList* list)
    : list(list ? list : new FSortedAttributeList), ownsList(list == nullptr) {}

FAttributeListImp::~FAttributeListImp() {
    if (ownsList)
        delete list;
}

FObject* FAttributeListImp::create() {
    return new FAttributeListImp;
}

int32 FAttributeListImp::getInterface(const FUID& iid, void** obj) {
    if (iid == IAttributeList::iid || iid == IAttributeList2::iid) {
        // The caller receives a counted reference. The cast picks the interface part of the
        // object, whose address can differ from that of the whole object.
        addReference();
        *obj = static_cast<IAttributeList2*>(this);
        return kResultOk;
    }
    return CmObject::getInterface(iid, obj);
}

int32 FAttributeListImp::setInt(const char* key, int64 value) {
    return list->setInt(key, value);
}

template <class T>
bool FAttributeListImp::readValue(const char* key, T (FAttributeValue::*getter)(), T* value) {
    // Only the presence of the key decides the result. The record's kind is not tested here, so
    // true does not say that the value was stored as a T.
    FStringIDAttribute* record = list->find(key);
    if (!record)
        return false;
    if (value)
        *value = (record->*getter)();
    return true;
}

int64 FAttributeListImp::getInt(const char* key) {
    // Stays 0 when the key is missing; a caller that must tell this from a stored 0 uses queryInt.
    int64 value = 0;
    readValue(key, &FAttributeValue::getInt64, &value);
    return value;
}

bool FAttributeListImp::queryInt(const char* key, int64* value) {
    return readValue(key, &FAttributeValue::getInt64, value);
}

int32 FAttributeListImp::setFloat(const char* key, double value) {
    return list->setFloat(key, value);
}

double FAttributeListImp::getFloat(const char* key) {
    double value = 0.0;
    readValue(key, &FAttributeValue::getFloat, &value);
    return value;
}

bool FAttributeListImp::queryFloat(const char* key, double* value) {
    return readValue(key, &FAttributeValue::getFloat, value);
}

int32 FAttributeListImp::setText(const char* key, const char16* text) {
    return list->setText(key, text);
}

const char16* FAttributeListImp::getText(const char* key) {
    FStringIDAttribute* record = list->find(key);
    return record ? record->getString16() : nullptr;
}

bool FAttributeListImp::hasAttribute(const char* key) {
    return list->find(key) != nullptr;
}

bool FAttributeListImp::removeAttribute(const char* key) {
    int32 index = list->indexOf(key);
    // An index of 0 or more implies a container, since indexOf answers -1 without one; getList is
    // therefore not null here.
    return index >= 0 && list->getList()->removeAt(index);
}

bool FAttributeListImp::isEmpty() {
    return !list->getList() || list->getList()->isEmpty();
}

void FAttributeListImp::copyTo(IAttributeList* target) {
    CmOrderedArray* records = list->makeList();
    if (!target)
        return;
    // Numbers and texts are carried over. Object values, binary data among them, are passed over,
    // as IAttributeList has no setter for them.
    for (int32 i = 0; i < records->getCount(); i++) {
        auto* record = static_cast<FStringIDAttribute*>(records->at(i));
        const char* key = record->getKey().chars8();
        uint16 flags = record->getFlags();
        if (flags & FAttributeValue::kInt)
            target->setInt(key, record->getInt64());
        else if (flags & FAttributeValue::kFloat)
            target->setFloat(key, record->getFloat());
        else if (flags & FAttributeValue::kText)
            target->setText(key, record->getString16());
    }
}

int32 FAttributeListImp::setBinary(const char* key, const void* data, int32 size) {
    // A negative size is refused like 0.
    if (!key || !data || size <= 0)
        return 0;
    // The new buffer's one reference passes to the list, which frees the buffer with its record.
    list->setObject(key, new CmBuffer(data, size), FSortedAttributeList::kOwn);
    return 1;
}

bool FAttributeListImp::getBinary(const char* key, const void** data, uint32* size) {
    if (!key || !data || !size)
        return false;
    auto* buffer = static_cast<CmBuffer*>(list->getObject(key, CmBuffer::kClassName));
    if (!buffer)
        return false;
    *data = buffer->getData();
    *size = buffer->getUsedSize();
    return true;
}

const void* FAttributeListImp::getBinaryData(const char* key, uint32 minSize) {
    auto* buffer = static_cast<CmBuffer*>(list->getObject(key, CmBuffer::kClassName));
    // A buffer with 16 used bytes satisfies a minSize of 16 and gives null for 17.
    return buffer && buffer->getUsedSize() >= minSize ? buffer->getData() : nullptr;
}

int32 FAttributeListImp::setUnknown(const char* key, FUnknown* unknown) {
    if (!unknown)
        return list->setObject(key, nullptr, FSortedAttributeList::kBorrow);
    if (FObject* object = FObject::unknownToObject(unknown)) {
        // Gives back the reference that came with the conversion; the caller's own keeps the
        // object alive for the class test.
        object->dropReference();
        if (object->isOfClass(CmObject::kClassName, true))
            return list->setObject(key, static_cast<CmObject*>(object),
                                   FSortedAttributeList::kBorrow);
    }
    // The holder adds a reference of its own and carries the caller's.
    auto* holder = new CmDelegatingUnknown(unknown);
    unknown->dropReference();
    return list->setObject(key, holder, FSortedAttributeList::kOwn);
}

CmObject* FAttributeListImp::getUnknown(const char* key) {
    // An unknown that was no CmObject comes back as the CmDelegatingUnknown around it.
    return list->getObject(key, CmObject::kClassName);
}

}  // namespace Kestrovan
