// USeparatorView: the draggable bar between two groups of views, those on
// its top or left side and those on its bottom or right side. Dragging it
// moves the bar and resizes the views on both sides within their minimum
// sizes; a double click can put it back where it started; its position is
// kept with the window's view states ("Position"). Stacked bars can move
// together.
//
// USeparator: a plain separator line drawn by the scheme.
#pragma once

#include <vector>

#include "gui/views/uview.h"

namespace Kestrovan {

class UBitmap;
class UDrawPort;
class USprite;

class USeparatorView : public UView {
    FCLASS(USeparatorView, UView)

public:
    enum Style : uint32 {
        kHorizontal = 0,            // "horizontal": side by side, the bar moves sideways
        kVertical = 0x1,            // "vertical": stacked, the bar moves up and down
        kTopLeftMax = 0x2,          // "tl-max"
        kBottomRightMax = 0x4,      // "br-max"
        kKeepTopLeft = 0x8,         // "keep-tl"
        kKeepBottomRight = 0x10,    // "keep-br"
        kAttachTopLeft = 0x20,      // "attach-tl"
        kLiveUpdate = 0x40,         // "update"
        kMultiple = 0x80,           // "multiple"
        kSimple = 0x100,            // "simple"
        kTileBitmap = 0x200,        // (no word) the grip bitmap is tiled
        kNoTouch = 0x400,           // "no-touch"
        kResetDoubleClick = 0x800,  // "reset-dclick"
        kMoving = 0x1000,           // (no word) the bar moves itself
    };
    static constexpr int32 kDefaultMinimum = 35;

    typedef void (*DrawGrip)(UDrawPort& port, UBitmap* bitmap, const URect& rect,
                             const URect& region);

    // Places the bar in the gap between the views (adjusting the gap to the
    // bar's thickness) and gives the views and the bar their attach sides.
    USeparatorView(UView* first, UView* second, uint32 style, UBitmap* gripBitmap);
    ~USeparatorView() override;

    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;
    // A bar of the same style, limits and grip between no views.
    CmObject* clone() const override;
    void drawContent(const URect& region) override;
    bool onMouseDown(const Point& where) override;
    bool onMouseEnter(const Point& where) override;
    bool onMouseExit(const Point& where) override;
    void onSizeChanged(const URect& oldBounds) override;
    void attached(UView* parent) override;

    void setMinimumTopLeft(int32 minimum);
    void setMinimumBottomRight(int32 minimum);
    int32 getMinimumTopLeft() const { return minTopLeft; }
    int32 getMinimumBottomRight() const { return minBottomRight; }
    void addTopLeftView(UView* view, bool align);
    void addBottomRightView(UView* view, bool align);
    void addMovingView(UView* view) { movingViews.push_back(view); }
    bool containsView(const UView* view) override;
    void forgetView(UView* view);
    void moveBy(int32 delta, bool redraw);
    void resetToStart();
    bool isStacked() const { return (style & kVertical) != 0; }
    uint32 getStyle() const { return style; }
    int32 getResetPosition() const { return resetPosition; }
    // The frame's left (side by side) or top (stacked).
    int32 getPosition() const { return isStacked() ? frame.top : frame.left; }
    UView* getFirstTopLeft() const;
    UView* getFirstBottomRight() const;

    static void stretchGrip(UDrawPort& port, UBitmap* bitmap, const URect& rect,
                            const URect& region);
    static void tileGripHorizontally(UDrawPort& port, UBitmap* bitmap, const URect& rect,
                                     const URect& region);
    static void tileGripVertically(UDrawPort& port, UBitmap* bitmap, const URect& rect,
                                   const URect& region);

private:
    USeparatorView(const USeparatorView& source, CopyTag);
    // The stacked separators above this one in the same parent, topmost
    // first.
    void collectSeparatorsAbove(std::vector<USeparatorView*>& above);
    void moveSeparatorsAbove(int32 delta, bool redraw);
    int32 along(const UView* view) const;
    static void setViewFrame(UView* view, const URect& frame, bool redraw);

    // Not owned.
    std::vector<UView*> topLeftViews;
    std::vector<UView*> bottomRightViews;
    std::vector<UView*> movingViews;
    uint32 style;
    int32 minTopLeft = kDefaultMinimum;
    int32 minBottomRight = kDefaultMinimum;
    int32 resetPosition = -1;
    UBitmap* gripBitmap = nullptr;
    DrawGrip drawGrip = &stretchGrip;
};

class USeparator : public UView {
    FCLASS(USeparator, UView)

public:
    explicit USeparator(const URect& frame);
    CmObject* clone() const override;
    bool drawBackground(const URect& region) override;
    // A changed frame with redrawing invalidates the whole view.
    bool setFrame(const URect& newFrame, bool redraw) override;
};

}  // namespace Kestrovan
