/*
 * Keeps the register of who watches which object and carries change messages to the watchers, at
 * once or from a queue. An object is first reduced to its FUnknown identity, and that pointer keys
 * the dependents, the queued changes and the running deliveries. notifyDependents copies the
 * dependents under the lock and calls them with the lock released, while a detach clears entries
 * in the copies of running deliveries. deliverDeferredChanges takes queued changes out one by one
 * and passes them to notifyDependents, putting back those whose object is already being delivered.
 */
#include "base/updatehandler.h"

#include <cstdint>
#include <mutex>

#include "base/tlinkedlist.h"
#include "base/torderedarray.h"

namespace Kestrovan {

using Update::DeferedChange;
using Update::Dependency;
using Update::UpdateData;

namespace {

constexpr int32 kArrayCount = 256;

FObject* gInstance = nullptr;

// The object's identity pointer, or null when it does not answer.
FUnknown* identityOf(FUnknown* object) {
    FUnknown* identity = queryInterface<FUnknown>(object);
    if (identity)
        identity->dropReference();
    return identity;
}

// Calls the object's changeDelivered if it is an FObject.
void reportDelivered(FUnknown* object) {
    if (FObject* changed = FObject::unknownToObject(object)) {
        changed->changeDelivered();
        changed->dropReference();
    }
}

// Walks a list; the visitor answers false to stop. Answers whether it was
// stopped.
template <class T, class Visitor>
bool visit(TLinkedList<T>& list, Visitor visitor) {
    TIterator<T>* iterator = list.newIterator();
    bool stopped = false;
    while (!stopped && !iterator->done()) stopped = !visitor(*iterator->next());
    delete iterator;
    return stopped;
}

}  // namespace

// The tables, made as one block: the dependents spread over 256 ordered
// arrays by bits 12 to 19 of the object's address, the changes queued for
// later, and the deliveries in progress.
struct UpdateHandler::Tables {
    TOrderedArray<Dependency> dependencies[kArrayCount];
    TLinkedList<DeferedChange> deferred;
    TLinkedList<UpdateData> deliveries;
};

UpdateHandler::UpdateHandler() : lock("UpdateHandler"), tables(new Tables) {
    FObject::setUpdateHandler(this);
}

UpdateHandler::~UpdateHandler() {
    if (FObject::getUpdateHandler() == static_cast<IUpdateHandler*>(this))
        FObject::setUpdateHandler(nullptr);
    if (gInstance == this)
        gInstance = nullptr;
    delete tables;
}

UpdateHandler* UpdateHandler::instance(bool create) {
    static std::mutex creating;
    std::lock_guard<std::mutex> guard(creating);
    // Without create, or while the process terminates, the answer is null unless a handler exists.
    // The constructor runs with this non-recursive mutex held, so nothing reached from it may call
    // instance().
    if (!gInstance && create && !FObject::isTerminating()) {
        gInstance = new UpdateHandler;
        FObject::registerSingleton(&gInstance);
    }
    return static_cast<UpdateHandler*>(gInstance);
}

int32 UpdateHandler::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<IUpdateHandler>(this, iid, obj) ||
        supplyInterface<IUpdateManager>(this, iid, obj))
        return kResultOk;
    return FObject::getInterface(iid, obj);
}

TOrderedArray<Dependency>& UpdateHandler::dependenciesOf(FUnknown* object) {
    // Address 0x12345678 shifted by 12 is 0x12345, and its low eight bits, 0x45, choose array 69.
    // The mask needs kArrayCount to be a power of two.
    return tables->dependencies[(reinterpret_cast<uintptr_t>(object) >> 12) & (kArrayCount - 1)];
}

bool UpdateHandler::hasDependents(FUnknown* object) {
    // Dependency compares the object alone, so a null dependent makes a valid search key.
    return dependenciesOf(object).indexOf(Dependency{object, nullptr}) >= 0;
}

bool UpdateHandler::isDelivering(FUnknown* object) {
    return visit(tables->deliveries,
                 [object](const UpdateData& delivery) { return delivery.object != object; });
}

void UpdateHandler::cancelChangesOf(FUnknown* object) {
    // Equality ignores the message, so the loop takes out the object's changes whatever their
    // messages, until remove finds none.
    while (tables->deferred.remove(DeferedChange{object, 0})) {
    }
}

int32 UpdateHandler::attachDependent(FUnknown* object, IDependent* dependent) {
    FUnknown* identity = identityOf(object);
    if (!identity || !dependent)
        return kResultFalse;
    FGuard guard(lock);
    // Duplicates are not filtered: a dependent attached twice is told twice, and one detach
    // removes both entries.
    dependenciesOf(identity).add(Dependency{identity, dependent});
    return kResultOk;
}

