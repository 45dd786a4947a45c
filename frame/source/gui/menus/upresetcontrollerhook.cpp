/*
 * Offers save, remove and rename as entries behind the presets and turns a chosen entry back into
 * a call on the preset list value. The title table and the cases of performAction() share one
 * numbering, so a new action needs both, and a higher getActionCount().
 */
#include "gui/menus/upresetcontrollerhook.h"

#include "containers/translatedstring.h"

namespace Kestrovan {

MetaClass UPresetControllerHook::metaClass("UPresetControllerHook", &UPresetControllerHook::create,
                                           nullptr, &CmObject::metaClass);

namespace {
TranslatedString actionTitles[3] = {
    {u"Save Preset...", nullptr}, {u"Remove Preset", nullptr}, {u"Rename Preset", nullptr}};
}  // namespace

FObject* UPresetControllerHook::create() {
    return new UPresetControllerHook;
}

int32 UPresetControllerHook::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<IPresetValueHook>(this, iid, obj))
        return kResultOk;
    return CmObject::getInterface(iid, obj);
}

const char16* UPresetControllerHook::getActionTitle(int32 index) {
    if (index < 0 || index >= getActionCount())
        return nullptr;
    return TranslatedString::get(actionTitles[index]);
}

int32 UPresetControllerHook::performAction(int32 index, CmObject*, IPresetStorage*) {
    // A hook made by create() has no value, so its actions do nothing.
    if (!value)
        return 0;
    switch (index) {
        case 0:
            value->storePreset(nullptr);
            break;
        case 1:
            value->removeCurrentPreset();
            break;
        case 2:
            value->renameCurrentPreset();
            break;
        default:
            break;
    }
    // The operation's own result is dropped: a cancelled save answers 1 too.
    return 1;
}

}  // namespace Kestrovan
