// PMidiSetupView: the view in which the user chooses the machine MIDI input
// and output a MIDI device's ports are to be connected to, in two option
// menus ("MIDI Input", tag 1000; "MIDI Output", tag 1001). A choice connects
// one of the view's own selection ports (named "Fake", never registered);
// "Apply" stores both choices in the device's group and reconnects the
// device. PMidiCustomSetupView lays the menus out with the caller's style,
// width, titles and tooltips.
//
// A setup view is not copied: a copy would share the selection ports and
// values, and the two would release them twice.
#pragma once

#include "gui/views/uview.h"

class PMidiDevice;
class PPort;
class PMidiInput;
class PMidiOutput;
class PPortValue;

class PMidiSetupView : public Kestrovan::UView {
    CMCLASS(PMidiSetupView, Kestrovan::UView)

public:
    enum Tag : int32 { kInputTag = 1000, kOutputTag = 1001 };
    static constexpr int32 kMenuStyle = 0x10001;
    static constexpr int32 kDisplayWidth = 276;

    // The device is not referenced (null: a view without menus).
    explicit PMidiSetupView(PMidiDevice* device);
    ~PMidiSetupView() override;
    PMidiSetupView(const PMidiSetupView&) = delete;
    PMidiSetupView& operator=(const PMidiSetupView&) = delete;
    // Refused (null).
    Kestrovan::CmObject* clone() const override { return nullptr; }
    static Kestrovan::FObject* create();

    // A menu value (tag 1000 or 1001) connects its selection port with the
    // chosen port alone and the view signals change 1 (and its parent).
    void objectUpdated(Kestrovan::CmObject* changed, int32 message) override;
    // "Apply": applyPortSettings; 0 for anything else.
    int32 handleMessage(Kestrovan::FMessage& message) override;
    // The view and its two menu values: a disabled view shows its menus
    // disabled, and they neither open nor step.
    void setEnabled(bool enable) override;
    // Stores "InputDevice", "InputPort", "OutputDevice", "OutputPort" ("Not
    // Connected" for no choice) and reconnects the device; false without a
    // device.
    bool applyPortSettings();

    PMidiDevice* getDevice() const { return device; }
    PPortValue* getInputValue() const { return inputValue; }
    PPortValue* getOutputValue() const { return outputValue; }

private:
    void addMenuRow(Kestrovan::URect& row, PPort* devicePort, PPort* selection, PPort* stored,
                    int16 direction, PPortValue*& value, const char16* title, int32 tag);

    PMidiDevice* device;
    PMidiOutput* outputSelection;
    PMidiInput* inputSelection;
    PPortValue* outputValue = nullptr;
    PPortValue* inputValue = nullptr;
};

class PMidiCustomSetupView : public PMidiSetupView {
public:
    // Two texts per option menu, in child order: its title, its tooltip.
    PMidiCustomSetupView(PMidiDevice* device, const char16* const* texts, int32 textCount,
                         int32 style, int32 displayWidth);
};
