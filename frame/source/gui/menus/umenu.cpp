// The menus library's half of the menus the lower libraries build: it installs
// the menu maker, so the module manager and the component registry can offer
// menus of their entries.
#include "gui/menus/umenu.h"

#include "gui/menus/umenumaker.h"

namespace Kestrovan {

namespace {

UMenu* makeMenu(const char16* title, const MenuMaker::Entry* entries, int32 count,
                CmObject* handler) {
    auto* menu = new UMenu(title);
    for (int32 i = 0; i < count; i++)
        menu->addCommandItem(entries[i].title, entries[i].tag, handler, false, entries[i].text);
    return menu;
}

const bool installed = (MenuMaker::install(&makeMenu), true);

}  // namespace

}  // namespace Kestrovan
