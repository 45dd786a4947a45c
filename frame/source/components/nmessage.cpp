/*
 * Gives a message its own clone of one object: constructing or copying the message clones the
 * object, and destroying the message drops that clone's reference.
 */
#include "components/nmessage.h"

namespace Kestrovan {

MetaClass NMessage::metaClass("NMessage", &NMessage::create, nullptr, &FMessage::metaClass);

NMessage::NMessage(const char* id, const CmObject* object)
    : FMessage(id), carried(object ? object->clone() : nullptr) {}

NMessage::NMessage(const NMessage& other)
    : FMessage(other), carried(other.carried ? other.carried->clone() : nullptr) {}

NMessage::~NMessage() {
    if (carried)
        carried->dropReference();
}

NMessage* NMessage::clone() const {
    // The copy constructor clones the carried object too, so the two messages share none.
    return new NMessage(*this);
}

FObject* NMessage::create() {
    return new NMessage;
}

}  // namespace Kestrovan
