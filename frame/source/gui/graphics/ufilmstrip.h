// UFilmStrip: one bitmap holding a row or a column of equally sized frames,
// presented as a bitmap the size of one frame. Every rectangle the bitmap
// operations are given is mapped onto the current frame of the strip.
#pragma once

#include "gui/graphics/ubitmap.h"

namespace Kestrovan {

class UFilmStrip : public UBitmap {
    FCLASS(UFilmStrip, UBitmap)

public:
    enum Orientation : int32 { kVertical = 0, kHorizontal = 1 };
    // The interval when a description gives none above 0.
    static constexpr int32 kDefaultInterval = 100;

    // The strip gets one reference; a count of 0 becomes 1.
    UFilmStrip(UBitmap* strip, int32 count, int32 orientation, int32 interval, int32 currentFrame);
    ~UFilmStrip() override;
    UFilmStrip(const UFilmStrip&) = delete;
    UFilmStrip& operator=(const UFilmStrip&) = delete;
    CmObject* clone() const override;

    void setFrame(int32 index);
    int32 getFrame() const { return currentFrame; }
    int32 getFrameCount() const { return frameCount; }
    int32 getOrientation() const { return orientation; }
    int32 getInterval() const { return interval; }
    UBitmap* getStrip() const { return strip; }
    // Frame i in strip coordinates.
    void getFrameRect(URect& rect, int32 index);
    // Frame i at its natural size with its top-left at the point.
    void drawFrame(UDrawDevice* device, const UPoint& point, int32 index, int16 mode);
    // The frame chosen by the fraction (clamped to 0..1, rounded) at the
    // top-left of destRect, not scaled.
    void drawFrameAt(UDrawDevice* device, double fraction, const URect& destRect, int16 mode);
    // The first (count x fraction) frames together, at the point, mode 4.
    void drawFraction(UDrawDevice* device, double fraction, const UPoint& point);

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
    bool createPixels() override { return true; }
    bool drawFrom(UBitmap* from, const URect& sourceRect, const URect& destRect,
                  int16 mode) override;
    bool markRectChanged(UDrawDevice* device, const URect& deviceRect, const URect& bitmapRect,
                         int16 mode) override;
    UBitmap* createSection(const URect& rect) override;
    void draw(UDrawDevice* device, const URect& sourceRect, const URect& destRect,
              int16 mode) override;
    bool refresh() override { return false; }
    UBitmap* getSourceBitmap() override { return strip; }

private:
    int32 frameWidth();
    int32 frameHeight();
    URect mapped(const URect& rect) const;

    UBitmap* strip;
    int32 frameCount;
    int32 orientation;
    int32 currentFrame = 0;
    int32 interval;
    UTransform2D frameTransform;
};

}  // namespace Kestrovan
