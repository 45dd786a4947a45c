// A nine-part bitmap: its source is cut by a centre rectangle into four
// corners, four edges and a centre. Drawn at another size, the corners keep
// their size and the edges and the centre fill the rest, each stretched or,
// with "hrepeat" (1) and "vrepeat" (2), repeated.
#pragma once

#include "gui/graphics/udelegatedbitmap.h"

namespace Kestrovan {

class UDynamicBitmap : public UDelegatedBitmap {
    FCLASS(UDynamicBitmap, UDelegatedBitmap)

public:
    enum Flags : int32 { kRepeatHorizontally = 0x1, kRepeatVertically = 0x2 };

    // Holds the source (one reference); the centre is in the source's pixel
    // coordinates.
    UDynamicBitmap(UBitmap* source, int32 flags, const URect& centre);
    CmObject* clone() const override;

    // The nine parts of the source rectangle into the destination.
    void draw(UDrawDevice* device, const URect& sourceRect, const URect& destRect,
              int16 mode) override;

    const URect& getCentre() const { return centre; }
    int32 getFlags() const { return flags; }

private:
    URect centre;
    int32 flags = 0;
    int32 repeatHorizontally = 0;
    int32 repeatVertically = 0;
};

}  // namespace Kestrovan
