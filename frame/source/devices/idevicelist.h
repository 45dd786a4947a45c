// IDeviceList and IDeviceList2: the studio's list of devices as outside code
// (components, plug-ins) reaches it. Devices are handed out through their
// IDevice2 face without a reference added: the studio holds them.
#pragma once

#include "devices/pdevice.h"

class IDeviceList : public Kestrovan::FUnknown {
public:
    static constexpr Kestrovan::FUID iid{0x7F60CB8A, 0xB7784BB5, 0x9465FBB7, 0xF9CCC827};

    // The number of devices.
    virtual int32 countDevices() = 0;
    // The device at the index; null out of range.
    virtual IDevice2* getDevice(int32 index) = 0;
    // The devices whose class name is exactly the text.
    virtual int32 countDevicesOfClass(const char* className) = 0;
    // The index-th of them (from 0, in list order); null when there are fewer.
    virtual IDevice2* getDeviceOfClass(const char* className, int32 index) = 0;

protected:
    ~IDeviceList() = default;
};

class IDeviceList2 : public IDeviceList {
public:
    static constexpr Kestrovan::FUID iid{0xA2370BD2, 0xDF0D4030, 0x90A65AA5, 0x7A3F3172};

    // Creates the component of the class ID and adds it as a numbered device;
    // the new device or null.
    virtual IDevice2* createDeviceByClassID(const Kestrovan::FUID& classID, int32 number,
                                            int32 flag) = 0;
    // The same with the component of that category and name.
    virtual IDevice2* createDeviceByName(const char* category, const char* name, int32 number,
                                         int32 flag) = 0;
    // 0 removed, 1 the removal refused, 2 not a removable device (nothing
    // shown).
    virtual int32 removeDevice(IDevice* device) = 0;

protected:
    ~IDeviceList2() = default;
};
