/*
 * Stands in for a missing port by answering from a stored descriptor and falling back to plain
 * port behaviour where the descriptor has nothing to give. The descriptor is referenced for the
 * port's whole life, so the getters can read it at any time, and each one copes with a null
 * descriptor. Losing the last connection while registered makes the port ask the registry to check
 * whether it is still needed.
 */
#include "devices/paliasport.h"

#include "devices/pportdescriptor.h"
#include "devices/pportregistry.h"

using namespace Kestrovan;

MetaClass PAliasPort::metaClass("PAliasPort", nullptr, nullptr, &PPort::metaClass);

namespace {

const String& emptyText() {
    // A static, so that getters returning a reference have a lasting text to refer to without a
    // descriptor.
    static const String empty;
    return empty;
}

}  // namespace

PAliasPort::PAliasPort(PPortDescriptor* descriptor) : descriptor(descriptor) {
    if (!descriptor)
        return;
    // Balanced by the destructor; the copy constructor takes a reference of its own for the same
    // reason.
    descriptor->addReference();
    const PPortID& id = descriptor->getID();
    String portName;
    if (id.getPortName(portName))
        name.assignString(portName);
    userName.assignString(descriptor->getUserName());
    setFlag(kInput, !id.isInputLetter());
    setFlag(kMultiple, true);
}

PAliasPort::PAliasPort(const PAliasPort& other) : PPort(other), descriptor(other.descriptor) {
    if (descriptor)
        descriptor->addReference();
}

PAliasPort::~PAliasPort() {
    if (descriptor)
        descriptor->dropReference();
}

int32 PAliasPort::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<IAudioPort>(this, iid, obj))
        return kResultOk;
    return PPort::getInterface(iid, obj);
}

PAliasPort* PAliasPort::clone() const {
    return new PAliasPort(*this);
}

const char* PAliasPort::getType() const {
    return descriptor ? descriptor->getType().chars8() : nullptr;
}

const char* PAliasPort::getSubType() const {
    return "alias";
}

bool PAliasPort::getPortID(PPortID& id) const {
    if (descriptor && descriptor->getID().isValid()) {
        id = descriptor->getID();
        return true;
    }
    return PPort::getPortID(id);
}

bool PAliasPort::getDeviceName(String& deviceName) const {
    return descriptor && descriptor->getID().getDeviceName(deviceName);
}

const String& PAliasPort::getSystemName() const {
    if (descriptor && !descriptor->getSysName().isEmpty())
        return descriptor->getSysName();
    return name;
}

void PAliasPort::getPlainDisplayName(String& displayName) const {
    // Qualified on purpose: the override of getDisplayName calls this method, so a virtual call
    // would recurse endlessly.
    PPort::getDisplayName(displayName);
}

void PAliasPort::getDisplayName(String& displayName) const {
    // A user name of "Mic 1" becomes "Missing: Mic 1".
    String plain;
    getPlainDisplayName(plain);
    displayName.assignText8("Missing: ");
    displayName.appendString(plain);
}

bool PAliasPort::removeConnection(PPort* other) {
    // The base goes first, so the count tested below no longer includes this connection.
    if (!PPort::removeConnection(other))
        return false;
    // A registry that is letting its alias ports go has cleared their
    // registered flag first: nothing is left to remove them.
    if (getConnectionCount() == 0 && hasFlag(kRegistered))
        if (PPortRegistry* registry = PPortRegistry::peekInstance())
            registry->postCheckAliasPort(static_cast<CmObject*>(registry), this);
    return true;
}

const String& PAliasPort::getDescribedSubType() const {
    return descriptor ? descriptor->getSubType() : emptyText();
}

const char* PAliasPort::getRole() {
    return descriptor ? descriptor->getRole().chars8() : "";
}
