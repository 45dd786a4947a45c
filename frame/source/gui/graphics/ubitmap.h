// UBitmap: the base of every bitmap, and IBitmap, the row access that the
// pixel bitmaps give. Of the bitmap object this holds what the drawing
// device and the device-independent bitmap rely on: the size, the optional
// transparent colour, a pixel block of its own (width x 4 bytes per row,
// A,R,G,B), the cached platform image and the changed flag, the generic
// versions of the virtual operations, and the image drawing of UBitmapImp.
// The other kinds of bitmaps complete it in place.
#pragma once

#include <cstddef>

#include "coregraphics/cgimage.h"
#include "gui/graphics/ucolor.h"
#include "gui/graphics/ugeometry.h"

namespace Kestrovan {

class UDrawDevice;
class UPhysicalDrawDevice;

class IPath;
class UDIBitmap;

// What IBitmap::getBitmapInfo fills. Components and plug-ins read the
// fields in this order; nothing may be added or moved.
struct UBitmapInfo {
    int32 width = 0;
    int32 height = 0;
    int16 depth = 0;
    CGImageRef data = nullptr;  // the bitmap's loaded data (what load answers)
    uint8* pixels = nullptr;    // the pixel memory
    int32 rowBytes = 0;         // -1 when not known
};
static_assert(offsetof(UBitmapInfo, width) < offsetof(UBitmapInfo, height) &&
                  offsetof(UBitmapInfo, height) < offsetof(UBitmapInfo, depth) &&
                  offsetof(UBitmapInfo, depth) < offsetof(UBitmapInfo, data) &&
                  offsetof(UBitmapInfo, data) < offsetof(UBitmapInfo, pixels) &&
                  offsetof(UBitmapInfo, pixels) < offsetof(UBitmapInfo, rowBytes),
              "the bitmap info record keeps its field order");

// The bitmap as components and plug-ins see it. Results: 0 done, 1 false or
// not available, 2 invalid argument, 3 not implemented.
class IBitmap : public FUnknown {
public:
    static constexpr FUID iid{0x09DBE9EC, 0x892B4721, 0x908E53D0, 0x941493DF};

    // Loads the image file at the path with the bit depth.
    virtual int32 load(IPath* path, int32 depth) = 0;
    virtual int32 unusedSlot4() = 0;
    // 0 and the record filled; 1 when the bitmap gives none (or info is null).
    virtual int32 getBitmapInfo(UBitmapInfo* info) = 0;
    // Row y of the pixels; null outside them.
    virtual uint8* getRow(int32 y) = 0;

protected:
    ~IBitmap() = default;
};

class UBitmap;

class IBitmap2 : public IBitmap {
public:
    // Stores the held bitmap with one reference added for the caller.
    virtual int32 getBitmap(UBitmap** out) = 0;

protected:
    ~IBitmap2() = default;
};

class IBitmap3 : public IBitmap2 {
public:
    // Makes a new empty bitmap of the size and depth.
    virtual int32 create(int32 width, int32 height, int32 depth) = 0;

protected:
    ~IBitmap3() = default;
};

class UBitmap : public CmObject, public IBitmap {
    FCLASS(UBitmap, CmObject)

public:
    // The most pixel memory one bitmap takes (width x height x 4 bytes).
    static constexpr int64 kMaxPixelBytes = 0x7FFFFFFF;

    UBitmap() = default;
    explicit UBitmap(const Point& size) : size(size) {}
    // A copy of the original's picture (its whole rectangle copied in mode 4)
    // and of its transparent colour; the clone of every kind starts here.
    explicit UBitmap(UBitmap* original);
    ~UBitmap() override;
    UBitmap(const UBitmap&) = delete;
    UBitmap& operator=(const UBitmap&) = delete;

    // The IBitmap part reaches the object's own reference count.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }
    CmObject* clone() const override;

    virtual bool isValid() { return true; }
    // Makes the picture available and answers it (non-null = loaded): the
    // platform image, rebuilt from the pixels after a change (not retained).
    // The pixels are allocated first when there are none.
    virtual CGImageRef load();
    // Reading from an archive stays reachable beside it.
    using CmObject::load;
    virtual URect getRect();
    // 0 when nothing can be loaded.
    virtual int32 getWidth();
    virtual int32 getHeight();
    // Makes sure the pixels exist; 32.
    virtual int32 getDepth();
    virtual void setTransparentColor(const UColor& colour);
    virtual void clearTransparentColor();
    virtual bool hasTransparency() { return transparentColour != nullptr; }
    virtual UColor* getTransparentColor() { return transparentColour; }
    // A zeroed block of width x height x 4 bytes (at most kMaxPixelBytes);
    // true when it exists.
    virtual bool createPixels();
    // Draws a part of the source into this bitmap through an offscreen.
    virtual bool drawFrom(UBitmap* source, const URect& sourceRect, const URect& destRect,
                          int16 mode);
    virtual bool markRectChanged(UDrawDevice* device, const URect& deviceRect,
                                 const URect& bitmapRect, int16 mode);
    virtual void fill(const UColor& colour);
    // A new bitmap of the part of this one inside rect (one reference for the
    // caller), or null.
    virtual UBitmap* createSection(const URect& rect);
    // Modes 5 and 8 draw the disabled look; every other mode draws plain.
    virtual void draw(UDrawDevice* device, const URect& sourceRect, const URect& destRect,
                      int16 mode);
    // Changes nothing but marks the bitmap changed; true.
    virtual bool refresh();
    virtual UBitmap* getSourceBitmap() { return this; }
    // The IBitmap slots of a bitmap: no file loading of its own (1), the
    // unused slot (1), no info (1).
    int32 load(IPath* path, int32 depth) override;
    int32 unusedSlot4() override { return 1; }
    int32 getBitmapInfo(UBitmapInfo*) override { return 1; }
    uint8* getRow(int32 y) override;
    // load's image with one retain for the caller. The image holds its own
    // copy of the pixels, so purging or destroying the bitmap leaves it whole.
    virtual CGImageRef getCGImage();
    // The image with white keyed out (what mode 3 draws for a bitmap without
    // a transparent colour), with one retain for the caller. It is kept
    // beside the plain image until the bitmap changes.
    CGImageRef getWhiteKeyedImage();

