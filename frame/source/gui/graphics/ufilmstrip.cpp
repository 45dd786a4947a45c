/*
 * Turns a frame index into an offset along the strip and adds that offset to rectangles before the
 * strip bitmap does the work. setFrame computes the offset into frameTransform, and mapped applies
 * it for draw, drawFrom, markRectChanged and createSection. The frame drawing methods compute
 * strip rectangles from an index or a fraction instead, so they leave the current frame alone.
 * Without a strip, sizes are 0 and drawing does nothing.
 */
#include "gui/graphics/ufilmstrip.h"

#include "gui/graphics/udrawdevice.h"

namespace Kestrovan {

UFilmStrip::UFilmStrip(UBitmap* strip, int32 count, int32 orientation, int32 interval,
                       int32 currentFrame)
    : strip(strip),
      frameCount(count == 0 ? 1 : count),
      orientation(orientation),
      interval(interval) {
    // The object keeps its own reference, which the destructor gives back.
    if (strip)
        strip->addReference();
    // Has to follow the initialisers: the offset depends on strip, frameCount and orientation, and
    // frameWidth or frameHeight divides by frameCount.
    setFrame(currentFrame);
}

UFilmStrip::~UFilmStrip() {
    if (strip)
        strip->dropReference();
}

// The copy shares the strip bitmap under a further reference; no pixels are duplicated.
CmObject* UFilmStrip::clone() const {
    auto* copy = new UFilmStrip(strip, frameCount, orientation, interval, currentFrame);
    // Overwrites the offset the constructor has just computed, so the copy maps rectangles exactly
    // as this object does.
    copy->frameTransform.offsetH = frameTransform.offsetH;
    copy->frameTransform.offsetV = frameTransform.offsetV;
    copy->frameTransform.scaleH = frameTransform.scaleH;
    copy->frameTransform.scaleV = frameTransform.scaleV;
    return copy;
}

// Integer division drops the remainder: a horizontal strip 100 wide with 3 frames gives 33, and
// the last column belongs to no frame.
int32 UFilmStrip::frameWidth() {
    int32 width = strip ? strip->getWidth() : 0;
    return orientation == kHorizontal ? width / frameCount : width;
}

int32 UFilmStrip::frameHeight() {
    int32 height = strip ? strip->getHeight() : 0;
    return orientation == kVertical ? height / frameCount : height;
}

void UFilmStrip::setFrame(int32 index) {
    currentFrame = index;
    // Without the reset the new offset would add to the previous frame's. Frame 2 of 32-pixel-wide
    // frames in a row gives (64, 0).
    frameTransform.reset();
    if (orientation == kHorizontal)
        frameTransform.translate(Point(index * frameWidth(), 0));
    else
        frameTransform.translate(Point(0, index * frameHeight()));
}

void UFilmStrip::getFrameRect(URect& rect, int32 index) {
    int32 w = frameWidth(), h = frameHeight();
    if (orientation == kHorizontal)
        rect = URect(index * w, 0, index * w + w, h);
    else
        rect = URect(0, index * h, w, index * h + h);
}

URect UFilmStrip::mapped(const URect& rect) const {
    URect out = rect;
    frameTransform.transformRect(out);
    return out;
}

void UFilmStrip::drawFrame(UDrawDevice* device, const UPoint& point, int32 index, int16 mode) {
    if (!device || !strip)
        return;
    URect frame;
    getFrameRect(frame, index);
    device->drawBitmapRect(
        strip, frame,
        URect(point.h, point.v, point.h + frame.getWidth(), point.v + frame.getHeight()), mode);
}

void UFilmStrip::drawFrameAt(UDrawDevice* device, double fraction, const URect& destRect,
                             int16 mode) {
    // Clamping keeps the index within 0 to frameCount - 1. With 5 frames, 0.7 gives 4 * 0.7 + 0.5
    // = 3.3, so frame 3.
    fraction = fraction < 0 ? 0 : fraction > 1 ? 1 : fraction;
    auto index = int32((frameCount - 1) * fraction + 0.5);
    drawFrame(device, UPoint(destRect.left, destRect.top), index, mode);
}

void UFilmStrip::drawFraction(UDrawDevice* device, double fraction, const UPoint& point) {
    if (!device || !strip)
        return;
    // Truncates, so a frame counts only once fully reached: 10 frames at 0.37 give 3.
    auto n = int32(frameCount * fraction);
    URect part = orientation == kVertical ? URect(0, 0, strip->getWidth(), n * frameHeight())
                                          : URect(0, 0, n * frameWidth(), strip->getHeight());
    device->drawBitmapRect(
        strip, part, URect(point.h, point.v, point.h + part.getWidth(), point.v + part.getHeight()),
        4);
}

// Yields the image of the whole strip, not of the current frame.
CGImageRef UFilmStrip::load() {
    return strip ? strip->load() : nullptr;
}

URect UFilmStrip::getRect() {
    return URect(0, 0, frameWidth(), frameHeight());
}

int32 UFilmStrip::getWidth() {
    return frameWidth();
}

int32 UFilmStrip::getHeight() {
    return frameHeight();
}

int32 UFilmStrip::getDepth() {
    return strip ? strip->getDepth() : 0;
}

void UFilmStrip::setTransparentColor(const UColor& colour) {
    if (strip)
        strip->setTransparentColor(colour);
}

void UFilmStrip::clearTransparentColor() {
    if (strip)
        strip->clearTransparentColor();
}

bool UFilmStrip::hasTransparency() {
    return strip && strip->hasTransparency();
}

UColor* UFilmStrip::getTransparentColor() {
    return strip ? strip->getTransparentColor() : nullptr;
}

// The strip is the target here, so the destination is mapped; sourceRect belongs to the other
// bitmap and passes unchanged.
bool UFilmStrip::drawFrom(UBitmap* from, const URect& sourceRect, const URect& destRect,
                          int16 mode) {
    return strip && strip->drawFrom(from, sourceRect, mapped(destRect), mode);
}

bool UFilmStrip::markRectChanged(UDrawDevice* device, const URect& deviceRect,
                                 const URect& bitmapRect, int16 mode) {
    return strip && strip->markRectChanged(device, deviceRect, mapped(bitmapRect), mode);
}

UBitmap* UFilmStrip::createSection(const URect& rect) {
    return strip ? strip->createSection(mapped(rect)) : nullptr;
}

// The reverse of drawFrom: the source lies in the strip and is mapped, while destRect is in device
// coordinates.
void UFilmStrip::draw(UDrawDevice* device, const URect& sourceRect, const URect& destRect,
                      int16 mode) {
    if (strip)
        strip->draw(device, mapped(sourceRect), destRect, mode);
}

}  // namespace Kestrovan
