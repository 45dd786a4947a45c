// IConnector: the face through which outside code connects an object's port
// to another port. Devices answer it (PDevice).
#pragma once

#include "base/funknown.h"

namespace Kestrovan {

class IConnector : public FUnknown {
public:
    static constexpr FUID iid{0x2E7B5C19, 0xA04D4F8B, 0x9C31D6E2, 0x5F08A4B7};

    // Null disconnects every port (0); otherwise connects the first port of
    // the other direction with the given port: 0 done, 2 not a port or of
    // another type, 4 no port of that direction.
    virtual int32 connectPort(FUnknown* port) = 0;
    // Whether that port is connected with the given one.
    virtual bool isPortConnected(FUnknown* port) = 0;

protected:
    ~IConnector() = default;
};

}  // namespace Kestrovan
