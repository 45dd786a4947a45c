// The platform window contract: the one object through which a framework
// window (UWindow) reaches the window system, made for it by the platform
// layer when the window opens and kept until it closes. Rectangles and
// points are in window coordinates (the content's top-left at 0, 0, v
// growing downwards) unless named otherwise.
//
// The platform layer registers its maker; without one no platform window
// can be made and windows do not open.
#pragma once

#include "base/funknown.h"
#include "gui/graphics/ugeometry.h"

namespace Kestrovan {

class FPath;
class UBrush;
class UColor;
class UView;
class UWindow;

class IPlatformWindow : public FUnknown {
public:
    static constexpr FUID iid{0x5B0E7A91, 0x2C6D4F38, 0x9A1E07B4, 0xD3C85F62};

    virtual void setVisible(bool visible) = 0;
    virtual void setTitle(const char16* title) = 0;
    // Moves the outer frame's top-left to the point (screen coordinates),
    // then reports the frame back (UWindow::updateFrameFromPlatform).
    virtual void moveTo(const Point& topLeft) = 0;
    // Sets the content size (h width, v height), then reports the frame.
    virtual void setSize(const Point& size) = 0;
    // Draws the pending invalid areas at once.
    virtual void updateNow() = 0;
    virtual void center() = 0;
    virtual void activate() = 0;
    virtual void updateEnabled() = 0;
    virtual void invalidateRect(const Rect& r) = 0;
    // The background step of the window's drawing.
    virtual void clearRect(const Rect& r) = 0;
    // 0 normal, 1 minimised, 2 maximised.
    virtual void setWindowState(int32 state) = 0;
    virtual void* getNativeWindow() = 0;
    // Window coordinates to screen coordinates, in place.
    virtual void localToScreen(Point& p) = 0;
    virtual void updateStyle() = 0;
    virtual void setBackground(const UBrush& brush) = 0;
    virtual void setTransparency(float alpha) = 0;
    // Moves the pixels of r by delta and invalidates what they uncover.
    virtual void scrollRect(const Rect& r, const Point& delta) = 0;
    virtual void getFrameBorders(int32 windowType, Point& p) = 0;
    // 0: a blocking modal loop until it is ended; 1: a modal session that
    // returns at once; anything else ends what runs and becomes the state.
    virtual void runModal(int32 mode) = 0;
    // 0 in a blocking modal loop, 1 in a modal session, 2 not modal.
    virtual int32 getState() = 0;
    virtual bool setMouseCapture(bool captured) = 0;
    virtual bool updateToolTips(UView* view, const char16* text) = 0;
    virtual bool removeToolTips() = 0;

protected:
    ~IPlatformWindow() = default;
};

// Offered by some platform windows (asked through getInterface).
class IPlatformWindowAddOns : public FUnknown {
public:
    static constexpr FUID iid{0x7E3A15C0, 0x4B9F4D26, 0x81C2A6E9, 0x0F5D3B74};

    virtual bool setRepresentedFile(const FPath* path) = 0;
    virtual bool setDocumentEdited(bool edited) = 0;

protected:
    ~IPlatformWindowAddOns() = default;
};

// Offered by some platform windows (asked through getInterface): a
// background colour of the native window itself, beside the framework
// window's own background.
class IPlatformWindow2 : public FUnknown {
public:
    static constexpr FUID iid{0x2D6F0B83, 0x9C4E4A17, 0xB35A8E21, 0x6F07C4D9};

    virtual void setPlatformBackgroundColor(const UColor& colour) = 0;

protected:
    ~IPlatformWindow2() = default;
};

// The platform layer's maker of platform windows (one reference for the
// caller, or null when none can be made); parent is a native object for
// windows that live inside another, else null.
typedef IPlatformWindow* (*PlatformWindowMaker)(UWindow* window, void* parent);
void setPlatformWindowMaker(PlatformWindowMaker maker);
PlatformWindowMaker getPlatformWindowMaker();
IPlatformWindow* createPlatformWindow(UWindow* window, void* parent);

}  // namespace Kestrovan
