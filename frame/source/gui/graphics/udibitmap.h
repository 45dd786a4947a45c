// UDIBitmap: the in-memory pixel bitmap: rows of 32-bit A,R,G,B pixels
// (colours premultiplied by alpha), row 0 at the top, each row a multiple of
// 64 bytes, and a platform image made from them on demand.
#pragma once

#include "base/fslotregistry.h"
#include "gui/graphics/ubitmap.h"

namespace Kestrovan {

class CmContainer;
class FNPath;
class FStream;

class UDIBitmap : public UBitmap {
    CMCLASS(UDIBitmap, UBitmap)

public:
    // 1 x 1, no pixels, no opacity.
    UDIBitmap();
    // size.h x |size.v| pixels of 32 bits, zeroed; a depth below 32 makes the
    // bitmap opaque.
    UDIBitmap(const Point& size, int32 depth);
    // A copy of the source's pixels and opacity (no transparent colour).
    explicit UDIBitmap(UBitmap* source);
    // The loading constructors: the picture read by the graphic file handler
    // of its file type (32-bit pixels whatever the depth; a depth below 32
    // makes the bitmap opaque). A picture that cannot be read leaves the
    // bitmap without pixels.
    // The numbered "DATA" resource of the module (opacity 255).
    UDIBitmap(int32 resourceId, intptr_t module, int32 depth);
    // From the stream's position (opacity -1); the caller keeps the stream.
    UDIBitmap(FStream* stream, int32 depth);
    // The file of the path (opacity -1), which the bitmap keeps as its
    // source.
    UDIBitmap(FNPath* path, int32 depth);
    ~UDIBitmap() override;

    CGImageRef load() override;
    URect getRect() override { return URect(0, 0, size.h, size.v); }
    // The size fields: asking the size loads nothing.
    int32 getWidth() override { return size.h; }
    int32 getHeight() override { return size.v; }
    int32 getDepth() override { return depth; }
    void setTransparentColor(const UColor& colour) override;
    void clearTransparentColor() override;
    bool hasTransparency() override { return transparentColour || !opaque; }
    bool createPixels() override;
    bool drawFrom(UBitmap* source, const URect& sourceRect, const URect& destRect,
                  int16 mode) override;
    void fill(const UColor& colour) override;
    UBitmap* createSection(const URect& rect) override;
    void draw(UDrawDevice* device, const URect& sourceRect, const URect& destRect,
              int16 mode) override;
    int32 getBitmapInfo(UBitmapInfo* info) override;
    uint8* getRow(int32 y) override;
    // Replaces the pixels by the image drawn into a new 32-bit block; false
    // when no drawing context could be made.
    virtual bool setImage(CGImageRef picture);

    int32 getRowBytes() const;
    // Allocates a zeroed block of the depth (on a bitmap without pixels).
    bool allocate(int32 newDepth);
    void setAlpha(uint8 value);
    void setAlphaFloor(uint8 level);
    void premultiplyAlpha();
    void unpremultiplyAlpha();
    int16 getOpacity() const { return opacity; }
    // The constant opacity the bitmap is drawn with (0..255), or -1 for the
    // pixels' own.
    void setOpacity(int16 value) { opacity = value; }
    // The file the bitmap was loaded from (not counted), or null.
    FNPath* getSourcePath() const { return sourcePath; }
    // For readers: a new size (height made positive) for the pixels that
    // allocate makes next; dropPixels frees the pixels and the image.
    void setSize(const UPoint& newSize);
    void dropPixels() { purge(); }

