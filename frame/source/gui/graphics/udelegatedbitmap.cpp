/*
 * Forwards bitmap calls to another bitmap, the source, and gives neutral answers such as null, 0
 * or false while there is none. Every change of the source goes through setSource, which the
 * constructor and destructor use too, so the reference count is kept in one place. The animated
 * variant puts an animation in front of the drawing and falls back to the source when the
 * animation draws nothing.
 */
#include "gui/graphics/udelegatedbitmap.h"

#include "gui/graphics/uanimation.h"

namespace Kestrovan {

UDelegatedBitmap::UDelegatedBitmap(UBitmap* source) {
    setSource(source);
}

UDelegatedBitmap::~UDelegatedBitmap() {
    // Setting null gives back the one reference that is held on the source.
    setSource(nullptr);
}

CmObject* UDelegatedBitmap::clone() const {
    return new UDelegatedBitmap(source);
}

int32 UDelegatedBitmap::setSource(UBitmap* newSource) {
    // The new source is counted before the old one is dropped: setting the same bitmap again then
    // cannot free it in between.
    if (newSource)
        newSource->addReference();
    if (source)
        source->dropReference();
    source = newSource;
    return 0;
}

CGImageRef UDelegatedBitmap::load() {
    return source ? source->load() : nullptr;
}

URect UDelegatedBitmap::getRect() {
    return source ? source->getRect() : URect();
}

int32 UDelegatedBitmap::getWidth() {
    return source ? source->getWidth() : 0;
}

int32 UDelegatedBitmap::getHeight() {
    return source ? source->getHeight() : 0;
}

int32 UDelegatedBitmap::getDepth() {
    return source ? source->getDepth() : 0;
}

void UDelegatedBitmap::setTransparentColor(const UColor& colour) {
    if (source)
        source->setTransparentColor(colour);
}

void UDelegatedBitmap::clearTransparentColor() {
    if (source)
        source->clearTransparentColor();
}

bool UDelegatedBitmap::hasTransparency() {
    return source && source->hasTransparency();
}

UColor* UDelegatedBitmap::getTransparentColor() {
    return source ? source->getTransparentColor() : nullptr;
}

bool UDelegatedBitmap::drawFrom(UBitmap* from, const URect& sourceRect, const URect& destRect,
                                int16 mode) {
    return source && source->drawFrom(from, sourceRect, destRect, mode);
}

bool UDelegatedBitmap::markRectChanged(UDrawDevice* device, const URect& deviceRect,
                                       const URect& bitmapRect, int16 mode) {
    return source && source->markRectChanged(device, deviceRect, bitmapRect, mode);
}

UBitmap* UDelegatedBitmap::createSection(const URect& rect) {
    return source ? source->createSection(rect) : nullptr;
}

void UDelegatedBitmap::draw(UDrawDevice* device, const URect& sourceRect, const URect& destRect,
                            int16 mode) {
    if (source)
        source->draw(device, sourceRect, destRect, mode);
}

int32 UDelegatedBitmap::getBitmapInfo(UBitmapInfo* info) {
    if (!info)
        return 1;
    *info = UBitmapInfo();
    // Size and depth come from the virtual getters, so a subclass that overrides them is described
    // by its own values.
    info->width = getWidth();
    info->height = getHeight();
    info->depth = int16(getDepth());
    info->data = nullptr;  // a delegated bitmap keeps no pixels of its own
    // For a UDIBitmap source this points into the source's own block, so it is valid only until
    // that bitmap replaces its pixels.
    info->pixels = source ? source->getRow(0) : nullptr;
    info->rowBytes = -1;
    return 0;
}

// The copy shares the source, which gets another reference, and the animation pointer, which is
// copied without one.
CmObject* UAnimatedBitmap::clone() const {
    auto* copy = new UAnimatedBitmap(source);
    copy->animation = animation;
    return copy;
}

void UAnimatedBitmap::draw(UDrawDevice* device, const URect& sourceRect, const URect& destRect,
                           int16 mode) {
    // The animation is not told the mode; only the source's drawing uses it.
    if (animation && animation->draw(device, sourceRect, destRect))
        return;
    UDelegatedBitmap::draw(device, sourceRect, destRect, mode);
}

}  // namespace Kestrovan
