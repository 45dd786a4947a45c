/*
 * Holds one number, a preset's global index over a whole bank tree, and finds its name by asking
 * the bank which sub-bank holds it and at which local index. The constructor attaches the value to
 * the bank, whose notices then reach objectUpdated: the index moves along with inserted or removed
 * presets, and the bank is forgotten when it is destroyed. A new index is only signalled to
 * dependents; nothing here recalls the preset.
 */
#include "devices/ppresetchoicevalue.h"

#include "devices/pdevice.h"
#include "devices/ppresetbank.h"

using namespace Kestrovan;

PPresetChoiceValue::PPresetChoiceValue(PDeviceNode* node, PPresetBank* bank, int32 index)
    : UValue(), current(0), node(node), bank(nullptr), watching(false) {
    if (bank && node) {
        current = index;
        this->bank = bank;
        bank->attachDependent(this);
        watching = true;
        signalChange(kChanged);
    }
    setStepped(true);
    setKindCode(kInvertedWheelKind);
}

// The copy is not attached to the bank, so watching starts false and its destructor has nothing to
// detach.
PPresetChoiceValue::PPresetChoiceValue(const PPresetChoiceValue& other)
    : UValue(other), current(other.current), node(other.node), bank(other.bank), watching(false) {}

PPresetChoiceValue::~PPresetChoiceValue() {
    if (bank && watching)
        bank->detachDependent(this);
}

PPresetChoiceValue* PPresetChoiceValue::clone() const {
    return new PPresetChoiceValue(*this);
}

int32 PPresetChoiceValue::getMax() const {
    return node && bank ? bank->totalPresetCount() - 1 : 0;
}

void PPresetChoiceValue::setValue(int32 value) {
    int32 wanted = constrain(value);
    if (wanted == current)
        return;
    current = wanted;
    signalChange(kChanged);
}

void PPresetChoiceValue::toString(String& text) {
    if (!bank || bank->totalPresetCount() <= 0) {
        text.assignText16(u"");
        return;
    }
    int32 local = 0;
    PPresetBank* holder = bank->findBankForGlobalIndex(current, &local);
    if (!holder)
        return;
    const char16* name = holder->getPresetName(local);
    text.assignText16(name ? name : u"");
}

void PPresetChoiceValue::fromString(const char16* text) {
    if (!bank || bank->totalPresetCount() <= 0)
        return;
    int32 local = 0;
    PPresetBank* holder = bank->findBankForGlobalIndex(current, &local);
    if (holder && holder->canRenamePresets() && holder->renamePreset(text, local))
        signalChange(kChanged);
}

void PPresetChoiceValue::objectUpdated(CmObject* changed, int32 message) {
    if (!bank || changed != static_cast<CmObject*>(bank))
        return;
    if (message == kDestroyed) {
        if (watching)
            bank->detachDependent(this);
        watching = false;
        bank = nullptr;
        return;
    }
    int32 position = bank->getShiftPosition();
    int32 delta = bank->getShiftDelta();
    if (delta == 0)
        return;
    if (delta > 0) {
        // Two presets inserted at 5 turn index 5 into 7, while index 4 stays.
        if (current >= position)
            current += delta;
    } else if (current >= position) {
        // With delta -2 at position 5, presets 5 and 6 are gone: index 7 becomes 5, but 5 or 6 has
        // lost its preset and takes the bank's current one for the node.
        if (current >= position - delta)
            current += delta;
        else
            current = node ? bank->getCurrentPreset(node) : 0;
    }
    signalChange(kChanged);
}
