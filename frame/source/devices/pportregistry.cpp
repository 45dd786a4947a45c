/*
 * Keeps the process's list of ports and answers lookups by ID, number or filter. An ID with no
 * listed port is resolved through the stored mappings and then the loaded descriptors, which may
 * end in an alias port that stands in for the missing one. Alias ports are in two lists, the
 * general one that lookups search and one that owns them. Registering a port hands it the
 * connections of the alias with its ID, and a system port also gets its stored settings back.
 * Settings and mappings live in the port setup file, descriptors in a tree the caller supplies. A
 * change is announced after the list of ports has been updated.
 */
#include "devices/pportregistry.h"

#include <memory>

#include "base/istring.h"
#include "base/onetimeprocedure.h"
#include "base/updatehandler.h"
#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "containers/cmobjectfilter.h"
#include "containers/fattributes.h"
#include "devices/paliasport.h"
#include "devices/paliasportcontroller.h"
#include "devices/pdevice.h"
#include "devices/pmissingportsdialog.h"
#include "devices/pport.h"
#include "devices/pportaddress.h"
#include "devices/pportdescriptor.h"
#include "devices/pportfilter.h"
#include "devices/pportid.h"
#include "devices/pportidmapping.h"
#include "devices/pportvalue.h"
#include "devices/pstudio.h"
#include "storage/fdefaults.h"
#include "storage/fxmlarchive.h"

using namespace Kestrovan;

MetaClass PPortRegistry::metaClass("PPortRegistry", nullptr, nullptr, &CmObject::metaClass);

namespace {

// The registry of the process.
PPortRegistry* gPortRegistry = nullptr;

// The filters that refuse ports at registration; not owned. Built before the
// registry object below.
TArray<CmObjectFilter*> gPortFilters(0, 10);

// The process's registry, from static initialisation to exit.
PPortRegistry gPortRegistryObject;

FObject* createRegistryInterface() {
    return gPortRegistry;
}

// The registry by the IDs of its two interfaces.
MetaClass gPortRegistryClass(nullptr, &createRegistryInterface, IPortRegistry::iid.bytes());
MetaClass gPortRegistry2Class(nullptr, &createRegistryInterface, IPortRegistry2::iid.bytes());

constexpr const char* kAliasSubType = "alias";
constexpr const char* kSystemSubType = "system";
constexpr const char* kMergedSubType = "merged";

// The port setup file and its lists.
constexpr const char16* kSetupFileName = u"Port Setup";
constexpr const char* kSetupRootName = "PortSetup";
constexpr const char* kSettingsList = "Settings";
constexpr const char* kMappingsList = "Mappings";
constexpr const char* kDescriptorList = "PortDescriptors";
constexpr const char* kPortList = "Ports";

// The port setup file is read first among the start-up procedures and
// written whenever the defaults are saved.
OneTimeProcedure gLoadPortSetup(true, &PPortRegistry::loadPortSetupProcedure, "PPortRegistry", 0);

// The object exists only for its constructor, which installs the hook during static
// initialisation.
struct SaveHookInstaller {
    SaveHookInstaller() { FDefaultPool::addSaveHook(&PPortRegistry::saveSetupHook); }
} gSaveHookInstaller;

PPort* asPort(CmObject* object) {
    return object && object->isOfClass(PPort::kClassName, true) ? static_cast<PPort*>(object)
                                                                : nullptr;
}

PAliasPort* asAliasPort(CmObject* object) {
    return object && object->isOfClass(PAliasPort::kClassName, true)
               ? static_cast<PAliasPort*>(object)
               : nullptr;
}

// Lengths are compared first, so a text that merely begins like the other, such as "ab" and "abc",
// is not the same.
bool sameText(const ConstString& a, const ConstString& b) {
    return a.length() == b.length() && a.compareFrom(0, b) == 0;
}

// The ID of an alias port's descriptor; false without a descriptor.
bool descriptorID(CmObject* object, PPortID& id) {
    // The ID is written only on success; callers look at it only after true.
    PAliasPort* alias = asAliasPort(object);
    if (!alias || !alias->getDescriptor())
        return false;
    id = alias->getDescriptor()->getID();
    return true;
}

}  // namespace

// --- The registry of the process ---------------------------------------------------

