// Ports: the points through which every stream of events travels. A port
// belongs to a device (or another owner), has a direction, a name, an
// optional user name and a number, and hands each event it sends to the ports
// connected to it. Connections are symmetric (when A lists B, B lists A) and
// hold plain pointers: whoever drops the last reference to a port disconnects
// it first.
//
// PPort is abstract; PInput, POutput, PMultiInput and PMultiOutput are its
// concrete kinds. IPort is the face of a port for components that know ports
// only by interface.
//
// Connections are made and broken on the main thread while events pass on
// the threads that send them, so each port guards its connection list with a
// lock of its own, held while an event is handed to the connected ports: a
// port being disconnected waits until the event that passes through it has
// been delivered.
#pragma once

#include "base/flock.h"
#include "containers/cmlinkedlist.h"
#include "containers/cmstring.h"

class PEvent;
class PPort;
class PPortID;

namespace Kestrovan {

class FMessage;
class IStringResult;

class IPort : public FUnknown {
public:
    static constexpr FUID iid{0x9A4314CE, 0x644C4DC6, 0x95615C71, 0xE82A1973};

    virtual bool getIDText(IStringResult* result) = 0;
    virtual bool isType(const char* type) const = 0;
    virtual bool isSubType(const char* subType) const = 0;
    virtual bool isOutput() const = 0;
    virtual const char16* getNameText() = 0;
    virtual const char* getDeviceNameText() = 0;
    virtual const char16* getDisplayNameText() = 0;
    virtual bool setUserNameText(const char16* text) = 0;
    virtual bool isVisible() const = 0;
    virtual void setVisible(bool state) = 0;
    virtual bool isConnected() const = 0;

protected:
    ~IPort() = default;
};

}  // namespace Kestrovan

class PPort : public Kestrovan::CmObject, public Kestrovan::IPort {
    CMCLASS(PPort, Kestrovan::CmObject)

public:
    // Port flags.
    enum Flags : uint32 {
        kInput = 0x01,       // receives events
        kMultiple = 0x02,    // accepts several connections
        kRegistered = 0x04,  // set and cleared by the port registry only
        kHidden = 0x08,      // not shown
        kExclusive = 0x10,   // an exclusive connection (no port of this system)
        kDisabled = 0x20,    // disabled
        kSystem = 0x40       // a socket onto a MIDI endpoint of the machine
    };

    // The answers of receiveEvent.
    enum ReceiveResult : int32 {
        kNotTaken = 0,
        kTaken = 1,        // later ports still get the event
        kTakenAndStop = 2  // no later port gets the event
    };

    // Codes of the notifications to the port registry.
    enum Change : int32 {
        kUserNameChanged = 101,
        kVisibilityChanged = 102,
        kConnectionsChanged = 103
    };

    // No owner, empty names, number -1, no connections, flags 0.
    PPort();
    // The owner is not reference counted.
    PPort(Kestrovan::CmObject* device, const char16* name);
    PPort(Kestrovan::CmObject* device, const char* name);
    // Destroys the names and the list; the owner disconnects the port first.
    ~PPort() override;

