/*
 * Gives each handle an ID from one process-wide set on construction and returns it on destruction,
 * both under the same lock, so no two live handles share one. Equality and order between handles
 * rest on that ID alone; the value plays no part.
 */
#include "components/freceiver.h"

#include "base/bitset.h"
#include "base/flock.h"

namespace Kestrovan {

MetaClass FReceiver::metaClass("FReceiver", &FReceiver::create, nullptr, &CmObject::metaClass);

namespace {

// The receiver IDs of the process; handles are made on any thread.
struct ReceiverIDs {
    FLock lock;
    IDSet ids{1000, 128};
};

ReceiverIDs& receiverIDs() {
    static ReceiverIDs* shared = new ReceiverIDs;  // handles may outlive static destruction
    return *shared;
}

// Null for a null pointer or an object of another class, which sends both comparisons to the
// CmObject fallback.
const FReceiver* asReceiver(const CmObject* other) {
    return other && other->isOfClass(FReceiver::kClassName, true)
               ? static_cast<const FReceiver*>(other)
               : nullptr;
}

}  // namespace

FReceiver::FReceiver(uintptr_t value) : value(value) {
    ReceiverIDs& shared = receiverIDs();
    FGuard guard(shared.lock);
    id = shared.ids.allocateID();
}

FReceiver::~FReceiver() {
    ReceiverIDs& shared = receiverIDs();
    FGuard guard(shared.lock);
    shared.ids.releaseID(id);
}

FObject* FReceiver::create() {
    return new FReceiver;
}

bool FReceiver::isEqual(const CmObject* other) const {
    const FReceiver* handle = asReceiver(other);
    return handle ? handle->id == id : CmObject::isEqual(other);
}

int32 FReceiver::compare(const CmObject* other) const {
    const FReceiver* handle = asReceiver(other);
    if (!handle)
        return CmObject::compare(other);
    // Compared rather than subtracted, so no difference can overflow: 1000 against 1002 gives -1.
    return id < handle->id ? -1 : id > handle->id ? 1 : 0;
}

}  // namespace Kestrovan