PPortRegistry::PPortRegistry()
    : ports(20, 20),
      aliasPorts(10, 10),
      mappings(0, 10),
      settings(0, 10),
      listeners(0, 10),
      descriptors(nullptr),
      previous(gPortRegistry) {
    // The general list only points at its ports. An alias port is in both lists, and its owning
    // reference belongs to the alias list alone.
    ports.setOwnership(CmContainer::kPointsOnly);
    aliasPorts.setOwnership(CmContainer::kOwns);
    mappings.setOwnership(CmContainer::kOwns);
    settings.setOwnership(CmContainer::kOwns);
    // The pointer that stood here before is kept in previous, and the destructor puts it back.
    gPortRegistry = this;
}

// A copy does not become the registry of the process: it leaves the global pointer alone and has
// no previous one to restore. The descriptor list is shared, so the copy takes a reference of its
// own, which its destructor gives back.
PPortRegistry::PPortRegistry(const PPortRegistry* other)
    : ports(other->ports),
      aliasPorts(10, 10),
      mappings(other->mappings),
      settings(other->settings),
      listeners(0, 10),
      descriptors(other->descriptors),
      previous(nullptr) {
    // The alias ports are the same ports as in the list of ports: the copy
    // shares them rather than cloning ports that nothing lists.
    aliasPorts.setOwnership(CmContainer::kShares);
    for (int32 i = 0; i < other->aliasPorts.getCount(); i++)
        aliasPorts.add(other->aliasPorts.at(i));
    for (int32 i = 0; i < other->listeners.getCount(); i++)
        listeners.add(*const_cast<PPortRegistry*>(other)->listeners.at(i));
    if (descriptors)
        descriptors->addReference();
}

PPortRegistry::~PPortRegistry() {
    if (gPortRegistry == this)
        gPortRegistry = previous;
    // No deferred change outlives the registry.
    if (!FObject::isTerminating())
        if (UpdateHandler* handler = UpdateHandler::instance(false))
            handler->cancelDeferredChanges(static_cast<FObject*>(this));
    // Alias ports left at exit go with the lists; nothing connects to them
    // any more. A copy only shares them. Without their registered flag they
    // ask for no removal; the removals they asked for before are taken back.
    if (aliasPorts.getOwnership() == CmContainer::kOwns) {
        for (int32 i = 0; i < aliasPorts.getCount(); i++) {
            auto* alias = static_cast<PPort*>(aliasPorts.at(i));
            alias->setFlag(PPort::kRegistered, false);
            alias->disconnectAll();
        }
    }
    // Nothing posted to the registry outlives it.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(static_cast<FObject*>(this));
    aliasPorts.removeAll();
    ports.removeAll();
    mappings.removeAll();
    settings.removeAll();
    if (descriptors)
        descriptors->dropReference();
}

PPortRegistry* PPortRegistry::peekInstance() {
    return gPortRegistry;
}

IPortRegistry2* PPortRegistry::getPortRegistry() {
    return gPortRegistry ? static_cast<IPortRegistry2*>(gPortRegistry) : nullptr;
}

int32 PPortRegistry::getInterface(const FUID& iid, void** obj) {
    if (iid == IPortRegistry::iid || iid == IPortRegistry2::iid) {
        *obj = static_cast<IPortRegistry2*>(this);
        return kResultOk;
    }
    return CmObject::getInterface(iid, obj);
}

// Receives what postCheckAliasPort posts. Time has passed since then, so removeAliasPort tests the
// port again: one that is connected once more, or has already left the alias list, is kept out of
// the removal. The answer is 1 for this message even when nothing was removed.
int32 PPortRegistry::handleMessage(FMessage& message) {
    if (!message.isMessage("CheckAliasPort"))
        return 0;
    if (PPort* port = asPort(message.getObject("Port")))
        removeAliasPort(port);
    return 1;
}

PPortRegistry* PPortRegistry::clone() const {
    return new PPortRegistry(this);
}

// --- IPortRegistry ---------------------------------------------------------------------

int32 PPortRegistry::getPortCount() {
    return ports.getCount();
}

IPort* PPortRegistry::getPortInterface(int32 index) {
    PPort* port = getPort(index);
    return port ? static_cast<IPort*>(port) : nullptr;
}

IPort* PPortRegistry::findPortByIDText(const char* idText) {
    PPort* port = findPortByID(PPortID(idText));
    return port ? static_cast<IPort*>(port) : nullptr;
}

// Returns 0 when the port left the list, 1 when it was not registered and 2 when the interface
// leads to no port. The connections are cut before the registered flag is tested, so they are gone
// with result 1 as well. The reference from the conversion is dropped at once; the rest of the
// call relies on the caller's own.
int32 PPortRegistry::unregisterPortInterface(FUnknown* unknown) {
    FObject* object = FObject::unknownToObject(unknown);
    if (object)
        object->dropReference();
    PPort* port = object ? asPort(static_cast<CmObject*>(object)) : nullptr;
    if (!port)
        return 2;
    port->disconnectAll();
    return unregisterPort(port) ? 0 : 1;
}

