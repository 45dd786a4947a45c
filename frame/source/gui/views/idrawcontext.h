// IDrawContext: the drawing interface lent to outside code (the user
// interface of a plug-in) that has no access to the framework's drawing
// classes. Colours cross as 0xRRGGBB; shapes as plain Rect and Point
// records; fonts, polygons and bitmaps as interface pointers that must turn
// out to be framework objects of the right class. Shape styles: 0 framed,
// 1 filled, 2 filled then framed; any other style draws nothing.
//
// The order of the operations is part of the interface: plug-ins call them
// by their place.
#pragma once

#include "base/funknown.h"
#include "base/rect.h"

namespace Kestrovan {

class IDrawContext : public FUnknown {
public:
    static constexpr FUID iid{0xC2E0503B, 0x2162487B, 0xAE0B1DEF, 0x5C41B8B8};

    enum Style : int32 { kFrame = 0, kFill = 1, kFillAndFrame = 2 };

    virtual void setFrameColor(uint32 color, int32 width, float alpha) = 0;
    virtual void setFillColor(uint32 color, float alpha) = 0;
    // A family by name (null or empty: the current family), size, style
    // bits and the font's factor.
    virtual void setFont(const char16* name, int32 size, int16 style, float factor) = 0;
    virtual void setFontObject(FUnknown* font) = 0;
    virtual void setFontColor(uint32 color) = 0;
    virtual void drawLine(const Point* from, const Point* to) = 0;
    virtual void drawRect(const Rect* rect, int32 style) = 0;
    virtual void drawEllipse(const Rect* rect, int32 style) = 0;
    virtual void drawPolygon(FUnknown* polygon, int32 style) = 0;
    virtual void drawPolyline(FUnknown* polygon) = 0;
    virtual void drawString(const char16* text, const Rect* rect, int32 alignment, int32 inset) = 0;
    // Stores the text's width in the current font; answers 0.
    virtual int32 getStringWidth(const char16* text, int32* width) = 0;
    virtual void drawBitmap(FUnknown* bitmap, const Point* where) = 0;
    virtual void setClipRect(const Rect* rect) = 0;
    virtual void getClipRect(Rect* rect) = 0;
    virtual void drawBitmapRect(FUnknown* bitmap, const Rect* source, const Rect* dest) = 0;
    // Moves the pixels of the rect by delta on the screen.
    virtual void scrollRect(const Rect* rect, const Point* delta) = 0;
    // alpha 0..255.
    virtual void drawImage(FUnknown* bitmap, const Rect* source, const Rect* dest, int32 alpha) = 0;

protected:
    ~IDrawContext() = default;
};

}  // namespace Kestrovan
