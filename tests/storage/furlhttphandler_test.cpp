#include "storage/furlhttphandler.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "base/blockedthread.h"
#include "containers/fmemorystream.h"
#include "storage/ffilesystem.h"
#include "storage/fhttpresponseheader.h"
#include "storage/fnfilesystem.h"
#include "storage/furl.h"
#include "storage/furlstream.h"
#include "storage/imessenger.h"
#include "storage/nstream.h"
#include "storage/ntlssession.h"
#include "storage/ucommondialog.h"
#include "support/fuzzseedfile.h"
#include "support/httptestserver.h"
#include "support/memorydefaults.h"
#include "support/messengerdouble.h"
#include "support/nativepaths.h"
#include "support/temporaryfolder.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Delivers a posted message at once, on the thread that posts it, as the
// main thread's delivery pass would; the messages are the plain ones of the
// tests.
class InlineMessenger : public IMessenger {
public:
    InlineMessenger() : previous(MessengerGlobals::messenger) { MessengerGlobals::messenger = this; }
    ~InlineMessenger() { MessengerGlobals::messenger = previous; }
    int32 getInterface(const FUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    int32 addReference() override { return 1; }
    int32 dropReference() override { return 1; }
    int32 post(FUnknown* receiver, IMessage* message) override {
        posted++;
        if (IMessageReceiver* direct = queryInterface<IMessageReceiver>(receiver)) {
            direct->receiveMessage(message);
            direct->dropReference();
        }
        message->dropReference();
        return kResultOk;
    }
    int32 cancel(FUnknown*, IMessage*) override { return kResultOk; }
    int32 hasPosted(FUnknown*) override { return kResultFalse; }
    int posted = 0;
    IMessenger* previous;
    KestrovanTest::PlainMessageClass messages;
};

// The login dialog answers what the test sets.
struct Login {
    static inline int32 answer = 0;
    static inline int shown = 0;
    static int32 dialog(const char16*, const char16*, const char16*, const char16*, String& user,
                        String& password) {
        shown++;
        if (answer) {
            user.assignText8("alice");
            password.assignText8("secret");
        }
        return answer;
    }
};

std::string bodyOf(FStream* stream, int64 count) {
    std::string body(count, '\0');
    int64 read = stream->readRaw(body.data(), count);
    body.resize(read > 0 ? read : 0);
    return body;
}

std::string firstLine(const std::string& request) {
    return request.substr(0, request.find("\r\n"));
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class FUrlHttpHandlerThreaded : public ::testing::Test {
protected:
    void SetUp() override {
        NStream::setNetworkReady(true);
        FUrlHttpHandler::registerKind();
        FUrlHttpsHandler::registerKind();
        savedPool = FDefaultPool::instance();
        pool = std::make_unique<MemoryDefaultPool>();
        Login::answer = 0;
        Login::shown = 0;
        CommonDialogGlobals::loginRunner = &Login::dialog;
    }
    void TearDown() override {
        CommonDialogGlobals::loginRunner = nullptr;
        NTlsSession::setAuthorityFile(nullptr);
        pool.reset();
        FDefaultPool::setInstance(savedPool);
    }
    FUrl* urlFor(const HttpTestServer& server, const std::string& path, const char* scheme = "http",
                 const char* host = "127.0.0.1") {
        std::string text =
            std::string(scheme) + "://" + host + ":" + std::to_string(server.port()) + path;
        String wide(text.c_str());
        wide.widen(0);
        auto* url = new FUrl(wide.chars16());
        urls.emplace_back(url);
        return url;
    }
    FUrlHttpHandler* handlerOf(FUrl* url) {
        return FUrl::findHandler(url) ? static_cast<FUrlHttpHandler*>(url->getHandler()) : nullptr;
    }
    void useProxy(uint16 port) {
        pool->group.setInt("Use Proxy", 1);
        pool->group.setText("Proxy Host", u"127.0.0.1");
        pool->group.setInt("Proxy Port", port);
        pool->group.setText("Proxy User", u"proxyuser");
        pool->group.setText("Proxy Passwd", u"proxypass");
    }

    struct UrlRelease {
        void operator()(FUrl* url) const { url->dropReference(); }
    };
    std::vector<std::unique_ptr<FUrl, UrlRelease>> urls;
    FDefaultPool* savedPool = nullptr;
    std::unique_ptr<MemoryDefaultPool> pool;
};

TEST_F(FUrlHttpHandlerThreaded, GetsTheBodyAfterTheHeader) {
    std::string body(1000, 'b');
    HttpTestServer server([&](const std::string&, int) {
        return HttpTestServer::answer("HTTP/1.0 200 OK", "Content-Length: 1000\r\n", body);
    });
    FUrl* url = urlFor(server, "/dir/a%20b");
    FUrlHttpHandler* handler = handlerOf(url);
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->getSize(), 0);
    ASSERT_TRUE(handler->open()) << handler->getErrorText().chars8();
    EXPECT_EQ(handler->getSize(), 1000);
    EXPECT_EQ(handler->getStatus(), 200);
    EXPECT_EQ(std::string(handler->getHeaderText().chars8()),
              "HTTP/1.0 200 OK\nContent-Length: 1000\n");
    FStream* stream = handler->getStream();
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(stream->isOfClass("FUrlStream", false));
    EXPECT_EQ(static_cast<FUrlStream*>(stream)->getUrl(), url);
    EXPECT_EQ(bodyOf(stream, 2000), body);
    EXPECT_TRUE(handler->close());
    EXPECT_FALSE(handler->close());
    // A "%" already in the path is escaped again; the port is not named.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0],
              "GET /dir/a%2520b HTTP/1.0\r\nHost: 127.0.0.1\r\n"
              "User-Agent: Kestrovan HTTP URL Handler\r\n\r\n");
}