// Only a null result object gives 2. A null or empty name still gives 0, and the caller receives
// the empty text that build leaves.
int32 PPortRegistry::makePortID(IStringResult* result, const char* deviceName, const char* portName,
                                int32 letterFlag) {
    if (!result)
        return 2;
    PPortID id;
    id.build(deviceName, portName, letterFlag);
    id.deliverTo(result);
    return 0;
}

void PPortRegistry::addNotification(IPortRegistryNotification* listener) {
    listeners.add(listener);
}

void PPortRegistry::removeNotification(IPortRegistryNotification* listener) {
    if (listeners.getCount() > 0)
        listeners.remove(listener);
}

// --- Ports -----------------------------------------------------------------------------

bool PPortRegistry::registerPort(PPort* port) {
    if (!port)
        return false;
    // A filter that accepts the port keeps it out. The filters are asked before the flag and the
    // index are set, so a refused port has not been changed here.
    for (int32 i = 0; i < gPortFilters.getCount(); i++) {
        if ((*gPortFilters.at(i))->accept(port))
            return false;
    }
    port->setFlag(PPort::kRegistered, true);
    port->assignIndex();
    // Connections and stored settings are put in place before the port is listed and announced, so
    // a listener finds it complete. The alias itself is not removed by this method.
    PPortID id;
    if (port->getPortID(id)) {
        if (PPort* alias = findAliasPortIn(id))
            port->takeOverConnections(alias);
        if (port->isSubType(kSystemSubType))
            if (FAttributes* stored = findSettings(id))
                port->loadSettings(*stored);
    }
    ports.add(port);
    notifyChange(port, kPortListChanged);
    return true;
}

bool PPortRegistry::unregisterPort(PPort* port) {
    if (!port || !port->hasFlag(PPort::kRegistered))
        return false;
    // Clearing the flag makes a second call return false without another announcement. Connections
    // are not touched here; unregisterPortInterface cuts them beforehand.
    port->setFlag(PPort::kRegistered, false);
    ports.remove(port);
    // The settings are kept under the port's ID, where registerPort finds them when a system port
    // with the same ID is registered again.
    if (port->isSubType(kSystemSubType))
        storePortSettings(port);
    notifyChange(port, kPortListChanged);
    return true;
}

PPort* PPortRegistry::getPort(int32 index) const {
    if (index < 0 || index >= ports.getCount())
        return nullptr;
    return static_cast<PPort*>(ports.at(index));
}

// Ports that give no ID are passed over. When two ports have the same ID, the first in the list is
// the answer.
PPort* PPortRegistry::findPortByID(const PPortID& id) const {
    PPortID own;
    for (int32 i = 0; i < ports.getCount(); i++) {
        auto* port = static_cast<PPort*>(ports.at(i));
        if (port->getPortID(own) && own.equals(id))
            return port;
    }
    return nullptr;
}

PPort* PPortRegistry::findPortByNumber(int32 number) const {
    for (int32 i = 0; i < ports.getCount(); i++) {
        auto* port = static_cast<PPort*>(ports.at(i));
        if (port->getIndex() == number)
            return port;
    }
    return nullptr;
}

// Adds to what the container already holds. The result says whether the container has entries at
// the end, not whether this call added one.
bool PPortRegistry::collectPorts(const PPortFilter& filter, CmContainer* container) const {
    if (!container)
        return false;
    for (int32 i = 0; i < ports.getCount(); i++) {
        auto* port = static_cast<PPort*>(ports.at(i));
        if (filter.matches(port))
            container->add(port);
    }
    return container->getCount() > 0;
}

bool PPortRegistry::hasDeviceNamed(const char* deviceName) const {
    if (!deviceName)
        return false;
    String wanted(deviceName);
    String own;
    for (int32 i = 0; i < ports.getCount(); i++) {
        auto* port = static_cast<PPort*>(ports.at(i));
        // Alias ports do not count, since they carry the names of devices that may be absent.
        if (!port->isSubType(kAliasSubType) && port->getDeviceName(own) && sameText(own, wanted))
            return true;
    }
    return false;
}

// --- Missing ports -----------------------------------------------------------------------

