/*
 * Remembers a port as a set of texts and later decides whether a present port fits them. A
 * descriptor is filled by setFromPort, setFromAddress or loadAttributes, and matches then tests a
 * port against the stored fields. Most rules hinge on the ID: without a valid one a descriptor is
 * neither saved nor matched. Empty optional fields mean "not known" and are left out when saving.
 * The list owns its descriptors and looks them up by ID.
 */
#include "devices/pportdescriptor.h"

#include <cstring>

#include "containers/fattributes.h"
#include "devices/iaudioport.h"
#include "devices/paliasport.h"
#include "devices/pport.h"
#include "devices/pportaddress.h"

using namespace Kestrovan;

MetaClass PPortDescriptor::metaClass("PPortDescriptor", &PPortDescriptor::create, nullptr,
                                     &CmObject::metaClass);
MetaClass PPortDescriptorList::metaClass("PPortDescriptorList", &PPortDescriptorList::create,
                                         nullptr, &CmObject::metaClass);

// --- PPortDescriptor ---------------------------------------------------------------

const PPortDescriptor::OptionalField PPortDescriptor::optionalFields[5] = {
    {"Type", &PPortDescriptor::type},
    {"Subtype", &PPortDescriptor::subType},
    {"SysName", &PPortDescriptor::sysName},
    {"UserName", &PPortDescriptor::userName},
    {"Role", &PPortDescriptor::role}};

PPortDescriptor::PPortDescriptor() = default;

// The base is built afresh instead of copied, so the copy takes over the descriptor's fields but
// none of the base object's state.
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

namespace {

constexpr const char* kIDKey = "ID";

// The lengths are compared first, so a text that is just the beginning of the other does not count
// as equal.
bool sameText(const ConstString& a, const ConstString& b) {
    return a.length() == b.length() && a.compareFrom(0, b) == 0;
}

bool sameText8(const ConstString& a, const char* b) {
    return b && sameText(a, String(b));
}

// The class check is what makes the downcast valid; a null port or one of another class gives
// null.
PAliasPort* asAliasPort(PPort* port) {
    return port && port->isOfClass(PAliasPort::kClassName, true) ? static_cast<PAliasPort*>(port)
                                                                 : nullptr;
}

// The role of a port with the audio face; false without the face.
bool audioRole(PPort* port, String& role) {
    IAudioPort* audio = queryInterface<IAudioPort>(static_cast<CmObject*>(port));
    if (!audio)
        return false;
    const char* text = audio->getRole();
    role.assignText8(text ? text : "");
    // Gives back the reference obtained by queryInterface, after the role text has been copied,
    // because the text may belong to the port.
    audio->dropReference();
    return true;
}

}  // namespace

bool PPortDescriptor::saveAttributes(FAttributes& attributes) {
    if (!id.isValid())
        return false;
    attributes.setStringObject(kIDKey, id, true);
    for (const OptionalField& each : optionalFields)
        if (!(this->*each.field).isEmpty())
            attributes.setStringObject(each.key, this->*each.field, true);
    return true;
}

bool PPortDescriptor::loadAttributes(FAttributes& attributes) {
    String text;
    if (!attributes.getStringObject(kIDKey, text))
        return false;
    id.assignString(text);
    // A missing key leaves its field as it was, and saving omits empty fields, so load into a
    // fresh descriptor if old values must not show through.
    for (const OptionalField& each : optionalFields)
        if (attributes.getStringObject(each.key, text))
            (this->*each.field).assignString(text);
    return true;
}

void PPortDescriptor::setFromPort(PPort* port) {
    if (!port)
        return;
    // A port without a device name or with an empty name ends up with an empty ID, which keeps the
    // descriptor from being saved or matched.
    if (!id.fromPort(*port))
        id.assignText8("");
    const String& systemName = port->getSystemName();
    // A system name equal to the port name adds nothing to recognise the port by, so it is stored
    // as empty and matches skips that test.
    if (sameText(systemName, port->getName()))
        sysName.assignText8("");
    else
        sysName.assignString(systemName);
    userName.assignString(port->getUserName());
    setType(port->getType());
    const char* ownSubType = port->getSubType();
    PAliasPort* alias = asAliasPort(port);
    // For an alias port the sub-type it stands for is stored; matches reads the same described
    // sub-type, so the two must stay in step.
    if (alias && ownSubType && strcmp(ownSubType, "alias") == 0)
        subType.assignString(alias->getDescribedSubType());
    else
        setSubType(ownSubType);
    String audioRoleText;
    if (audioRole(port, audioRoleText))
        role.assignString(audioRoleText);
    else
        role.assignText8("");
}

bool PPortDescriptor::setFromAddress(const PPortAddress& address, const char* typeText,
                                     bool letterFlag) {
    // Checked before any field is touched, so a refused address leaves the descriptor unchanged.
    if (address.kind != PPortAddress::kDeviceAndPortName)
        return false;
    id.fromAddress(address, letterFlag ? 1 : 0);
    type.assignText8(typeText ? typeText : "");
    subType.assignText8("");
    sysName.assignText8("");
    userName.assignText8("");
    return true;
}

bool PPortDescriptor::matches(PPort* port, bool loose) const {
    if (!port || !id.isValid())
        return false;
    // The letter "I" goes with ports whose isOutput is true, which is also how PPortID::fromPort
    // writes it; a disagreement rules the port out before any name is compared.
    if (port->isOutput() != id.isInputLetter())
        return false;
    // The type is required: a descriptor with an empty type matches no port, whereas an empty
    // sub-type below accepts any.
    if (type.isEmpty() || !port->isType(type.chars8()))
        return false;
    if (!subType.isEmpty()) {
        if (PAliasPort* alias = asAliasPort(port)) {
            if (!sameText(alias->getDescribedSubType(), subType))
                return false;
        } else if (!port->isSubType(subType.chars8())) {
            return false;
        }
    }
    String part;
    // From here one equal name is enough. A port whose name has changed can still be found by its
    // user name or system name, and empty stored names are skipped so that they cannot match ports
    // with empty names.
    if (id.getPortName(part) && sameText(part, port->getName()))
        return true;
    if (!userName.isEmpty() && sameText(userName, port->getUserName()))
        return true;
    if (!sysName.isEmpty() && sameText(sysName, port->getSystemName()))
        return true;
    if (loose && !role.isEmpty() && sameText8(type, "audio")) {
        String ownDevice;
        String portDevice;
        // A port on the descriptor's own device is refused here, since its names have already
        // failed above. If either device name cannot be read, this check is passed over and the
        // role alone decides.
        if (id.getDeviceName(ownDevice) && port->getDeviceName(portDevice) &&
            sameText(ownDevice, portDevice))
            return false;
        String portRole;
        return audioRole(port, portRole) && sameText(portRole, role);
    }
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

// The reference is given up even when the array refuses the descriptor, so the caller must not
// release it afterwards in either case.
void PPortDescriptorList::add(PPortDescriptor* descriptor) {
    if (descriptor && !descriptors.add(descriptor))
        descriptor->dropReference();
}

PPortDescriptor* PPortDescriptorList::at(int32 index) const {
    return static_cast<PPortDescriptor*>(descriptors.at(index));
}

PPortDescriptor* PPortDescriptorList::findDescriptor(const PPortID& wanted) const {
    // A linear search from the front; add does not check for duplicates, so of two descriptors
    // with the same ID the earlier one is found.
    for (int32 i = 0; i < descriptors.getCount(); i++) {
        PPortDescriptor* descriptor = at(i);
        if (descriptor->getID().equals(wanted))
            return descriptor;
    }
    return nullptr;
}