TEST_F(FUrlHttpHandlerThreaded, AnswersByStatusAndHeaderShape) {
    struct Case {
        const char* reply;
        bool opens;
        int64 size;
    } cases[] = {
        {"HTTP/1.0 404 Not Found\r\nContent-Length: 5\r\n\r\nerror", false, 5},
        {"HTTP/1.0 503 Busy\r\n\r\n", false, 0},
        {"HTTP/1.0 200 OK\r\nContent-length: 7\r\n\r\nbody", true, 0},
        // Whole lines, then the end of the connection: what came is taken.
        {"HTTP/1.0 200 OK\r\nServer: x\r\n", true, 0},
        // A line cut off by the end of the connection is not.
        {"HTTP/1.0 200 OK\r\nServ", false, 0},
        {"\r\n\r\n", false, 0},
        {"", false, 0},
        {"HTTP/1.0 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n", false, 0},
        // A redirection without a place to go stays where it is.
        {"HTTP/1.0 302 Found\r\n\r\nmoved", true, 0},
    };
    for (const Case& c : cases) {
        HttpTestServer server([&](const std::string&, int) {
            return HttpTestServer::Reply{c.reply, false};
        });
        FUrl* url = urlFor(server, "/x");
        FUrlHttpHandler* handler = handlerOf(url);
        ASSERT_NE(handler, nullptr);
        EXPECT_EQ(handler->open(), c.opens) << c.reply;
        EXPECT_EQ(handler->getSize(), c.size) << c.reply;
        if (!c.opens) {
            EXPECT_EQ(handler->getStream(), nullptr) << c.reply;
            EXPECT_FALSE(handler->getErrorText().isEmpty()) << c.reply;
            // A failed open leaves nothing behind that a second open takes
            // for success.
            EXPECT_FALSE(handler->open()) << c.reply;
        }
        handler->close();
    }
}

TEST_F(FUrlHttpHandlerThreaded, RefusesHeadersBeyondTheBounds) {
    std::string longLine = "X-Filler: " + std::string(FHttpResponseHeader::kMaxLineLength, 'a');
    std::string manyLines;
    for (int i = 0; i < 2000; i++) manyLines += "X-Line: " + std::string(40, 'c') + "\r\n";
    for (const std::string& headers : {longLine + "\r\n", manyLines}) {
        HttpTestServer server([&](const std::string&, int) {
            return HttpTestServer::answer("HTTP/1.0 200 OK", headers, "body");
        });
        FUrlHttpHandler* handler = handlerOf(urlFor(server, "/x"));
        EXPECT_FALSE(handler->open());
        EXPECT_TRUE(has(handler->getErrorText().chars8(), "too long"));
    }
}

