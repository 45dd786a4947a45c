// UWindow: the top-level view. Of it, this header holds what the view base
// relies on: the window is its own window and the root of window
// coordinates, answers for its open state, tells whether it has been opened
// (window-state flag 0x100), converts window points to the screen by its
// position, and forgets views that leave it as its mouse and focus views.
// The window layer completes the class in place (platform window, input,
// drawing passes).
#pragma once

#include "gui/views/uview.h"

namespace Kestrovan {

class UWindow : public UView {
    FCLASS(UWindow, UView)

public:
    enum StateFlags : uint32 { kOpened = 0x100 };

    explicit UWindow(const URect& frame, const char* title = "") : UView(frame, title) {}

    UWindow* getWindow() override { return this; }
    bool isOpen() override { return (flags & kOpen) != 0; }
    bool isWindowOpen() override { return platformOpen; }
    bool isUpdateDeferred() override { return false; }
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
    bool platformOpen = false;
    uint32 windowState = 0;
};

}  // namespace Kestrovan