PPort* PPortRegistry::findAliasPortIn(const PPortID& id) const {
    PPortID own;
    for (int32 i = 0; i < aliasPorts.getCount(); i++) {
        // The ID is taken from the descriptor, which describes the port the alias stands for, and
        // not asked of the alias itself.
        if (descriptorID(aliasPorts.at(i), own) && own.equals(id))
            return static_cast<PPort*>(aliasPorts.at(i));
    }
    return nullptr;
}

PPort* PPortRegistry::findAliasPort(const PPortID& id) const {
    return findAliasPortIn(id);
}

// The first mapping with this source decides alone. When its destination is not in the list the
// result is null, and the caller goes on with the descriptors.
PPort* PPortRegistry::findMappedPort(const PPortID& id) const {
    for (int32 i = 0; i < mappings.getCount(); i++) {
        auto* mapping = static_cast<PPortIDMapping*>(mappings.at(i));
        if (mapping->getSourceID().equals(id))
            return findPortByID(mapping->getDestID());
    }
    return nullptr;
}

// Tries a stored mapping first, then the descriptor loaded for the ID. Without a descriptor there
// is nothing to build an alias from, so the result is null. With matchPresent a similar port in
// the list is preferred to a new alias. The list is not searched for the ID itself: lookupPort and
// connectToAddress do that before they call.
PPort* PPortRegistry::resolveMissingPort(const PPortID& id, bool matchPresent) {
    if (PPort* mapped = findMappedPort(id))
        return mapped;
    PPortDescriptor* descriptor = descriptors ? descriptors->findDescriptor(id) : nullptr;
    if (!descriptor)
        return nullptr;
    if (matchPresent)
        if (PPort* match = findBestMatch(descriptor))
            return match;
    return createAliasPort(descriptor);
}

PPort* PPortRegistry::lookupPort(const PPortID& id, bool matchPresent) {
    if (PPort* port = findPortByID(id))
        return port;
    return resolveMissingPort(id, matchPresent);
}

// Picks the matching port with the fewest connections, which spreads replacements over similar
// ports. On a tie the earlier one stays: matches with 2, 1 and 1 connections give the second.
PPort* PPortRegistry::findBestMatch(PPortDescriptor* descriptor) const {
    if (!descriptor)
        return nullptr;
    PPort* best = nullptr;
    for (int32 i = 0; i < ports.getCount(); i++) {
        auto* port = static_cast<PPort*>(ports.at(i));
        if (descriptor->matches(port, true) &&
            (!best || port->getConnectionCount() < best->getConnectionCount()))
            best = port;
    }
    return best;
}

// Does not go through registerPort, so no filter is asked and no settings are loaded. The alias
// list holds the reference from new; the caller gets a plain pointer that is good only while the
// alias stays in that list.
PPort* PPortRegistry::createAliasPort(PPortDescriptor* descriptor) {
    if (!descriptor)
        return nullptr;
    auto* alias = new PAliasPort(descriptor);
    alias->setFlag(PPort::kRegistered, true);
    alias->assignIndex();
    ports.add(alias);
    aliasPorts.add(alias);
    notifyChange(alias, kPortListChanged);
    return alias;
}

// Refuses null, a port that is not in the alias list and one that still has connections. After
// true the caller must not use the pointer unless it holds a reference of its own.
bool PPortRegistry::removeAliasPort(PPort* port) {
    if (!port || aliasPorts.indexOfIdentical(port) < 0 || port->getConnectionCount() > 0)
        return false;
    ports.remove(port);
    port->setFlag(PPort::kRegistered, false);
    // The change goes out while the port still lives; then the list
    // releases it.
    notifyChange(port, kPortListChanged);
    aliasPorts.remove(port);
    return true;
}

void PPortRegistry::removeAliasPortsOfDevice(PDeviceNode* device) {
    if (!device)
        return;
    PPortID id;
    String deviceName;
    // Runs from the end because removeAliasPort takes entries out of this list: with three
    // aliases, removing index 2 leaves 0 and 1 where they were.
    for (int32 i = aliasPorts.getCount() - 1; i >= 0; i--) {
        auto* alias = static_cast<PPort*>(aliasPorts.at(i));
        if (id.fromPort(*alias) && id.getDeviceName(deviceName) &&
            sameText(deviceName, device->getName())) {
            // removeAliasPort refuses a connected port, so the connections have to go first.
            alias->disconnectAll();
            removeAliasPort(alias);
        }
    }
}

