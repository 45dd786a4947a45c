// IDeviceDetector: the interface of the components of the category "Device
// Detection". The studio runs them when the machine's ports change; a
// detector adds the devices it finds (for example through IDeviceList2).
// Besides this interface a detector answers IPluginLifecycle, through which
// the studio initializes it with the host context and terminates it.
#pragma once

#include "base/funknown.h"

// What a detector tells of itself; the studio hands it in with every text
// null.
struct DeviceDetectorInfo {
    const char* category;
    const char* secondText;
    const char* subcategory;
};

class IDeviceDetector : public Kestrovan::FUnknown {
public:
    static constexpr Kestrovan::FUID iid{0xCD115F16, 0xAD8243A5, 0xA355A7CB, 0xAFBD5D0C};

    // Looks for devices.
    virtual int32 detect() = 0;
    // Fills in the info; 0 on success.
    virtual int32 getInfo(DeviceDetectorInfo* info) = 0;

protected:
    ~IDeviceDetector() = default;
};
