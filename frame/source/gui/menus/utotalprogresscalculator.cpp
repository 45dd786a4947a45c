/*
 * Combines a step count, the current step and the progress inside that step into one normalised
 * position on a total value. The constructor and setValues attach the calculator to the step
 * progress, setStepCounter attaches it to the counter, and their notifications then arrive in
 * objectUpdated. A progress change goes through update to the total, while a counter change
 * rewrites the step count and index that the next update reads. The initialiser at the top also
 * installs the functions through which progress hooks make and reach their values.
 */
#include "gui/menus/utotalprogresscalculator.h"

#include <algorithm>
#include <limits>

#include "gui/values/uvalue.h"
#include "storage/uprogresshook.h"

namespace Kestrovan {

namespace {

// The hooks' own abort values and the hooks' access to their values, here
// where the values' library is at hand (the storage library below makes
// hooks too).
const bool abortValueMaker = [] {
    UProgressHook::makeAbortValue = []() -> UValue* { return new UValue; };
    UProgressHook::valueAccess = [](UValue* value, UProgressHook::ValueOperation operation,
                                    int32 number, const char16* text) -> int32 {
        switch (operation) {
            case UProgressHook::kDropValue:
                value->dropReference();
                break;
            case UProgressHook::kSetText:
                value->fromString(text);
                break;
            case UProgressHook::kSetMin:
                value->setMin(number);
                break;
            case UProgressHook::kSetMax:
                value->setMax(number);
                break;
            case UProgressHook::kSetValue:
                value->setValue(number);
                break;
            case UProgressHook::kGetValue:
                return value->getValue();
        }
        return 0;
    };
    return true;
}();

}  // namespace

UTotalProgressCalculator::UTotalProgressCalculator(UValue* stepProgressValue, UValue* totalValue) {
    setValues(stepProgressValue, totalValue);
}

UTotalProgressCalculator::~UTotalProgressCalculator() {
    // Detaches from the watched values as well as releasing them: they may live on elsewhere and
    // would otherwise notify a destroyed calculator.
    setValues(nullptr, nullptr);
    setStepCounter(nullptr);
}

void UTotalProgressCalculator::setValues(UValue* stepProgressValue, UValue* totalValue) {
    // The new value gets its reference before the old one is released, so passing the value
    // already held cannot destroy it in between.
    if (stepProgressValue)
        stepProgressValue->addReference();
    if (stepProgress) {
        stepProgress->detachDependent(this);
        stepProgress->dropReference();
    }
    stepProgress = stepProgressValue;
    if (stepProgress)
        stepProgress->attachDependent(this);

    if (totalValue)
        totalValue->addReference();
    if (total)
        total->dropReference();
    total = totalValue;
}

void UTotalProgressCalculator::setStepCounter(UValue* counterValue) {
    if (counterValue)
        counterValue->addReference();
    if (counter) {
        counter->detachDependent(this);
        counter->dropReference();
    }
    counter = counterValue;
    if (counter) {
        counter->attachDependent(this);
        objectUpdated(counter, 1);
    }
}

void UTotalProgressCalculator::takeStepCount(int32 count) {
    // A count of 0 or less becomes 1, which keeps the division in update defined.
    stepCount = count <= 0 ? 1 : count;
    if (total)
        total->setMax(stepCount * kStepRange);
    currentStep = 0;
}

void UTotalProgressCalculator::setStepCount(int32 count) {
    takeStepCount(count);
}

void UTotalProgressCalculator::setCurrentStep(int32 index) {
    currentStep = index >= stepCount ? stepCount - 1 : index;
}

void UTotalProgressCalculator::update() {
    if (!stepProgress || !total)
        return;
    // Step 1 of 4 with its own progress at one half gives (1 + 0.5) / 4 = 0.375.
    float fraction = (static_cast<float>(currentStep) + stepProgress->getNormalized()) /
                     static_cast<float>(stepCount);
    total->setNormalized(fraction);
}

void UTotalProgressCalculator::objectUpdated(CmObject* changed, int32 message) {
    if (!changed)
        return;
    if (changed == stepProgress) {
        if (total)
            update();
        return;
    }
    if (changed == counter) {
        (void)message;
        // Counts beyond the int32 numbers stop at their end.
        const auto limited = [](int64 count) {
            return int32(std::clamp<int64>(count, 0, std::numeric_limits<int32>::max()));
        };
        int32 count = limited(counter->getSpan());
        // The count goes first because takeStepCount puts the step back to 0; the index read below
        // then sets it again within the new count.
        if (count != stepCount)
            takeStepCount(count);
        int32 index = limited(int64(counter->getValue()) - counter->getMin());
        if (index != currentStep)
            setCurrentStep(index);
    }
}

}  // namespace Kestrovan
