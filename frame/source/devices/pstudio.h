// PStudio: the one container of all devices of the process, reached through
// one global pointer (or through the class factory by the IDs of IDeviceList
// and IDeviceList2, which give this one studio). It holds the devices as the
// direct children of the root node of its device tree, finds them by name,
// admits new ones under a unique display name, refuses to remove protected
// ones, creates devices from registered components, connects and disconnects
// their ports, starts them (device detection), answers its messages and
// stores and restores its content: the list of devices to create (the studio
// setup in the defaults) and the saved states of the devices, with the states
// that wait for a device not present (PMissingDeviceData).
//
// The studio reads these node flags of its devices:
//   0x002  set with 0x200 by addNumberedDevice with a zero flag; passed on
//   0x080  the device cannot be removed; left out of the stored device list
//   0x100  the device's state is stored with the studio and restored into it
//   0x200  left out of the stored device list
//   0x400  connecting the ports failed: never disconnected, state not stored
//   0x800  counts like 0x100 for the modified state
//
// Change codes on the studio: 102 a device was added or removed, 103 a panel
// was added or removed; change 1 on the tree's root when a device was added
// or removed.
//
// Main thread only.
#pragma once

#include "containers/cmlinkedlist.h"
#include "containers/cmobject.h"
#include "devices/idevicelist.h"
#include "devices/ppanelmaker.h"

class PDevice;
class PDeviceNode;
class PDeviceTree;

namespace Kestrovan {
class FArchive;
class FAttributes;
class FMessage;
class FNode;
class UMenu;
class UWindow;
}  // namespace Kestrovan

class PStudio : public Kestrovan::CmObject, public IDeviceList2 {
    CMCLASS(PStudio, Kestrovan::CmObject)

public:
    // Node flags the studio reads (see above).
    enum DeviceFlags : int32 {
        kNumberedFlag = 0x002,
        kNotRemovable = 0x080,
        kStoredState = 0x100,
        kNotInSetup = 0x200,
        kPortsFailed = 0x400,
        kCountsModified = 0x800
    };
    // Studio flags.
    enum StudioFlags : uint32 { kStarted = 0x4, kActivated = 0x8 };
    // Change codes.
    static constexpr int32 kDevicesChanged = 102;
    static constexpr int32 kPanelsChanged = 103;
    // The first tag of the panel menu's items (0x12000 + index).
    static constexpr int32 kPanelMenuTag = 0x12000;

    // Reference count 1, empty lists, not started; becomes the studio of the
    // process; adds the category "Device Class"; makes the device tree
    // ("Devices", root "Device Root").
    PStudio();
    // Takes back its posted messages (and, while started, leaves the
    // registry's dependents and the command handlers); drops the tree, whose
    // root holds the studio's reference of every device; destroys the lists.
    // Leaves the process without a studio when it was the process's.
    ~PStudio() override;

    PStudio(const PStudio&) = delete;
    PStudio& operator=(const PStudio&) = delete;

    // The studio of the process; null while none exists.
    static PStudio* getStudio();
    // The class-factory face of the studio: its IDeviceList2 with a reference
    // added, null without a studio.
    static Kestrovan::FUnknown* getStudioInterface();

