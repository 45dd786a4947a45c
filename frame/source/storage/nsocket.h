// NSocket: one IPv4 socket descriptor with the calls the network streams and
// the server make on it. Results: 0 success, -1 no descriptor (or the
// non-blocking switch failed), -3001 the socket could not be made, -3004 the
// peer or local address could not be read.
//
// Sends never raise the broken-pipe signal: a write to a closed connection
// answers an error. Close shuts the connection down for both directions
// first, so a receive, accept, wait or connect blocked in another thread
// returns (a blocking connect waits on a wake that close signals, as no time
// limit ends it before the system gives up); the
// descriptor itself is closed once no call is using it any more, so a number
// the system hands out again is never read or written by mistake.
//
// A clone shares the descriptor and the flags: closing any of them closes the
// one connection, and the descriptor is closed once, when it is closed or
// when its last holder goes.
#pragma once

#include <sys/socket.h>

#include <memory>

#include "containers/cmobject.h"

namespace Kestrovan {

class NSocket : public CmObject {
    CMCLASS(NSocket, CmObject)

public:
    enum Result : int32 {
        kOk = 0,
        kNoDescriptor = -1,
        kCreateFailed = -3001,
        kAddressFailed = -3004
    };
    enum Direction : int32 { kReading = 0, kWriting = 1, kExceptional = 2 };
    // waitReady's time-outs: 0 waits without limit, this one does not wait.
    static constexpr uint32 kWaitForever = 0;
    static constexpr uint32 kNoWait = 0xFFFFFFFF;

    // No descriptor.
    NSocket();
    // Takes over an accepted descriptor.
    explicit NSocket(int32 acceptedDescriptor);
    // Shares the other's descriptor and flags.
    NSocket(const NSocket& other);
    NSocket& operator=(const NSocket&) = delete;
    // Closes the descriptor when this is its last holder and it is open.
    ~NSocket() override;
    NSocket* clone() const override;

    // A new descriptor (the one held before is let go); -3001 when the
    // system refuses.
    int32 create(int32 domain, int32 type, int32 protocol);
    bool isValid() const;
    bool isClosed() const;
    // The descriptor while it is open, else -1.
    int32 getDescriptor() const;
    // Only the first time: shutdown for both directions, then the descriptor
    // is closed.
    void close();
    // Without a descriptor the wish is kept for create.
    int32 setNonBlocking(bool value);
    bool isNonBlocking() const;
    // Whether the descriptor becomes ready for the direction within the
    // time-out in milliseconds (kWaitForever, kNoWait or a count). An
    // ended or failed connection counts as ready to read and write.
    bool waitReady(int32 direction, uint32 milliseconds);
    // Bytes sent, -1 on error.
    int32 send(const void* buffer, int32 length);
    // Clears the buffer, then receives: bytes received, 0 at the end of the
    // connection, -1 on error.
    int32 receive(void* buffer, int32 length);
    // The next connection of a listening socket (a new socket owned by the
    // caller), or null. The peer's address goes to address and length when
    // given. A non-blocking socket retries every 20 ms with retry until it
    // is closed.
    NSocket* accept(sockaddr* address, socklen_t* length, bool retry);
    // The peer's or the local IPv4 address (host order) and port; -3004 with
    // the port set to 0 when it cannot be read.
    int32 getPeerAddress(uint32& address, uint16* port);
    int32 getLocalAddress(uint32& address, uint16* port);
    // 0 on success, 1 on failure.
    int32 setNoDelay(bool value);
    // 0 when the query fails.
    int32 getSendBufferSize();
    int32 getReceiveBufferSize();
    // 0 on success, 1 on failure.
    int32 setSendBufferSize(int32 value);
    int32 setReceiveBufferSize(int32 value);

    // The calls the server and streams make on the descriptor: each runs
    // while the descriptor is kept from being closed, and answers -1 with
    // errno EBADF when there is none or it is closed.
    int32 bindTo(uint32 address, uint16 port);
    int32 listenFor(int32 backlog);
    int32 connectTo(uint32 address, uint16 port);
    int32 setOption(int32 level, int32 name, int32 value);
    // An integer option; 0 when the query fails.
    int32 getOption(int32 level, int32 name);
    int32 sendTo(const void* buffer, int32 length, uint32 address, uint16 port);
    int32 receiveFrom(void* buffer, int32 length, uint32& address, uint16& port);

    // Builds an IPv4 socket address; address and port in host order.
    static sockaddr_storage makeAddress(uint32 address, uint16 port, socklen_t& length);

private:
    class Handle;
    std::shared_ptr<Handle> handle;
    // Kept for create while there is no descriptor.
    bool nonBlockingWish = false;
};

}  // namespace Kestrovan
