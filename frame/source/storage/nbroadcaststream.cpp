/*
 * Sends or receives single UDP datagrams through the socket that the base stream holds. The mode
 * given at construction decides the direction: open prepares the socket for it, and raw transfers
 * the other way answer 0. The bind address is read in open and so must be set before; the target
 * is read at each write and can change in between.
 */
#include "storage/nbroadcaststream.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <algorithm>
#include <climits>

#include "base/classfactory.h"
#include "storage/naddress.h"
#include "storage/nsocket.h"

namespace Kestrovan {

namespace {

FObject* createBroadcastStream() {
    return new NBroadcastStream(NBroadcastStream::kSender);
}

bool parseDotted(const char* dotted, uint32& address) {
    in_addr parsed{};
    // A text that is not dotted IPv4 leaves address untouched, so a failed setter keeps the
    // previous value.
    if (!dotted || inet_pton(AF_INET, dotted, &parsed) != 1)
        return false;
    address = ntohl(parsed.s_addr);
    return true;
}

}  // namespace

MetaClass NBroadcastStream::metaClass("NBroadcastStream", &createBroadcastStream, nullptr,
                                      &NStream::metaClass);

NBroadcastStream* NBroadcastStream::clone() const {
    return new NBroadcastStream(*this);
}

bool NBroadcastStream::setLocalAddress(const char* dotted) {
    return parseDotted(dotted, bindAddress);
}

bool NBroadcastStream::setTargetAddress(const char* dotted) {
    return parseDotted(dotted, target);
}

bool NBroadcastStream::open(uint16 newPort) {
    port = newPort;
    NSocket* made = replaceSocket(SOCK_DGRAM, 0);
    if (!made)
        return false;
    if (mode == kSender)
        return made->setOption(SOL_SOCKET, SO_BROADCAST, 1) == 0;
    if (made->bindTo(bindAddress, port) != 0)
        return false;
    if (isNetworkReady())
        resolveLocalAddress();
    return true;
}

int64 NBroadcastStream::writeRaw(const void* buffer, int64 count) {
    if (mode != kSender || !isNetworkReady())
        return 0;
    // The reference taken here keeps the socket object until the send is over, even if the stream
    // gives it up meanwhile.
    NSocket* held = retainSocket();
    if (!held)
        return -1;
    int32 sent =
        held->sendTo(buffer, static_cast<int32>(std::min<int64>(count, INT_MAX)), target, port);
    held->dropReference();
    if (sent > 0)
        tellObserver(buffer, sent);
    return sent;
}

int64 NBroadcastStream::readRaw(void* buffer, int64 count) {
    if (mode != kReceiver || !isNetworkReady() || !buffer || count <= 0)
        return 0;
    NSocket* held = retainSocket();
    if (!held)
        return 0;
    int64 received = 0;
    // Closing the socket also ends the wait, so the closed state is checked before anything is
    // received.
    if (held->waitReady(NSocket::kReading, NSocket::kWaitForever) && !held->isClosed()) {
        uint32 from = 0;
        uint16 fromPort = 0;
        int32 length = held->receiveFrom(
            buffer, static_cast<int32>(std::min<int64>(count, INT_MAX)), from, fromPort);
        // An empty datagram answers 0 like a failed receive and leaves the peer of the previous
        // one in place.
        if (length > 0) {
            peerPort = fromPort;
            peerAddress = NAddress::toText(from);
            received = length;
        }
    }
    held->dropReference();
    bytesRead += received;
    tellObserver(buffer, received);
    return received;
}

int32 NBroadcastStream::readLine(String&) {
    return 0;
}

bool NBroadcastStream::disconnect() {
    return true;
}

}  // namespace Kestrovan
