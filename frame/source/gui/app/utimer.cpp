/*
 * Turns the ticks of a platform timer into "Timer" messages handled directly by the target, with
 * start and stop managing that one platform timer.
 */
#include "gui/app/utimer.h"

#include "components/fmessage.h"

namespace Kestrovan {

UTimer::UTimer(CmObject* target, int32 tag, int32 interval)
    : target(target), tag(tag), interval(interval) {
    startPlatformTimer();
}

UTimer::~UTimer() {
    stop();
}

void UTimer::startPlatformTimer() {
    // An interval of 0 or less creates no platform timer, so restart() then answers false.
    if (interval > 0)
        platformTimer = Timer::create(this, uint32(interval));
}

void UTimer::destroy(UTimer* timer) {
    if (!timer)
        return;
    timer->stop();
    timer->dropReference();
}

bool UTimer::restart() {
    stop();
    startPlatformTimer();
    return platformTimer != nullptr;
}

bool UTimer::stop() {
    if (!platformTimer)
        return false;
    Timer* stopped = platformTimer;
    // Cleared before the calls below, so a nested stop() finds nothing left to release.
    platformTimer = nullptr;
    stopped->stop();
    stopped->dropReference();
    return true;
}

void UTimer::onTimer(Timer*) {
    onTimer();
}

void UTimer::onTimer() {
    if (!target)
        return;
    FMessage* message = new FMessage("Timer");
    message->setObject("Timer", this, FMessage::kBorrow);
    target->handleMessage(*message);
    message->dropReference();
}

CmObject* UTimer::clone() const {
    return new UTimer(target, tag, interval);
}

}  // namespace Kestrovan
