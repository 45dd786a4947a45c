// USkinBitmap: stands for the bitmap of a name in the current skin and looks
// it up again whenever the skin changes. Without a skin, or when the skin
// has no bitmap of the name, it is an empty bitmap: size 0, not valid,
// drawing nothing.
//
// The current skin's bitmaps belong to the view builder, a higher library:
// it sets the lookup hook (findSkinBitmap) and tells the skin-dependent
// objects of a skin change (ISkinDependent::notifySkinChanged).
#pragma once

#include "base/fslotregistry.h"
#include "base/fstring.h"
#include "gui/core/iskindependent.h"
#include "gui/graphics/ubitmap.h"

namespace Kestrovan {

class USkinBitmap : public UBitmap, public ISkinDependent {
    FCLASS(USkinBitmap, UBitmap)

public:
    // The bitmap resource of the name in the current builder's description
    // (one reference for the caller), or null.
    typedef UBitmap* (*FindSkinBitmap)(const char* name);
    static inline FindSkinBitmap findSkinBitmap = nullptr;
    static inline const FSlot findSkinBitmapSlot{&findSkinBitmap, "USkinBitmap::findSkinBitmap",
                                                 "kestrovan_gui_graphics",
                                                 FSlot::filledBy("kestrovan_gui_descriptions")};

    explicit USkinBitmap(const char* name);
    ~USkinBitmap() override;
    CmObject* clone() const override;

    // Looks the name up again.
    virtual void reload();
    void skinChanged() override { reload(); }
    const String& getName() const { return name; }

    bool isValid() override { return held != nullptr; }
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
    bool createPixels() override;
    bool drawFrom(UBitmap* from, const URect& sourceRect, const URect& destRect,
                  int16 mode) override;
    bool markRectChanged(UDrawDevice* device, const URect& deviceRect, const URect& bitmapRect,
                         int16 mode) override;
    UBitmap* createSection(const URect& rect) override;
    void draw(UDrawDevice* device, const URect& sourceRect, const URect& destRect,
              int16 mode) override;
    // Scales the skin's own picture to the size (width in h, height in v):
    // true when it now holds a new bitmap of that size.
    bool resize(const UPoint& newSize);
    // The held bitmap.
    UBitmap* getSourceBitmap() override { return held; }

private:
    void hold(UBitmap* bitmap, bool addReference);

    UBitmap* held = nullptr;
    String name;
};

}  // namespace Kestrovan