    // Draws part src of the platform image into dst on the device with the
    // alpha (0..255).
    void drawImage(UDrawDevice* device, const URect& sourceRect, const URect& destRect, int32 alpha,
                   int16 mode);

    // Releases the image and frees the pixels; nothing is signalled.
    void purge();
    // Releases the image, the pixels and the transparent colour, then marks
    // the bitmap changed and signals it; false.
    bool reset();

    void setChanged() { changed = true; }
    bool isChanged() const { return changed; }

    // The disabled look: S of the bitmap greyed into a working bitmap and
    // drawn into D. With keyFromScheme the main scheme's key colour counts as
    // transparent when the bitmap has no transparent colour of its own. 1
    // when drawn, 0 when no working bitmap could be made.
    static int32 drawDisabled(UBitmap* bitmap, UDrawDevice* device, const URect& sourceRect,
                              const URect& destRect, bool keyFromScheme);
    // The draw without the disabled modes: the outline of D for a bitmap that
    // cannot be loaded, else the image at full alpha.
    static void drawPlain(UBitmap* bitmap, UDrawDevice* device, const URect& sourceRect,
                          const URect& destRect, int16 mode);

    // An image of rows of rowBytes at pixels; with a transparent colour the
    // pixels of that colour come out fully transparent. Null without pixels.
    static CGImageRef makeImage(uint8* pixels, int32 width, int32 height, int32 rowBytes,
                                int32 depth, const UColor* transparent);

protected:
    friend class UBitmapImp;
    // Marks the bitmap changed and tells its dependents (message 1).
    void changedAndNotify();
    // Releases the plain image, and the keyed one as well when the bitmap
    // has changed since it was made.
    void releaseImage();
    void releaseKeyedImage();

    UPoint size{0, 0};
    UColor* transparentColour = nullptr;
    uint8* pixels = nullptr;  // the platform handle
    CGImageRef image = nullptr;
    // The white-keyed image of mode 3, valid while changed is false; released
    // with the plain image.
    CGImageRef keyedImage = nullptr;
    bool changed = true;
};

// Draws the whole bitmap into r: at natural size centred in r when it fits
// and stretch is false (mode 3), else scaled to the largest size of its own
// aspect ratio that fits, centred along the other axis (mode 4). A bitmap of
// width or height 0 draws nothing.
void drawBitmapInRect(UDrawDevice* device, UBitmap* bitmap, const URect& r, bool stretch);

// The bitmap component: IBitmap3 around a device-independent bitmap, made by
// the class factory for any of its three class IDs.
class UBitmapImp : public CmObject, public IBitmap3 {
    FCLASS(UBitmapImp, CmObject)

public:
    // The class IDs the factory knows it by (the first is IBitmap's).
    static const FUID kClassID1;
    static const FUID kClassID2;
    static const FUID kClassID3;

    UBitmapImp() = default;
    ~UBitmapImp() override;
    UBitmapImp(const UBitmapImp&) = delete;
    UBitmapImp& operator=(const UBitmapImp&) = delete;

    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    // Width or height below 1: 2; 0 with a new bitmap, 1 without memory.
    int32 create(int32 width, int32 height, int32 depth) override;
    // Null path: 2; 0 when the file was read into a new bitmap, else 1.
    int32 load(IPath* path, int32 depth) override;
    // Reading from an archive stays reachable beside it.
    using CmObject::load;
    int32 unusedSlot4() override { return 3; }
    // Null record: 2; an all-zero record without a bitmap; 0.
    int32 getBitmapInfo(UBitmapInfo* info) override;
    uint8* getRow(int32 y) override;
    // Null out: 2; 0 with the held bitmap (one reference added), 1 without.
    int32 getBitmap(UBitmap** out) override;

    UDIBitmap* getHeldBitmap() const { return held; }

    // Draws the bitmap's image part src into dst on the device: clipped to
    // dst within the device's clip, the source flipped and scaled onto dst,
    // at alpha / 255. Mode 3 keys white out of a bitmap without a
    // transparent colour, for this one drawing.
    static void draw(UBitmap* bitmap, UDrawDevice* device, const URect& src, const URect& dst,
                     int32 alpha, int16 mode);

private:
    void hold(UDIBitmap* bitmap);

    UDIBitmap* held = nullptr;
};

}  // namespace Kestrovan
