// PPortRegistry: the one registry of the process that numbers and lists the
// ports. Devices register their ports when they add them and unregister them
// when they remove them; everything that needs a port by identity, number or
// criteria asks it. Besides the ports it keeps the stored settings of system
// ports, port-ID mappings, the stored port descriptors and the alias ports
// that stand in for missing ports.
//
// Every change of the port list (100), of a port's user name (101),
// visibility (102) or connections (103) is announced to the live port values
// of the port menus, to the registry's dependents (deferred, on the main
// thread) and to the listeners.
//
// The process's registry is a static object; its reference operations do
// nothing. A registry made later (a test's) becomes the registry of the
// process while it lives and hands the place back to the one before it.
// The registry takes no lock: the system calls it from the main thread.
#pragma once

#include "base/tarray.h"
#include "containers/cmarray.h"
#include "containers/cmobject.h"
#include "devices/iportregistry.h"

class PDeviceNode;
class PPort;
class PPortDescriptor;
class PPortDescriptorList;
class PPortID;
class PPortIDMapping;
struct PPortAddress;
struct PPortFilter;

namespace Kestrovan {
class CmContainer;
class CmObjectFilter;
class FAttributes;
class OneTimeProcedure;
}  // namespace Kestrovan

class PPortRegistry : public Kestrovan::CmObject, public IPortRegistry2 {
    CMCLASS(PPortRegistry, Kestrovan::CmObject)

public:
    // Change codes.
    enum Change : int32 {
        kPortListChanged = 100,
        kUserNameChanged = 101,
        kVisibilityChanged = 102,
        kConnectionsChanged = 103
    };

    // Empty lists, no descriptors; becomes the registry of the process.
    PPortRegistry();
    // Hands the place back to the registry before it. The registry owns its
    // alias ports, mappings and settings and releases them here.
    ~PPortRegistry() override;

    PPortRegistry(const PPortRegistry&) = delete;
    PPortRegistry& operator=(const PPortRegistry&) = delete;

    // The registry of the process; null while none exists.
    static PPortRegistry* peekInstance();
    // The registry's interface with a reference added; null without one.
    static IPortRegistry2* getPortRegistry();

    // FUnknown: IPortRegistry and IPortRegistry2 give the interface part,
    // FUnknown, IDependent and FObject the object. Never counted.
    int32 getInterface(const Kestrovan::FUID& iid, void** obj) override;
    int32 addReference() override { return 1; }
    int32 dropReference() override { return 1; }

    // "CheckAliasPort": removeAliasPort on the port of the object attribute
    // "Port"; 1 for that message, 0 for any other.
    int32 handleMessage(Kestrovan::FMessage& message) override;
    // A heap copy with copies of the lists and the same descriptor list (a
    // reference of its own). The copy does not become the registry of the
    // process.
    PPortRegistry* clone() const override;

    // --- IPortRegistry ---------------------------------------------------------------

    int32 getPortCount() override;
    Kestrovan::IPort* getPortInterface(int32 index) override;
    Kestrovan::IPort* findPortByIDText(const char* idText) override;
    int32 unregisterPortInterface(Kestrovan::FUnknown* port) override;
    int32 makePortID(Kestrovan::IStringResult* result, const char* deviceName, const char* portName,
                     int32 letterFlag) override;
    void addNotification(IPortRegistryNotification* listener) override;
    void removeNotification(IPortRegistryNotification* listener) override;

    // --- Ports -----------------------------------------------------------------------

