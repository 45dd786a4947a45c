// FMessage: the framework's request and notification object, an ID text (and,
// with the messenger, named attributes) handed to CmObject::handleMessage.
#pragma once

#include <cstring>

#include "base/fstring.h"
#include "containers/cmobject.h"

namespace Kestrovan {

class FMessage : public CmObject {
    FCLASS(FMessage, CmObject)

public:
    // A message with reference count 1 and a copy of the ID.
    explicit FMessage(const char* id = nullptr) : id(id) {}

    const char* getID() const { return id.chars8(); }
    // True when the message's ID equals the text.
    bool isMessage(const char* other) const {
        const char* own = getID();
        return own && other && std::strcmp(own, other) == 0;
    }

private:
    String id;
};

}  // namespace Kestrovan
