// The interfaces through which components hand text to each other.
#pragma once

#include "base/funknown.h"

namespace Kestrovan {

// A receiver into which a callee writes an 8-bit text.
class IStringResult : public FUnknown {
public:
    static constexpr FUID iid{0x550798BC, 0x872049DB, 0x84920A15, 0x3B50B7A8};

    // Receives an 8-bit, zero-terminated text; the receiver copies it.
    virtual void setText(const char* text) = 0;

protected:
    ~IStringResult() = default;
};

}  // namespace Kestrovan
