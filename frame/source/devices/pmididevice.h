// PMidiDevice: a device that talks MIDI through its first input port and its
// first output port, and remembers in its defaults group ("InputDevice",
// "InputPort", "OutputDevice", "OutputPort") which machine MIDI input and
// output those ports are connected to. It makes no ports itself: its
// subclasses add one PMidiInput and one PMidiOutput.
// Its setup view (kind 100) is a PMidiSetupView.
#pragma once

#include "devices/pdevice.h"

class PMidiDevice : public PDevice {
    CMCLASS(PMidiDevice, PDevice)

public:
    // The stored keys and the text of a choice of no port.
    static constexpr const char* kInputDeviceKey = "InputDevice";
    static constexpr const char* kInputPortKey = "InputPort";
    static constexpr const char* kOutputDeviceKey = "OutputDevice";
    static constexpr const char* kOutputPortKey = "OutputPort";
    static constexpr const char* kNotConnected = "Not Connected";
    // The view kind of the port setup view.
    static constexpr int32 kSetupViewKind = 100;

    explicit PMidiDevice(const char* name = nullptr, Kestrovan::FNode* parent = nullptr);
    ~PMidiDevice() override;

    // "MIDI Device", no parent, no ports.
    static Kestrovan::FObject* create();
    // A MIDI device made as a device's clone is.
    PMidiDevice* clone() const override;

    // PDevice's connect, then the first input and output port each connected
    // to its stored machine port, alone, when that port is registered; a
    // port whose stored port is not found keeps its connections. True.
    bool connectPorts() override;
    // PDevice's disconnect, then disconnectAll on the first input and output
    // port; true.
    bool disconnectPorts() override;
    // Kind 100: a new PMidiSetupView for the device; null for every other
    // kind.
    Kestrovan::UView* createSetupView(int32 kind) override;

    // disconnectAll on the first input (output) port, then connect it with
    // the port; true. Only on a device that has such a port.
    bool connectInputTo(PPort* port);
    bool connectOutputTo(PPort* port);

    // The registered machine port stored for the input (input true) or the
    // output; null when a setting is missing or no registered port has its ID.
    PPort* findStoredPort(bool input);
};
