// PAliasPort: a port that stands in for a missing port, made by the registry
// from the missing port's stored descriptor. Devices connect to it as to the
// real port; when the real port registers it takes the alias port's
// connections, and the emptied alias port is removed.
//
// Of the alias port, the registry needs today its construction from a
// descriptor and the descriptor; the alias ports complete the class in place
// (its ID, names, type, direction and the removal when its last connection
// goes).
#pragma once

#include "devices/pport.h"

class PPortDescriptor;

class PAliasPort : public PPort {
    CMCLASS(PAliasPort, PPort)

public:
    // Holds a reference to the descriptor; several connections allowed.
    explicit PAliasPort(PPortDescriptor* descriptor);
    ~PAliasPort() override;

    PAliasPort* clone() const override;

    PPortDescriptor* getDescriptor() const { return descriptor; }

protected:
    PAliasPort(const PAliasPort& other);

    PPortDescriptor* descriptor;
};
