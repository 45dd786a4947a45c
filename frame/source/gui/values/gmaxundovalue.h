// GMaxUndoValue: the integer value of the undo-step limit, whose maximum
// stands for "unlimited". At the maximum it shows the infinity sign; a text
// that does not begin with a digit (the infinity sign among them) sets the
// maximum.
#pragma once

#include "gui/values/unumericvalue.h"

namespace Kestrovan {

class GMaxUndoValue : public UIntValue {
    FCLASS(GMaxUndoValue, UIntValue)

public:
    GMaxUndoValue(int32 min, int32 max) : UIntValue(min, max) {}
    GMaxUndoValue(const GMaxUndoValue& other) = default;

    // The infinity sign at the maximum, else the number.
    void toString(String& text) override;
    // A text beginning with a digit is read as a number would be; any other
    // sets the maximum, as a user edit.
    void fromString(const char16* text) override;
    GMaxUndoValue* clone() const override { return new GMaxUndoValue(*this); }
};

}  // namespace Kestrovan
