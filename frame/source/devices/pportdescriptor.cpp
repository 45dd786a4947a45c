#include "devices/pportdescriptor.h"

#include "devices/pport.h"
#include "devices/pportaddress.h"

using namespace Kestrovan;

MetaClass PPortDescriptor::metaClass("PPortDescriptor", &PPortDescriptor::create, nullptr,
                                     &CmObject::metaClass);
MetaClass PPortDescriptorList::metaClass("PPortDescriptorList", &PPortDescriptorList::create,
                                         nullptr, &CmObject::metaClass);

// --- PPortDescriptor ---------------------------------------------------------------

PPortDescriptor::PPortDescriptor() = default;

PPortDescriptor::PPortDescriptor(const PPortDescriptor& other)
    : CmObject(),
      id(other.id),
      type(other.type),
      subType(other.subType),
      sysName(other.sysName),
      userName(other.userName),
      role(other.role) {}

PPortDescriptor::~PPortDescriptor() = default;

PPortDescriptor* PPortDescriptor::clone() const {
    return new PPortDescriptor(*this);
}

FObject* PPortDescriptor::create() {
    return new PPortDescriptor;
}

void PPortDescriptor::setFromPort(PPort* port) {
    // Until the port descriptors arrive, only the port's ID is kept.
    id.assignText8("");
    if (port)
        port->getPortID(id);
}

bool PPortDescriptor::setFromAddress(const PPortAddress& address, const char* typeText,
                                     bool letterFlag) {
    if (address.kind != PPortAddress::kDeviceAndPortName)
        return false;
    id.fromAddress(address, letterFlag ? 1 : 0);
    type.assignText8(typeText ? typeText : "");
    subType.assignText8("");
    sysName.assignText8("");
    userName.assignText8("");
    return true;
}

bool PPortDescriptor::matches(PPort*, bool) const {
    // Until the port descriptors arrive, no present port fits a descriptor.
    return false;
}

// --- PPortDescriptorList -----------------------------------------------------------

PPortDescriptorList::PPortDescriptorList() : descriptors(0, 10) {
    descriptors.setOwnership(CmContainer::kOwns);
}

PPortDescriptorList::~PPortDescriptorList() = default;

PPortDescriptorList* PPortDescriptorList::clone() const {
    auto* copy = new PPortDescriptorList;
    copy->descriptors.copyFrom(descriptors);
    return copy;
}

FObject* PPortDescriptorList::create() {
    return new PPortDescriptorList;
}

void PPortDescriptorList::add(PPortDescriptor* descriptor) {
    if (descriptor && !descriptors.add(descriptor))
        descriptor->dropReference();
}

PPortDescriptor* PPortDescriptorList::at(int32 index) const {
    return static_cast<PPortDescriptor*>(descriptors.at(index));
}

PPortDescriptor* PPortDescriptorList::findDescriptor(const PPortID& wanted) const {
    for (int32 i = 0; i < descriptors.getCount(); i++) {
        PPortDescriptor* descriptor = at(i);
        if (descriptor->getID().equals(wanted))
            return descriptor;
    }
    return nullptr;
}
