// UBitmap: the base of every bitmap, and IBitmap, the row access that the
// pixel bitmaps give. Of the bitmap object this holds what the drawing
// device and the device-independent bitmap rely on: the size, the optional
// transparent colour, a pixel block of its own (width x 4 bytes per row,
// A,R,G,B), the cached platform image and the changed flag, the generic
// versions of the virtual operations, and the image drawing of UBitmapImp.
// The other kinds of bitmaps complete it in place.
#pragma once

#include "coregraphics/cgimage.h"
#include "gui/graphics/ucolor.h"
#include "gui/graphics/ugeometry.h"

namespace Kestrovan {

class UDrawDevice;
class UPhysicalDrawDevice;

// What IBitmap::getBitmapInfo fills.
struct UBitmapInfo {
    int32 width = 0;
    int32 height = 0;
    int16 depth = 0;
    CGImageRef previousImage = nullptr;  // the cached image before the call
    CGImageRef image = nullptr;
    int32 rowBytes = 0;
};

class IBitmap {
public:
    // 0 and the record filled; 1 when the bitmap gives none (or info is null).
    virtual int32 getBitmapInfo(UBitmapInfo* info) = 0;
    // Row y of the pixels; null outside them.
    virtual uint8* getRow(int32 y) = 0;

protected:
    ~IBitmap() = default;
};

class UBitmap : public CmObject, public IBitmap {
    FCLASS(UBitmap, CmObject)

public:
    UBitmap() = default;
    explicit UBitmap(const Point& size) : size(size) {}
    ~UBitmap() override;
    UBitmap(const UBitmap&) = delete;
    UBitmap& operator=(const UBitmap&) = delete;

    virtual bool isValid() { return load() != nullptr; }
    // The platform image, rebuilt from the pixels after a change (not
    // retained); null without pixels.
    virtual CGImageRef load();
    // Reading from an archive stays reachable beside it.
    using CmObject::load;
    virtual URect getRect();
    virtual int32 getWidth() { return size.h; }
    virtual int32 getHeight() { return size.v; }
    // Makes sure the pixels exist; 32.
    virtual int32 getDepth();
    virtual void setTransparentColor(const UColor& colour);
    virtual void clearTransparentColor();
    virtual bool hasTransparency() { return transparentColour != nullptr; }
    virtual UColor* getTransparentColor() { return transparentColour; }
    // A zeroed block of width x height x 4 bytes; true when it exists.
    virtual bool createPixels();
    // Draws a part of the source into this bitmap through an offscreen.
    virtual bool drawFrom(UBitmap* source, const URect& sourceRect, const URect& destRect,
                          int16 mode);
    virtual bool markRectChanged(UDrawDevice* device, const URect& deviceRect,
                                 const URect& bitmapRect, int16 mode);
    virtual void fill(const UColor& colour);
    // A new bitmap of the part of this one inside rect (one reference for the
    // caller), or null.
    virtual UBitmap* createSection(const URect& rect);
    virtual void draw(UDrawDevice* device, const URect& sourceRect, const URect& destRect,
                      int16 mode);
    virtual bool refresh();
    virtual UBitmap* getSourceBitmap() { return this; }
    // load's image with one retain for the caller.
    virtual CGImageRef getCGImage();

    int32 getBitmapInfo(UBitmapInfo*) override { return 1; }
    uint8* getRow(int32 y) override;

    // Draws part src of the platform image into dst on the device with the
    // alpha (0..255).
    void drawImage(UDrawDevice* device, const URect& sourceRect, const URect& destRect, int32 alpha,
                   int16 mode);

    void setChanged() { changed = true; }
    bool isChanged() const { return changed; }

    // An image of rows of rowBytes at pixels; with a transparent colour the
    // pixels of that colour come out fully transparent. Null without pixels.
    static CGImageRef makeImage(uint8* pixels, int32 width, int32 height, int32 rowBytes,
                                int32 depth, const UColor* transparent);

protected:
    // Marks the bitmap changed and tells its dependents (message 1).
    void changedAndNotify();
    void releaseImage();

    UPoint size{0, 0};
    UColor* transparentColour = nullptr;
    uint8* pixels = nullptr;  // the platform handle
    CGImageRef image = nullptr;
    bool changed = true;
};

namespace UBitmapImp {

// Draws the bitmap's image part src into dst on the device: clipped to dst
// within the device's clip, the source flipped and scaled onto dst, at
// alpha / 255. Mode 3 treats white as transparent for a bitmap without a
// transparent colour.
void draw(UBitmap* bitmap, UDrawDevice* device, const URect& src, const URect& dst, int32 alpha,
          int16 mode);

}  // namespace UBitmapImp

}  // namespace Kestrovan
