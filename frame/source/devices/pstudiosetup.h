// The stored content of the studio. PStudioSetup: the list of devices to
// create at start, kept in the defaults (group "Studio", key "DeviceList"),
// one PStudioSetupItem (component category and name) per device.
// PMissingDeviceData: the saved state of a device that was not present when
// the state was read; it waits in the studio for a device of its name.
//
// Attribute form of the setup: the sub-list "Devices" with one tree per item
// ("Category", "Name"). Binary form (read only, for older files): a
// container in the framework's container form (int16 mode, int32 count, the
// object records) whose CmString elements name devices of the class "Device
// Class"; records of other classes are passed over, those of classes this
// program does not know skipped by their size.
#pragma once

#include "containers/cmarray.h"
#include "containers/cmstring.h"
#include "containers/fmemorystream.h"

class PDevice;

namespace Kestrovan {
class FAttributes;
}

class PStudioSetupItem : public Kestrovan::CmObject {
    CMCLASS(PStudioSetupItem, Kestrovan::CmObject)

public:
    static constexpr const char* kCategoryKey = "Category";
    static constexpr const char* kNameKey = "Name";

    PStudioSetupItem() = default;
    PStudioSetupItem(const char* category, const char* name);

    PStudioSetupItem* clone() const override;
    // "Category" and "Name" as texts; true.
    bool saveAttributes(Kestrovan::FAttributes& attributes) override;
    bool loadAttributes(Kestrovan::FAttributes& attributes) override;

    Kestrovan::FString category;
    Kestrovan::FString name;
};

class PStudioSetup : public Kestrovan::CmObject {
    CMCLASS(PStudioSetup, Kestrovan::CmObject)

public:
    static constexpr const char* kDevicesKey = "Devices";
    // Where the studio keeps the setup in the defaults.
    static constexpr const char* kGroup = "Studio";
    static constexpr const char* kKey = "DeviceList";

    PStudioSetup();

    static Kestrovan::FObject* create();
    // A copy of the item list (the items shared).
    PStudioSetup* clone() const override;

    // "Devices": one tree per item, in order; false when an item fails.
    bool saveAttributes(Kestrovan::FAttributes& attributes) override;
    // A new item per tree of "Devices" until the list ends; true.
    bool loadAttributes(Kestrovan::FAttributes& attributes) override;
    // The binary container form (see above); true when the archive reports
    // no error.
    bool load(Kestrovan::FArchive& archive) override;

    // Appends an item for the device: its class (getDeviceClass) and its
    // class name. True.
    bool addDevice(PDevice* device);
    // Appends an item, taking over the caller's reference.
    void addItem(PStudioSetupItem* item);
    int32 countItems() const { return items.getCount(); }
    // Null out of range.
    PStudioSetupItem* getItem(int32 index) const;

private:
    // PStudioSetupItem; owned.
    Kestrovan::CmArray items;
};

class PMissingDeviceData : public Kestrovan::CmObject {
    CMCLASS(PMissingDeviceData, Kestrovan::CmObject)

public:
    // A binary state (a copy of the block) or an attribute tree (a reference
    // added), for the device of that node name.
    PMissingDeviceData(const char* name, const Kestrovan::FMemoryStream* state,
                       Kestrovan::FAttributes* attributes);
    ~PMissingDeviceData() override;

    // The name and the state copied, the tree shared.
    PMissingDeviceData* clone() const override;

    const Kestrovan::FString& getName() const { return name; }
    Kestrovan::FMemoryStream& getState() { return state; }
    Kestrovan::FAttributes* getAttributes() const { return attributes; }

private:
    Kestrovan::FString name;
    Kestrovan::FMemoryStream state;
    Kestrovan::FAttributes* attributes;
};
