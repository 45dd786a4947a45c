// UImage: a leaf view that shows one bitmap out of a list, at natural size
// from its top-left corner; a bound value selects the bitmap. The kinds draw
// it their own way: UScaledImage stretched over the view (optionally keeping
// the aspect ratio), URepeatedImage repeated, UTiledMarginImage and
// UTiledBorderImage cut into nine parts with the edges (and the middle)
// repeated, UAnimatedImage played as a film-strip animation.
#pragma once

#include <vector>

#include "base/fslotregistry.h"
#include "gui/views/uview.h"

namespace Kestrovan {

class UAnimation;
class UBitmap;
class UValue;

class UImage : public UView {
    FCLASS(UImage, UView)

public:
    // The style bits of UImage::create, and the words of descriptions for
    // them (parseStyle).
    enum Style : uint32 {
        kScale = 0x1,
        kHRepeat = 0x2,
        kVRepeat = 0x4,
        kAnimate = 0x8,
        kCustom = 0x10,
        kTiledMargin = 0x20,
        kTiledBorder = 0x40,
        kKeepAspect = 0x100,
    };
    // The margins of the tiled kinds when those given sum to 0.
    static constexpr int32 kDefaultMargin = 18;

    // The customisable kind (style 0x10 and 0x11) is made by a higher
    // library, which registers its factory here.
    typedef UImage* (*CustomFactory)(const URect& frame, UBitmap* bitmap, uint32 mode);
    static inline CustomFactory customFactory = nullptr;
    static inline const FSlot customFactorySlot{&customFactory, "UImage::customFactory",
                                                "kestrovan_gui_views",
                                                FSlot::filledBy("kestrovan_gui_app")};

    // A new image of the kind chosen by the low byte of the style (one
    // reference for the caller); null for the customisable kind without a
    // bitmap (or without its factory).
    static UImage* create(const URect& frame, UBitmap* bitmap, uint32 style, const URect& margins);
    // The style word of a list of style words ("scale", "hrepeat", "vrepeat",
    // "animate", "custom", "tiledmargin", "tiledborder", "keepaspect");
    // unknown words add nothing.
    static uint32 parseStyle(const char* words);

    // The icon of an alert box: the icon of the kind (UIconBitmap: caution,
    // stop, note, or an icon type) at the frame's size as a plain image (one
    // reference for the caller).
    static UImage* createIconImage(const URect& frame, int32 iconKind);

    UImage();
    // A frame without positive width or height takes the bitmap's.
    UImage(const URect& frame, UBitmap* bitmap);
    // count bitmap resources numbered first, first + 1, ... of the resource
    // file (0: the application's own).
    UImage(const URect& frame, int32 firstResource, int32 count, intptr_t resourceFile);
    ~UImage() override;
    CmObject* clone() const override;

    // False for null; else appended with a reference, shown when nothing is.
    bool addBitmap(UBitmap* bitmap);
    // Appends a bitmap resource of the number and resource file, shown when
    // nothing is. True.
    bool addBitmapResource(int32 number, intptr_t resourceFile);
    // Drops every element; what is shown stays shown.
    void clearBitmaps();
    // The shown bitmap leaves the list; the new one (not null) is appended
    // and shown. True.
    bool setBitmap(UBitmap* bitmap);
    // Shows the element at the index (nothing outside the list).
    void selectBitmap(int32 index);
    UBitmap* getBitmap() const { return shown; }
    int32 getBitmapCount() const { return int32(bitmaps.size()); }
    UBitmap* getBitmapAt(int32 index) const;
    int16 getBitmapMode() const { return bitmapMode; }

    // The value whose number is the index of the shown bitmap.
    virtual void setValue(UValue* newValue);
    UValue* getValue() const { return value; }
    // Not counted: told of mouse presses, moves and releases, and of the end
    // of an animation.
    void setMessageReceiver(CmObject* receiver) { messageReceiver = receiver; }
    CmObject* getMessageReceiver() const { return messageReceiver; }

