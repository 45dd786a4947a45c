// What a caller may hand to PDeviceNode::saveSnapshot to choose the values a
// snapshot holds: ISnapshotFilter leaves nodes out or names the tags (and
// values) to store; ParameterTagState is one such tag. Nothing of this
// system implements the filter.
#pragma once

#include "containers/cmobject.h"

class PDeviceNode;

namespace Kestrovan {
class CmLinkedList;
}

class ParameterTagState : public Kestrovan::CmObject {
    FCLASS(ParameterTagState, Kestrovan::CmObject)

public:
    ParameterTagState(int32 tag = 0, float value = 0.0f, int32 hasValue = 0)
        : tag(tag), value(value), hasValue(hasValue) {}
    ParameterTagState* clone() const override { return new ParameterTagState(tag, value, hasValue); }

    int32 tag;
    float value;
    // Non-zero when value is to be stored instead of the parameter's own.
    int32 hasValue;
};

class ISnapshotFilter {
public:
    // False when the node's own parameters are not stored.
    virtual bool includeNode(PDeviceNode* node) = 0;
    // Appends ParameterTagState objects for the node to the list.
    virtual void collectTagStates(PDeviceNode* node, Kestrovan::CmLinkedList* list) = 0;
    // How many collectTagStates would append.
    virtual int32 countTagStates(PDeviceNode* node) = 0;

protected:
    ~ISnapshotFilter() = default;
};
