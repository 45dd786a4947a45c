// PDeviceNode: a node of a device's parameter tree. It names the parameters
// of the thing it stands for by integer tags and exposes them as values that
// views find by name, by "[Tag:<n>" and behind class-ID path segments that
// lead to a sub-node. It is at once a tree node, a controller and a device
// face for outside code. PDeviceTree owns the root "Device Root" under which
// devices hang. PDevice: a device of the studio, a node that owns lists of
// input and output ports.
#pragma once

#include "base/rect.h"
#include "components/fnode.h"
#include "containers/cmarray.h"
#include "containers/cmlinkedlist.h"
#include "containers/cmstring.h"
#include "devices/iconnector.h"
#include "gui/values/fcontroller.h"

class PPort;
class IDeviceAutomation;
class ISnapshotFilter;
class PPresetBank;

namespace Kestrovan {
class CmContainer;
class FArchive;
class FAttributes;
class CmUID;
class FTagNode;
class UMenu;
class UStringValue;
struct TranslatedString;
class UView;
class UWindow;
class IValue;
}  // namespace Kestrovan

// The device face handed to outside code; each operation forwards to the
// node's operation of the same name.
class IDevice : public Kestrovan::FUnknown {
public:
    static constexpr Kestrovan::FUID iid{0x6C1E42A7, 0x0D9B4F13, 0x8E55A3C0, 0x27F4B9D1};

    virtual const char* getNodeClassName() = 0;
    virtual const char16* getDisplayNameText() = 0;
    virtual int32 countParameters() = 0;
    virtual int32 getParameterTag(int32 index) = 0;
    virtual const char16* getParameterNameText(int32 tag) = 0;
    virtual Kestrovan::IValue* getValueInterface(const char* name) = 0;
    virtual Kestrovan::IValue* getParameterInterface(int32 tag) = 0;
    virtual int32 countChildDevices() = 0;
    virtual IDevice* getChildDevice(int32 index) = 0;

protected:
    ~IDevice() = default;
};

class IDevice2 : public IDevice {
public:
    static constexpr Kestrovan::FUID iid{0x3F8A6B02, 0x91C44E7E, 0xB2D05A19, 0xC64E7F38};

    virtual const char* getPathText() = 0;
    virtual const char16* getParameterLabelText(int32 tag) = 0;

protected:
    ~IDevice2() = default;
};

class PDevice;

class PDeviceNode : public Kestrovan::FNode, public Kestrovan::IController, public IDevice2 {
    CMCLASS(PDeviceNode, Kestrovan::FNode)

public:
    using String = Kestrovan::String;
    using UValue = Kestrovan::UValue;

    // Node flags.
    enum Flags : int32 {
        kPathMark = 0x1,
        kNoPathName = 0x2,
        kAutomationScope = 0x8,
        kFreezeLock = 0x40,
        kPortsFailed = 0x400
    };
    // Tags of the node's own values.
    static constexpr int32 kDisplayNameTag = 0x400;
    static constexpr int32 kWriteEnableTag = 0xFAD;
    static constexpr int32 kReadEnableTag = 0xFAE;
    // Selectors of the parameter protocol (perform).
    enum Selector : int32 {
        kCountParameters = 0,
        kTagAt = 1,
        kNameOfTag = 2,
        kTitleOfTag = 3,
        kLabelOfTag = 4,
        kValueOfTag = 5,
        kValueOfName = 6,
        kIsAutomatable = 7,
        kFlag4000OfTag = 8
    };
    // Change deferred when the freeze lock changes.
    static constexpr int32 kFreezeLockChanged = 0x400;

    // One record of a static parameter table. The value is reached through
    // an accessor (valueMember below makes one for a value member of the
    // node class).
    struct ParameterEntry {
        int32 tag;
        UValue* (*value)(PDeviceNode& node);
        const char* name;
        Kestrovan::TranslatedString* title;
        Kestrovan::TranslatedString* label;
        int32 automatable;
        int32 flag4000;
    };
    template <class Node, auto Member>
    static UValue* valueMember(PDeviceNode& node) {
        return &(static_cast<Node&>(node).*Member);
    }

    // The name made unique among the parent's children; the parent link is
    // set but the node joins the children only through addChild. Without a
    // display name, the node's name translated. The two default class IDs.
    PDeviceNode(const char* name, const char16* displayName, Kestrovan::FNode* parent);
    PDeviceNode();
    // Signals change 2 first, then releases its values and class IDs.
    ~PDeviceNode() override;

