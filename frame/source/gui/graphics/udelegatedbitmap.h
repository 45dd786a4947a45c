// UDelegatedBitmap: a bitmap that stands for another one (its source) and
// passes almost every operation to it; the base of animated bitmaps and
// sections. UAnimatedBitmap: a delegated bitmap on which an animation can
// play: while one plays, the animation draws the bitmap first.
#pragma once

#include "gui/graphics/ubitmap.h"

namespace Kestrovan {

class UAnimation;

class UDelegatedBitmap : public UBitmap {
    FCLASS(UDelegatedBitmap, UBitmap)

public:
    // The source gets one reference (a null source stays null).
    explicit UDelegatedBitmap(UBitmap* source);
    ~UDelegatedBitmap() override;
    CmObject* clone() const override;

    // One reference to the new source, the old one's dropped; 0.
    int32 setSource(UBitmap* newSource);
    UBitmap* getSource() const { return source; }

    CGImageRef load() override;
    using UBitmap::load;
    URect getRect() override;
    int32 getWidth() override;
    int32 getHeight() override;
    int32 getDepth() override;
    void setTransparentColor(const UColor& colour) override;
    void clearTransparentColor() override;
    bool hasTransparency() override;
    UColor* getTransparentColor() override;
    // A delegated bitmap keeps no pixels: nothing, true.
    bool createPixels() override { return true; }
    bool drawFrom(UBitmap* from, const URect& sourceRect, const URect& destRect,
                  int16 mode) override;
    bool markRectChanged(UDrawDevice* device, const URect& deviceRect, const URect& bitmapRect,
                         int16 mode) override;
    UBitmap* createSection(const URect& rect) override;
    void draw(UDrawDevice* device, const URect& sourceRect, const URect& destRect,
              int16 mode) override;
    // Nothing; false.
    bool refresh() override { return false; }
    // No pixels of its own, so no image: drawing goes to the source.
    CGImageRef getCGImage() override { return nullptr; }
    // Null record: 1. Else the passed-on size and depth, the source's data
    // as pixels, no row length (-1); 0.
    int32 getBitmapInfo(UBitmapInfo* info) override;

protected:
    UBitmap* source = nullptr;
};

class UAnimatedBitmap : public UDelegatedBitmap {
    FCLASS(UAnimatedBitmap, UDelegatedBitmap)

public:
    explicit UAnimatedBitmap(UBitmap* source) : UDelegatedBitmap(source) {}
    CmObject* clone() const override;

    // The animation asked first; when it drew nothing, the source.
    void draw(UDrawDevice* device, const URect& sourceRect, const URect& destRect,
              int16 mode) override;

    // Not counted: whoever starts an animation on the bitmap sets it and
    // clears it when the animation ends.
    void setAnimation(UAnimation* playing) { animation = playing; }
    UAnimation* getAnimation() const { return animation; }

private:
    UAnimation* animation = nullptr;
};

}  // namespace Kestrovan
