// UDrawPort: what a view draws on. Built on the stack for one drawing pass,
// it finds the device the view reaches (its window's screen, or an
// offscreen), maps every coordinate from the view's space to the device's
// (offset, then scale), keeps the device's clip inside the view's visible
// part, and gives the device its clip and graphics state back when it ends.
#pragma once

#include "gui/graphics/udrawdevice.h"
#include "gui/graphics/ugeometry.h"
#include "gui/graphics/uoffscreen.h"

namespace Kestrovan {

class UView;
class UWindow;

class UDrawPort : public UDrawDevice {
    FCLASS(UDrawPort, UDrawDevice)

public:
    enum Options : int32 { kIgnoringContentOffset = 0x1, kBuffered = 0x2 };

    explicit UDrawPort(UView* view);
    // Buffered drawing: the port takes over the offscreen's reference; with
    // an update rectangle and an offscreen that serves as its owner's
    // screen, drawing goes there and is copied to the screen at the end.
    UDrawPort(UView* view, UOffscreen* offscreen, URect* updateRect, int16 copyMode);
    // A port on a window (or the desktop) of its own, through a screen
    // without a context: it draws nothing.
    explicit UDrawPort(UWindow* window);
    UDrawPort(const UDrawPort& other);
    UDrawPort& operator=(const UDrawPort&) = delete;
    ~UDrawPort() override;
    CmObject* clone() const override { return new UDrawPort(*this); }

    void lineTo(const UPoint& p) override;
    void moveTo(const UPoint& p) override;
    void moveBy(const UPoint& d) override;
    void drawLineSegments(int32* coords, int32 count) override;
    void eraseRect(const URect& r) override;
    void frameRect(const URect& r) override;
    void paintRect(const URect& r) override;
    void fillRoundRect(const URect& r, int32 radius) override;
    void clearRect(const URect& r) override;
    void frameEllipse(const URect& r, float start, float arc) override;
    void fillEllipse(const URect& r, float start, float arc) override;
    void framePolygon(const UPolygon& p) override;
    void fillPolygon(const UPolygon& p) override;
    void drawPolyline(const UPolygon& p) override;
    void setPen(const UPen& pen) override;
    void resetPen(int32 colourIndex) override;
    UPen& getPen() override;
    UBrush& setBrush(const UBrush& brush) override;
    void resetBrush(int32 colourIndex) override;
    UBrush& getBrush() override;
    void setFont(const UFont& font) override;
    UFont& getFont() override;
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
    void applyPath(UDrawPath* path) override;
    void getClipRect(URect& out) override;

    virtual void restoreContentOffset();
    virtual void ignoreContentOffset();
    virtual UTransform2D& getTransform() { return transform; }
    virtual void scaleBy(const UPoint& p) { transform.scaleBy(p); }
    virtual void getScale(UPoint& out) { out = Point(transform.scaleH, transform.scaleV); }
    virtual bool prepareText();
    virtual bool applyBrush();

    UView* getView() const { return view; }
    UPhysicalDrawDevice* getDevice() const { return device; }
    // Follows the view again after it moved or changed windows.
    void rebind();
    const URect& getPortClip() const { return clip; }
    int32 getOptions() const { return options; }

private:
    // Looks the device up for the view and answers the port offset.
    Point findDevice(bool overlayCase);
    // The port's clip: the view's visible rectangle within the device clip
    // moved by -offset.
    void narrowClip(const Point& offset);
    void transformed(Rect& r) const { transform.transformRect(r); }
    void transformed(Point& p) const { transform.transformPoint(p); }
    void transformPath(UDrawPath* path) const;

    UView* view = nullptr;
    int32 options = 0;
    URect savedClip;
    URect clip;
    UTransform2D transform;
    UPhysicalDrawDevice* device = nullptr;
    URect* updateRect = nullptr;
    int16 copyMode = 0;
};

}  // namespace Kestrovan