// Reuses the alias that already stands for this port's ID, or makes one from the port's own data.
// Null when the port is null or yields no ID.
PPort* PPortRegistry::getAliasPortFor(PPort* port, bool takeOver) {
    PPortID id;
    if (!port || !id.fromPort(*port))
        return nullptr;
    PPort* alias = findAliasPortIn(id);
    if (!alias) {
        auto* descriptor = new PPortDescriptor;
        descriptor->setFromPort(port);
        alias = createAliasPort(descriptor);
        descriptor->dropReference();
    }
    // The reverse of the step in registerPort: here the alias receives the connections of the
    // port, and registerPort hands them on when a port with the same ID is registered.
    if (alias && takeOver)
        alias->takeOverConnections(port);
    return alias;
}

// Only asks for the check; whether the alias goes is decided when the message is delivered, by its
// connections at that moment. The result is true in every case, also when nothing could be posted.
bool PPortRegistry::postCheckAliasPort(FUnknown* receiver, PPort* port) {
    if (!port)
        return true;
    FMessenger* messenger = FMessenger::instance();
    if (!messenger || !receiver)
        return true;
    auto* message = new FMessage("CheckAliasPort");
    message->setObject("Port", port, FMessage::kShare);
    messenger->post(receiver, message);
    return true;
}

void PPortRegistry::checkMissingPorts(bool showDialog, const char* type) {
    if (aliasPorts.getCount() == 0)
        return;
    CmArray missing(0, 10);
    missing.setOwnership(CmContainer::kPointsOnly);
    // An alias counts as missing only while something is connected to it. Invisible ones are left
    // out only when the dialog is to be shown; the automatic replacement below includes them.
    for (int32 i = 0; i < aliasPorts.getCount(); i++) {
        auto* alias = static_cast<PPort*>(aliasPorts.at(i));
        if (alias->getConnectionCount() > 0 && (!showDialog || alias->isVisible()) &&
            (!type || alias->isType(type)))
            missing.add(alias);
    }
    if (missing.getCount() == 0)
        return;
    // With the dialog, the choice of replacements is left to it and the automatic matching below
    // does not run.
    if (showDialog) {
        auto* controller = new PAliasPortController(&missing);
        PMissingPortsDialog::run(controller);
        controller->dropReference();
        return;
    }
    for (int32 i = missing.getCount() - 1; i >= 0; i--) {
        PAliasPort* alias = asAliasPort(missing.at(i));
        PPortDescriptor* descriptor = alias ? alias->getDescriptor() : nullptr;
        if (!descriptor)
            continue;
        for (int32 j = 0; j < ports.getCount(); j++) {
            auto* present = static_cast<PPort*>(ports.at(j));
            if (!present->isSubType(kAliasSubType) && descriptor->matches(present, true))
                present->takeOverConnections(alias);
        }
    }
}

// The address is emptied first, so a port without a registered connection gives empty names and
// true. False means that the connected port could not name its device.
bool PPortRegistry::getConnectionAddress(PPort* port, PPortAddress& address) {
    address.kind = PPortAddress::kDeviceAndPortName;
    address.deviceName.assignText8("");
    address.portName.assignText8("");
    address.setObject(nullptr);
    PPort* connected = PPort::getFirstRegisteredConnection(port);
    if (!connected)
        return true;
    if (!connected->getDeviceName(address.deviceName))
        return false;
    address.portName.assignString(connected->getName());
    return true;
}

