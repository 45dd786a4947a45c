/*
 * Exchanges messages between programs on a network: broadcast datagrams announce programs, TCP
 * connections carry messages. One thread accepts connections and passes what they bring to the
 * addressee; another turns presence datagrams into messages for the group, through which
 * receiveMessage keeps the peer list and answers with a hallo. Outgoing messages run on threads of
 * their own that reach the messenger only through the shared link, which the destructor cuts.
 * Separate locks guard threads, ports, peers, senders, the name worker, the stamp source and the
 * logger.
 */
#include "storage/nmessenger.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "base/classfactory.h"
#include "base/fthread.h"
#include "base/onetimeprocedure.h"
#include "containers/cmstring.h"
#include "containers/fmemorystream.h"
#include "storage/fnpath.h"
#include "storage/furl.h"
#include "storage/fworkerthread.h"
#include "storage/imessenger.h"
#include "storage/naddresslookup.h"
#include "storage/nbroadcaststream.h"
#include "storage/nmessengerhost.h"
#include "storage/nserver.h"
#include "storage/nsocket.h"
#include "storage/nstream.h"
#include "storage/nurlmsghandler.h"

namespace Kestrovan {

namespace {

std::mutex gInstanceLock;
NMessenger* gInstance = nullptr;

bool terminateMessenger(OneTimeProcedure*) {
    NMessenger* messenger = nullptr;
    {
        std::lock_guard<std::mutex> guard(gInstanceLock);
        messenger = gInstance;
    }
    // Released outside the lock, because dropping the last reference runs the destructor, which
    // takes gInstanceLock itself, and a std::mutex cannot be locked twice by one thread.
    if (messenger)
        messenger->dropReference();
    return true;
}

OneTimeProcedure messengerTermination(false, &terminateMessenger, "NMessenger", 50);

std::string text8(const ConstString& text) {
    String copy(text);
    return copy.chars8();
}

// The text of an object value (a CmString) of the message; empty without one.
std::string objectText(IMessage* message, const char* key) {
    FObject* object = FObject::unknownToObject(message->getUnknown(key));
    if (!object)
        return std::string();
    std::string text;
    // The class is checked before the cast, since a message may hold another kind of object under
    // the key; that counts as no text.
    if (object->isOfClass(CmString::kClassName, true))
        text = static_cast<CmString*>(object)->chars8();
    object->dropReference();
    return text;
}

void setObjectText(IMessage* message, const char* key, const std::string& text) {
    auto* value = new CmString(text.c_str());
    message->setUnknown(key, static_cast<CmObject*>(value));
    // The creation reference is given up here; from now on the value lives by what the message
    // holds.
    value->dropReference();
}

// One more reference to a copy of the message, or null when it has none.
IMessage* copyOf(IMessage* message) {
    FObject* object = FObject::unknownToObject(message);
    if (!object)
        return nullptr;
    IMessage* copy = nullptr;
    if (object->isOfClass(CmObject::kClassName, true)) {
        CmObject* made = static_cast<CmObject*>(object)->clone();
        // The query gives the caller a reference of its own. Dropping the creation reference
        // afterwards leaves just that one, or frees a clone that has no IMessage face.
        copy = queryInterface<IMessage>(made);
        if (made)
            made->dropReference();
    }
    object->dropReference();
    return copy;
}

}  // namespace

// --- Threads ---------------------------------------------------------------------

// A receiver thread: the stop flag and the endpoint it blocks in, guarded by
// its lock.
template <class Endpoint>
class NReceiverThread : public FThread {
public:
    NReceiverThread(const char* name, NMessenger& messenger, uint16 port)
        : FThread(name), messenger(messenger), port(port) {}
    ~NReceiverThread() override {
        requestStop();
        join();
    }

    // Sets the stop flag and wakes the thread by closing its endpoint.
    void requestStop() {
        // Flag and endpoint are handled under the lock that keep also takes, so no stop gets lost:
        // one that comes before keep makes keep answer false, and one that comes after it finds
        // the endpoint and closes it.
        std::lock_guard<std::mutex> guard(lock);
        stop = true;
        if (endpoint)
            wake(endpoint);
    }

protected:
    bool stopping() {
        std::lock_guard<std::mutex> guard(lock);
        return stop;
    }
    // Makes the endpoint the one stop wakes; false when stopping already.
    bool keep(Endpoint* made) {
        std::lock_guard<std::mutex> guard(lock);
        endpoint = made;
        return !stop;
    }
    // Must run before the thread drops its endpoint reference. Taking the lock waits for a wake in
    // progress, so wake cannot touch an endpoint that is already gone.
    void forget() {
        std::lock_guard<std::mutex> guard(lock);
        endpoint = nullptr;
    }
    virtual void wake(Endpoint* open) = 0;