    int32 getInterface(const Kestrovan::FUID& iid, void** obj) override;
    int32 addReference() override { return FNode::addReference(); }
    int32 dropReference() override { return FNode::dropReference(); }

    void changeDelivered() override {}
    int32 handleMessage(Kestrovan::FMessage& message) override;
    // Same name, class name, display-name text, flags, class IDs, enable
    // states, modified flag and parent link; no children.
    PDeviceNode* clone() const override;

    Kestrovan::FNode* findChild(const char* childName) override;

    // The device the node belongs to: the parent's answer, null at the top.
    virtual PDevice* getDevice();
    virtual void setDisplayName(const char16* text);
    virtual String& getDisplayName();
    virtual int32 countClassIDs() const;
    virtual Kestrovan::CmUID* getClassID(int32 index) const;
    int32 countParameters() override;
    int32 getParameterTag(int32 index) override;
    virtual bool getParameterName(int32 tag, String* out);
    virtual bool getParameterNameAt(int32 index, String* out);
    virtual bool getParameterLabel(int32 tag, String* out);
    virtual bool isParameterAutomatable(int32 tag);
    virtual bool isParameterAutomatableAt(int32 index, int32* tagOut);
    virtual UValue* getParameterValue(int32 tag);
    virtual void setParameter(int32 tag, int32 value);
    virtual int32 getParameter(int32 tag);
    virtual PDeviceNode* getValueOwner(UValue* value);
    virtual const char* getParameterKey(int32 tag);
    virtual bool matchesParameterKey(const char* key, int32 tag);
    virtual void portsConnected() {}
    // Called by the studio while it shows the wait cursor; nothing here.
    virtual void waitCursorVisit() {}
    // The controller's notify: handleMessage.
    int32 notify(Kestrovan::FMessage& message) override;
    virtual UValue* findValue(const char* name);
    virtual UValue* getWriteEnableValue();
    virtual UValue* getReadEnableValue();
    virtual int32 countPresetBanks() { return 0; }
    virtual PPresetBank* getPresetBank(int32) { return nullptr; }
    // Around the restore of a preset's data from the bank; true here.
    virtual bool beginPresetRecall(Kestrovan::CmObject* data, PPresetBank* bank);
    virtual bool endPresetRecall(Kestrovan::CmObject* data, PPresetBank* bank);
    // The node's preset choice: made on first request over the first preset
    // bank, starting at the bank's current preset; none without a bank.
    virtual UValue* getPresetChoice();
    // A new preset choice over the bank at the index replaces the old one.
    void makePresetChoice(PPresetBank* bank, int32 index);
    virtual int32 countPresetSources() { return 0; }
    virtual PDeviceNode* getPresetNode(int32) { return nullptr; }
    // The parent's answer; null at a node without parent.
    virtual Kestrovan::UView* createSetupView(int32 kind);
    bool testCondition(const Kestrovan::ConstString& name) override;
    // A description's "control" named "Presets" of the class "PresetChoice"
    // becomes the node's preset choice control, with the element's
    // rectangle, "style" and "just"; null for every other element (built
    // normally).
    Kestrovan::UView* createView(Kestrovan::FTagNode* element) override;
    virtual void setFreezeLock(bool on);
    const char* getNodeClassName() override;
    const char16* getDisplayNameText() override;
    const char16* getParameterNameText(int32 tag) override;
    Kestrovan::IValue* getValueInterface(const char* name) override;
    Kestrovan::IValue* getParameterInterface(int32 tag) override;
    int32 countChildDevices() override;
    IDevice* getChildDevice(int32 index) override;
    const char* getPathText() override;
    const char16* getParameterLabelText(int32 tag) override;
    // The parameter protocol; nothing here.
    // Answers travel in the result, pointers included.
    virtual intptr_t perform(int32 selector, int32 arg, void* ptr);

    // --- Stored forms (see pdevicenodestate.cpp) ---------------------------------

    // The binary record: display name, version 2, the preset choice's index.
    bool save(Kestrovan::FArchive& archive) override;
    bool load(Kestrovan::FArchive& archive) override;
    // Reads one binary record as load does and keeps nothing of it. True.
    static bool skipRecord(Kestrovan::FArchive& archive);
    // The sub-tree stored under the key goes to loadSubTree with the
    // argument; its answer, 0 when the key holds no sub-tree.
    int32 loadSubAttributes(Kestrovan::FAttributes* attributes, const char* key, int32 argument);
    // The attribute form: names, flags, class IDs, the selected preset and
    // the children. Loading adds children, made only of node classes.
    bool saveAttributes(Kestrovan::FAttributes& attributes) override;
    bool loadAttributes(Kestrovan::FAttributes& attributes) override;
    // The normalised parameter values of the node and its children; true
    // when something was written.
    virtual bool saveSnapshot(Kestrovan::FAttributes& out, ISnapshotFilter* filter);
    // Sets the values a snapshot holds; any thread.
    virtual bool restoreSnapshot(Kestrovan::FAttributes& snapshot);

