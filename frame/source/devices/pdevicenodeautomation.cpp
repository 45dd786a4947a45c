// A device node's part in parameter automation: the write and read switches
// over its automation scope, the automation object, the recording of edits
// and playback, and the reactions to the node's own values.
#include "components/fmessage.h"
#include "devices/ideviceautomation.h"
#include "devices/pdevice.h"
#include "devices/ppresetbank.h"
#include "devices/ppresetchoicevalue.h"
#include "gui/core/uapplication.h"
#include "gui/values/uvalue.h"

using namespace Kestrovan;

namespace {

// Change deferred on the device when a switch changed.
constexpr int32 kSwitchChanged = 0x401;

// The node itself when it has the scope flag, else the nearest ancestor that
// has it; null when none has.
PDeviceNode* scopeNodeOf(PDeviceNode* node) {
    for (PDeviceNode* at = node; at; at = PDeviceNode::asDeviceNode(at->getParent())) {
        if (at->hasFlag(PDeviceNode::kAutomationScope))
            return at;
    }
    return nullptr;
}

}  // namespace

// Made on first request; until then the field is null, so the other methods test it before use.
// objectUpdated knows this value by its pointer, not by its tag.
UValue* PDeviceNode::getDisableAutomationValue() {
    if (!disableAutomation) {
        disableAutomation = new UValue;
        disableAutomation->setTarget(this, 0, false);
        if (automation)
            disableAutomation->setValue(automation->isDisabled() ? 1 : 0);
    }
    return disableAutomation;
}

// Does the work of setWriteEnabled and setReadEnabled: sets this node's switch, tells its own
// automation object, then goes down through the children by those same two methods.
bool PDeviceNode::switchScope(bool write, bool on, bool keepScopes) {
    (write ? getWriteEnableValue() : getReadEnableValue())->setValue(on ? 1 : 0);
    if (automation) {
        if (write)
            automation->writeEnableChanged(on);
        else
            automation->readEnableChanged(on);
    }
    for (int32 i = 0; i < countChildren(); i++) {
        PDeviceNode* child = asDeviceNode(getChild(i));
        // With keepScopes, a child that has its own scope flag is left out together with the nodes
        // below it. For A with a plain child B and a scope child C, A and B are switched and C
        // keeps its state; without keepScopes C follows too.
        if (!child || (keepScopes && child->hasFlag(kAutomationScope)))
            continue;
        if (write)
            child->setWriteEnabled(on, keepScopes);
        else
            child->setReadEnabled(on, keepScopes);
    }
    if (PDevice* device = getDevice())
        device->deferChange(kSwitchChanged);
    return true;
}

bool PDeviceNode::setWriteEnabled(bool on, bool keepScopes) {
    return switchScope(true, on, keepScopes);
}

bool PDeviceNode::setReadEnabled(bool on, bool keepScopes) {
    return switchScope(false, on, keepScopes);
}

bool PDeviceNode::isWriteEnabled() {
    return getWriteEnableValue()->getValue() > 0;
}

bool PDeviceNode::isReadEnabled() {
    return getReadEnableValue()->getValue() > 0;
}

void PDeviceNode::setAutomation(IDeviceAutomation* object) {
    // The new object gains its reference before the old one loses its own, so passing the object
    // already held cannot release it in between.
    if (object)
        object->addReference();
    if (automation)
        automation->dropReference();
    automation = object;
    // By now automation is null, so switching off calls nothing on the object just let go. Only
    // switches that are on are turned off, and nested scopes keep theirs.
    if (!object) {
        if (readEnable->getValue() > 0)
            setReadEnabled(false, true);
        if (writeEnable->getValue() > 0)
            setWriteEnabled(false, true);
    } else if (disableAutomation) {
        disableAutomation->setValue(object->isDisabled() ? 1 : 0);
    }
}

bool PDeviceNode::isAutomationDisabled() {
    if (automation)
        return automation->isDisabled();
    return disableAutomation && disableAutomation->getValue() > 0;
}