    NMessenger& messenger;
    uint16 port;

private:
    std::mutex lock;
    bool stop = false;
    Endpoint* endpoint = nullptr;
};

class NMessageRecvThread : public NReceiverThread<NServer> {
public:
    NMessageRecvThread(NMessenger& messenger, uint16 port)
        : NReceiverThread("Network Message Receiver", messenger, port) {}
    // Stops and joins here although the base does so too: once the base destructor runs, this
    // class's wake no longer exists, and the thread could still be using the object.
    ~NMessageRecvThread() override {
        requestStop();
        join();
    }

    int32 run() override {
        auto* server = new NServer(port, 6);
        const std::string& bind = messenger.settings.bindAddress;
        bool listening = (bind.empty() || server->setLocalAddress(bind.c_str())) &&
                         server->listen(NMessenger::kListenBacklog);
        if (!listening) {
            server->dropReference();
            messenger.log("the message receiver cannot listen on port " + std::to_string(port));
            // Publishing this value lets waitForPorts end, so start can report the failure and the
            // presence thread does not hang.
            messenger.setTcpPort(NMessenger::kNoPort);
            return -1;
        }
        bool running = keep(server);
        // The server is asked for its port because the configured one may be 0; peers are told the
        // port it really listens on.
        messenger.setTcpPort(server->getPort());
        while (running && !stopping()) {
            NStream* connection = server->accept();
            if (!connection) {
                // A failed accept outside of a stop is tried again after 20 ms, which keeps a
                // lasting error from spinning the thread.
                if (!stopping())
                    FThread::sleep(20);
                continue;
            }
            // Connections are served one after another on this thread. Reading each is bounded by
            // the receive timeout, so a slow sender delays the next connection by a limited time.
            messenger.receiveNetMessage(*connection, stopping());
            connection->dropReference();
        }
        forget();
        server->dropReference();
        return 4321;
    }

protected:
    void wake(NServer* open) override { open->close(); }
};

class NBroadcastRecvThread : public NReceiverThread<NBroadcastStream> {
public:
    NBroadcastRecvThread(NMessenger& messenger, uint16 port)
        : NReceiverThread("Network Broadcast Receiver", messenger, port) {}
    ~NBroadcastRecvThread() override {
        requestStop();
        join();
    }

    int32 run() override {
        auto* stream = new NBroadcastStream(NBroadcastStream::kReceiver);
        const std::string& bind = messenger.settings.bindAddress;
        bool open = (bind.empty() || stream->setLocalAddress(bind.c_str())) && stream->open(port);
        uint32 address = 0;
        uint16 bound = 0;
        if (open && stream->getSocket())
            stream->getSocket()->getLocalAddress(address, &bound);
        bool running = keep(stream);
        if (!open)
            messenger.log("the presence receiver cannot bind port " + std::to_string(port));
        // Called after a failed open as well, with 0: waitForPorts waits for the attempt and not
        // for a usable port.
        messenger.setPresencePort(open ? bound : 0);
        // The hello goes out once the message port is known.
        messenger.waitForPorts();
        // Goes out even when the receiver could not bind, since sendPresence opens a sender stream
        // of its own.
        messenger.sendPresence(true);
        // One byte more than a datagram may have, to see one that is longer.
        std::vector<uint8> buffer(NPresence::kMaxDatagram + 1);
        while (open && running && !stopping()) {
            int64 length = stream->readRaw(buffer.data(), static_cast<int64>(buffer.size()));
            // A stop wakes the read without data, so the flag is looked at before the length;
            // otherwise the end would be treated as an error and waited on.
            if (stopping())
                break;
            if (length <= 0) {
                FThread::sleep(20);
                continue;
            }
            String source(stream->getPeerAddress());
            messenger.handlePresenceDatagram(buffer.data(), length, source.chars8());
        }
        // The goodbye still carries the message port, because tcpPort keeps its value when the
        // message thread ends and is cleared only by the next start.
        messenger.sendPresence(false);
        forget();
        stream->dropReference();
        return 0;
    }

protected:
    void wake(NBroadcastStream* open) override { open->abort(); }
};

// One message to one peer, on a thread of its own.
class NImportantMessageThread : public FThread {
public:
    // Takes over the caller's reference to the message; the destructor drops it after the thread
    // has ended.
    NImportantMessageThread(std::shared_ptr<NMessenger::Link> link, const FUrl& url,
                            const char* name, IMessage* message)
        : FThread("Important Message"),
          link(std::move(link)),
          url(url),
          name(name),
          message(message) {
        setPriority(1);
    }
    ~NImportantMessageThread() override {
        join();
        if (message)
            message->dropReference();
    }

