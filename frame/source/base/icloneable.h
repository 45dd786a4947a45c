// ICloneable: a component that can make a copy of itself. Values that own an
// interface copy it through this one when it is answered.
#pragma once

#include "base/funknown.h"

namespace Kestrovan {

class ICloneable : public FUnknown {
public:
    static constexpr FUID iid{0xD45406B9, 0x3A2D4443, 0x9DAD9BA9, 0x85A1454B};

    // A new copy with one reference for the caller, or null.
    virtual FUnknown* clone() = 0;

protected:
    ~ICloneable() = default;
};

}  // namespace Kestrovan