// Looks for the other end in four steps: the exact ID in the list, a search through the devices,
// the stored knowledge of missing ports, and at last a new alias built from the address. An
// address that gives no ID returns true with nothing connected.
bool PPortRegistry::connectToAddress(PPort* port, PPortAddress& address) {
    if (!port)
        return false;
    // The ID describes the far end. A local input needs a port that sends, and senders carry the
    // letter "I", so its flag is passed on unchanged: an input looking for port "Out" of device
    // "Synth" searches for "I|Synth|Out".
    bool localInput = port->hasFlag(PPort::kInput);
    PPortID id;
    if (!id.fromAddress(address, localInput ? 1 : 0))
        return true;
    PPort* found = findPortByID(id);
    if (!found) {
        address.deviceName.narrow(0);
        String portName(address.portName);
        const char* deviceName = address.deviceName.chars8();
        // The wanted port is of the other direction: an output port for a
        // local input.
        bool wantInput = !localInput;
        PStudio* studio = PStudio::getStudio();
        bool searched = false;
        // A name with a backslash is tried as a path. If it leads to a device, only that device is
        // asked, and searched stays set even when it has no such port. Otherwise each device in
        // turn is asked with the full name until one has the port.
        if (studio && address.deviceName.searchForwardChar8(0, '\\') >= 0) {
            PDeviceNode* node = studio->findNodeByPath(deviceName);
            if (node && node->isOfClass(PDevice::kClassName, true)) {
                found =
                    static_cast<PDevice*>(node)->findPort(nullptr, portName.chars8(), wantInput);
                searched = true;
            }
        }
        if (studio && !searched) {
            for (int32 i = 0; !found && i < studio->countDevices(); i++) {
                PDeviceNode* node = studio->getDeviceAt(i);
                if (node && node->isOfClass(PDevice::kClassName, true))
                    found = static_cast<PDevice*>(node)->findPort(deviceName, portName.chars8(),
                                                                  wantInput);
            }
        }
    }
    // Only an audio port may be given a similar port that is present. Other types get the mapped
    // port or an alias.
    if (!found)
        found = resolveMissingPort(id, port->isType("audio"));
    if (!found) {
        // Nothing is known of the port but its address, so the descriptor is filled from that and
        // from the local port's type and direction. The connection is then held by the alias.
        auto* descriptor = new PPortDescriptor;
        descriptor->setFromAddress(address, port->getType(), localInput);
        found = createAliasPort(descriptor);
        descriptor->dropReference();
        if (!found)
            return false;
    }
    port->connect(found);
    return true;
}

// --- Stored data -------------------------------------------------------------------------

FAttributes* PPortRegistry::findSettings(const PPortID& id) const {
    String stored;
    for (int32 i = 0; i < settings.getCount(); i++) {
        auto* tree = static_cast<FAttributes*>(settings.at(i));
        if (tree->getStringObject("ID", stored) && sameText(stored, id))
            return tree;
    }
    return nullptr;
}

// A port without an ID is not stored, since its settings could not be found again.
void PPortRegistry::storePortSettings(PPort* port) {
    PPortID id;
    if (!port || !port->getPortID(id))
        return;
    FAttributes* tree = findSettings(id);
    if (!tree) {
        tree = new FAttributes;
        settings.add(tree);
    }
    // An existing tree is reused. Emptying it drops entries the port no longer saves, and the ID
    // has to be written anew because findSettings recognises the tree by it.
    tree->removeAll();
    tree->setStringObject("ID", id, true);
    port->saveSettings(*tree);
    FAttributes::convertObjectsForStorage(tree);
}

// Only an equal pair is refused. A second destination for the same source is stored too, but
// findMappedPort uses the earlier one.
bool PPortRegistry::addMapping(const PPortID& source, const PPortID& destination) {
    for (int32 i = 0; i < mappings.getCount(); i++) {
        auto* mapping = static_cast<PPortIDMapping*>(mappings.at(i));
        if (mapping->getSourceID().equals(source) && mapping->getDestID().equals(destination))
            return false;
    }
    mappings.add(new PPortIDMapping(source, destination));
    return true;
}

PPortIDMapping* PPortRegistry::getMapping(int32 index) const {
    if (index < 0 || index >= mappings.getCount())
        return nullptr;
    return static_cast<PPortIDMapping*>(mappings.at(index));
}

PPortRegistry::SetupResult PPortRegistry::loadSetup() {
    // The file is read into a tree of its own; only a whole read replaces
    // what the registry holds.
    // A refused file is kept by the save at quit only where that save writes
    // the file: its notice asks then.
    auto* tree = new FAttributes;
    // When the read fails, the existence of the file tells a damaged setup from a missing one. The
    // lists in the registry are left as they were in both cases.
    if (!FXmlArchive::loadFile(String(kSetupFileName), kSetupRootName, tree,
                               [] { return gPortRegistry && gPortRegistry->writesSetup(); })) {
        tree->dropReference();
        return FXmlArchive::fileExists(String(kSetupFileName)) ? kSetupDamaged : kSetupMissing;
    }
    applySetup(*tree);
    tree->dropReference();
    // Set only after a whole read. Without it saveSetup does not remove the file when there is
    // nothing to write, so a file that could not be read is not deleted for an empty registry.
    setupKnown = true;
    return kSetupLoaded;
}

