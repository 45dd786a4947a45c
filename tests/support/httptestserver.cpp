/*
 * Runs a listener whose one thread takes a connection through handshake, reading, recording, reply
 * and close before it accepts the next, so a slow client delays the others. The constructor binds
 * the socket before it starts that thread, and stop joins the thread before it closes the
 * connections left open. Recorded requests and held connections are shared between threads under
 * one lock. For TLS the authority's certificate is made first, since its name, key identifier and
 * key go into the server's.
 */
#include "httptestserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace KestrovanTest {

namespace {

// The two set_ctx calls fill what is otherwise uninitialised stack memory. Values such as "hash"
// and "keyid:always" are worked out from the certificates in the context, so their public keys
// must be set before. X509_add_ext stores a copy, hence the free.
void addExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    if (X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value)) {
        X509_add_ext(certificate, extension, -1);
        X509_EXTENSION_free(extension);
    }
}

// A null issuer makes a self-signed authority: the certificate is its own signer and key signs it.
// The caller owns the result.
X509* makeCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey,
                      long serial) {
    X509* certificate = X509_new();
    // The version field counts from zero: 2 means X.509 version 3, which extensions need.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509* signer = issuer ? issuer : certificate;
    X509_set_issuer_name(certificate, X509_get_subject_name(signer));
    if (!issuer) {
        addExtension(certificate, certificate, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(certificate, certificate, NID_key_usage, "critical,keyCertSign,cRLSign");
        addExtension(certificate, certificate, NID_subject_key_identifier, "hash");
    } else {
        addExtension(certificate, issuer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(certificate, issuer, NID_subject_alt_name, "DNS:localhost");
        addExtension(certificate, issuer, NID_ext_key_usage, "serverAuth");
        addExtension(certificate, issuer, NID_authority_key_identifier, "keyid:always");
    }
    // Signing comes last because the signature covers the fields and extensions set above.
    X509_sign(certificate, issuerKey ? issuerKey : key, EVP_sha256());
    return certificate;
}

}  // namespace

TlsIdentity::TlsIdentity(const std::string& authorityPath) : authorityPath(authorityPath) {
    EVP_PKEY* authorityKey = EVP_EC_gen("P-256");
    EVP_PKEY* serverKey = EVP_EC_gen("P-256");
    if (!authorityKey || !serverKey)
        return;
    X509* authority =
        makeCertificate(authorityKey, "Kestrovan Test Authority", nullptr, nullptr, 1);
    X509* server = makeCertificate(serverKey, "localhost", authority, authorityKey, 2);
    if (FILE* file = std::fopen(authorityPath.c_str(), "w")) {
        PEM_write_X509(file, authority);
        std::fclose(file);
    }
    context = SSL_CTX_new(TLS_server_method());
    // The context takes its own references to certificate and key, so the local ones can be freed
    // below. On failure it goes back to null, which isValid reports.
    if (context && (SSL_CTX_use_certificate(context, server) != 1 ||
                    SSL_CTX_use_PrivateKey(context, serverKey) != 1)) {
        SSL_CTX_free(context);
        context = nullptr;
    }
    X509_free(server);
    X509_free(authority);
    EVP_PKEY_free(serverKey);
    EVP_PKEY_free(authorityKey);
}

TlsIdentity::~TlsIdentity() {
    if (context)
        SSL_CTX_free(context);
}

// The zeroed address asks for port 0, and getsockname reads back the port chosen. The thread
// starts last, once listener and boundPort are set; the socket already listens, so a client may
// connect as soon as this returns. On failure listener is -1 and no thread runs.
HttpTestServer::HttpTestServer(Responder responder, const TlsIdentity* tls)
    : responder(std::move(responder)), tls(tls) {
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener, 8) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (listener >= 0)
            ::close(listener);
        listener = -1;
        return;
    }
    boundPort = ntohs(address.sin_port);
    thread = std::thread([this] { run(); });
}

