// NMessenger: lets programs of this framework on one network find each other
// and exchange messages. Each running program announces itself by a UDP
// presence datagram (NPresence), keeps the list of peers it has heard of and
// delivers a message to every peer over a fresh TCP connection, one message
// per connection (NNetMessageReader). A received message is posted by the
// process's messenger, on the main thread, to the receiver registered under
// its addressee name.
//
// Threads: "Network Message Receiver" accepts the connections one after the
// other, "Network Broadcast Receiver" reads the presence datagrams, each
// outgoing message to one peer has its own "Important Message" thread (at
// most Settings::maxSendThreads at once), and "Name Server" resolves
// addresses to names. start, stop, handleMessage and the presence messages
// belong to the main thread.
//
// What comes from the network is outside input: a connection is read for at
// most Settings::receiveTimeout and Limits::maxBytes, a message is taken only
// from a host that announced itself (or as the handshake that announces it),
// only plain values and the allowed classes travel, and everything refused
// is dropped and logged.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/fstring.h"
#include "containers/cmlinkedlist.h"
#include "storage/fmessagereceiverpart.h"
#include "storage/nnetmessage.h"
#include "storage/npresence.h"

namespace Kestrovan {

class FUrl;
class IWorkerThread;
class NBroadcastRecvThread;
class NImportantMessageThread;
class NMessageRecvThread;
class NStream;

// A source of 64-bit stamps for the messages sent ("oTcK") and received
// ("iTcK").
class NStampSource : public CmObject {
    FCLASS(NStampSource, CmObject)

public:
    // True when it filled in a stamp.
    virtual bool getStamp(int64& stamp) = 0;
};

class NMessenger : public CmObject {
    CMCLASS(NMessenger, CmObject)

public:
    static constexpr uint16 kMessagePort = 6991;
    static constexpr uint16 kPresencePort = 6990;
    static constexpr int32 kListenBacklog = 32;
    // The port a receiver that could not listen reports.
    static constexpr uint16 kNoPort = 65535;

    static constexpr const char* kMessengerName = "kNetMessengerName";
    static constexpr const char* kHalloMessage = "kSendHalloMsg";
    static constexpr const char* kNameResultMessage = "IpToNameResult";
    static constexpr const char* kProgramNameKey = "kNetProgramName";
    static constexpr const char* kProgramVersionKey = "kNetProgramVersion";
    static constexpr const char* kRemotePortKey = "kMsgRemotePort";
    static constexpr const char* kRemoteAddressKey = "kMsgRemoteIPAddr";
    static constexpr const char* kSenderKey = "Sender";
    static constexpr const char* kHalloPortKey = "msgPort";
    static constexpr const char* kSentStampKey = "oTcK";
    static constexpr const char* kReceivedStampKey = "iTcK";

    struct Settings {
        // The TCP port for messages and the UDP port presence datagrams
        // arrive on; 0 lets the system choose (getTcpPort, getPresencePort).
        uint16 messagePort = kMessagePort;
        uint16 presencePort = kPresencePort;
        // Where presence datagrams go: the address and port (0: presencePort).
        std::string presenceTarget = "255.255.255.255";
        uint16 presenceTargetPort = 0;
        // The address both receivers bind to; empty: every address.
        std::string bindAddress;
        // The program as its presence names it.
        std::string programName;
        std::string programVersion;
        // This host's name and addresses; empty: the system's (an empty list
        // with a name given stays empty).
        std::string hostName;
        std::vector<std::string> addresses;
        // Caps: known peers, outgoing message threads at once.
        int32 maxPeers = 64;
        int32 maxSendThreads = 16;
        // How long one incoming connection may take to deliver its message,
        // in milliseconds.
        int32 receiveTimeout = 5000;
        NNetMessageReader::Limits limits;
        // Classes whose objects may travel in received messages.
        std::vector<std::string> allowedClasses;
    };

    NMessenger();
    explicit NMessenger(const Settings& settings);
    // Stops, waits for the outgoing messages, leaves the process's messenger
    // and empties the peer list.
    ~NMessenger() override;

    NMessenger(const NMessenger&) = delete;
    NMessenger& operator=(const NMessenger&) = delete;

    // The first messenger made in the process, until it goes.
    static NMessenger* instance();

    // Starts both receivers; true when the TCP receiver listens (at once
    // when started already).
    bool start();
    // Stops the message receiver, then the broadcast receiver (which says
    // bye), and withdraws the receiver name.
    void stop();
    bool isStarted() const;

