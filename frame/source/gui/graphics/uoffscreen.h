// UOffscreen: the drawing device that draws into memory instead of a window.
//
// The bitmap form draws into a bitmap's own pixels through a CoreGraphics
// bitmap context over them (8 bits per channel, alpha first and
// premultiplied, in the generic RGB space), flipped so that v grows
// downwards as in views: pixel (0, 0) is the first pixel of the bitmap's
// first row. The context converts only what its drawings touch, so a
// short-lived offscreen on a large bitmap is cheap. Ending the offscreen
// brings what was drawn into the bitmap's memory, marks the bitmap changed
// and signals change 1 to its dependents.
//
// The view form has no pixels: it carries a rectangle in window coordinates
// for a view; a draw port handed one draws through the window's own device
// clipped to that rectangle. A process-wide count holds how many view-form
// offscreens are alive.
//
// The drawing library makes bitmap-form offscreens (drawing into bitmaps,
// measuring text). What needs a view (the view's place in its window, the
// view's drawing device) the views library provides through the two slots
// below, which it fills when it loads.
#pragma once

#include <algorithm>

#include "base/fslotregistry.h"
#include "gui/graphics/cgcolorsupport.h"
#include "gui/graphics/ubitmap.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/uphysicaldrawdevice.h"

namespace Kestrovan {

class UOffscreen : public UPhysicalDrawDevice {
    FCLASS(UOffscreen, UPhysicalDrawDevice)

public:
    // The bitmap form on the bitmap (kept alive by the caller; the offscreen
    // holds a reference for its life as well), owned by the view or none.
    explicit UOffscreen(UBitmap* bitmap, CmObject* ownerView = nullptr) : bitmap(bitmap) {
        owner = ownerView;
        if (!bitmap)
            return;
        bitmap->addReference();
        area = URect(0, 0, bitmap->getWidth(), bitmap->getHeight());
        uint8* memory = bitmap->getRow(0);
        if (!memory && bitmap->createPixels())
            memory = bitmap->getRow(0);
        int32 rowBytes = bitmap->getWidth() * 4;
        CGBitmapInfo layout = kCGImageAlphaPremultipliedFirst;
        if (bitmap->isOfClass("UDIBitmap", true)) {
            auto* dib = static_cast<UDIBitmap*>(bitmap);
            rowBytes = dib->getRowBytes();
            // A bitmap below 32 bits keeps 32-bit pixels whose alpha byte
            // means nothing: the context takes them as opaque.
            if (dib->getDepth() != 32)
                layout = kCGImageAlphaNoneSkipFirst;
        }
        if (!memory || area.isEmpty())
            return;
        context = CGBitmapContextCreate(memory, size_t(area.right), size_t(area.bottom), 8,
                                        size_t(rowBytes), getGenericRGBColorSpace(), layout);
        if (!context)
            return;
        CGContextConcatCTM(context, CGAffineTransform{1, 0, 0, -1, 0, CGFloat(area.bottom)});
        CGContextSaveGState(context);
    }
    // The view form: rect in the view's coordinates, moved into its window's.
    UOffscreen(CmObject* view, const URect& rect);
    ~UOffscreen() override {
        if (!bitmap) {
            viewFormCount()--;
            if (viewFormCount() > 0 && !attached)
                return;
        }
        if (context) {
            CGContextRestoreGState(context);
            CGContextRelease(context);  // the drawn pixels reach the bitmap
            context = nullptr;
        }
        if (owner && attached && viewDevice)
            viewDevice(owner, this, false);
        if (bitmap) {
            bitmap->setChanged();
            bitmap->signalChange(1);
            bitmap->dropReference();
        }
    }

    // A new offscreen of the same form on the same bitmap or area, with a
    // context of its own over the same pixels (never a shared one, which two
    // owners would release twice); a view-form copy counts as alive.
    CmObject* clone() const override {
        auto* copy = bitmap ? new UOffscreen(bitmap, owner) : new UOffscreen(area);
        copy->owner = owner;
        return copy;
    }

    // Lines and framed rectangles are clipped to the square from the
    // minimum to the maximum before they reach CoreGraphics.
    int32 getCoordinateMin() override { return -5; }
    int32 getCoordinateMax() override { return std::max(area.right, area.bottom) + 10; }

    const URect& getArea() const { return area; }
    UBitmap* getBitmap() const { return bitmap; }
    bool isAttached() const { return attached != 0; }

    // False, doing nothing, while more than one view-form offscreen is
    // alive. Otherwise, with an owner view, attach asked for and not yet
    // attached: becomes the view's drawing device. Answers whether there is
    // a context.
    bool attachToView(bool attach);
    // What was drawn stays in the bitmap: nothing is copied; true when a
    // device is given.
    bool copyToDevice(UDrawDevice* device, const URect* target, int16 mode) {
        (void)target, (void)mode;
        return device != nullptr;
    }

    // The number of view-form offscreens alive.
    static int32 getViewFormCount() { return viewFormCount(); }

    // The view's origin in its window's coordinates.
    using WindowOriginFinder = Point (*)(CmObject* view);
    static inline WindowOriginFinder windowOriginOf = nullptr;
    static inline const FSlot windowOriginOfSlot{&windowOriginOf, "UOffscreen::windowOriginOf",
                                                 "kestrovan_gui_graphics",
                                                 FSlot::filledBy("kestrovan_gui_views")};
    // Makes the offscreen the view's drawing device (true) or, when it is
    // the view's device, lets the view forget it (false).
    using ViewDeviceSetter = void (*)(CmObject* view, UOffscreen* offscreen, bool set);
    static inline ViewDeviceSetter viewDevice = nullptr;
    static inline const FSlot viewDeviceSlot{&viewDevice, "UOffscreen::viewDevice",
                                             "kestrovan_gui_graphics",
                                             FSlot::filledBy("kestrovan_gui_views")};

private:
    // A view-form copy.
    explicit UOffscreen(const URect& windowArea) : area(windowArea) { viewFormCount()++; }

    static int32& viewFormCount() {
        static int32 count = 0;
        return count;
    }

    UBitmap* bitmap = nullptr;
    URect area;
    int32 attached = 0;
};

}  // namespace Kestrovan
