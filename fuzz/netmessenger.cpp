// The network messenger's own handling of what hosts on the network send
// it: a presence datagram (the first byte 0) or the bytes of one incoming
// connection (any other first byte), from the address 10.0.0.1, taken by a
// fresh messenger that knows one peer there. What it posts is delivered as
// on the main thread; it sends nothing (no outgoing message is allowed) and
// opens no socket.
#include <cstddef>
#include <cstdint>
#include <string>

#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "storage/nmessenger.h"
#include "storage/nmessengerhost.h"

using namespace Kestrovan;

namespace {

// Takes what is posted to it and looks at it.
class Inbox : public CmObject {
public:
    int32 handleMessage(FMessage& message) override {
        message.getMessageID();
        message.getInt(NMessenger::kRemotePortKey);
        message.getObject(NMessenger::kRemoteAddressKey);
        return 1;
    }
};

const char* const kSource = "10.0.0.1";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 1 << 20)
        return 0;
    static Inbox* inbox = [] {
        auto* made = new Inbox;
        FMessenger::instance()->registerReceiver("Inbox", made);
        return made;
    }();
    NMessenger::Settings settings;
    settings.hostName = "ALPHA";
    settings.maxPeers = 4;
    settings.maxSendThreads = 0;
    auto* messenger = new NMessenger(settings);
    messenger->setLogger([](const std::string&) {});
    getMessengerHost()->addToGroup(messenger->getGroup(), inbox);
    messenger->addPeer(kSource, 7000);
    if (data[0] == 0)
        messenger->handlePresenceDatagram(data + 1, static_cast<int64>(size - 1), kSource);
    else
        messenger->takeNetMessage(data + 1, static_cast<int64>(size - 1), kSource, 7001, data[0]);
    while (FMessenger::instance()->hasPosted(nullptr, nullptr))
        FMessenger::instance()->dispatchPosted();
    getMessengerHost()->removeFromGroup(messenger->getGroup(), inbox);
    messenger->dropReference();
    return 0;
}
