#include "gui/graphics/ubitmap.h"

#include <cstring>
#include <new>

#include "frame/mac/cgcolorsupport.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/menus/uoffscreen.h"

namespace Kestrovan {

namespace {

// The sequential provider that hides the pixels of the transparent colour:
// each pixel whose red, green and blue bytes equal the colour's becomes four
// zero bytes.
struct TransparencyReader {
    uint8 red, green, blue;
    size_t position = 0;
    const uint8* pixels;
    size_t size;
};

size_t readTransparent(void* info, void* buffer, size_t count) {
    auto* reader = static_cast<TransparencyReader*>(info);
    if (count < 4) {
        reader->position += count;
        return count;
    }
    auto* out = static_cast<uint8*>(buffer);
    for (size_t i = 0; i + 4 <= count; i += 4) {
        size_t at = reader->position + i;
        if (at + 4 > reader->size)
            return i;
        const uint8* p = reader->pixels + at;
        if (p[1] == reader->red && p[2] == reader->green && p[3] == reader->blue)
            std::memset(out + i, 0, 4);
        else
            std::memcpy(out + i, p, 4);
    }
    reader->position += count;
    return count;
}

off_t skipTransparent(void* info, off_t count) {
    static_cast<TransparencyReader*>(info)->position += size_t(count);
    return count;
}

void rewindTransparent(void* info) {
    static_cast<TransparencyReader*>(info)->position = 0;
}

void releaseTransparent(void* info) {
    delete static_cast<TransparencyReader*>(info);
}

}  // namespace

UBitmap::~UBitmap() {
    delete transparentColour;
    delete[] pixels;
    releaseImage();
}

void UBitmap::releaseImage() {
    CGImageRelease(image);
    image = nullptr;
}

void UBitmap::changedAndNotify() {
    changed = true;
    signalChange(1);
}

CGImageRef UBitmap::makeImage(uint8* pixels, int32 width, int32 height, int32 rowBytes, int32 depth,
                              const UColor* transparent) {
    if (!pixels || width <= 0 || height <= 0)
        return nullptr;
    size_t bytes = size_t(rowBytes) * size_t(height);
    CGDataProviderRef provider;
    if (!transparent) {
        provider = CGDataProviderCreateWithData(nullptr, pixels, bytes, nullptr);
    } else {
        auto* reader = new TransparencyReader{uint8(transparent->red >> 8),
                                              uint8(transparent->green >> 8),
                                              uint8(transparent->blue >> 8),
                                              0,
                                              pixels,
                                              bytes};
        CGDataProviderSequentialCallbacks callbacks{0, readTransparent, skipTransparent,
                                                    rewindTransparent, releaseTransparent};
        provider = CGDataProviderCreateSequential(reader, &callbacks);
    }
    CGImageRef made =
        CGImageCreate(size_t(width), size_t(height), 8, size_t(depth), size_t(rowBytes),
                      getGenericRGBColorSpace(),
                      depth == 32 ? kCGImageAlphaPremultipliedFirst : kCGImageAlphaNone, provider,
                      nullptr, false, kCGRenderingIntentDefault);
    CGDataProviderRelease(provider);
    return made;
}

CGImageRef UBitmap::load() {
    if (image && !changed)
        return image;
    releaseImage();
    if (!pixels)
        return nullptr;
    image = makeImage(pixels, size.h, size.v, size.h * 4, 32, transparentColour);
    changed = false;
    return image;
}

URect UBitmap::getRect() {
    return load() ? URect(0, 0, getWidth(), getHeight()) : URect();
}

int32 UBitmap::getDepth() {
    if (!pixels)
        createPixels();
    return 32;
}

void UBitmap::setTransparentColor(const UColor& colour) {
    delete transparentColour;
    transparentColour = new UColor(colour);
    changedAndNotify();
}

void UBitmap::clearTransparentColor() {
    delete transparentColour;
    transparentColour = nullptr;
    changedAndNotify();
}

bool UBitmap::createPixels() {
    delete[] pixels;
    pixels = nullptr;
    if (size.h <= 0 || size.v <= 0)
        return false;
    pixels = new (std::nothrow) uint8[size_t(size.h) * size_t(size.v) * 4]();
    changed = true;
    return pixels != nullptr;
}

uint8* UBitmap::getRow(int32 y) {
    if (!pixels || y < 0 || y >= size.v)
        return nullptr;
    return pixels + size_t(y) * size_t(size.h) * 4;
}

bool UBitmap::drawFrom(UBitmap* source, const URect& sourceRect, const URect& destRect,
                       int16 mode) {
    {
        UOffscreen offscreen(this);
        offscreen.drawBitmapRect(source, sourceRect, destRect, mode);
    }
    changedAndNotify();
    return true;
}

bool UBitmap::markRectChanged(UDrawDevice*, const URect&, const URect&, int16) {
    changedAndNotify();
    return true;
}

void UBitmap::fill(const UColor& colour) {
    if (!pixels && !createPixels())
        return;
    for (int32 y = 0; y < size.v; y++) {
        uint8* p = getRow(y);
        for (int32 x = 0; x < size.h; x++, p += 4) {
            p[0] = 0xFF;
            p[1] = uint8(colour.red >> 8);
            p[2] = uint8(colour.green >> 8);
            p[3] = uint8(colour.blue >> 8);
        }
    }
    changedAndNotify();
}

UBitmap* UBitmap::createSection(const URect& rect) {
    URect part(0, 0, getWidth(), getHeight());
    if (!part.intersect(rect) || !pixels)
        return nullptr;
    auto* section = new UBitmap(Point(part.getWidth(), part.getHeight()));
    if (!section->createPixels()) {
        section->dropReference();
        return nullptr;
    }
    for (int32 y = 0; y < part.getHeight(); y++)
        std::memcpy(section->getRow(y), getRow(part.top + y) + part.left * 4,
                    size_t(part.getWidth()) * 4);
    return section;
}

void UBitmap::draw(UDrawDevice* device, const URect& sourceRect, const URect& destRect,
                   int16 mode) {
    if (!device)
        return;
    if (load()) {
        drawImage(device, sourceRect, destRect, 255, mode);
        return;
    }
    device->resetPen(0);
    device->frameRect(destRect);
}

bool UBitmap::refresh() {
    changedAndNotify();
    return true;
}

CGImageRef UBitmap::getCGImage() {
    return CGImageRetain(load());
}

void UBitmap::drawImage(UDrawDevice* device, const URect& sourceRect, const URect& destRect,
                        int32 alpha, int16 mode) {
    UBitmapImp::draw(this, device, sourceRect, destRect, alpha, mode);
}

namespace UBitmapImp {

void draw(UBitmap* bitmap, UDrawDevice* device, const URect& src, const URect& dst, int32 alpha,
          int16 mode) {
    if (!bitmap || !device || !device->isOfClass(UPhysicalDrawDevice::kClassName, true))
        return;
    auto* physical = static_cast<UPhysicalDrawDevice*>(device);
    CGContextRef context = physical->getContext();
    if (!context || src.isEmpty() || dst.isEmpty())
        return;
    CGImageRef picture = nullptr;
    if (mode == 3 && !bitmap->getTransparentColor()) {
        UBitmapInfo info;
        uint8* first = bitmap->getRow(0);
        int32 rowBytes = bitmap->getBitmapInfo(&info) == 0 ? info.rowBytes : bitmap->getWidth() * 4;
        UColor white(int32(1));
        picture = UBitmap::makeImage(first, bitmap->getWidth(), bitmap->getHeight(), rowBytes, 32,
                                     &white);
    } else {
        picture = bitmap->getCGImage();
    }
    if (!picture)
        return;
    URect clip;
    physical->getClipRect(clip);
    clip.intersect(dst);
    CGContextSaveGState(context);
    CGContextClipToRect(context,
                        CGRectMake(clip.left, clip.top, clip.getWidth(), clip.getHeight()));
    // Source pixels onto the destination: scaled, then flipped back so that
    // the image's first row lies at the top in the flipped context.
    double sx = double(dst.getWidth()) / src.getWidth();
    double sy = double(dst.getHeight()) / src.getHeight();
    CGContextTranslateCTM(context, dst.left - src.left * sx, dst.top - src.top * sy);
    CGContextScaleCTM(context, sx, sy);
    double height = double(CGImageGetHeight(picture));
    CGContextTranslateCTM(context, 0, height);
    CGContextScaleCTM(context, 1, -1);
    CGContextSetAlpha(context, std::clamp(alpha, 0, 255) / 255.0);
    CGContextDrawImage(context, CGRectMake(0, 0, double(CGImageGetWidth(picture)), height),
                       picture);
    CGContextRestoreGState(context);
    CGImageRelease(picture);
}

}  // namespace UBitmapImp

}  // namespace Kestrovan
