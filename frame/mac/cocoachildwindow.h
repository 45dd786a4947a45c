// CocoaChildWindow: the platform window of a framework child window (kind
// 7), which has no native window of its own: its content view lives inside
// a host view or window that belongs to somebody else. It follows the host
// window's moves and size changes and reports them to the framework window;
// every window-level operation (title, visibility, ordering, modal runs,
// background, alpha, state) belongs to the host and does nothing here. The
// host handle is an NSObject: an NSView or an NSWindow (whose content view
// then hosts).
//
// The host may also be an NSForeignWindow: a native window of another
// program or library (the window a foreign host hands a plug-in view). The
// child window then has a borderless window of its own inside that parent
// (on X11 an X child window of the parent's window), whose content view
// hosts; showing and hiding the child show and hide that window.
//
// With the style bit 0x800000 the content is a DWQLCocoa1250611512_NSOpenGLView:
// a plain view here (no GL), which draws the whole framework window and
// passes clicks to the host view.
#pragma once

#include "appkit/nsview.h"
#include "frame/mac/cocoabasewindow.h"

namespace Kestrovan {
class CocoaChildWindow;
class UWindow;
}  // namespace Kestrovan

class DWQLCocoa1250611512_ChildWindowSizeObserver : public NSObject {
public:
    // initWithChildWindow: watches moves and resizes of the window that
    // holds the child's content view now.
    explicit DWQLCocoa1250611512_ChildWindowSizeObserver(Kestrovan::CocoaChildWindow* child);
    ~DWQLCocoa1250611512_ChildWindowSizeObserver() override;
    const char* className() const override { return "DWQLCocoa1250611512_ChildWindowSizeObserver"; }
    void windowSizeChanged();

private:
    Kestrovan::CocoaChildWindow* childWindow;  // not retained
};

class DWQLCocoa1250611512_NSOpenGLView : public NSView {
public:
    // initWithFrame:pixelFormat:openGLChildWindow: (the window not retained).
    DWQLCocoa1250611512_NSOpenGLView(NSRect frame, Kestrovan::UWindow* window);
    const char* className() const override { return "DWQLCocoa1250611512_NSOpenGLView"; }
    // The whole framework window, whatever part is asked for.
    void drawRect(NSRect dirty) override;
    // Clicks go to the host view.
    NSView* hitTest(NSPoint pointInSuperview) override;
    // The context follows the view's size (nothing to follow without GL).
    void update() { updates++; }
    int updateCount() const { return updates; }
    void setFrameworkWindow(Kestrovan::UWindow* window) { openGLChildWindow = window; }

private:
    Kestrovan::UWindow* openGLChildWindow;
    int updates = 0;
};

namespace Kestrovan {

class CocoaChildWindow : public CocoaBaseWindow {
    FCLASS(CocoaChildWindow, CocoaBaseWindow)

public:
    // The style bit of the OpenGL variant.
    static constexpr uint32 kOpenGLStyle = 0x800000;

    // host: an NSView or an NSWindow (not owned).
    CocoaChildWindow(UWindow* window, void* host);
    ~CocoaChildWindow() override;

    // Shows or hides the window inside a foreign parent; nothing otherwise.
    void setVisible(bool visible) override;
    void setTitle(const char16*) override {}
    // The content view's origin in the host view; no report.
    void moveTo(const Point& topLeft) override;
    void setSize(const Point& size) override;
    void updateNow() override;
    void center() override {}
    void activate() override {}
    void updateEnabled() override {}
    void setWindowState(int32) override {}
    void setBackground(const UBrush&) override {}
    void setTransparency(float) override {}
    void getFrameBorders(int32, Point&) override {}
    void runModal(int32) override {}
    int32 getState() override { return 2; }

    // Tells the framework window the content view's place on the screen.
    void reportFrame();
    // The content view moved into another window or out of any.
    void hostWindowChanged();

    DWQLCocoa1250611512_ChildWindowSizeObserver* getSizeObserver() const { return sizeObserver; }
    // The window of its own inside a foreign parent; null otherwise.
    NSWindow* getEmbeddedWindow() const { return embedded; }

private:
    NSWindow* embedded = nullptr;
    // The embedded window's top-left in its parent.
    Point placeInParent;
    DWQLCocoa1250611512_ChildWindowSizeObserver* sizeObserver = nullptr;
};

}  // namespace Kestrovan