    // Sends the message (the caller keeps it) under the name to every peer,
    // each over its own connection.
    void sendToAllPeers(const char* name, IMessage* message);
    // The same for the one URL.
    void sendImportant(const FUrl& url, const char* name, IMessage* message);

    // The peer list: one "qnmp" URL per host and port. addPeer is false when
    // the list is full.
    bool addPeer(const char* host, uint16 port);
    void removePeer(const char* host, uint16 port);
    bool isPeer(const char* host, uint16 port);
    int32 countPeers();
    // Whether a peer of the host (dotted text) is known.
    bool isKnownHost(const char* host);

    // CmObject: no message is handled this way; see receiveMessage.
    int32 getInterface(const FUID& iid, void** obj) override;
    // The presence and handshake messages, on the main thread: 1 when the
    // message was one of them.
    int32 receiveMessage(IMessage* message);
    int32 handleMessage(IMessage* message) { return receiveMessage(message); }
    using CmObject::handleMessage;

    // This host's name in upper case.
    String getHostName();
    // 0 until the receiver tried to listen, then its port or kNoPort.
    uint16 getTcpPort();
    // The port the broadcast receiver is bound to, 0 until it is.
    uint16 getPresencePort();

    static bool resolveHostAddress(const char* host, String& out);
    static bool resolveName(const char* address, String& out);
    // Resolves the address on the "Name Server" thread and posts
    // "IpToNameResult" to the receiver (held until then); 0.
    int32 lookupNameAsync(const char* address, CmObject* receiver);

    void setStampSource(NStampSource* source);

    // Where refusals are reported; standard error by default.
    using Logger = std::function<void(const std::string&)>;
    void setLogger(Logger logger);

    // The receivers' work, also for tests: one presence datagram and one
    // incoming connection.
    void handlePresenceDatagram(const void* buffer, int64 length, const char* sourceAddress);
    void receiveNetMessage(NStream& connection, bool stopping = false);
    // The bytes one connection delivered, from the peer's address and port
    // (dotted text): read as a message and posted, or dropped and logged. A
    // stamp other than 0 is kept as "iTcK".
    void takeNetMessage(const uint8* data, int64 length, const char* peerAddress, uint16 peerPort,
                        int64 stamp = 0, bool stopping = false);

    const Settings& getSettings() const { return settings; }
    // The receiver group the presence messages are posted to.
    int32 getGroup() const { return group; }

    // The presence name this messenger announces itself with.
    std::string getPresenceName();
    // The application's name and version text, as the application object
    // keeps them (fields 1 and 2 of the presence name where the settings
    // give none); the application sets them whenever they change. Any thread.
    static void setApplicationTexts(const std::string& name, const std::string& version);

    static FObject* create();

private:
    friend class NMessageRecvThread;
    friend class NBroadcastRecvThread;
    friend class NImportantMessageThread;

    // Shared with the outgoing threads, which may outlive their wait.
    struct Link {
        std::mutex lock;
        NMessenger* messenger;
    };

    void log(const std::string& text);
    NPresence::Identity identity();
    void sendPresence(bool hello);
    bool getStamp(int64& stamp);
    // Reaps the ended outgoing threads; with all, waits for every one.
    void reapSenders(bool all);
    void startSender(const FUrl& url, const char* name, IMessage* message);
    // Reads the connection's bytes, at most limits.maxBytes + 1, until it
    // ends or the time-out passes; false when it did not end in time.
    bool readConnection(NStream& connection, std::vector<uint8>& bytes);
    void setTcpPort(uint16 port);
    void setPresencePort(uint16 port);
    // Waits until the message receiver knows its port and the broadcast
    // receiver is bound or failed.
    uint16 waitForPorts();

    Settings settings;
    NNetMessageReader reader;
    FMessageReceiverPart<NMessenger> receiverPart;
    std::shared_ptr<Link> link;

    std::mutex peerLock;
    CmLinkedList peers;

    std::mutex portLock;
    std::condition_variable portKnown;
    uint16 tcpPort;
    uint16 presencePort;
    bool presenceTried;

    mutable std::mutex threadLock;
    NMessageRecvThread* messageReceiver;
    NBroadcastRecvThread* broadcastReceiver;

    std::mutex sendLock;
    std::vector<NImportantMessageThread*> senders;

    std::mutex nameLock;
    IWorkerThread* nameServer;

    std::mutex stampLock;
    NStampSource* stampSource;

    std::mutex logLock;
    Logger logger;

    String hostName;
    int32 group;
    bool registered;
};

}  // namespace Kestrovan
