// UMatrixValue: the value that a description's "matrix" element binds to a
// matrix view: an integer value (the selected row) that owns the matrix
// definition the view shows. The view builder's matrix maker builds the
// view over that definition.
//
// This holds what the builder needs (the value's class and its
// definition); the plug-in table value derives from it and completes the
// rest (its table interface and column definitions) in place.
#pragma once

#include "gui/values/unumericvalue.h"

namespace Kestrovan {

class UMatrixDef;

class UMatrixValue : public UIntValue {
    FCLASS(UMatrixValue, UIntValue)

public:
    // Takes over the caller's reference to the definition (may be null).
    explicit UMatrixValue(UMatrixDef* definition);
    ~UMatrixValue() override;
    UMatrixValue(const UMatrixValue&) = delete;
    UMatrixValue& operator=(const UMatrixValue&) = delete;
    // A plain integer value of the same range: the definition stays with
    // this value.
    UIntValue* clone() const override { return new UIntValue(*this); }

    UMatrixDef* getMatrixDef() const { return definition; }

private:
    UMatrixDef* definition;
};

}  // namespace Kestrovan
