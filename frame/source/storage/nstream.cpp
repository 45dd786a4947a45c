/*
 * Carries stream reads and writes over a socket, plain or through a secure session. Connecting
 * swaps in a fresh socket, resolves the host, connects and then records the addresses; after that
 * readRaw and writeRaw both run the one loop in transfer, which picks up the socket and, once
 * startTls has set it, the session. The socket pointer is shared with abort, which may run in
 * another thread, so the working methods take it with a reference under socketLock and make their
 * slow calls outside the lock.
 */
#include "storage/nstream.h"

#include <sys/socket.h>

#include <algorithm>
#include <climits>

#include "base/classfactory.h"
#include "base/onetimeprocedure.h"
#include "storage/naddress.h"
#include "storage/nsocket.h"
#include "storage/ntlssession.h"

namespace Kestrovan {

namespace {

std::atomic<bool> networkReady{false};

bool startNetwork(OneTimeProcedure*) {
    NStream::setNetworkReady(true);
    return true;
}

OneTimeProcedure startUp(true, &startNetwork, "NStream", 50);

FObject* createStream() {
    return new NStream(1);
}

FObject* createUdpStream() {
    return new NUDPStream;
}

// The largest block one socket call moves.
constexpr int64 kMaxBlock = INT_MAX;

}  // namespace

MetaClass NStream::metaClass("NStream", &createStream, nullptr, &FStream::metaClass);
MetaClass NUDPStream::metaClass("NUDPStream", &createUdpStream, nullptr, &NStream::metaClass);

bool NStream::isNetworkReady() {
    return networkReady.load();
}

void NStream::setNetworkReady(bool ready) {
    networkReady = ready;
}

NStream::NStream(int32 resolveLocal)
    : socket(nullptr),
      aborted(0),
      connected(0),
      peerPort(0),
      localPort(0),
      bytesRead(0),
      observer(nullptr),
      resolveLocal(resolveLocal) {}

NStream::NStream(NSocket* accepted) : NStream(1) {
    socket = accepted;
    if (socket)
        socket->addReference();
    if (isNetworkReady())
        resolvePeerAddress();
}

// The copy gets a mutex of its own; the const_cast is there because retainSocket must lock the
// other's. Both streams then use one socket and one secure session, so disconnecting or aborting
// either closes the connection for both.
NStream::NStream(const NStream& other)
    : FStream(other),
      socket(const_cast<NStream&>(other).retainSocket()),
      aborted(other.aborted.load()),
      connected(other.connected),
      peerAddress(other.peerAddress),
      peerPort(other.peerPort),
      localAddress(other.localAddress),
      localPort(other.localPort),
      bytesRead(other.bytesRead),
      observer(other.observer),
      resolveLocal(other.resolveLocal),
      secure(other.secure) {
    if (observer)
        observer->addReference();
}

NStream::~NStream() {
    secure.reset();
    if (observer)
        observer->dropReference();
    if (socket)
        socket->dropReference();
}

NStream* NStream::clone() const {
    return new NStream(*this);
}

NSocket* NStream::retainSocket() {
    std::lock_guard<std::mutex> guard(socketLock);
    if (socket)
        socket->addReference();
    return socket;
}

NSocket* NStream::getSocket() {
    std::lock_guard<std::mutex> guard(socketLock);
    return socket;
}

// Swaps the pointer under the lock and drops the old reference afterwards, so a thread that has
// already retained the old socket can finish with it. When create fails, null is put in place and
// the stream is left without a socket.
NSocket* NStream::replaceSocket(int32 type, int32 protocol) {
    NSocket* made = new NSocket;
    if (made->create(AF_INET, type, protocol) != NSocket::kOk) {
        made->dropReference();
        made = nullptr;
    }
    NSocket* previous;
    {
        std::lock_guard<std::mutex> guard(socketLock);
        previous = socket;
        socket = made;
    }
    // The session is bound to the old socket, so the new connection starts plain until startTls
    // runs again.
    secure.reset();
    if (previous)
        previous->dropReference();
    // An abort that came first closes the new socket too.
    if (made && isAborted())
        made->close();
    return made;
}

bool NStream::connect(const char* host, uint16 port, int32 protocol) {
    return connectSocket(SOCK_STREAM, host, port, protocol, resolveLocal != 0);
}

bool NStream::connectSocket(int32 type, const char* host, uint16 port, int32 protocol,
                            bool findLocal) {
    if (!isNetworkReady())
        return false;
    NSocket* made = replaceSocket(type, protocol);
    if (!made)
        return false;
    uint32 address = 0;
    if (!NAddress::resolve(host, address))
        return false;
    // An abort while resolving or connecting leaves a closed socket, which isClosed catches even
    // if connectTo answered 0.
    if (made->connectTo(address, port) != 0 || made->isClosed())
        return false;
    if (findLocal)
        resolveLocalAddress();
    resolvePeerAddress();
    connected = 1;
    return true;
}

void NStream::resolveLocalAddress() {
    localAddress.assignText8("");
    NSocket* held = retainSocket();
    uint32 local = 0;
    if (held && held->getLocalAddress(local, &localPort) == NSocket::kOk) {
        String name;
        uint32 first = 0;
        // The text is made from the address lookupName hands back in first, not from the socket's
        // own; when the lookup fails it stays empty.
        if (NAddress::lookupName(local, name, first))
            localAddress = NAddress::toText(first);
    }
    if (held)
        held->dropReference();
}

void NStream::resolvePeerAddress() {
    peerAddress.assignText8(" ");
    NSocket* held = retainSocket();
    uint32 peer = 0;
    if (held && held->getPeerAddress(peer, &peerPort) == NSocket::kOk)
        peerAddress = NAddress::toText(peer);
    if (held)
        held->dropReference();
}

const String& NStream::getPeerAddressText() {
    resolvePeerAddress();
    return peerAddress;
}

const String& NStream::getLocalAddressText() {
    resolveLocalAddress();
    return localAddress;
}

// Closes the socket but keeps the pointer, so getSocket still returns the closed socket until a
// connect replaces it.
bool NStream::disconnect() {
    if (!isNetworkReady())
        return false;
    if (NSocket* held = retainSocket()) {
        held->close();
        held->dropReference();
    }
    connected = 0;
    return true;
}

void NStream::tellObserver(const void* data, int64 length) {
    if (observer && length > 0)
        observer->dataTransferred(data, length);
}

template <class Move>
int64 NStream::transfer(int64 count, bool reading, Move move) {
    if (!isNetworkReady() || count <= 0)
        return 0;
    // This reference and the session copy below last for the whole loop, so replacing the socket
    // meanwhile cannot free either under a running call.
    NSocket* held = retainSocket();
    if (!held)
        return 0;
    std::shared_ptr<NTlsSession> session = secure;
    int64 total = 0;
    while (total < count && !(reading && isAborted())) {
        // A count of 3000000000 asks for 2147483647 bytes first and, if all of them moved, for the
        // remaining 852516353.
        int32 block = static_cast<int32>(std::min(count - total, kMaxBlock));
        int32 moved = move(held, session.get(), total, block);
        // Zero is the end of the connection and a negative value an error; both end the loop, and
        // the caller sees only a total below count.
        if (moved <= 0)
            break;
        total += moved;
    }
    held->dropReference();
    return total;
}

int64 NStream::readRaw(void* buffer, int64 count) {
    if (!buffer)
        return 0;
    auto* bytes = static_cast<char*>(buffer);
    int64 total =
        transfer(count, true, [&](NSocket* held, NTlsSession* session, int64 at, int32 n) {
            return session ? session->read(bytes + at, n) : held->receive(bytes + at, n);
        });
    bytesRead += total;
    tellObserver(buffer, total);
    return total;
}

int64 NStream::writeRaw(const void* buffer, int64 count) {
    if (!buffer)
        return 0;
    const auto* bytes = static_cast<const char*>(buffer);
    int64 total =
        transfer(count, false, [&](NSocket* held, NTlsSession* session, int64 at, int32 n) {
            return session ? session->write(bytes + at, n) : held->send(bytes + at, n);
        });
    tellObserver(buffer, total);
    return total;
}

int64 NStream::seek(int64, int32) {
    return 0;
}

int64 NStream::tell() {
    return isNetworkReady() ? bytesRead : -1;
}

void NStream::rewind() {
    bytesRead = 0;
}

// Reads byte by byte through readRaw, so nothing past the line's end is consumed, and the
// terminator counts in bytesRead too. "ab\r\n" gives "ab" and 2, and a lone "\n" gives 0. If the
// connection ends after "ab", the result is still 2 and the next call answers -1. A carriage
// return before a zero byte stays in the line.
int32 NStream::readLine(String& line) {
    if (!isNetworkReady())
        return -1;
    line.assignText8("");
    bool gotByte = false;
    char last = 0;
    while (!isAborted()) {
        char c = 0;
        gotByte = readRaw(&c, 1) == 1;
        if (!gotByte)
            break;
        if (c == '\n' || c == 0) {
            last = c;
            break;
        }
        line.appendChar8(c);
        if (isAborted())
            break;
    }
    if (last == '\n' && line.length() > 0 && line.charAt8(line.length() - 1) == '\r')
        line.eraseRange(line.length() - 1, 1);
    if (isAborted())
        return -1;
    if (!gotByte && line.isEmpty())
        return -1;
    return line.length();
}

// Only the first call acts. The flag is set before the socket is fetched, while replaceSocket
// stores its socket before testing the flag, so whichever runs first, one of the two closes the
// new socket. Nothing here clears the flag, so a later connect on this stream fails as well.
void NStream::abort() {
    int32 expected = 0;
    if (!aborted.compare_exchange_strong(expected, 1))
        return;
    if (NSocket* held = retainSocket()) {
        held->close();
        held->dropReference();
    }
}

void NStream::setObserver(NStreamObserver* newObserver) {
    // The new reference is taken before the old one is dropped, so setting the same observer again
    // cannot destroy it in between.
    if (newObserver)
        newObserver->addReference();
    if (observer)
        observer->dropReference();
    observer = newObserver;
}

bool NStream::startTls(const char* host, String& error) {
    NSocket* held = retainSocket();
    if (!held || !connected) {
        if (held)
            held->dropReference();
        error.assignText8("Not connected");
        return false;
    }
    auto session = std::make_shared<NTlsSession>(held);
    held->dropReference();
    if (!session->handshake(host, error))
        return false;
    // Set only after the handshake succeeded; until then transfers do not see the session, which
    // holds its own reference to the socket.
    secure = session;
    return true;
}

NUDPStream* NUDPStream::clone() const {
    return new NUDPStream(*this);
}

bool NUDPStream::connect(const char* host, uint16 port, int32 protocol) {
    return connectSocket(SOCK_DGRAM, host, port, protocol, true);
}

}  // namespace Kestrovan
