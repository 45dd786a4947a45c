// The maker of menus for the libraries below menus: the module manager and the
// component registry build menus of their entries as UMenu objects without
// linking the menus library. The menus library installs the maker during its
// static initialisation; a program without it has none, and no menu is made.
#pragma once

#include <vector>

#include "base/fslotregistry.h"
#include "base/ftypes.h"

namespace Kestrovan {

class CmObject;
class UMenu;

namespace MenuMaker {

// One command entry: its title, its tag and the text it carries (a class ID
// as 32 hexadecimal digits, or null).
struct Entry {
    const char16* title = nullptr;
    int32 tag = 0;
    const char* text = nullptr;
};

// The attribute of an entry that holds its text.
inline constexpr const char* kTextAttribute = "MenuMakerText";

// A new menu (one reference) with the given title and one command entry per
// element of entries, each sending "MenuSelect" to handler.
typedef UMenu* (*Function)(const char16* title, const Entry* entries, int32 count,
                           CmObject* handler);

// Inline, so one maker per process across the shared libraries.
inline Function maker = nullptr;
inline const FSlot makerSlot{&maker, "MenuMaker::maker", "kestrovan_components",
                             FSlot::filledBy("kestrovan_gui_menus")};

inline void install(Function function) {
    maker = function;
}

// A new menu of the entries, or null while no maker is installed.
inline UMenu* make(const char16* title, const std::vector<Entry>& entries, CmObject* handler) {
    return maker ? maker(title, entries.data(), static_cast<int32>(entries.size()), handler)
                 : nullptr;
}

}  // namespace MenuMaker

}  // namespace Kestrovan