    int32 run() override {
        int64 stamp = 0;
        {
            // While this lock is held the messenger cannot go away, since its destructor needs the
            // lock to clear the pointer. The stamp is set before the message is written because it
            // travels inside it; without a stamp the message goes out as it is.
            std::lock_guard<std::mutex> guard(link->lock);
            if (link->messenger && link->messenger->getStamp(stamp))
                message->setInt(NMessenger::kSentStampKey, stamp);
        }
        // The message is written to memory before connecting, so one that cannot be written opens
        // no connection, and the number of bytes sent can be compared with the full size.
        FMemoryStream bytes;
        if (!writeNetMessage(bytes, name.c_str(), message)) {
            report("a message that cannot be written was not sent");
            return -1;
        }
        if (!FUrl::findHandler(&url) || !url.getHandler())
            return -1;
        FUrlHandler* handler = url.getHandler();
        if (!handler->open()) {
            std::string host = text8(url.getHost());
            std::lock_guard<std::mutex> guard(link->lock);
            // A host that cannot be reached leaves the peer list until it announces itself again.
            // The link's lock is taken first and peerLock inside removePeer, so code that holds
            // peerLock must not wait for the link.
            if (link->messenger)
                link->messenger->removePeer(host.c_str(), url.getPort());
            return -1;
        }
        FStream* stream = handler->getStream();
        int64 sent = stream->writeRaw(bytes.getData(), bytes.getSize());
        handler->close();
        return sent == bytes.getSize() ? 0 : -1;
    }

private:
    void report(const std::string& text) {
        std::lock_guard<std::mutex> guard(link->lock);
        if (link->messenger)
            link->messenger->log(text);
    }

    std::shared_ptr<NMessenger::Link> link;
    FUrl url;
    std::string name;
    IMessage* message;
};

// The "Name Server" job: an address resolved to a name, posted to the
// receiver.
class NetNameWork : public FWorkClass {
public:
    // The job holds the receiver from here until its destructor, so the receiver outlives the wait
    // in the queue.
    NetNameWork(const char* address, CmObject* receiver) : address(address), receiver(receiver) {
        receiver->addReference();
    }
    ~NetNameWork() override { receiver->dropReference(); }

