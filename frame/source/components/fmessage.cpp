/*
 * Implements a message: an ID text plus a list of named, typed attributes. The setters pass their
 * value to the attribute list, and the getters look up the record by name and let it deliver the
 * value in the type asked for. A missing name is no error: it gives zero, null or the result 1,
 * depending on the getter. save and load carry the ID and the storable records through an archive,
 * in an order both must keep.
 */
#include "components/fmessage.h"

#include "containers/farchive.h"
#include "containers/fstream.h"

namespace Kestrovan {

MetaClass FMessage::metaClass("FMessage", &FMessage::create, nullptr, &CmObject::metaClass);

namespace {

// Nameless class records, found by the interfaces' IDs: an empty message.
MetaClass gMessageClass(nullptr, &FMessage::create, IMessage::iid.bytes());
MetaClass gMessage2Class(nullptr, &FMessage::create, IMessage2::iid.bytes());

// out = the record's value read by the getter, T() without a record; 0 when
// the record exists, 1 when it is missing.
template <class T>
int32 readValue(FStringIDAttribute* record, T (FAttributeValue::*getter)(), T& out) {
    // out is assigned in both cases, so a default that the caller put there does not survive a
    // missing record.
    out = record ? (record->*getter)() : T();
    return record ? kResultOk : kResultFalse;
}

// A raw pointer is an address in this process and would mean nothing once loaded elsewhere, so
// such records are left out along with those marked as not stored.
bool isStored(const FStringIDAttribute* record) {
    return !(record->getFlags() & (FAttributeValue::kNotStored | FAttributeValue::kPointer));
}

}  // namespace

FMessage::FMessage() = default;

FMessage::FMessage(const char* id) : id(id) {}

// The bases are built afresh, not copied, so the copy does not carry over the other message's
// reference count.
FMessage::FMessage(const FMessage& other)
    : CmObject(), IMessage2(), id(other.id), attributes(other.attributes) {}

FMessage::~FMessage() = default;

FObject* FMessage::create() {
    return new FMessage;
}

FMessage* FMessage::clone() const {
    return new FMessage(*this);
}

int32 FMessage::getInterface(const FUID& iid, void** obj) {
    if (iid == IMessage::iid || iid == IMessage2::iid) {
        // The caller receives a reference of its own and has to release it. Both IDs are answered
        // with the same IMessage2 pointer, so a caller asking for IMessage relies on that
        // interface beginning at the same address.
        addReference();
        *obj = static_cast<IMessage2*>(this);
        return kResultOk;
    }
    return CmObject::getInterface(iid, obj);
}

int32 FMessage::setMessageID(const char* newID) {
    id.assignText8(newID);
    return kResultOk;
}

int32 FMessage::setInt(const char* name, int64 value) {
    attributes.setInt(name, value);
    return kResultOk;
}

int32 FMessage::getInt(const char* name, int64& out) {
    return readValue(find(name), &FAttributeValue::getInt64, out);
}

// A missing attribute and a stored 0 look alike here; the form with out tells them apart by its
// result.
int64 FMessage::getInt(const char* name) {
    int64 value = 0;
    readValue(find(name), &FAttributeValue::getInt64, value);
    return value;
}

int32 FMessage::setFloat(const char* name, double value) {
    attributes.setFloat(name, value);
    return kResultOk;
}

int32 FMessage::getFloat(const char* name, double& out) {
    return readValue(find(name), &FAttributeValue::getFloat, out);
}

double FMessage::getFloat(const char* name) {
    double value = 0.0;
    readValue(find(name), &FAttributeValue::getFloat, value);
    return value;
}

int32 FMessage::setString8(const char* name, const char* text) {
    attributes.setString8(name, text);
    return kResultOk;
}

const char* FMessage::getString8(const char* name) {
    FStringIDAttribute* record = find(name);
    return record ? record->getString8() : nullptr;
}

int32 FMessage::setString16(const char* name, const char16* text) {
    attributes.setString16(name, text);
    return kResultOk;
}

const char16* FMessage::getString16(const char* name) {
    FStringIDAttribute* record = find(name);
    return record ? record->getString16() : nullptr;
}

// Another way to the same record: text set here is also found by getString16, and the reverse.
int32 FMessage::setText(const char* name, const char16* text) {
    return setString16(name, text);
}

const char16* FMessage::getText(const char* name) {
    return getString16(name);
}

int32 FMessage::setUnknown(const char* name, FUnknown* unknown) {
    attributes.setUnknown(name, unknown, FSortedAttributeList::kShare);
    return kResultOk;
}

FUnknown* FMessage::getUnknown(const char* name) {
    FStringIDAttribute* record = find(name);
    if (!record)
        return nullptr;
    // A record without an interface may still hold an object set through setObject, which is then
    // returned as its interface. No reference is added here for the caller.
    if (FUnknown* unknown = record->getUnknown())
        return unknown;
    return record->getObject();
}

int32 FMessage::setObject(const char* name, CmObject* object, int32 mode) {
    attributes.setObject(name, object, mode);
    return kResultOk;
}

CmObject* FMessage::getObject(const char* name) const {
    return attributes.getObject(name);
}

int32 FMessage::setPointer(const char* name, void* pointer) {
    attributes.setPointer(name, pointer);
    return kResultOk;
}

void* FMessage::getPointer(const char* name) const {
    FStringIDAttribute* record = find(name);
    return record ? record->getPointer() : nullptr;
}

bool FMessage::hasAttribute(const char* name) const {
    return find(name) != nullptr;
}

// The result is 1 when a record was removed and 0 when none was, unlike the setters, where 0 means
// success.
int32 FMessage::removeAttribute(const char* name) {
    int32 index = attributes.indexOf(name);
    if (index < 0)
        return 0;
    return attributes.getList()->removeAt(index) ? 1 : 0;
}

bool FMessage::save(FArchive& archive) {
    FStream* stream = archive.getStream();
    if (!id.writeToArchive(archive))
        return false;
    CmOrderedArray* list = attributes.getList();
    int32 count = list ? list->getCount() : 0;
    // The count goes ahead of the records, so the storable ones are counted in a pass of their
    // own. Both passes must use the same test, or load would expect a wrong number: three records,
    // one of them a pointer, give the count 2 and two records.
    int32 stored = 0;
    for (int32 i = 0; i < count; i++) {
        if (isStored(static_cast<FStringIDAttribute*>(list->at(i))))
            stored++;
    }
    if (!stream->writeInt32(stored))
        return false;
    for (int32 i = 0; i < count; i++) {
        auto* record = static_cast<FStringIDAttribute*>(list->at(i));
        if (isStored(record) && !record->save(archive))
            return false;
    }
    return true;
}

bool FMessage::load(FArchive& archive) {
    if (!id.readFromArchive(archive))
        return false;
    int32 count = 0;
    if (!archive.getStream()->readInt32(count))
        return false;
    if (count < 1)
        return true;
    CmOrderedArray* list = attributes.makeList();
    // What the message held before is dropped, so the loaded records replace the old ones and do
    // not mix with them.
    list->removeAll();
    for (int32 i = 0; i < count; i++) {
        auto* record = new FStringIDAttribute;
        if (record->load(archive)) {
            list->add(record);
            continue;
        }
        // The record never reached the list, so its only reference is dropped here.
        record->dropReference();
        // These two errors spoil a single record: it is skipped and the error cleared so that the
        // next one can be read. With a count of 3 and a bad second record, the message ends with
        // two attributes and load succeeds. Any other error ends the loading, with the records
        // read so far still in the list.
        int32 error = archive.getError();
        if (error != FArchive::kObjectFailed && error != FArchive::kBadRecord)
            return false;
        archive.clearError();
    }
    return true;
}

}  // namespace Kestrovan
