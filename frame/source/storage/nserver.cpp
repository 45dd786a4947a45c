/*
 * Runs a listening TCP socket through its life: the constructor makes the socket, listen binds it
 * and starts listening, accept wraps each connection in a stream. The socket is made only in the
 * constructor, so after a failed listen or a close a new server is needed.
 */
#include "storage/nserver.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include "base/classfactory.h"
#include "storage/naddress.h"
#include "storage/nstream.h"

namespace Kestrovan {

namespace {

FObject* createServer() {
    return new NServer(0, 6);
}

}  // namespace

MetaClass NServer::metaClass("NServer", &createServer, nullptr, &CmObject::metaClass);

NServer::NServer(uint16 port, int32 protocol) : port(port), protocol(protocol), state(kCreated) {
    socket.create(AF_INET, SOCK_STREAM, protocol);
}

NServer::~NServer() {
    if (socket.isValid())
        socket.close();
    state = kClosed;
}

bool NServer::setLocalAddress(const char* dotted) {
    in_addr parsed{};
    if (!dotted || inet_pton(AF_INET, dotted, &parsed) != 1)
        return false;
    bindAddress = ntohl(parsed.s_addr);
    return true;
}

bool NServer::listen(int32 backlog) {
    if (!socket.isValid() || socket.isClosed())
        return false;
    state = kBinding;
    if (socket.bindTo(bindAddress, port) != 0) {
        socket.close();
        return false;
    }
    if (socket.listenFor(backlog) != 0) {
        socket.close();
        state = kClosed;
        return false;
    }
    state = kListening;
    return true;
}

NStream* NServer::accept() {
    // No retry: a non-blocking socket with nothing waiting gives null at once.
    NSocket* accepted = socket.accept(nullptr, nullptr, false);
    if (!accepted)
        return nullptr;
    NStream* stream = new NStream(accepted);
    accepted->dropReference();
    return stream;
}

void NServer::close() {
    socket.close();
    state = kClosed;
}

uint16 NServer::getPort() {
    uint32 local = 0;
    // The answer overwrites port, which listen binds to, so ask only after listen.
    socket.getLocalAddress(local, &port);
    return port;
}

const String& NServer::getName() {
    if (name.isEmpty())
        resolve();
    return name;
}

const String& NServer::getAddressText() {
    if (address.isEmpty())
        resolve();
    return address;
}

// Runs again on later requests as long as the text asked for is still empty.
void NServer::resolve() {
    address.assignText8("");
    uint32 local = 0;
    if (socket.getLocalAddress(local, nullptr) != NSocket::kOk)
        return;
    uint32 first = 0;
    if (NAddress::lookupName(local, name, first))
        address = NAddress::toText(first);
}

}  // namespace Kestrovan
