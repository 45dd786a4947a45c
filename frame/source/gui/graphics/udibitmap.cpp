/*
 * Keeps a picture as one zeroed block of rows in memory and turns it into a platform image when
 * one is asked for. Editing methods write the rows through getRow or forEachPixel, and most then
 * mark the bitmap changed; load rebuilds the image only after such a mark and otherwise returns
 * the cached one. The opacity, 0 to 255 or -1, decides whether draw uses one constant value or
 * leaves the work to the base class. Size and depth must be set before a block is allocated,
 * because the row length and every row address are computed from them.
 */
#include "gui/graphics/udibitmap.h"

#include <cstring>
#include <new>

#include "gui/graphics/cgcolorsupport.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "storage/fnpath.h"

namespace Kestrovan {

MetaClass UDIBitmap::metaClass("UDIBitmap", &UDIBitmap::create, nullptr, &CmObject::metaClass);

UDIBitmap::UDIBitmap() : UBitmap(Point(1, 1)) {}

UDIBitmap::UDIBitmap(const Point& requested, int32 requestedDepth)
    : UBitmap(Point(requested.h, requested.v < 0 ? -requested.v : requested.v)),
      opacity(255),
      opaque(requestedDepth < 32) {
    // The block has 32 bits whatever was requested; the requested depth only decides the opaque
    // flag.
    allocate(32);
}

UDIBitmap::UDIBitmap(UBitmap* source)
    : UBitmap(Point(source ? source->getWidth() : 0, source ? std::abs(source->getHeight()) : 0)),
      opacity(255) {
    // A null source gives a size of 0 x 0, for which allocate answers false, so nothing is read
    // from it.
    if (!allocate(32) || !source)
        return;
    URect all(0, 0, size.h, size.v);
    drawFrom(source, all, all, 4);
    if (source->isOfClass(kClassName, true))
        opacity = static_cast<UDIBitmap*>(source)->opacity;
}

UDIBitmap::~UDIBitmap() {
    if (sourcePath)
        sourcePath->dropReference();
}

// The pixel bytes are rounded up to a multiple of 64. At 32 bits, 10 pixels need 40 bytes and take
// 64, 17 need 68 and take 128; at 1 bit, 9 pixels need 2 bytes and still take 64.
int32 UDIBitmap::getRowBytes() const {
    int32 base = depth == 1 ? (size.h + 7) / 8 : depth == 4 ? (size.h + 1) / 2 : depth / 8 * size.h;
    return (base + 63) / 64 * 64;
}

bool UDIBitmap::allocate(int32 newDepth) {
    if (size.v < 0)
        size.v = -size.v;
    // Stored before the block is made, since getRowBytes reads it.
    depth = newDepth;
    if (size.h <= 0 || size.v <= 0)
        return false;
    // The previous block is not freed: call it on a bitmap without pixels.
    pixels = new (std::nothrow) uint8[size_t(getRowBytes()) * size_t(size.v)]();
    changed = true;
    return pixels != nullptr;
}

bool UDIBitmap::createPixels() {
    // allocate does not free the old block, so it is done here. The size stays, the contents are
    // lost and the depth goes back to 32.
    delete[] pixels;
    pixels = nullptr;
    return allocate(32);
}

// Answers null for a row outside the bitmap; drawFrom and copyPlaced rely on this to skip rows
// that do not exist.
uint8* UDIBitmap::getRow(int32 y) {
    if (!pixels || y < 0 || y >= size.v)
        return nullptr;
    return pixels + size_t(y) * size_t(getRowBytes());
}

int32 UDIBitmap::getBitmapInfo(UBitmapInfo* info) {
    if (!info)
        return 1;
    info->width = size.h;
    info->height = size.v;
    info->depth = int16(depth);
    info->data = load();
    info->pixels = getRow(0);
    info->rowBytes = getRowBytes();
    return 0;
}

template <class F>
void UDIBitmap::forEachPixel(F f) {
    if (depth != 32 || !pixels)
        return;
    for (int32 y = 0; y < size.v; y++) {
        uint8* p = getRow(y);
        for (int32 x = 0; x < size.h; x++, p += 4) f(p);
    }
}

// Code that writes pixels through getRow must set the changed mark itself, or the cached image is
// returned with the old contents.
CGImageRef UDIBitmap::load() {
    if (image && !changed)
        return image;
    releaseImage();
    if (!pixels)
        return UBitmap::load();
    image = makeImage(pixels, size.h, size.v, getRowBytes(), depth, transparentColour);
    changed = false;
    return image;
}

void UDIBitmap::setTransparentColor(const UColor& colour) {
    UBitmap::setTransparentColor(colour);
    // With opacity -1 the pixels carry their own alpha, which the loop below would overwrite, so
    // only the base class learns the colour.
    if (depth != 32 || opacity < 0 || opacity > 255)
        return;
    uint8 r = uint8(colour.red >> 8), g = uint8(colour.green >> 8), b = uint8(colour.blue >> 8);
    // Components are compared by their high byte, so 0xFF80 matches a stored 0xFF. Matching pixels
    // get alpha 0 and all others 255; premultiplyAlpha then clears the matching ones completely.
    forEachPixel([&](uint8* p) { p[0] = p[1] == r && p[2] == g && p[3] == b ? 0 : 255; });
    premultiplyAlpha();
}

void UDIBitmap::clearTransparentColor() {
    UBitmap::clearTransparentColor();
    // Only the alpha is written: colours that premultiplyAlpha has cleared do not come back.
    forEachPixel([](uint8* p) { p[0] = 255; });
}

void UDIBitmap::setAlpha(uint8 value) {
    forEachPixel([&](uint8* p) { p[0] = value; });
    changedAndNotify();
}

// Raises lower alphas and leaves higher ones: with level 100, 40 becomes 100 and 180 stays. Level
// 255 would make every pixel opaque, which is what clearTransparentColor does.
void UDIBitmap::setAlphaFloor(uint8 level) {
    if (level == 255) {
        clearTransparentColor();
        return;
    }
    forEachPixel([&](uint8* p) {
        if (p[0] < level)
            p[0] = level;
    });
}

// Alpha 128 turns a colour byte of 200 into 128 * 200 >> 8 = 100. Alpha 255 is left out because
// the shift would make 200 into 199. Running it twice darkens translucent pixels again, here to
// 50.
void UDIBitmap::premultiplyAlpha() {
    forEachPixel([](uint8* p) {
        if (p[0] == 0)
            std::memset(p, 0, 4);
        else if (p[0] != 255)
            for (int c = 1; c < 4; c++) p[c] = uint8((p[0] * p[c]) >> 8);
    });
    changedAndNotify();
}

// The reverse of premultiplyAlpha: 100 at alpha 128 becomes 25600 / 128 = 200. Rounding can lose a
// little, and a colour too large for its alpha is held at 255. Alpha 0 is skipped, as it would
// divide by zero.
void UDIBitmap::unpremultiplyAlpha() {
    forEachPixel([](uint8* p) {
        if (p[0] != 0 && p[0] != 255)
            for (int c = 1; c < 4; c++) p[c] = uint8(std::min(255, (p[c] << 8) / p[0]));
    });
    changedAndNotify();
}

bool UDIBitmap::drawFrom(UBitmap* source, const URect& sourceRect, const URect& destRect,
                         int16 mode) {
    // Equal rectangles that start at the left edge need no scaling, so whole rows are copied,
    // alpha included, and the mode plays no part.
    if (source && source->isOfClass(kClassName, true) && sourceRect.isEqual(destRect) &&
        sourceRect.left == 0) {
        auto* dib = static_cast<UDIBitmap*>(source);
        size_t bytes = size_t(std::min(getRowBytes(), dib->getRowBytes()));
        for (int32 y = destRect.top; y < destRect.bottom; y++) {
            uint8 *to = getRow(y), *from = dib->getRow(y);
            if (to && from)
                std::memcpy(to, from, bytes);
        }
        changedAndNotify();
        return true;
    }
    return UBitmap::drawFrom(source, sourceRect, destRect, mode);
}

void UDIBitmap::fill(const UColor& colour) {
    if (depth == 32) {
        forEachPixel([&](uint8* p) {
            p[0] = 255;
            p[1] = uint8(colour.red >> 8);
            p[2] = uint8(colour.green >> 8);
            p[3] = uint8(colour.blue >> 8);
        });
    } else if (depth == 24 && pixels) {
        for (int32 y = 0; y < size.v; y++) {
            uint8* p = getRow(y);
            for (int32 x = 0; x < size.h; x++, p += 3) {
                p[0] = uint8(colour.red >> 8);
                p[1] = uint8(colour.green >> 8);
                p[2] = uint8(colour.blue >> 8);
            }
        }
    } else {
        UBitmap::fill(colour);
        return;
    }
    changedAndNotify();
}

UBitmap* UDIBitmap::createSection(const URect& rect) {
    if (depth < 8)
        return UBitmap::createSection(rect);
    URect part(0, 0, size.h, size.v);
    // intersect cuts part down to the overlap, and the section gets that size: 10 x 10 asked at
    // (95, 0) of a 100 x 100 bitmap gives 5 x 10.
    if (!pixels || !part.intersect(rect))
        return nullptr;
    auto* section = new UDIBitmap(Point(part.getWidth(), part.getHeight()), depth);
    if (!section->pixels) {
        section->dropReference();
        return nullptr;
    }
    section->opacity = opacity;
    size_t bytes = size_t(depth / 8) * size_t(part.getWidth());
    for (int32 y = 0; y < part.getHeight(); y++)
        std::memcpy(section->getRow(y), getRow(part.top + y) + size_t(depth / 8) * part.left,
                    bytes);
    // Comes last, because setTransparentColor tests the section's opacity and works on the pixels
    // already copied.
    if (transparentColour)
        section->setTransparentColor(*transparentColour);
    return section;
}

void UDIBitmap::draw(UDrawDevice* device, const URect& sourceRect, const URect& destRect,
                     int16 mode) {
    // As uint16 the opacity -1 becomes 65535, so a bitmap with its own alpha is also drawn by the
    // base class.
    if (mode == 5 || mode == 8 || uint16(opacity) > 255) {
        UBitmap::draw(device, sourceRect, destRect, mode);
        return;
    }
    drawImage(device, sourceRect, destRect, opacity, 6);
}

// The old pixels and image go before anything can fail, so after false the former picture is gone
// as well.
bool UDIBitmap::setImage(CGImageRef picture) {
    delete[] pixels;
    pixels = nullptr;
    releaseImage();
    size = UPoint(int32(CGImageGetWidth(picture)), int32(CGImageGetHeight(picture)));
    depth = 32;
    if (!createPixels())
        return false;
    // The context draws straight into the block, so it must be given the same row length that
    // getRow uses.
    CGContextRef context =
        CGBitmapContextCreate(pixels, size_t(size.h), size_t(size.v), 8, size_t(getRowBytes()),
                              getGenericRGBColorSpace(), kCGImageAlphaPremultipliedFirst);
    if (!context)
        return false;
    CGContextDrawImage(context, CGRectMake(0, 0, size.h, size.v), picture);
    CGContextRelease(context);
    return true;
}

CmObject* UDIBitmap::clone() const {
    return new UDIBitmap(const_cast<UDIBitmap*>(this));
}

}  // namespace Kestrovan
