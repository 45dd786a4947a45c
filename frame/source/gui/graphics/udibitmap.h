// UDIBitmap: the in-memory pixel bitmap: rows of 32-bit A,R,G,B pixels
// (colours premultiplied by alpha), row 0 at the top, each row a multiple of
// 64 bytes, and a platform image made from them on demand.
#pragma once

#include "gui/graphics/ubitmap.h"

namespace Kestrovan {

class FNPath;

class UDIBitmap : public UBitmap {
    CMCLASS(UDIBitmap, UBitmap)

public:
    // 1 x 1, no pixels, no opacity.
    UDIBitmap();
    // size.h x |size.v| pixels of 32 bits, zeroed; a depth below 32 makes the
    // bitmap opaque.
    UDIBitmap(const Point& size, int32 depth);
    // A copy of the source's pixels and opacity (no transparent colour).
    explicit UDIBitmap(UBitmap* source);
    ~UDIBitmap() override;

    CGImageRef load() override;
    URect getRect() override { return URect(0, 0, size.h, size.v); }
    int32 getDepth() override { return depth; }
    void setTransparentColor(const UColor& colour) override;
    void clearTransparentColor() override;
    bool hasTransparency() override { return transparentColour || !opaque; }
    bool createPixels() override;
    bool drawFrom(UBitmap* source, const URect& sourceRect, const URect& destRect,
                  int16 mode) override;
    void fill(const UColor& colour) override;
    UBitmap* createSection(const URect& rect) override;
    void draw(UDrawDevice* device, const URect& sourceRect, const URect& destRect,
              int16 mode) override;
    int32 getBitmapInfo(UBitmapInfo* info) override;
    uint8* getRow(int32 y) override;
    // Replaces the pixels by the image drawn into a new 32-bit block; false
    // when no drawing context could be made.
    virtual bool setImage(CGImageRef picture);

    int32 getRowBytes() const;
    // Allocates a zeroed block of the depth (on a bitmap without pixels).
    bool allocate(int32 newDepth);
    void setAlpha(uint8 value);
    void setAlphaFloor(uint8 level);
    void premultiplyAlpha();
    void unpremultiplyAlpha();
    int16 getOpacity() const { return opacity; }
    // The constant opacity the bitmap is drawn with (0..255), or -1 for the
    // pixels' own.
    void setOpacity(int16 value) { opacity = value; }

    CmObject* clone() const override;
    static FObject* create() { return new UDIBitmap; }

private:
    // Calls f(pixel) for every 32-bit pixel; nothing for other depths.
    template <class F>
    void forEachPixel(F f);

    int16 opacity = -1;
    FNPath* sourcePath = nullptr;
    int32 depth = 32;
    bool opaque = false;
};

}  // namespace Kestrovan
