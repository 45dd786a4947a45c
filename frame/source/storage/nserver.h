// NServer: a listening TCP endpoint on a port of this host, which hands out
// the connections it accepts as network streams. States: 0 created, 1
// binding, 2 listening, 3 closed.
//
// It listens on every IPv4 address of the host unless it is told one address
// before listen (the tests keep their servers on 127.0.0.1).
#pragma once

#include "base/fstring.h"
#include "containers/cmobject.h"
#include "storage/nsocket.h"

namespace Kestrovan {

class NStream;

class NServer : public CmObject {
    CMCLASS(NServer, CmObject)

public:
    enum State : int32 { kCreated = 0, kBinding = 1, kListening = 2, kClosed = 3 };

    // Makes its socket (AF_INET, SOCK_STREAM, protocol); when that fails the
    // socket stays invalid and listen fails. Port 0: the system picks one.
    explicit NServer(uint16 port = 0, int32 protocol = 6);
    // Closes a valid socket; state 3.
    ~NServer() override;
    NServer(const NServer&) = delete;
    NServer& operator=(const NServer&) = delete;

    // The address listen binds to, dotted text; false (nothing changed) when
    // it is not one. The any-address until set.
    bool setLocalAddress(const char* dotted);
    // Binds and listens. A failed bind closes the socket (state stays 1); a
    // failed listen closes it with state 3.
    bool listen(int32 backlog);
    // The next connection as a new stream (owned by the caller), or null.
    NStream* accept();
    // Closes the socket (a blocked accept returns); state 3.
    void close();
    // The bound local port, 0 when it cannot be read.
    uint16 getPort();
    // The local host's name and address as the system names the bound
    // address, resolved on the first request.
    const String& getName();
    const String& getAddressText();

    int32 getState() const { return state; }
    NSocket& getSocket() { return socket; }

private:
    void resolve();

    String name;
    String address;
    uint16 port;
    // The protocol the socket was made with; kept, not asked again.
    [[maybe_unused]] int32 protocol;
    NSocket socket;
    int32 state;
    uint32 bindAddress = 0;
};

}  // namespace Kestrovan
