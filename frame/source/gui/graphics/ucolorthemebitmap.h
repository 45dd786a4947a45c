// UColorThemeBitmap: a bitmap recoloured by a group of the colour theme. It
// holds its source bitmap (one reference) and the name of the theme group.
// The theme's recolouring is not there yet: the bitmap draws its source as
// it is.
#pragma once

#include "base/fstring.h"
#include "gui/graphics/udelegatedbitmap.h"

namespace Kestrovan {

class UColorThemeBitmap : public UDelegatedBitmap {
    FCLASS(UColorThemeBitmap, UDelegatedBitmap)

public:
    UColorThemeBitmap(UBitmap* source, const char* group)
        : UDelegatedBitmap(source), group(group ? group : "") {}
    CmObject* clone() const override {
        return new UColorThemeBitmap(source, group.isEmpty() ? "" : group.chars8());
    }

    const String& getGroup() const { return group; }

private:
    String group;
};

}  // namespace Kestrovan