    // Saving through the handler of the stream's file type (else the BMP
    // handler). With askOptions the handler's options view is shown in the
    // options dialog first (cancelled: false, nothing written) and a failure
    // is shown in an alert.
    static bool saveToStream(UBitmap* bitmap, FStream* stream, bool askOptions, CmObject* options);
    // Creates the file and saves into it; false when it cannot be opened.
    static bool saveToFile(UBitmap* bitmap, FNPath* path, bool askOptions, CmObject* options);
    // The options dialog of saveToStream: shows the view modally and answers
    // true when the user confirmed. Installed by the application library;
    // without it the options are taken as confirmed.
    typedef bool (*OptionsDialog)(CmObject* optionsView);
    static inline OptionsDialog optionsDialog = nullptr;
    static inline const FSlot optionsDialogSlot{&optionsDialog, "UDIBitmap::optionsDialog",
                                                "kestrovan_gui_graphics",
                                                FSlot::filledBy("kestrovan_gui_app")};

    // The file selectors of pictures. selectImageFile opens one file of the
    // registered picture types, with a preview when asked (and a preview
    // maker is registered); selectSaveFile saves as a type that can be
    // written, starting with the one chosen last (the suggestion is handed
    // on when it is an FNPath). Both copy the choice into path and answer
    // whether one was made.
    static bool selectImageFile(FNPath& path, bool withPreview);
    static bool selectSaveFile(FNPath& path, CmObject* suggestion, CmObject* options);
    // The position, in the list of types that can be written, of the type
    // chosen last; 0 at first.
    static int16 getRememberedSaveType();
    // Makes the preview that the open selector shows beside its list and
    // sends its messages to (one reference for the caller). The
    // application library fills it with its image preview.
    using PreviewMaker = CmObject* (*)();
    static inline PreviewMaker previewMaker = nullptr;
    static inline const FSlot previewMakerSlot{&previewMaker, "UDIBitmap::previewMaker",
                                               "kestrovan_gui_graphics",
                                               FSlot::filledBy("kestrovan_gui_app")};

    // Transforms (no change mark, no notification). The quarter turns and
    // mirrors copy the source into this bitmap, which has the matching size;
    // nothing happens when the sizes or the depths do not match.
    void copyRotated90(UBitmap* source);
    void copyRotated180(UBitmap* source);
    void copyRotated270(UBitmap* source);
    void copyFlippedVertically(UBitmap* source);
    void copyFlippedHorizontally(UBitmap* source);
    // Mirrors the 32-bit pixels in place.
    void flip(bool horizontally, bool vertically);
    // The box of the pixels inside rect whose alpha is above 255 / threshold
    // (rect unchanged when none is, or when the threshold is not positive).
    void getOpticalRect(URect& rect, float threshold);
    // Bilinear, keeping the region's aspect ratio and centring it; the
    // region (inclusive of its right and bottom) is the whole source or its
    // intersection with sourceRect, which is changed in place.
    void scaleFrom(UDIBitmap* source, URect* sourceRect = nullptr);
    // Clears the alpha and scales the region in, through halvings of the
    // region while progressive and the half is not below this size.
    void stretchFrom(UDIBitmap* source, bool progressive, const URect* sourceRect = nullptr);
    // Rotated clockwise by angle (radians) about both centres, nearest
    // pixel; pixels that fall outside the source stay.
    void rotateFrom(UDIBitmap* source, float angle);
    // Tints the 32-bit pixels toward the colour by percent (modulo 101).
    void colorize(const UColor& colour, int32 percent);

    CmObject* clone() const override;
    static FObject* create() { return new UDIBitmap; }

private:
    // Opacity, opacity flag and the path kept by the loading constructors.
    void startLoading(int16 opacityValue, int32 requestedDepth);
    // Detects the type from the stream's position, back there afterwards,
    // and loads through the handler found for it.
    void loadFromStream(FStream* stream);
    // The quarter turns and mirrors: source pixel (x, y) goes to the
    // destination row and column that place answers.
    template <class Place>
    void copyPlaced(UBitmap* source, bool swapsSides, Place place);

    // Calls f(pixel) for every 32-bit pixel; nothing for other depths.
    template <class F>
    void forEachPixel(F f);

    int16 opacity = -1;
    FNPath* sourcePath = nullptr;
    int32 depth = 32;
    bool opaque = false;
};

}  // namespace Kestrovan