TEST_F(FUrlHttpHandlerThreaded, FollowsRedirectionsWithinABound) {
    HttpTestServer server([&](const std::string& request, int) {
        if (has(request, "GET /old "))
            return HttpTestServer::answer(
                "HTTP/1.0 301 Moved",
                "Location: http://127.0.0.1:" + std::to_string(server.port()) + "/new\r\n");
        if (has(request, "GET /loop"))
            return HttpTestServer::answer(
                "HTTP/1.0 307 Again",
                "Location: http://127.0.0.1:" + std::to_string(server.port()) + "/loop\r\n");
        if (has(request, "GET /secure"))
            return HttpTestServer::answer("HTTP/1.0 302 Found",
                                          "Location: https://127.0.0.1:1/x\r\n");
        return HttpTestServer::answer("HTTP/1.0 200 OK", "Content-Length: 3\r\n", "new");
    });
    FUrl* url = urlFor(server, "/old");
    FUrlHttpHandler* handler = handlerOf(url);
    ASSERT_TRUE(handler->open()) << handler->getErrorText().chars8();
    EXPECT_EQ(bodyOf(handler->getStream(), 3), "new");
    EXPECT_EQ(text8(url->getFile()), "new");
    handler->close();

    FUrlHttpHandler* looping = handlerOf(urlFor(server, "/loop"));
    size_t before = server.requests().size();
    EXPECT_FALSE(looping->open());
    EXPECT_EQ(server.requests().size() - before, 1u + FUrlHttpHandler::kMaxFollow);
    EXPECT_EQ(looping->getStream(), nullptr);

    // Another protocol is not followed; the URL has taken the new value.
    FUrl* moved = urlFor(server, "/secure");
    FUrlHttpHandler* refused = handlerOf(moved);
    refused->addReference();
    EXPECT_FALSE(refused->open());
    EXPECT_EQ(text8(moved->getProtocol()), "https");
    EXPECT_EQ(moved->getPort(), 1);
    // The handler of the old protocol is let go; it finished its open.
    EXPECT_EQ(moved->getHandler(), nullptr);
    refused->dropReference();
}

TEST_F(FUrlHttpHandlerThreaded, AsksForServerCredentialsOnlyAfterA401) {
    InlineMessenger messenger;
    Login::answer = 1;
    HttpTestServer server([&](const std::string& request, int) {
        if (!has(request, "Authorization: Basic YWxpY2U6c2VjcmV0\r\n"))
            return HttpTestServer::answer("HTTP/1.0 401 Unauthorized",
                                          "WWW-Authenticate: Basic realm=\"r\"\r\n");
        if (has(request, "GET /elsewhere"))
            return HttpTestServer::answer(
                "HTTP/1.0 302 Found",
                "Location: http://localhost:" + std::to_string(server.port()) + "/other\r\n");
        return HttpTestServer::answer("HTTP/1.0 200 OK", "", "ok");
    });
    // The user and password of the URL text are not sent.
    std::string text = "http://joe:pw@127.0.0.1:" + std::to_string(server.port()) + "/in";
    String wide(text.c_str());
    wide.widen(0);
    auto* url = new FUrl(wide.chars16());
    urls.emplace_back(url);
    FUrlHttpHandler* handler = handlerOf(url);
    ASSERT_TRUE(handler->open()) << handler->getErrorText().chars8();
    EXPECT_EQ(Login::shown, 1);
    std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(has(requests[0], "Authorization"));
    EXPECT_TRUE(has(requests[1], "Authorization: Basic YWxpY2U6c2VjcmV0\r\n"));
    handler->close();
    // Later opens of the handler send them at once.
    ASSERT_TRUE(handler->open());
    EXPECT_EQ(server.requests().size(), 3u);
    handler->close();

    // A redirection to another host does not take them along: the new host
    // asks on its own.
    FUrl* away = urlFor(server, "/elsewhere");
    FUrlHttpHandler* moving = handlerOf(away);
    ASSERT_TRUE(moving->open()) << moving->getErrorText().chars8();
    moving->close();
    requests = server.requests();
    ASSERT_EQ(requests.size(), 7u);
    EXPECT_TRUE(has(requests[4], "GET /elsewhere"));
    EXPECT_TRUE(has(requests[4], "Authorization"));
    EXPECT_TRUE(has(requests[5], "GET /other"));
    EXPECT_TRUE(has(requests[5], "Host: localhost\r\n"));
    EXPECT_FALSE(has(requests[5], "Authorization"));
    EXPECT_EQ(Login::shown, 3);
}

