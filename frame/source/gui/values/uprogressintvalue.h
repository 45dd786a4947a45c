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
#pragma once

#include "gui/values/unumericvalue.h"

namespace Kestrovan {

class UProgressIntValue : public UIntValue {
    CMCLASS(UProgressIntValue, UIntValue)

public:
    // The controller's service of pending events during long work; null
    // until the application library is loaded.
    typedef void (*ServiceDuringWork)();
    static inline ServiceDuringWork serviceDuringWork = nullptr;

    UProgressIntValue(int32 min = 0, int32 max = 1) : UIntValue(min, max) {}
    UProgressIntValue(const UProgressIntValue& other) = default;

    // Stores as an integer value, then services pending events.
    void setValue(int32 value) override;
    using UIntValue::setValue;
    // Value, minimum and maximum.
    UProgressIntValue* clone() const override { return new UProgressIntValue(*this); }
    static FObject* create();
};

}  // namespace Kestrovan
