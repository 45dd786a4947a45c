// IPersistent: what a component answers to be saved and loaded through a
// holder: its class ID, from which the component registry makes a new
// instance, and its state, which it writes into and reads from an attribute
// tree.
#pragma once

#include "base/funknown.h"

namespace Kestrovan {

class IAttributes;

class IPersistent : public FUnknown {
public:
    static constexpr FUID iid{0xBA1A4637, 0x3C9F46D0, 0xA65DBA0E, 0xB85DA829};

    // Writes the component's 16-byte class ID into classID; 0 on success.
    virtual int32 getClassID(uint8* classID) = 0;
    // Writes the component's state into the tree; 0 on success.
    virtual int32 saveState(IAttributes* attributes) = 0;
    // Reads the component's state from the tree; 0 on success.
    virtual int32 loadState(IAttributes* attributes) = 0;

protected:
    ~IPersistent() = default;
};

}  // namespace Kestrovan
