// UValue: the observable value behind a control, and UFloatValue, a value of
// type float within limits. So far only the operations through which other
// values are handed to them; the header needs no library, so the containers
// may use it without linking the values.
#pragma once

#include "containers/cmobject.h"

namespace Kestrovan {

class UValue : public CmObject {
    FCLASS(UValue, CmObject)

public:
    // Sets the integer value and signals a change when it changed.
    virtual void setValue(int32 value) = 0;
    // Sets the value from a text, through the value's string representation
    // when it has one, else by the value's own rule; false when the text does
    // not give a value.
    virtual bool setText(const char16* text) = 0;
};

class UFloatValue : public UValue {
    FCLASS(UFloatValue, UValue)

public:
    // Sets the float value, constrained by the value's limits, and signals a
    // change when it changed.
    virtual void setFloatValue(float value) = 0;
};

}  // namespace Kestrovan