// The thread polls listener, so it must have ended before the descriptor is closed.
HttpTestServer::~HttpTestServer() {
    stop();
    if (listener >= 0)
        ::close(listener);
}

// Must not be called from the responder, which runs on the thread joined here. After the join
// nothing can add to held, and a second call finds nothing left to do.
void HttpTestServer::stop() {
    stopping = true;
    if (thread.joinable())
        thread.join();
    std::lock_guard<std::mutex> guard(lock);
    for (int connection : held) ::close(connection);
    held.clear();
}

std::vector<std::string> HttpTestServer::requests() {
    std::lock_guard<std::mutex> guard(lock);
    return received;
}

// Each line in headers must bring its own \r\n, as just the empty line is added here; no
// Content-Length is worked out.
HttpTestServer::Reply HttpTestServer::answer(const std::string& statusLine,
                                             const std::string& headers, const std::string& body) {
    return Reply{statusLine + "\r\n" + headers + "\r\n" + body, false};
}

void HttpTestServer::run() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kLifetimeSeconds);
    int index = 0;
    while (!stopping && std::chrono::steady_clock::now() < deadline) {
        pollfd entry{listener, POLLIN, 0};
        // The wait ends after 50 ms so that stopping and the deadline are noticed without a
        // client.
        if (::poll(&entry, 1, 50) <= 0)
            continue;
        int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        // serve adds one entry to received per connection, failed handshakes included, so index is
        // also the request's place in requests().
        if (connection >= 0)
            serve(connection, index++);
    }
}

void HttpTestServer::serve(int connection, int index) {
    SSL* session = nullptr;
    if (tls) {
        session = SSL_new(tls->serverContext());
        SSL_set_fd(session, connection);
        if (SSL_accept(session) != 1) {
            ERR_clear_error();
            SSL_free(session);
            ::close(connection);
            std::lock_guard<std::mutex> guard(lock);
            received.push_back("");
            return;
        }
    }
    std::string request;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (request.find("\r\n\r\n") == std::string::npos && !stopping &&
           std::chrono::steady_clock::now() < until) {
        pollfd entry{connection, POLLIN, 0};
        // poll sees the socket, not bytes OpenSSL has already decrypted: a 1500-byte record read
        // into 1024 leaves 476 in the session, and waiting for the socket could then time out.
        if (!(session && SSL_pending(session) > 0) && ::poll(&entry, 1, 50) <= 0)
            continue;
        char buffer[1024];
        int got = session ? SSL_read(session, buffer, sizeof(buffer))
                          : static_cast<int>(::recv(connection, buffer, sizeof(buffer), 0));
        if (got <= 0)
            break;
        request.append(buffer, got);
    }
    {
        std::lock_guard<std::mutex> guard(lock);
        // Recorded before the reply goes out, so a client that has its answer finds the request in
        // requests(). A request cut short is recorded and answered too.
        received.push_back(request);
    }
    Reply reply = responder(request, index);
    // A send may take part of the bytes, so the loop goes on from sent.
    size_t sent = 0;
    while (sent < reply.bytes.size()) {
        int n = session ? SSL_write(session, reply.bytes.data() + sent,
                                    static_cast<int>(reply.bytes.size() - sent))
                        : static_cast<int>(::send(connection, reply.bytes.data() + sent,
                                                  reply.bytes.size() - sent, MSG_NOSIGNAL));
        if (n <= 0)
            break;
        sent += n;
    }
    if (session) {
        // A shutdown would tell the client that the stream is over, so a held connection gets
        // none. Freeing the session leaves the descriptor open, as SSL_set_fd does not take it
        // over.
        if (!reply.holdOpen)
            SSL_shutdown(session);
        SSL_free(session);
        ERR_clear_error();
    }
    if (reply.holdOpen) {
        std::lock_guard<std::mutex> guard(lock);
        held.push_back(connection);
        return;
    }
    ::close(connection);
}

}  // namespace KestrovanTest
