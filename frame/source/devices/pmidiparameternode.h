// The nodes a MIDI interface hangs under itself: one PMidiPortNode per
// socket, each with the sixteen PMidiChannelNodes of the MIDI channels.
// PMidiParameterNode is their base; its target is the node's port (port
// nodes) or channel number 0-15 (channel nodes).
#pragma once

#include "devices/pdevice.h"

class PMidiParameterNode : public PDeviceNode {
    CMCLASS(PMidiParameterNode, PDeviceNode)

public:
    // The node name is the given text, "ParamNode" when it is null or empty.
    PMidiParameterNode(const char* name, Kestrovan::FNode* parent);
    ~PMidiParameterNode() override;

    // Whether the node stands for the device's input side.
    virtual bool isInputSide() = 0;

protected:
    // The port of a port node (not owned), the channel of a channel node.
    intptr_t target;
};

class PMidiChannelNode : public PMidiParameterNode {
    CMCLASS(PMidiChannelNode, PMidiParameterNode)

public:
    // Named after the channel (getChannelName); channel 0 without arguments.
    explicit PMidiChannelNode(int32 channel = 0, Kestrovan::FNode* parent = nullptr);
    ~PMidiChannelNode() override;

    static Kestrovan::FObject* create();
    // The same name, parent link and channel; no children.
    PMidiChannelNode* clone() const override;

    // The parent's answer when that is a port node, else false.
    bool isInputSide() override;

    int32 getChannel() const { return static_cast<int32>(target); }

    // "Channel 1" to "Channel 16" (the word translated) for the channels 0 to
    // 15; the empty text for any other number. The table is made on first use.
    static const Kestrovan::String& getChannelName(int32 channel);
};

class PPort;

class PMidiPortNode : public PMidiParameterNode {
    CMCLASS(PMidiPortNode, PMidiParameterNode)

public:
    // Named after the port; the sixteen channel nodes as children.
    explicit PMidiPortNode(PPort* port = nullptr, Kestrovan::FNode* parent = nullptr);
    ~PMidiPortNode() override;

    static Kestrovan::FObject* create();
    // The same name, parent link and port, with channel nodes of its own.
    PMidiPortNode* clone() const override;

    // The port's input flag; false without a port.
    bool isInputSide() override;
    // Signals change 1 to every channel node among the children first.
    void changeDelivered() override;

    PPort* getPort() const { return reinterpret_cast<PPort*>(target); }
    // The node's port; the interface forgets it before its ports go.
    void setPort(PPort* port) { target = reinterpret_cast<intptr_t>(port); }
    // The child channel node of that channel, or null.
    PMidiChannelNode* findChannelNode(int32 channel);
};
