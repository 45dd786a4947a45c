/*
 * Checks sockets from the bare descriptor up to a listening server. The NSocket tests cover who
 * closes a descriptor and when, what calls answer without one, and how reading, sending and
 * waiting behave once the other end is gone. The NServer tests listen on a port chosen by the
 * system, connect an NStream to it and pass a value across. The last test blocks one thread in
 * accept and another in receive, then closes the socket from the main thread, which must wake
 * them.
 */
#include "storage/nsocket.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "base/blockedthread.h"
#include "base/classfactory.h"
#include "storage/naddresslookup.h"
#include "storage/nserver.h"
#include "storage/nstream.h"

using namespace Kestrovan;

namespace {

// A connected pair of local stream sockets: one end as an NSocket, the other
// as a plain descriptor the test writes to and closes.
struct SocketPair {
    // If socketpair fails, socket stays null and peer stays -1, which is why tests assert on
    // socket before using the pair. On success the NSocket takes over the first descriptor and the
    // pair itself keeps the second.
    SocketPair() {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0) {
            socket = new NSocket(ends[0]);
            peer = ends[1];
        }
    }
    ~SocketPair() {
        closePeer();
        if (socket)
            socket->dropReference();
    }
    // Setting peer to -1 makes a repeated call harmless. The destructor calls this again after a
    // test has already closed the peer, and must not close a number that may since belong to
    // something else.
    void closePeer() {
        if (peer >= 0)
            ::close(peer);
        peer = -1;
    }
    NSocket* socket = nullptr;
    int peer = -1;
};

// F_GETFD only reads the descriptor's flags, so the check changes nothing; it fails with -1 when
// the number is not open.
bool isOpenDescriptor(int fd) {
    return fcntl(fd, F_GETFD) != -1;
}

}  // namespace

TEST(NSocket, ClosesItsDescriptorOnceHoweverOftenItIsClosed) {
    NSocket socket;
    ASSERT_EQ(socket.create(AF_INET, SOCK_STREAM, 6), NSocket::kOk);
    // Remembered now, because the socket answers -1 once it is closed.
    int fd = socket.getDescriptor();
    ASSERT_GE(fd, 0);
    socket.close();
    EXPECT_FALSE(isOpenDescriptor(fd));
    EXPECT_TRUE(socket.isClosed());
    EXPECT_EQ(socket.getDescriptor(), -1);
    // The system hands the number out again; a second close leaves it be.
    int reused = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    socket.close();
    // open() returns the lowest free number, so reused normally equals fd. Had the second close()
    // acted on the old number, this descriptor would be gone.
    EXPECT_TRUE(isOpenDescriptor(reused));
    ::close(reused);
}

TEST(NSocket, ACloneSharesTheDescriptorWhichClosesOnce) {
    // Created on the heap because original and clones are released through dropReference(), each
    // by its own holder.
    auto* socket = new NSocket;
    ASSERT_EQ(socket->create(AF_INET, SOCK_STREAM, 6), NSocket::kOk);
    int fd = socket->getDescriptor();
    NSocket* copy = socket->clone();
    EXPECT_EQ(copy->getDescriptor(), fd);
    // The clone going does not close what the original still uses.
    copy->dropReference();
    EXPECT_TRUE(isOpenDescriptor(fd));
    NSocket* second = socket->clone();
    socket->close();
    // The closed state is shared as well: closing through the original is visible in the clone,
    // which therefore has nothing left to close.
    EXPECT_TRUE(second->isClosed());
    int reused = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // Neither holder closes the number again when it goes.
    socket->dropReference();
    second->dropReference();
    EXPECT_TRUE(isOpenDescriptor(reused));
    ::close(reused);
}

TEST(NSocket, AnswersFailuresWithoutADescriptor) {
    NSocket socket;
    char buffer[4];
    uint32 address = 0;
    // Preset to a nonzero value so that the zero stored by the failing getPeerAddress shows.
    uint16 port = 99;
    EXPECT_FALSE(socket.isValid());
    EXPECT_EQ(socket.send("x", 1), -1);
    EXPECT_EQ(socket.receive(buffer, 4), -1);
    EXPECT_EQ(socket.getPeerAddress(address, &port), NSocket::kAddressFailed);
    EXPECT_EQ(port, 0);
    EXPECT_EQ(socket.accept(nullptr, nullptr, false), nullptr);
    EXPECT_EQ(socket.getSendBufferSize(), 0);
    // setNoDelay answers 1 for failure and 0 for success, unlike send and receive, which report
    // failure as -1.
    EXPECT_EQ(socket.setNoDelay(true), 1);
    // The wish to be non-blocking waits for a descriptor.
    EXPECT_EQ(socket.setNonBlocking(true), NSocket::kOk);
    ASSERT_EQ(socket.create(AF_INET, SOCK_STREAM, 6), NSocket::kOk);
    EXPECT_TRUE(socket.isNonBlocking());
    // Asks the system for the descriptor's status flags, so it proves that create() applied the
    // earlier wish to the real descriptor and did not just remember it.
    EXPECT_NE(fcntl(socket.getDescriptor(), F_GETFL) & O_NONBLOCK, 0);
    EXPECT_GT(socket.getReceiveBufferSize(), 0);
    EXPECT_EQ(socket.setNoDelay(true), 0);
}

