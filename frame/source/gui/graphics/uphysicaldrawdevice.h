// UPhysicalDrawDevice: the drawing interface on a CoreGraphics context, with
// text through CoreText. It keeps the state callers set (pen, brush, font,
// shadow, clip, pen position) apart from the state last applied to the
// context (UDrawState) and applies pen, brush, shadow and clip lazily, just
// before a primitive draws. The context it is given is flipped (v grows
// downwards); the concrete kinds (the screen of a window, the offscreen over
// a bitmap) attach it.
#pragma once

#include <vector>

#include "coregraphics/cgcontext.h"
#include "coretext/ctline.h"
#include "gui/graphics/udrawdevice.h"

namespace Kestrovan {

// The state last applied to the context: a cache, reset whenever the clip is
// re-applied. The context's own state at such a moment is whatever the graphics
// state it went back to holds (antialiasing on for a fresh context), so the
// reset record knows no antialiasing, line width or shadow: the next pen or
// brush sets them whatever they are.
struct UDrawState {
    // Antialiasing and line width not known to the record.
    static constexpr int32 kUnknown = -1;

    UDrawState() { reset(); }
    ~UDrawState();
    UDrawState(const UDrawState&) = delete;
    UDrawState& operator=(const UDrawState&) = delete;
    // Everything but the text attributes back to "unknown".
    void reset();
    // A shadow the record cannot have applied: it differs from every shadow
    // and from none, and is never dereferenced.
    static const UShadow* unknownShadow();

    UColor fillColour;
    UColor strokeColour;
    int32 strokeColourValid = 0;
    int32 fillColourValid = 0;
    int32 lineWidth = kUnknown;
    int32 antialias = kUnknown;
    const UShadow* shadow = nullptr;
    float alpha = 1.0f;
    URect clip;
    CFDictionaryRef textAttributes = nullptr;
};

class UPhysicalDrawDevice : public UDrawDevice {
    FCLASS(UPhysicalDrawDevice, UDrawDevice)

public:
    UPhysicalDrawDevice();
    ~UPhysicalDrawDevice() override;

    void lineTo(const UPoint& p) override;
    void moveTo(const UPoint& p) override { penPosition = p; }
    void moveBy(const UPoint& d) override;
    void drawLineSegments(int32* coords, int32 count) override;
    void eraseRect(const URect& r) override;
    void frameRect(const URect& r) override;
    void paintRect(const URect& r) override;
    void fillRoundRect(const URect& r, int32 radius) override;
    // Paints r with a brush of mode 2: changes no pixel (the brush is kept).
    void clearRect(const URect& r) override;
    void frameEllipse(const URect& r, float start, float arc) override;
    void fillEllipse(const URect& r, float start, float arc) override;
    void framePolygon(const UPolygon& p) override;
    void fillPolygon(const UPolygon& p) override;
    void drawPolyline(const UPolygon& p) override;
    void setPen(const UPen& newPen) override { pen = newPen; }
    void resetPen(int32 colourIndex) override;
    UPen& getPen() override { return pen; }
    UBrush& setBrush(const UBrush& newBrush) override;
    void resetBrush(int32 colourIndex) override;
    UBrush& getBrush() override { return brush; }
    void setFont(const UFont& newFont) override;
    UFont& getFont() override { return font; }
    void drawStringInRect(const char16* text, const URect& r, int32 flags, int32 inset) override;
    void drawString(const char16* text, const UPoint& p) override;
    void drawChar(char16 c, const UPoint& p) override;
    int32 getStringWidth(const char16* text) override;
    void getStringRect(const char16* text, URect& out) override;
    void getFontMetrics(UTextMetrics& out) override;
    void drawBitmap(UBitmap* b, const UPoint& p, int16 mode) override;
    void drawBitmapRect(UBitmap* b, const URect& src, const URect& dst, int16 mode) override;
    void drawImage(UBitmap* image, const URect& src, const URect& dst, int32 alpha,
                   int16 mode) override;
    void strokePath(UDrawPath* path, bool build) override;
    void fillPath(UDrawPath* path, bool build) override;
    void setShadow(const UShadow* shadow) override;
    void setClipRect(const URect& r) override;
    void applyPath(UDrawPath*) override {}
    void getClipRect(URect& out) override { out = static_cast<const Rect&>(clip); }

    virtual bool prepareText();
    virtual bool applyBrush();
    virtual bool applyPen();
    virtual bool applySolidFill();
    virtual bool prepareBitmap(int16 mode);
    virtual bool applyClip();
    virtual void resetState();
    virtual CGContextRef getContext() { return context; }
    virtual void noOperation() {}
    virtual CmObject* getOwner() { return owner; }
    virtual CGContextRef getPlatformContext() { return context; }
    virtual void saveState();
    virtual void restoreState();
    virtual int32 getCoordinateMin();
    virtual int32 getCoordinateMax();

    // The state last applied to the context.
    const UDrawState& getAppliedState() const { return applied; }
    const UShadow* getShadow() const { return shadow; }
    const UPoint& getPenPosition() const { return penPosition; }

protected:
    // The concrete kinds attach their context and owner.
    CGContextRef context = nullptr;
    CmObject* owner = nullptr;

private:
    void applyShadow();
    // Strokes an elliptic arc inside r, or fills its pie from the centre.
    void drawArc(const URect& r, float start, float arc, bool pie);
    // A line of the text with the text attributes (the kept measured line
    // when there is one); null when there are no attributes.
    CTLineRef makeLine(const char16* text);

    UPoint penPosition;
    URect clip{-30000, -30000, 30000, 30000};
    UBrush brush;
    UPen pen;
    UFont font;
    UShadow* shadow = nullptr;
    UDrawState applied;
    int32 textDirty = 1;
    // What the record held at each saveState still open, so that
    // restoreState brings the record back with the context's state.
    struct SavedState {
        URect clip;
        int32 lineWidth;
        int32 antialias;
        const UShadow* shadow;
    };
    std::vector<SavedState> savedStates;
    int32 keepMeasuredLine = 0;
    CTLineRef measuredLine = nullptr;
};

// Measuring without a view: one shared offscreen over a 500 x 100 bitmap.
UPhysicalDrawDevice* getMeasuringDevice();
int32 measureStringWidth(const UFont& font, const char16* text);
void measureStringRect(const UFont& font, const char16* text, URect& out);
void measureFontMetrics(const UFont& font, UTextMetrics& out);
// Fills r with the dialog background of the platform.
void fillThemeBackground(UPhysicalDrawDevice& device, const Rect& r);
// Blends the part src of a bitmap into dst on the device in software, with
// alpha 0..255; false when dst has no width or height.
bool alphaBlend(UPhysicalDrawDevice& device, const URect& dst, UBitmap* source, const URect& src,
                int32 alpha);

}  // namespace Kestrovan