    void objectUpdated(CmObject* changed, int32 message) override;
    bool drawBackground(const URect& update) override;
    bool onMouseDown(const Point& where) override;
    bool onMouseUp(const Point& where) override;
    bool onMouseMove(const Point& where) override;
    bool onMouseEnter(const Point& where) override;

protected:
    void invalidateAll() { invalidRect(getLocalRect()); }
    void sendMouse(const char* id, const Point& where);
    // The fields every kind shares, copied into a clone.
    void copyInto(UImage* copy) const;

    UBitmap* shown = nullptr;
    std::vector<UBitmap*> bitmaps;
    CmObject* messageReceiver = nullptr;
    UValue* value = nullptr;
    int16 bitmapMode = 4;
};

class UScaledImage : public UImage {
    FCLASS(UScaledImage, UImage)

public:
    UScaledImage(const URect& frame, UBitmap* bitmap, uint32 style)
        : UImage(frame, bitmap), style(style) {}
    CmObject* clone() const override;
    bool drawBackground(const URect& update) override;
    void onSizeChanged(const URect& oldBounds) override;
    uint32 getStyle() const { return style; }

private:
    uint32 style;
};

class URepeatedImage : public UImage {
    FCLASS(URepeatedImage, UImage)

public:
    URepeatedImage(const URect& frame, UBitmap* bitmap, uint32 style)
        : UImage(frame, bitmap), style(style) {}
    CmObject* clone() const override;
    bool drawBackground(const URect& update) override;
    uint32 getStyle() const { return style; }

private:
    uint32 style;
};

class UTiledMarginImage : public UImage {
    FCLASS(UTiledMarginImage, UImage)

public:
    UTiledMarginImage(const URect& frame, UBitmap* bitmap, uint32 style, const URect& margins)
        : UImage(frame, bitmap), margins(margins), style(style) {}
    CmObject* clone() const override;
    bool drawBackground(const URect& update) override;
    void updateBounds() override;
    const URect& getMargins() const { return margins; }
    uint32 getStyle() const { return style; }

protected:
    URect margins;
    uint32 style;
};

class UTiledBorderImage : public UTiledMarginImage {
    FCLASS(UTiledBorderImage, UImage)

public:
    UTiledBorderImage(const URect& frame, UBitmap* bitmap, uint32 style, const URect& margins)
        : UTiledMarginImage(frame, bitmap, style, margins) {}
    CmObject* clone() const override;
    bool drawBackground(const URect& update) override;
};

class UAnimatedImage : public UImage {
    FCLASS(UAnimatedImage, UImage)

public:
    enum Flags : uint32 { kAutoStart = 0x1 };

    // For a film strip, a film-strip animation of it with the play mode's
    // repeat bits; the animation value gets a reference.
    UAnimatedImage(const URect& frame, UBitmap* bitmap, uint32 flags, UValue* animationValue,
                   uint32 playMode);
    ~UAnimatedImage() override;
    CmObject* clone() const override;

    // The words of an "animation-mode" ("once", "repeat", "forward",
    // "backward", "interrupt", "done-draw-disable", "done-draw-nothing").
    static uint16 parseAnimationMode(const char* words);

    UAnimation* getAnimation() const { return animation; }
    void setAnimation(UAnimation* newAnimation);
    void setAnimationValue(UValue* newValue);
    UValue* getAnimationValue() const { return animationValue; }
    void setAutoStart(bool on) { flags = on ? flags | kAutoStart : flags & ~uint32(kAutoStart); }
    uint32 getAnimationFlags() const { return flags; }
    // Invalidates the view and stops the animation.
    void stopAndRedraw();

    void objectUpdated(CmObject* changed, int32 message) override;
    int32 handleMessage(FMessage& message) override;
    bool drawBackground(const URect& update) override;
    bool open() override;
    bool close() override;
    void removed(UView* parent) override;
    void attached(UView* parent) override;

private:
    UAnimation* animation = nullptr;
    uint32 flags;
    UValue* animationValue = nullptr;
};

}  // namespace Kestrovan
