// UOffscreen: a drawing device over a bitmap's own memory: a CoreGraphics
// bitmap context over the pixels of the bitmap (its rows as IBitmap gives
// them), 8 bits per channel, alpha first and premultiplied, in the generic
// RGB space, flipped so that v grows downwards. Closing it (the destructor)
// brings what was drawn into the bitmap's memory.
//
// Of the offscreen drawing of the dialogs subsystem this holds what the
// drawing library needs (drawing into bitmaps, measuring); kept in this
// header so that the drawing library reaches it without linking the
// subsystem, which completes the class in place (screen buffers, owners,
// copying to the screen).
#pragma once

#include <algorithm>

#include "frame/mac/cgcolorsupport.h"
#include "gui/graphics/ubitmap.h"
#include "gui/graphics/uphysicaldrawdevice.h"

namespace Kestrovan {

class UOffscreen : public UPhysicalDrawDevice {
    FCLASS(UOffscreen, UPhysicalDrawDevice)

public:
    explicit UOffscreen(UBitmap* bitmap, CmObject* ownerView = nullptr) : bitmap(bitmap) {
        owner = ownerView;
        if (!bitmap)
            return;
        rect = URect(0, 0, bitmap->getWidth(), bitmap->getHeight());
        UBitmapInfo info;
        int32 rowBytes = bitmap->getBitmapInfo(&info) == 0 ? info.rowBytes : 0;
        uint8* memory = bitmap->getRow(0);
        if (!memory && bitmap->createPixels())
            memory = bitmap->getRow(0);
        if (!rowBytes)
            rowBytes = bitmap->getWidth() * 4;
        if (!memory || rect.isEmpty())
            return;
        context = CGBitmapContextCreate(memory, size_t(rect.right), size_t(rect.bottom), 8,
                                        size_t(rowBytes), getGenericRGBColorSpace(),
                                        kCGImageAlphaPremultipliedFirst);
        if (!context)
            return;
        CGContextTranslateCTM(context, 0, rect.bottom);
        CGContextScaleCTM(context, 1, -1);
        CGContextSaveGState(context);
        bitmap->addReference();
    }
    ~UOffscreen() override {
        if (!context)
            return;
        CGContextRestoreGState(context);
        CGContextRelease(context);  // the pixels reach the bitmap's memory
        context = nullptr;
        bitmap->setChanged();
        bitmap->dropReference();
    }

    int32 getCoordinateMin() override { return -5; }
    int32 getCoordinateMax() override { return std::max(rect.getWidth(), rect.getHeight()) + 10; }
    const URect& getRect() const { return rect; }
    UBitmap* getBitmap() const { return bitmap; }
    // Whether the offscreen serves as its owner's screen for buffered
    // drawing: true when it has a context.
    bool attachToOwner(bool attach) { return attach && context != nullptr; }
    // Copying to the screen is not built: nothing is copied; true when a
    // device is given.
    bool copyTo(UDrawDevice* device, const URect*, int16) { return device != nullptr; }

private:
    UBitmap* bitmap = nullptr;
    URect rect;
};

}  // namespace Kestrovan
