// The sliders drawn with bitmaps: they share USlider's geometry, mouse,
// wheel and keys and replace its drawing.
//
// UBitmapSlider draws a skin's background bitmap as the track (at an offset,
// scaled, tiled, split into an "off" and an "on" image, or in segments) and
// a handle bitmap as the handle, with light strips and the value's text.
// URibbonSlider shows the frame of a film strip that follows the value,
// optionally several turns over the range, and an optional handle bitmap.
#pragma once

#include "gui/controls/uslider.h"
#include "gui/graphics/ucolor.h"

namespace Kestrovan {

class UBitmap;
class UFilmStrip;

class UBitmapSlider : public USlider {
    FCLASS(UBitmapSlider, USlider)

public:
    // Keeps a reference on each bitmap given (either may be null). The
    // handle size is the handle bitmap's length along the track (1 without
    // one); a horizontal "showvalue" slider makes it wide enough for the
    // texts of the minimum and the maximum.
    UBitmapSlider(const URect& frame, int32 style, UValue* value, UBitmap* handle,
                  UBitmap* background, const UPoint& offset);
    ~UBitmapSlider() override;

    CmObject* clone() const override;
    // Transparent bitmaps (or none behind the track) are redrawn through
    // the window in one pass.
    bool redrawRect(const URect& rect) override;
    void onSizeChanged(const URect& oldBounds) override;
    void drawTrack(UDrawPort& port, const URect& updateRect, bool force) override;
    void drawHandle(UDrawPort& port, URect& handleRect, bool force) override;

    // The light strip's and the value text's colour (its red, green and
    // blue).
    void setStripColor(const UColor& colour);
    const UColor& getStripColor() const { return stripColor; }
    UBitmap* getBackground() const { return background; }
    UBitmap* getHandleBitmap() const { return handle; }
    // The light strip for a handle rectangle.
    URect getLightStripRect(const URect& handleRect);

protected:
    UBitmapSlider(const UBitmapSlider& source, ControlCopyTag tag);
    void drawSplit(UDrawPort& port, float normalized);
    void drawTiled(UDrawPort& port);
    void drawSegments(UDrawPort& port, float normalized);
    // One piece of the background; nothing for an empty rectangle.
    void drawPiece(UDrawPort& port, const URect& source, const URect& destination);

    UBitmap* background = nullptr;
    UPoint offset;
    UBitmap* handle = nullptr;
    UColor stripColor;
};

class URibbonSlider : public USlider {
    FCLASS(URibbonSlider, USlider)

public:
    // Keeps a reference on the ribbon and the handle bitmap given (either
    // may be null). A rotary multiplier above 0 runs that many turns of the
    // ribbon over the value range.
    URibbonSlider(const URect& frame, int32 style, UValue* value, UFilmStrip* ribbon,
                  int32 rotaryMultiplier, UBitmap* handle);
    ~URibbonSlider() override;

    CmObject* clone() const override;
    void drawTrack(UDrawPort& port, const URect& updateRect, bool force) override;
    void drawHandle(UDrawPort& port, URect& handleRect, bool force) override;

    // The ribbon's fraction for a normalised value.
    double getRibbonFraction(float normalized) const;
    UFilmStrip* getRibbon() const { return ribbon; }
    int32 getRotaryMultiplier() const { return rotaryMultiplier; }

protected:
    URibbonSlider(const URibbonSlider& source, ControlCopyTag tag);

    UFilmStrip* ribbon = nullptr;
    UBitmap* handle = nullptr;
    int32 rotaryMultiplier = 0;
};

}  // namespace Kestrovan
