#include "base/stringobject.h"

namespace Kestrovan {

int32 StringObject::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<IStringResult>(this, iid, obj) || supplyInterface<IString>(this, iid, obj))
        return kResultOk;
    return FObject::getInterface(iid, obj);
}

void StringObject::setText(const char* text) {
    assignText8(text);
}

void StringObject::setText8(const char* text) {
    assignText8(text);
}

void StringObject::setText16(const char16* text) {
    assignText16(text);
}

const char* StringObject::getText8() {
    return chars8();
}

const char16* StringObject::getText16() {
    return chars16();
}

void StringObject::take(void* buffer, bool wide) {
    adoptBuffer(buffer, wide);
}

bool StringObject::isWideString() {
    return isWideText();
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
        string->dropReference();
        return;
    }
    String narrow(*this);
    receiver->setText(narrow.narrow(0) ? narrow.chars8() : "");
}

}  // namespace Kestrovan