TEST_F(FUrlHttpHandlerThreaded, FollowsARelativeLocationOnTheSameServer) {
    // A value without a scheme is a path (or "//" a host) relative to the URL
    // that was asked for, not a host name.
    struct Case {
        const char* start;
        std::string location;
        const char* file;
    } cases[] = {
        {"/dir/old", "/top/new", "top/new"},
        {"/dir/old?q=a/b", "new", "dir/new"},
        {"/old", "sub/new", "sub/new"},
        {"/dir/old", "//127.0.0.1:PORT/far/new", "far/new"},
    };
    for (Case& c : cases) {
        HttpTestServer server([&](const std::string& request, int) {
            if (has(request, std::string("GET ") + c.start + " ")) {
                std::string location = c.location;
                if (size_t at = location.find("PORT"); at != std::string::npos)
                    location.replace(at, 4, std::to_string(server.port()));
                return HttpTestServer::answer("HTTP/1.0 302 Found",
                                              "Location: " + location + "\r\n");
            }
            return HttpTestServer::answer("HTTP/1.0 200 OK", "Content-Length: 2\r\n", "ok");
        });
        FUrl* url = urlFor(server, c.start);
        FUrlHttpHandler* handler = handlerOf(url);
        ASSERT_TRUE(handler->open()) << c.location << ": " << handler->getErrorText().chars8();
        EXPECT_EQ(bodyOf(handler->getStream(), 2), "ok") << c.location;
        EXPECT_EQ(text8(url->getHost()), "127.0.0.1") << c.location;
        EXPECT_EQ(url->getPort(), server.port()) << c.location;
        EXPECT_EQ(text8(url->getFile()), c.file) << c.location;
        std::vector<std::string> requests = server.requests();
        ASSERT_EQ(requests.size(), 2u) << c.location;
        EXPECT_TRUE(has(requests[1], std::string("GET /") + c.file + " ")) << requests[1];
        handler->close();
    }
}

TEST_F(FUrlHttpHandlerThreaded, FailsWhenTheLoginIsCancelledOrNobodyCanAsk) {
    HttpTestServer server([&](const std::string&, int) {
        return HttpTestServer::answer("HTTP/1.0 401 Unauthorized", "WWW-Authenticate: Basic\r\n");
    });
    FUrlHttpHandler* handler = handlerOf(urlFor(server, "/x"));
    // Without a messenger there is no main thread to ask.
    IMessenger* processMessenger = MessengerGlobals::messenger;
    MessengerGlobals::messenger = nullptr;
    EXPECT_FALSE(handler->open());
    MessengerGlobals::messenger = processMessenger;
    EXPECT_EQ(Login::shown, 0);
    InlineMessenger messenger;
    EXPECT_FALSE(handler->open());
    EXPECT_EQ(Login::shown, 1);
    EXPECT_EQ(messenger.posted, 1);
}

