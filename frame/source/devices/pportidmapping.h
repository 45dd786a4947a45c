// PPortIDMapping: a stored decision that a missing port (the source ID) is
// to be replaced by another (the destination ID).
//
// Of the mapping, the registry needs today its two IDs; the port setup file
// completes the class in place (its attribute form).
#pragma once

#include "containers/cmobject.h"
#include "devices/pportid.h"

class PPortIDMapping : public Kestrovan::CmObject {
    CMCLASS(PPortIDMapping, Kestrovan::CmObject)

public:
    PPortIDMapping() = default;
    PPortIDMapping(const PPortID& sourceID, const PPortID& destID);
    ~PPortIDMapping() override;

    PPortIDMapping* clone() const override;
    static Kestrovan::FObject* create();

    const PPortID& getSourceID() const { return sourceID; }
    const PPortID& getDestID() const { return destID; }

protected:
    PPortID sourceID;
    PPortID destID;
};
