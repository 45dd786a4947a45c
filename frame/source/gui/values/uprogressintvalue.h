// UProgressIntValue: the integer value behind progress bars and progress
// dialogs. Every new position keeps the user interface alive: after storing
// it as an integer value does, it lets the controller service pending events
// (at the rate the controller allows), so that a job that runs on the main
// thread still sees its dialog redrawn and its Abort button pressed.
//
// The service lives with the application's controller, above this library:
// the application library registers it (serviceDuringWork below) and runs it
// only on the main thread, so a position set from a worker thread only
// stores the value.
//
// A job on a worker thread may report through it while the main thread
// draws it: position, minimum and maximum are read and written atomically.
#pragma once

#include <atomic>

#include "base/fslotregistry.h"
#include "gui/values/unumericvalue.h"

namespace Kestrovan {

class UProgressIntValue : public UIntValue {
    CMCLASS(UProgressIntValue, UIntValue)

public:
    // The controller's service of pending events during long work; null
    // until the application library is loaded.
    typedef void (*ServiceDuringWork)();
    static inline ServiceDuringWork serviceDuringWork = nullptr;
    static inline const FSlot serviceDuringWorkSlot{
        &serviceDuringWork, "UProgressIntValue::serviceDuringWork", "kestrovan_gui_values",
        FSlot::filledBy("kestrovan_gui_app")};

    UProgressIntValue(int32 min = 0, int32 max = 1) : UIntValue(min, max) {}
    UProgressIntValue(const UProgressIntValue& other) = default;

    // Stores as an integer value, then services pending events.
    void setValue(int32 value) override;
    using UIntValue::setValue;
    int32 getValue() const override { return load(value); }
    int32 getMin() const override { return load(min); }
    int32 getMax() const override { return load(max); }
    // As an integer value's: a minimum above the maximum raises it, the
    // minimum stays for a new maximum, and the position follows.
    void setMin(int32 number) override;
    void setMax(int32 number) override;
    float getNormalized() const override;
    void setNormalized(float normalized) override;
    using UIntValue::setNormalized;
    // Value, minimum and maximum.
    UProgressIntValue* clone() const override { return new UProgressIntValue(*this); }
    static FObject* create();

private:
    static int32 load(const int32& word) {
        return std::atomic_ref<int32>(const_cast<int32&>(word)).load(std::memory_order_relaxed);
    }
    static void store(int32& word, int32 number) {
        std::atomic_ref<int32>(word).store(number, std::memory_order_relaxed);
    }
};

}  // namespace Kestrovan