    void perform(void*) override {
        String name;
        NMessenger::resolveName(address.c_str(), name);
        IMessenger* messenger = getMessenger();
        // The pair of calls serves to read the count: dropReference answers what remains, and 1
        // means that only this job still holds the receiver, so nobody is left to be told.
        receiver->addReference();
        bool held = receiver->dropReference() > 1;
        if (!held || cancelled.load() || !messenger)
            return;
        IMessage* result = createMessage(NMessenger::kNameResultMessage);
        if (!result)
            return;
        result->setString8("IP", address.c_str());
        result->setString8("Host", name.isEmpty() ? address.c_str() : text8(name).c_str());
        // A failed post leaves the result with this job, which then has to release it.
        if (messenger->post(static_cast<FObject*>(receiver), result) != kResultOk)
            result->dropReference();
    }
    void release() override { delete this; }
    void cancel() override { cancelled.store(true); }

private:
    std::string address;
    CmObject* receiver;
    std::atomic<bool> cancelled{false};
};

// --- NMessenger ------------------------------------------------------------------

MetaClass NMessenger::metaClass("NMessenger", &NMessenger::create, nullptr, &CmObject::metaClass);

FObject* NMessenger::create() {
    return new NMessenger;
}

NMessenger::NMessenger() : NMessenger(Settings()) {}

NMessenger::NMessenger(const Settings& settings)
    : settings(settings),
      reader(settings.limits),
      receiverPart(*this),
      link(std::make_shared<Link>()),
      tcpPort(0),
      presencePort(0),
      presenceTried(false),
      messageReceiver(nullptr),
      broadcastReceiver(nullptr),
      nameServer(nullptr),
      stampSource(nullptr),
      group(0),
      registered(false) {
    link->messenger = this;
    peers.setOwnership(CmContainer::kOwns);
    for (const std::string& name : settings.allowedClasses) reader.allowClass(name.c_str());
    NUrlMsgHandler::registerKind();
    {
        std::lock_guard<std::mutex> guard(gInstanceLock);
        // The first messenger made is the one instance answers. Later ones work as well but are
        // not found that way until the first is gone and another is made.
        if (!gInstance)
            gInstance = this;
    }
    if (NMessengerHost* host = getMessengerHost()) {
        // If the name cannot be registered now, start tries again.
        registered = host->registerReceiver(kMessengerName, this);
        group = host->createGroup();
        host->addToGroup(group, this);
    }
}

NMessenger::~NMessenger() {
    // The order matters. The receiver threads use members directly and end first; cutting the link
    // then makes remaining senders find no messenger; after waiting for those, the group, peers
    // and name worker can go.
    stop();
    {
        std::lock_guard<std::mutex> guard(link->lock);
        link->messenger = nullptr;
    }
    reapSenders(true);
    NMessengerHost* host = getMessengerHost();
    if (host) {
        host->removeFromGroup(group, this);
        host->removeGroup(group);
        host->cancelPosted(this);
    }
    setStampSource(nullptr);
    {
        std::lock_guard<std::mutex> guard(gInstanceLock);
        if (gInstance == this)
            gInstance = nullptr;
    }
    {
        std::lock_guard<std::mutex> guard(peerLock);
        peers.removeAll();
    }
    IWorkerThread* worker = nullptr;
    {
        std::lock_guard<std::mutex> guard(nameLock);
        // The worker is taken out under the lock and ended outside it, so nameLock is not held for
        // as long as terminate takes.
        std::swap(worker, nameServer);
    }
    if (worker)
        worker->terminate();
}

NMessenger* NMessenger::instance() {
    std::lock_guard<std::mutex> guard(gInstanceLock);
    return gInstance;
}

int32 NMessenger::getInterface(const FUID& iid, void** obj) {
    // The member object that acts as receiver is asked first; identifiers it does not supply go on
    // to the base class.
    if (receiverPart.supply(iid, obj))
        return kResultOk;
    return CmObject::getInterface(iid, obj);
}

// --- Start and stop ----------------------------------------------------------------

bool NMessenger::start() {
    {
        // While the threads exist, another start answers true at once and does not look at the
        // ports again.
        std::lock_guard<std::mutex> guard(threadLock);
        if (messageReceiver)
            return true;
        {
            // Cleared before the threads run; otherwise waitForPorts would return at once with the
            // values of an earlier start.
            std::lock_guard<std::mutex> ports(portLock);
            tcpPort = 0;
            presencePort = 0;
            presenceTried = false;
        }
        if (!registered) {
            if (NMessengerHost* host = getMessengerHost())
                registered = host->registerReceiver(kMessengerName, this);
        }
        messageReceiver = new NMessageRecvThread(*this, settings.messagePort);
        broadcastReceiver = new NBroadcastRecvThread(*this, settings.presencePort);
        messageReceiver->setPriority(1);
        broadcastReceiver->setPriority(0);
        messageReceiver->start();
        broadcastReceiver->start();
    }
    // Waits after threadLock has been released, so that isStarted and stop are not blocked
    // meanwhile.
    uint16 port = waitForPorts();
    // With a configured port of 0 whatever port was obtained counts as success; with 5000
    // configured only 5000 does.
    return port != kNoPort && (settings.messagePort == 0 || port == settings.messagePort);
}

void NMessenger::stop() {
    NMessageRecvThread* messages = nullptr;
    NBroadcastRecvThread* presence = nullptr;
    {
        std::lock_guard<std::mutex> guard(threadLock);
        // Moving the pointers out under the lock makes a second stop find null, so each thread is
        // joined and deleted by one caller only.
        std::swap(messages, messageReceiver);
        std::swap(presence, broadcastReceiver);
    }
    if (messages) {
        messages->requestStop();
        messages->join(10000);
        delete messages;
    }
    if (presence) {
        presence->requestStop();
        presence->join(10000);
        delete presence;
    }
    if (registered) {
        if (NMessengerHost* host = getMessengerHost())
            host->unregisterReceiver(kMessengerName);
        registered = false;
    }
}

bool NMessenger::isStarted() const {
    std::lock_guard<std::mutex> guard(threadLock);
    return messageReceiver != nullptr;
}

void NMessenger::setTcpPort(uint16 port) {
    std::lock_guard<std::mutex> guard(portLock);
    tcpPort = port;
    portKnown.notify_all();
}

void NMessenger::setPresencePort(uint16 port) {
    std::lock_guard<std::mutex> guard(portLock);
    presencePort = port;
    presenceTried = true;
    portKnown.notify_all();
}

uint16 NMessenger::waitForPorts() {
    std::unique_lock<std::mutex> guard(portLock);
    // Two conditions are needed: the message port becomes known by its value, while a presence
    // port of 0 may also mean a failed bind, so presenceTried tells that the attempt is over. The
    // predicate is tested before waiting, so ports set earlier are not missed.
    portKnown.wait(guard, [this] { return tcpPort != 0 && presenceTried; });
    return tcpPort;
}

uint16 NMessenger::getTcpPort() {
    std::lock_guard<std::mutex> guard(portLock);
    return tcpPort;
}

uint16 NMessenger::getPresencePort() {
    std::lock_guard<std::mutex> guard(portLock);
    return presencePort;
}

// --- Presence ----------------------------------------------------------------------

namespace {

struct ApplicationTexts {
    std::mutex lock;
    std::string name;
    std::string version;
};

ApplicationTexts& applicationTexts() {
    // Made on first use and not deleted, so the texts can still be read while static objects are
    // destroyed at exit.
    static auto* texts = new ApplicationTexts;
    return *texts;
}

}  // namespace

void NMessenger::setApplicationTexts(const std::string& name, const std::string& version) {
    ApplicationTexts& texts = applicationTexts();
    std::lock_guard<std::mutex> guard(texts.lock);
    texts.name = name;
    texts.version = version;
}

std::string NMessenger::getPresenceName() {
    return NPresence::buildPresenceName(identity());
}

NPresence::Identity NMessenger::identity() {
    NPresence::Identity identity;
    {
        ApplicationTexts& texts = applicationTexts();
        std::lock_guard<std::mutex> guard(texts.lock);
        // The first text that is not empty wins: the one from the settings, then the one given to
        // setApplicationTexts, then the application name from FNPath. The version has no third
        // source and may stay empty.
        identity.programName = !settings.programName.empty() ? settings.programName
                               : !texts.name.empty()         ? texts.name
                                                             : FNPath::getApplicationName();
        identity.programVersion =
            !settings.programVersion.empty() ? settings.programVersion : texts.version;
    }
    identity.tcpPort = getTcpPort();
    // A host name in the settings replaces the lookup entirely: the addresses then come from the
    // settings too, even when that list is empty.
    if (!settings.hostName.empty()) {
        identity.hostName = settings.hostName;
        identity.addresses = settings.addresses;
        return identity;
    }
    CmLinkedList found;
    found.setOwnership(CmContainer::kOwns);
    String host;
    if (!NAddressLookupImp::lookupLocal(found, host))
        return identity;
    identity.hostName = text8(host);
    for (int32 i = 0; i < found.getCount(); i++)
        identity.addresses.push_back(static_cast<CmString*>(found.at(i))->chars8());
    return identity;
}

void NMessenger::sendPresence(bool hello) {
    auto* stream = new NBroadcastStream(NBroadcastStream::kSender);
    // A target port of 0 stands for the presence port: with presencePort 5000 and no target port,
    // the datagram goes to 5000.
    uint16 port = settings.presenceTargetPort ? settings.presenceTargetPort : settings.presencePort;
    if (stream->setTargetAddress(settings.presenceTarget.c_str()) && stream->open(port)) {
        std::string datagram = NPresence::buildDatagram(hello, identity());
        stream->writeRaw(datagram.data(), static_cast<int64>(datagram.size()));
    } else {
        log("the presence datagram cannot be sent to " + settings.presenceTarget);
    }
    // For a broadcast stream this closes nothing; the socket goes with the stream itself.
    stream->disconnect();
    stream->dropReference();
}

void NMessenger::handlePresenceDatagram(const void* buffer, int64 length,
                                        const char* sourceAddress) {
    NPresenceReader presence(text8(getHostName()));
    std::vector<NPresenceEntry> entries;
    std::string reason;
    NPresenceReader::Kind kind =
        presence.read(buffer, length, sourceAddress ? sourceAddress : "", entries, reason);
    if (kind == NPresenceReader::kIgnored) {
        // A broadcast normally reaches its own sender too, so own datagrams are passed over
        // silently and only other reasons are logged.
        if (reason != "own datagram")
            log(std::string("presence datagram from ") + (sourceAddress ? sourceAddress : "?") +
                " ignored: " + reason);
        return;
    }
    NMessengerHost* host = getMessengerHost();
    if (!host)
        return;
    const char* id =
        kind == NPresenceReader::kHello ? NPresence::kAvailableMessage : NPresence::kByeByeMessage;
    for (size_t i = 0; i < entries.size(); i++) {
        // Each entry of the datagram becomes a message of its own, so a host with two entries
        // causes two. Only the first of them carries the sender.
        IMessage* message = createMessage(id);
        if (!message)
            return;
        const NPresenceEntry& entry = entries[i];
        setObjectText(message, kProgramNameKey, entry.programName);
        setObjectText(message, kProgramVersionKey, entry.programVersion);
        message->setInt(kRemotePortKey, entry.port);
        if (i == 0)
            setObjectText(message, kSenderKey, entry.sender);
        setObjectText(message, kRemoteAddressKey, entry.address);
        // The constructor put this messenger into the group, so receiveMessage is among the
        // addressees and updates the peer list from there. The message is not used here after the
        // call.
        host->postToGroup(group, message);
    }
}

// --- Messages ------------------------------------------------------------------------

int32 NMessenger::receiveMessage(IMessage* message) {
    if (!message)
        return 0;
    // Answers 1 for the three messages that concern the peer list and 0 for others, which are left
    // untouched.
    if (message->isMessage(NPresence::kAvailableMessage)) {
        std::string address = objectText(message, kRemoteAddressKey);
        int64 port = 0;
        message->getInt(kRemotePortKey, port);
        // The value comes as a 64-bit integer and only its low 16 bits are used: 70000 would
        // become 4464.
        auto peerPort = static_cast<uint16>(port & 0xFFFF);
        addPeer(address.c_str(), peerPort);
        // The answer carries this program's message port, so the newcomer can add it as a peer
        // directly, through the hallo branch below, without waiting for a presence datagram.
        IMessage* hallo = createMessage(kHalloMessage);
        if (hallo) {
            hallo->setInt(kHalloPortKey, getTcpPort());
            FUrl url("qnmp", address.c_str(), static_cast<int16>(peerPort), u"", nullptr, nullptr);
            sendImportant(url, kMessengerName, hallo);
            // The sender works on a copy, so this reference can be dropped at once.
            hallo->dropReference();
        }
        return 1;
    }
    if (message->isMessage(NPresence::kByeByeMessage)) {
        std::string address = objectText(message, kRemoteAddressKey);
        int64 port = 0;
        message->getInt(kRemotePortKey, port);
        removePeer(address.c_str(), static_cast<uint16>(port & 0xFFFF));
        return 1;
    }
    if (message->isMessage(kHalloMessage)) {
        std::string address = objectText(message, kRemoteAddressKey);
        int64 port = 0;
        // The port comes from the hallo itself, because the one stored by takeNetMessage under
        // kRemotePortKey belongs to the sending side of the connection and not to the port that
        // program listens on. The address is the connection's.
        message->getInt(kHalloPortKey, port);
        addPeer(address.c_str(), static_cast<uint16>(port & 0xFFFF));
        return 1;
    }
    return 0;
}

bool NMessenger::readConnection(NStream& connection, std::vector<uint8>& bytes) {
    NSocket* socket = connection.getSocket();
    if (!socket)
        return false;
    // One deadline covers the whole message, so a sender cannot extend it by sending slowly: with
    // a timeout of 5000 ms and 3000 ms used, the next wait lasts at most 2000 ms.
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(settings.receiveTimeout);
    // One byte beyond the limit is read, so a message that is too long shows up as longer and does
    // not look as if it had just fitted.
    auto most = static_cast<size_t>(reader.getLimits().maxBytes) + 1;
    uint8 block[4096];
    while (bytes.size() < most) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0 || !socket->waitReady(0, static_cast<uint32>(left)))
            return false;
        // Keeps the total within most: with 4096 bytes read and most at 5000, only 904 are asked
        // for.
        int32 wanted = static_cast<int32>(std::min(sizeof(block), most - bytes.size()));
        int32 got = socket->receive(block, wanted);
        // 0 means that the sender has closed its side, which marks the end of the message; a
        // negative result is an error. A connection that closes without sending anything therefore
        // answers true with no bytes.
        if (got <= 0)
            return got == 0;
        bytes.insert(bytes.end(), block, block + got);
    }
    return true;
}

