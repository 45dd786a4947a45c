// The attribute tree: named values exchanged with components and saved by
// persistent classes. IAttributes is the interface through which values pass
// as VariantValue holders.
#pragma once

#include "base/funknown.h"
#include "base/variantvalue.h"

namespace Kestrovan {

class IAttributes : public FUnknown {
public:
    static constexpr FUID iid{0x2E6D4F91, 0xB3A84C07, 0x8D51E26A, 0x7C90F4B3};

    // Stores the holder's value under key as an entry of the value's kind,
    // keeping its own copy of a text; 0 when it stored the value.
    virtual int32 set(const char* key, const VariantValue& value) = 0;
    // When an entry exists under key, fills value with it and answers 0;
    // otherwise answers 1 and leaves value as it was.
    virtual int32 get(const char* key, VariantValue& value) = 0;

protected:
    ~IAttributes() = default;
};

}  // namespace Kestrovan