TEST_F(FUrlHttpHandlerThreaded, GoesThroughTheProxyWithItsCredentialsOnlyForIt) {
    HttpTestServer proxy([&](const std::string& request, int) {
        if (!has(request, "Proxy-Authorization: Basic cHJveHl1c2VyOnByb3h5cGFzcw==\r\n"))
            return HttpTestServer::answer("HTTP/1.0 407 Proxy Authentication Required",
                                          "Proxy-Authenticate: Basic realm=\"p\"\r\n");
        return HttpTestServer::answer("HTTP/1.0 200 OK", "", "via proxy");
    });
    useProxy(proxy.port());
    auto* url = new FUrl(u"http://example.invalid/page.html");
    urls.emplace_back(url);
    FUrlHttpHandler* handler = handlerOf(url);
    ASSERT_TRUE(handler->open()) << handler->getErrorText().chars8();
    EXPECT_EQ(bodyOf(handler->getStream(), 9), "via proxy");
    handler->close();
    std::vector<std::string> requests = proxy.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(firstLine(requests[0]), "GET http://example.invalid:80/page.html HTTP/1.0");
    EXPECT_TRUE(has(requests[0], "Host: example.invalid\r\n"));
    EXPECT_FALSE(has(requests[0], "Proxy-Authorization"));

    // Without the proxy the flag stays, but its credentials are not sent to
    // the server.
    HttpTestServer server([&](const std::string&, int) {
        return HttpTestServer::answer("HTTP/1.0 200 OK", "", "direct");
    });
    pool->group.setInt("Use Proxy", 0);
    std::string text = "http://127.0.0.1:" + std::to_string(server.port()) + "/d";
    String wide(text.c_str());
    wide.widen(0);
    url->setUrl(wide.chars16());
    ASSERT_EQ(url->getHandler(), handler);
    ASSERT_TRUE(handler->open()) << handler->getErrorText().chars8();
    handler->close();
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(firstLine(server.requests()[0]), "GET /d HTTP/1.0");
    EXPECT_FALSE(has(server.requests()[0], "Proxy-Authorization"));
}

