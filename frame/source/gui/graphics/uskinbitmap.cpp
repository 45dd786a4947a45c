/*
 * Forwards the bitmap calls to a held bitmap that was looked up by name, and answers with empty
 * values while none is held. The constructor and each skin change go through reload, which asks
 * the lookup hook. References change hands only in hold. A resize puts a scaled bitmap in the
 * place of the skin's picture until the next reload.
 */
#include "gui/graphics/uskinbitmap.h"

#include "gui/graphics/udibitmap.h"

namespace Kestrovan {

USkinBitmap::USkinBitmap(const char* name) : name(name) {
    reload();
}

USkinBitmap::~USkinBitmap() {
    hold(nullptr, false);
}

// The constructor looks the name up afresh; hold then replaces the result with this object's
// bitmap, so a resized picture carries over. Both objects share that bitmap.
CmObject* USkinBitmap::clone() const {
    auto* copy = new USkinBitmap(name.chars8());
    copy->hold(held, true);
    return copy;
}

// With addReference false the caller's own reference is taken over. A wanted reference is added
// before the old one is dropped, so holding the same bitmap again is harmless.
void USkinBitmap::hold(UBitmap* bitmap, bool addReference) {
    if (bitmap && addReference)
        bitmap->addReference();
    if (held)
        held->dropReference();
    held = bitmap;
}

void USkinBitmap::reload() {
    // Let go first, so that without a hook the object ends up empty instead of keeping the old
    // skin's picture.
    hold(nullptr, false);
    if (findSkinBitmap)
        hold(findSkinBitmap(name.chars8()), false);
}

CGImageRef USkinBitmap::load() {
    return held ? held->load() : nullptr;
}

URect USkinBitmap::getRect() {
    return held ? held->getRect() : URect();
}

int32 USkinBitmap::getWidth() {
    return held ? held->getWidth() : 0;
}

int32 USkinBitmap::getHeight() {
    return held ? held->getHeight() : 0;
}

int32 USkinBitmap::getDepth() {
    return held ? held->getDepth() : 0;
}

void USkinBitmap::setTransparentColor(const UColor& colour) {
    if (held)
        held->setTransparentColor(colour);
}

void USkinBitmap::clearTransparentColor() {
    if (held)
        held->clearTransparentColor();
}

bool USkinBitmap::hasTransparency() {
    return held && held->hasTransparency();
}

UColor* USkinBitmap::getTransparentColor() {
    return held ? held->getTransparentColor() : nullptr;
}

bool USkinBitmap::createPixels() {
    return held && held->createPixels();
}

bool USkinBitmap::drawFrom(UBitmap* from, const URect& sourceRect, const URect& destRect,
                           int16 mode) {
    return held && held->drawFrom(from, sourceRect, destRect, mode);
}

bool USkinBitmap::markRectChanged(UDrawDevice* device, const URect& deviceRect,
                                  const URect& bitmapRect, int16 mode) {
    return held && held->markRectChanged(device, deviceRect, bitmapRect, mode);
}

UBitmap* USkinBitmap::createSection(const URect& rect) {
    return held ? held->createSection(rect) : nullptr;
}

void USkinBitmap::draw(UDrawDevice* device, const URect& sourceRect, const URect& destRect,
                       int16 mode) {
    if (held)
        held->draw(device, sourceRect, destRect, mode);
}

bool USkinBitmap::resize(const UPoint& newSize) {
    if (!held)
        return false;
    // The size already fits: false here means that nothing was replaced.
    if (held->getWidth() == newSize.h && held->getHeight() == newSize.v)
        return false;
    // From the skin's own picture, not from an earlier resize.
    reload();
    if (!held)
        return false;
    auto* scaled = new UDIBitmap(Point(newSize.h, newSize.v), 32);
    // Without pixel rows there is nothing to draw into; the picture just reloaded stays held in
    // its own size.
    if (!scaled->getRow(0)) {
        scaled->dropReference();
        return false;
    }
    scaled->drawFrom(held, URect(0, 0, held->getWidth(), held->getHeight()),
                     URect(0, 0, newSize.h, newSize.v), 3);
    hold(scaled, false);
    return true;
}

}  // namespace Kestrovan