int32 UpdateHandler::detachDependent(FUnknown* object, IDependent* dependent) {
    FUnknown* identity = identityOf(object);
    if (!identity && !dependent)
        return kResultFalse;
    FGuard guard(lock);

    // A delivery under way calls the detached dependent no more.
    visit(tables->deliveries, [&](UpdateData& delivery) {
        if (!identity || delivery.object == identity) {
            for (int32 i = 0; i < delivery.count; i++) {
                // The pointer leads to the local array of the running notifyDependents, whose loop
                // reads the entry again before its call and so skips a cleared one.
                if (delivery.dependents[i] == dependent)
                    delivery.dependents[i] = nullptr;
            }
        }
        return true;
    });

    if (!identity) {
        for (TOrderedArray<Dependency>& array : tables->dependencies) {
            for (int32 i = 0; i < array.getCount();) {
                // Removal moves the next element to i, so i advances just when the element stays.
                if (array.at(i)->dependent == dependent)
                    array.removeAt(i);
                else
                    i++;
            }
        }
        return kResultOk;
    }

    TOrderedArray<Dependency>& array = dependenciesOf(identity);
    // Finds the first entry of the object; its entries stand side by side, so the loop works
    // through one unbroken run.
    int32 i = array.indexOf(Dependency{identity, nullptr});
    if (i >= 0) {
        while (array.at(i)->object == identity) {
            if (!dependent || array.at(i)->dependent == dependent)
                array.removeAt(i);
            else
                i++;
        }
    }
    if (!hasDependents(identity))
        cancelChangesOf(identity);
    return kResultOk;
}

int32 UpdateHandler::notifyDependents(FUnknown* object, int32 message) {
    FUnknown* identity = identityOf(object);
    if (!identity)
        return kResultFalse;

    IDependent* dependents[kMaxDependents];
    // The record points to the local array. That address is part of its equality, so two
    // overlapping deliveries of one object stay distinct.
    UpdateData delivery{identity, dependents, 0};
    {
        FGuard guard(lock);
        TOrderedArray<Dependency>& array = dependenciesOf(identity);
        int32 first = array.indexOf(Dependency{identity, nullptr});
        if (first >= 0) {
            for (int32 i = first; delivery.count < kMaxDependents; i++) {
                const Dependency* dependency = array.at(i);
                if (dependency->object != identity)
                    break;
                dependents[delivery.count++] = dependency->dependent;
            }
            // Recorded under the same lock as the copying, so that no detach can fall between the
            // two and miss this delivery.
            tables->deliveries.add(delivery);
        }
    }

    // Stays kResultFalse when there are no dependents, though the object's changeDelivered may
    // still be called below.
    int32 result = kResultFalse;
    if (delivery.count > 0) {
        for (int32 i = 0; i < delivery.count; i++) {
            // A detach on another thread may clear the entry meanwhile.
            IDependent* dependent;
            {
                FGuard guard(lock);
                dependent = dependents[i];
            }
            // Called without the lock, so the dependent may attach, detach or notify in turn. If A
            // and B were copied and A detaches B during its call, B's entry reads null and is
            // skipped.
            if (dependent)
                dependent->dependencyChanged(identity, message);
        }
        FGuard guard(lock);
        // This delivery's own record: deliveries on other threads may have
        // begun after it and still run.
        tables->deliveries.remove(delivery);
        result = kResultOk;
    }

    if (message != kObjectDestroyed)
        reportDelivered(identity);
    return result;
}

int32 UpdateHandler::queueDeferredChange(FUnknown* object, int32 message) {
    FUnknown* identity = identityOf(object);
    if (!identity)
        return kResultFalse;
    FGuard guard(lock);
    if (!hasDependents(identity)) {
        if (message != kObjectDestroyed)
            reportDelivered(identity);
        return kResultOk;
    }
    bool queued = visit(tables->deferred, [&](const DeferedChange& change) {
        // The message is compared by hand because equality ignores it: messages 1 and 3 of one
        // object are both queued, a second 1 is not.
        return !(change.object == identity && change.message == message);
    });
    if (!queued)
        tables->deferred.add(DeferedChange{identity, message});
    return kResultOk;
}

int32 UpdateHandler::cancelDeferredChanges(FUnknown* object) {
    FUnknown* identity = identityOf(object);
    if (!identity)
        return kResultFalse;
    FGuard guard(lock);
    cancelChangesOf(identity);
    return kResultOk;
}

int32 UpdateHandler::deliverDeferredChanges(FUnknown* object) {
    FUnknown* identity = nullptr;
    if (object) {
        identity = identityOf(object);
        if (!identity)
            return kResultFalse;
    }
    // Changes of objects whose delivery is under way wait for a later call.
    TLinkedList<DeferedChange> setAside;
    // The lock is taken anew for each change and released before notifyDependents, so changes that
    // dependents queue meanwhile can be met by a later round.
    while (true) {
        DeferedChange change;
        bool busy;
        {
            FGuard guard(lock);
            TLinkedList<DeferedChange>& deferred = tables->deferred;
            // The first queued change (of the object).
            int32 index = identity ? -1 : 0;
            if (identity) {
                int32 position = 0;
                visit(deferred, [&](const DeferedChange& queued) {
                    if (queued.object == identity)
                        index = position;
                    position++;
                    return index < 0;
                });
            }
            if (index < 0 || index >= deferred.getCount())
                break;
            change = *deferred.at(index);
            deferred.removeAt(index);
            busy = isDelivering(change.object);
        }
        // A busy change stays out of the queue until the loop ends; put back at once, it would be
        // found again and keep the loop running.
        if (busy)
            setAside.add(change);
        else
            notifyDependents(change.object, change.message);
    }
    if (!setAside.isEmpty()) {
        FGuard guard(lock);
        tables->deferred.addAll(setAside);
    }
    return kResultOk;
}

}  // namespace Kestrovan
