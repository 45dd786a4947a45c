// The cross-hair cursor: a vertical line at the pointer's x and a
// horizontal one at its y across the whole visible part of a view, each
// drawn over a wider mask band so that it stays visible on any content.
// Moving it invalidates only the bands that change and repairs the stretch
// of a line that stays put where it crosses an erased band.
//
// Five process-wide settings govern every cursor (on, mask width, mask
// colour, line colour, line style); a cursor copies them in applySettings
// and keeps its copies until the next call.
//
// UCrossHairMover hands mouse positions to a cursor through an adjustable
// hook; UCrossHairView shows a cursor of its own while the mouse is inside
// it. Main thread only.
#pragma once

#include "containers/cmobject.h"
#include "gui/graphics/ubrush.h"
#include "gui/graphics/ugeometry.h"
#include "gui/graphics/upen.h"
#include "gui/views/uview.h"

namespace Kestrovan {

class UDrawDevice;

class UCrossHairCursor : public CmObject {
public:
    // Construction flags.
    enum Flags : int32 { kNoHorizontalLine = 0x1, kNoVerticalLine = 0x2 };
    // Bits of update's mode.
    enum UpdateMode : int32 { kKeepHorizontal = 0x1, kKeepVertical = 0x2, kNoUpdateNow = 0x4 };
    // The line styles.
    enum LineStyle : int32 { kSolid = 0, kDashed = 1 };

    // The two invalidation bands: first the horizontal, then the vertical.
    struct LineRects {
        URect horizontal;
        URect vertical;
    };

    // The process-wide settings; their start values as the defaults.
    struct Settings {
        bool enabled = true;
        int32 maskWidth = 2;
        uint32 maskColor = 0;  // 0xRRGGBB
        uint32 lineColor = 0;
        int32 lineStyle = kSolid;
    };
    static Settings& settings();
    // Mask widths that reach the settings from outside (stored preferences)
    // are held within 0 .. kMaxMaskWidth pixels: the widths the preference
    // offers and the start value lie well inside, and the bands stay far
    // from the limits of a coordinate.
    static constexpr int32 kMaxMaskWidth = 64;
    static int32 clampMaskWidth(int32 width) {
        return width < 0 ? 0 : width > kMaxMaskWidth ? kMaxMaskWidth : width;
    }
    // The start values of the settings (the named colours "Gray 20" and
    // "Black"), which the preference's reset restores.
    static const Settings& defaultSettings();

    static bool isEnabled() { return settings().enabled; }
    static void setEnabled(bool on) { settings().enabled = on; }
    static int32 getMaskWidth() { return settings().maskWidth; }
    static uint32 getMaskColor() { return settings().maskColor; }
    static uint32 getLineColor() { return settings().lineColor; }
    static int32 getLineStyle() { return settings().lineStyle; }

    // Hidden at (0, 0) with mask width 0; the owner calls applySettings
    // next. The view is not counted: the owner outlives the cursor.
    UCrossHairCursor(UView* view, int32 flags);

    virtual void applySettings();
    virtual void show();
    virtual void hide();
    virtual void moveTo(const UPoint& p);
    // Called by the owner at the end of its content drawing with the
    // region being redrawn; opens a port on the view.
    virtual void draw(const URect& updateRect);
    virtual void getLineRects(LineRects& out);
    virtual void update(int32 mode);

    // What draw does, on a port the caller gives.
    void draw(const URect& updateRect, UDrawDevice& port);

    bool isShown() const { return (state & kShown) != 0; }
    const UPoint& getPosition() const { return position; }
    int32 getEraseMode() const { return eraseMode; }
    UView* getView() const { return view; }
    const UPen& getPen() const { return pen; }
    const UBrush& getBrush() const { return brush; }
    int32 getCursorMaskWidth() const { return maskWidth; }

private:
    enum State : int32 { kShown = 0x1 };
    void paintLines(UDrawDevice& port, const LineRects& rects);

    UPoint position;
    UView* view = nullptr;
    int32 state = 0;
    int32 eraseMode = 0;
    int32 flags = 0;
    UPen pen;
    UBrush brush;
    int32 maskWidth = 0;
};

// Forwards mouse positions to a cursor (one reference of its own); every
// operation does nothing without a cursor.
class UCrossHairMover {
public:
    UCrossHairMover() = default;
    UCrossHairMover(const UCrossHairMover&) = delete;
    UCrossHairMover& operator=(const UCrossHairMover&) = delete;
    virtual ~UCrossHairMover();

    virtual void draw(const URect& updateRect);
    virtual void moveTo(const UPoint& p);
    virtual void showAt(const UPoint& p);
    virtual void hide();
    // The point handed to the cursor; unchanged here, derived movers
    // replace it.
    virtual const UPoint& adjust(const UPoint& p) { return p; }

    // Takes over the caller's reference; a cursor held before is released.
    void setCrossHair(UCrossHairCursor* cursor);
    UCrossHairCursor* getCrossHair() const { return cursor; }

protected:
    UCrossHairCursor* cursor = nullptr;
};

// A view that shows its own cursor over its content while the mouse is
// inside it.
class UCrossHairView : public UView, public UCrossHairMover {
    FCLASS(UCrossHairView, UView)

public:
    explicit UCrossHairView(const URect& frame);
    ~UCrossHairView() override;

    void drawContent(const URect& region) override;
    bool onMouseMove(const Point& where) override;
    bool onMouseEnter(const Point& where) override;
    bool onMouseExit(const Point& where) override;
};

}  // namespace Kestrovan
