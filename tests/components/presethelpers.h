// Helpers of the preset tests: settings trees of one value, as components
// store in presets, and the names of a list's presets.
#pragma once

#include <string>

#include "components/fpreset.h"
#include "containers/fattributes.h"

namespace KestrovanTest {

// A new tree holding "Value"; one reference for the caller.
inline Kestrovan::FAttributes* settings(int64_t value) {
    auto* tree = new Kestrovan::FAttributes;
    tree->setInt64("Value", value);
    return tree;
}

// The "Value" of a settings tree; -1 for anything else.
inline int64_t valueOf(Kestrovan::CmObject* object) {
    if (!object || !object->isOfClass(Kestrovan::FAttributes::kClassName, true))
        return -1;
    return static_cast<Kestrovan::FAttributes*>(object)->getIntValue("Value");
}

inline std::u16string nameAt(Kestrovan::FPresetList& list, int32_t index) {
    const char16_t* name = list.getPresetName(index);
    return name ? std::u16string(name) : u"<null>";
}

}  // namespace KestrovanTest
