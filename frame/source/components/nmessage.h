// NMessage: a message that carries one object of its own besides its
// values: a clone of the object given, released with the message. It is
// saved and loaded as FMessage; the object does not travel.
#pragma once

#include "components/fmessage.h"

namespace Kestrovan {

class NMessage : public FMessage {
    CMCLASS(NMessage, FMessage)

public:
    // The ID and a clone of the object (none for null).
    explicit NMessage(const char* id = nullptr, const CmObject* object = nullptr);
    // The values and a clone of the other's object.
    NMessage(const NMessage& other);
    ~NMessage() override;

    NMessage& operator=(const NMessage&) = delete;

    // The message's own object, without a reference added; null when none.
    CmObject* getCarried() const { return carried; }

    NMessage* clone() const override;
    static FObject* create();

private:
    CmObject* carried;
};

}  // namespace Kestrovan