    // False when a port filter refuses the port (it then gets no flag, number
    // or announcement). Otherwise sets the registered flag, numbers the port,
    // gives it the connections of an alias port with its ID and, for a
    // system port, its stored settings; appends it and announces 100.
    bool registerPort(PPort* port);
    // False when the port is not registered. Otherwise clears the flag,
    // removes it (not released), stores a system port's settings and
    // announces 100. The connections stay as they are.
    bool unregisterPort(PPort* port);
    // Null out of range.
    PPort* getPort(int32 index) const;
    // The first registered port whose ID can be built and equals the ID.
    PPort* findPortByID(const PPortID& id) const;
    // The first registered port with that port number.
    PPort* findPortByNumber(int32 number) const;
    // Adds every registered port that matches, in registry order; true when
    // the container is not empty afterwards.
    bool collectPorts(const PPortFilter& filter, Kestrovan::CmContainer* container) const;
    // True when a registered port that is no alias port reports that device
    // name.
    bool hasDeviceNamed(const char* deviceName) const;

    // --- Missing ports ---------------------------------------------------------------

    // The first alias port whose descriptor's ID equals the ID.
    PPort* findAliasPort(const PPortID& id) const;
    // The first mapping whose source ID equals the ID decides: its
    // destination when registered, else null.
    PPort* findMappedPort(const PPortID& id) const;
    // The mapped port; else, with a stored descriptor of the ID, the best
    // present match (matchPresent) or a new alias port; else null.
    PPort* resolveMissingPort(const PPortID& id, bool matchPresent);
    // findPortByID, else resolveMissingPort.
    PPort* lookupPort(const PPortID& id, bool matchPresent);
    // Among the registered ports that match the descriptor loosely, the
    // first of the least connected; null when none matches.
    PPort* findBestMatch(PPortDescriptor* descriptor) const;
    // A registered, numbered alias port for the descriptor; announces 100.
    PPort* createAliasPort(PPortDescriptor* descriptor);
    // Only an alias port of this registry without connections: removed and
    // released, 100 announced, true.
    bool removeAliasPort(PPort* port);
    // Disconnects and removes every alias port of the device's name.
    void removeAliasPortsOfDevice(PDeviceNode* device);
    // The alias port of the port's ID, made when there is none; with
    // takeOver it takes the port's connections.
    PPort* getAliasPortFor(PPort* port, bool takeOver);
    // Posts "CheckAliasPort" with the port (a reference added) to the
    // receiver; true (also for a null port, which posts nothing).
    bool postCheckAliasPort(Kestrovan::FUnknown* receiver, PPort* port);
    // Hands the connections of connected alias ports (of the type, when one
    // is given) to the present ports that match them; with the dialog the
    // user chooses in the missing-ports dialog (PMissingPortsDialog).
    void checkMissingPorts(bool showDialog, const char* type);
    // The address of the port's first registered connection (kind 3, empty
    // names when there is none); false when that port has no device name.
    bool getConnectionAddress(PPort* port, PPortAddress& address);
    // Connects the port to the port the address names, found by ID, in the
    // studio, as a missing port or as a new alias port. True when connected
    // or when the address names nothing usable; false for a null port or
    // when no port can be had.
    bool connectToAddress(PPort* port, PPortAddress& address);

    // --- Stored data -----------------------------------------------------------------

    // The first settings tree whose "ID" equals the ID; null when none.
    Kestrovan::FAttributes* findSettings(const PPortID& id) const;
    // The port's settings into the tree of its ID (made when missing);
    // nothing for a port whose ID cannot be built.
    void storePortSettings(PPort* port);
    // Appends a mapping unless one with exactly this source and destination
    // exists; true when one was added.
    bool addMapping(const PPortID& source, const PPortID& destination);
    int32 countMappings() const { return mappings.getCount(); }
    // Null out of range.
    PPortIDMapping* getMapping(int32 index) const;
    // The stored descriptors; null until some are loaded.
    PPortDescriptorList* getDescriptors() const { return descriptors; }
    // Replaces the descriptor list (a reference is added; null clears it).
    void setDescriptors(PPortDescriptorList* list);

