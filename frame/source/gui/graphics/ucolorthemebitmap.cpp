/*
 * Shows a 32-bit copy of a picture, tinted with one item of a colour theme. The original stays
 * untouched in picture and each theme change recomputes the copy from it, so successive tints do
 * not build up.
 */
#include "gui/graphics/ucolorthemebitmap.h"

#include <cmath>
#include <cstring>

#include "gui/graphics/udibitmap.h"

namespace Kestrovan {

namespace {

uint8 component(float value) {
    if (value < 0.0f)
        return 0;
    if (value > 1.0f)
        return 255;
    return uint8(int32(std::trunc(value * 255.0f)));
}

}  // namespace

UColorThemeBitmap::UColorThemeBitmap(UBitmap* picture, const char* group)
    : UDelegatedBitmap(nullptr), picture(picture), group(group ? group : "") {
    if (picture)
        picture->addReference();
    int32 width = picture ? picture->getWidth() : 0;
    int32 height = picture ? picture->getHeight() : 0;
    auto* copy = new UDIBitmap(Point{width, height}, 32);
    setSource(copy);
    copy->dropReference();
    if (ColorThemeFace::addDependent) {
        ColorThemeFace::addDependent(this, 0);
        registered = true;
    }
    if (ColorThemeFace::getItem)
        recolorWith(ColorThemeFace::getItem(nullptr, this->group.chars8(), true));
}

// Takes the same source instead of making a new copy and does not register, so recolouring is left
// to the original object.
UColorThemeBitmap::UColorThemeBitmap(const UColorThemeBitmap& other, Shared)
    : UDelegatedBitmap(other.getSource()), picture(other.picture), group(other.group) {
    if (picture)
        picture->addReference();
}

UColorThemeBitmap::~UColorThemeBitmap() {
    // Unregistering comes first so that no theme change reaches an object whose picture is already
    // released.
    if (registered && ColorThemeFace::removeDependent)
        ColorThemeFace::removeDependent(this);
    if (picture)
        picture->dropReference();
}

CmObject* UColorThemeBitmap::clone() const {
    return new UColorThemeBitmap(*this, Shared{});
}

void UColorThemeBitmap::colorThemeChanged(UColorTheme* theme, UColorThemeItem* item) {
    // No item means that the theme as a whole changed, so the group's own item is looked up; a
    // given item counts only when its id equals the group.
    if (!item) {
        if (!ColorThemeFace::getItem || !theme)
            return;
        item = ColorThemeFace::getItem(theme, group.chars8(), true);
    } else if (!ColorThemeFace::getItemId ||
               std::strcmp(ColorThemeFace::getItemId(item), group.chars8()) != 0) {
        return;
    }
    recolorWith(item);
}

void UColorThemeBitmap::recolorWith(UColorThemeItem* item) {
    if (!item || !ColorThemeFace::getItemComponents)
        return;
    float red = 0, green = 0, blue = 0;
    ColorThemeFace::getItemComponents(item, red, green, blue);
    recolor(red, green, blue);
}

void UColorThemeBitmap::recolor(float red, float green, float blue) {
    UBitmap* copy = getSource();
    if (!copy || !picture)
        return;
    int32 width = copy->getWidth();
    for (int32 y = 0; y < copy->getHeight(); ++y) {
        const uint8* from = picture->getRow(y);
        uint8* to = copy->getRow(y);
        if (!from || !to)
            continue;
        for (int32 x = 0; x < width; ++x) {
            const uint8* in = from + 4 * x;
            uint8* out = to + 4 * x;
            // Grey is the mean of bytes 1 to 3 scaled to 0 to 1, 765 being 3 times 255. Three
            // bytes of 153 give 0.6; with red at 0.5 that makes 0.3, or 76.5 of 255, which
            // component cuts to 76. Byte 0 is copied unchanged.
            float grey = float(in[1] + in[2] + in[3]) / 765.0f;
            out[0] = in[0];
            out[1] = component(grey * red);
            out[2] = component(grey * green);
            out[3] = component(grey * blue);
        }
    }
    copy->setChanged();
}

}  // namespace Kestrovan
