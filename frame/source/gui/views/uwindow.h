// UWindow: the top-level view. Of it, this header holds what the view base
// relies on: the window is its own window and the root of window
// coordinates, answers for its open state, tells whether it has been opened
// (window-state flag 0x100), converts window points to the screen by its
// position, and forgets views that leave it as its mouse and focus views.
// It makes its screen on demand from the native window behind it. The window
// layer completes the class in place (platform window, input, drawing
// passes).
//
// It also holds what the desktop's window searches read: the window type, the
// window's controller (held with a reference) and the identifier that names
// the window.
#pragma once

#include "coregraphics/cgcontext.h"
#include "gui/views/uview.h"

namespace Kestrovan {

class IController;

// The object behind a window's platform window, as its screen reaches it:
// its class name ("CocoaWindow") and the lending of its context for drawing.
class UNativeWindow {
public:
    virtual ~UNativeWindow() = default;
    virtual const char* getNativeClassName() const = 0;
    // The window's context with one graphics state saved, focused on the
    // content view; null when it cannot draw.
    virtual CGContextRef beginWindowDrawing() = 0;
    // Restores the state, unfocuses, and has the window flushed at the next
    // idle pass.
    virtual void endWindowDrawing(CGContextRef context) = 0;
};

class UWindow : public UView {
    FCLASS(UWindow, UView)

public:
    enum StateFlags : uint32 { kOpened = 0x100, kClosed = 0x400 };
    // The window types.
    enum Type : int32 {
        kDocumentWindow = 0,
        kPanel = 1,
        kModalDialog = 2,
        kPopup = 3,
        kDocumentLikeWindow = 4,
        kDesktopWindow = 5,
        kOverlayWindow = 6,
        kChildWindow = 7
    };

    explicit UWindow(const URect& frame, const char* title = "") : UView(frame, title) {}
    // Drops the controller's reference.
    ~UWindow() override;

    // The kind of window; a plain window is a document window.
    virtual int32 getWindowType() const { return kDocumentWindow; }

    // The controller to which the window reports its messages, no reference
    // added; null without one.
    IController* getController() const { return controller; }
    // Holds a reference to the new controller and drops the old one's; a
    // controller that is the window itself is not stored.
    void setController(IController* newController);
    // The name that identifies the window, made on first demand and kept: the
    // class name of a first child view derived from "UBaseView", else the
    // controller's class name when the controller is a "CmObject", else the
    // window's class name.
    const char* getIdentifier();
    void setIdentifier(const char* name);

    UWindow* getWindow() override { return this; }
    // The window's screen (a reference added for the caller), made on first
    // demand when a native window is behind the window; null without one.
    UScreen* getScreen(Point& offset) override;
    UNativeWindow* getNativeObject() const { return nativeObject; }
    void setNativeObject(UNativeWindow* object) { nativeObject = object; }
    bool isOpen() override { return (flags & kOpen) != 0; }
    bool isWindowOpen() override { return platformOpen; }
    bool isUpdateDeferred() override { return false; }
    // The window's invalid area (window coordinates): nothing to mark
    // without a native window.
    bool invalidRect(const URect&) override { return false; }
    // Draws what is invalid at once.
    virtual void updateNow() {}
    // The mouse in window coordinates; false when the window cannot tell.
    virtual bool getWindowMousePosition(UPoint&) { return false; }
    Point& localToWindow(Point& p) override {
        p = Point(0, 0);
        return p;
    }
    // Window coordinates to the screen: the window's frame gives its content
    // origin on the screen.
    Point& windowToScreen(Point& p) {
        p.h += frame.left;
        p.v += frame.top;
        return p;
    }
    uint32 getWindowState() const { return windowState; }
    // Sets or clears state flags (kClosed: the window was closed; a modal
    // loop on it ends).
    void setWindowState(uint32 bits, bool on) {
        windowState = on ? (windowState | bits) : (windowState & ~bits);
    }
    // Opens the window: it and its open views become attached.
    void openWindow() {
        platformOpen = true;
        windowState |= kOpened;
        attached(nullptr);
    }
    void viewMoved(UView*) {}
    void forgetView(UView* view) {
        if (mouseView == view)
            mouseView = nullptr;
        if (focusView == view)
            focusView = nullptr;
    }
    UView* mouseView = nullptr;
    UView* focusView = nullptr;

private:
    IController* controller = nullptr;
    String identifier;
    UNativeWindow* nativeObject = nullptr;
    bool platformOpen = false;
    uint32 windowState = 0;
};

}  // namespace Kestrovan
