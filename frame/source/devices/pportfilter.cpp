/*
 * Decides whether a port belongs in a list by running it through a chain of criteria, where the
 * first failure rejects it. Callers construct a filter, narrow it through the fields and the add
 * and exclude methods, then call matches for the ports in question. Sub-types are kept as
 * "|"-separated text and split again on each test. The device and the excluded ports are plain
 * pointers, compared by identity, so the filter does not keep them alive.
 */
#include "devices/pportfilter.h"

#include "containers/cmstring.h"
#include "devices/pdevice.h"
#include "devices/pport.h"

using namespace Kestrovan;

namespace {

// Adding "merged" and then "side" gives "merged|side"; the separator is written just when
// something precedes it. A null text is ignored.
void appendToList(String& list, const char* text) {
    if (!text)
        return;
    if (!list.isEmpty())
        list.appendText8("|");
    list.appendText8(text);
}

// Whether the port has one of the sub-types of a "|"-separated list.
bool hasSubTypeOf(PPort* port, const String& list) {
    // The split needs 16-bit text, so a copy is widened and the filter's own list stays as it is;
    // the parts are narrowed again for isSubType.
    String wide(list);
    wide.widen(0);
    CmArray parts(0, 10);
    parts.setOwnership(CmContainer::kOwns);
    CmString::splitToArrayWide(wide.chars16(), &parts, u'|', true, true);
    for (int32 i = 0; i < parts.getCount(); i++) {
        String part(*static_cast<CmString*>(parts.at(i)));
        part.narrow(0);
        if (port->isSubType(part.chars8()))
            return true;
    }
    return false;
}

}  // namespace

PPortFilter::PPortFilter(int16 direction, const char* typeText)
    : direction(direction),
      visibility(kVisible),
      connection(kAnyConnection),
      device(nullptr),
      excludedPorts(0, 10) {
    excludedPorts.setOwnership(CmContainer::kPointsOnly);
    type.assignText8(typeText ? typeText : "");
}

PPortFilter::PPortFilter(const PPortFilter& other)
    : direction(other.direction),
      visibility(other.visibility),
      connection(other.connection),
      type(other.type),
      subTypes(other.subTypes),
      excludedSubTypes(other.excludedSubTypes),
      device(other.device),
      excludedPorts(other.excludedPorts) {}

PPortFilter& PPortFilter::operator=(const PPortFilter& other) {
    // Without this check, assigning a filter to itself would empty its excluded ports before they
    // could be copied.
    if (this != &other) {
        direction = other.direction;
        visibility = other.visibility;
        connection = other.connection;
        type = other.type;
        subTypes = other.subTypes;
        excludedSubTypes = other.excludedSubTypes;
        device = other.device;
        excludedPorts.removeAll();
        excludedPorts.copyFrom(other.excludedPorts);
    }
    return *this;
}

void PPortFilter::addSubType(const char* subType) {
    appendToList(subTypes, subType);
}

void PPortFilter::addExcludedSubType(const char* subType) {
    appendToList(excludedSubTypes, subType);
}

void PPortFilter::excludePort(PPort* port) {
    if (port)
        excludedPorts.add(port);
}

bool PPortFilter::matches(PPort* port) const {
    if (!port)
        return false;
    if (visibility != kAnyVisibility && port->isVisible() != (visibility == kVisible))
        return false;
    // This value asks about an exclusive first connection, not the number of connections, so it is
    // handled before the count test: kConnected needs a count above 0, kUnconnected needs none.
    if (connection == kNoExclusiveFirstConnection) {
        if (port->hasExclusiveFirstConnection())
            return false;
    } else if (connection != kAnyConnection &&
               (port->getConnectionCount() > 0) != (connection == kConnected)) {
        return false;
    }
    if (direction != kBothDirections && port->isOutput() != (direction == kOutputs))
        return false;
    if (!type.isEmpty()) {
        String narrowType(type);
        narrowType.narrow(0);
        if (!port->isType(narrowType.chars8()))
            return false;
    }
    // Exclusion is tested first, so a sub-type named in both lists is rejected. An empty list
    // skips its test.
    if (!excludedSubTypes.isEmpty() && hasSubTypeOf(port, excludedSubTypes))
        return false;
    if (!subTypes.isEmpty() && !hasSubTypeOf(port, subTypes))
        return false;
    // With no device set, ports of any device pass.
    if (device && port->getDevice() != static_cast<CmObject*>(device))
        return false;
    return excludedPorts.indexOfIdentical(port) < 0;
}
