// NBroadcastStream: UDP datagrams to the IPv4 broadcast address on a port
// (sender), or the datagrams that arrive on a port (receiver). A write sends
// one datagram; a read waits for one and answers its length, with the
// sender's address and port kept as the peer's.
#pragma once

#include "storage/nstream.h"

namespace Kestrovan {

class NBroadcastStream : public NStream {
    CMCLASS(NBroadcastStream, NStream)

public:
    enum Mode : uint16 { kSender = 0, kReceiver = 1 };

    explicit NBroadcastStream(uint16 mode = kSender) : NStream(1), port(0), mode(mode) {}
    NBroadcastStream(const NBroadcastStream& other) = default;
    NBroadcastStream* clone() const override;

    // Makes the datagram socket: a sender may broadcast, a receiver is bound
    // to the port on every address (or the one address set before).
    bool open(uint16 port);
    // For a receiver: the address it binds to, dotted text; false when it is
    // not one.
    bool setLocalAddress(const char* dotted);

    // Sender only: one datagram to 255.255.255.255 at the port (or to the
    // address set with setTargetAddress); the bytes sent or -1. 0 for a
    // receiver.
    int64 writeRaw(const void* buffer, int64 count) override;
    // Receiver only: waits for a datagram and answers its length (at most
    // count bytes); 0 when the socket was closed meanwhile or the receive
    // failed, and for a sender.
    int64 readRaw(void* buffer, int64 count) override;
    // No lines here: 0.
    int32 readLine(String& line) override;
    // The socket stays open until abort or the destructor: true.
    bool disconnect() override;

    // Where a sender's datagrams go, dotted text; the broadcast address
    // until set.
    bool setTargetAddress(const char* dotted);

    uint16 getPort() const { return port; }
    uint16 getMode() const { return mode; }

private:
    uint16 port;
    uint16 mode;
    uint32 target = 0xFFFFFFFF;
    uint32 bindAddress = 0;
};

}  // namespace Kestrovan
