#include "gui/app/umessagetimer.h"

#include "components/fmessage.h"
#include "containers/cmcontainer.h"
#include "gui/core/ucontroller.h"

namespace Kestrovan {

UMessageTimer::UMessageTimer(CmObject* receiver, int32 delay, FMessage* message, CmContainer* owner)
    : message(message),
      due(UController::readTicks() + uint32(delay)),
      receiver(receiver),
      lock("FLock"),
      owner(owner) {
    if (UController* controller = UController::peekInstance())
        controller->addIdleReceiver(this);
    if (owner)
        owner->add(this);
}

UMessageTimer::~UMessageTimer() {
    if (message)
        message->dropReference();
}

int32 UMessageTimer::dropReference() {
    {
        FGuard guard(lock);
        if (getReferenceCount() == 1) {
            // Cancelled: the next idle pass releases it.
            fired = 1;
            return 0;
        }
    }
    return CmObject::dropReference();
}

int32 UMessageTimer::handleMessage(FMessage& idle) {
    if (!idle.isMessage("Idle"))
        return 0;
    bool cancelled;
    {
        FGuard guard(lock);
        cancelled = fired != 0;
    }
    // Wrap-safe: the clock is below the due time while the difference is
    // negative.
    if (!cancelled && int32(UController::readTicks() - due) < 0)
        return 1;
    fire();
    return 1;
}

void UMessageTimer::fire() {
    lock.lock();
    if (UController* controller = UController::peekInstance())
        controller->removeIdleReceiver(this);
    if (!fired) {
        fired = 1;
        if (owner) {
            // The removal must not destroy the timer: an owning list drops
            // the reference it took over from the creator, which the timer
            // still needs. A sharing list drops only its own.
            if (owner->getOwnership() == CmContainer::kOwns)
                addReference();
            CmContainer* list = owner;
            owner = nullptr;
            list->remove(this);
        }
        lock.unlock();
        if (receiver && message)
            receiver->handleMessage(*message);
    } else {
        lock.unlock();
    }
    if (message) {
        message->dropReference();
        message = nullptr;
    }
    FObject::dropReference();
}

}  // namespace Kestrovan
