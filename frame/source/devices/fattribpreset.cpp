/*
 * Registers the preset's class and makes its deep copy by cloning the attribute entries into a
 * fresh preset.
 */
#include "devices/fattribpreset.h"

#include "containers/iptr.h"

namespace Kestrovan {

MetaClass FAttribPreset::metaClass("FAttribPreset", &FAttribPreset::create, nullptr,
                                   &FAttributes::metaClass);

FObject* FAttribPreset::create() {
    return new FAttribPreset;
}

FAttribPreset* FAttribPreset::clone() const {
    // The qualified call is needed: a virtual clone() would land here again without end.
    Held<FAttributes> entries(FAttributes::clone());
    if (!entries)
        return nullptr;
    auto* copy = new FAttribPreset;
    // The copy takes over the cloned entry list.
    copy->loadAttributes(*entries);
    return copy;
}

}  // namespace Kestrovan
