// UAppKitWindow: the platform window of a framework window on the
// window-system stand-in: an NSWindow whose flipped content view draws the
// window's view tree in the stand-in's display pass, so that an
// invalidation, an expose and a resize all redraw the tree within the dirty
// area. Drawing through ports outside the pass is brought to the screen
// once, at the next idle pass, and only where it went. Key, main and close
// events of the NSWindow reach the framework window (the close box and the
// window manager's close request through a posted "closeWindow").
//
// It stands in for the Cocoa window of the platform layer until that
// exists; installPlatformWindowMaker makes it the maker of every window.
#pragma once

#include "gui/views/iplatformwindow.h"
#include "gui/views/uwindow.h"

class NSWindow;

namespace Kestrovan {

class UAppKitWindow : public CmObject, public IPlatformWindow, public UNativeWindow {
    FCLASS(UAppKitWindow, CmObject)

public:
    // parent: the NSWindow of the window that the new one lives over (an
    // overlay's), or null.
    explicit UAppKitWindow(UWindow* window, void* parent = nullptr);
    ~UAppKitWindow() override;
    UAppKitWindow(const UAppKitWindow&) = delete;
    UAppKitWindow& operator=(const UAppKitWindow&) = delete;
    CmObject* clone() const override { return nullptr; }

    // Makes UAppKitWindow the platform window of every framework window.
    static void installPlatformWindowMaker();
    // Flushes every window drawn into outside its display pass; the idle
    // pass does this when a controller runs.
    static void flushPendingWindows();

    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    void setVisible(bool visible) override;
    void setTitle(const char16* title) override;
    void moveTo(const Point& topLeft) override;
    void setSize(const Point& size) override;
    void updateNow() override;
    void center() override;
    void activate() override;
    void updateEnabled() override {}
    void invalidateRect(const Rect& r) override;
    void clearRect(const Rect& r) override;
    void setWindowState(int32 state) override;
    void* getNativeWindow() override;
    void localToScreen(Point& p) override;
    void updateStyle() override {}
    void setBackground(const UBrush& brush) override;
    void setTransparency(float alpha) override;
    void scrollRect(const Rect& r, const Point& delta) override;
    void getFrameBorders(int32, Point&) override {}
    void runModal(int32 mode) override;
    int32 getState() override { return modalState; }
    bool setMouseCapture(bool) override { return true; }
    bool updateToolTips(UView*, const char16*) override { return true; }
    bool removeToolTips() override { return true; }

    // UNativeWindow.
    const char* getNativeClassName() const override { return "CocoaWindow"; }
    CGContextRef beginWindowDrawing() override;
    void endWindowDrawing(CGContextRef context) override;

    NSWindow* getNSWindow() const { return nsWindow; }
    UWindow* getWindow() const { return window; }
    // Tells the framework window the NSWindow's frame (screen, v down).
    void reportFrame();
    // The window was drawn into outside its display pass: flushed at the
    // next idle pass.
    void flushLater();

    class IdleFlush;

private:
    class Content;
    class Delegate;

    UWindow* window;
    NSWindow* nsWindow = nullptr;
    Content* content = nullptr;
    Delegate* delegate = nullptr;
    int32 modalState = 2;
    void* modalSession = nullptr;
};

}  // namespace Kestrovan
