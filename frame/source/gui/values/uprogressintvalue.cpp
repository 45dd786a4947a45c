/*
 * Keeps a ranged integer position readable across threads and sends range changes and normalised
 * input through setValue whenever the position must move, so constraining, the change message and
 * event service share one path.
 */
#include "gui/values/uprogressintvalue.h"

#include <cmath>

namespace Kestrovan {

MetaClass UProgressIntValue::metaClass("UProgressIntValue", &UProgressIntValue::create, nullptr,
                                       &UIntValue::metaClass);

FObject* UProgressIntValue::create() {
    return static_cast<UValue*>(new UProgressIntValue(0, 1));
}

void UProgressIntValue::setValue(int32 number) {
    int32 constrained = constrain(number);
    if (constrained != load(value)) {
        store(value, constrained);
        signalChange(kChanged);
    }
    // Runs even when the position did not change, so a job that repeats a number still gets its
    // events serviced.
    if (serviceDuringWork)
        serviceDuringWork();
}

void UProgressIntValue::setMin(int32 number) {
    if (number == load(min))
        return;
    store(min, number);
    // The maximum is raised before setValue constrains to the range: 0..10 at 3 with a new minimum
    // of 20 becomes 20..20 at 20.
    if (number > load(max))
        store(max, number);
    if (number > load(value))
        setValue(number);
    else
        signalChange(kChanged);
}

void UProgressIntValue::setMax(int32 number) {
    if (number == load(max))
        return;
    store(max, number);
    if (number < load(value))
        setValue(number);
    else
        signalChange(kChanged);
}

float UProgressIntValue::getNormalized() const {
    int64 low = load(min), high = load(max);
    if (high == low)
        return 0.0f;
    return static_cast<float>(static_cast<int64>(load(value)) - low) /
           static_cast<float>(high - low);
}

void UProgressIntValue::setNormalized(float normalized) {
    int64 low = load(min), high = load(max);
    double position =
        static_cast<double>(low) +
        std::trunc(static_cast<double>(static_cast<float>(high - low) * normalized + 0.5f));
    // Over the full int32 range a normalised 1 gives 4294967296 - 2147483648 = 2147483648, one too
    // many for the cast.
    if (position > 2147483647.0)
        position = 2147483647.0;
    if (position < -2147483648.0)
        position = -2147483648.0;
    setValue(static_cast<int32>(position));
}

}  // namespace Kestrovan
