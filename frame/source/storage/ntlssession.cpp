/*
 * Runs a TLS client over an NSocket by giving OpenSSL a transport whose reads and writes are the
 * socket's own receive and send. A handshake builds the context, loads the trusted authorities,
 * ties the session to the transport and sets the expected host before connecting; read and write
 * work only after the session exists. The authority file is shared by all sessions and guarded by
 * a mutex.
 */
#include "storage/ntlssession.h"

#include <arpa/inet.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <climits>
#include <mutex>
#include <string>

#include "storage/nsocket.h"

namespace Kestrovan {

namespace {

std::mutex authorityLock;
std::string authorityFile;

// The socket's send and receive as an OpenSSL transport.
int socketWrite(BIO* bio, const char* data, int length) {
    auto* socket = static_cast<NSocket*>(BIO_get_data(bio));
    // With no retry flag set, OpenSSL takes a -1 as a final failure and not as a request to call
    // again.
    BIO_clear_retry_flags(bio);
    return socket ? socket->send(data, length) : -1;
}

int socketRead(BIO* bio, char* data, int length) {
    auto* socket = static_cast<NSocket*>(BIO_get_data(bio));
    BIO_clear_retry_flags(bio);
    return socket ? socket->receive(data, length) : -1;
}

// OpenSSL flushes the transport during the handshake and gives up if that fails, so flush must
// answer 1 although nothing is buffered here.
long socketControl(BIO*, int command, long, void*) {
    return command == BIO_CTRL_FLUSH ? 1 : 0;
}

int socketCreate(BIO* bio) {
    // OpenSSL refuses to read or write through a BIO that is not marked as initialised.
    BIO_set_init(bio, 1);
    return 1;
}

BIO_METHOD* socketMethod() {
    static BIO_METHOD* method = [] {
        BIO_METHOD* made = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "NSocket");
        BIO_meth_set_write(made, &socketWrite);
        BIO_meth_set_read(made, &socketRead);
        BIO_meth_set_ctrl(made, &socketControl);
        BIO_meth_set_create(made, &socketCreate);
        return made;
    }();
    return method;
}

// An empty error queue means OpenSSL itself recorded no fault, as when the transport just stopped.
std::string lastErrorText() {
    unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (!code)
        return "the connection ended during the handshake";
    char text[256];
    ERR_error_string_n(code, text, sizeof(text));
    return text;
}

}  // namespace

NTlsSession::NTlsSession(NSocket* socket) : socket(socket), context(nullptr), session(nullptr) {
    if (socket)
        socket->addReference();
}

NTlsSession::~NTlsSession() {
    // The session goes first, and the transport with it, because that transport holds a bare
    // pointer to the socket released last.
    if (session)
        SSL_free(session);
    if (context)
        SSL_CTX_free(context);
    if (socket)
        socket->dropReference();
}

void NTlsSession::setAuthorityFile(const char* path) {
    std::lock_guard<std::mutex> guard(authorityLock);
    authorityFile = path ? path : "";
}

bool NTlsSession::handshake(const char* host, String& error) {
    ERR_clear_error();
    // An existing session is refused, so an object whose handshake failed in SSL_connect cannot
    // try again; startTls makes a new one each time.
    if (session || !socket || !host || !*host) {
        error.assignText8("No connection for a secure session");
        return false;
    }
    context = SSL_CTX_new(TLS_client_method());
    if (!context) {
        error.assignText8(lastErrorText().c_str());
        return false;
    }
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    int loaded;
    {
        std::lock_guard<std::mutex> guard(authorityLock);
        loaded = authorityFile.empty()
                     ? SSL_CTX_set_default_verify_paths(context)
                     : SSL_CTX_load_verify_locations(context, authorityFile.c_str(), nullptr);
    }
    if (loaded != 1) {
        error.assignText8("The trusted certificate authorities cannot be read");
        return false;
    }
    session = SSL_new(context);
    BIO* transport = session ? BIO_new(socketMethod()) : nullptr;
    if (!transport) {
        error.assignText8(lastErrorText().c_str());
        return false;
    }
    BIO_set_data(transport, socket);
    // One BIO serves both directions; the session now owns it and SSL_free releases it.
    SSL_set_bio(session, transport, transport);
    // A dotted address must be among the certificate's addresses, a name
    // among its names.
    in_addr dotted{};
    bool isAddress = inet_pton(AF_INET, host, &dotted) == 1;
    // The expected host must be set before SSL_connect, which checks it along with the chain. Only
    // a name is also sent to the server, to let it choose its certificate. The flag rejects
    // patterns such as w*.example.org but still allows *.example.org.
    if (isAddress) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(session), host);
    } else {
        SSL_set_tlsext_host_name(session, host);
        SSL_set_hostflags(session, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        SSL_set1_host(session, host);
    }
    if (SSL_connect(session) == 1)
        return true;
    long verified = SSL_get_verify_result(session);
    std::string reason = verified != X509_V_OK
                             ? std::string("The server's certificate does not verify: ") +
                                   X509_verify_cert_error_string(verified)
                             : "The secure connection failed: " + lastErrorText();
    ERR_clear_error();
    error.assignText8(reason.c_str());
    return false;
}

int32 NTlsSession::read(void* buffer, int32 count) {
    if (!session || count < 0)
        return -1;
    if (count == 0)
        return 0;
    int result = SSL_read(session, buffer, count);
    if (result > 0)
        return result;
    // The reason is read before the queue is cleared, since SSL_get_error looks at the queue. Only
    // the peer's closing notice gives 0; a connection cut without one gives -1.
    int reason = SSL_get_error(session, result);
    ERR_clear_error();
    return reason == SSL_ERROR_ZERO_RETURN ? 0 : -1;
}

int32 NTlsSession::write(const void* buffer, int32 count) {
    if (!session || count < 0)
        return -1;
    if (count == 0)
        return 0;
    int result = SSL_write(session, buffer, count);
    if (result > 0)
        return result;
    ERR_clear_error();
    return -1;
}

}  // namespace Kestrovan
