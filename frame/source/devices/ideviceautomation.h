// IDeviceAutomation: the automation object of a device node, which records
// the node's parameter changes and plays them back. No class of this system
// implements it; the node calls it in the order given here.
#pragma once

#include "base/funknown.h"

class PDeviceNode;

namespace Kestrovan {
class UValue;
}

class IDeviceAutomation : public Kestrovan::FUnknown {
public:
    static constexpr Kestrovan::FUID iid{0x4A7D20C5, 0x6E1B4F8A, 0x9C3F52D1, 0x08B6E27F};

    // Records the value: an edit passes its normalised value, the parameter
    // collector its position.
    virtual int32 writeValue(double positionOrValue, PDeviceNode* node,
                             Kestrovan::UValue* value) = 0;
    // A device-node child is about to go from below the object's node.
    virtual void nodeRemoved(PDeviceNode* node) = 0;
    // A device-node child was added below the object's node.
    virtual void nodeAdded(PDeviceNode* node) = 0;
    virtual void writeEnableChanged(bool on) = 0;
    virtual void readEnableChanged(bool on) = 0;
    virtual bool isDisabled() = 0;
    virtual void setDisabled(bool disabled) = 0;

protected:
    ~IDeviceAutomation() = default;
};
