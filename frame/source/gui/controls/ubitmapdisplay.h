// Skinned value displays: UBitmapDisplay shows the frame of a film strip
// (one picture per value, stacked vertically) for the current value;
// UBitmapScale uncovers as much of a scale bitmap as the value asks, fills
// the rest from a background and can mark a second (peak) value.
#pragma once

#include "gui/controls/ucontrol.h"

namespace Kestrovan {

class UBitmap;
class UDrawDevice;

class UBitmapDisplay : public UControl {
    FCLASS(UBitmapDisplay, UControl)

public:
    enum Style : int32 {
        kInactiveDimmed = 0x1,  // "inactive-dimmed"
        kInactiveNoDraw = 0x2,  // "inactive-nodraw"
    };

    // Holds the bitmap (a reference; may be null).
    UBitmapDisplay(const URect& frame, UValue* value, UBitmap* bitmap, int32 style);
    ~UBitmapDisplay() override;

    int32 handleMessage(FMessage& message) override;
    CmObject* clone() const override;
    void drawContent(const URect& region) override;
    bool isUserEditable() override { return false; }

    // The value's frame of the strip on the device, in view coordinates.
    void drawFrame(UDrawDevice& device);
    UBitmap* getBitmap() const { return bitmap; }

protected:
    UBitmapDisplay(const UBitmapDisplay& source, ControlCopyTag tag);

    UBitmap* bitmap = nullptr;
};

class UBitmapScale : public UControl {
    FCLASS(UBitmapScale, UControl)

public:
    enum Style : int32 {
        kVertical = 0x1,    // "vertical" (the bar grows from the bottom)
        kManipulate = 0x2,  // "manipulate" (the mouse changes the value)
    };

    // Holds both bitmaps (a null one is skipped); watches the maximum value
    // without a reference.
    UBitmapScale(const URect& frame, UValue* value, UValue* maximum, int32 style, UBitmap* scale,
                 UBitmap* background, const UPoint& offset);
    UBitmapScale(const URect& frame, UValue* value, int32 style, UBitmap* scale,
                 UBitmap* background, const UPoint& offset);
    ~UBitmapScale() override;

    void objectUpdated(CmObject* changed, int32 message) override;
    int32 handleMessage(FMessage& message) override;
    CmObject* clone() const override;
    void drawContent(const URect& region) override;
    bool onMouseDown(const Point& where) override;
    bool isUserEditable() override { return (style & kManipulate) != 0; }

    virtual float getNormalizedValue();
    virtual float getNormalizedMaximum();

    // Below 1 counts as 1: the bar cannot move in steps of nothing.
    void setSegmentSize(int32 size) { segmentSize = size < 1 ? 1 : size; }
    int32 getSegmentSize() const { return segmentSize; }
    UValue* getMaximum() const { return maximum; }
    const UPoint& getOffset() const { return offset; }

    // The bar, the background and the mark on the device, in view
    // coordinates.
    void drawBar(UDrawDevice& device);

protected:
    UBitmapScale(const UBitmapScale& source, ControlCopyTag tag);
    int32 quantise(int32 x) const { return x / segmentSize * segmentSize; }

    int32 segmentSize = 1;
    UValue* maximum = nullptr;
    UBitmap* scale = nullptr;
    UBitmap* background = nullptr;
    UPoint offset;
};

}  // namespace Kestrovan