    // FUnknown for both faces: the object's own count; IPort is answered
    // besides what FObject answers.
    int32 getInterface(const Kestrovan::FUID& id, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    // Ports are abstract; the concrete kinds copy owner, flags, names and
    // number. A clone has no connections.
    PPort* clone() const override = 0;

    // The binary form: the name, int32 0, int32 n, n records of two empty
    // strings. Connections are not restored. Both answer whether the whole
    // form was written or read and the archive reports no error.
    bool save(Kestrovan::FArchive& archive) override;
    bool load(Kestrovan::FArchive& archive) override;
    // Write and read nothing; true.
    bool saveAttributes(Kestrovan::FAttributes& attributes) override;
    bool loadAttributes(Kestrovan::FAttributes& attributes) override;

    // --- Kind and names --------------------------------------------------------

    // True when kInput is clear.
    bool isOutput() const override;
    // Null; MIDI ports answer "midi".
    virtual const char* getType() const;
    // getType compared without regard to case; false when either is null.
    bool isType(const char* type) const override;
    // Null; subclasses answer theirs ("system", "alias", "proxy").
    virtual const char* getSubType() const;
    bool isSubType(const char* subType) const override;
    // The ID from the device name, the name and the direction; false when
    // the device name or the name is empty.
    virtual bool getPortID(PPortID& id) const;
    // False; sockets derive a 16-byte ID from their endpoint.
    virtual bool getUID(Kestrovan::FUID& uid) const;
    // The owner's node name when the owner is a node; true when it is not
    // empty.
    virtual bool getDeviceName(Kestrovan::String& name) const;
    // Replaces the name; nothing is notified.
    virtual void setName(const char16* text);
    virtual const Kestrovan::String& getName() const;
    // The name; system sockets answer their endpoint's display name.
    virtual const Kestrovan::String& getSystemName() const;
    virtual const Kestrovan::String& getUserName() const;
    // When the text differs from the user name: replaces it and notifies the
    // registry (kUserNameChanged).
    virtual void setUserName(const char16* text);
    // The user name when not empty, else getSystemName.
    virtual void getDisplayName(Kestrovan::String& name) const;
    bool isVisible() const override;
    // When the state differs: sets or clears kHidden, then notifies the
    // registry (kVisibilityChanged).
    void setVisible(bool state) override;
    // False; a port that knows its position among its device's ports
    // answers it.
    virtual bool getPortIndex(int32& index) const;

    // --- State -------------------------------------------------------------------

    // True; sockets open and close their endpoint.
    virtual bool open();
    virtual bool close();
    // Sets or clears kDisabled, then tells every connected port
    // (connectionEnabledChanged) whether or not the flag changed.
    virtual void setEnabled(bool state);
    // Nothing.
    virtual void connectionEnabledChanged(PPort* port);

    // --- Connections ---------------------------------------------------------------

    // Both sides; false for null, a port already connected, or when the
    // other refuses (this side's new entry is taken back). A port without
    // kMultiple drops its old connections, on both sides, first.
    virtual bool connect(PPort* other);
    // Both sides; false for null or a port not connected.
    virtual bool disconnect(PPort* other);
    // Every connection on both sides; true.
    virtual bool disconnectAll();
    virtual int32 getConnectionCount() const;
    // Null out of range.
    virtual PPort* getConnection(int32 index) const;
    // flushEvents (owner) on every connected port, in order.
    virtual void flushConnections(Kestrovan::FUnknown* owner);
    // Crosses the owner device from the side the flush arrived on to the
    // other side and flushes the connections there; nothing for a system
    // port or an owner that is no device. A cycle of devices is flushed
    // once.
    virtual void flushEvents(Kestrovan::FUnknown* owner);
    // handleMessage on every connected port, in order.
    virtual void sendMessageToConnections(Kestrovan::FMessage& message);
    // receiveEvent on every connected port, in order, until one answers
    // kTakenAndStop. The event is neither kept nor released.
    virtual void sendEvent(PEvent* event);
    // kNotTaken.
    virtual int32 receiveEvent(PEvent* event);

    // --- Settings -------------------------------------------------------------------

    // "UserName" when set and unlike the name; "Hidden" 1 when hidden. True.
    virtual bool saveSettings(Kestrovan::FAttributes& attributes);
    // "UserName" (empty when missing) and "Hidden" (> 0 hides); nothing is
    // notified. True.
    virtual bool loadSettings(Kestrovan::FAttributes& attributes);

    // One side of a connection. addConnection: false for null or a port
    // listed already; without kMultiple, disconnectAll first; appends, defers
    // change 1 and notifies the registry (kConnectionsChanged).
    // removeConnection: false when not listed; else removes, defers change 1
    // and notifies the registry.
    virtual bool addConnection(PPort* other);
    virtual bool removeConnection(PPort* other);

    // --- The interface's texts ---------------------------------------------------------

    // The ID's 8-bit text to the result; false for a null result or without
    // an ID.
    bool getIDText(Kestrovan::IStringResult* result) override;
    // The owner's node name as 8-bit text, null without a node owner.
    const char* getDeviceNameText() override;
    // getSystemName as 16-bit text.
    const char16* getNameText() override;
    // The user name when not empty, else getSystemName, as 16-bit text.
    const char16* getDisplayNameText() override;
    // setUserName; true.
    bool setUserNameText(const char16* text) override;
    bool isConnected() const override;

    // --- Plain operations --------------------------------------------------------------

    // Gives the port the next number of the process when it has none (the
    // first port numbered gets 1).
    void assignIndex();
    int32 getIndex() const { return index; }
    // Moves every connection of from to this port.
    void takeOverConnections(PPort* from);
    // The first connected port with kRegistered, null when none; the static
    // form answers null for a null port.
    PPort* getFirstRegisteredConnection() const;
    static PPort* getFirstRegisteredConnection(const PPort* port);
    bool isConnectedTo(const PPort* other) const;
    // True when the first connected port carries kExclusive.
    bool hasExclusiveFirstConnection() const;
    // True when a connected port is enabled.
    bool hasEnabledConnection() const;

    uint32 getFlags() const { return flags; }
    bool hasFlag(uint32 flag) const { return (flags & flag) != 0; }
    // For the registry and the constructors of the kinds.
    void setFlag(uint32 flag, bool state);
    Kestrovan::CmObject* getDevice() const { return device; }
    // The owner, not reference counted.
    void setDevice(Kestrovan::CmObject* owner) { device = owner; }

protected:
    // Copies owner, flags, names and number; no connections.
    PPort(const PPort& other);

    // Tells the registry, when there is one, of a change of this port.
    void notifyRegistry(int32 code);
    // The connected ports at this moment.
    void collectConnections(Kestrovan::CmLinkedList& list) const;

    Kestrovan::CmObject* device;
    Kestrovan::CmLinkedList connections;
    uint32 flags;
    Kestrovan::FString name;
    Kestrovan::FString userName;
    int32 index;

private:
    // Guards the connection list.
    mutable Kestrovan::FLock connectionLock;
    // Texts handed out through the interface.
    Kestrovan::FString textCache;
    Kestrovan::FString deviceNameCache;
    // Set while a flush crosses this port, so that a cycle ends.
    bool flushing;
};

class PInput : public PPort {
    CMCLASS(PInput, PPort)

public:
    // kInput set.
    PInput();
    PInput(Kestrovan::CmObject* device, const char16* name);
    PInput(Kestrovan::CmObject* device, const char* name);
    ~PInput() override;

