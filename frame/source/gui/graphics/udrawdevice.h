// UDrawDevice: the one abstract drawing interface of the toolkit: a pen
// position with lines, rectangles, rounded rectangles, ellipses and pies,
// polygons and polylines, paths, the current pen, brush, font and shadow,
// text drawing and measuring, bitmaps and images, and a clip rectangle. All
// coordinates are integer device pixels, origin top-left, v downwards.
#pragma once

#include "gui/graphics/ubrush.h"
#include "gui/graphics/ufont.h"
#include "gui/graphics/ugeometry.h"
#include "gui/graphics/upen.h"
#include "gui/graphics/ushadow.h"

namespace Kestrovan {

class UBitmap;
class UDrawDevice;

// What getFontMetrics fills, in pixels.
struct UTextMetrics {
    int32 height = 0;
    int32 ascent = 0;
    int32 descent = 0;
    int32 leading = 0;
};

// A path that strokePath and fillPath take. Ports set its transform before
// handing it on; the path appends its outline to the current path of a
// device's context. The system itself defines no path class.
class UDrawPath : public CmObject {
    FCLASS(UDrawPath, CmObject)

public:
    virtual void addToContext(UDrawDevice& device) = 0;

    UTransform2D transform;
};

class UDrawDevice : public CmObject {
    FCLASS(UDrawDevice, CmObject)

public:
    virtual void lineTo(const UPoint& p) = 0;
    virtual void moveTo(const UPoint& p) = 0;
    virtual void moveBy(const UPoint& d) = 0;
    // count int32 values, four per segment (start h, v, end h, v).
    virtual void drawLineSegments(int32* coords, int32 count) = 0;
    virtual void eraseRect(const URect& r) = 0;
    virtual void frameRect(const URect& r) = 0;
    virtual void paintRect(const URect& r) = 0;
    virtual void fillRoundRect(const URect& r, int32 radius) = 0;
    virtual void clearRect(const URect& r) = 0;
    // Angles in radians.
    virtual void frameEllipse(const URect& r, float start, float arc) = 0;
    virtual void fillEllipse(const URect& r, float start, float arc) = 0;
    virtual void framePolygon(const UPolygon& p) = 0;
    virtual void fillPolygon(const UPolygon& p) = 0;
    virtual void drawPolyline(const UPolygon& p) = 0;
    virtual void setPen(const UPen& pen) = 0;
    virtual void resetPen(int32 colourIndex) = 0;
    virtual UPen& getPen() = 0;
    virtual UBrush& setBrush(const UBrush& brush) = 0;
    virtual void resetBrush(int32 colourIndex) = 0;
    virtual UBrush& getBrush() = 0;
    virtual void setFont(const UFont& font) = 0;
    virtual UFont& getFont() = 0;
    virtual void drawStringInRect(const char16* text, const URect& r, int32 flags, int32 inset) = 0;
    virtual void drawString(const char16* text, const UPoint& p) = 0;
    virtual void drawChar(char16 c, const UPoint& p) = 0;
    virtual int32 getStringWidth(const char16* text) = 0;
    virtual void getStringRect(const char16* text, URect& out) = 0;
    virtual void getFontMetrics(UTextMetrics& out) = 0;
    virtual void drawBitmap(UBitmap* b, const UPoint& p, int16 mode) = 0;
    virtual void drawBitmapRect(UBitmap* b, const URect& src, const URect& dst, int16 mode) = 0;
    virtual void drawImage(UBitmap* image, const URect& src, const URect& dst, int32 alpha,
                           int16 mode) = 0;
    virtual void strokePath(UDrawPath* path, bool build) = 0;
    virtual void fillPath(UDrawPath* path, bool build) = 0;
    virtual void setShadow(const UShadow* shadow) = 0;
    virtual void setClipRect(const URect& r) = 0;
    virtual void applyPath(UDrawPath* path) = 0;
    virtual void getClipRect(URect& out) = 0;
};

}  // namespace Kestrovan
