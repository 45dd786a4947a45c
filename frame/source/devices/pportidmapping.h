// PPortIDMapping: a stored decision that a missing port (the source ID) is
// to be replaced by another (the destination ID). Its attribute form, in the
// port setup file: "SourceID" and "DestID", both texts.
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

    // "SourceID" and "DestID"; true.
    bool saveAttributes(Kestrovan::FAttributes& attributes) override;
    // False, the mapping unchanged, unless both keys hold texts.
    bool loadAttributes(Kestrovan::FAttributes& attributes) override;

    const PPortID& getSourceID() const { return sourceID; }
    const PPortID& getDestID() const { return destID; }

protected:
    PPortID sourceID;
    PPortID destID;
};
