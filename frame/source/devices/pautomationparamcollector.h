// PAutomationParamCollector: brackets a change of many values of a device
// subtree (applying a preset, say). Made before the change, it notes the
// automatable values below the root whose node has an automation object;
// destroyed after it, it writes each value's jump from the old to the new
// value into that automation at one position. It keeps no references: the
// nodes and values must outlive it.
#pragma once

#include "base/tarray.h"

class PDeviceNode;

namespace Kestrovan {
class UValue;
}

class PAutomationParamCollector {
public:
    struct State {
        // The node that holds the automation object.
        PDeviceNode* node;
        Kestrovan::UValue* value;
        // Normalised values when collected and when the collector ends.
        float before;
        float after;

        bool operator==(const State& other) const { return value == other.value; }
    };

    // maxStates 0 or below: no limit; more states than the limit keep none.
    PAutomationParamCollector(PDeviceNode* root, double position, int32 maxStates);
    ~PAutomationParamCollector();

    PAutomationParamCollector(const PAutomationParamCollector&) = delete;
    PAutomationParamCollector& operator=(const PAutomationParamCollector&) = delete;

    int32 countStates() const { return states.getCount(); }

    // The node whose automation object records the node's values: the node
    // itself or, climbing through device nodes, the nearest ancestor with
    // one, not past a node of its own automation scope; null when none.
    static PDeviceNode* findHolder(PDeviceNode* node);

private:
    double position;
    Kestrovan::TArray<State> states;
};
