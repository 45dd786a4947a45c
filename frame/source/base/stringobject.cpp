/*
 * Answers interface queries for the string object and passes a ConstString's text to a receiver,
 * keeping wide text wide when the receiver offers IString.
 */
#include "base/stringobject.h"

namespace Kestrovan {

int32 StringObject::getInterface(const FUID& iid, void** obj) {
    if (supplyStringView(iid, obj))
        return kResultOk;
    return FObject::getInterface(iid, obj);
}

// The sending side of the exchange.
void ConstString::deliverTo(IStringResult* receiver) const {
    if (!receiver)
        return;
    if (!isWide) {
        receiver->setText(chars8());
        return;
    }
    if (IString* string = queryInterface<IString>(receiver)) {
        string->setText16(chars16());
        // Gives back the reference that queryInterface added.
        string->dropReference();
        return;
    }
    // Narrowing works on a copy, since this method is const; if it fails, the receiver still gets
    // a call, with empty text.
    String narrow(*this);
    receiver->setText(narrow.narrow(0) ? narrow.chars8() : "");
}

}  // namespace Kestrovan
