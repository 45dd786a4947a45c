// NStream: a TCP connection seen as a byte stream, so that the typed reads
// and writes of the streamer, archives and line reading all travel over a
// socket. Byte order 1 (big-endian). Reading and writing block as long as
// the system's calls do; abort, the one call meant for another thread, closes
// the socket so that a blocked receive returns.
//
// NUDPStream is the same over a connected datagram socket.
//
// Every operation needs the process's network flag, which the start-up
// procedure "NStream" sets; before it is set every operation fails.
//
// A connected stream may be switched to transport security (startTls); its
// reads and writes then go through the secure session.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "containers/fstream.h"

namespace Kestrovan {

class NSocket;
class NTlsSession;

// Told of every block a network stream reads or writes.
class NStreamObserver : public CmObject {
    FCLASS(NStreamObserver, CmObject)

public:
    virtual void dataTransferred(const void* data, int64 length) = 0;
};

class NStream : public FStream {
    CMCLASS(NStream, FStream)

public:
    // No socket; with resolveLocal connect finds the local address text.
    explicit NStream(int32 resolveLocal = 1);
    // A stream over an accepted connection; holds its own reference to the
    // socket.
    explicit NStream(NSocket* accepted);
    // The same socket (a reference of its own), flags, texts, ports and
    // count.
    NStream(const NStream& other);
    ~NStream() override;
    NStream* clone() const override;

    // Resolves the host (dotted text or name), makes a new socket and
    // connects to the port; false when any step fails.
    virtual bool connect(const char* host, uint16 port, int32 protocol);
    // Closes the socket; true.
    virtual bool disconnect();
    // Receives until count bytes arrived, the connection ended or a receive
    // failed; the bytes received.
    int64 readRaw(void* buffer, int64 count) override;
    // Sends until all is sent or a send fails; the bytes sent.
    int64 writeRaw(const void* buffer, int64 count) override;
    // Nothing to seek: 0.
    int64 seek(int64 offset, int32 mode) override;
    // The bytes read since construction or the last rewind.
    int64 tell() override;
    using FStream::seek;
    using FStream::tell;
    // Only the count of bytes read goes back to 0.
    void rewind() override;

    // One line without its line feed (and a carriage return before it) or
    // zero byte: its length; -1 when aborted or when the connection ended
    // before the line began.
    virtual int32 readLine(String& line);
    using FStream::readLine;
    // From another thread: marks the stream aborted and closes the socket.
    virtual void abort();

    // Keeps a reference to the observer (null: none).
    void setObserver(NStreamObserver* newObserver);

    // The peer's dotted address (a blank when it cannot be read) and the
    // local one, read afresh.
    const String& getPeerAddressText();
    const String& getLocalAddressText();
    // The peer's address as last found, without asking again.
    const String& getPeerAddress() const { return peerAddress; }
    uint16 getPeerPort() const { return peerPort; }
    uint16 getLocalPort() const { return localPort; }
    bool isConnected() const { return connected != 0; }
    bool isAborted() const { return aborted.load() != 0; }
    // The socket (no reference added), null before a connect.
    NSocket* getSocket();

    // Switches a connected stream to transport security with the host's
    // certificate verified; false with the reason in error when the
    // handshake fails.
    bool startTls(const char* host, String& error);

    // The process's network flag.
    static bool isNetworkReady();
    static void setNetworkReady(bool ready);

protected:
    // connect with a socket of the type (SOCK_STREAM, SOCK_DGRAM).
    bool connectSocket(int32 type, const char* host, uint16 port, int32 protocol, bool findLocal);
    // A new socket of the kind (AF_INET) put in place of the one held; null
    // when it cannot be made or the stream was aborted.
    NSocket* replaceSocket(int32 type, int32 protocol);
    // The socket with a reference for the caller, or null.
    NSocket* retainSocket();
    void resolveLocalAddress();
    void resolvePeerAddress();
    void tellObserver(const void* data, int64 length);
    // Moves count bytes in blocks through move(socket, secure session or
    // null, offset, block size) until one moves nothing; reading stops when
    // the stream is aborted. The bytes moved.
    template <class Move>
    int64 transfer(int64 count, bool reading, Move move);

    std::mutex socketLock;
    NSocket* socket;
    std::atomic<int32> aborted;
    int32 connected;
    String peerAddress;
    uint16 peerPort;
    String localAddress;
    uint16 localPort;
    int64 bytesRead;
    NStreamObserver* observer;
    int32 resolveLocal;
    std::shared_ptr<NTlsSession> secure;
};

class NUDPStream : public NStream {
    CMCLASS(NUDPStream, NStream)

public:
    NUDPStream() : NStream(1) {}
    NUDPStream(const NUDPStream& other) = default;
    NUDPStream* clone() const override;

    // As NStream::connect over a datagram socket, which fixes the peer; the
    // local address is always resolved.
    bool connect(const char* host, uint16 port, int32 protocol) override;
};

}  // namespace Kestrovan
