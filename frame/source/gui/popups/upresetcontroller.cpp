/*
 * Connects a preset list value to the controls of a description. getValue hands out the list or an
 * action value by name, and createView makes an option menu on the same list. Each action value
 * has this controller as its target, so a change arrives in objectUpdated and becomes a store,
 * remove or rename on the list. Action values are made on first request and then shared by later
 * requests for the same name.
 */
#include "gui/popups/upresetcontroller.h"

#include <cstring>

#include "containers/translatedstring.h"
#include "gui/descriptions/fcontrolnodes.h"
#include "gui/descriptions/fstylewords.h"
#include "gui/menus/umenu.h"
#include "gui/menus/umenuvalue.h"
#include "gui/menus/upresetlistvalue.h"
#include "gui/popups/upresetoptionmenu.h"

namespace Kestrovan {

namespace {

TranslatedString saveTitle{u"Save Preset...", nullptr};
TranslatedString removeTitle{u"Remove Preset", nullptr};

constexpr const char* kPresetListName = "preset list";
constexpr const char* kPresetControlName = "preset control";

// The style words of the node's properties.
constexpr int32 kPlainStyle = 0x1, kMidiPlugStyle = 0x220, kInvisibleStyle = 0x400000,
                kHideFirstStyle = 0x800000;
// Added to the style of the option menu.
constexpr int32 kMenuBelow = 0x10000;

bool nameIs(const char* name, const char* wanted) {
    return name && std::strcmp(name, wanted) == 0;
}

}  // namespace

// The order must match the action constants, as getValue uses the position here as the action
// number.
const char* const UPresetController::kActionNames[kActionCount] = {
    "store preset", "remove preset", "rename preset", "storeremovemenu"};

UPresetController::UPresetController(UPresetListValue* listValue) : value(listValue) {
    if (value)
        value->addReference();
}

UPresetController::~UPresetController() {
    for (UValue*& action : actions)
        if (action) {
            // The target is cleared first because a control may still hold the value, and a later
            // change would otherwise reach a destroyed controller.
            action->setTarget(nullptr, 0, false);
            action->dropReference();
            action = nullptr;
        }
    if (value)
        value->dropReference();
}

// The new value's reference passes to the actions array and is dropped in the destructor.
UValue* UPresetController::makeActionValue(int32 action) {
    UValue* made = nullptr;
    if (action == kStoreRemoveMenu) {
        auto* menu = new UMenu;
        menu->addCommandItem(TranslatedString::get(saveTitle), kSaveTag);
        menu->addSeparator();
        menu->addCommandItem(TranslatedString::get(removeTitle), kRemoveTag);
        made = new UMenuValue(menu, true);
        menu->dropReference();
    } else {
        made = new UValue;
    }
    made->setTarget(this, action, false);
    return made;
}

UValue* UPresetController::getValue(const char* name) {
    if (!name)
        return nullptr;
    if (nameIs(name, kPresetListName))
        return value;
    for (int32 i = 0; i < kActionCount; i++)
        if (nameIs(name, kActionNames[i])) {
            if (!actions[i])
                actions[i] = makeActionValue(i);
            return actions[i];
        }
    return nullptr;
}

void UPresetController::objectUpdated(CmObject* changed, int32 message) {
    if (!value || !changed) {
        FController::objectUpdated(changed, message);
        return;
    }
    if (changed == actions[kStoreRemoveMenu]) {
        // The menu's value is the tag of the chosen item; a tag other than these two does nothing.
        const int32 chosen = actions[kStoreRemoveMenu]->getValue();
        if (chosen == kSaveTag)
            value->storePreset(nullptr);
        else if (chosen == kRemoveTag)
            value->removeCurrentPreset();
        return;
    }
    for (int32 action : {kStore, kRemove, kRename})
        if (changed == actions[action]) {
            // Only a non-zero value acts, so a button falling back to 0 does not repeat the
            // action.
            if (actions[action]->getValue() == 0)
                return;
            if (action == kStore)
                value->storePreset(nullptr);
            else if (action == kRemove)
                value->removeCurrentPreset();
            else
                value->renameCurrentPreset();
            return;
        }
    FController::objectUpdated(changed, message);
}

UView* UPresetController::createView(FTagNode* element) {
    if (!element || !nameIs(element->name.chars8(), kPresetControlName))
        return nullptr;
    int32 style = kPlainStyle;
    if (element->countProperties(nullptr) > 0) {
        // The MIDI plug style replaces the plain one while the others add to it: with "invisible"
        // as well, 0x1 becomes 0x220, then 0x400220, and 0x410220 with kMenuBelow.
        if (element->getBoolProperty("midiplugstyle", false))
            style = (style & ~kPlainStyle) | kMidiPlugStyle;
        if (element->getBoolProperty("invisible", false))
            style |= kInvisibleStyle;
        if (element->getBoolProperty("hidefirst", false))
            style |= kHideFirstStyle;
    } else if (element->isTag(FTagNode::kControl)) {
        // The node's own style words; none at all gives 0.
        style = static_cast<int32>(parseStyleFlags(
            static_cast<FControlNode*>(element)->getAttribute("style"), StyleWords::textDisplay));
    }
    URect rect(0, 0, 0, 0);
    // The tag check guards the cast to a view node. Without a rectangle the menu gets an empty
    // frame.
    if (element->getTagId() >= FTagNode::kView)
        if (URect* given = static_cast<FViewNode*>(element)->getRect()) {
            rect = *given;
            given->dropReference();
        }
    return new UPresetOptionMenu(rect, style | kMenuBelow, value);
}

}  // namespace Kestrovan
