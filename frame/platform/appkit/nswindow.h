// Windows and panels: style masks, levels, frames in y-up screen space,
// ordering, key and main windows with their notifications, child windows
// that follow their parents, first responder and event dispatch, and a
// Cairo buffer that the views draw into.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

#include "appkit/nsbackend.h"
#include "appkit/nsview.h"

enum : NSUInteger {
    NSBorderlessWindowMask = 0,
    NSTitledWindowMask = 1,
    NSClosableWindowMask = 2,
    NSMiniaturizableWindowMask = 4,
    NSResizableWindowMask = 8,
    NSUtilityWindowMask = 16,
    NSNonactivatingPanelMask = 128,
};

enum : NSInteger {
    NSNormalWindowLevel = 0,
    NSFloatingWindowLevel = 3,
    NSModalPanelWindowLevel = 8,
    NSPopUpMenuWindowLevel = 101,
};

class NSColor;
class NSForeignWindow;
class NSWindow;
struct OpaqueWindowPtr;
class NSTextView;

// The window's delegate: told of what happens to the window and asked
// before it closes. It is not retained by the window.
class NSWindowDelegate {
public:
    virtual ~NSWindowDelegate() = default;
    virtual bool windowShouldClose(NSWindow*) { return true; }
    virtual void windowWillClose(NSWindow*) {}
    virtual void windowDidBecomeKey(NSWindow*) {}
    virtual void windowDidResignKey(NSWindow*) {}
    virtual void windowDidBecomeMain(NSWindow*) {}
    virtual void windowDidResignMain(NSWindow*) {}
    virtual void windowDidMove(NSWindow*) {}
    virtual void windowDidResize(NSWindow*) {}
    virtual void windowDidMiniaturize(NSWindow*) {}
    virtual void windowDidDeminiaturize(NSWindow*) {}
    // The frame size a live resize may take (frame sizes).
    virtual NSSize windowWillResizeToSize(NSWindow*, NSSize proposed) { return proposed; }
    // The frame a zoom goes to (the screen's visible frame offered), and
    // whether the zoom may happen.
    virtual NSRect windowWillUseStandardFrame(NSWindow*, NSRect defaultFrame) {
        return defaultFrame;
    }
    virtual bool windowShouldZoom(NSWindow*, NSRect) { return true; }
    // The field editor for a text field of the window (not retained for the
    // caller); null: the window's own.
    virtual NSTextView* windowWillReturnFieldEditor(NSWindow*, NSObject* /*client*/) {
        return nullptr;
    }
};

enum NSWindowOrderingMode { NSWindowBelow = -1, NSWindowOut = 0, NSWindowAbove = 1 };

class NSWindow : public NSResponder {
public:
    // The frame is the content rectangle in y-up screen space; the
    // stand-in draws no frame of its own around it.
    NSWindow(NSRect contentRect, NSUInteger styleMask);
    // A window inside a foreign parent (retained): its top-left starts at
    // the parent's, and the back end makes it a child of the parent's
    // native window. It takes no part in the ordering of the top-level
    // windows.
    NSWindow(NSRect contentRect, NSUInteger styleMask, NSForeignWindow* host);
    ~NSWindow() override;
    const char* className() const override { return "NSWindow"; }

    virtual bool canBecomeKeyWindow() const { return true; }
    virtual bool canBecomeMainWindow() const { return styleMask() & NSTitledWindowMask; }
    // Whether the window takes input while a modal window of another runs.
    virtual bool worksWhenModal() const { return false; }
    virtual void becomeKeyWindow();
    virtual void resignKeyWindow();
    virtual void becomeMainWindow();
    virtual void resignMainWindow();
    // Mouse events to the view under the mouse (drags and ups to the view
    // that got the down), keys to the first responder. The window tracks one
    // press at a time: the view that got the down until a button's release
    // (after the release reached it), the next press, the loss of the
    // pointer (an NSAppKitDefined event of subtype
    // NSWindowLostMouseEventType), the window ordered out (closed), or the
    // view (or a superview) leaving the window; then the view hears
    // mouseTrackingEnded.
    virtual void sendEvent(NSEvent* event);

    NSUInteger styleMask() const { return style; }
    // The foreign parent of an embedded window; null for a top-level one.
    NSForeignWindow* foreignParent() const { return foreignHost; }
    NSInteger level() const { return windowLevel; }
    virtual void setLevel(NSInteger level);
    NSInteger windowNumber() const { return number; }
    void setTitle(const std::string& text);
    const std::string& getTitle() const { return title; }

    NSRect frame() const { return frameRect; }
    void setFrame(NSRect frame, bool display);
    void setFrameOrigin(NSPoint origin);
    void setFrameTopLeftPoint(NSPoint topLeft);
    // Between window coordinates and y-up screen coordinates.
    NSPoint convertBaseToScreen(NSPoint p) const;
    NSPoint convertScreenToBase(NSPoint p) const;
    NSScreenInfo screen() const;

