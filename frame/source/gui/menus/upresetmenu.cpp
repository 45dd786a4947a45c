/*
 * Builds a menu out of a preset list tree and lets the user pick a preset from it. Entries are
 * tagged with flat indices in breadth-first order, the numbering that locatePresetIndex() reads,
 * so choosePresetObject() can turn the chosen tag back into a list and an inner index.
 */
#include "gui/menus/upresetmenu.h"

#include <deque>
#include <utility>

#include "components/fpreset.h"
#include "containers/iptr.h"
#include "gui/menus/umenu.h"
#include "gui/menus/upresetlistvalue.h"

namespace Kestrovan {

UMenu* createPresetMenu(FPresetList* list, int32 current, CmObject* handler, UMenu* menu,
                        bool leadingSeparator) {
    if (!list)
        return nullptr;
    UMenu* top = menu ? menu : new UMenu(nullptr, 0, nullptr);
    top->changeFlags(UMenuItem::kFixedMnemonic, true);
    std::deque<std::pair<FPresetList*, UMenu*>> queue{{list, top}};
    int32 running = 0;
    bool separatorDue = leadingSeparator;
    // Puts the separator in just before the first entry, so an empty tree adds none to a menu
    // passed in.
    auto beforeEntry = [&]() {
        if (separatorDue)
            top->addCommandItem(UPresetListValue::kSeparatorText, 0, nullptr);
        separatorDue = false;
    };
    while (!queue.empty()) {
        auto [each, eachMenu] = queue.front();
        queue.pop_front();
        for (int32 i = 0; i < each->countSubLists(); i++) {
            FPresetList* sub = each->getSubList(i);
            if (!sub)
                continue;
            beforeEntry();
            String title(sub->getID());
            auto* submenu = static_cast<UMenu*>(eachMenu->addItem(new UMenu(title.chars16())));
            if (submenu)
                queue.emplace_back(sub, submenu);
        }
        // The number runs on across lists: after a root with 3 presets the next list's entries
        // start at 3.
        for (int32 i = 0; i < each->countPresets(); i++, running++) {
            beforeEntry();
            const char16* name = each->getPresetName(i);
            UMenuItem* entry = eachMenu->addCommandItem(name ? name : u"", running, handler);
            if (entry && running == current)
                entry->setChecked(true);
        }
    }
    return top;
}

CmObject* choosePresetObject(const Point& where, FPresetList* list) {
    Held<UMenu> menu(createPresetMenu(list, -1, nullptr, nullptr, false));
    if (!menu)
        return nullptr;
    int32 tag = 0;
    if (menu->popup(where, -1, &tag, UMenu::kNoPreselection, nullptr) < 0)
        return nullptr;
    FPresetList* holder = nullptr;
    // Rewrites tag from the flat index to the index within holder.
    if (!locatePresetIndex(list, tag, holder))
        return nullptr;
    return holder->getPresetObject(tag);
}

}  // namespace Kestrovan
