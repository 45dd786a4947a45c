// The nested menu of a preset list tree: one submenu per sub-list (titled
// with its ID), then one entry per preset, in every menu the folders first.
// The entries are tagged with the presets' flat indexes, the numbering of
// the preset list value, so that a chosen entry's tag is the value's index.
#pragma once

#include "base/ftypes.h"
#include "base/rect.h"

namespace Kestrovan {

class CmObject;
class FPresetList;
class UMenu;

// The menu of the list's tree appended to the given menu, or to a new one
// (one reference for the caller; a given menu is answered as it is). The
// entry of the current index is checked; a chosen entry sends "MenuSelect"
// to the handler. With the leading separator, a separator goes before the
// first entry of the walk (none for an empty tree). Null for a null list.
UMenu* createPresetMenu(FPresetList* list, int32 current, CmObject* handler, UMenu* menu,
                        bool leadingSeparator);

// Pops the list's menu up at the screen point; the chosen preset's object
// as the list hands it out (getPresetObject), or null.
CmObject* choosePresetObject(const Point& where, FPresetList* list);

}  // namespace Kestrovan
