// UBitmapSection: a rectangle of a larger bitmap seen as a bitmap of its
// own, with (0, 0) at the rectangle's top-left corner. It draws, measures and
// receives drawing through the bitmap it is cut from, without copying.
// UBitmapFile: a bitmap whose pixel memory is given to it rather than made
// by it: its load never allocates.
#pragma once

#include "gui/graphics/udelegatedbitmap.h"

namespace Kestrovan {

class UBitmapSection : public UDelegatedBitmap {
    FCLASS(UBitmapSection, UDelegatedBitmap)

public:
    // No check that the rectangle lies inside the source.
    UBitmapSection(UBitmap* source, const URect& section)
        : UDelegatedBitmap(source), section(section) {}
    CmObject* clone() const override { return new UBitmapSection(source, section); }

    const URect& getSection() const { return section; }

    URect getRect() override;
    int32 getWidth() override { return section.getWidth(); }
    int32 getHeight() override { return section.getHeight(); }
    bool drawFrom(UBitmap* from, const URect& sourceRect, const URect& destRect,
                  int16 mode) override;
    bool markRectChanged(UDrawDevice* device, const URect& deviceRect, const URect& bitmapRect,
                         int16 mode) override;
    UBitmap* createSection(const URect& rect) override;
    void draw(UDrawDevice* device, const URect& sourceRect, const URect& destRect,
              int16 mode) override;

private:
    URect toSource(const URect& rect) const;

    URect section;
};

class UBitmapFile : public UBitmap {
    FCLASS(UBitmapFile, UBitmap)

public:
    UBitmapFile() = default;
    // A copy of the original's picture.
    explicit UBitmapFile(UBitmap* original) : UBitmap(original) {}
    CmObject* clone() const override { return new UBitmapFile(const_cast<UBitmapFile*>(this)); }

    // The picture of the given pixels; null when there are none.
    CGImageRef load() override;
    using UBitmap::load;
};

}  // namespace Kestrovan
