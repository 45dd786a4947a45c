// CocoaWindow: the platform window of every framework window that has a
// native window of its own (documents, modal dialogs, panels, popups and
// overlays): it makes the window of the right class, style mask and level
// for the window's kind and style word, keeps the framework window's frame
// in step with it, shows, hides, moves and sizes it, runs it modally and
// brings drawing done outside the display cycle to the screen, each window
// at most once every 20 ms. Kinds without a window class of their own get a
// platform window without native window, whose operations do nothing.
//
// createPlatformWindow of the window layer makes these once the platform
// layer is loaded.
#pragma once

#include "frame/mac/cocoabasewindow.h"
#include "gui/views/uwindow.h"

class NSTimer;
struct NSModalSession;
struct OpaqueWindowPtr;
class DWQLCocoa1250611512_WindowDelegate;

namespace Kestrovan {

class FMessage;

class CocoaWindow : public CocoaBaseWindow, public IPlatformWindowAddOns, public UNativeWindow {
    FCLASS(CocoaWindow, CocoaBaseWindow)

public:
    // The window's style bits that decide the native window.
    enum Style : uint32 {
        kSystemBackground = 0x40000,
        kCarbonWindow = 0x80000,
        kCarbonCompositing = 0x100000,
        kStaysAbove = 0x200000
    };

    // Without a framework window nothing native is made.
    CocoaWindow(UWindow* window, void* parent);
    ~CocoaWindow() override;

    // The window's platform window when it is a CocoaWindow, else null.
    static CocoaWindow* ofWindow(UWindow* window);

    // IPlatformWindow and IPlatformWindowAddOns with a reference, else as
    // the object.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }
    // "delayed addChildWindow"; others as the object.
    int32 handleMessage(FMessage& message) override;

    void setVisible(bool visible) override;
    void setTitle(const char16* title) override;
    void moveTo(const Point& topLeft) override;
    void getFrameBorders(int32 windowType, Point& p) override;
    void setSize(const Point& size) override;
    void center() override;
    void activate() override;
    void updateEnabled() override {}
    void setWindowState(int32 state) override;
    void setBackground(const UBrush& brush) override;
    void setTransparency(float alpha) override;
    void updateNow() override;
    void runModal(int32 mode) override;
    int32 getState() override { return modalState; }
    bool setRepresentedFile(const FPath* path) override;
    bool setDocumentEdited(bool edited) override;

    // UNativeWindow: the drawing brackets below.
    const char* getNativeClassName() const override { return "CocoaWindow"; }
    CGContextRef beginWindowDrawing() override;
    void endWindowDrawing(CGContextRef context) override;

    // Tells the framework window the native window's frame and bounds.
    void reportFrame();
    // Brings the window's drawing to the screen unless the last flush was 20
    // ms ago or less; false when it waits for a later pass.
    virtual bool flushGraphics();
    // Whether a flush at now (milliseconds of the 32-bit tick clock) comes
    // more than 20 ms after the last one, across the clock's wrap.
    static bool isFlushDue(uint32 now, uint32 lastFlush);
    uint32 getLastFlushTicks() const { return lastFlushTicks; }
    // The native window, as the event pumps reach it.
    virtual NSWindow* getNativeNSWindow() const { return nativeWindow; }
    DWQLCocoa1250611512_WindowDelegate* getDelegate() const { return delegate; }
    NSTimer* getModalTimer() const { return modalTimer; }

    bool isVideoMemoryBacked() const;
    void setVideoMemoryBacked(bool videoMemory);
    // The mouse in content view coordinates.
    void getMouseLocation(Point& p) const;
    // UWindow::setState with 1 when minimized, else 2 when zoomed, else 0.
    void reportZoomState(bool minimized);
    // The view takes the old content view's place.
    void replaceContentView(NSView* view);
    // The Carbon window (WindowRef) of the native window; null without one.
    OpaqueWindowPtr* getWindowRef() const;

private:
    void makeNativeWindow();
    NSWindow* parentNSWindow() const { return static_cast<NSWindow*>(parentWindow); }

    DWQLCocoa1250611512_WindowDelegate* delegate = nullptr;
    NSTimer* modalTimer = nullptr;
    NSModalSession* modalSession = nullptr;
    int32 modalState = 2;
    uint32 lastFlushTicks = 0;
};

// The platform window for a framework window (one reference), or null when
// making it failed: a CocoaChildWindow for kind 7 with the host as parent,
// else a CocoaWindow (the Carbon styles too).
IPlatformWindow* createCocoaPlatformWindow(UWindow* window, void* parent);

// Drawing outside the display cycle: the window's context with its state
// saved (null when it cannot draw), and the end of the bracket, which puts
// the window on the flush list.
CGContextRef beginWindowDrawing(CocoaWindow* window);
void endWindowDrawing(CocoaWindow* window, CGContextRef context);

}  // namespace Kestrovan
