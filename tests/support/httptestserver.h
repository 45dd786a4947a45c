// HttpTestServer: a small HTTP server for the network tests, on 127.0.0.1
// and a port the system picks. A thread of its own accepts connections one
// after the other, reads each request up to its empty line, records it, and
// answers with what the test's reply function gives for it (then closes the
// connection, unless the reply asks to keep it open until the server stops).
// Every wait is bounded: the server stops by itself after kLifetimeSeconds,
// and a connection that sends nothing is dropped after a few seconds.
//
// With a TlsIdentity the server speaks TLS: TlsIdentity makes, with
// OpenSSL's own calls, a certificate authority and a server certificate for
// the name "localhost" signed by it, and writes the authority's certificate
// to a PEM file that a client can trust.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef struct ssl_ctx_st SSL_CTX;

namespace KestrovanTest {

class TlsIdentity {
public:
    // The authority's PEM file goes to authorityPath.
    explicit TlsIdentity(const std::string& authorityPath);
    ~TlsIdentity();
    TlsIdentity(const TlsIdentity&) = delete;
    TlsIdentity& operator=(const TlsIdentity&) = delete;

    bool isValid() const { return context != nullptr; }
    SSL_CTX* serverContext() const { return context; }
    const std::string& authorityFile() const { return authorityPath; }

private:
    std::string authorityPath;
    SSL_CTX* context = nullptr;
};

class HttpTestServer {
public:
    static constexpr int kLifetimeSeconds = 20;

    struct Reply {
        std::string bytes;
        // Keep the connection open after the reply until the server stops.
        bool holdOpen = false;
    };
    // Gets the request (up to and with its empty line) and its number, 0
    // for the first.
    typedef std::function<Reply(const std::string& request, int index)> Responder;

    explicit HttpTestServer(Responder responder, const TlsIdentity* tls = nullptr);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    bool isRunning() const { return listener >= 0; }
    uint16_t port() const { return boundPort; }
    std::vector<std::string> requests();
    // Ends held connections and the thread.
    void stop();

    // A whole answer with the status line, headers and body.
    static Reply answer(const std::string& statusLine, const std::string& headers,
                        const std::string& body = "");

private:
    void run();
    void serve(int connection, int index);

    Responder responder;
    const TlsIdentity* tls;
    int listener = -1;
    uint16_t boundPort = 0;
    std::atomic<bool> stopping{false};
    std::mutex lock;
    std::vector<std::string> received;
    std::vector<int> held;
    std::thread thread;
};

}  // namespace KestrovanTest
