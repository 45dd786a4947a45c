/*
 * Tests the network messenger on loopback and by feeding bytes straight into it. A started
 * messenger announces itself by presence datagram, keeps a list of peers, and takes messages over
 * TCP from hosts it knows; what it accepts is posted to FMessenger and reaches a receiver when the
 * test runs a delivery pass. Tests with real connections therefore wait in deliverUntil, while
 * those that call handlePresenceDatagram or takeNetMessage need just a loop of passes. Receivers
 * registered with the process-wide messenger must be taken out before they are destroyed.
 */
#include "storage/nmessenger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/classfactory.h"
#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "containers/cmstring.h"
#include "containers/fmemorystream.h"
#include "storage/furl.h"
#include "storage/nmessengerhost.h"
#include "storage/nserver.h"
#include "storage/nstream.h"
#include "storage/nurlmsghandler.h"
#include "support/fuzzseedfile.h"
#include "support/messagerecorder.h"

using namespace Kestrovan;
using KestrovanTest::MessageRecorder;

namespace {

// Runs the main thread's delivery passes until the condition holds or
// 30 seconds, which only a fault takes, have passed; whether it holds.
bool deliverUntil(const std::function<bool()>& condition) {
    // The steady clock is not moved by changes of the system time. Handlers run inside the passes
    // on this thread, so the lists they fill need no lock.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        FMessenger::instance()->dispatchPosted();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A messenger on loopback only, its ports chosen by the system, whose log
// the test reads.
struct LoopbackMessenger {
    explicit LoopbackMessenger(const char* host, uint16 presenceTargetPort = 0) {
        NMessenger::Settings settings;
        // Port 0 leaves the choice to the system, so tests do not collide with each other or with
        // a running program; the real numbers are known only after start.
        settings.messagePort = 0;
        settings.presencePort = 0;
        settings.presenceTarget = "127.0.0.1";
        settings.presenceTargetPort = presenceTargetPort;
        settings.bindAddress = "127.0.0.1";
        settings.programName = std::string("Test ") + host;
        settings.programVersion = "1.0";
        settings.hostName = host;
        settings.addresses = {"127.0.0.1"};
        // The time a connection has to deliver its whole message. The test with a silent
        // connection has to wait until it runs out.
        settings.receiveTimeout = 300;
        messenger = new NMessenger(settings);
        // The lock is needed because the messenger logs from its own threads while the test
        // searches the lines.
        messenger->setLogger([this](const std::string& text) {
            std::lock_guard<std::mutex> guard(lock);
            lines.push_back(text);
        });
    }
    // Stopped before the reference is dropped and before the members die, since the logger writes
    // to lock and lines.
    ~LoopbackMessenger() {
        messenger->stop();
        messenger->dropReference();
    }
    bool logged(const std::string& part) {
        std::lock_guard<std::mutex> guard(lock);
        // Looks for a part of a line, so callers need not know the address or port in it.
        for (const std::string& line : lines) {
            if (line.find(part) != std::string::npos)
                return true;
        }
        return false;
    }

    NMessenger* messenger;
    std::mutex lock;
    std::vector<std::string> lines;
};

// Sends the bytes over a fresh connection to the port on loopback.
void sendBytes(uint16 port, const std::vector<uint8>& bytes) {
    // The assertion returns from this helper alone, not from the test that called it.
    auto* stream = new NStream(1);
    ASSERT_TRUE(stream->connect("127.0.0.1", port, 6));
    stream->writeRaw(bytes.data(), static_cast<int64>(bytes.size()));
    stream->disconnect();
    stream->dropReference();
}

// Uses up the caller's reference: a new message can be passed in directly, and must not be used
// afterwards. The bytes are copied out because the stream ends here.
std::vector<uint8> wireForm(const char* name, FMessage* message) {
    FMemoryStream stream;
    EXPECT_TRUE(writeNetMessage(stream, name, message));
    message->dropReference();
    return std::vector<uint8>(stream.getData(), stream.getData() + stream.getSize());
}

// Gives an empty text when the key is missing or holds something other than a CmString; the class
// is checked before the cast.
std::string objectText(FMessage& message, const char* key) {
    CmObject* object = message.getObject(key);
    return object && object->isOfClass(CmString::kClassName, true)
               ? static_cast<CmString*>(object)->chars8()
               : std::string();
}

// Stamps that count up from 1.
class CountingStamps : public NStampSource {
public:
    // Counts before it hands out, so the first stamp is 1 and a 0 in a message means that no stamp
    // was set.
    bool getStamp(int64& stamp) override {
        stamp = ++last;
        return true;
    }
    // Atomic because two messengers share one source and may ask for stamps on different threads.
    std::atomic<int64> last{0};
};

class NMessengerThreaded : public ::testing::Test {
protected:
    void SetUp() override {
        NStream::setNetworkReady(true);
        // Runs next to the recorder's own lists: the sender's address and the pair of sent and
        // received stamps, in the order of arrival.
        inbox.handler = [this](FMessage& message) {
            senders.push_back(objectText(message, NMessenger::kRemoteAddressKey));
            stamped.emplace_back(message.getInt(NMessenger::kSentStampKey),
                                 message.getInt(NMessenger::kReceivedStampKey));
        };
        ASSERT_TRUE(FMessenger::instance()->registerReceiver("TestInbox", &inbox));
    }
    // FMessenger is shared by the process and would otherwise keep a pointer to the inbox, which
    // dies with the fixture.
    void TearDown() override { FMessenger::instance()->unregisterReceiver("TestInbox"); }

    MessageRecorder inbox;
    std::vector<std::string> senders;
    std::vector<std::pair<int64, int64>> stamped;
};

}  // namespace

TEST_F(NMessengerThreaded, TwoMessengersFindEachOtherAndExchangeMessages) {
    LoopbackMessenger alpha("ALPHA");
    MessageRecorder presence;
    std::vector<std::string> heard;
    presence.handler = [&](FMessage& message) {
        heard.push_back(objectText(message, NMessenger::kProgramNameKey) + " " +
                        objectText(message, NMessenger::kProgramVersionKey) + " " +
                        objectText(message, NMessenger::kSenderKey) + " " +
                        objectText(message, NMessenger::kRemoteAddressKey));
    };
    // Joined before alpha starts, so that no announcement can be missed.
    ASSERT_TRUE(FMessenger::instance()->addToGroup(alpha.messenger->getGroup(), &presence));
    auto* stamps = new CountingStamps;
    alpha.messenger->setStampSource(stamps);
    ASSERT_TRUE(alpha.messenger->start());
    // Beta is given this port as its target, so alpha must have started and been assigned one
    // before beta is built.
    ASSERT_NE(alpha.messenger->getPresencePort(), 0);
    // Beta's hello reaches alpha, which adds beta and answers by TCP.
    LoopbackMessenger beta("BETA", alpha.messenger->getPresencePort());
    ASSERT_TRUE(beta.messenger->start());
    uint16 alphaPort = alpha.messenger->getTcpPort();
    uint16 betaPort = beta.messenger->getTcpPort();
    // The two lists and the posted notice are filled at different moments, so all three have to be
    // waited for.
    ASSERT_TRUE(deliverUntil([&] {
        return alpha.messenger->isPeer("127.0.0.1", betaPort) &&
               beta.messenger->isPeer("127.0.0.1", alphaPort) && !presence.ids.empty();
    }));
    EXPECT_EQ(alpha.messenger->countPeers(), 1);
    EXPECT_EQ(beta.messenger->countPeers(), 1);
    EXPECT_EQ(presence.ids, std::vector<std::string>{"kNetAvailableMessage"});
    EXPECT_EQ(heard, std::vector<std::string>{"Test BETA 1.0 BETA 127.0.0.1"});
    // Both ends draw from one counter, which makes their stamps comparable: a message sent with 1
    // is received with 2 or more.
    beta.messenger->setStampSource(stamps);
    // Gives up the creator's reference; the messengers go on using the source on their own.
    stamps->dropReference();

    // A message to every peer of beta arrives at alpha's receiver of the
    // name, on the main thread, with where it came from.
    FMessage* message = KestrovanTest::newMessage("Ping", 42);
    message->setString8("text", "hi");
    beta.messenger->sendToAllPeers("TestInbox", message);
    // Dropped right after the call: sending goes on in the background and must not depend on the
    // caller's reference.
    message->dropReference();
    ASSERT_TRUE(deliverUntil([&] { return !inbox.ids.empty(); }));
    EXPECT_EQ(inbox.ids, std::vector<std::string>{"Ping"});
    EXPECT_EQ(inbox.numbers, std::vector<int64>{42});
    EXPECT_EQ(senders, std::vector<std::string>{"127.0.0.1"});
    EXPECT_GT(stamped.at(0).first, 0);
    // The received stamp is drawn after the sent one, hence strictly greater.
    EXPECT_GT(stamped.at(0).second, stamped.at(0).first);

    // Beta's bye takes it off alpha's list.
    beta.messenger->stop();
    EXPECT_FALSE(beta.messenger->isStarted());
    // Each member of the group gets its own copy, maybe in a later pass.
    ASSERT_TRUE(deliverUntil(
        [&] { return alpha.messenger->countPeers() == 0 && presence.ids.size() == 2; }));
    EXPECT_EQ(presence.ids.back(), "kNetByeByeMessage");
    // The recorder is declared after alpha and dies before it, so it has to leave the group here.
    FMessenger::instance()->removeFromGroup(alpha.messenger->getGroup(), &presence);
}

TEST_F(NMessengerThreaded, ResolvesAnAddressOnTheNameServer) {
    LoopbackMessenger alpha("ALPHA");
    MessageRecorder result;
    std::string ip, host;
    result.handler = [&](FMessage& message) {
        ip = message.getString8("IP");
        host = message.getString8("Host");
    };
    // The messenger was not started: looking up a name does not need it to run. The answer comes
    // later as a posted message.
    EXPECT_EQ(alpha.messenger->lookupNameAsync("127.0.0.1", &result), 0);
    ASSERT_TRUE(deliverUntil([&] { return !result.ids.empty(); }));
    EXPECT_EQ(result.ids, std::vector<std::string>{NMessenger::kNameResultMessage});
    EXPECT_EQ(ip, "127.0.0.1");
    // The name depends on the machine, so the test asks only that there is one.
    EXPECT_FALSE(host.empty());
}

TEST_F(NMessengerThreaded, TakesMessagesOnlyFromHostsThatAnnouncedThemselves) {
    LoopbackMessenger alpha("ALPHA");
    ASSERT_TRUE(alpha.messenger->start());
    uint16 port = alpha.messenger->getTcpPort();

    // The message is well formed; what is missing is an earlier announcement by the host.
    sendBytes(port, wireForm("TestInbox", KestrovanTest::newMessage("Early", 1)));
    // Waiting for the log line shows that the message was handled, so the empty inbox checked next
    // means refused, not late.
    ASSERT_TRUE(deliverUntil([&] { return alpha.logged("has not announced itself"); }));
    EXPECT_TRUE(inbox.ids.empty());

    // The handshake announces the host with its message port.
    FMessage* hallo = new FMessage(NMessenger::kHalloMessage);
    // The port to remember comes from this field, not from the connection, whose own port the
    // system picks anew each time.
    hallo->setInt(NMessenger::kHalloPortKey, 4567);
    sendBytes(port, wireForm(NMessenger::kMessengerName, hallo));
    ASSERT_TRUE(deliverUntil([&] { return alpha.messenger->isPeer("127.0.0.1", 4567); }));

    // Another connection with another source port: what counts is that the host's address is
    // known.
    sendBytes(port, wireForm("TestInbox", KestrovanTest::newMessage("Late", 2)));
    ASSERT_TRUE(deliverUntil([&] { return !inbox.ids.empty(); }));
    EXPECT_EQ(inbox.ids, std::vector<std::string>{"Late"});
}

TEST_F(NMessengerThreaded, DropsBadConnectionsAndGoesOn) {
    LoopbackMessenger alpha("ALPHA");
    ASSERT_TRUE(alpha.messenger->start());
    uint16 port = alpha.messenger->getTcpPort();
    // Makes the host known without a handshake; otherwise the connections below could be refused
    // for that reason instead.
    ASSERT_TRUE(alpha.messenger->addPeer("127.0.0.1", 4567));

    // Garbage, a message too large, and a connection that never ends.
    sendBytes(port, {0, 0, 0, 3, 'a', 'b'});
    auto* big = new FMessage("Big");
    // 70 * 1024 = 71680 characters, more than the messenger takes in one message.
    big->setString8("text", std::string(70 * 1024, 'x').c_str());
    sendBytes(port, wireForm("TestInbox", big));
    // Stays connected and sends nothing, so that only the receive time can end it; it is closed
    // after all three drops are logged.
    auto* silent = new NStream(1);
    ASSERT_TRUE(silent->connect("127.0.0.1", port, 6));
    ASSERT_TRUE(deliverUntil([&] {
        return alpha.logged("dropped: bad addressee name") && alpha.logged("dropped: too large") &&
               alpha.logged("no whole message in time");
    }));
    silent->disconnect();
    silent->dropReference();

    // Shows that the listener still accepts and delivers after the three bad connections.
    sendBytes(port, wireForm("TestInbox", KestrovanTest::newMessage("After", 3)));
    ASSERT_TRUE(deliverUntil([&] { return !inbox.ids.empty(); }));
    EXPECT_EQ(inbox.ids, std::vector<std::string>{"After"});
}

TEST_F(NMessengerThreaded, ReportsATakenPortAndStartsAgainOnceFree) {
    // Occupies a port chosen by the system, which the messenger is then told to use.
    auto* holder = new NServer(0, 6);
    ASSERT_TRUE(holder->setLocalAddress("127.0.0.1"));
    ASSERT_TRUE(holder->listen(1));
    NMessenger::Settings settings;
    settings.messagePort = holder->getPort();
    settings.presencePort = 0;
    settings.presenceTarget = "127.0.0.1";
    settings.bindAddress = "127.0.0.1";
    settings.hostName = "ALPHA";
    auto* messenger = new NMessenger(settings);
    messenger->setLogger([](const std::string&) {});
    EXPECT_FALSE(messenger->start());
    // A failed start leaves no port behind, although one was asked for in the settings.
    EXPECT_EQ(messenger->getTcpPort(), NMessenger::kNoPort);
    // Stopping a messenger that does not run is allowed, even twice.
    messenger->stop();
    messenger->stop();
    // Started again once the port is free.
    holder->dropReference();
    EXPECT_TRUE(messenger->start());
    // Starting one that runs already answers true and keeps the port.
    EXPECT_TRUE(messenger->start());
    EXPECT_EQ(messenger->getTcpPort(), settings.messagePort);
    // Dropped while running: the test relies on the last reference to end it without a stop.
    messenger->dropReference();
}

TEST(NMessengerPeers, KeepsOneEntryPerHostAndPortUpToTheCap) {
    NMessenger::Settings settings;
    settings.maxPeers = 2;
    settings.hostName = "ALPHA";
    auto* messenger = new NMessenger(settings);
    messenger->setLogger([](const std::string&) {});
    EXPECT_TRUE(messenger->addPeer("10.0.0.1", 6991));
    EXPECT_TRUE(messenger->addPeer("10.0.0.1", 6991));
    EXPECT_TRUE(messenger->addPeer("10.0.0.1", 6992));
    EXPECT_EQ(messenger->countPeers(), 2);
    EXPECT_FALSE(messenger->addPeer("10.0.0.2", 6991));
    // A host is known by its address alone, while a peer is the pair of address and port.
    EXPECT_TRUE(messenger->isKnownHost("10.0.0.1"));
    EXPECT_FALSE(messenger->isKnownHost("10.0.0.2"));
    // Takes out one pair; the same host's entry for 6992 stays.
    messenger->removePeer("10.0.0.1", 6991);
    EXPECT_FALSE(messenger->isPeer("10.0.0.1", 6991));
    EXPECT_TRUE(messenger->isPeer("10.0.0.1", 6992));
    EXPECT_STREQ(messenger->getHostName().chars8(), "ALPHA");
    messenger->dropReference();
}

TEST(NMessengerPeers, DropsAMessageBeyondTheOutgoingCap) {
    NMessenger::Settings settings;
    // With no sending threads allowed, the first message is already beyond the cap and no
    // connection is tried.
    settings.maxSendThreads = 0;
    settings.hostName = "ALPHA";
    auto* messenger = new NMessenger(settings);
    std::vector<std::string> lines;
    messenger->setLogger([&](const std::string& text) { lines.push_back(text); });
    ASSERT_TRUE(messenger->addPeer("127.0.0.1", 9));
    FMessage* message = KestrovanTest::newMessage("Ping", 1);
    messenger->sendToAllPeers("TestInbox", message);
    message->dropReference();
    // The drop is logged before sendToAllPeers returns, so neither waiting nor a lock is needed.
    EXPECT_EQ(lines,
              std::vector<std::string>{"message to 127.0.0.1 dropped: too many outgoing messages"});
    messenger->dropReference();
}

// A presence datagram could name any host; only the one it came from is
// ever taken as the peer.
TEST(NMessengerPresence, APeerIsContactedOnlyWhereItsDatagramCameFrom) {
    NMessenger::Settings settings;
    // Keeps the test off the network: an answer to a new peer would be dropped rather than sent.
    settings.maxSendThreads = 0;
    settings.hostName = "ALPHA";
    auto* messenger = new NMessenger(settings);
    std::vector<std::string> lines;
    messenger->setLogger([&](const std::string& text) { lines.push_back(text); });
    MessageRecorder heard;
    std::vector<std::string> addresses;
    heard.handler = [&](FMessage& message) {
        addresses.push_back(objectText(message, NMessenger::kRemoteAddressKey));
    };
    ASSERT_TRUE(getMessengerHost()->addToGroup(messenger->getGroup(), &heard));
    // Repeats until nothing is posted, because a handled message may post another.
    auto deliver = [] {
        while (FMessenger::instance()->hasPosted(nullptr, nullptr))
            FMessenger::instance()->dispatchPosted();
    };

    std::string elsewhere = "pock...pock...KESTROVAN Other 1.0 4567 BETA 192.0.2.9 192.0.2.10";
    messenger->handlePresenceDatagram(elsewhere.data(), static_cast<int64>(elsewhere.size()),
                                      "127.0.0.1");
    deliver();
    EXPECT_EQ(messenger->countPeers(), 0);
    EXPECT_TRUE(heard.ids.empty());
    // Asserted, because back() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "presence datagram from 127.0.0.1 ignored: names another host");

    // The source now stands second in the list, which is enough. The peer gets that address and
    // not the first one listed.
    std::string own = "pock...pock...KESTROVAN Other 1.0 4567 BETA 192.0.2.9 127.0.0.1";
    messenger->handlePresenceDatagram(own.data(), static_cast<int64>(own.size()), "127.0.0.1");
    deliver();
    EXPECT_EQ(heard.ids, std::vector<std::string>{"kNetAvailableMessage"});
    EXPECT_EQ(addresses, std::vector<std::string>{"127.0.0.1"});
    EXPECT_EQ(messenger->countPeers(), 1);
    EXPECT_TRUE(messenger->isPeer("127.0.0.1", 4567));
    // The group holds a pointer to the recorder, a local that dies at the end of the test.
    getMessengerHost()->removeFromGroup(messenger->getGroup(), &heard);
    messenger->dropReference();
}

// The bytes a connection delivers are taken only from a host that announced
// itself, as the handshake, or never when the messenger is stopping.
TEST(NMessengerPresence, TakesTheBytesOfAConnectionFromAKnownHost) {
    NMessenger::Settings settings;
    settings.hostName = "ALPHA";
    auto* messenger = new NMessenger(settings);
    std::vector<std::string> lines;
    messenger->setLogger([&](const std::string& text) { lines.push_back(text); });
    MessageRecorder inbox;
    std::vector<std::string> from;
    inbox.handler = [&](FMessage& message) {
        from.push_back(objectText(message, NMessenger::kRemoteAddressKey) + ":" +
                       std::to_string(message.getInt(NMessenger::kRemotePortKey)) + " " +
                       std::to_string(message.getInt(NMessenger::kReceivedStampKey)));
    };
    ASSERT_TRUE(FMessenger::instance()->registerReceiver("TestInbox", &inbox));
    auto take = [&](const std::vector<uint8>& bytes, int64 stamp, bool stopping) {
        messenger->takeNetMessage(bytes.data(), static_cast<int64>(bytes.size()), "10.0.0.1", 7001,
                                  stamp, stopping);
        while (FMessenger::instance()->hasPosted(nullptr, nullptr))
            FMessenger::instance()->dispatchPosted();
    };
    std::vector<uint8> ping = wireForm("TestInbox", KestrovanTest::newMessage("Ping", 1));
    // Whole and valid, but the host is not yet known.
    take(ping, 0, false);
    EXPECT_EQ(lines.back(), "message from 10.0.0.1 dropped: the host has not announced itself");
    // One byte short. The check below asks just for a refusal from this host, whatever reason is
    // given.
    std::vector<uint8> cut(ping.begin(), ping.end() - 1);
    take(cut, 0, false);
    EXPECT_EQ(lines.back().rfind("message from 10.0.0.1 dropped: ", 0), 0u);
    EXPECT_TRUE(inbox.ids.empty());

    FMessage* hallo = new FMessage(NMessenger::kHalloMessage);
    hallo->setInt(NMessenger::kHalloPortKey, 4567);
    take(wireForm(NMessenger::kMessengerName, hallo), 0, false);
    // The peer is stored with port 4567 from the handshake, not with the connection's 7001.
    EXPECT_TRUE(messenger->isPeer("10.0.0.1", 4567));
    // The host is known by now, so the stopping flag is the one reason for the refusal.
    take(ping, 0, true);
    EXPECT_TRUE(inbox.ids.empty());
    take(ping, 42, false);
    EXPECT_EQ(inbox.ids, std::vector<std::string>{"Ping"});
    // The receiver sees the connection's own port, 7001, and the stamp passed in, 42.
    EXPECT_EQ(from, std::vector<std::string>{"10.0.0.1:7001 42"});
    // The inbox is a local and must be unregistered before it goes.
    FMessenger::instance()->unregisterReceiver("TestInbox");
    messenger->dropReference();
}

// The seeds of fuzz/corpus/netmessenger: the first byte 0 and a presence
// datagram, or another first byte and the bytes of one connection.
TEST(NMessengerPresence, FuzzSeedsAreTakenByAMessenger) {
    NPresence::Identity peer;
    peer.programName = "Pulse Tool";
    peer.programVersion = "1.2";
    peer.tcpPort = 7000;
    peer.hostName = "beta";
    peer.addresses = {"10.0.0.1", "10.0.0.2"};
    FMessage* ping = KestrovanTest::newMessage("Ping", 7);
    ping->setString8("text", "hello");
    FMessage* hallo = new FMessage(NMessenger::kHalloMessage);
    hallo->setInt(NMessenger::kHalloPortKey, 7000);
    struct Seed {
        const char* name;
        // Picks the way into the messenger and, for the bytes of a connection, also serves as the
        // received stamp.
        uint8 first;
        std::string bytes;
    };
    auto text = [](const std::vector<uint8>& bytes) {
        return std::string(bytes.begin(), bytes.end());
    };
    // wireForm uses up ping and hallo, so they must not be touched after this table.
    const Seed seeds[] = {
        {"hello", 0, NPresence::buildDatagram(true, peer)},
        {"bye", 0, NPresence::buildDatagram(false, peer)},
        {"message", 1, text(wireForm("Inbox", ping))},
        {"hallo", 2, text(wireForm(NMessenger::kMessengerName, hallo))},
    };
    for (const Seed& seed : seeds) {
        SCOPED_TRACE(seed.name);
        NMessenger::Settings settings;
        settings.hostName = "ALPHA";
        // Keeps answers off the network. A line "dropped: too many outgoing messages" would pass
        // the checks below, which look for "ignored" and "dropped: the".
        settings.maxSendThreads = 0;
        auto* messenger = new NMessenger(settings);
        std::vector<std::string> lines;
        messenger->setLogger([&](const std::string& line) { lines.push_back(line); });
        // Known beforehand, so the bye has a peer to remove and the plain message comes from an
        // announced host.
        messenger->addPeer("10.0.0.1", 7000);
        if (seed.first == 0)
            messenger->handlePresenceDatagram(seed.bytes.data(),
                                              static_cast<int64>(seed.bytes.size()), "10.0.0.1");
        else
            messenger->takeNetMessage(reinterpret_cast<const uint8*>(seed.bytes.data()),
                                      static_cast<int64>(seed.bytes.size()), "10.0.0.1", 7001,
                                      seed.first);
        // Empties the queue within this round, so nothing posted for one seed is left for the
        // next.
        while (FMessenger::instance()->hasPosted(nullptr, nullptr))
            FMessenger::instance()->dispatchPosted();
        // Nothing was refused; at most a message to an unknown name.
        for (const std::string& line : lines)
            EXPECT_EQ(line.find("ignored"), std::string::npos) << line;
        // Matches the refusal "dropped: the host has not announced itself".
        for (const std::string& line : lines)
            EXPECT_EQ(line.find("dropped: the"), std::string::npos) << line;
        messenger->dropReference();
        // Built with a count because the byte may be 0, which would end a C string; the size is
        // passed on below for the same reason.
        std::string file(1, static_cast<char>(seed.first));
        file += seed.bytes;
        KestrovanTest::keepFuzzSeed("netmessenger", seed.name, file.data(), file.size());
    }
}

TEST(NUrlMsgHandler, ServesQnmpWithItsDefaultPort) {
    // Must come before the URLs are used: it is what makes the scheme's handler and default port
    // known to FUrl.
    NUrlMsgHandler::registerKind();
    FUrl url("qnmp", "127.0.0.1", u"");
    EXPECT_EQ(url.getPort(), NMessenger::kMessagePort);
    ASSERT_TRUE(FUrl::findHandler(&url));
    EXPECT_TRUE(url.getHandler()->isOfClass("NUrlMsgHandler", false));
    // The class registry's handler has no URL and cannot open.
    FObject* made = ClassFactory::instance()->createByName("NUrlMsgHandler");
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(static_cast<NUrlMsgHandler*>(made)->open());
    made->dropReference();

    // Opening a URL without a port gives it the default one, and its folder
    // names it.
    FUrl bare("qnmp", "127.0.0.1", 0, u"inbox", nullptr, nullptr);
    ASSERT_TRUE(FUrl::findHandler(&bare));
    // The result is not checked, as the test is about the port, which is filled in whatever open
    // answers.
    bare.getHandler()->open();
    EXPECT_EQ(bare.getPort(), NMessenger::kMessagePort);
    // Narrowed in a copy, so the URL's own folder text stays as it is.
    String folder(bare.getFolder());
    folder.narrow(65001);
    // Port 0 has become 6991, and the folder's name is built from scheme, host and that port;
    // "inbox" does not appear in it.
    EXPECT_STREQ(folder.chars8(), "qnmp://127.0.0.1:6991");
    bare.getHandler()->close();
}