TEST_F(FUrlHttpHandlerThreaded, RefusesValuesThatWouldBreakTheRequestLines) {
    HttpTestServer server([&](const std::string&, int) {
        return HttpTestServer::answer("HTTP/1.0 200 OK", "", "x");
    });
    auto* url = new FUrl("http", "127.0.0.1\r\nX-Injected: 1", u"x");
    urls.emplace_back(url);
    url->setPort(server.port());
    FUrlHttpHandler* handler = handlerOf(url);
    EXPECT_FALSE(handler->open());
    // Through a proxy the whole URL text is sent: its path is checked too.
    useProxy(server.port());
    auto* pathUrl = new FUrl("http", "example.invalid", u"x");
    urls.emplace_back(pathUrl);
    pathUrl->setFile(ConstString(u"a\r\nX-Injected: 1"), false);
    EXPECT_FALSE(handlerOf(pathUrl)->open());
    pool->group.setText("Proxy Host", u"127.0.0.1\n");
    auto* plain = new FUrl("http", "example.invalid", u"x");
    urls.emplace_back(plain);
    EXPECT_FALSE(handlerOf(plain)->open());
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(FUrlHttpHandlerThreaded, AbortEndsAnOpenBlockedInTheHeader) {
    HttpTestServer server([&](const std::string&, int) {
        return HttpTestServer::Reply{"HTTP/1.0 200 OK\r\nServer: slow\r\n", true};
    });
    FUrlHttpHandler* handler = handlerOf(urlFor(server, "/x"));
    bool opened = true;
    std::atomic<pid_t> openerId{0};
    std::thread opener([&] {
        openerId = KestrovanTest::currentThreadId();
        opened = handler->open();
    });
    while (server.requests().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(KestrovanTest::waitUntilBlockedOnInput(openerId));
    handler->abort();
    opener.join();
    EXPECT_FALSE(opened);
    EXPECT_EQ(handler->getStream(), nullptr);
    server.stop();
}

namespace {

// A port on 127.0.0.1 whose connects never complete: a listener that is
// never accepted from, with its one-place queue taken, drops every further
// connection request, so a connect waits until the system gives up (two
// minutes). Nothing leaves the machine.
class Blackhole {
public:
    Blackhole() {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            ::listen(listener, 0) != 0)
            return;
        port = ntohs(address.sin_port);
        for (int& filler : fillers) {
            filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            ::connect(filler, reinterpret_cast<sockaddr*>(&address), length);
        }
    }
    ~Blackhole() {
        close();
        for (int filler : fillers) ::close(filler);
    }
    // Lets waiting connects fail at their next try.
    void close() {
        if (listener >= 0)
            ::close(listener);
        listener = -1;
    }
    // The connections to it whose request waits for an answer (SYN_SENT).
    int waiting() const {
        std::ifstream table("/proc/net/tcp");
        std::string line;
        std::getline(table, line);
        int count = 0;
        char remote[16];
        std::snprintf(remote, sizeof remote, "0100007F:%04X", port);
        while (std::getline(table, line)) {
            std::istringstream fields(line);
            std::string slot, local, peer, state;
            fields >> slot >> local >> peer >> state;
            count += peer == remote && state == "02";
        }
        return count;
    }

    uint16 port = 0;

private:
    int listener = -1;
    int fillers[3] = {-1, -1, -1};
};

}  // namespace

TEST_F(FUrlHttpHandlerThreaded, AbortEndsAnOpenBlockedInConnectingAfterARedirection) {
    Blackhole blackhole;
    ASSERT_NE(blackhole.port, 0);
    const int before = blackhole.waiting();
    HttpTestServer server([&](const std::string&, int) {
        return HttpTestServer::answer(
            "HTTP/1.0 302 Found",
            "Location: http://127.0.0.1:" + std::to_string(blackhole.port) + "/new\r\n");
    });
    FUrlHttpHandler* handler = handlerOf(urlFor(server, "/old"));
    std::atomic<bool> done{false};
    bool opened = true;
    std::thread opener([&] {
        opened = handler->open();
        done = true;
    });
    // The redirected connect is under way.
    for (int i = 0; i < 2000 && blackhole.waiting() <= before && !done; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GT(blackhole.waiting(), before);
    handler->abort();
    // Bounded far below the system's own give-up.
    for (int i = 0; i < 2000 && !done; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(done) << "abort did not end the connect";
    blackhole.close();
    opener.join();
    EXPECT_FALSE(opened);
    EXPECT_EQ(handler->getStream(), nullptr);
    server.stop();
}

TEST_F(FUrlHttpHandlerThreaded, TheFileSystemOpensAndClosesUrlStreams) {
    HttpTestServer server([&](const std::string&, int) {
        return HttpTestServer::answer("HTTP/1.0 200 OK", "", "file system");
    });
    FUrl* url = urlFor(server, "/fs");
    FStream* stream = gFileSystem->openRead(url, FNFileSystem::kModeUrl, nullptr);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(bodyOf(stream, 11), "file system");
    EXPECT_EQ(url->getHandler()->getStream(), stream);
    EXPECT_TRUE(gFileSystem->closeStream(stream));
    EXPECT_EQ(url->getHandler()->getStream(), nullptr);
}

class FUrlHttpsHandlerThreaded : public FUrlHttpHandlerThreaded {
protected:
    void SetUp() override {
        FUrlHttpHandlerThreaded::SetUp();
        ASSERT_TRUE(folder.isValid());
        identity = std::make_unique<TlsIdentity>(folder / "authority.pem");
        ASSERT_TRUE(identity->isValid());
        NTlsSession::setAuthorityFile((folder / "authority.pem").c_str());
    }
    TemporaryFolder folder;
    std::unique_ptr<TlsIdentity> identity;
};

TEST_F(FUrlHttpsHandlerThreaded, GetsTheBodyOverAVerifiedConnection) {
    HttpTestServer server(
        [&](const std::string&, int) {
            return HttpTestServer::answer("HTTP/1.0 200 OK", "Content-Length: 6\r\n", "secret");
        },
        identity.get());
    FUrl* url = urlFor(server, "/s", "https", "localhost");
    FUrlHttpHandler* handler = handlerOf(url);
    ASSERT_NE(handler, nullptr);
    EXPECT_TRUE(handler->isOfClass("FUrlHttpsHandler", false));
    ASSERT_TRUE(handler->open()) << handler->getErrorText().chars8();
    EXPECT_EQ(handler->getSize(), 6);
    EXPECT_EQ(bodyOf(handler->getStream(), 6), "secret");
    handler->close();
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(firstLine(server.requests()[0]), "GET /s HTTP/1.0");
}

TEST_F(FUrlHttpsHandlerThreaded, FailsWhenTheCertificateDoesNotVerify) {
    HttpTestServer server(
        [&](const std::string&, int) { return HttpTestServer::answer("HTTP/1.0 200 OK", ""); },
        identity.get());
    // The name asked for is not the certificate's.
    FUrlHttpHandler* wrongName = handlerOf(urlFor(server, "/s", "https", "127.0.0.1"));
    EXPECT_FALSE(wrongName->open());
    EXPECT_TRUE(has(wrongName->getErrorText().chars8(), "certificate"))
        << wrongName->getErrorText().chars8();
    // An authority this client does not trust.
    TlsIdentity stranger(folder / "stranger.pem");
    NTlsSession::setAuthorityFile((folder / "stranger.pem").c_str());
    FUrlHttpHandler* untrusted = handlerOf(urlFor(server, "/s", "https", "localhost"));
    EXPECT_FALSE(untrusted->open());
    EXPECT_TRUE(has(untrusted->getErrorText().chars8(), "certificate"));
    EXPECT_EQ(untrusted->getStream(), nullptr);
    // No request was sent over either connection.
    for (const std::string& request : server.requests()) EXPECT_EQ(request, "");
}

TEST_F(FUrlHttpsHandlerThreaded, NeverRedirectsToPlainHttp) {
    HttpTestServer server(
        [&](const std::string&, int) {
            return HttpTestServer::answer("HTTP/1.0 302 Found", "Location: http://localhost/x\r\n");
        },
        identity.get());
    FUrlHttpHandler* handler = handlerOf(urlFor(server, "/s", "https", "localhost"));
    handler->addReference();
    EXPECT_FALSE(handler->open());
    handler->dropReference();
}

TEST_F(FUrlHttpsHandlerThreaded, AsksTheProxyForATunnel) {
    HttpTestServer proxy([&](const std::string&, int) {
        return HttpTestServer::answer("HTTP/1.0 403 Forbidden", "");
    });
    useProxy(proxy.port());
    pool->group.setInt("Use Proxy", 1);
    auto* url = new FUrl(u"https://example.invalid/s");
    urls.emplace_back(url);
    EXPECT_FALSE(handlerOf(url)->open());
    ASSERT_EQ(proxy.requests().size(), 1u);
    EXPECT_EQ(firstLine(proxy.requests()[0]), "CONNECT example.invalid:443 HTTP/1.0");
    EXPECT_FALSE(has(proxy.requests()[0], "GET"));
}

// A proxy's answers to CONNECT, as the tunnel reads them before the secure
// connection starts on the same stream; they are also the seeds of
// fuzz/corpus/httpstunnel.
TEST(FUrlHttpsTunnel, ReadsWhatTheProxyAnswers) {
    const struct {
        const char* name;
        std::string bytes;
        FUrlHttpHandler::TunnelReply reply;
        int32 status;
    } cases[] = {
        {"open", HttpTestServer::answer("HTTP/1.0 200 Connection established", "").bytes,
         FUrlHttpHandler::kTunnelOpen, 200},
        {"credentials",
         HttpTestServer::answer("HTTP/1.0 407 Proxy Authentication Required",
                                "Proxy-Authenticate: Basic realm=\"proxy\"\r\n")
             .bytes,
         FUrlHttpHandler::kTunnelWantsCredentials, 407},
        {"refused",
         HttpTestServer::answer("HTTP/1.0 403 Forbidden", "Content-Length: 4\r\n", "deny").bytes,
         FUrlHttpHandler::kTunnelRefused, 403},
        {"redirect",
         HttpTestServer::answer("HTTP/1.0 302 Found", "Location: http://elsewhere/\r\n").bytes,
         FUrlHttpHandler::kTunnelRefused, 302},
        {"cut", "HTTP/1.0 200 Connection established\r\n", FUrlHttpHandler::kTunnelRefused, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first bytes of the secure connection follow the answer.
        std::string sent =
            c.bytes + (c.reply == FUrlHttpHandler::kTunnelOpen ? "\x16\x03\x01" : "");
        FMemoryStream stream;
        stream.writeRaw(sent.data(), static_cast<int64>(sent.size()));
        stream.rewind();
        int32 status = -1;
        EXPECT_EQ(FUrlHttpHandler::readTunnelReply(stream, status), c.reply);
        EXPECT_EQ(status, c.status);
        if (c.reply == FUrlHttpHandler::kTunnelOpen) {
            EXPECT_EQ(stream.tell(), static_cast<int64>(c.bytes.size()));
        }
        keepFuzzSeed("httpstunnel", c.name, c.bytes.data(), c.bytes.size());
    }
}

}  // namespace