    // --- Automation (see pdevicenodeautomation.cpp) ---------------------------------

    // Switch the node and its children (nested scopes too unless
    // keepScopes). True.
    virtual bool setWriteEnabled(bool on, bool keepScopes);
    virtual bool isWriteEnabled();
    virtual bool setReadEnabled(bool on, bool keepScopes);
    virtual bool isReadEnabled();
    // Holds one reference to the object (null allowed).
    virtual void setAutomation(IDeviceAutomation* object);
    IDeviceAutomation* getAutomation() const { return automation; }
    virtual bool isAutomationDisabled();
    // An edit of the value goes to the automation object while the value is
    // edit-bracketed, else to recordValueChangeLocally.
    virtual int32 recordValueChange(UValue* value, double normalized);
    virtual int32 recordValueChangeLocally(UValue* value, double normalized);
    // Playback: the value changes unless a user edits it; it signals only
    // when its text changed. 0.
    virtual int32 setParameterNormalized(int32 tag, double normalized);
    // The node's own values: the preset choice recalls, the switches and
    // the disable-automation value act on the automation.
    void objectUpdated(Kestrovan::CmObject* changed, int32 message) override;
    // As FNode, telling the automation object of device-node children.
    bool addChild(Kestrovan::FNode* child) override;
    bool removeChild(Kestrovan::FNode* child) override;
    // The automation object of the node or, climbing through device nodes,
    // of the nearest ancestor that has one.
    IDeviceAutomation* findAutomation();

    // IController
    UValue* getValue(const char* name) override { return findValue(name); }
    Kestrovan::IController* getController(const char*) override { return nullptr; }

    // Answers the protocol from a table (see ParameterEntry).
    static intptr_t performTable(PDeviceNode* node, int32 selector, int32 arg, void* ptr,
                                 const ParameterEntry* table, int32 count);

    // In front of the class-ID list, with a reference of the list's own.
    void addClassID(Kestrovan::CmUID* id);
    void removeAllClassIDs() { classIDs.removeAll(); }
    String& getClassNameString() { return className; }
    void createParameterValues();
    int32 getFlags() const { return flags; }
    void setFlags(int32 newFlags) { flags = newFlags; }
    bool hasFlag(int32 flag) const { return (flags & flag) != 0; }

    // The node's parameters come first, then each child's subtree.
    bool findParameter(int32 index, PDeviceNode** node, int32* tag);
    int32 countAllParameters();
    void setPathMark(bool on);
    void setModified() { modified = 1; }
    void clearModified();
    bool isModified();
    bool getFullTitle(String& out);
    PDeviceNode* getAutomationScope();
    bool getParameterPathName(int32 tag, String& out, PDeviceNode* top);
    // Consumes the class-ID segments at the front of path; the node they
    // lead to, or null when a segment does not parse or leads nowhere.
    PDeviceNode* resolvePath(String& path, Kestrovan::CmUID* idOut);
    // The child that is the n-th holding the ID among those that hold it.
    PDeviceNode* findChildWithClassID(const Kestrovan::FUID& id, int32 n);
    bool hasClassID(const Kestrovan::FUID& id) const;

    static PDeviceNode* getNodeOfValue(UValue* value);
    static bool buildPath(PDeviceNode* top, String& out, PDeviceNode* node);
    static void addDisplayNameAlias(const char16* name, const char16* alias);
    // The style of the document window made around a setup view.
    static constexpr uint32 kDeviceWindowStyle = 0xFD;
    // The node's setup window: the view of createSetupView (0), the window
    // it is or lies in, else a new document window around it. With show the
    // window opens on the screen and, without a parent, becomes a child
    // window of the desktop. Null when the node has no view or the view lies
    // in something else than a window.
    static Kestrovan::UWindow* openWindow(PDeviceNode* node, bool show);
    static int32 openWindowForObjects(Kestrovan::CmContainer* container);
    // The rectangle of a new window around a view of that size.
    static Kestrovan::Rect windowRectFor(int32 width, int32 height);
    // A new document window of kDeviceWindowStyle with the frame, titled by
    // the view, holding the view moved to its top left corner (redrawn with
    // redraw). Not opened.
    static Kestrovan::UWindow* makeWindowAround(Kestrovan::UView* view,
                                                const Kestrovan::Rect& frame, bool redraw);

