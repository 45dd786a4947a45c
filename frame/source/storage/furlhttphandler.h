// FUrlHttpHandler: the handler of "http" URLs. Opening sends one HTTP/1.0 GET
// over a new TCP connection, reads the response header and leaves the stream
// at the body, which the caller reads like any stream and then closes. It
// follows redirections, answers requests for Basic credentials (the proxy's
// from the settings, the server's asked of the user through a dialog on the
// main thread) and takes its proxy settings from the defaults group
// "HttpHandlerDefaults" at every open.
//
// FUrlHttpsHandler serves "https" the same way over a secure connection: the
// server's certificate and name are verified before anything is sent, and
// through a proxy the connection is a tunnel to the server.
//
// What the client holds is kept to its place: server credentials are not
// sent to another host after a redirection, proxy credentials only to the
// proxy, a redirection never goes from "https" to another protocol, values
// that would break the request's lines are refused, and a server that keeps
// redirecting or asking for credentials fails the open after kMaxFollow
// repeats. Open blocks as long as the connection does; abort from another
// thread ends it.
#pragma once

#include <atomic>
#include <mutex>

#include "base/fcondition.h"
#include "storage/fmessagereceiverpart.h"
#include "storage/furlhandler.h"

namespace Kestrovan {

class FStream;
class FUrlStream;

class FUrlHttpHandler : public FUrlHandler {
    CMCLASS(FUrlHttpHandler, FUrlHandler)

public:
    static constexpr const char* kDefaultsGroup = "HttpHandlerDefaults";
    static constexpr const char* kAuthenticateMessage = "authenticate WWW";
    static constexpr const char* kUserAgent = "Kestrovan HTTP URL Handler";
    // Redirections and requests for credentials followed in one open.
    static constexpr int32 kMaxFollow = 10;

    explicit FUrlHttpHandler(FUrl* url = nullptr);
    // The same URL and stream, the flags and credentials; a fresh condition.
    FUrlHttpHandler(const FUrlHttpHandler& other);
    ~FUrlHttpHandler() override;
    FUrlHttpHandler* clone() const override;

    int32 getInterface(const FUID& id, void** obj) override;

    // Connects, sends the request and reads the response header: true with
    // the stream at the body; false, with the reason in getErrorText.
    bool open() override;
    // Disconnects and lets the stream go; false when none is held.
    bool close() override;
    // Ends a blocked receive (or a wait for the user's credentials) of an
    // open running in another thread.
    void abort() override;
    // The value of the last "Content-Length:" line received.
    int64 getSize() override;

    // On the main thread: "authenticate WWW" runs the login dialog and wakes
    // the open that waits for it; 1. Any other message: 0.
    int32 receiveMessage(IMessage* message);

    // Every non-empty line of the last response header, each with "\n".
    const String& getHeaderText() const { return headerText; }
    // Why the last open failed, in English; empty after a success.
    const String& getErrorText() const { return errorText; }
    // The status of the last response, 0 before one.
    int32 getStatus() const { return status; }

    static FUrlHandler* create(FUrl* url);
    // Registers the "http" kind (port 80) once.
    static void registerKind();

    // What a proxy's answer to CONNECT says: the tunnel is open (a whole
    // header with a 2xx status; the stream stands at the first byte after
    // it), the proxy wants credentials (407 with Basic), or anything else.
    enum TunnelReply : int32 { kTunnelOpen, kTunnelWantsCredentials, kTunnelRefused };
    // Reads the answer from the stream's position; status gets its status
    // (0 without one).
    static TunnelReply readTunnelReply(FStream& reply, int32& status);

protected:
    // The protocol this handler serves; a redirection is followed only to
    // it.
    virtual const char* getScheme() const { return "http"; }
    virtual bool isSecure() const { return false; }

private:
    struct ProxySettings;
    enum Step : int32 { kSucceeded, kFailed, kRepeat };

    Step openOnce();
    bool connectStream(FUrlStream* connection, const ProxySettings& proxy);
    bool openTunnel(FUrlStream* connection, const ProxySettings& proxy, Step& step);
    bool buildRequest(const ProxySettings& proxy, String& request);
    Step askForCredentials();
    static void followLocation(FUrl& target, const char16* location);
    Step failWith(const char* reason);
    void dropStream(bool disconnect);

    int64 contentLength;
    String headerText;
    int32 proxyAuth;
    int32 wwwAuth;
    String user;
    String password;
    int32 dialogResult;
    FCondition loginDone;
    String errorText;
    int32 status;
    std::atomic<bool> aborted;
    // The stream and the hold on it change on the opening thread while
    // abort reads them from another.
    std::mutex streamLock;
    FMessageReceiverPart<FUrlHttpHandler> receiverPart{*this};
};

class FUrlHttpsHandler : public FUrlHttpHandler {
    CMCLASS(FUrlHttpsHandler, FUrlHttpHandler)

public:
    explicit FUrlHttpsHandler(FUrl* url = nullptr) : FUrlHttpHandler(url) {}
    FUrlHttpsHandler(const FUrlHttpsHandler& other) = default;
    FUrlHttpsHandler* clone() const override;

    static FUrlHandler* create(FUrl* url);
    // Registers the "https" kind (port 443) once.
    static void registerKind();

protected:
    const char* getScheme() const override { return "https"; }
    bool isSecure() const override { return true; }
};

}  // namespace Kestrovan
