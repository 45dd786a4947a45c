// FAttribPreset: the data of a device preset, an attribute tree holding a
// snapshot of a node's parameters. Its copy is deep.
#pragma once

#include "containers/fattributes.h"

namespace Kestrovan {

class FAttribPreset : public FAttributes {
    CMCLASS(FAttribPreset, FAttributes)

public:
    FAttribPreset() = default;
    static FObject* create();
    // A new preset with clones of the entries not marked not copied; null
    // when the tree holds itself.
    FAttribPreset* clone() const override;
};

}  // namespace Kestrovan