TEST(NSocket, ReceivesZeroAndAZeroedBufferWhenThePeerHasClosed) {
    SocketPair pair;
    ASSERT_NE(pair.socket, nullptr);
    ASSERT_EQ(::send(pair.peer, "hey", 3, 0), 3);
    pair.closePeer();
    char buffer[8];
    // Filled with a nonzero pattern so that a byte receive() leaves alone would be noticed.
    std::memset(buffer, 0xAA, sizeof(buffer));
    // Bytes sent before the peer closed are still delivered. Only the next call reports the end of
    // the connection with 0.
    EXPECT_EQ(pair.socket->receive(buffer, sizeof(buffer)), 3);
    EXPECT_EQ(std::string(buffer, 3), "hey");
    EXPECT_EQ(buffer[3], 0);
    std::memset(buffer, 0xAA, sizeof(buffer));
    EXPECT_EQ(pair.socket->receive(buffer, sizeof(buffer)), 0);
    EXPECT_EQ(std::string(buffer, sizeof(buffer)), std::string(sizeof(buffer), '\0'));
}

TEST(NSocket, SendingToAClosedConnectionFailsWithoutASignal) {
    SocketPair pair;
    ASSERT_NE(pair.socket, nullptr);
    pair.closePeer();
    // A broken-pipe signal would end the test program here.
    EXPECT_EQ(pair.socket->send("data", 4), -1);
}

TEST(NSocket, WaitReadyWithoutWaitingAnswersAtOnce) {
    SocketPair pair;
    ASSERT_NE(pair.socket, nullptr);
    auto start = std::chrono::steady_clock::now();
    // Nothing has been sent, so there is nothing to read, while the empty send buffer makes the
    // socket ready for writing. Both answers must come within the one-second limit below.
    EXPECT_FALSE(pair.socket->waitReady(NSocket::kReading, NSocket::kNoWait));
    EXPECT_TRUE(pair.socket->waitReady(NSocket::kWriting, NSocket::kNoWait));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    ASSERT_EQ(::send(pair.peer, "x", 1, 0), 1);
    EXPECT_TRUE(pair.socket->waitReady(NSocket::kReading, 2000));
    // An ended connection counts as ready to read.
    char c;
    // Takes the only waiting byte, so that the readiness checked next can come from the closed
    // connection alone.
    EXPECT_EQ(pair.socket->receive(&c, 1), 1);
    pair.closePeer();
    // With an unlimited wait, this would hang if an ended connection did not count as readable.
    EXPECT_TRUE(pair.socket->waitReady(NSocket::kReading, NSocket::kWaitForever));
}

class NServerTest : public ::testing::Test {
protected:
    // The ready flag is static and outlives a test, so it is set here to keep these tests
    // independent of whatever ran before them.
    void SetUp() override { NStream::setNetworkReady(true); }
};

TEST_F(NServerTest, ListensAcceptsAndHandsOutStreams) {
    // Port 0 lets the system pick a free port, so getPort() has a usable number only after
    // listen().
    NServer server(0, 6);
    ASSERT_TRUE(server.setLocalAddress("127.0.0.1"));
    EXPECT_EQ(server.getState(), NServer::kCreated);
    ASSERT_TRUE(server.listen(4));
    EXPECT_EQ(server.getState(), NServer::kListening);
    uint16 port = server.getPort();
    ASSERT_NE(port, 0);

    // The connection waits in the backlog until it is accepted.
    auto* client = new NStream(1);
    ASSERT_TRUE(client->connect("127.0.0.1", port, 6));
    EXPECT_TRUE(client->isConnected());
    EXPECT_EQ(std::string(client->getPeerAddressText().chars8()), "127.0.0.1");
    EXPECT_EQ(client->getPeerPort(), port);
    // The connection is already waiting, so accept() returns without blocking and one thread can
    // play both client and server.
    NStream* accepted = server.accept();
    ASSERT_NE(accepted, nullptr);
    EXPECT_EQ(std::string(accepted->getPeerAddressText().chars8()), "127.0.0.1");
    EXPECT_EQ(accepted->getPeerPort(), client->getLocalPort());

    // Four different bytes, so that a value read in another byte order than it was written would
    // not compare equal.
    EXPECT_TRUE(client->writeInt32(0x01020304));
    int32 value = 0;
    EXPECT_TRUE(accepted->readInt32(value));
    EXPECT_EQ(value, 0x01020304);
    client->dropReference();
    accepted->dropReference();
    server.close();
    EXPECT_EQ(server.getState(), NServer::kClosed);
}