// Replaces both lists rather than adding to them, so settings and mappings held before are gone.
void PPortRegistry::applySetup(FAttributes& source) {
    FAttributes* tree = &source;
    settings.removeAll();
    tree->resetList(kSettingsList);
    int32 count = tree->getListCount(kSettingsList);
    for (int32 i = 0; i < count; i++) {
        FAttributes* item = tree->getNextSubAttributes(kSettingsList);
        if (!item)
            break;
        settings.add(item);
    }
    mappings.removeAll();
    tree->resetList(kMappingsList);
    count = tree->getListCount(kMappingsList);
    for (int32 i = 0; i < count; i++) {
        // A mapping that does not load is in no list yet and has to be released here; the loop
        // then goes on to the next.
        auto* mapping = new PPortIDMapping;
        if (tree->loadNextObject(kMappingsList, mapping))
            mappings.add(mapping);
        else
            mapping->dropReference();
    }
}

// Stores the ports that are present first, so the tree has their current values, while the
// settings of absent ports stay as last stored. The caller owns the returned tree.
FAttributes* PPortRegistry::newSetupTree() {
    for (int32 i = 0; i < ports.getCount(); i++) {
        auto* port = static_cast<PPort*>(ports.at(i));
        if (port->isSubType(kSystemSubType))
            storePortSettings(port);
    }
    auto* tree = new FAttributes;
    for (int32 i = 0; i < settings.getCount(); i++) {
        CmObject* entry = settings.at(i);
        if (!entry || !entry->isOfClass(FAttributes::kClassName, true))
            continue;
        auto* stored = static_cast<FAttributes*>(entry);
        CmArray* list = stored->getEntries();
        if (!list || list->getCount() == 0)
            continue;
        // The reference is added before the call because the new tree keeps the entry as well as
        // the list of settings. If the entry is refused, the reference is taken back.
        stored->addReference();
        if (!tree->appendSubAttributes(kSettingsList, stored))
            stored->dropReference();
    }
    for (int32 i = 0; i < mappings.getCount(); i++) {
        CmObject* entry = mappings.at(i);
        if (entry && entry->isOfClass(PPortIDMapping::kClassName, true))
            tree->appendObjectAttributes(kMappingsList, entry, false);
    }
    return tree;
}

// Builds the full tree just to see whether it has entries, the same test that saveSetup makes. As
// a side effect the stored settings of the present system ports are refreshed.
bool PPortRegistry::writesSetup() {
    FAttributes* tree = newSetupTree();
    CmArray* entries = tree->getEntries();
    const bool writes = entries && entries->getCount() > 0;
    tree->dropReference();
    return writes;
}

bool PPortRegistry::saveSetup() {
    FAttributes* tree = newSetupTree();
    CmArray* written = tree->getEntries();
    bool done;
    // With nothing to write, the file is removed instead of being saved empty, but only when
    // setupKnown says that its content was read or written here. A file that is already absent
    // counts as success. A failed save clears setupKnown, so a later empty save leaves the file
    // alone.
    if (!written || written->getCount() == 0)
        done = !setupKnown || FXmlArchive::removeFile(String(kSetupFileName)) ||
               !FXmlArchive::fileExists(String(kSetupFileName));
    else
        done = setupKnown =
            FXmlArchive::saveFile(String(kSetupFileName), kSetupRootName, tree, false);
    tree->dropReference();
    return done;
}

bool PPortRegistry::loadPortDescriptors(FAttributes& tree) {
    clearPortDescriptors();
    int32 count = tree.getListCount(kDescriptorList);
    if (count <= 0)
        return true;
    tree.resetList(kDescriptorList);
    PPortDescriptorList* list = nullptr;
    // The first descriptor that fails to load ends the loop, and those read before it are kept.
    // The list is made with the first success, so a tree with no readable descriptor installs
    // none.
    for (int32 i = 0; i < count; i++) {
        auto* descriptor = new PPortDescriptor;
        if (!tree.loadNextObject(kDescriptorList, descriptor)) {
            descriptor->dropReference();
            break;
        }
        if (!list)
            list = new PPortDescriptorList;
        list->add(descriptor);
    }
    if (list) {
        // setDescriptors takes its own reference, so the one from new is dropped afterwards.
        setDescriptors(list);
        list->dropReference();
    }
    return true;
}

// Writes the list that loadPortDescriptors reads. Ports without connections are left out, as are
// merged and alias ports.
bool PPortRegistry::storePortDescriptors(FAttributes& tree) {
    for (int32 i = 0; i < ports.getCount(); i++) {
        auto* port = static_cast<PPort*>(ports.at(i));
        if (port->getConnectionCount() == 0 || port->isSubType(kMergedSubType) ||
            port->isSubType(kAliasSubType))
            continue;
        auto* descriptor = new PPortDescriptor;
        descriptor->setFromPort(port);
        tree.appendObjectAttributes(kDescriptorList, descriptor, true);
        descriptor->dropReference();
    }
    return true;
}

