/*
 * Opens http and https URLs as a stream, directly or through the proxy named in the defaults. open
 * repeats openOnce while a step answers kRepeat, which happens after a redirection or a request
 * for credentials; the next round builds a new request from the changed URL and the flags
 * proxyAuth and wwwAuth. A secure request first passes a tunnel when a proxy is in use, then TLS,
 * and only then is sent. The opening thread and abort share the stream under streamLock, and the
 * login dialog hands its result back through loginDone.
 */
#include "storage/furlhttphandler.h"

#include <mutex>

#include "base/classfactory.h"
#include "base/onetimeprocedure.h"
#include "containers/base64.h"
#include "containers/translatedstring.h"
#include "storage/fdefaults.h"
#include "storage/fhttpresponseheader.h"
#include "storage/furl.h"
#include "storage/furlstream.h"
#include "storage/ucommondialog.h"

namespace Kestrovan {

namespace {

FObject* createHttpHandler() {
    return new FUrlHttpHandler;
}

TranslatedString loginTitle{u"Authentication needed", nullptr};

bool registerHttp(OneTimeProcedure*) {
    FUrlHttpHandler::registerKind();
    return true;
}

bool registerHttps(OneTimeProcedure*) {
    FUrlHttpsHandler::registerKind();
    return true;
}

OneTimeProcedure httpStartUp(true, &registerHttp, "FUrlHttpHandler", 50);
OneTimeProcedure httpsStartUp(true, &registerHttps, "FUrlHttpsHandler", 50);

int64 readInteger(FDefaults* group, const char* key) {
    FStringIDAttribute* record = group->getValues().find(key);
    return record ? record->getInt64() : 0;
}

String readText(FDefaults* group, const char* key) {
    const char16* text = group->getString16(key);
    return String(text ? text : u"");
}

// Whether the text may stand in a request line or a header line: no control
// characters, so no line can end inside it.
bool fitsInLine(const ConstString& text) {
    for (int32 i = 0; i < text.length(); i++) {
        char16 c = text.charAt16(i);
        if (c < 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

bool sameText(const ConstString& a, const ConstString& b, bool ignoreCase) {
    return a.length() == b.length() && a.compareFrom(0, b, -1, ignoreCase) == 0;
}

// "name: Basic " and the Base64 form of user:password, unless the encoder
// refuses the text.
void appendBasic(String& request, const char* name, const String& user, const String& password) {
    String pair(user);
    pair.widen(0);
    pair.appendText16(u":");
    pair.appendString(password);
    // Encoding comes before anything is appended, so a refusal leaves no half-written header. User
    // "a" with password "b" gives "a:b", and the line ends in "YTpi".
    if (!base64Encode(pair))
        return;
    request.appendText8(name);
    request.appendText8(": Basic ");
    request.appendString(pair);
    request.appendText8("\r\n");
}

// The host and port as "host:port".
String authority(const FUrl& url) {
    String text(url.getHost());
    String port;
    port.format8(":%u", static_cast<unsigned>(url.getPort()));
    text.appendString(port);
    return text;
}

// The request in the process's code page, written in one call.
bool sendText(FUrlStream* connection, String& text) {
    // Text that is still wide after narrow is not sent. After narrowing, the length counts bytes,
    // and a write that takes fewer counts as a failure.
    if (!text.narrow(0) || text.isWideText())
        return false;
    int64 length = text.length();
    return connection->writeRaw(text.chars8(), length) == length;
}

}  // namespace

MetaClass FUrlHttpHandler::metaClass("FUrlHttpHandler", &createHttpHandler, nullptr,
                                     &FUrlHandler::metaClass);
MetaClass FUrlHttpsHandler::metaClass("FUrlHttpsHandler", nullptr, nullptr,
                                      &FUrlHttpHandler::metaClass);

struct FUrlHttpHandler::ProxySettings {
    bool use = false;
    String host;
    uint16 port = 0;
    String user;
    String password;

    // Read afresh from the defaults; a missing group means no proxy.
    ProxySettings() {
        FDefaultPool* pool = FDefaultPool::instance();
        FDefaults* group = pool ? pool->getGroup(kDefaultsGroup, 0, false) : nullptr;
        if (!group)
            return;
        use = readInteger(group, "Use Proxy") != 0;
        host = readText(group, "Proxy Host");
        // Only the low 16 bits count: 65616 gives port 80.
        port = static_cast<uint16>(readInteger(group, "Proxy Port") & 0xFFFF);
        user = readText(group, "Proxy User");
        password = readText(group, "Proxy Passwd");
    }
};

FUrlHttpHandler::FUrlHttpHandler(FUrl* url)
    : FUrlHandler(url),
      contentLength(0),
      proxyAuth(0),
      wwwAuth(0),
      dialogResult(0),
      status(0),
      aborted(false) {}

FUrlHttpHandler::FUrlHttpHandler(const FUrlHttpHandler& other)
    : FUrlHandler(other),
      contentLength(other.contentLength),
      headerText(other.headerText),
      proxyAuth(other.proxyAuth),
      wwwAuth(other.wwwAuth),
      user(other.user),
      password(other.password),
      dialogResult(other.dialogResult),
      errorText(other.errorText),
      status(other.status),
      aborted(false) {}

// A login message may still be queued for this object; cancelling it keeps receiveMessage from
// running on a destroyed handler. The cast gives the same pointer that post was called with.
FUrlHttpHandler::~FUrlHttpHandler() {
    if (IMessenger* messenger = getMessenger())
        messenger->cancel(static_cast<FObject*>(this), nullptr);
}

FUrlHttpHandler* FUrlHttpHandler::clone() const {
    return new FUrlHttpHandler(*this);
}

FUrlHttpsHandler* FUrlHttpsHandler::clone() const {
    return new FUrlHttpsHandler(*this);
}

int32 FUrlHttpHandler::getInterface(const FUID& id, void** obj) {
    if (receiverPart.supply(id, obj))
        return kResultOk;
    return FUrlHandler::getInterface(id, obj);
}

FUrlHandler* FUrlHttpHandler::create(FUrl* url) {
    return new FUrlHttpHandler(url);
}

FUrlHandler* FUrlHttpsHandler::create(FUrl* url) {
    return new FUrlHttpsHandler(url);
}

void FUrlHttpHandler::registerKind() {
    static std::once_flag once;
    std::call_once(once,
                   [] { registerHandler(ConstString(u"http"), 80, &FUrlHttpHandler::create); });
}

void FUrlHttpsHandler::registerKind() {
    static std::once_flag once;
    std::call_once(once,
                   [] { registerHandler(ConstString(u"https"), 443, &FUrlHttpsHandler::create); });
}

int64 FUrlHttpHandler::getSize() {
    return contentLength;
}

FUrlHttpHandler::Step FUrlHttpHandler::failWith(const char* reason) {
    errorText.assignText8(reason);
    return kFailed;
}

// Takes streamLock itself, so it must not be called with the lock held. Without disconnect the
// stream is only released, as after a connection that was not made.
void FUrlHttpHandler::dropStream(bool disconnect) {
    std::lock_guard<std::mutex> guard(streamLock);
    if (disconnect && stream)
        static_cast<NStream*>(stream)->disconnect();
    holdStream(nullptr);
}

bool FUrlHttpHandler::close() {
    std::lock_guard<std::mutex> guard(streamLock);
    if (!stream)
        return false;
    bool done = static_cast<NStream*>(stream)->disconnect();
    holdStream(nullptr);
    return done;
}

// May run on another thread while open is busy. The flag is set before the stream is read, and
// openOnce stores its stream before testing the flag, so an abort at that moment is seen by one
// side or the other. The extra reference keeps the stream alive once the lock is released, even if
// the opening thread drops it meanwhile.
void FUrlHttpHandler::abort() {
    aborted = true;
    NStream* held = nullptr;
    {
        std::lock_guard<std::mutex> guard(streamLock);
        held = static_cast<NStream*>(stream);
        if (held)
            held->addReference();
    }
    if (held) {
        held->abort();
        held->dropReference();
    }
    // An open waiting for the user's credentials gives up.
    loginDone.signal();
}

bool FUrlHttpHandler::open() {
    {
        std::lock_guard<std::mutex> guard(streamLock);
        if (stream)
            return true;
    }
    if (!url) {
        failWith("No URL to open");
        return false;
    }
    aborted = false;
    errorText.assignText8("");
    // A refused redirection to another protocol lets the URL drop this
    // handler while it still runs.
    addReference();
    Step step = kRepeat;
    // Round 0 is the first request, so at most kMaxFollow more follow it. A server that redirects
    // in a circle or keeps refusing the credentials ends here with step still kRepeat.
    for (int32 round = 0; round <= kMaxFollow && step == kRepeat; round++) step = openOnce();
    if (step == kRepeat) {
        dropStream(true);
        failWith("Too many redirections or requests for credentials");
    }
    // This may destroy the handler, so nothing after it touches a member; step is a local.
    dropReference();
    return step == kSucceeded;
}

bool FUrlHttpHandler::buildRequest(const ProxySettings& proxy, String& request) {
    // Through a proxy a plain request names the whole URL; a secure one goes
    // through a tunnel and names only the path.
    bool viaProxy = proxy.use && !isSecure();
    String target;
    if (viaProxy) {
        url->getUrlText(target);
    } else {
        // The file part has no leading '/', so one is put before it: "my file.txt" is requested as
        // "/my%20file.txt".
        String path(url->getFile());
        FUrl::escapeText(path);
        target.assignText16(u"/");
        target.appendString(path);
    }
    const String& host = url->getHost();
    // Host and target are checked before any connection is made; a line break in either could end
    // the header line early and add lines of its own. openTunnel relies on this check for the host
    // it writes.
    if (host.isEmpty() || !fitsInLine(host) || !fitsInLine(target)) {
        failWith("The URL holds characters that cannot be sent in a request");
        return false;
    }
    request.assignText16(u"GET ");
    request.appendString(target);
    request.appendText8(" HTTP/1.0\r\nHost: ");
    request.appendString(host);
    request.appendText8("\r\n");
    // For a secure URL the proxy's credentials go into the CONNECT request instead, so the server
    // at the far end does not receive them.
    if (proxyAuth && viaProxy)
        appendBasic(request, "Proxy-Authorization", proxy.user, proxy.password);
    if (wwwAuth)
        appendBasic(request, "Authorization", user, password);
    request.appendText8("User-Agent: ");
    request.appendText8(kUserAgent);
    request.appendText8("\r\n\r\n");
    return true;
}

bool FUrlHttpHandler::connectStream(FUrlStream* connection, const ProxySettings& proxy) {
    String host(proxy.use ? proxy.host : url->getHost());
    uint16 port = proxy.use ? proxy.port : url->getPort();
    if (!host.narrow(0) || host.isWideText())
        return false;
    return connection->connect(host.chars8(), port, 6);
}

// Asks the proxy for a tunnel, with a first line such as "CONNECT host:443 HTTP/1.0". step is set
// only when the answer is false; it then holds what openOnce has to return, and the stream is
// already dropped.
bool FUrlHttpHandler::openTunnel(FUrlStream* connection, const ProxySettings& proxy, Step& step) {
    String request;
    request.assignText16(u"CONNECT ");
    request.appendString(authority(*url));
    request.appendText8(" HTTP/1.0\r\nHost: ");
    request.appendString(authority(*url));
    request.appendText8("\r\n");
    if (proxyAuth)
        appendBasic(request, "Proxy-Authorization", proxy.user, proxy.password);
    request.appendText8("User-Agent: ");
    request.appendText8(kUserAgent);
    request.appendText8("\r\n\r\n");
    if (!sendText(connection, request)) {
        dropStream(true);
        step = failWith("The request could not be sent to the proxy");
        return false;
    }
    TunnelReply reply = readTunnelReply(*connection, status);
    if (reply == kTunnelWantsCredentials) {
        // The next round sends the user and password from the defaults; the user is not asked. If
        // the proxy refuses them again, the limit in open ends the repetition.
        proxyAuth = 1;
        dropStream(true);
        step = kRepeat;
        return false;
    }
    if (reply != kTunnelOpen) {
        dropStream(true);
        step = failWith("The proxy did not open a tunnel to the server");
        return false;
    }
    return true;
}

FUrlHttpHandler::TunnelReply FUrlHttpHandler::readTunnelReply(FStream& reply, int32& replyStatus) {
    FHttpResponseHeader header;
    FHttpResponseHeader::Outcome outcome = header.read(reply);
    replyStatus = header.getStatus();
    if (outcome == FHttpResponseHeader::kProxyAuthenticate)
        return kTunnelWantsCredentials;
    if (outcome != FHttpResponseHeader::kComplete || replyStatus < 200 || replyStatus > 299)
        return kTunnelRefused;
    return kTunnelOpen;
}

FUrlHttpHandler::Step FUrlHttpHandler::openOnce() {
    headerText.assignText8("");
    status = 0;
    ProxySettings proxy;
    String request;
    if (proxy.use && !fitsInLine(proxy.host))
        return failWith("The proxy's host name holds characters that cannot be sent");
    if (!buildRequest(proxy, request))
        return kFailed;
    auto* connection = new FUrlStream(url);
    {
        std::lock_guard<std::mutex> guard(streamLock);
        // The handler's reference is what keeps connection valid from here on; after dropStream
        // the local pointer must not be used.
        holdStream(connection);
    }
    connection->dropReference();
    if (aborted) {
        dropStream(false);
        return failWith("The request was aborted");
    }
    if (!connectStream(connection, proxy)) {
        dropStream(false);
        return failWith(proxy.use ? "No connection to the proxy" : "No connection to the server");
    }
    if (isSecure()) {
        Step step = kFailed;
        if (proxy.use && !openTunnel(connection, proxy, step))
            return step;
        // The name given to TLS is the server's, also behind a proxy, because the handshake runs
        // through the tunnel with the server itself.
        String host(url->getHost());
        String reason;
        if (!host.narrow(0) || host.isWideText() || !connection->startTls(host.chars8(), reason)) {
            dropStream(true);
            errorText = reason.isEmpty() ? String("The server's name cannot be checked") : reason;
            return kFailed;
        }
    }
    if (!sendText(connection, request)) {
        dropStream(true);
        return failWith("The request could not be sent");
    }
    FHttpResponseHeader header;
    FHttpResponseHeader::Outcome outcome = header.read(*connection);
    headerText = header.getHeaderText();
    status = header.getStatus();
    if (aborted) {
        dropStream(true);
        return failWith("The request was aborted");
    }
    if (header.hasContentLength())
        contentLength = header.getContentLength();
    switch (outcome) {
        case FHttpResponseHeader::kComplete:
        // A header that ended early is accepted like a complete one; in both cases only a status
        // from 400 to 599 fails. On success the stream stays held for getStream.
        case FHttpResponseHeader::kEndedEarly:
            if (status >= 400 && status <= 599) {
                dropStream(true);
                String reason;
                reason.format8("The server answered with the status %d", status);
                errorText = reason;
                return kFailed;
            }
            return kSucceeded;
        case FHttpResponseHeader::kRedirect: {
            String previousHost(url->getHost());
            uint16 previousPort = url->getPort();
            String location(header.getLocation());
            location.widen(0);
            followLocation(*url, location.chars16());
            dropStream(true);
            // A change from http to https is refused as well, and the URL keeps its new address.
            if (!sameText(url->getProtocol(), ConstString(getScheme()), true))
                return failWith("Redirected to another protocol");
            // The server's credentials stay with the server that asked.
            if (!sameText(url->getHost(), previousHost, true) || url->getPort() != previousPort) {
                // With wwwAuth at 0 the next request carries no Authorization line, and the new
                // server has to ask for itself. proxyAuth stays, since the proxy does not change
                // with the URL.
                wwwAuth = 0;
                user.assignText8("");
                password.assignText8("");
            }
            return kRepeat;
        }
        case FHttpResponseHeader::kProxyAuthenticate:
            dropStream(true);
            if (!proxy.use)
                return failWith("A proxy asked for credentials, but none is in use");
            proxyAuth = 1;
            return kRepeat;
        case FHttpResponseHeader::kServerAuthenticate:
            // Takes effect in the next buildRequest, after the dialog has filled user and
            // password. The connection is closed first, so none stays open while the user types.
            wwwAuth = 1;
            dropStream(true);
            return askForCredentials();
        default:
            dropStream(true);
            return failWith(header.getError());
    }
}

// Moves the URL to where a "Location:" value points. An absolute value
// replaces the URL; a reference without a scheme keeps the protocol, host and
// port: "//host/path" names another host, "/path" a path on the same server,
// and anything else is taken relative to the current path's folder.
void FUrlHttpHandler::followLocation(FUrl& target, const char16* location) {
    std::u16string text(location ? location : u"");
    size_t first = text.find_first_not_of(u" \t");
    size_t last = text.find_last_not_of(u" \t\r\n");
    text = first == std::u16string::npos ? std::u16string() : text.substr(first, last - first + 1);
    size_t scheme = text.find(u"://");
    size_t slash = text.find(u'/');
    if (scheme != std::u16string::npos && (slash == std::u16string::npos || scheme < slash)) {
        target.setUrl(text.c_str());
        return;
    }
    if (text.empty())
        return;
    if (text.compare(0, 2, u"//") == 0) {
        String protocol(target.getProtocol());
        protocol.widen(0);
        std::u16string absolute(protocol.chars16());
        absolute += u":";
        absolute += text;
        target.setUrl(absolute.c_str());
        return;
    }
    std::u16string file;
    if (text[0] == u'/') {
        file = text.substr(1);
    } else {
        String current(target.getFile());
        current.widen(0);
        std::u16string base(current.chars16());
        // The query is cut off first, so a '/' inside it is not taken for a folder. From
        // "docs/a.html?x=1/2", "b.html" leads to "docs/b.html"; from "index.html", with no folder,
        // to "b.html".
        base = base.substr(0, base.find_first_of(u"?#"));
        size_t last = base.rfind(u'/');
        file = (last == std::u16string::npos ? std::u16string() : base.substr(0, last + 1)) + text;
    }
    String newFile;
    newFile.assignText16(file.c_str());
    target.setFile(newFile, false);
}

// Has the login dialog run by receiveMessage and waits for its result. The wait blocks this
// thread, so the message must be handled on another one or before post returns.
FUrlHttpHandler::Step FUrlHttpHandler::askForCredentials() {
    IMessenger* messenger = getMessenger();
    IMessage* message = messenger ? createMessage(kAuthenticateMessage) : nullptr;
    if (!message)
        return failWith("No one can be asked for credentials");
    // Reset before posting: a reset after it could wipe out the signal of a dialog that has
    // already ended, and the wait would not return.
    loginDone.reset();
    dialogResult = 0;
    if (messenger->post(static_cast<FObject*>(this), message) != kResultOk) {
        message->dropReference();
        return failWith("No one can be asked for credentials");
    }
    loginDone.wait();
    // abort signals loginDone too, so waking up does not mean the dialog has answered.
    if (aborted)
        return failWith("The request was aborted");
    return dialogResult ? kRepeat : failWith("No credentials were given");
}

int32 FUrlHttpHandler::receiveMessage(IMessage* message) {
    if (!message || !message->isMessage(kAuthenticateMessage))
        return 0;
    dialogResult = 0;
    String enteredUser;
    String enteredPassword;
    int32 result = CommonDialogGlobals::runLoginDialog(TranslatedString::get(loginTitle), u"", u"",
                                                       u"", enteredUser, enteredPassword);
    // A result of 0 leaves the former user and password in place and makes askForCredentials fail.
    if (result) {
        user = enteredUser;
        password = enteredPassword;
    }
    dialogResult = result;
    // Signalled last, so the waiting thread finds user, password and dialogResult already written.
    loginDone.signal();
    return 1;
}

}  // namespace Kestrovan
