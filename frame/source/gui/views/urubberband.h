// URubberBand: the rectangle or line that follows the mouse while the user
// selects an area, draws a line, moves an object or drags one of its edges.
// It is drawn, anti-aliased with a translucent fill, into a transparent
// overlay window over the view's window, so the window's content is never
// touched: erasing the band clears the overlay back to transparent.
//
// All bands over one window share one overlay window, kept in a process-
// wide registry of TransWindowConnection entries (one per window). The
// overlay's reference count is the number of bands that use it: the first
// band's reference stands for the entry too, the last band to go closes
// the overlay and removes the entry.
#pragma once

#include "containers/cmobject.h"
#include "gui/graphics/ugeometry.h"

namespace Kestrovan {

class CmLinkedList;
class UDrawPort;
class UOverlayWindow;
class UValue;
class UView;
class UWindow;

class TransWindowConnection : public CmObject {
    FCLASS(TransWindowConnection, CmObject)

public:
    TransWindowConnection(UWindow* window, UOverlayWindow* overlay)
        : window(window), overlay(overlay) {}
    // Copies are not offered: only the registry's entry is told when its
    // window or overlay goes.
    CmObject* clone() const override { return nullptr; }

    UWindow* window;
    UOverlayWindow* overlay;

    // The registry: entries in creation order, at most one per window.
    static CmLinkedList& registry();
    static TransWindowConnection* find(const UWindow* window);
    static TransWindowConnection* findOverlay(const UOverlayWindow* overlay);
};

class URubberBand : public CmObject {
    FCLASS(URubberBand, CmObject)

public:
    enum Flags : uint16 {
        kLine = 0x0001,
        kMove = 0x0002,
        kLeftEdge = 0x0004,
        kRightEdge = 0x0008,
        kTopEdge = 0x0010,
        kBottomEdge = 0x0020,
        kEdgesMayCross = 0x8000,
        kSelection = 0x8028
    };

    // A band over the view (which must lie in a window), sharing the
    // window's overlay; it follows the enclosing scroll view's values.
    URubberBand(UView* view, const URect& start, const UPoint& mouse, uint16 flags);
    // A band over the whole screen with a free-standing overlay of its own
    // over the desktop frame (closed when the band goes).
    URubberBand(const URect& start, const UPoint& mouse, uint16 flags);
    ~URubberBand() override;
    URubberBand(const URubberBand&) = delete;
    URubberBand& operator=(const URubberBand&) = delete;

    // A scroll value changed (1): the next drawing clears the whole overlay.
    void objectUpdated(CmObject* changed, int32 message) override;
    // Copies are not offered: each band holds its share of an overlay.
    CmObject* clone() const override { return nullptr; }

    virtual void setLimits(const URect& limits);
    virtual void setRect(const URect& rect, const UPoint& mouse, bool redraw);
    virtual void track(const UPoint& mouse);
    virtual void show();
    virtual void hide();
    virtual void getRect(URect& out) const { out = rect; }

    uint16 getFlags() const { return flags; }
    bool isShown() const { return shown; }
    bool willEraseAll() const { return eraseAll; }
    UOverlayWindow* getOverlayWindow() const { return overlay; }
    const URect& getLimits() const { return limits; }

private:
    void watchScrollValues(bool on);
    void drawStep(UDrawPort* viewPort, const URect& band);

    UView* view;
    URect rect;
    URect limits{-2147483647, -2147483647, 2147483647, 2147483647};
    UPoint grabOffset;
    UPoint lastPoint;
    uint16 flags;
    UOverlayWindow* overlay = nullptr;
    bool eraseAll = true;
    bool shown = false;
    UValue* scrollValues[2] = {nullptr, nullptr};
};

}  // namespace Kestrovan
