// A bitmap found by its number among the application's resources: a
// picture resource of the resource file, else the image file "bmp%05d" in
// the main bundle (".bmp", ".png", ".jpg", ".pict" tried in this order). It
// is looked for once, at the first drawing or measuring; one that is not
// found stays empty (the outline placeholder) for its whole life.
#pragma once

#include "gui/graphics/ubitmap.h"
#include "gui/graphics/uresource.h"

namespace Kestrovan {

class UBitmapResource : public UBitmap, public UResource {
    FCLASS(UBitmapResource, UBitmap)

public:
    // A picture resource of the number in the resource file (0: the
    // application's own); nothing is read yet.
    UBitmapResource(int32 number, intptr_t resourceFile);
    ~UBitmapResource() override;
    CmObject* clone() const override;

    CGImageRef load() override;
    using UBitmap::load;
    void draw(UDrawDevice* device, const URect& sourceRect, const URect& destRect,
              int16 mode) override;

    bool wasTried() const { return tried != 0; }

    // The bundle's image name of a number: "bmp" and five digits.
    static String makeBundleName(int32 number);

private:
    // Reads the first bundle file of the name; false when none reads.
    bool loadFromBundle();

    int32 tried = 0;
};

}  // namespace Kestrovan
