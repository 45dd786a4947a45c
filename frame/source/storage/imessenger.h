// IMessenger: the messenger as components and the lower libraries see it:
// posting a message to a receiver for delivery on the main thread, taking
// posted messages back, and asking what is posted. IMessageReceiver: a
// receiver that takes its messages through an interface instead of
// CmObject::handleMessage.
//
// The process's one messenger is reached through getMessenger, which answers
// null before it exists and after it is gone; its reference operations do
// nothing.
#pragma once

#include "base/classfactory.h"
#include "base/fslotregistry.h"
#include "storage/imessage.h"

namespace Kestrovan {

class IMessenger : public FUnknown {
public:
    // C3BB1A7E4A0042AB95143F8E6042499D
    static constexpr FUID iid{0xC3BB1A7E, 0x4A0042AB, 0x95143F8E, 0x6042499D};

    // Posts the message to the receiver, for the next delivery pass, when it
    // is the framework's own message; the caller's reference passes to the
    // messenger (kResultOk). Any other message is left with the caller
    // (kResultFalse).
    virtual int32 post(FUnknown* receiver, IMessage* message) = 0;
    // Takes back what is posted to the receiver: every message, or those
    // with the ID of the given one.
    virtual int32 cancel(FUnknown* receiver, IMessage* message) = 0;
    // kResultOk when something is posted to the receiver, else kResultFalse.
    virtual int32 hasPosted(FUnknown* receiver) = 0;

protected:
    ~IMessenger() = default;
};

class IMessageReceiver : public FUnknown {
public:
    // 470821856D5D4217928DE11DB0418A03
    static constexpr FUID iid{0x47082185, 0x6D5D4217, 0x928DE11D, 0xB0418A03};

    virtual int32 receiveMessage(IMessage* message) = 0;

protected:
    ~IMessageReceiver() = default;
};

namespace MessengerGlobals {
// Inline, so one pointer per process across the shared libraries.
inline IMessenger* messenger = nullptr;
inline const FSlot messengerSlot{&messenger, "MessengerGlobals::messenger", "kestrovan_storage",
                                 FSlot::setWhileStarting("kestrovan_components")};
}  // namespace MessengerGlobals

// The process's messenger, or null.
inline IMessenger* getMessenger() {
    return MessengerGlobals::messenger;
}

// A new empty message of the messenger's class with the ID, made through the
// class registry by its interface's ID (the messages live in a library above
// the lower ones); null when there is none. One reference for the caller.
inline IMessage* createMessage(const char* id) {
    ClassFactory* factory = ClassFactory::instance();
    IMessage* message =
        factory ? factory->createInstance<IMessage>(IMessage::iid.bytes()) : nullptr;
    if (message)
        message->setMessageID(id);
    return message;
}

}  // namespace Kestrovan