    // FUnknown: IDeviceList and IDeviceList2 give the interface part;
    // FUnknown, IDependent and FObject the object.
    int32 getInterface(const Kestrovan::FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    // A new studio sharing the device tree (a reference of its own), with
    // copies of the lists, the panel strip and the flags; the global pointer
    // stays.
    PStudio* clone() const override;

    // The panel strip going away (2): forgotten. Otherwise, while started:
    // the port registry's 100 posts "DetectDevices"; then every device hears
    // the change.
    void objectUpdated(Kestrovan::CmObject* changed, int32 message) override;
    // "MenuSelect" (panel tags), "Interpret" (category "Devices"),
    // "DetectDevices" and "Quitting"; 1 when handled, else 0.
    int32 handleMessage(Kestrovan::FMessage& message) override;

    PDeviceTree* getDeviceTree() const { return deviceTree; }
    uint32 getStudioFlags() const { return flags; }
    bool isStarted() const { return (flags & kStarted) != 0; }

    // --- IDeviceList / IDeviceList2 ----------------------------------------------------

    int32 countDevices() override;
    IDevice2* getDevice(int32 index) override;
    int32 countDevicesOfClass(const char* className) override;
    IDevice2* getDeviceOfClass(const char* className, int32 index) override;
    // A zero class ID yields null without asking the registry.
    IDevice2* createDeviceByClassID(const Kestrovan::FUID& classID, int32 number,
                                    int32 flag) override;
    IDevice2* createDeviceByName(const char* category, const char* name, int32 number,
                                 int32 flag) override;
    int32 removeDevice(IDevice* device) override;

    // --- Lookup (exact, case-sensitive, whole texts) -----------------------------------

    // The root's child of that node name, else of that display name, when it
    // is a device; null for a null name.
    PDevice* findDevice(const char* name) const;
    // The first device whose display name is the text; null for null.
    PDevice* findDeviceByDisplayName(const char16* text) const;
    // The root's child at the index; null out of range.
    PDeviceNode* getDeviceAt(int32 index) const;
    // The node the path ("\\"-separated names) names below the root, when it
    // is a device node; null for a null path.
    PDeviceNode* findNodeByPath(const char* path) const;
    // The first child of that name of any device, in device order, that is a
    // device node; null for a name with a backslash.
    PDeviceNode* findSubNode(const char* name) const;
    // True when the node's parent is the root.
    bool isStudioDevice(Kestrovan::FNode* node) const;
    // The first device whose class test (with bases) accepts the name.
    PDeviceNode* findDeviceOfClass(const char* className) const;

    // --- Adding, naming, removing --------------------------------------------------------

    // Admits the device under a unique display name (" 2", " 3", ... when
    // another device has it), ORs the flags into its node flags and appends
    // it; the caller's reference passes to the studio. A started studio
    // connects its ports at once (0x400 when that fails) and hands it a
    // waiting stored state. False, with nothing changed, for null, a device
    // already in the studio, or when no name is free.
    bool addDevice(PDevice* device, uint32 flags);
    // addDevice with 0x200 (flag nonzero) or 0x202 (flag 0); a number of 1
    // or more gives both names the suffix " <number + 1>". False when the new
    // names lead back to the device itself.
    bool addNumberedDevice(PDevice* device, int32 number, int32 flag);
    // The name, or the first of "<name> 2", "<name> 3", ... that findDevice
    // does not find as a device; nothing for null or an unchanged name.
    void changeDisplayName(PDevice* device, const char16* name);
    // A device with 0x80 is not removed: the alert "This device \"%s\" can
    // not be removed." is shown and the answer is false. Otherwise its ports
    // are disconnected (when started and without 0x400), it leaves the root
    // and the studio drops its reference. True.
    bool removeDevice(PDevice* device);
    // Every device, last first, leaves the root and is released; the panel
    // list is emptied. No ports are disconnected. True.
    bool removeAllDevices();

    // --- Component devices -----------------------------------------------------------------

    // Appends the category unless it is known.
    void addCategory(const char* name);
    int32 countCategories() const { return categories.getCount(); }
    // A new menu (the caller's) of every registered device component: one
    // item per component, tag (category position << 24) | index, with a
    // separator between categories.
    Kestrovan::UMenu* buildDeviceMenu();
    // Creates and adds the component of a device-menu tag; null when the
    // category or the component is missing, or when a one-of-a-kind
    // component's device exists already (the alert "The Studio can only have
    // one \"%s\"!" is shown). The device, also when the addition was refused.
    PDevice* createDeviceFromMenuTag(uint32 tag);

    // --- Device settings in the defaults (group = the device's node name) -----------

    // The object stored under the key in the group (version 0), no reference
    // added; null when there is none.
    static Kestrovan::CmObject* getDeviceSetting(const char* group, const char* key);
    // Stores the object under the key in the group (version 0), taking over
    // the caller's reference; true.
    static bool setDeviceSetting(const char* group, const char* key, Kestrovan::CmObject* value);
    // Stores the number (as a 64-bit integer) under the key in the group,
    // made when missing; true.
    static bool setDeviceIntSetting(const char* group, const char* key, int32 value);

    // --- Device-wide actions -------------------------------------------------------------

    // The start: connects the ports of the devices present (0x400 where that
    // fails), calls every device's portsConnected, becomes a command handler,
    // posts "DetectDevices" to itself and hears the port registry. Once per
    // shutdown; true.
    bool detectDevices();
    // While started: stops hearing the registry and leaves the command
    // handlers, disconnects the devices' ports (last first, except 0x400),
    // closes the panel strip and is no longer started. True.
    bool shutdown();
    // While started: every device's reconnectPorts. True.
    bool reconnectAllDevices();
    void activateAllDevices();
    void deactivateAllDevices();
    // The message to every device's handleMessage; answers ignored.
    void sendMessageToDevices(Kestrovan::FMessage& message);
    bool isAnyDeviceModified() const;
    void clearDevicesModified();
    // Every device's visit hook, under the wait cursor on the main thread.
    void visitDevicesWithWaitCursor();

    // --- Detection, stored setup and device states ----------------------------------------

    // Runs every "Device Detection" component whose info matches the category
    // (and the subcategory, when one is given).
    void runDeviceDetectors(const char* category, const char* subcategory);
    // The list of devices to create, into the defaults (group "Studio", key
    // "DeviceList"); true.
    bool storeSetup();
    // Creates the devices of the stored list around a restart of a started
    // studio; nothing while exactly Shift is held. True.
    bool restoreSetup();
    // The states of the devices with 0x100 (not 0x400) and the waiting states
    // ("StoredDevices", one sub-tree per name) and the port descriptors, into
    // the tree; false when writing fails.
    bool saveDeviceStates(Kestrovan::FAttributes& attributes);
    // The port descriptors and the states of the devices present from the
    // tree; the states of absent devices wait. False when a device's load
    // failed (the others are still loaded).
    bool loadDeviceStates(Kestrovan::FAttributes& attributes);
    // The binary form: int32 count, then per record the node name and the
    // state block. False when a save or a write fails; a device whose save
    // fails gets an empty block, so that the count stays true.
    bool writeDeviceStates(Kestrovan::FArchive& archive);
    // Reads the binary form; the states of absent devices wait. False when a
    // count, a name or a device's load fails.
    bool readDeviceStates(Kestrovan::FArchive& archive);
    // Every device with 0x100 gets portsConnected; the waiting states and the
    // registry's stored port descriptors are dropped. True.
    bool resetDeviceStates();
    // The states that wait for a device of their name.
    int32 countMissingDeviceData() const { return missingDeviceData.getCount(); }
    Kestrovan::CmLinkedList& getMissingDeviceData() { return missingDeviceData; }

    // --- Panels ------------------------------------------------------------------------

    // Makes the panel's maker (a window factory of the window manager), in
    // ascending ID order; registers the command "Devices"/id; an open panel
    // strip is made anew. Change 103. True.
    bool addPanel(const char* id, const char16* title, Kestrovan::CmObject* owner,
                  PPanelMaker::Creator creator);
    // The first panel of the owner (and of the ID, when one is given): its
    // window closes, it leaves the window manager and the list; an open
    // strip is made anew. Change 103. False when there is none.
    bool removePanel(const char* id, Kestrovan::CmObject* owner);
    int32 countPanels() const { return panelMakers.getCount(); }
    // The ID (8-bit) and title (16-bit) of the panel at the index; false,
    // the outputs untouched, out of range.
    bool getPanelInfo(int32 index, Kestrovan::String& id, Kestrovan::String& title) const;
    // One item per panel: its title, tag 0x12000 | index, the studio as
    // handler, the ID as the item's name. Nothing for null.
    void buildPanelMenu(Kestrovan::UMenu* menu);
    // The panel at the index opened, brought forward or closed; the window
    // shown, null otherwise.
    Kestrovan::UWindow* togglePanel(int32 index);
    // togglePanel with the position of the first panel of that ID; null when
    // none has it.
    Kestrovan::UWindow* togglePanelByID(const char* id);
    // Makes the panel's view and its window (shown when asked); the panel
    // listeners hear of it. Null when no view or window was made.
    Kestrovan::UWindow* openPanelWindow(PPanelMaker* maker, bool show);
    // The window of the panel's view; null without view or panel.
    Kestrovan::UWindow* getPanelWindow(const char* id) const;
    // The panel listeners hear that the panel closed.
    void notifyPanelClosed(PPanelMaker* maker);
    // Opens the panel strip, or brings it forward.
    void showPanelStrip();
    Kestrovan::UWindow* getPanelStrip() const { return panelStrip; }
    // The panel at the index; null out of range.
    PPanelMaker* getPanelMaker(int32 index) const;
    // Told "Device Panel OpenClose" (not held); a host adds to it.
    Kestrovan::CmLinkedList& getPanelListeners() { return panelListeners; }

private:
    // Copies for clone.
    explicit PStudio(const PStudio* other);

    // The device behind an object's FObject face, when it is one.
    static PDevice* deviceOf(Kestrovan::FUnknown* unknown);
    // The node as a device, when it is one.
    static PDevice* asDevice(Kestrovan::FNode* node);
    // The device at the index; null out of range or for another node.
    PDevice* deviceAt(int32 index) const;
    // The root's child of the name (node name, else display name) when it is
    // a device.
    PDevice* deviceNamed(const char* name) const;
    // The device's change to the studio and the root.
    void signalDevicesChanged();
    // A created component as a numbered device: its face, or null with the
    // component's reference dropped.
    IDevice2* admitCreated(Kestrovan::FUnknown* created, int32 number, int32 flag);
    // A component created for the studio when it is a device; the
    // component's reference is dropped when it is not.
    static PDevice* asCreatedDevice(Kestrovan::FUnknown* created);
    // Hands the waiting state of the device's name to the device.
    void restoreWaitingState(PDevice* device);
    // Whether the device's state is stored (0x100 without 0x400).
    static bool storesState(const PDeviceNode* device);
    // Posts "DetectDevices" to the studio itself (unique, no delay).
    void postDetectDevices();
    // Closes and forgets an open panel strip and makes a new one.
    void renewPanelStrip();
    // The panel strip, when there is one, is forgotten and closes as a
    // window does: its listeners hear of it, it keeps its place and leaves
    // the desktop.
    void closePanelStrip();
    // "Device Panel OpenClose" with the ID (and the window, when given) to
    // every panel listener.
    void tellPanelListeners(PPanelMaker* maker, Kestrovan::UWindow* window);

    PDeviceTree* deviceTree;
    // PMissingDeviceData; owned.
    Kestrovan::CmLinkedList missingDeviceData;
    // CmString names of the device categories; owned.
    Kestrovan::CmLinkedList categories;
    // Panel makers in ascending ID order; shared.
    Kestrovan::CmLinkedList panelMakers;
    // Told when a panel opens or closes; not held.
    Kestrovan::CmLinkedList panelListeners;
    Kestrovan::UWindow* panelStrip;
    uint32 flags;
};
