// NMessenger: the messenger between programs, which sends messages to the
// objects of peer programs by the name they are registered under. Of it,
// this header holds what the local messenger needs to forward a message:
// the process's instance (null while there is none) and sending to every
// known peer.
#pragma once

#include "base/ftypes.h"

namespace Kestrovan {

class FMessage;

class NMessenger {
public:
    virtual ~NMessenger() = default;

    // The network messenger of the process; null while none is installed.
    static NMessenger* instance() { return installed; }
    // Installs the messenger (null removes it); the caller keeps ownership.
    static void setInstance(NMessenger* messenger) { installed = messenger; }

    // Sends the message under the name to every known peer program; the
    // caller keeps its reference.
    virtual void sendToAllPeers(const char* name, FMessage* message) = 0;

private:
    inline static NMessenger* installed = nullptr;
};

}  // namespace Kestrovan