void NMessenger::receiveNetMessage(NStream& connection, bool stopping) {
    std::string peer = text8(connection.getPeerAddressText());
    uint16 peerPort = connection.getPeerPort();
    int64 stamp = 0;
    // Taken before reading, so the stamp tells when handling of the connection began and not when
    // its last byte came.
    bool stamped = getStamp(stamp);
    std::vector<uint8> bytes;
    if (!readConnection(connection, bytes)) {
        log("connection from " + peer + " dropped: no whole message in time");
        return;
    }
    // 0 stands for no stamp, and takeNetMessage then leaves the key unset.
    takeNetMessage(bytes.data(), static_cast<int64>(bytes.size()), peer.c_str(), peerPort,
                   stamped ? stamp : 0, stopping);
}

void NMessenger::takeNetMessage(const uint8* data, int64 length, const char* peerAddress,
                                uint16 peerPort, int64 stamp, bool stopping) {
    std::string peer = peerAddress ? peerAddress : "";
    String name;
    std::string error;
    // An empty vector may give a null pointer here; that is reported as "no bytes" and does not
    // reach the reader.
    IMessage* message = data ? reader.read(data, length, name, error) : nullptr;
    if (!data)
        error = "no bytes";
    if (!message) {
        log("message from " + peer + " dropped: " + error);
        return;
    }
    std::string addressee = text8(name);
    // A hallo to the messenger is the one message taken from a host that is not in the peer list,
    // since it is what puts a host there. Everything else needs a known host.
    bool handshake = addressee == kMessengerName && message->isMessage(kHalloMessage);
    if (!handshake && !isKnownHost(peer.c_str())) {
        log("message from " + peer + " dropped: the host has not announced itself");
        message->dropReference();
        return;
    }
    NMessengerHost* host = getMessengerHost();
    IMessenger* messenger = getMessenger();
    if (stopping || !host || !messenger) {
        message->dropReference();
        return;
    }
    // Set after reading and from the connection, so receivers see where the message really came
    // from and not what its sender may have written under these keys.
    setObjectText(message, kRemoteAddressKey, peer);
    message->setInt(kRemotePortKey, peerPort);
    if (stamp != 0)
        message->setInt(kReceivedStampKey, stamp);
    if (handshake) {
        // The handshake is this messenger's own, whichever messenger holds
        // the name in the process.
        if (messenger->post(static_cast<FObject*>(this), message) != kResultOk)
            message->dropReference();
        return;
    }
    host->postByName(addressee.c_str(), message);
}

