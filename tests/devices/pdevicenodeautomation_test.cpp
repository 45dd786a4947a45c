#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/fmessage.h"
#include "devices/ideviceautomation.h"
#include "devices/pautomationparamcollector.h"
#include "devices/pdevice.h"
#include "gui/core/uapplication.h"
#include "devicenodefixture.h"

using namespace Kestrovan;
using KestrovanTest::ParamNode;

namespace {

// Records the calls it gets, in order.
class RecordingAutomation : public IDeviceAutomation {
public:
    int32 getInterface(const FUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    // Only counts and never deletes, because the object is a local of the test. The count starts
    // at 1, so 2 means that one node holds it.
    int32 addReference() override { return ++references; }
    int32 dropReference() override { return --references; }

    // The position is cut to a whole number for the log, so 0.5 reads "write 0". The answer 7
    // differs from the 1 a node gives without automation, which shows whose result was passed on.
    int32 writeValue(double position, PDeviceNode*, UValue* value) override {
        calls.push_back("write " + std::to_string(static_cast<int>(position)) + " " +
                        std::to_string(value->getValue()));
        return 7;
    }
    void nodeRemoved(PDeviceNode* node) override { calls.push_back("removed " + nameOf(node)); }
    void nodeAdded(PDeviceNode* node) override { calls.push_back("added " + nameOf(node)); }
    void writeEnableChanged(bool on) override { calls.push_back(on ? "write on" : "write off"); }
    void readEnableChanged(bool on) override { calls.push_back(on ? "read on" : "read off"); }
    bool isDisabled() override { return disabled; }
    // With refusesDisable set, a request to disable leaves the state off, so callers have to read
    // the answer back instead of trusting their request.
    void setDisabled(bool on) override { disabled = on && !refusesDisable; }

    // Works on a copy, so narrowing the text to 8-bit characters leaves the node's own name
    // untouched.
    static std::string nameOf(PDeviceNode* node) {
        String name(node->getName());
        name.narrow(0);
        return name.chars8();
    }

    std::vector<std::string> calls;
    int32 references = 1;
    bool disabled = false;
    bool refusesDisable = false;
};

// The application object while a test runs; it counts the messages
// handed to it.
class CountingApplication : public UApplication {
public:
    // Installs itself for its lifetime and clears the pointer when destroyed. Tests declare it
    // first so that it outlasts the nodes that send messages to it.
    CountingApplication() { setApplication(this); }
    ~CountingApplication() override { setApplication(nullptr); }
    int32 handleMessage(FMessage& message) override {
        if (message.isMessage("CreateAutomation")) {
            created++;
            node = message.getObject("DeviceNode");
        }
        return 0;
    }
    int32 created = 0;
    CmObject* node = nullptr;
};

// A device (scope) with a plain node and a nested scope below it.
struct Scopes {
    // Only the device is held; plain and nested are bare pointers that stay valid as long as it
    // does, since addChild gives them to it.
    Scopes() : device(new PDevice("Device")), plain(new ParamNode("Plain")),
               nested(new ParamNode("Nested")) {
        device->setFlags(PDeviceNode::kAutomationScope);
        nested->setFlags(PDeviceNode::kAutomationScope);
        device->addChild(plain);
        device->addChild(nested);
    }
    Held<PDevice> device;
    ParamNode* plain;
    ParamNode* nested;
};

}  // namespace

TEST(PDeviceNodeAutomation, SwitchingWritingOnAsksForAutomationOnceAndSwitchesTheScope) {
    CountingApplication application;
    Scopes scopes;
    // Switched at the plain node, yet it takes effect for the whole scope: the device above and
    // the nested scope below are on as well. The message names the node where the switch was made,
    // not the scope.
    scopes.plain->getWriteEnableValue()->setValueAndPerform(1);
    EXPECT_EQ(application.created, 1);
    EXPECT_EQ(application.node, static_cast<CmObject*>(scopes.plain));
    for (PDeviceNode* node : {static_cast<PDeviceNode*>(scopes.device.get()),
                              static_cast<PDeviceNode*>(scopes.plain),
                              static_cast<PDeviceNode*>(scopes.nested)})
        EXPECT_TRUE(node->isWriteEnabled());
    // Off and on again: one more message.
    scopes.plain->getWriteEnableValue()->setValueAndPerform(0);
    EXPECT_FALSE(scopes.nested->isWriteEnabled());
    scopes.plain->getWriteEnableValue()->setValueAndPerform(1);
    EXPECT_EQ(application.created, 2);
    // Reading sends nothing.
    scopes.plain->getReadEnableValue()->setValueAndPerform(1);
    EXPECT_EQ(application.created, 2);
    EXPECT_TRUE(scopes.device->isReadEnabled());
}

TEST(PDeviceNodeAutomation, ADisabledAutomationSnapsTheSwitchBack) {
    CountingApplication application;
    Scopes scopes;
    scopes.plain->findValue("disableAutomation")->setValue(1);
    EXPECT_TRUE(scopes.plain->isAutomationDisabled());
    // Both switches fall back to 0 within the call, before any message is sent and without
    // touching the scope.
    for (UValue* value :
         {scopes.plain->getWriteEnableValue(), scopes.plain->getReadEnableValue()}) {
        value->setValueAndPerform(1);
        EXPECT_EQ(value->getValue(), 0);
    }
    EXPECT_EQ(application.created, 0);
    EXPECT_FALSE(scopes.device->isWriteEnabled());
}

TEST(PDeviceNodeAutomation, ANodeOutsideAnyScopeOnlyAsks) {
    CountingApplication application;
    Held<ParamNode> top(new ParamNode("Top"));
    auto* child = new ParamNode("Child");
    top->addChild(child);
    child->getWriteEnableValue()->setValueAndPerform(1);
    EXPECT_EQ(application.created, 1);
    // No node here carries the scope flag. The request still goes out, but there is no scope to
    // switch, so the parent stays off.
    EXPECT_FALSE(top->isWriteEnabled());
}

TEST(PDeviceNodeAutomation, RemovingTheAutomationSwitchesTheScopeOffButNotNestedScopes) {
    Scopes scopes;
    // This reaches the nested scope too. That is why finding nested still on after the removal
    // below proves that it was passed over.
    scopes.device->setWriteEnabled(true, false);
    scopes.device->setReadEnabled(true, false);
    RecordingAutomation automation;
    scopes.device->setAutomation(&automation);
    EXPECT_EQ(automation.references, 2);
    scopes.device->setAutomation(nullptr);
    EXPECT_EQ(automation.references, 1);
    EXPECT_FALSE(scopes.device->isReadEnabled());
    EXPECT_FALSE(scopes.plain->isWriteEnabled());
    EXPECT_TRUE(scopes.nested->isWriteEnabled());
    EXPECT_TRUE(scopes.nested->isReadEnabled());

    // With an object, its switches are told of; the disable value follows
    // the object's answer.
    automation.refusesDisable = true;
    scopes.device->setAutomation(&automation);
    scopes.device->setWriteEnabled(true, true);
    EXPECT_EQ(automation.calls, std::vector<std::string>{"write on"});
    UValue* disable = scopes.device->findValue("disableAutomation");
    // The value is set to 1, the object refuses, and the value is put back to 0 to match what the
    // object reports.
    disable->setValueAndPerform(1);
    EXPECT_EQ(disable->getValue(), 0);
    // The automation was declared after scopes and is destroyed first, so the device has to let go
    // of it here.
    scopes.device->setAutomation(nullptr);
}

TEST(PDeviceNodeAutomation, EditsGoToTheAutomationWhileBracketed) {
    Held<ParamNode> node(new ParamNode("Synth"));
    RecordingAutomation automation;
    UValue* first = node->getParameterValue(10);
    // Recording needs both an automation object and a bracketed value. If either is missing the
    // result is 1 and nothing is logged, so of the three calls only the middle one leaves an
    // entry.
    EXPECT_EQ(node->recordValueChange(first, 0.5), 1);
    node->setAutomation(&automation);
    first->setValue(3);
    EXPECT_EQ(node->recordValueChange(first, 0.5), 7);
    first->setEditBracketed(false);
    EXPECT_EQ(node->recordValueChange(first, 0.5), 1);
    EXPECT_EQ(automation.calls, std::vector<std::string>{"write 0 3"});
    node->setAutomation(nullptr);
}

namespace {

class ChangeCounter : public CmObject {
public:
    void objectUpdated(CmObject*, int32 message) override {
        // Other messages from the value are ignored, so the count covers changes alone.
        if (message == UValue::kChanged)
            changes++;
    }
    int32 changes = 0;
};

}  // namespace

TEST(PDeviceNodeAutomation, PlaybackSignalsOnlyWhenTheTextChanges) {
    Held<ParamNode> node(new ParamNode("Synth"));
    Held<ChangeCounter> counter(new ChangeCounter);
    // The count is read straight after each call, so the notification must not be put off until
    // later.
    node->first.setImmediateNotification(true);
    node->first.attachDependent(counter.get());
    EXPECT_EQ(node->setParameterNormalized(10, 1.0), 0);
    // A normalized 1.0 is the top of the value's range, here 127. Setting it again gives the same
    // text, so no second signal follows.
    EXPECT_EQ(node->first.getValue(), 127);
    EXPECT_EQ(counter->changes, 1);
    node->setParameterNormalized(10, 1.0);
    EXPECT_EQ(counter->changes, 1);

    // A value the user drags is left alone.
    node->first.setEditingFlag(true);
    node->setParameterNormalized(10, 0.0);
    EXPECT_EQ(node->first.getValue(), 127);
    // The counter is released before the node, as it was declared later, so the value must forget
    // it first.
    node->first.detachDependent(counter.get());
}

TEST(PDeviceNodeAutomation, ChildrenAddedAndRemovedAreToldToTheNearestAutomation) {
    Scopes scopes;
    RecordingAutomation automation;
    scopes.device->setAutomation(&automation);
    auto* voice = new ParamNode("Voice");
    scopes.plain->addChild(voice);
    // Keeps the node alive past its removal. Two drops follow: one for this reference and one for
    // the reference that removeChild leaves to the caller.
    voice->addReference();
    scopes.plain->removeChild(voice);
    voice->dropReference();
    voice->dropReference();
    EXPECT_EQ(automation.calls, (std::vector<std::string>{"added Voice", "removed Voice"}));
    scopes.device->setAutomation(nullptr);
}

TEST(PAutomationParamCollector, WritesOneJumpPerValueAtThePosition) {
    Scopes scopes;
    RecordingAutomation automation;
    scopes.device->setAutomation(&automation);
    {
        // The nested scope has no automation of its own: its values are
        // left out.
        PAutomationParamCollector collector(scopes.device.get(), 4.0, 0);
        EXPECT_EQ(collector.countStates(), 2);
        scopes.plain->first.setValue(127);
        scopes.nested->first.setValue(127);
    }
    EXPECT_EQ(automation.calls,
              (std::vector<std::string>{"write 4 0", "write 4 127", "write 4 0", "write 4 0"}));
    EXPECT_EQ(scopes.plain->first.getValue(), 127);
    EXPECT_FALSE(scopes.plain->first.isEditing());

    // Too many values: nothing is kept or written.
    automation.calls.clear();
    {
        // The last argument caps the number of values: two are more than 1, so none is kept. The 0
        // used in the other blocks sets no cap.
        PAutomationParamCollector collector(scopes.device.get(), 1.0, 1);
        EXPECT_EQ(collector.countStates(), 0);
    }
    EXPECT_TRUE(automation.calls.empty());

    // A node that lost its automation still ends at its new value.
    {
        PAutomationParamCollector collector(scopes.device.get(), 1.0, 0);
        scopes.plain->second.setValue(40);
        // Taken away while the collector still holds its states, so its destructor finds no object
        // to write to and must leave the value at 40.
        scopes.device->setAutomation(nullptr);
    }
    EXPECT_EQ(scopes.plain->second.getValue(), 40);
    EXPECT_TRUE(automation.calls.empty());
}
