// NTlsSession: transport security (TLS 1.2 or later, OpenSSL) on the client
// side of a connected socket. The handshake verifies the server's certificate
// chain against the trusted authorities and the certificate's names against
// the host name asked for; a certificate that does not verify ends the
// handshake with a text that says why. The bytes travel through the socket's
// own send and receive, so closing the socket wakes a blocked read as it
// does for plain connections.
#pragma once

#include "base/fstring.h"

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace Kestrovan {

class NSocket;

class NTlsSession {
public:
    // Holds a reference to the socket.
    explicit NTlsSession(NSocket* socket);
    ~NTlsSession();
    NTlsSession(const NTlsSession&) = delete;
    NTlsSession& operator=(const NTlsSession&) = delete;

    // The client handshake for the host (name or dotted address); false with
    // the reason in error when it fails.
    bool handshake(const char* host, String& error);
    // Bytes read, 0 at the end of the connection, -1 on error.
    int32 read(void* buffer, int32 count);
    // Bytes written, -1 on error.
    int32 write(const void* buffer, int32 count);

    // The authorities trusted from now on: a PEM file of certificates; null
    // or empty: the system's own.
    static void setAuthorityFile(const char* path);

private:
    NSocket* socket;
    SSL_CTX* context;
    SSL* session;
};

}  // namespace Kestrovan
