// PPresetChoiceValue: the preset choice of a device node, a global preset
// index over the tree of a preset bank. It follows the bank's notices of
// inserted and removed presets and shows the current preset's name. The
// control that shows it and its preset browser arrive with the preset
// choice control, which adds to this file's family.
#pragma once

#include "gui/values/uvalue.h"

class PDeviceNode;
class PPresetBank;

class PPresetChoiceValue : public Kestrovan::UValue {
    FCLASS(PPresetChoiceValue, Kestrovan::UValue)

public:
    // With a node and a bank: the index is current, the value watches the
    // bank and signals change 1. Stepped, kind code 4.
    PPresetChoiceValue(PDeviceNode* node, PPresetBank* bank, int32 index);
    // Stops watching the bank.
    ~PPresetChoiceValue() override;

    int32 getValue() const override { return current; }
    // The bank tree's preset count - 1; 0 without node or bank.
    int32 getMax() const override;
    // Constrained; a different index becomes current and signals change 1.
    void setValue(int32 value) override;
    // The current preset's name; "" without bank or presets, unchanged when
    // no bank holds the index.
    void toString(Kestrovan::String& text) override;
    // Renames the current preset when its bank allows it.
    void fromString(const char16* text) override;
    // The value never wraps.
    void setWrapping(bool) override {}
    // The bank going away (2) is forgotten; its other changes carry the
    // shift of its presets, which the index follows.
    void objectUpdated(Kestrovan::CmObject* changed, int32 message) override;
    // The same node, bank and index, not watching the bank.
    PPresetChoiceValue* clone() const override;

    PPresetBank* getBank() const { return bank; }
    PDeviceNode* getNode() const { return node; }

    using UValue::setValue;

private:
    PPresetChoiceValue(const PPresetChoiceValue& other);

    int32 current;
    PDeviceNode* node;
    PPresetBank* bank;
    bool watching;
};
