/*
 * Keeps a block of 32-bit A,R,G,B pixels and builds from it the Core Graphics image used for
 * drawing. Changes to the pixels or the transparent colour do not touch the image; they set the
 * changed flag, and load rebuilds at the next request, so several changes in a row cost one
 * rebuild. A second image, with white keyed out, is kept under the same flag. draw goes through
 * drawDisabled or drawPlain, and both end in UBitmapImp::draw. Subclasses can replace load, getRow
 * and createPixels, so the code here allows for pixels that are absent.
 */
#include "gui/graphics/ubitmap.h"

#include <cstring>
#include <new>

#include "gui/graphics/cgcolorsupport.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/umainschemecolors.h"
#include "gui/graphics/uoffscreen.h"
#include "gui/graphics/uphysicaldrawdevice.h"

namespace Kestrovan {

namespace {

// The sequential provider that hides the pixels of the transparent colour:
// each pixel whose red, green and blue bytes equal the colour's becomes four
// zero bytes.
struct TransparencyReader {
    uint8 red, green, blue;
    // Byte offset of the next read; reading and skipping move it on, rewinding sets it to 0.
    size_t position = 0;
    // Borrowed from the bitmap: releasing the reader does not free them.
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
        // Alpha, byte 0, takes no part in the match, so a partly transparent pixel with these
        // colour bytes is cleared too.
        if (p[1] == reader->red && p[2] == reader->green && p[3] == reader->blue)
            std::memset(out + i, 0, 4);
        else
            std::memcpy(out + i, p, 4);
    }
    reader->position += count;
    return count;
}

// The position is not checked against the size here; a later read of whole pixels that starts
// beyond the end returns 0.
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

UBitmap::UBitmap(UBitmap* original) {
    if (!original)
        return;
    size = UPoint(original->getWidth(), original->getHeight());
    // During construction this is UBitmap's own createPixels, whatever class is being built. If it
    // fails, the rectangle is empty and the copy keeps its size but gets no picture.
    URect all = createPixels() ? URect(0, 0, size.h, size.v) : URect();
    if (!all.isEmpty())
        drawFrom(original, all, all, 4);
    if (UColor* key = original->getTransparentColor()) {
        // The copy needs a colour object of its own, because each bitmap deletes the one it holds.
        transparentColour = new UColor;
        transparentColour->setChannels(key->red, key->green, key->blue);
    }
    changedAndNotify();
}

UBitmap::~UBitmap() {
    releaseImage();
    releaseKeyedImage();
    delete[] pixels;
    pixels = nullptr;
    delete transparentColour;
    transparentColour = nullptr;
}

CmObject* UBitmap::clone() const {
    // The const is cast away because reading the original's size can load it or allocate its
    // pixels.
    return new UBitmap(const_cast<UBitmap*>(this));
}

int32 UBitmap::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<IBitmap>(this, iid, obj))
        return kResultOk;
    return CmObject::getInterface(iid, obj);
}

void UBitmap::releaseImage() {
    CGImageRelease(image);
    image = nullptr;
    // A plain image made afresh after a change: the keyed one is out of date.
    if (changed)
        releaseKeyedImage();
}

void UBitmap::releaseKeyedImage() {
    CGImageRelease(keyedImage);
    keyedImage = nullptr;
}

// Size and transparent colour stay. As no image is left, the next load allocates a zeroed block,
// so the bitmap comes back fully transparent at the same size.
void UBitmap::purge() {
    releaseImage();
    releaseKeyedImage();
    delete[] pixels;
    pixels = nullptr;
}

bool UBitmap::reset() {
    purge();
    delete transparentColour;
    transparentColour = nullptr;
    changedAndNotify();
    return false;
}

void UBitmap::changedAndNotify() {
    // Set before the signal, so a dependent that asks for the image while being notified gets a
    // rebuilt one.
    changed = true;
    signalChange(1);
}