// --- Sending -------------------------------------------------------------------------

void NMessenger::reapSenders(bool all) {
    std::vector<NImportantMessageThread*> ended;
    {
        std::lock_guard<std::mutex> guard(sendLock);
        // Threads to keep move to the front and the rest to the tail, which is cut off below. With
        // all set, none is kept.
        auto keep = std::partition(
            senders.begin(), senders.end(),
            [all](NImportantMessageThread* thread) { return !all && thread->isRunning(); });
        ended.assign(keep, senders.end());
        senders.erase(keep, senders.end());
    }
    // Joined after sendLock is released, because each join may take up to ten seconds and other
    // threads may want to send.
    for (NImportantMessageThread* thread : ended) {
        // A thread that has not ended is not deleted, since it still uses its own members; it is
        // no longer in the list either way.
        if (thread->join(10000))
            delete thread;
        else
            log("an outgoing message did not end in time");
    }
}

void NMessenger::startSender(const FUrl& url, const char* name, IMessage* message) {
    // The thread adds a stamp to the message while the caller may go on using or sending the
    // original, so each sender gets its own copy.
    IMessage* copy = copyOf(message);
    if (!copy)
        return;
    // Ended threads are cleared away before counting, so that only running ones use up the limit.
    // This call takes sendLock itself and must come before the guard below.
    reapSenders(false);
    std::lock_guard<std::mutex> guard(sendLock);
    // At the limit a message is dropped and not queued: with a maximum of 8 and eight threads in
    // the list, the ninth message is lost and only logged.
    if (static_cast<int32>(senders.size()) >= settings.maxSendThreads) {
        copy->dropReference();
        log("message to " + text8(url.getHost()) + " dropped: too many outgoing messages");
        return;
    }
    auto* thread = new NImportantMessageThread(link, url, name, copy);
    senders.push_back(thread);
    thread->start();
}

