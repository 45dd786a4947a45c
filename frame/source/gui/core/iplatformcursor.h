// IPlatformCursor: a mouse cursor of the platform, as the framework's named
// cursors hold it; set makes it the current one. The platform layer makes
// them (the system kinds, cursors from bitmaps).
//
// Kept in this header so that the cursor classes reach it without linking
// the platform layer.
#pragma once

#include "base/funknown.h"

namespace Kestrovan {

class IPlatformCursor : public FUnknown {
public:
    static constexpr FUID iid{0x1D8E4B36, 0x72A94C5F, 0x8E03B6D1, 0x4C97A2E8};

    virtual void set() = 0;

protected:
    ~IPlatformCursor() = default;
};

}  // namespace Kestrovan