CGImageRef UBitmap::makeImage(uint8* pixels, int32 width, int32 height, int32 rowBytes, int32 depth,
                              const UColor* transparent) {
    if (!pixels || width <= 0 || height <= 0)
        return nullptr;
    size_t bytes = size_t(rowBytes) * size_t(height);
    // The image takes its own copy of the bytes when it is made: the pixel
    // block may be freed or rewritten while the image is still held.
    CGDataProviderRef provider;
    if (!transparent) {
        // No release callback is given: the pixels stay the property of the caller.
        provider = CGDataProviderCreateWithData(nullptr, pixels, bytes, nullptr);
    } else {
        // Colour channels have 16 bits and the pixels 8, so the high byte is compared: 0xFF00
        // becomes 0xFF.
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
    // The image holds its own reference to the provider. A keyed provider frees its reader through
    // releaseTransparent when the last reference goes.
    CGDataProviderRelease(provider);
    return made;
}

CGImageRef UBitmap::load() {
    if (image && !changed)
        return image;
    // Must come before the flag is cleared below, because releaseImage looks at it to decide
    // whether the keyed image goes too.
    releaseImage();
    if (!pixels && !createPixels())
        return nullptr;
    image = makeImage(pixels, size.h, size.v, size.h * 4, 32, transparentColour);
    // Cleared even if no image could be made; the null image is enough to make the next call try
    // again.
    changed = false;
    return image;
}

URect UBitmap::getRect() {
    return load() ? URect(0, 0, getWidth(), getHeight()) : URect();
}

int32 UBitmap::getWidth() {
    // With pixels at hand the size is known without building an image. Without them, asking for
    // the size can allocate the block.
    if (!pixels && !load())
        return 0;
    return size.h;
}

int32 UBitmap::getHeight() {
    if (!pixels && !load())
        return 0;
    return size.v;
}

int32 UBitmap::getDepth() {
    // Allocates only the pixels, not the image. The answer is 32 even when that fails.
    if (!pixels)
        createPixels();
    return 32;
}

void UBitmap::setTransparentColor(const UColor& colour) {
    if (!transparentColour)
        transparentColour = new UColor;
    // The values are copied, so the caller keeps its colour. The key is built into the image by
    // makeImage, hence the change notice that follows.
    transparentColour->setChannels(colour.red, colour.green, colour.blue);
    changedAndNotify();
}

void UBitmap::clearTransparentColor() {
    delete transparentColour;
    transparentColour = nullptr;
    changedAndNotify();
}

bool UBitmap::createPixels() {
    // The old block goes first, so a call that fails leaves the bitmap without pixels, and row
    // pointers taken earlier are dead in either case.
    delete[] pixels;
    pixels = nullptr;
    if (size.h <= 0 || size.v <= 0)
        return false;
    // In 64 bits: width x height x 4 overflows 32 bits long before memory
    // runs out.
    int64 bytes = int64(size.h) * int64(size.v) * 4;
    // 32768 x 16384 pixels need 2147483648 bytes, one more than the limit, and are refused.
    if (bytes > kMaxPixelBytes)
        return false;
    pixels = new (std::nothrow) uint8[size_t(bytes)]();
    changed = true;
    return pixels != nullptr;
}

uint8* UBitmap::getRow(int32 y) {
    if (!pixels || y < 0 || y >= size.v)
        return nullptr;
    // Rows follow one another without padding: in a bitmap 10 wide, row 2 starts at byte 80.
    return pixels + size_t(y) * size_t(size.h) * 4;
}

int32 UBitmap::load(IPath*, int32) {
    return 1;
}

bool UBitmap::drawFrom(UBitmap* source, const URect& sourceRect, const URect& destRect,
                       int16 mode) {
    {
        // The inner scope ends the offscreen before the change is signalled, so dependents are
        // told once the drawing is over.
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
            // Opaque alpha, under which premultiplied and plain colour bytes are the same.
            p[0] = 0xFF;
            p[1] = uint8(colour.red >> 8);
            p[2] = uint8(colour.green >> 8);
            p[3] = uint8(colour.blue >> 8);
        }
    }
    changedAndNotify();
}

UBitmap* UBitmap::createSection(const URect& rect) {
    if (rect.isEmpty() || !load())
        return nullptr;
    URect part(0, 0, getWidth(), getHeight());
    // part shrinks to what both rectangles share. Pixels can still be null after a successful load
    // when a subclass supplies its image in another way.
    if (!part.intersect(rect) || !pixels)
        return nullptr;
    auto* section = new UBitmap(Point(part.getWidth(), part.getHeight()));
    if (!section->createPixels()) {
        section->dropReference();
        return nullptr;
    }
    // For (8, 2, 20, 6) on a 16 x 16 bitmap the part is 8 wide and 4 high: 32 bytes are copied
    // from byte 32 of rows 2 to 5.
    for (int32 y = 0; y < part.getHeight(); y++)
        std::memcpy(section->getRow(y), getRow(part.top + y) + part.left * 4,
                    size_t(part.getWidth()) * 4);
    if (transparentColour)
        section->setTransparentColor(*transparentColour);
    return section;
}

void UBitmap::draw(UDrawDevice* device, const URect& sourceRect, const URect& destRect,
                   int16 mode) {
    if (mode == 5 || mode == 8) {
        drawDisabled(this, device, sourceRect, destRect, mode == 8);
        return;
    }
    drawPlain(this, device, sourceRect, destRect, mode);
}

void UBitmap::drawPlain(UBitmap* bitmap, UDrawDevice* device, const URect& sourceRect,
                        const URect& destRect, int16 mode) {
    if (!bitmap || !device)
        return;
    // Pixels at hand need no image yet: the drawing builds the one it needs
    // (a keyed one in mode 3).
    if (!bitmap->getRow(0) && !bitmap->load()) {
        // A bitmap that cannot be loaded shows where it would be.
        device->resetPen(0);
        device->frameRect(destRect);
        return;
    }
    UBitmapImp::draw(bitmap, device, sourceRect, destRect, 255, mode);
}

