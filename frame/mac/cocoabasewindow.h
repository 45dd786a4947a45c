// CocoaBaseWindow: what the platform windows on the window system share: the
// framework window they serve, its native window and content view, the
// parent object, the one tooltip rectangle, and the operations that need no
// more than those (invalidation, the transparent background, coordinates,
// scrolling pixels, tooltips). Window coordinates have their origin at the
// content's top-left, v growing downwards; the content view is flipped, so
// its coordinates are the window's.
#pragma once

#include "containers/cmobject.h"
#include "gui/views/iplatformwindow.h"

class NSStringObject;
class NSView;
class NSWindow;

namespace Kestrovan {

class CocoaBaseWindow : public CmObject, public IPlatformWindow {
    FCLASS(CocoaBaseWindow, CmObject)

public:
    CocoaBaseWindow(UWindow* window, void* parent);
    ~CocoaBaseWindow() override;
    CocoaBaseWindow(const CocoaBaseWindow&) = delete;
    CocoaBaseWindow& operator=(const CocoaBaseWindow&) = delete;
    // A platform window is not copied.
    CmObject* clone() const override { return nullptr; }

    // IPlatformWindow with a reference, else as the object.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    void* getNativeWindow() override;
    void invalidateRect(const Rect& r) override;
    // Clears the whole content view when the window's background brush is
    // fully transparent (alpha exactly 0); else the native background shows.
    void clearRect(const Rect& r) override;
    void localToScreen(Point& p) override;
    void updateStyle() override {}
    void scrollRect(const Rect& r, const Point& delta) override;
    // The view's visible area with the edge nearest the mouse moved just
    // past it, as the window's one tooltip rectangle.
    bool updateToolTips(UView* view, const char16* text) override;
    bool removeToolTips() override;
    bool setMouseCapture(bool) override { return true; }

    UWindow* getWindow() const { return window; }
    NSWindow* getNSWindow() const { return nativeWindow; }
    NSView* getContentView() const { return contentView; }
    void* getParentWindow() const { return parentWindow; }
    NSStringObject* getToolTipOwner() const { return toolTipOwner; }

protected:
    UWindow* window;
    NSWindow* nativeWindow = nullptr;
    NSView* contentView = nullptr;
    void* parentWindow;
    NSStringObject* toolTipOwner = nullptr;
};

}  // namespace Kestrovan
