// A scroll bar drawn from the twelve pictures of a bitmap collection:
// arrows (normal and pressed halves), track and thumb (middle and caps) for
// each orientation. Arrows step by lines, the track by pages, the thumb is
// dragged; a held button repeats after 500 ms, then every 20 ms. Entries the
// collection lacks count as empty pictures: they measure 0 and draw nothing.
#pragma once

#include "gui/controls/ucontrol.h"

namespace Kestrovan {

class UBitmap;
class UBitmapCollection;
class UDrawDevice;

class UBitmapScrollBar : public UControl {
    FCLASS(UBitmapScrollBar, UControl)

public:
    enum Style : int32 { kVertical = 0x1 };
    // The collection's entries.
    enum Entry : int32 {
        kUpArrow = 0,
        kDownArrow,
        kVerticalTrack,
        kVerticalThumb,
        kVerticalThumbTop,
        kVerticalThumbBottom,
        kLeftArrow,
        kRightArrow,
        kHorizontalTrack,
        kHorizontalThumb,
        kHorizontalThumbLeft,
        kHorizontalThumbRight,
    };
    enum Part : int32 {
        kNoPart = 0,
        kFirstArrow,
        kSecondArrow,
        kTrackBefore,
        kTrackAfter,
        kThumb,
    };

    // Without a value, a scroll value of its own. The bar is narrowed to the
    // arrows' thickness. The stretch flag and the draw mode are the
    // builder's (track and thumb stretched, plain drawing).
    UBitmapScrollBar(const URect& frame, UBitmapCollection* collection, int32 style, UValue* value,
                     int32 stretch = 1, int32 thumbMargin = 2, int16 mode = 4);
    ~UBitmapScrollBar() override;

    void objectUpdated(CmObject* changed, int32 message) override;
    int32 handleMessage(FMessage& message) override;
    CmObject* clone() const override;
    void drawContent(const URect& region) override;
    bool onMouseDown(const Point& where) override;
    void onSizeChanged(const URect& oldBounds) override;
    void updateBounds() override;

    // The value's span (max - min), in 64 bits.
    virtual int64 getRange();

    // Everything the bar shows, on the device in view coordinates.
    void drawBar(UDrawDevice& device, const URect& update);
    // The thumb's rectangle and length for the value now.
    void computeThumb();

    bool isVertical() const { return (style & kVertical) != 0; }
    int32 getArrowLength() const { return arrowLength; }
    int32 getThickness() const { return thickness; }
    int32 getTrackLength() const { return trackLength; }
    int32 getLineStep() const { return lineStep; }
    int32 getPageStep() const { return pageStep; }
    int32 getThumbLength() const { return thumbLength; }
    const URect& getThumbRect() const { return thumbRect; }
    bool thumbFillsTrack() const { return thumbFills; }
    bool isCollapsed() const { return collapsed; }
    int32 getPressedPart() const { return pressedPart; }
    UBitmapCollection* getCollection() const { return collection; }

protected:
    UBitmapScrollBar(const UBitmapScrollBar& source, ControlCopyTag tag);
    // The entry, or null when the collection lacks it.
    UBitmap* entry(int32 index) const;
    int32 entryWidth(int32 index) const;
    int32 entryHeight(int32 index) const;
    int32 barLength() { return isVertical() ? getHeight() : getWidth(); }
    void arrowRects(URect& first, URect& second, bool hitAreas);
    void drawArrow(UDrawDevice& device, int32 index, const URect& rect, bool pressed);
    void drawTrackPart(UDrawDevice& device, const URect& track, const URect& part);
    void drawThumb(UDrawDevice& device);

    UBitmapCollection* collection = nullptr;
    int32 arrowLength = 0;
    int32 thickness = 0;
    int32 trackLength = 1;
    int32 lineStep = 1;
    int32 pageStep = 5;
    int64 range = 0;
    int32 thumbLength = 0;
    URect thumbRect;
    bool thumbFills = false;
    bool collapsed = false;
    int32 pressedPart = kNoPart;
    int32 stretch = 1;
    int32 thumbMargin = 2;
    int16 mode = 4;
};

}  // namespace Kestrovan
