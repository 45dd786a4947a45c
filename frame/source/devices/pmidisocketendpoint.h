// PMidiSocketEndpoint: what the two socket kinds of a MIDI interface share:
// the system endpoint is connected exactly while the socket is open and has
// at least one connection. The socket calls the hooks below from its open,
// close and connection operations; the endpoint itself is connected by
// openEndpoint and disconnected by closeEndpoint, which the back end supplies.
#pragma once

#include "base/ftypes.h"

class PMidiSocketEndpoint {
public:
    bool isEndpointOpen() const { return endpointOpen != 0; }
    bool isPortOpen() const { return portOpen != 0; }

    virtual bool openEndpoint() = 0;
    virtual bool closeEndpoint() = 0;

protected:
    PMidiSocketEndpoint() = default;
    PMidiSocketEndpoint(const PMidiSocketEndpoint& other) = default;
    virtual ~PMidiSocketEndpoint() = default;

    // Open: when the port is closed, the endpoint is connected if the
    // socket has connections and the port marked open; true when it was
    // closed.
    bool openPort(bool connected) {
        if (portOpen)
            return false;
        if (connected)
            openEndpoint();
        portOpen = 1;
        return true;
    }
    // Close: when the port is open, the endpoint is disconnected if it is
    // connected and the port marked closed.
    void closePort() {
        if (!portOpen)
            return;
        if (endpointOpen)
            closeEndpoint();
        portOpen = 0;
    }
    // After a connection was added or removed.
    void connectionAdded(bool connected) {
        if (connected && !endpointOpen && portOpen)
            openEndpoint();
    }
    void connectionRemoved(bool connected) {
        if (!connected && endpointOpen)
            closeEndpoint();
    }

    // 32-bit booleans: the endpoint is connected; the device opened the port.
    int32 endpointOpen = 0;
    int32 portOpen = 0;
};