int32 UBitmap::drawDisabled(UBitmap* bitmap, UDrawDevice* device, const URect& sourceRect,
                            const URect& destRect, bool keyFromScheme) {
    if (!bitmap || !device)
        return 0;
    auto* work = new UDIBitmap(Point(sourceRect.getWidth(), sourceRect.getHeight()), 32);
    uint8* first = work->getRow(0);
    if (!first) {
        work->dropReference();
        return 0;
    }
    URect all(0, 0, sourceRect.getWidth(), sourceRect.getHeight());
    work->drawFrom(bitmap, sourceRect, all, 4);

    const UColor* key = bitmap->getTransparentColor();
    if (!key && keyFromScheme)
        key = UMainSchemeColors::getKeyColor();
    // Asks the original, not the working copy, which is made 32 deep in any case.
    bool fullDepth = bitmap->getDepth() == 32;
    uint8 kr = key ? uint8(key->red >> 8) : 0;
    uint8 kg = key ? uint8(key->green >> 8) : 0;
    uint8 kb = key ? uint8(key->blue >> 8) : 0;
    for (int32 y = 0; y < all.bottom; y++) {
        uint8* p = work->getRow(y);
        for (int32 x = 0; x < all.right; x++, p += 4) {
            if (key && p[1] == kr && p[2] == kg && p[3] == kb) {
                // Fully transparent: the working pixels are premultiplied,
                // so colour bytes under alpha 0 would still show.
                std::memset(p, 0, 4);
                continue;
            }
            int32 sum = p[1] + p[2] + p[3];
            // A third of the alpha, so 255 becomes 85; other depths get a fixed 80.
            p[0] = fullDepth ? uint8(p[0] / 3) : 80;
            // The sum covers three channels, so white has 765 and gives 69 by the first divisor
            // and 23 by the second. Both stay below the new alpha of 85 or 80, as premultiplied
            // pixels require.
            uint8 grey = uint8(fullDepth && !key ? sum / 11 : sum / 33);
            p[1] = p[2] = p[3] = grey;
        }
    }
    work->setChanged();
    UBitmapImp::draw(work, device, all, destRect, 255, 6);
    work->dropReference();
    return 1;
}

bool UBitmap::refresh() {
    changedAndNotify();
    return true;
}

CGImageRef UBitmap::getCGImage() {
    return CGImageRetain(load());
}

CGImageRef UBitmap::getWhiteKeyedImage() {
    // Every change sets the flag, and every load that clears it releases
    // the keyed image first: a kept keyed image is current while it is clear.
    if (keyedImage && !changed)
        return CGImageRetain(keyedImage);
    if (transparentColour)
        return getCGImage();
    // The keyed image is made as the bitmap's image with white as its
    // transparent colour for the moment.
    releaseImage();
    releaseKeyedImage();
    // load reads this member when it builds the image, so the key is set just for that call. The
    // flag is set directly, without a signal, because the picture has not changed for dependents.
    transparentColour = new UColor(int32(1));
    changed = true;
    CGImageRef made = getCGImage();
    delete transparentColour;
    transparentColour = nullptr;
    // Equal when load stored its result in this object. There are then two references: the
    // member's, which passes to keyedImage, and the one getCGImage added for the caller.
    if (made && made == image) {
        // Kept as the keyed image; no plain image, so load makes that one
        // afresh when it is asked for.
        keyedImage = image;
        image = nullptr;
        changed = false;
        return made;
    }
    // A bitmap whose image is another bitmap's keeps nothing.
    changed = true;
    return made;
}

void UBitmap::drawImage(UDrawDevice* device, const URect& sourceRect, const URect& destRect,
                        int32 alpha, int16 mode) {
    UBitmapImp::draw(this, device, sourceRect, destRect, alpha, mode);
}

void drawBitmapInRect(UDrawDevice* device, UBitmap* bitmap, const URect& r, bool stretch) {
    if (!device || !bitmap)
        return;
    // Empty when the bitmap cannot be loaded, which the size check then catches.
    URect b = bitmap->getRect();
    int32 bw = b.getWidth(), bh = b.getHeight();
    // Nothing to fit: a bitmap without size would divide by zero.
    if (bw <= 0 || bh <= 0)
        return;
    int32 rw = r.getWidth(), rh = r.getHeight();
    if (!stretch && bw <= rw && bh <= rh) {
        int32 left = r.left + (rw - bw) / 2, top = r.top + (rh - bh) / 2;
        device->drawBitmap(bitmap, UPoint(left, top), 3);
        return;
    }
    URect target = r;
    // Full width is tried first, with a 64-bit product against overflow. 200 x 100 into 50 x 50
    // gives a height of 25, placed from 12 to 37.
    int64 h = int64(bh) * rw / bw;
    if (h > rh) {
        // Too tall at full width, so the height is filled instead: 100 x 200 into 50 x 50 would be
        // 100 high, and gets a width of 25.
        int32 w = int32(int64(bw) * rh / bh);
        target.left = r.left + (rw - w) / 2;
        target.right = target.left + w;
    } else {
        target.top = r.top + (rh - int32(h)) / 2;
        target.bottom = target.top + int32(h);
    }
    device->drawBitmapRect(bitmap, b, target, 4);
}

}  // namespace Kestrovan