// A change goes to the automation object only inside an edit bracket; otherwise, or with no
// object, it ends in recordValueChangeLocally, which stores nothing and answers 1.
int32 PDeviceNode::recordValueChange(UValue* value, double normalized) {
    if (value && value->isEditBracketed() && automation)
        return automation->writeValue(normalized, this, value);
    return recordValueChangeLocally(value, normalized);
}

int32 PDeviceNode::recordValueChangeLocally(UValue*, double) {
    return 1;
}

int32 PDeviceNode::setParameterNormalized(int32 tag, double normalized) {
    UValue* value = getParameterValue(tag);
    // A value that is being edited or is disabled is left as it is.
    if (!value || value->isEditing() || !value->isEnabled())
        return 0;
    String before;
    value->toString(before);
    // setNormalized runs with notification off, and the change is signalled by hand only if the
    // displayed text differs. If a value reads "50" both before and after a tiny step, no change
    // is signalled.
    value->enableNotification(false);
    value->setNormalized(static_cast<float>(normalized));
    value->enableNotification(true);
    String after;
    value->toString(after);
    if (before.compareFrom(0, after) != 0 || before.length() != after.length())
        value->signalChange(UValue::kChanged);
    return 0;
}

void PDeviceNode::reactToSwitch(UValue* value, bool write) {
    bool on = value->getValue() != value->getMin();
    bool blocked = automation ? automation->isDisabled()
                              : disableAutomation && disableAutomation->getValue() > 0;
    if (blocked) {
        value->setValue(0);
        return;
    }
    // Sent before the scope is switched, so that an object attached while the message is handled
    // is already there when switchScope calls writeEnableChanged.
    if (write && on && !automation) {
        FMessage message("CreateAutomation");
        message.setObject("DeviceNode", this, FMessage::kBorrow);
        if (UApplication* application = getApplication())
            application->handleMessage(message);
    }
    // The switch counts for the whole scope: starting at the scope node, it reaches nested scopes
    // too, as keepScopes is false. With no scope node, nothing is passed on.
    if (PDeviceNode* scope = scopeNodeOf(this)) {
        if (write)
            scope->setWriteEnabled(on, false);
        else
            scope->setReadEnabled(on, false);
    }
}

void PDeviceNode::objectUpdated(CmObject* changed, int32 message) {
    if (message != UValue::kChanged || !changed || !changed->isOfClass(UValue::kClassName, true))
        return;
    auto* value = static_cast<UValue*>(changed);
    if (value == presetChoice && value->isOfClass(PPresetChoiceValue::kClassName, true)) {
        auto* choice = static_cast<PPresetChoiceValue*>(value);
        int32 local = 0;
        PPresetBank* bank = choice->getBank();
        // The choice holds a global index, so the bank that holds the preset and the index within
        // it are found first. An index with no holder is ignored.
        PPresetBank* holder = bank ? bank->findBankForGlobalIndex(choice->getValue(), &local) : nullptr;
        if (holder)
            holder->recallPreset(local, this);
        return;
    }
    if (value == disableAutomation) {
        if (automation) {
            automation->setDisabled(value->getValue() > 0);
            value->setValue(automation->isDisabled() ? 1 : 0);
        } else {
            value->setValue(0);
        }
        return;
    }
    if (value->getTag() == kWriteEnableTag)
        reactToSwitch(value, true);
    else if (value->getTag() == kReadEnableTag)
        reactToSwitch(value, false);
}

IDeviceAutomation* PDeviceNode::findAutomation() {
    for (PDeviceNode* node = this; node; node = asDeviceNode(node->getParent())) {
        if (node->automation)
            return node->automation;
    }
    return nullptr;
}

bool PDeviceNode::addChild(FNode* child) {
    if (!FNode::addChild(child))
        return false;
    if (PDeviceNode* node = asDeviceNode(child)) {
        if (IDeviceAutomation* object = findAutomation())
            object->nodeAdded(node);
    }
    return true;
}

bool PDeviceNode::removeChild(FNode* child) {
    // The automation object is told before the removal, while the child is still in the tree.
    if (PDeviceNode* node = asDeviceNode(child)) {
        if (IDeviceAutomation* object = findAutomation())
            object->nodeRemoved(node);
    }
    return FNode::removeChild(child);
}
