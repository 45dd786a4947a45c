/*
 * Implements the base object: its life by reference count, its change reports and the release of
 * global singletons at exit. Change reports go to the one global update handler if it is set,
 * otherwise straight to changeDelivered. Singletons are registered by the address of their global
 * pointer, and an exit handler installed with FObject::iid drops one reference on each.
 */
#include "base/fobject.h"

#include <atomic>
#include <cstdlib>

#include "base/iupdatehandler.h"
#include "libkern/osatomic.h"

namespace Kestrovan {

namespace {

IUpdateHandler* gUpdateHandler = nullptr;
bool gTerminating = false;

// The singleton cells in registration order, grown 10 entries at a time.
struct SingletonList {
    FObject*** cells = nullptr;
    int32 count = 0;
    int32 capacity = 0;
};
SingletonList* gSingletons = nullptr;

FUID makeObjectIID() {
    FUID id;
    id.makeNew();
    std::atexit(&FObject::releaseSingletons);
    return id;
}

}  // namespace

// Made once per process; registering the exit handler comes right after.
const FUID FObject::iid = makeObjectIID();

int32 atomicAdd(int32& value, int32 amount) {
    // The library call returns the new value, so the amount is taken off again: 5 with -1 gives 4,
    // and 4 + 1 is the 5 from before.
    return OSAtomicAdd32Barrier(amount, &value) - amount;
}

int32 atomicIncrement(int32& value) {
    return atomicAdd(value, 1);
}

int32 atomicDecrement(int32& value) {
    return atomicAdd(value, -1);
}

// The creator owns the first reference and gives it up with dropReference.
FObject::FObject() : refCount(1) {}

FObject::~FObject() = default;

int32 FObject::getInterface(const FUID& id, void** obj) {
    if (id == FUnknown::iid || id == IDependent::iid || id == FObject::iid) {
        addReference();
        *obj = this;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

int32 FObject::addReference() {
    return atomicIncrement(refCount) + 1;
}

int32 FObject::dropReference() {
    int32 before = atomicDecrement(refCount);
    if (before == 1) {
        // Atomic like every other change of the count: a thread that still
        // looks the object up while it goes (its destructor ends that
        // thread) must not race with this mark.
        std::atomic_ref<int32>(refCount).store(-1000);
        delete this;
        return 0;
    }
    return before - 1;
}

void FObject::dependencyChanged(FUnknown*, int32) {}

const char* FObject::getClassName() const {
    return kClassName;
}

bool FObject::isExactClass(const char* name) const {
    return isOfClass(name, false);
}

// The FCLASS chain of base classes ends here, so the bases flag has nothing left to decide.
bool FObject::isOfClass(const char* name, bool) const {
    return name && std::strcmp(name, kClassName) == 0;
}

void FObject::signalChange(int32 message) {
    if (gUpdateHandler)
        gUpdateHandler->notifyDependents(this, message);
    else
        changeDelivered();
}

// Without a handler nothing is deferred: changeDelivered runs before this returns.
void FObject::deferChange(int32 message) {
    if (gUpdateHandler)
        gUpdateHandler->queueDeferredChange(this, message);
    else
        changeDelivered();
}

void FObject::changeDelivered() {}

// Without a handler the request is dropped, and a handler set later does not learn of it.
void FObject::attachDependent(IDependent* dependent) {
    if (gUpdateHandler)
        gUpdateHandler->attachDependent(this, dependent);
}

void FObject::detachDependent(IDependent* dependent) {
    if (gUpdateHandler)
        gUpdateHandler->detachDependent(this, dependent);
}

int32 FObject::getReferenceCount() const {
    // A snapshot: other threads may change the count before the caller looks at it.
    return std::atomic_ref<int32>(const_cast<int32&>(refCount)).load();
}

// Takes the address of the pointer, so the object may be created or replaced later; the cell
// itself must stay valid until exit. Once termination has begun, cells are no longer accepted.
void FObject::registerSingleton(FObject** cell) {
    if (gTerminating || !cell)
        return;
    if (!gSingletons)
        gSingletons = new SingletonList;
    SingletonList& list = *gSingletons;
    // Also true on the first call, when both are 0; the capacity then goes 10, 20, 30.
    if (list.count == list.capacity) {
        int32 capacity = list.capacity + 10;
        FObject*** cells = new FObject**[capacity];
        for (int32 i = 0; i < list.count; i++) cells[i] = list.cells[i];
        delete[] list.cells;
        list.cells = cells;
        list.capacity = capacity;
    }
    list.cells[list.count++] = cell;
}

void FObject::releaseSingletons() {
    gTerminating = true;
    SingletonList* list = gSingletons;
    if (!list)
        return;
    // A singleton's release may register nothing new (we are terminating), so
    // the list stays as it is while we walk it.
    for (int32 i = 0; i < list->count; i++) {
        // The cell is cleared before the reference is dropped, so code run by the destructor finds
        // null instead of a dying object. A cell registered twice is skipped the second time.
        FObject** cell = list->cells[i];
        if (*cell) {
            FObject* object = *cell;
            *cell = nullptr;
            object->dropReference();
        }
    }
    gSingletons = nullptr;
    delete[] list->cells;
    delete list;
}

bool FObject::isTerminating() {
    return gTerminating;
}

IUpdateHandler* FObject::getUpdateHandler() {
    return gUpdateHandler;
}

void FObject::setUpdateHandler(IUpdateHandler* handler) {
    gUpdateHandler = handler;
}

FObject* FObject::unknownToObject(FUnknown* unknown) {
    void* result = nullptr;
    // getInterface has added the reference that the caller must drop.
    if (unknown && unknown->getInterface(FObject::iid, &result) == kResultOk)
        return static_cast<FObject*>(result);
    return nullptr;
}

}  // namespace Kestrovan