void NMessenger::sendToAllPeers(const char* name, IMessage* message) {
    if (!name || !message)
        return;
    std::vector<FUrl*> targets;
    {
        std::lock_guard<std::mutex> guard(peerLock);
        // The list is cloned under the lock and the sending done outside it, because a sender that
        // fails to connect removes its peer from the list at any time.
        for (int32 i = 0; i < peers.getCount(); i++)
            targets.push_back(static_cast<FUrl*>(peers.at(i)->clone()));
    }
    for (FUrl* url : targets) {
        startSender(*url, name, message);
        url->dropReference();
    }
}

void NMessenger::sendImportant(const FUrl& url, const char* name, IMessage* message) {
    if (name && message)
        startSender(url, name, message);
}

// --- Peers -----------------------------------------------------------------------------

bool NMessenger::addPeer(const char* host, uint16 port) {
    if (!host || !*host)
        return false;
    std::lock_guard<std::mutex> guard(peerLock);
    for (int32 i = 0; i < peers.getCount(); i++) {
        auto* peer = static_cast<FUrl*>(peers.at(i));
        // Host and port together identify a peer, so two programs on one machine are two entries.
        // This search comes before the size check, so a known peer answers true even when the list
        // is full.
        if (peer->getPort() == port && text8(peer->getHost()) == host)
            return true;
    }
    if (peers.getCount() >= settings.maxPeers) {
        log(std::string("peer ") + host + " not added: the peer list is full");
        return false;
    }
    // The port is passed as a signed value with the same 16 bits: 50000 goes in as -15536.
    peers.add(new FUrl("qnmp", host, static_cast<int16>(port), u"", nullptr, nullptr));
    return true;
}

void NMessenger::removePeer(const char* host, uint16 port) {
    if (!host)
        return;
    std::lock_guard<std::mutex> guard(peerLock);
    for (int32 i = 0; i < peers.getCount(); i++) {
        auto* peer = static_cast<FUrl*>(peers.at(i));
        if (peer->getPort() == port && text8(peer->getHost()) == host) {
            // The list owns its entries, so this also destroys the peer. One removal is enough, as
            // addPeer does not store the same host and port twice.
            peers.removeAt(i);
            return;
        }
    }
}

