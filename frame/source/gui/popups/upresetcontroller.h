// UPresetController: offers a preset list value and its actions by name to
// a GUI template: "preset list" (the value), the on/off values "store
// preset", "remove preset" and "rename preset", and "storeremovemenu" (a
// menu value in tag mode over "Save Preset..." (8888) and "Remove Preset"
// (8889)); it builds the view of a "preset control" node, a preset option
// menu. The action values are made on their first request.
#pragma once

#include "gui/values/fcontroller.h"

namespace Kestrovan {

class UPresetListValue;

class UPresetController : public FController {
    FCLASS(UPresetController, FController)

public:
    // The tags of the store-remove menu.
    static constexpr int32 kSaveTag = 8888, kRemoveTag = 8889;

    // Holds the value (one reference).
    explicit UPresetController(UPresetListValue* value);
    // Releases the list value and every value it made.
    ~UPresetController() override;
    UPresetController(const UPresetController&) = delete;
    UPresetController& operator=(const UPresetController&) = delete;

    UValue* getValue(const char* name) override;
    // An action value that was switched on runs its operation of the list
    // value.
    void objectUpdated(CmObject* changed, int32 message) override;
    // The preset option menu of a node named "preset control"; null for
    // other nodes.
    UView* createView(FTagNode* element) override;

    UPresetListValue* getPresetListValue() const { return value; }

private:
    enum Action { kStore, kRemove, kRename, kStoreRemoveMenu, kActionCount };
    static const char* const kActionNames[kActionCount];

    UValue* makeActionValue(int32 action);

    UPresetListValue* value;
    UValue* actions[kActionCount] = {};
};

}  // namespace Kestrovan
