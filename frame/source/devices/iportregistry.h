// The port registry's faces for components that know it only by interface,
// and the listener interface through which it announces changes of ports.
#pragma once

#include "base/funknown.h"

namespace Kestrovan {
class IPort;
class IStringResult;
}  // namespace Kestrovan

// Told of every change the registry announces: the port's IPort face (null
// for a change of the registry itself) and the code (100 port list, 101 user
// name, 102 visibility, 103 connections).
class IPortRegistryNotification {
public:
    virtual void portChanged(Kestrovan::IPort* port, int32 code) = 0;

protected:
    ~IPortRegistryNotification() = default;
};

class IPortRegistry : public Kestrovan::FUnknown {
public:
    static constexpr Kestrovan::FUID iid{0xB6C29A8E, 0x5476493E, 0xA8E99F1C, 0xB51AB756};

    virtual int32 getPortCount() = 0;
    // No reference added; null out of range.
    virtual Kestrovan::IPort* getPortInterface(int32 index) = 0;
    virtual Kestrovan::IPort* findPortByIDText(const char* idText) = 0;
    // 2 for null or a foreign object; otherwise disconnects the port, then 1
    // when it was not registered, 0 when it has been unregistered.
    virtual int32 unregisterPortInterface(Kestrovan::FUnknown* port) = 0;
    // 2 for a null receiver; else the ID (empty when a name is missing) to
    // the receiver and 0.
    virtual int32 makePortID(Kestrovan::IStringResult* result, const char* deviceName,
                             const char* portName, int32 letterFlag) = 0;

protected:
    ~IPortRegistry() = default;
};

class IPortRegistry2 : public IPortRegistry {
public:
    static constexpr Kestrovan::FUID iid{0x1F3053C4, 0xD6B54559, 0xA92DF18A, 0x4B3F2F92};

    // Appended; duplicates are not checked.
    virtual void addNotification(IPortRegistryNotification* listener) = 0;
    // The first entry equal to the pointer.
    virtual void removeNotification(IPortRegistryNotification* listener) = 0;

protected:
    ~IPortRegistry2() = default;
};