bool NMessenger::isPeer(const char* host, uint16 port) {
    std::lock_guard<std::mutex> guard(peerLock);
    for (int32 i = 0; i < peers.getCount(); i++) {
        auto* peer = static_cast<FUrl*>(peers.at(i));
        if (host && peer->getPort() == port && text8(peer->getHost()) == host)
            return true;
    }
    return false;
}

int32 NMessenger::countPeers() {
    std::lock_guard<std::mutex> guard(peerLock);
    return peers.getCount();
}

// Compares the host alone, because an incoming connection comes from some temporary port and not
// from the one stored for the peer.
bool NMessenger::isKnownHost(const char* host) {
    std::lock_guard<std::mutex> guard(peerLock);
    for (int32 i = 0; i < peers.getCount(); i++) {
        if (host && text8(static_cast<FUrl*>(peers.at(i))->getHost()) == host)
            return true;
    }
    return false;
}

// --- Names -------------------------------------------------------------------------------

String NMessenger::getHostName() {
    std::lock_guard<std::mutex> guard(peerLock);
    // Worked out once and kept; an empty result is not kept, so the next call tries again.
    // peerLock guards this text as well, so callers must not hold it.
    if (hostName.isEmpty()) {
        std::string name = settings.hostName;
        if (name.empty()) {
            char buffer[1025] = {};
            if (gethostname(buffer, sizeof(buffer) - 1) == 0)
                name = buffer;
        }
        // The parameter is an unsigned char because toupper is undefined for negative values,
        // which a plain char above 127 may have.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        hostName.assignText8(name.c_str());
    }
    return hostName;
}

bool NMessenger::resolveHostAddress(const char* host, String& out) {
    std::string address;
    if (!host || !NPresenceReader::resolveHost(host, address))
        return false;
    out.assignText8(address.c_str());
    return true;
}

bool NMessenger::resolveName(const char* address, String& out) {
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    // False does not mean that out is unset: it receives the given text, or the empty text for
    // null, so callers have something to show.
    if (!address || inet_pton(AF_INET, address, &socketAddress.sin_addr) != 1) {
        out.assignText8(address ? address : "");
        return false;
    }
    char name[NI_MAXHOST] = {};
    // NI_NAMEREQD turns a missing name into an error; without it getnameinfo would succeed with
    // the numeric address as the name.
    if (getnameinfo(reinterpret_cast<sockaddr*>(&socketAddress), sizeof(socketAddress), name,
                    sizeof(name), nullptr, 0, NI_NAMEREQD) != 0) {
        out.assignText8(address);
        return false;
    }
    out.assignText8(name);
    return true;
}

// Answers 0 in every case; the outcome arrives later as a kNameResultMessage posted to the
// receiver. The worker is made at the first lookup and shared by later ones.
int32 NMessenger::lookupNameAsync(const char* address, CmObject* receiver) {
    if (!address || !receiver)
        return 0;
    std::lock_guard<std::mutex> guard(nameLock);
    if (!nameServer) {
        if (NMessengerHost* host = getMessengerHost())
            nameServer = host->createWorker("Name Server", 1);
    }
    if (nameServer) {
        auto* work = new NetNameWork(address, receiver);
        // A job that the worker refuses still belongs to this method; releasing it also drops its
        // hold on the receiver.
        if (!nameServer->addJob(work, nullptr))
            work->release();
    }
    return 0;
}

// --- Stamps and log ---------------------------------------------------------------------

void NMessenger::setStampSource(NStampSource* source) {
    // The new source is referenced before the old one is dropped, so setting the same source again
    // cannot free it.
    if (source)
        source->addReference();
    NStampSource* previous = nullptr;
    {
        std::lock_guard<std::mutex> guard(stampLock);
        previous = stampSource;
        stampSource = source;
    }
    if (previous)
        previous->dropReference();
}

bool NMessenger::getStamp(int64& stamp) {
    // The lock stays held during the source's own call, so setStampSource cannot release the
    // source in the middle of it.
    std::lock_guard<std::mutex> guard(stampLock);
    return stampSource && stampSource->getStamp(stamp);
}

void NMessenger::setLogger(Logger newLogger) {
    std::lock_guard<std::mutex> guard(logLock);
    logger = std::move(newLogger);
}

// The logger runs with logLock held, and some callers also hold peerLock, sendLock or the link's
// lock. It must not call back into methods that take one of these, because the locks are not
// recursive.
void NMessenger::log(const std::string& text) {
    std::lock_guard<std::mutex> guard(logLock);
    if (logger)
        logger(text);
    else
        std::fprintf(stderr, "NMessenger: %s\n", text.c_str());
}

}  // namespace Kestrovan
