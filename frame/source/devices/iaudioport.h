// IAudioPort: the face of a port that carries audio. Besides the port
// itself it tells the role the port plays on its device ("main", "side" and
// the like), by which a port of another device may stand in for a missing
// one. Ports without audio answer 0 to the numeric questions.
#pragma once

#include "base/funknown.h"

namespace Kestrovan {
class IPort;
}

class IAudioPort : public Kestrovan::FUnknown {
public:
    static constexpr Kestrovan::FUID iid{0x3C0E59A2, 0x81B44F0D, 0x9E5A6C27, 0x4D1B8E63};

    // The number of channels the port carries.
    virtual int32 getChannelCount() = 0;
    // The speaker arrangement of those channels.
    virtual int32 getArrangement() = 0;
    // The port behind the face; no reference added.
    virtual Kestrovan::IPort* getPort() = 0;
    // The bus of the device the port belongs to.
    virtual int32 getBusIndex() = 0;
    // The role text (8-bit); empty or null when the port has none.
    virtual const char* getRole() = 0;

protected:
    ~IAudioPort() = default;
};
