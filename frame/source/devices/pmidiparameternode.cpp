/*
 * Builds the node tree of one MIDI port: a port node makes its sixteen channel nodes in its
 * constructor. One integer field of the shared base holds either the port pointer or the channel
 * number, so the derived constructors set it after the base has put 0 there. Questions about the
 * side travel up, from a channel node to its port node and on to the port's input flag; change
 * signals travel down, from the port node to its channel nodes.
 */
#include "devices/pmidiparameternode.h"

#include "containers/translatedstring.h"
#include "devices/pport.h"

using namespace Kestrovan;

// No create function: isInputSide is pure virtual here, so no object of this class alone can
// exist.
MetaClass PMidiParameterNode::metaClass("PMidiParameterNode", nullptr, nullptr,
                                        &PDeviceNode::metaClass);
MetaClass PMidiChannelNode::metaClass("PMidiChannelNode", &PMidiChannelNode::create, nullptr,
                                      &PMidiParameterNode::metaClass);
MetaClass PMidiPortNode::metaClass("PMidiPortNode", &PMidiPortNode::create, nullptr,
                                   &PMidiParameterNode::metaClass);

namespace {

constexpr int32 kChannelCount = 16;

TranslatedString channelWord{u"Channel ", nullptr};

// The 8-bit form of a text, for node names.
String narrowed(const ConstString& text) {
    String copy(text);
    // Called for its effect on the copy, not for its result; the caller's text stays as it is.
    copy.chars8();
    return copy;
}

}  // namespace

// --- PMidiParameterNode ---------------------------------------------------------

PMidiParameterNode::PMidiParameterNode(const char* name, FNode* parent)
    : PDeviceNode(name && *name ? name : "ParamNode", nullptr, parent), target(0) {}

PMidiParameterNode::~PMidiParameterNode() = default;

// --- PMidiChannelNode -----------------------------------------------------------

PMidiChannelNode::PMidiChannelNode(int32 channel, FNode* parent)
    : PMidiParameterNode(narrowed(getChannelName(channel)).chars8(), parent) {
    // The number is stored unchecked: for 16 getChannelName gives the empty text, the base falls
    // back to "ParamNode", and the target is still 16.
    target = channel;
}

PMidiChannelNode::~PMidiChannelNode() = default;

FObject* PMidiChannelNode::create() {
    return new PMidiChannelNode;
}

PMidiChannelNode* PMidiChannelNode::clone() const {
    auto* copy = new PMidiChannelNode(getChannel(), nullptr);
    copy->copyNodeFrom(*this);
    return copy;
}

bool PMidiChannelNode::isInputSide() {
    FNode* up = getParent();
    return up && up->isOfClass(PMidiPortNode::kClassName, true) &&
           static_cast<PMidiPortNode*>(up)->isInputSide();
}

const String& PMidiChannelNode::getChannelName(int32 channel) {
    static const String none;
    // Filled once, so the names keep the translation of the first call; later calls only index the
    // table.
    static const String* const names = [] {
        // Released at exit with the static that holds them.
        static String table[kChannelCount];
        const char16* word = TranslatedString::get(channelWord);
        for (int32 i = 0; i < kChannelCount; i++) {
            String number;
            number.format8("%d", i + 1);
            table[i].assignText16(word);
            table[i].appendString(number);
        }
        return table;
    }();
    return channel >= 0 && channel < kChannelCount ? names[channel] : none;
}

// --- PMidiPortNode --------------------------------------------------------------

PMidiPortNode::PMidiPortNode(PPort* port, FNode* parent)
    : PMidiParameterNode(port ? narrowed(port->getName()).chars8() : nullptr, parent) {
    setPort(port);
    for (int32 channel = 0; channel < kChannelCount; channel++)
        addChild(new PMidiChannelNode(channel, this));
}

PMidiPortNode::~PMidiPortNode() = default;

FObject* PMidiPortNode::create() {
    return new PMidiPortNode;
}

PMidiPortNode* PMidiPortNode::clone() const {
    // The constructor already gives the copy its sixteen channel nodes, so the children here need
    // no copying.
    auto* copy = new PMidiPortNode(getPort(), nullptr);
    copy->copyNodeFrom(*this);
    return copy;
}

bool PMidiPortNode::isInputSide() {
    PPort* port = getPort();
    return port && port->hasFlag(PPort::kInput);
}

void PMidiPortNode::changeDelivered() {
    for (int32 i = 0; i < countChildren(); i++) {
        FNode* child = getChild(i);
        if (child && child->isOfClass(PMidiChannelNode::kClassName, true))
            child->signalChange(1);
    }
    PMidiParameterNode::changeDelivered();
}

PMidiChannelNode* PMidiPortNode::findChannelNode(int32 channel) {
    // Compares the stored channel numbers instead of indexing, so neither the order of the
    // children nor nodes of other kinds among them matter.
    for (int32 i = 0; i < countChildren(); i++) {
        FNode* child = getChild(i);
        if (child && child->isOfClass(PMidiChannelNode::kClassName, true) &&
            static_cast<PMidiChannelNode*>(child)->getChannel() == channel)
            return static_cast<PMidiChannelNode*>(child);
    }
    return nullptr;
}
