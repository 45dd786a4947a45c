// The maker of string list values for the libraries below values: the
// component registry and the module manager build lists of names as
// UStringListValue objects without linking the values library. The values
// library installs the maker during its static initialisation; a program
// without it has none, and the lists are not made.
#pragma once

#include <string>
#include <vector>

#include "base/fslotregistry.h"
#include "base/ftypes.h"

namespace Kestrovan {

class UStringListValue;

namespace StringListMaker {

// A new string list value (one reference) holding the texts up to the first
// null, the first selected.
typedef UStringListValue* (*Function)(const char16* const* texts);

// Inline, so one maker per process across the shared libraries.
inline Function maker = nullptr;
inline const FSlot makerSlot{&maker, "StringListMaker::maker", "kestrovan_components",
                             FSlot::filledBy("kestrovan_gui_values")};

inline void install(Function function) {
    maker = function;
}

// A new list of the texts (terminated by a null entry), or null while no
// maker is installed.
inline UStringListValue* make(const char16* const* texts) {
    return maker ? maker(texts) : nullptr;
}

inline UStringListValue* make(const std::vector<std::u16string>& texts) {
    std::vector<const char16*> entries;
    entries.reserve(texts.size() + 1);
    for (const std::u16string& text : texts) entries.push_back(text.c_str());
    entries.push_back(nullptr);
    return make(entries.data());
}

}  // namespace StringListMaker

}  // namespace Kestrovan