// Stores IDs and not the ports themselves, so that restorePortList can look up whichever of them
// are present later. Ports without an ID are left out.
void PPortRegistry::storePortList(CmContainer* container, const char* group, const char* key) {
    FDefaultPool* pool = FDefaultPool::instance();
    if (!container || !pool)
        return;
    auto* tree = new FAttributes;
    PPortID id;
    std::unique_ptr<CmIterator> iterator(container->newIterator());
    while (!iterator->done()) {
        PPort* port = asPort(iterator->next());
        if (port && port->getPortID(id))
            tree->appendString8(kPortList, id.chars8());
    }
    pool->setObject(group, key, tree, 0);
}

// Reads two stored forms: a tree with a list of IDs, and a container of texts in pairs of device
// and port name. Ports that are absent or invisible are skipped without failing the call. As in
// collectPorts, the result also counts what the container held before.
bool PPortRegistry::restorePortList(CmContainer* container, const char* group, const char* key) {
    FDefaultPool* pool = FDefaultPool::instance();
    if (!container || !pool)
        return false;
    auto addVisible = [&](const PPortID& id) {
        PPort* port = findPortByID(id);
        if (port && port->isVisible())
            container->add(port);
    };
    if (CmObject* stored = pool->getObject(group, key, FAttributes::kClassName, 0)) {
        auto* tree = static_cast<FAttributes*>(stored);
        // The tree belongs to the pool and may have been read before, so its lists are set back to
        // their start.
        tree->rewindLists();
        int32 count = tree->getListCount(kPortList);
        String text;
        for (int32 i = 0; i < count && tree->getNextString(kPortList, text); i++) {
            PPortID id;
            id.assignString(text);
            addVisible(id);
        }
    } else if (CmObject* older = pool->getObject(group, key, "CmContainer", 0)) {
        auto* pairs = static_cast<CmContainer*>(older);
        // A last entry without a partner is ignored: five entries give the pairs 0 and 1, then 2
        // and 3.
        for (int32 i = 0; i + 1 < pairs->getCount(); i += 2) {
            CmObject* device = pairs->at(i);
            CmObject* name = pairs->at(i + 1);
            if (!device || !name || !device->isOfClass("CmString", true) ||
                !name->isOfClass("CmString", true))
                continue;
            String deviceName(*static_cast<FString*>(static_cast<CmString*>(device)));
            String portName(*static_cast<FString*>(static_cast<CmString*>(name)));
            PPortID id;
            // The pairs carry no direction. Flag 0 gives the letter "O", so this form brings back
            // only ports that receive events.
            if (id.build(deviceName.chars8(), portName.chars8(), 0))
                addVisible(id);
        }
    }
    return container->getCount() > 0;
}

// Returns true whatever loadSetup reports, so a missing or damaged file does not show in the
// result.
bool PPortRegistry::loadPortSetupProcedure(OneTimeProcedure*) {
    if (gPortRegistry)
        gPortRegistry->loadSetup();
    return true;
}

void PPortRegistry::saveSetupHook() {
    if (gPortRegistry)
        gPortRegistry->saveSetup();
}

// The new list is referenced before the old one is released. In the other order, setting the same
// list again could destroy it when the registry holds its last reference. Null leaves the registry
// without descriptors.
void PPortRegistry::setDescriptors(PPortDescriptorList* list) {
    if (list)
        list->addReference();
    if (descriptors)
        descriptors->dropReference();
    descriptors = list;
}

// --- Announcements and filters -------------------------------------------------------------

void PPortRegistry::notifyChange(PPort* port, int32 code) {
    // The port values are told first, then the deferred change is requested, and the listeners are
    // called directly before this returns. A listener gets the plain pointer, so it needs a
    // reference of its own to keep the port: removeAliasPort releases an alias right after this
    // call.
    PPortValue::portChanged(port, code);
    deferChange(code);
    IPort* face = port ? static_cast<IPort*>(port) : nullptr;
    for (int32 i = 0; i < listeners.getCount(); i++) (*listeners.at(i))->portChanged(face, code);
}

// Affects only later registrations; ports already listed stay. The filter has to be removed before
// it is destroyed, since registerPort calls it through this pointer.
void PPortRegistry::addPortFilter(CmObjectFilter* filter) {
    if (filter)
        gPortFilters.add(filter);
}

void PPortRegistry::removePortFilter(CmObjectFilter* filter) {
    gPortFilters.remove(filter);
}
