// UColorThemeBitmap: a picture shown in the colour of a colour theme item.
// It holds the picture (one reference) and draws a recoloured 32-bit copy:
// every pixel keeps its alpha and brightness and takes the colour of the
// current theme's item named by the bitmap's group. It registers with the
// theme manager and recolours the copy when the theme changes.
#pragma once

#include "base/fstring.h"
#include "gui/core/icolorthemedependent.h"
#include "gui/graphics/udelegatedbitmap.h"

namespace Kestrovan {

class UColorThemeBitmap : public UDelegatedBitmap, public IColorThemeDependent {
    FCLASS(UColorThemeBitmap, UDelegatedBitmap)

public:
    UColorThemeBitmap(UBitmap* picture, const char* group);
    ~UColorThemeBitmap() override;
    // Shares the picture and the recoloured copy; not registered with the
    // theme manager.
    CmObject* clone() const override;

    // item null: the theme's item of the group (made when missing); an item
    // of another id changes nothing.
    void colorThemeChanged(UColorTheme* theme, UColorThemeItem* item) override;
    // Recolours the copy with the colour components; the copy is marked
    // changed so that its cached image follows the pixels.
    void recolor(float red, float green, float blue);

    const String& getGroup() const { return group; }
    UBitmap* getPicture() const { return picture; }

private:
    struct Shared {};
    UColorThemeBitmap(const UColorThemeBitmap& other, Shared);
    void recolorWith(UColorThemeItem* item);

    UBitmap* picture = nullptr;
    String group;
    bool registered = false;
};

}  // namespace Kestrovan
