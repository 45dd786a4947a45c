// FMessageReceiverPart: the face through which an object of the lower
// libraries takes the messages the messenger delivers. The messenger's
// message class lives in a library above these, so such an object answers
// IMessageReceiver with this part and reads its messages through IMessage.
// The part shares its owner's reference count.
#pragma once

#include "storage/imessenger.h"

namespace Kestrovan {

template <class Owner>
class FMessageReceiverPart : public IMessageReceiver {
public:
    explicit FMessageReceiverPart(Owner& owner) : owner(owner) {}

    int32 getInterface(const FUID& id, void** obj) override { return owner.getInterface(id, obj); }
    int32 addReference() override { return owner.addReference(); }
    int32 dropReference() override { return owner.dropReference(); }
    // The owner's receiveMessage.
    int32 receiveMessage(IMessage* message) override { return owner.receiveMessage(message); }

    // For the owner's getInterface: hands out this part for IMessageReceiver.
    bool supply(const FUID& id, void** obj) {
        if (id != IMessageReceiver::iid)
            return false;
        owner.addReference();
        *obj = static_cast<IMessageReceiver*>(this);
        return true;
    }

private:
    Owner& owner;
};

}  // namespace Kestrovan