    NSView* contentView() const { return content; }
    void setContentView(NSView* view);

    void orderFront();
    void orderBack();
    // Hides the window (close hides it this way too).
    virtual void orderOut();
    void makeKeyAndOrderFront();
    void makeKeyWindow();
    void makeMainWindow();
    bool isVisible() const { return visible; }
    bool isKeyWindow() const;
    bool isMainWindow() const;
    // Hides the window for good (it stays allocated until released).
    void close();
    bool isClosed() const { return closed; }
    // The stand-in draws no frame: frame and content rectangles agree.
    NSRect contentRectForFrameRect(NSRect frame) const { return frame; }
    NSRect frameRectForContentRect(NSRect content) const { return content; }
    static NSRect frameRectForContentRect(NSRect content, NSUInteger) { return content; }
    // Centred on its screen's visible frame, a little above the middle.
    void center();
    bool isZoomed() const { return zoomed; }
    // Toggles between the standard frame (the visible frame of the
    // window's screen, or what the delegate makes of it) and the frame it
    // had before; the delegate may refuse.
    void performZoom();
    bool isMiniaturized() const { return miniaturized; }
    void miniaturize();
    void deminiaturize();
    void setAlphaValue(CGFloat alpha) { alphaValue = alpha; }
    CGFloat getAlphaValue() const { return alphaValue; }
    // A window that is not opaque shows what lies beneath where its
    // buffer is transparent.
    void setOpaque(bool on);
    bool isOpaque() const { return opaque; }
    // The colour the display pass fills the window with before the views
    // draw (r, g, b, a from 0 to 1), or, for a pattern colour with a
    // picture, the picture tiled from the window's bottom-left corner.
    void setBackgroundColor(CGFloat r, CGFloat g, CGFloat b, CGFloat a);
    void setBackgroundColor(NSColor* colour);
    // The Carbon window this window stands in for; null for a window of its
    // own.
    virtual OpaqueWindowPtr* windowRef() const { return nullptr; }
    void setHasShadow(bool on) { shadow = on; }
    bool hasShadow() const { return shadow; }
    // Mouse events pass through the window (to nothing, in the stand-in).
    void setIgnoresMouseEvents(bool on);
    bool ignoresMouseEvents() const { return ignoresMouse; }
    // The outline: the rectangles of the content (from its top-left, v
    // growing downwards, as pixelAt) in which the window shows; elsewhere
    // what lies beneath shows through and takes the mouse. No rectangles:
    // the whole window.
    void setShape(const std::vector<NSRect>& rects);
    const std::vector<NSRect>& shape() const { return outline; }
    // Whether the window shows at the point of its content (x, v from the
    // top-left).
    bool shapeContains(CGFloat x, CGFloat v) const;
    // The window a native handle stands for: null when it is none of the
    // application's windows (another kind of window, or one that is gone).
    static NSWindow* fromHandle(void* handle);
    void setReleasedWhenClosed(bool on) { releasedWhenClosed = on; }
    // Without autodisplay the display pass leaves the window alone.
    void setAutodisplay(bool on) { autodisplay = on; }
    bool isAutodisplay() const { return autodisplay; }
    void useOptimizedDrawing(bool) {}
    void setPreferredBackingLocation(NSInteger location) { backingLocation = location; }
    NSInteger preferredBackingLocation() const { return backingLocation; }
    void setRepresentedURL(const std::string& url) { represented = url; }
    const std::string& representedURL() const { return represented; }
    void setDocumentEdited(bool on) { edited = on; }
    bool isDocumentEdited() const { return edited; }
    void setViewsNeedDisplay(bool on);
    // The mouse in window coordinates, as the back end sees it now.
    NSPoint mouseLocationOutsideOfEventStream() const;

    // The close box: the delegate may refuse, else the window closes.
    virtual void performClose();
    NSWindowDelegate* delegate() const { return windowDelegate; }
    void setDelegate(NSWindowDelegate* delegate) { windowDelegate = delegate; }
    // Front-to-back order of the visible windows, by level.
    static std::vector<NSWindow*> orderedWindows();

    void addChildWindow(NSWindow* child, NSWindowOrderingMode place);
    void removeChildWindow(NSWindow* child);
    NSWindow* parentWindow() const { return parent; }
    const std::vector<NSWindow*>& childWindows() const { return children; }

    NSResponder* firstResponder() const { return responder; }
    // The text view that edits the client's text in place: the delegate's,
    // else the window's own (made when create is set); not retained.
    NSTextView* fieldEditor(bool create, NSObject* client);
    // A view leaves the window: it stops being the first responder or the
    // view tracking a click (with its subviews; the tracking ends).
    void viewLeaving(NSView* view);
    // The key views: the content view's tree in order, views that accept the
    // first responder; the next (or previous) after the view becomes the
    // first responder, wrapping around.
    void selectKeyViewFollowingView(NSView* view);
    void selectKeyViewPrecedingView(NSView* view);
    bool makeFirstResponder(NSResponder* next);