    PInput* clone() const override;
    static Kestrovan::FObject* create();

protected:
    PInput(const PInput& other);
};

class POutput : public PPort {
    CMCLASS(POutput, PPort)

public:
    POutput();
    POutput(Kestrovan::CmObject* device, const char16* name);
    POutput(Kestrovan::CmObject* device, const char* name);
    ~POutput() override;

    POutput* clone() const override;
    static Kestrovan::FObject* create();

protected:
    POutput(const POutput& other);
};

class PMultiInput : public PInput {
    CMCLASS(PMultiInput, PInput)

public:
    // kInput and kMultiple set.
    PMultiInput();
    PMultiInput(Kestrovan::CmObject* device, const char16* name);
    PMultiInput(Kestrovan::CmObject* device, const char* name);
    ~PMultiInput() override;

    PMultiInput* clone() const override;
    static Kestrovan::FObject* create();

protected:
    PMultiInput(const PMultiInput& other);
};

class PMultiOutput : public POutput {
    CMCLASS(PMultiOutput, POutput)

public:
    // kMultiple set.
    PMultiOutput();
    PMultiOutput(Kestrovan::CmObject* device, const char16* name);
    PMultiOutput(Kestrovan::CmObject* device, const char* name);
    ~PMultiOutput() override;

    PMultiOutput* clone() const override;
    static Kestrovan::FObject* create();

protected:
    PMultiOutput(const PMultiOutput& other);
};
