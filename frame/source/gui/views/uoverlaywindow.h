// UOverlayWindow: a transparent top-level window that lies exactly over the
// visible part of another view (usually a whole window) and moves and
// resizes with it. Feedback that follows the mouse is drawn into it and
// erased by clearing its pixels back to transparent, so the window below
// never redraws for it.
//
// UOverlayDrawing: what a feedback user keeps: how its feedback is drawn
// and erased (mode 0 through an overlay window made on first use; modes 1
// to 3 on the view itself), the ports to draw with, and the area drawn
// since the last erase.
#pragma once

#include "gui/views/uwindow.h"

namespace Kestrovan {

class UDrawPort;

class UOverlayWindow : public UWindow {
    FCLASS(UOverlayWindow, UWindow)

public:
    // The message an overlay posts to itself when its view changed.
    static constexpr const char* kSizeCheck = "TransparentWindow needs size check";

    // A free-standing overlay over a frame (screen coordinates).
    UOverlayWindow(const URect& frame, uint32 style);
    // An overlay over the view, placed over its visible part at once.
    UOverlayWindow(UView* covered, uint32 style);
    ~UOverlayWindow() override;

    // The size check fits the overlay again; nothing else is handled.
    int32 handleMessage(FMessage& message) override;
    // A change of frame (11) of the covered view or its scroll view: fits
    // at once and again after the posted size check.
    void objectUpdated(CmObject* changed, int32 message) override;
    // A new overlay at the same frame, not open and covering no view: only
    // the overlay itself hears when its view goes.
    CmObject* clone() const override;
    // The background of an overlay is transparent.
    bool drawBackground(const URect& region) override;
    // The native window of the covered view's window becomes the parent;
    // the overlay starts following the view.
    bool open() override;
    int32 getWindowType() const override { return kOverlayWindow; }

    // Places the overlay over the covered view's visible part (screen
    // coordinates); nothing without a covered view.
    virtual void fitToView(bool unused);
    // Clears the rect (port coordinates) to full transparency.
    virtual void eraseRect(UDrawPort& port, const URect& rect);
    virtual int32 activate();

    UView* getCoveredView() const { return covered; }

private:
    void watch(bool on);

    UView* covered = nullptr;
    UView* scrollView = nullptr;
    bool watching = false;
};

class UOverlayDrawing : public CmObject {
    FCLASS(UOverlayDrawing, CmObject)

public:
    // How feedback is drawn and erased.
    enum Mode : int32 {
        kOverlay = 0,       // a transparent overlay window over the view's window
        kInvalidate = 1,    // the view invalidates; now: its window updates at once
        kRedraw = 2,        // the view invalidates; now: it redraws at once
        kClearOnDevice = 3  // a port on the view clears the area
    };

    UOverlayDrawing();
    ~UOverlayDrawing() override;
    UOverlayDrawing(const UOverlayDrawing&) = delete;
    UOverlayDrawing& operator=(const UOverlayDrawing&) = delete;

    void setMode(int32 newMode) { mode = newMode; }
    int32 getMode() const { return mode; }
    // A new port (the caller's reference: dropReference ends it) to draw
    // in the view's own coordinates; null for a null view. In mode 0 the
    // port is on the overlay window, made and opened on first use.
    UDrawPort* createPort(UView* view);
    // Erases an area (view coordinates) as the mode says.
    void draw(const URect& area, UView* view, bool now);
    // Erases the whole drawn area and empties it.
    void eraseAll(UView* view, bool now);
    // Replaces the overlay window (a reference added); the old one is
    // closed when the drawing held its last reference.
    void setOverlayWindow(UOverlayWindow* window);
    UOverlayWindow* getOverlayWindow() const { return overlay; }
    const URect& getDrawnArea() const { return drawn; }

    // Drawing that records what it drew.
    void paintMarker(UDrawPort& port, const URect& rect);
    void frameRect(UDrawPort& port, const URect& rect);
    void drawLabel(UDrawPort& port, const UPoint& point, const char16* text);
    void addDrawnRect(UDrawPort& port, const URect& rect);

    // The overlay window going away (2) is forgotten.
    void objectUpdated(CmObject* changed, int32 message) override;
    // A drawing with the same mode and drawn area, with its own reference
    // to the overlay window.
    CmObject* clone() const override;

private:
    void releaseOverlay();

    int32 mode = kOverlay;
    UOverlayWindow* overlay = nullptr;
    URect drawn;
};

}  // namespace Kestrovan