TEST_F(NServerTest, ListeningOnAPortInUseFailsAtBind) {
    NServer first(0, 6);
    ASSERT_TRUE(first.setLocalAddress("127.0.0.1"));
    ASSERT_TRUE(first.listen(1));
    NServer second(first.getPort(), 6);
    ASSERT_TRUE(second.setLocalAddress("127.0.0.1"));
    EXPECT_FALSE(second.listen(1));
    // The state stays at the step that failed. The socket is closed at that point, and another
    // listen() fails as well.
    EXPECT_EQ(second.getState(), NServer::kBinding);
    EXPECT_TRUE(second.getSocket().isClosed());
    EXPECT_FALSE(second.listen(1));
    EXPECT_FALSE(second.setLocalAddress("not an address"));
}

TEST_F(NServerTest, IsMadeByNameThroughTheClassRegistry) {
    FObject* made = ClassFactory::instance()->createByName("NServer");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isOfClass("NServer", false));
    EXPECT_EQ(static_cast<NServer*>(made)->getState(), NServer::kCreated);
    made->dropReference();
}

TEST(NAddressLookupImp, GivesTheSameLocalAddressesTwice) {
    FObject* made = ClassFactory::instance()->createByCID(NAddressLookupImp::cid.bytes());
    ASSERT_NE(made, nullptr);
    // The interface pointer holds a reference of its own, so the object survives the release of
    // made and lives until lookup is dropped.
    INetAddressLookup* lookup = queryInterface<INetAddressLookup>(made);
    made->dropReference();
    ASSERT_NE(lookup, nullptr);
    // Copies the texts into strings, the host name first and then the addresses up to the closing
    // null pointer. The copies let two calls be compared by content, whatever buffers the lookup
    // uses.
    auto collect = [&](int32& result) {
        char8* addresses[64];
        char8* host = nullptr;
        result = lookup->getLocalAddresses(addresses, &host);
        std::vector<std::string> texts;
        if (host)
            texts.push_back(reinterpret_cast<char*>(host));
        for (int i = 0; addresses[i]; i++) texts.push_back(reinterpret_cast<char*>(addresses[i]));
        return texts;
    };
    int32 firstResult = -1;
    int32 secondResult = -1;
    std::vector<std::string> first = collect(firstResult);
    std::vector<std::string> second = collect(secondResult);
    EXPECT_EQ(firstResult, secondResult);
    EXPECT_EQ(first, second);
    if (firstResult == 0) {
        // Success means a host name and at least one address. The loop starts at 1 to skip the
        // name, and three dots are what a dotted IPv4 address has.
        ASSERT_GE(first.size(), 2u);
        for (size_t i = 1; i < first.size(); i++)
            EXPECT_EQ(std::count(first[i].begin(), first[i].end(), '.'), 3) << first[i];
    } else {
        EXPECT_TRUE(first.empty());
    }
    lookup->dropReference();
}

TEST(NSocketThreaded, CloseWakesABlockedAcceptAndReceive) {
    NStream::setNetworkReady(true);
    NServer server(0, 6);
    ASSERT_TRUE(server.setLocalAddress("127.0.0.1"));
    ASSERT_TRUE(server.listen(1));
    // A preset that is not null, so the null checked after the join must have come from accept().
    NStream* accepted = reinterpret_cast<NStream*>(1);
    std::atomic<pid_t> acceptorId{0};
    std::thread acceptor([&] {
        acceptorId = KestrovanTest::currentThreadId();
        accepted = server.accept();
    });
    // Closing before the thread is blocked in accept() would test something else, so the main
    // thread waits for that first.
    EXPECT_TRUE(KestrovanTest::waitUntilBlockedOnInput(acceptorId));
    server.close();
    acceptor.join();
    EXPECT_EQ(accepted, nullptr);

    SocketPair pair;
    ASSERT_NE(pair.socket, nullptr);
    int32 received = 1;
    std::atomic<pid_t> readerId{0};
    std::thread reader([&] {
        readerId = KestrovanTest::currentThreadId();
        char buffer[16];
        received = pair.socket->receive(buffer, sizeof(buffer));
    });
    EXPECT_TRUE(KestrovanTest::waitUntilBlockedOnInput(readerId));
    pair.socket->close();
    reader.join();
    // The preset 1 would fail this check. Both an orderly end (0) and an error (-1) are acceptable
    // ways for the blocked receive to return.
    EXPECT_LE(received, 0);
}
