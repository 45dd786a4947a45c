// UTotalProgressCalculator: turns a step counter and the progress inside the
// current step of a multi-step job into one total progress value. The total
// value's range is step count x 10000; its normalised position is (current
// step + step progress) / step count. The calculator watches the step
// progress value and the step counter value (their changes drive it) and
// holds a reference to each of its three values.
#pragma once

#include "containers/cmobject.h"

namespace Kestrovan {

class UValue;

class UTotalProgressCalculator : public CmObject {
    FCLASS(UTotalProgressCalculator, CmObject)

public:
    // One step, the first; no counter.
    UTotalProgressCalculator(UValue* stepProgress, UValue* total);
    ~UTotalProgressCalculator() override;
    UTotalProgressCalculator(const UTotalProgressCalculator&) = delete;
    UTotalProgressCalculator& operator=(const UTotalProgressCalculator&) = delete;

    // Watches and holds the new step progress value, holds the new total
    // value (either may be null).
    void setValues(UValue* stepProgress, UValue* total);
    // Watches and holds the counter and takes its state at once: its range
    // is the step count, its value minus its minimum the current step.
    void setStepCounter(UValue* counter);
    // At least 1; the total's maximum becomes count x 10000; back to step 0.
    void setStepCount(int32 count);
    // The last step for an index beyond it.
    void setCurrentStep(int32 index);
    void resetStep() { currentStep = 0; }
    // The total's normalised position from the step and its progress.
    void update();

    // A change of the step progress value updates the total; a change of
    // the counter takes its step count and current step (the total follows
    // at the next change of the step progress).
    void objectUpdated(CmObject* changed, int32 message) override;

    int32 getStepCount() const { return stepCount; }
    int32 getCurrentStep() const { return currentStep; }
    UValue* getStepProgressValue() const { return stepProgress; }
    UValue* getTotalValue() const { return total; }
    UValue* getStepCounter() const { return counter; }

    static constexpr int32 kStepRange = 10000;

private:
    void takeStepCount(int32 count);

    int32 stepCount = 1;
    int32 currentStep = 0;
    UValue* stepProgress = nullptr;
    UValue* total = nullptr;
    UValue* counter = nullptr;
};

}  // namespace Kestrovan
