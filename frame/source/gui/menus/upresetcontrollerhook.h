// UPresetControllerHook: offers the preset actions of a preset list value as
// action entries after its presets: 0 "Save Preset...", 1 "Remove Preset",
// 2 "Rename Preset".
#pragma once

#include "containers/cmobject.h"
#include "gui/menus/upresetlistvalue.h"

namespace Kestrovan {

class UPresetControllerHook : public CmObject, public IPresetValueHook {
    CMCLASS(UPresetControllerHook, CmObject)

public:
    // The value is not held.
    explicit UPresetControllerHook(UPresetListValue* value = nullptr) : value(value) {}

    // FUnknown: IPresetValueHook besides CmObject's answers.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }
    UPresetControllerHook* clone() const override { return new UPresetControllerHook(value); }
    static FObject* create();

    // IPresetValueHook
    int32 getActionCount() override { return 3; }
    const char16* getActionTitle(int32 index) override;
    // The matching operation of the value; 1, or 0 without a value.
    int32 performAction(int32 index, CmObject* owner, IPresetStorage* storage) override;

    UPresetListValue* getPresetListValue() const { return value; }

private:
    UPresetListValue* value;
};

}  // namespace Kestrovan
