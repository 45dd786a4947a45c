/*
 * Copies a pair of port IDs and moves it to and from an attribute tree, where each ID is one
 * string entry.
 */
#include "devices/pportidmapping.h"

#include "containers/fattributes.h"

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

// The same two keys are read back by loadAttributes.
bool PPortIDMapping::saveAttributes(FAttributes& attributes) {
    attributes.setStringObject("SourceID", sourceID, true);
    attributes.setStringObject("DestID", destID, true);
    return true;
}

bool PPortIDMapping::loadAttributes(FAttributes& attributes) {
    String source;
    String dest;
    // Both texts go into locals first, so a tree with only one of the keys leaves the old pair
    // whole.
    if (!attributes.getStringObject("SourceID", source) ||
        !attributes.getStringObject("DestID", dest))
        return false;
    sourceID.assignString(source);
    destID.assignString(dest);
    return true;
}
