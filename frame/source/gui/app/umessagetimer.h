// UMessageTimer: one message to one receiver once a delay has passed,
// delivered on the main thread by the first idle pass after the delay (the
// timer is an idle receiver of the controller). The creator's reference
// passes to the timer, which releases itself once it has fired; dropping
// that only reference before the delay cancels the message. Neither the
// receiver nor the owner is counted.
#pragma once

#include "base/flock.h"
#include "containers/cmobject.h"

namespace Kestrovan {

class CmContainer;
class FMessage;

class UMessageTimer : public CmObject {
public:
    // Due delay milliseconds from now; takes over the caller's reference to
    // the message. An owner (a list that holds pending timers) gets the
    // timer added and loses it when it fires.
    UMessageTimer(CmObject* receiver, int32 delay, FMessage* message, CmContainer* owner = nullptr);

    UMessageTimer(const UMessageTimer&) = delete;
    UMessageTimer& operator=(const UMessageTimer&) = delete;

    // The last reference does not destroy a pending timer: it cancels it,
    // and the next idle pass releases it.
    int32 dropReference() override;
    // "Idle": fires when the message is due or the timer was cancelled.
    int32 handleMessage(FMessage& message) override;
    // Delivers the message unless cancelled, then releases the timer.
    void fire();

    uint32 getDueTime() const { return due; }

protected:
    ~UMessageTimer() override;

private:
    FMessage* message;
    uint32 due;
    CmObject* receiver;
    FLock lock;
    int32 fired = 0;
    CmContainer* owner;
};

}  // namespace Kestrovan