    // The node as a device node when it is one.
    static PDeviceNode* asDeviceNode(Kestrovan::FNode* node);
    // The default class IDs, in the order every node lists them.
    static Kestrovan::CmUID& defaultClassID(int32 index);

protected:
    // The node part of clone: name, parent link, class name, display-name
    // text, flags, class IDs, enable states and modified flag.
    void copyNodeFrom(const PDeviceNode& other);
    // Where a node class reads a sub-tree of its own (loadSubAttributes);
    // nothing and 0 here.
    virtual int32 loadSubTree(Kestrovan::FAttributes& subTree, int32 argument);

private:
    static bool appendPath(PDeviceNode* top, String& out, PDeviceNode* node);
    void init(const char* name, const char16* displayName);

    // The disable-automation value, made on first request.
    UValue* getDisableAutomationValue();
    bool loadChildren(Kestrovan::FAttributes& attributes);
    bool loadClassIDs(Kestrovan::FAttributes& attributes, bool& complete);
    bool switchScope(bool write, bool on, bool keepScopes);
    void reactToSwitch(UValue* value, bool write);

    Kestrovan::UStringValue* displayName;
    // The display name's text as last asked for.
    String displayText;
    String className;
    UValue* writeEnable;
    UValue* readEnable;
    UValue* disableAutomation;
    int32 flags;
    UValue* presetChoice;
    IDeviceAutomation* automation;
    Kestrovan::CmLinkedList classIDs;
    int32 modified;
};

// The tree object that owns the root node "Device Root".
class PDeviceTree : public Kestrovan::FTree {
    CMCLASS(PDeviceTree, Kestrovan::FTree)

public:
    PDeviceTree();
    ~PDeviceTree() override;

    // Shares the root and copies the name.
    PDeviceTree* clone() const override;
    Kestrovan::FNode* getRoot() override { return root; }
    Kestrovan::String& getName() { return name; }

    // The root's addChild and removeChild with the device.
    bool addDevice(PDevice* device);
    bool removeDevice(PDevice* device);

    static Kestrovan::FObject* create();
    // The node's display name; an unnamed mixer channel is named after its
    // number.
    static void getNodeTitle(PDeviceNode* node, Kestrovan::String& out);
    // One walk over the nodes with preset banks below and at the node, in
    // child order, numbered from *counter on. With a menu: an item per such
    // node (its title, its number as the tag, the handler told of the
    // choice) and a submenu "<title> children" per node with children (the
    // root's go into the menu itself; empty ones are left out); null. Without
    // a menu: the node numbered target, or null.
    PDeviceNode* buildPresetMenu(Kestrovan::CmObject* handler, Kestrovan::UMenu* menu,
                                 PDeviceNode* node, int32* counter, int32 target);

private:
    PDeviceNode* root;
    Kestrovan::String name;
};

class PDevice : public PDeviceNode, public Kestrovan::IConnector {
    CMCLASS(PDevice, PDeviceNode)

public:
    // The node with the name and parent; empty port lists, no channels node,
    // the default device class.
    PDevice(const char* name = nullptr, Kestrovan::FNode* parent = nullptr);
    // Disconnects and unregisters every port, drops the channels node, then
    // releases the ports.
    ~PDevice() override;

    static Kestrovan::FObject* create();

    // FUnknown: IConnector besides the faces of the node.
    int32 getInterface(const Kestrovan::FUID& iid, void** obj) override;
    int32 addReference() override { return PDeviceNode::addReference(); }
    int32 dropReference() override { return PDeviceNode::dropReference(); }

    // A new device: the node part, the device class and clones of the ports
    // (owned by the copy, unconnected, unregistered); no channels node.
    PDevice* clone() const override;

    PDevice* getDevice() override { return this; }
    // Forgets the channels node when that is the child removed.
    bool removeChild(Kestrovan::FNode* child) override;
    // Kind 100: what the component registry's "Setup" entry for the
    // device's class makes for it; null for every other kind.
    Kestrovan::UView* createSetupView(int32 kind) override;
    // The node behaviour, then "SetFreezeLock" ("State", "Device") to the
    // ports connected to the device's "midi" inputs.
    void setFreezeLock(bool on) override;