    // The answers of loadSetup.
    enum SetupResult : int32 {
        kSetupLoaded = 0,   // read; settings and mappings replaced
        kSetupMissing = 1,  // no file: nothing changed
        kSetupDamaged = 2   // a file that cannot be read whole: nothing changed
    };
    // Reads the port setup file "Port Setup" (root "PortSetup") from the
    // settings folder (else the application's folder). Only a file read
    // whole replaces the settings and mappings; a broken "Settings" item
    // ends that list, a broken "Mappings" item is skipped.
    SetupResult loadSetup();
    // The settings and mappings of a port setup tree replace the registry's.
    void applySetup(Kestrovan::FAttributes& tree);
    // Stores the settings of every registered system port, then writes the
    // settings trees and mappings to "Port Setup" through a temporary file
    // that takes the old one's place only when complete; with nothing to
    // keep, deletes the file, but only one this registry read or wrote (a
    // file it never read, as one refused at loading, is left where it is).
    // False when the file could not be written or deleted (the old one then
    // stays as it was).
    bool saveSetup();
    // Whether saveSetup would write the file now: the system ports' settings
    // stored, there is something to keep.
    bool writesSetup();
    // The descriptors of the tree's list "PortDescriptors" replace the
    // stored ones, up to the first item that fails to load. True.
    bool loadPortDescriptors(Kestrovan::FAttributes& tree);
    // Appends to the tree's list "PortDescriptors" a descriptor of every
    // registered port that has a connection and is neither "merged" nor
    // "alias". True.
    bool storePortDescriptors(Kestrovan::FAttributes& tree);
    // Drops the stored descriptors.
    void clearPortDescriptors() { setDescriptors(nullptr); }
    // The IDs of the container's ports as the list "Ports" of a tree stored
    // under the key of the group of the defaults pool (version 0).
    void storePortList(Kestrovan::CmContainer* ports, const char* group, const char* key);
    // Adds the visible registered ports named by the list stored under the
    // key (or the older list of device and port name pairs); true when the
    // container is not empty afterwards.
    bool restorePortList(Kestrovan::CmContainer* container, const char* group, const char* key);

    // The start-up procedure (priority 0) that reads the port setup file;
    // true, so that a missing or damaged file never stops the start.
    static bool loadPortSetupProcedure(Kestrovan::OneTimeProcedure* record);
    // The defaults pool's save hook: writes the port setup file.
    static void saveSetupHook();

    // --- Announcements and filters -----------------------------------------------------

    // The port values, the registry's dependents (deferred) and the listeners
    // in the order of adding, with the port (or null) and the code.
    void notifyChange(PPort* port, int32 code);

    // A filter refuses the ports it accepts; not owned.
    static void addPortFilter(Kestrovan::CmObjectFilter* filter);
    static void removePortFilter(Kestrovan::CmObjectFilter* filter);

protected:
    // Registered ports, in the order of registration; points only.
    Kestrovan::CmArray ports;
    // The alias ports made here; owned. Each is also in ports.
    Kestrovan::CmArray aliasPorts;
    // PPortIDMapping entries; owned.
    Kestrovan::CmArray mappings;
    // FAttributes trees of system ports' settings; owned.
    Kestrovan::CmArray settings;
    // In the order of adding; not owned.
    Kestrovan::TArray<IPortRegistryNotification*> listeners;
    // One reference held; null until loaded.
    PPortDescriptorList* descriptors;

private:
    // Copies the lists of another registry.
    explicit PPortRegistry(const PPortRegistry* other);

    PPort* findAliasPortIn(const PPortID& id) const;
    // The tree saveSetup writes (a reference for the caller): the settings
    // of every registered system port stored first, then the stored
    // settings trees that hold something and the mappings.
    Kestrovan::FAttributes* newSetupTree();

    // The registry before this one, while this one is the process's.
    PPortRegistry* previous;
    // The file "Port Setup" was read whole or written here, so what the
    // registry holds stands for it: only then may a save with nothing to
    // keep remove it.
    bool setupKnown = false;
};
