#include "devices/pportidmapping.h"

using namespace Kestrovan;

MetaClass PPortIDMapping::metaClass("PPortIDMapping", &PPortIDMapping::create, nullptr,
                                    &CmObject::metaClass);

PPortIDMapping::PPortIDMapping(const PPortID& sourceID, const PPortID& destID)
    : sourceID(sourceID), destID(destID) {}

PPortIDMapping::~PPortIDMapping() = default;

PPortIDMapping* PPortIDMapping::clone() const {
    return new PPortIDMapping(sourceID, destID);
}

FObject* PPortIDMapping::create() {
    return new PPortIDMapping;
}
