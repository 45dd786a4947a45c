// IPersistent: what a component answers to be saved and loaded through a
// holder.
#pragma once

#include "base/funknown.h"

namespace Kestrovan {

class IPersistent : public FUnknown {
public:
    static constexpr FUID iid{0xBA1A4637, 0x3C9F46D0, 0xA65DBA0E, 0xB85DA829};

    // Writes the component's 16-byte class ID into classID; 0 on success.
    virtual int32 getClassID(uint8* classID) = 0;

protected:
    ~IPersistent() = default;
};

}  // namespace Kestrovan
