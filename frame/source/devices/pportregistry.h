// PPortRegistry: the one registry of the process that numbers and lists the
// ports and keeps the stored port setup. Ports tell it of every change of
// their user name, visibility and connections while it exists.
//
// Of the registry, the ports need only its existence and the announcement of
// a change; the registry itself completes the class in place.
#pragma once

#include "containers/cmobject.h"

class PPort;

class PPortRegistry : public Kestrovan::CmObject {
    CMCLASS(PPortRegistry, Kestrovan::CmObject)

public:
    // The registry of the process; null while none exists.
    static PPortRegistry* peekInstance();

    // Announces a change of a port (or of the registry, for null) with a
    // code: 100 added or removed, 101 user name, 102 visibility, 103
    // connections.
    virtual void notifyChange(PPort* port, int32 code);

protected:
    // Becomes the registry of the process.
    PPortRegistry();
    // Leaves the process without a registry.
    ~PPortRegistry() override;
};