    // Notifications ("NSWindowDidBecomeKeyNotification", ...) to observers.
    std::vector<std::function<void(const char* name, NSWindow*)>> observers;

    // Drawing: the buffer, its context (y up, window coordinates), the area
    // waiting for display, the display pass and flushing.
    CGContextRef graphicsContext() const { return context; }
    cairo_surface_t* buffer() const { return surface; }
    void invalidate(NSRect windowRect);
    bool viewsNeedDisplay() const { return !NSIsEmptyRect(dirty); }
    NSRect dirtyRect() const { return dirty; }
    // The rectangles invalidated since the last pass, as given (window
    // coordinates); while a pass draws, the ones it draws: whole pixels,
    // none overlapping another.
    const std::vector<NSRect>& dirtyRects() const { return drawing ? passRects : dirtyList; }
    // Draws the dirty area (the window's background, then the views) and
    // brings it to the screen.
    void displayIfNeeded();
    void display();
    // Brings what was drawn since the last flush to the screen: the areas
    // that views drew into while they held the focus (or, when no view
    // did, the whole window, for drawing straight into the buffer).
    void flushWindow();
    // The same, only when a view drew since the last flush.
    void flushWindowIfNeeded();
    // The area drawn since the last flush (window coordinates, y up).
    NSRect unflushedRect() const { return unflushed; }
    // A view drew into the rectangle (window coordinates) outside the
    // display pass.
    void noteDrawn(NSRect windowRect);
    int flushCount() const { return flushes; }
    int displayCount() const { return displays; }
    // The pixel at (x, v) from the top-left of the content as 0xAARRGGBB.
    uint32_t pixelAt(int x, int v) const;

private:
    void notify(const char* name);
    // The press tracked ends: the view that took it is told.
    void endTracking();
    void makeBuffer();
    void moveChildren(CGFloat dx, CGFloat dy);

    NSRect frameRect;
    NSForeignWindow* foreignHost = nullptr;
    NSWindowDelegate* windowDelegate = nullptr;
    NSUInteger style;
    NSInteger windowLevel = NSNormalWindowLevel;
    NSInteger number;
    std::string title;
    NSView* content = nullptr;
    NSResponder* responder = nullptr;
    NSTextView* ownFieldEditor = nullptr;
    NSView* tracking = nullptr;
    NSWindow* parent = nullptr;
    std::vector<NSWindow*> children;
    bool visible = false;
    bool closed = false;
    cairo_surface_t* surface = nullptr;
    CGContextRef context = nullptr;
    NSRect dirty{{0, 0}, {0, 0}};
    std::vector<NSRect> dirtyList;
    std::vector<NSRect> passRects;
    bool drawing = false;
    NSRect unflushed{{0, 0}, {0, 0}};
    int displays = 0;
    int flushes = 0;
    uint64_t orderStamp = 0;
    bool zoomed = false;
    NSRect unzoomed{{0, 0}, {0, 0}};
    bool miniaturized = false;
    CGFloat alphaValue = 1;
    bool opaque = true;
    CGFloat background[4] = {1, 1, 1, 1};
    // The picture a pattern background tiles (retained), or null.
    CGImageRef backgroundPattern = nullptr;
    void paintBackground(NSRect part);
    bool shadow = true;
    bool ignoresMouse = false;
    std::vector<NSRect> outline;
    bool releasedWhenClosed = true;
    bool autodisplay = true;
    NSInteger backingLocation = 0;
    std::string represented;
    bool edited = false;
};

class NSPanel : public NSWindow {
public:
    using NSWindow::NSWindow;
    const char* className() const override { return "NSPanel"; }
    bool canBecomeKeyWindow() const override { return !becomesKeyOnlyIfNeeded; }
    bool canBecomeMainWindow() const override { return false; }
    bool becomesKeyOnlyIfNeeded = false;
    void setFloatingPanel(bool on) { setLevel(on ? NSFloatingWindowLevel : NSNormalWindowLevel); }
};

// The stand-in's own panels that run until the user ends them with their
// default button or with Cancel (the open and save panels, the colour
// panel): Return and Enter are the default button, Escape is Cancel.
class NSModalPanel : public NSPanel {
public:
    using NSPanel::NSPanel;
    const char* className() const override { return "NSModalPanel"; }
    // The default button's work, and Cancel's.
    virtual void ok() = 0;
    virtual void cancel() = 0;
    void keyDown(NSEvent* event) override;
};

// The pixels the rectangles touch (each widened to whole pixels), as
// rectangles that do not overlap: what a display pass clears and draws.
std::vector<NSRect> NSDisjointPixelRects(const std::vector<NSRect>& rects);
