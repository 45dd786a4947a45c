// The native side of a framework window as the platform layer will give it,
// over the window-system stand-in: a window of the stand-in whose flipped
// content view lends its context for drawing outside the display pass.
// Shared by the view tests, the X11 tests and the drawing-port benchmark.
#pragma once

#include "appkit/nswindow.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

class StandInFlippedView : public NSView {
public:
    using NSView::NSView;
    bool isFlipped() const override { return true; }
};

class StandInNativeWindow : public UNativeWindow {
public:
    // A titled window with its content at frame (y-up screen space), key
    // and in front.
    explicit StandInNativeWindow(NSRect frame) : window(new NSWindow(frame, NSTitledWindowMask)) {
        auto* content =
            new StandInFlippedView(CGRectMake(0, 0, frame.size.width, frame.size.height));
        window->setContentView(content);
        content->release();
        window->makeKeyAndOrderFront();
    }
    ~StandInNativeWindow() override {
        window->orderOut();
        window->release();
    }
    const char* getNativeClassName() const override { return "CocoaWindow"; }
    CGContextRef beginWindowDrawing() override {
        if (!window->contentView()->lockFocusIfCanDraw())
            return nullptr;
        begun++;
        CGContextSaveGState(window->graphicsContext());
        return window->graphicsContext();
    }
    void endWindowDrawing(CGContextRef context) override {
        CGContextRestoreGState(context);
        window->contentView()->unlockFocus();
        window->flushWindow();
        ended++;
    }
    NSWindow* window;
    int begun = 0;
    int ended = 0;
};

}  // namespace Kestrovan
