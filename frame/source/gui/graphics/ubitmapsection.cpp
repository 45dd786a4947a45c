#include "gui/graphics/ubitmapsection.h"

namespace Kestrovan {

URect UBitmapSection::toSource(const URect& rect) const {
    URect moved = rect;
    moved.offset(section.left, section.top);
    return moved;
}

URect UBitmapSection::getRect() {
    return URect(0, 0, section.getWidth(), section.getHeight());
}

bool UBitmapSection::drawFrom(UBitmap* from, const URect& sourceRect, const URect& destRect,
                              int16 mode) {
    return source && source->drawFrom(from, sourceRect, toSource(destRect), mode);
}

bool UBitmapSection::markRectChanged(UDrawDevice* device, const URect& deviceRect,
                                     const URect& bitmapRect, int16 mode) {
    return source && source->markRectChanged(device, deviceRect, toSource(bitmapRect), mode);
}

UBitmap* UBitmapSection::createSection(const URect& rect) {
    return source ? source->createSection(toSource(rect)) : nullptr;
}

void UBitmapSection::draw(UDrawDevice* device, const URect& sourceRect, const URect& destRect,
                          int16 mode) {
    if (source)
        source->draw(device, toSource(sourceRect), destRect, mode);
}

CGImageRef UBitmapFile::load() {
    if (!pixels)
        return nullptr;
    if (image && !changed)
        return image;
    releaseImage();
    image = makeImage(pixels, size.h, size.v, size.h * 4, 32, transparentColour);
    changed = false;
    return image;
}

}  // namespace Kestrovan
