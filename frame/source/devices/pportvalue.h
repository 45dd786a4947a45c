// PPortValue: an integer value naming one port by its port number, shown as a
// port menu. The live port values follow the registry's changes.
//
// Of the port value, the registry needs today only its class-wide change
// hook; the port menus complete the class in place.
#pragma once

#include "base/ftypes.h"

class PPort;

class PPortValue {
public:
    // Every live port value refreshes itself for a change the registry
    // announces (the port or null, and the code).
    static void portChanged(PPort* changedPort, int32 code);
};
