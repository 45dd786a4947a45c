/*
 * Records a jump for values that change while the object lives, by comparing them at its
 * construction and destruction. The constructor walks the tree breadth first and keeps a state for
 * each automatable value whose node finds a holder. The destructor rewinds the values silently,
 * then writes the old and the new one through the holder's automation. The change must therefore
 * happen between the two, with the nodes still alive at the end.
 */
#include "devices/pautomationparamcollector.h"

#include "containers/cmarray.h"
#include "devices/ideviceautomation.h"
#include "devices/pdevice.h"
#include "gui/values/uvalue.h"

using namespace Kestrovan;

PDeviceNode* PAutomationParamCollector::findHolder(PDeviceNode* node) {
    if (!node || node->getAutomation())
        return node;
    for (PDeviceNode* up = PDeviceNode::asDeviceNode(node->getParent()); up;
         up = PDeviceNode::asDeviceNode(up->getParent())) {
        // Automation is tested before the scope flag, so a scope node with its own automation
        // object still serves the nodes below it.
        if (up->getAutomation())
            return up;
        if (up->hasFlag(PDeviceNode::kAutomationScope))
            return nullptr;
    }
    return nullptr;
}

PAutomationParamCollector::PAutomationParamCollector(PDeviceNode* root, double position,
                                                     int32 maxStates)
    : position(position), states(0, 10) {
    CmArray queue(0, 10);
    if (root)
        queue.add(root);
    while (queue.getCount() > 0) {
        auto* node = static_cast<PDeviceNode*>(queue.at(0));
        queue.removeAt(0);
        if (PDeviceNode* holder = findHolder(node)) {
            for (int32 i = 0; i < node->countParameters(); i++) {
                int32 tag = -1;
                UValue* value =
                    node->isParameterAutomatableAt(i, &tag) ? node->getParameterValue(tag) : nullptr;
                if (!value)
                    continue;
                states.add(State{holder, value, value->getNormalized(), 0.0f});
                // Going over the limit drops everything instead of keeping a part: with maxStates
                // 2 the third value empties the list and ends the walk.
                if (maxStates > 0 && states.getCount() > maxStates) {
                    states.removeAll();
                    return;
                }
            }
        }
        for (int32 i = 0; i < node->countChildren(); i++) {
            PDeviceNode* child = PDeviceNode::asDeviceNode(node->getChild(i));
            // Subtrees with a scope of their own are left out; the root is taken even if it is
            // one.
            if (child && !child->hasFlag(PDeviceNode::kAutomationScope))
                queue.add(child);
        }
    }
}

PAutomationParamCollector::~PAutomationParamCollector() {
    for (int32 i = 0; i < states.getCount(); i++) {
        State* state = states.at(i);
        state->after = state->value->getNormalized();
        // Notification stays off until the second loop is done with the value, so the rewinding is
        // not announced.
        state->value->enableNotification(false);
        state->value->setNormalized(state->before);
    }
    for (int32 i = 0; i < states.getCount(); i++) {
        State* state = states.at(i);
        UValue* value = state->value;
        IDeviceAutomation* automation = state->node->getAutomation();
        if (automation) {
            value->setEditingFlag(true);
            // Both points share one position: a value going from 0.2 to 0.7 is written as 0.2 here
            // and as 0.7 below, which makes a step.
            automation->writeValue(position, state->node, value);
        }
        // The value ends at its new state even when its node lost its
        // automation meanwhile.
        value->setNormalized(state->after);
        if (automation) {
            automation->writeValue(position, state->node, value);
            value->setEditingFlag(false);
        }
        value->enableNotification(true);
    }
    states.removeAll();
}
