// The messenger of this library serving the network messenger below it.
#include "storage/nmessengerhost.h"

#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "storage/fworkerthread.h"

namespace Kestrovan {

namespace {

// The FMessage behind the interface, or null when the message is null-backed or of another class.
// The reference from unknownToObject is dropped at once, so the result lives only by the caller's
// own reference.
FMessage* asMessage(IMessage* message) {
    FObject* object = FObject::unknownToObject(message);
    if (!object)
        return nullptr;
    object->dropReference();
    return object->isOfClass(FMessage::kClassName, true) ? static_cast<FMessage*>(object) : nullptr;
}

// Forwards each messenger call to FMessenger::instance(), asked anew every time. Without a
// messenger the calls answer false or 0, or do nothing.
class MessengerHost : public NMessengerHost {
public:
    bool registerReceiver(const char* name, CmObject* receiver) override {
        FMessenger* messenger = FMessenger::instance();
        return messenger && messenger->registerReceiver(name, receiver);
    }
    bool unregisterReceiver(const char* name) override {
        FMessenger* messenger = FMessenger::instance();
        return messenger && messenger->unregisterReceiver(name);
    }
    int32 createGroup() override {
        FMessenger* messenger = FMessenger::instance();
        return messenger ? messenger->createGroup() : 0;
    }
    bool addToGroup(int32 group, CmObject* receiver) override {
        FMessenger* messenger = FMessenger::instance();
        return messenger && messenger->addToGroup(group, receiver);
    }
    bool removeFromGroup(int32 group, CmObject* receiver) override {
        FMessenger* messenger = FMessenger::instance();
        return messenger && messenger->removeFromGroup(group, receiver);
    }
    bool removeGroup(int32 group) override {
        FMessenger* messenger = FMessenger::instance();
        return messenger && messenger->removeGroup(group);
    }
    void postToGroup(int32 group, IMessage* message) override {
        FMessenger* messenger = FMessenger::instance();
        FMessage* own = asMessage(message);
        // The caller gives up its reference to the message. With no messenger, or a message that
        // is not an FMessage, nobody else will take it, so it is dropped below.
        if (messenger && own)
            messenger->postToGroup(group, own);
        else if (message)
            message->dropReference();
    }
    void postByName(const char* name, IMessage* message) override {
        FMessenger* messenger = FMessenger::instance();
        FMessage* own = asMessage(message);
        // The same ownership rule holds as in postToGroup: the message is passed on or dropped
        // here.
        if (messenger && own)
            messenger->postByName(name, own);
        else if (message)
            message->dropReference();
    }
    void cancelPosted(CmObject* receiver) override {
        if (FMessenger* messenger = FMessenger::instance())
            messenger->cancelPosted(receiver);
    }
    IWorkerThread* createWorker(const char* name, int32 priority) override {
        // Needs no messenger; each call makes a new worker and hands it to the caller.
        return new FWorkerThread(name, priority);
    }
};

// Must stand before gInstaller: objects of one source file are constructed in order and destroyed
// in reverse, so the host exists for as long as it is installed.
MessengerHost gHost;

// Installed while the library is loaded.
struct Installer {
    Installer() { setMessengerHost(&gHost); }
    ~Installer() {
        // Another host may have been installed since; only this one is taken out.
        if (getMessengerHost() == &gHost)
            setMessengerHost(nullptr);
    }
} gInstaller;

}  // namespace

}  // namespace Kestrovan
