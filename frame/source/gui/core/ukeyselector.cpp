#include "gui/core/ukeyselector.h"

namespace Kestrovan {

namespace {

// One slot for the process, kept in this library so that every library
// and program sees the same one.
UKeySelector::Maker registeredMaker = nullptr;

}  // namespace

UKeySelector* UKeySelector::create(IKeySelector* client) {
    return registeredMaker ? registeredMaker(client) : nullptr;
}

UKeySelector::Maker UKeySelector::setMaker(Maker newMaker) {
    Maker old = registeredMaker;
    registeredMaker = newMaker;
    return old;
}

}  // namespace Kestrovan
