// IComparer: the host's comparer of objects, offered to components through
// the class registry under the interface's own ID.
#pragma once

#include "base/funknown.h"

namespace Kestrovan {

class IComparer : public FUnknown {
public:
    static constexpr FUID iid{0x7A3D91C4, 0x5E2B4F08, 0x9C61B7A2, 0xD40E8F35};

    // 0 when a and b are the same object, 1 otherwise.
    virtual int32 isSame(FUnknown* a, FUnknown* b) = 0;
    // For two CmObjects: *result = -1, 0 or 1 and the answer 0. Otherwise, or
    // with a null result, 2 and *result untouched.
    virtual int32 compare(FUnknown* a, FUnknown* b, int32* result) = 0;

protected:
    ~IComparer() = default;
};

}  // namespace Kestrovan
