/*
 * Keeps a scroll position that can snap to the steps of an optional source, and limits how often
 * auto-scrolling may advance.
 */
#include "gui/values/uscrollvalue.h"

#include "gui/core/ucontroller.h"

namespace Kestrovan {

MetaClass UScrollValue::metaClass("UScrollValue", &UScrollValue::create, nullptr,
                                  &UIntValue::metaClass);

FObject* UScrollValue::create() {
    return new UScrollValue;
}

UScrollValue::UScrollValue() : UIntValue(0, 0) {}

void UScrollValue::setValue(int32 number) {
    // The current value is not adjusted again, so setting it once more cannot move it.
    if (stepSource && number != getValue())
        number = stepSource->step(number, 0);
    UIntValue::setValue(number);
}

int32 UScrollValue::getLineStep() {
    if (stepSource)
        return stepSource->step(getValue(), 2) - stepSource->step(getValue(), 1);
    return lineStep;
}

void UScrollValue::setVisibleSize(int32 size) {
    if (size == visibleSize)
        return;
    visibleSize = size;
    signalChange(kChanged);
}

bool UScrollValue::isAutoScrollDue(double ratio) {
    UController* controller = UController::peekInstance();
    return isAutoScrollDueAt(ratio, controller ? controller->getTicks() : 0);
}

bool UScrollValue::isAutoScrollDueAt(double ratio, uint32 now) {
    // A next time farther ahead than one interval means the clock went back or wrapped, and the
    // step counts as due. After a step at 1000 with ratio 0.5, the interval is 275 and the next
    // step is due from 1276.
    if (now <= nextAutoScrollTime && nextAutoScrollTime - now <= autoScrollInterval)
        return false;
    double r = ratio < 0.0 ? 0.0 : ratio > 1.0 ? 1.0 : ratio;
    autoScrollInterval = uint32(50.0 + 450.0 * (1.0 - r));
    nextAutoScrollTime = now + autoScrollInterval;
    return true;
}

}  // namespace Kestrovan
