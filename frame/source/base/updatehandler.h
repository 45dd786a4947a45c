// UpdateHandler: the process-wide hub of change notification. It holds which
// dependents watch which objects, tells them of changes at once or queues the
// changes for a later delivery, and guards its tables with one lock, so that
// objects may report changes from any thread.
#pragma once

#include "base/flock.h"
#include "base/fobject.h"
#include "base/iupdatehandler.h"

namespace Kestrovan {

template <class T>
class TOrderedArray;
template <class T>
class TLinkedList;

namespace Update {

// An object is known by its FUnknown identity pointer; no reference is held
// on it or on its dependents.
struct Dependency {
    FUnknown* object = nullptr;
    IDependent* dependent = nullptr;

    // Ordered by address; the dependent is not compared.
    bool operator<(const Dependency& other) const {
        return reinterpret_cast<uintptr_t>(object) < reinterpret_cast<uintptr_t>(other.object);
    }
    bool operator==(const Dependency& other) const { return object == other.object; }
};

struct DeferedChange {
    FUnknown* object = nullptr;
    int32 message = 0;

    // Equal for the same object, whatever the message.
    bool operator==(const DeferedChange& other) const { return object == other.object; }
};

// A delivery in progress: the dependents copied for it.
struct UpdateData {
    FUnknown* object = nullptr;
    IDependent** dependents = nullptr;
    int32 count = 0;

    bool operator==(const UpdateData& other) const {
        return object == other.object && dependents == other.dependents;
    }
};

}  // namespace Update

class UpdateHandler : public FObject, public IUpdateHandler, public IUpdateManager {
    FCLASS(UpdateHandler, FObject)
public:
    // The message after which the changed object's changeDelivered is not
    // called: an object reports with it that it is going away.
    static constexpr int32 kObjectDestroyed = 2;
    // The dependents of one object told of one change, at most.
    static constexpr int32 kMaxDependents = 5000;

    // Becomes the global update handler.
    UpdateHandler();
    // Stops being the global update handler; queued changes are dropped.
    ~UpdateHandler() override;

    // The process's update handler, made on first use unless the process is
    // terminating (and create is true).
    static UpdateHandler* instance(bool create = true);

    // FUnknown: its IUpdateHandler and IUpdateManager parts, else as FObject.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return FObject::addReference(); }
    int32 dropReference() override { return FObject::dropReference(); }

    // IUpdateHandler
    int32 attachDependent(FUnknown* object, IDependent* dependent) override;
    // A null object detaches the dependent from every object; a null
    // dependent detaches every dependent of the object.
    int32 detachDependent(FUnknown* object, IDependent* dependent) override;
    int32 notifyDependents(FUnknown* object, int32 message) override;
    int32 queueDeferredChange(FUnknown* object, int32 message) override;

    // IUpdateManager
    int32 cancelDeferredChanges(FUnknown* object) override;
    int32 deliverDeferredChanges(FUnknown* object) override;

    // FObject's own forms, for this object as a changing object.
    using FObject::attachDependent;
    using FObject::detachDependent;

private:
    struct Tables;

    FLock lock;
    Tables* tables;

    TOrderedArray<Update::Dependency>& dependenciesOf(FUnknown* object);
    bool hasDependents(FUnknown* object);
    bool isDelivering(FUnknown* object);
    // These expect the lock held.
    void cancelChangesOf(FUnknown* object);
};

}  // namespace Kestrovan
