// PStudio: the one container of all devices of the process, reached through
// one global pointer. It holds the devices as the children of the root node
// of its device tree.
//
// Of the studio, the registry needs today the global pointer and the lookup
// of devices by position and by path, the loader's start-up adds its device,
// and the MIDI device keeps its chosen ports in the device settings; the
// studio completes the class in place.
#pragma once

#include "containers/cmobject.h"

class PDevice;
class PDeviceNode;
class PDeviceTree;

class PStudio : public Kestrovan::CmObject {
    CMCLASS(PStudio, Kestrovan::CmObject)

public:
    // Makes the device tree; becomes the studio of the process.
    PStudio();
    // Leaves the process without a studio; releases the device tree.
    ~PStudio() override;

    PStudio(const PStudio&) = delete;
    PStudio& operator=(const PStudio&) = delete;

    // The studio of the process; null while none exists.
    static PStudio* getStudio();

    PDeviceTree* getDeviceTree() const { return deviceTree; }
    // The number of devices: the root's children.
    int32 countDevices() const;
    // The root's child at the index; null out of range.
    PDeviceNode* getDeviceAt(int32 index) const;
    // The node the path ("\\"-separated names) names below the root, when it
    // is a device node; null for a null path.
    PDeviceNode* findNodeByPath(const char* path) const;

    // ORs the flags into the device's node flags and appends it below the
    // root; the caller's reference passes to the studio. False for a null
    // device or one already in the studio. (The studio adds the unique
    // display name and the connection of a started studio.)
    bool addDevice(PDevice* device, uint32 flags);
    // The object stored under the key in the defaults group (version 0), no
    // reference added; null when there is none.
    static Kestrovan::CmObject* getDeviceSetting(const char* group, const char* key);
    // Stores the object under the key in the group (version 0), taking over
    // the caller's reference; true.
    static bool setDeviceSetting(const char* group, const char* key, Kestrovan::CmObject* value);

private:
    PDeviceTree* deviceTree;
};
