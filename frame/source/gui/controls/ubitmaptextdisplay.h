// Text displays that draw their value's text with a bitmap font of the
// skin. UBitmapTextDisplay shortens a text too wide for it in the middle
// ("fit-string"); UBitmapRotateTextDisplay draws the text into a picture of
// its own and shows it turned by a quarter, half or three-quarter turn.
#pragma once

#include "gui/controls/utextdisplay.h"

namespace Kestrovan {

class UBitmapFont;
class UDIBitmap;
class UDrawDevice;

class UBitmapTextDisplay : public UTextDisplay {
    FCLASS(UBitmapTextDisplay, UTextDisplay)

public:
    enum RotateStyle : int32 {
        kRotate90 = 0x8000,    // "rotate-90": reads from bottom to top
        kRotate180 = 0x10000,  // "rotate-180": upside down
        kRotate270 = 0x20000,  // "rotate-270": reads from top to bottom
        kRotate360 = 0x40000,  // "rotate-360": not turned
        kRotations = 0x78000,
        kOpaquePicture = 0x80000,  // the picture drawn with opacity 255
    };

    // Holds the font (a reference). Without a value the display's own text
    // value takes the title as its text.
    UBitmapTextDisplay(const URect& frame, int32 style, UValue* value, UBitmapFont* font,
                       const char16* title, int32 displayWidth = 0);
    ~UBitmapTextDisplay() override;

    CmObject* clone() const override;
    void drawContent(const URect& region) override;
    void sizeToFit(int32 extraWidth, int32 extraHeight) override;
    void updateBounds() override;

    // The text (with its unit) on the port in the rect.
    void drawText(UDrawPort& port, const URect& rect) override;
    // Shortens the text in the middle with "..." until it is narrower than
    // the rect; false when it fitted (or has 7 characters or fewer).
    virtual bool fitText(String& text, const URect& rect);
    virtual void setBitmapFont(UBitmapFont* font);

    // drawText on any device.
    void drawTextOn(UDrawDevice& device, const URect& rect);
    UBitmapFont* getBitmapFont() const { return bitmapFont; }

protected:
    UBitmapTextDisplay(const UBitmapTextDisplay& source, ControlCopyTag tag);

    UBitmapFont* bitmapFont = nullptr;
};

class UBitmapRotateTextDisplay : public UBitmapTextDisplay {
    FCLASS(UBitmapRotateTextDisplay, UBitmapTextDisplay)

public:
    UBitmapRotateTextDisplay(const URect& frame, int32 style, UValue* value, UBitmapFont* font,
                             const char16* title, int32 displayWidth = 0);
    ~UBitmapRotateTextDisplay() override;

    void objectUpdated(CmObject* changed, int32 message) override;
    CmObject* clone() const override;
    void drawContent(const URect& region) override;
    void attached(UView* parent) override;

    // Draws the text into the picture, turned as the style says.
    void render();
    // The picture at (0, 0) on the device.
    void drawPicture(UDrawDevice& device);
    UDIBitmap* getPicture() const { return picture; }

protected:
    UBitmapRotateTextDisplay(const UBitmapRotateTextDisplay& source, ControlCopyTag tag);

    UDIBitmap* picture = nullptr;
};

}  // namespace Kestrovan
