/*
 * Tests NStream and its relatives over local connections. The fixture puts a stream on one end of
 * a socket pair and writes raw bytes into the other, which covers line and block reading, the byte
 * count, clones, observers and the static network-ready flag. Separate tests cover failing
 * connects, creation by class name, and datagrams between NBroadcastStream and NUDPStream objects
 * on the loopback address. The threaded tests block a reader first and then call abort() from the
 * main thread, which must end the read.
 */
#include "storage/nstream.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "base/blockedthread.h"
#include "base/classfactory.h"
#include "storage/nbroadcaststream.h"
#include "storage/nserver.h"
#include "storage/nsocket.h"

using namespace Kestrovan;

namespace {

// A stream over one end of a local socket pair; the test writes the other
// end's bytes and closes it.
class NStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        NStream::setNetworkReady(true);
        int ends[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        auto* socket = new NSocket(ends[0]);
        stream = new NStream(socket);
        // The stream keeps its own reference to the socket, so the test gives up its reference at
        // once and TearDown only has to drop the stream.
        socket->dropReference();
        peer = ends[1];
    }
    void TearDown() override {
        closePeer();
        stream->dropReference();
        // One test switches the static flag off; without this reset, streams in later tests would
        // refuse to work.
        NStream::setNetworkReady(true);
    }
    // A failed ASSERT leaves only this helper, not the calling test, although the test is still
    // marked as failed.
    void send(const std::string& bytes) {
        ASSERT_EQ(::send(peer, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    }
    void closePeer() {
        if (peer >= 0)
            ::close(peer);
        peer = -1;
    }

    NStream* stream = nullptr;
    int peer = -1;
};

// chars8() may answer null, and a std::string must not be built from a null pointer.
std::string text8(const String& text) {
    return text.chars8() ? text.chars8() : "";
}

}  // namespace

TEST_F(NStreamTest, ReadsLinesUpToTheEndOfTheConnection) {
    // The length 19 includes the literal's own terminating zero, so the last line "ab" ends in a
    // zero byte just as "last" does. A carriage return with its newline, a lone newline and a zero
    // byte each end one line. An empty line gives 0, which keeps it distinct from -1 at the end of
    // the connection.
    send(std::string("abc\r\n\nlast\0next\nab", 19));
    closePeer();
    struct Expected {
        int32 length;
        const char* text;
    } lines[] = {{3, "abc"}, {0, ""}, {4, "last"}, {4, "next"}, {2, "ab"}, {-1, ""}};
    for (const Expected& expected : lines) {
        String line;
        EXPECT_EQ(stream->readLine(line), expected.length);
        EXPECT_EQ(text8(line), expected.text);
    }
}

TEST_F(NStreamTest, ReadRawStopsWhereThePeerClosesAndCountsWhatItRead) {
    send("1234");
    closePeer();
    char buffer[10];
    // Ten bytes are asked for but only four were sent before the close, so the read returns the
    // short count. At the end of the connection it returns 0, where readLine returns -1.
    EXPECT_EQ(stream->readRaw(buffer, 10), 4);
    EXPECT_EQ(stream->tell(), 4);
    EXPECT_EQ(stream->seek(100, 0), 0);
    EXPECT_EQ(stream->readRaw(buffer, 10), 0);
}

TEST_F(NStreamTest, RewindResetsTheCountAndReadingGoesOn) {
    std::string bytes(150, 'x');
    // The first read takes bytes 0 to 99, so the next byte on the connection is this 'y'. Reading
    // it after rewind() shows that only the count went back to zero, not the data.
    bytes[100] = 'y';
    send(bytes);
    char buffer[100];
    ASSERT_EQ(stream->readRaw(buffer, 100), 100);
    EXPECT_EQ(stream->tell(), 100);
    stream->rewind();
    EXPECT_EQ(stream->tell(), 0);
    ASSERT_EQ(stream->readRaw(buffer, 1), 1);
    EXPECT_EQ(buffer[0], 'y');
}

TEST_F(NStreamTest, DoesNothingBeforeTheNetworkIsReady) {
    // Data is already waiting, so the empty results below come from the flag and not from a lack
    // of input.
    send("line\n");
    NStream::setNetworkReady(false);
    String line;
    char buffer[4];
    EXPECT_EQ(stream->readLine(line), -1);
    EXPECT_EQ(stream->readRaw(buffer, 4), 0);
    EXPECT_EQ(stream->writeRaw("x", 1), 0);
    EXPECT_FALSE(stream->connect("127.0.0.1", 1, 6));
    EXPECT_FALSE(stream->disconnect());
}

TEST_F(NStreamTest, ACloneSharesTheConnection) {
    NStream* copy = stream->clone();
    EXPECT_TRUE(copy->isOfClass("NStream", false));
    EXPECT_EQ(copy->getSocket(), stream->getSocket());
    send("ab");
    char c = 0;
    EXPECT_EQ(copy->readRaw(&c, 1), 1);
    // Both streams draw from one connection: the clone has taken 'a', so the original gets 'b'.
    EXPECT_EQ(stream->readRaw(&c, 1), 1);
    EXPECT_EQ(c, 'b');
    // Disconnecting through the clone closes the shared socket, and so ends the connection for the
    // original too.
    EXPECT_TRUE(copy->disconnect());
    EXPECT_TRUE(stream->getSocket()->isClosed());
    copy->dropReference();
}

TEST_F(NStreamTest, TellsItsObserverOfEveryBlock) {
    // Appends received and sent blocks to one string, so "inout" also proves the order of the
    // calls.
    struct Recorder : NStreamObserver {
        void dataTransferred(const void* data, int64 length) override {
            seen.append(static_cast<const char*>(data), length);
        }
        std::string seen;
    };
    auto* recorder = new Recorder;
    stream->setObserver(recorder);
    send("in");
    char buffer[2];
    stream->readRaw(buffer, 2);
    stream->writeRaw("out", 3);
    EXPECT_EQ(recorder->seen, "inout");
    // Detached before the test drops its reference, so the stream is not left pointing to the
    // recorder when TearDown runs.
    stream->setObserver(nullptr);
    recorder->dropReference();
}

TEST(NStreamConnect, FailsForUnknownHostsAndRefusedConnections) {
    NStream::setNetworkReady(true);
    NStream stream(1);
    EXPECT_FALSE(stream.connect("", 80, 6));
    EXPECT_FALSE(stream.connect(nullptr, 80, 6));
    // The top-level domain .invalid is reserved and does not resolve, so this takes the path of a
    // failed name lookup.
    EXPECT_FALSE(stream.connect("no-such-host.invalid", 80, 6));
    // A port nobody listens on: a server that was closed again.
    uint16 port;
    {
        // The server lives only in this block. Its destruction closes the listening socket, and
        // the port it held then refuses connections.
        NServer server(0, 6);
        server.setLocalAddress("127.0.0.1");
        ASSERT_TRUE(server.listen(1));
        port = server.getPort();
    }
    EXPECT_FALSE(stream.connect("127.0.0.1", port, 6));
    EXPECT_FALSE(stream.isConnected());
}

TEST(NStreamClasses, AreRegisteredByNameWithTheirBases) {
    for (const char* name : {"NStream", "NUDPStream", "NBroadcastStream", "FUrlStream"}) {
        FObject* made = ClassFactory::instance()->createByName(name);
        ASSERT_NE(made, nullptr) << name;
        EXPECT_TRUE(made->isOfClass(name, false));
        // Passing true makes the question include base classes, which is how NUDPStream and the
        // others count as an NStream and an FStream.
        EXPECT_TRUE(made->isOfClass("NStream", true));
        EXPECT_TRUE(made->isOfClass("FStream", true));
        made->dropReference();
    }
}

TEST(NBroadcastStream, SendsAndReceivesDatagramsOnAPort) {
    NStream::setNetworkReady(true);
    NBroadcastStream receiver(NBroadcastStream::kReceiver);
    ASSERT_TRUE(receiver.setLocalAddress("127.0.0.1"));
    NBroadcastStream sender(NBroadcastStream::kSender);
    // Each direction refuses the other's operation without the network.
    char buffer[16];
    EXPECT_EQ(sender.readRaw(buffer, sizeof(buffer)), 0);
    EXPECT_EQ(receiver.writeRaw("x", 1), 0);

    // The system picks the receiver's port.
    ASSERT_TRUE(receiver.open(0));
    uint16 port = 0;
    uint32 address = 0;
    // open(0) left the choice of port to the system, so the number the sender must aim at has to
    // be read back from the socket.
    ASSERT_EQ(receiver.getSocket()->getLocalAddress(address, &port), NSocket::kOk);
    ASSERT_TRUE(sender.open(port));
    ASSERT_TRUE(sender.setTargetAddress("127.0.0.1"));
    EXPECT_EQ(sender.writeRaw("presence", 8), 8);
    // Sixteen bytes are allowed but one datagram of eight arrives, and the read returns with that
    // one and does not wait for more.
    EXPECT_EQ(receiver.readRaw(buffer, sizeof(buffer)), 8);
    EXPECT_EQ(std::string(buffer, 8), "presence");
    EXPECT_EQ(text8(receiver.getPeerAddress()), "127.0.0.1");
    String line;
    EXPECT_EQ(receiver.readLine(line), 0);
    // Disconnecting a broadcast stream succeeds but leaves its socket open, unlike an NStream,
    // whose socket is closed.
    EXPECT_TRUE(receiver.disconnect());
    EXPECT_FALSE(receiver.getSocket()->isClosed());
}

TEST(NUDPStream, ConnectsADatagramSocketToItsPeer) {
    NStream::setNetworkReady(true);
    NBroadcastStream receiver(NBroadcastStream::kReceiver);
    ASSERT_TRUE(receiver.setLocalAddress("127.0.0.1"));
    ASSERT_TRUE(receiver.open(0));
    uint32 address = 0;
    uint16 port = 0;
    ASSERT_EQ(receiver.getSocket()->getLocalAddress(address, &port), NSocket::kOk);
    NUDPStream stream;
    ASSERT_TRUE(stream.connect("127.0.0.1", port, 0));
    EXPECT_EQ(stream.writeRaw("ping", 4), 4);
    char buffer[8];
    EXPECT_EQ(receiver.readRaw(buffer, sizeof(buffer)), 4);
    // The receiver takes the peer's port from the datagram, so a match shows that it came from
    // this very socket.
    EXPECT_EQ(receiver.getPeerPort(), stream.getLocalPort());
}

TEST(NStreamThreaded, AbortEndsABlockedReceive) {
    NStream::setNetworkReady(true);
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    auto* socket = new NSocket(ends[0]);
    auto* stream = new NStream(socket);
    socket->dropReference();
    // Preset to -5 so that the expected 0 can only come from the read that was ended.
    int64 received = -5;
    String line;
    int32 lineLength = 0;
    std::atomic<pid_t> readerId{0};
    std::thread reader([&] {
        readerId = KestrovanTest::currentThreadId();
        char buffer[16];
        received = stream->readRaw(buffer, sizeof(buffer));
        // Runs after the abort and must return -1 without blocking, otherwise the join below would
        // never finish.
        lineLength = stream->readLine(line);
    });
    EXPECT_TRUE(KestrovanTest::waitUntilBlockedOnInput(readerId));
    stream->abort();
    reader.join();
    // The other end is still open here, so the 0 is the work of abort() and not of a closed peer.
    EXPECT_EQ(received, 0);
    EXPECT_EQ(lineLength, -1);
    EXPECT_TRUE(stream->isAborted());
    stream->dropReference();
    ::close(ends[1]);
}

TEST(NStreamThreaded, AbortEndsABlockedBroadcastReceiver) {
    NStream::setNetworkReady(true);
    NBroadcastStream receiver(NBroadcastStream::kReceiver);
    ASSERT_TRUE(receiver.setLocalAddress("127.0.0.1"));
    ASSERT_TRUE(receiver.open(0));
    int64 received = -5;
    std::atomic<pid_t> readerId{0};
    std::thread reader([&] {
        readerId = KestrovanTest::currentThreadId();
        char buffer[16];
        received = receiver.readRaw(buffer, sizeof(buffer));
    });
    EXPECT_TRUE(KestrovanTest::waitUntilBlockedOnInput(readerId));
    // No sender exists, so nothing but the abort can end this wait.
    receiver.abort();
    reader.join();
    EXPECT_EQ(received, 0);
}