    // --- Ports -----------------------------------------------------------------------

    // open on every output, then on every input; true.
    virtual bool connectPorts();
    // close on every output, then on every input; true.
    virtual bool disconnectPorts();
    // disconnectPorts, connectPorts, then portsConnected; true.
    virtual bool reconnectPorts();
    // Nothing; the studio calls them when it (de)activates its devices.
    virtual void activate();
    virtual void deactivate();

    // --- Channels --------------------------------------------------------------------

    // The children of the channels node; 0, null and -1 without one.
    virtual int32 countChannels();
    virtual PDeviceNode* getChannel(int32 index);
    virtual int32 getChannelIndex(PDeviceNode* channel);
    // The first channel makes the channels node "Channels".
    virtual bool addChannel(PDeviceNode* channel);
    // A negative index appends.
    virtual bool insertChannel(PDeviceNode* channel, int32 index);
    // False without channels.
    virtual bool removeChannel(PDeviceNode* channel);
    virtual bool removeChannelAt(int32 index);

    // --- Ports, continued ------------------------------------------------------------

    // Null when a device name is given and is not the node's name; else the
    // first input (output) port of that name.
    virtual PPort* findPort(const char* deviceName, const char* portName, bool input);
    // disconnectAll on every input port, then on every output port.
    virtual void disconnectAllPorts();
    // Nothing; the studio calls it before it stores its device list.
    virtual void prepareForStore();
    // Null; the MIDI interface answers "MIDI".
    virtual const char16* getKindText();
    // Append the port with the caller's reference; with registerPort the
    // port is registered. True.
    virtual bool addInputPort(PPort* port, bool registerPort);
    // disconnectAll, unregister when registered, then remove (the list
    // releases the port). True.
    virtual bool removeInputPort(PPort* port);
    virtual bool addOutputPort(PPort* port, bool registerPort);
    virtual bool removeOutputPort(PPort* port);

    // IConnector
    int32 connectPort(Kestrovan::FUnknown* port) override;
    bool isPortConnected(Kestrovan::FUnknown* port) override;

    // Without a type all ports of the list; with one, the ports whose isType
    // accepts it (without regard to case). get answers the index-th of them,
    // null when there are fewer.
    int32 countInputPorts(const char* type) const;
    PPort* getInputPort(int32 index, const char* type) const;
    int32 countOutputPorts(const char* type) const;
    PPort* getOutputPort(int32 index, const char* type) const;
    // The first port of that exact name; no device name is looked at.
    PPort* findInputPort(const char* portName) const;
    PPort* findOutputPort(const char* portName) const;
    // Adds the ports connected to the port at the index, in connection
    // order; false when there is no port at the index.
    bool collectInputConnections(int32 index, Kestrovan::CmContainer* container) const;
    bool collectOutputConnections(int32 index, Kestrovan::CmContainer* container) const;
    // The first channel of that exact node name.
    PDeviceNode* findChannel(const char* channelName);
    // The class, "Device Class" when empty.
    const char* getDeviceClass() const;
    // "Device Class" empties the class.
    void setDeviceClass(const char* text);

    // The default device class.
    static constexpr const char* kDefaultDeviceClass = "Device Class";

protected:
    // The device part of clone: the node part, the device class and clones
    // of the other's ports (owned, unconnected, unregistered).
    void copyDeviceFrom(const PDevice& other);

private:
    // The port of the other direction that connectPort and isPortConnected
    // use: 0 with the port in picked and the other in other, 2 or 4.
    int32 pickPort(Kestrovan::FUnknown* object, PPort*& picked, PPort*& other) const;
    static bool addPort(Kestrovan::CmArray& ports, PPort* port, bool registerPort);
    static bool removePort(Kestrovan::CmArray& ports, PPort* port);
    // disconnectAll, then unregister when registered.
    static void detachPort(PPort* port);
    static void releasePorts(Kestrovan::CmArray& ports);
    static int32 countPorts(const Kestrovan::CmArray& ports, const char* type);
    static PPort* portAt(const Kestrovan::CmArray& ports, int32 index, const char* type);
    static PPort* portNamed(const Kestrovan::CmArray& ports, const char* portName);
    static bool collectConnections(PPort* port, Kestrovan::CmContainer* container);

    // Owned by the device and one of its children; null until the first
    // channel.
    PDeviceNode* channels;
    Kestrovan::FString deviceClass;
    Kestrovan::CmArray inputs;
    Kestrovan::CmArray outputs;
};
