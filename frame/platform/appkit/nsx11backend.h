// The X11 back end of the window-system stand-in: each window of the
// stand-in is an X window that shows the window's buffer (copied when the
// window flushes and when the server exposes it), and the X events of those
// windows become the stand-in's events. Control acts as Command, Super as
// Control and Alt as Option; key symbols map to Mac key codes through one
// table. Without a window manager (a virtual server) the back end places,
// stacks and focuses the windows itself; with one it asks for the same.
// A window's frame is its content on the X screen, where it stays under a
// manager that decorates it: the back end asks the manager for the sizes of
// its decorations (_NET_FRAME_EXTENTS) and places the decorated window
// around the content. The desktop learns each window's smallest (and
// largest) size from the window's delegate (WM_NORMAL_HINTS).
//
// The stand-in's screen space has its origin at the primary monitor's
// bottom-left corner. When the monitors change so that the origin moves,
// the frames of the windows already made follow into the new screen space
// (their places on the X screen stay), so that new windows placed from an
// open one's frame, and an open one moved or sized by the program, land
// where the frame says.
//
// When the connection to the display breaks (the X server ended), the
// application's delegate is told (applicationDisplayLost) on the thread that
// found it, which never goes back to the display; once the delegate is done
// (it may wait there for other threads' work to end) the process ends with
// status 1, without the exit handlers that would use the dead connection.
#pragma once

#include <cairo.h>

#include <algorithm>
#include <map>
#include <vector>

#include "appkit/nsbackend.h"

// Xlib's types, without its macros in every includer.
struct _XDisplay;
union _XEvent;
typedef unsigned long NSX11WindowID;

// What a key symbol means to the stand-in: its Mac key code, the character
// its key sends when it is not a printing key (0 for printing keys), and
// whether it is a keypad key.
struct NSX11KeyInfo {
    unsigned short keyCode;
    char16_t character;
    bool keypad;
};
// The entry of a key symbol; false for symbols the table lacks.
bool NSX11LookupKey(unsigned long keysym, NSX11KeyInfo& info);
// Whether the window system runs on an X display (the current back end is
// the X11 one).
bool NSX11KeyboardAvailable();
// The character that the X display's keymap gives the X key standing for a
// Mac key code of a printing key (group 0; level 1 with shift, else 0);
// false without an X display, for keys that do not print and for keys the
// display lacks.
bool NSX11KeyCharacter(unsigned short macKeyCode, bool shift, char32_t& character);
// The modifier flags (NSShiftKeyMask...) of an X modifier state.
NSUInteger NSX11ModifierFlags(unsigned int state);

class NSX11Backend : public NSWindowBackend {
public:
    // A back end on the display named (null: $DISPLAY); null when the
    // display cannot be opened.
    static NSX11Backend* open(const char* displayName);
    ~NSX11Backend() override;

    std::vector<NSScreenInfo> screens() override;
    void windowCreated(NSWindow* window) override;
    void windowClosed(NSWindow* window) override;
    void windowFrameChanged(NSWindow* window) override;
    void windowOrdered(NSWindow* window) override;
    void windowBecameKey(NSWindow* window) override;
    // The modal window is transient for its owner (WM_TRANSIENT_FOR) and
    // modal (_NET_WM_STATE_MODAL) while its session runs: a window manager
    // keeps it over the owner and focuses it in the owner's place.
    void windowModalChanged(NSWindow* window, NSWindow* owner) override;
    void windowTitleChanged(NSWindow* window) override;
    // Every window's _NET_WM_ICON follows the application's picture.
    void applicationIconChanged() override;
    void windowFlushed(NSWindow* window, NSRect rect) override;
    // A transparent window gets a 32-bit visual while a compositor runs;
    // without one its buffer is painted over its parent's (the stand-in
    // composites). A window that lets mouse events pass gets an empty
    // input shape.
    void windowTransparencyChanged(NSWindow* window) override;
    // The X window's bounding shape (and with it where it takes the mouse)
    // becomes the window's outline through the Shape extension.
    void windowShapeChanged(NSWindow* window) override;
    // Whether a compositing manager runs on the screen.
    bool hasCompositor();
    void pollEvents() override;
    void waitForEvents(double until) override;
    void wake() override;
    NSPoint mouseLocation() override;
    NSUInteger pressedMouseButtons() override;
    NSUInteger modifierFlags() override;
    int warpMouse(NSPoint screenPoint) override;
    // Font cursors for the system shapes, Xcursor images for the others;
    // hiding through XFixes.
    void cursorChanged(NSCursor* cursor) override;
    void cursorVisibilityChanged(bool visible) override;
    // The X cursor over the windows now (0: the server's default).
    unsigned long currentXCursor() const { return xcursor; }

    _XDisplay* display() const { return xdisplay; }
    // The X window of a window of the stand-in; 0 for none.
    NSX11WindowID xwindow(const NSWindow* window) const;
    // What the server shows of the window now (XGetImage) as a Cairo image
    // (the caller destroys it); null when the window is not mapped.
    cairo_surface_t* screenshot(const NSWindow* window);
    // Waits for the server to handle every request sent so far.
    void sync();

    // Paints made for exposes (one per series of expose events).
    int exposePaintCount() const { return exposePaints; }
    // Paints made for flushes, and the pixels they covered.
    int flushPaintCount() const { return flushPaints; }
    long flushPaintedPixels() const { return flushPixels; }

private:
    friend class NSX11DragAndDrop;
    struct ExposedArea {
        int left = 0, top = 0, right = 0, bottom = 0;
        void join(int x, int y, int w, int h) {
            if (right <= left || bottom <= top) {
                left = x, top = y, right = x + w, bottom = y + h;
                return;
            }
            left = std::min(left, x), top = std::min(top, y);
            right = std::max(right, x + w), bottom = std::max(bottom, y + h);
        }
    };
    // WM_CLASS: the executable's name as the instance, the application's
    // name (NSApplication::applicationName) as the class.
    void setWindowClass(NSX11WindowID xid);
    // _NET_WM_ICON from the application's picture; removed without one.
    void setWindowIcon(NSX11WindowID xid);

    struct Native {
        ExposedArea exposed;
        NSX11WindowID xid = 0;
        cairo_surface_t* surface = nullptr;
        bool mapped = false;
        bool focusWhenMapped = false;
        // The request number of the last placement the stand-in asked for.
        unsigned long configureSerial = 0;
        // The window is taking a frame the server reported.
        bool following = false;
        // Made with a 32-bit visual (with its own colormap).
        bool argb = false;
        unsigned long colormap = 0;
        // Placed by a window manager, when one runs (not override-redirect,
        // not inside a foreign parent).
        bool managed = false;
        // The manager's decorations around the content (left, right, top,
        // bottom), as it reports them; zero without a manager or decorations.
        long extents[4] = {0, 0, 0, 0};
        bool extentsKnown = false;
        // The sizes last given to the desktop (WM_NORMAL_HINTS).
        int minWidth = -1, minHeight = -1, maxWidth = -1, maxHeight = -1;
        // In a modal session (over an owner): told as _NET_WM_STATE_MODAL.
        bool modal = false;
    };
    explicit NSX11Backend(_XDisplay* display);
    Native* find(const NSWindow* window);
    NSWindow* windowOf(NSX11WindowID xid) const;
    // Where the window's content goes on the X screen (top-left, y down),
    // by the origin last asked of the server (screenOrigin).
    void placement(const NSWindow* window, int& x, int& y, int& width, int& height);
    // The X window a window of the stand-in lives in: the root, or the
    // foreign parent of an embedded window.
    NSX11WindowID parentOf(const NSWindow* window);
    // Where the window goes in its X parent (an embedded window's place in
    // its foreign parent; for a managed window, where its decorated frame's
    // top-left goes, so that the content lands where the frame says).
    void nativePlacement(const NSWindow* window, int& x, int& y, int& width, int& height);
    // Asks a running window manager for the decorations it will give the
    // window and waits (a moment at most) for the answer; without a manager
    // that answers such requests, nothing.
    void requestFrameExtents(Native& native);
    // Reads _NET_FRAME_EXTENTS of the window into the native.
    void readFrameExtents(Native& native);
    // WM_NORMAL_HINTS: the place asked for, the size, and the smallest and
    // largest sizes the window's delegate allows; written when the limits
    // change (the native's limits at -1 have it written).
    void describeSizes(NSWindow* window, Native& native, int x, int y);
    void restack();
    void queryPointer(int& rootX, int& rootY, unsigned int& mask);
    void focus(NSWindow* window, Native& native);
    // Input for a window that a modal window blocks (the focus given to it
    // from outside, a click in it): the modal window comes to the front and
    // takes the keyboard back.
    void handBackTo(NSWindow* modal);
    // Adds _NET_WM_STATE_MODAL to a modal window's state: on the property
    // before the window is mapped, else by asking the window manager (with
    // remove, the state is taken back).
    void describeModality(Native& native, bool add);
    // Paints the window's area from its buffer, then the transparent
    // windows over it.
    void paint(NSWindow* window, Native& native, int x, int y, int width, int height);
    void compose(NSWindow* window, Native& native, int x, int y, int width, int height);
    // Makes the X window (with a 32-bit visual when argb and one exists).
    void createNative(NSWindow* window, bool argb);
    void destroyNative(NSWindow* window);
    void handle(_XEvent& event);
    void post(NSEvent* event);
    NSEvent* mouseEvent(NSWindow* window, NSEventType type, int x, int y, unsigned int state,
                        NSInteger clicks, NSInteger button);
    void keyEvent(NSWindow* window, _XEvent& keyEvent, bool down);
    // One monitor of the X screen (top-left, y down).
    struct Monitor {
        int x = 0, y = 0, width = 0, height = 0;
    };
    // The active monitors of the X screen as the server lists them (RandR
    // 1.5), the primary one first; the whole screen when the server lists
    // none.
    std::vector<Monitor> monitors();
    // Where the stand-in's screen space has its origin on the X screen: the
    // bottom-left corner of the primary monitor, asked of the server (and
    // kept in screenOrigin).
    struct Origin {
        double left = 0, bottom = 0;
    };
    Origin origin();
    // Makes the origin the current one: the frames of the windows made so
    // far move by the change, their X windows staying where they are.
    void adoptOrigin(Origin now);
    // Asks the server for the origin when a while has passed since the last
    // time (the monitors changed without an event, as user-defined RandR
    // monitors do).
    void followMonitors();
    // Tells a window manager the window's kind (_NET_WM_WINDOW_TYPE) and
    // state (_NET_WM_STATE) before it is mapped.
    void describe(NSWindow* window, Native& native);

    _XDisplay* xdisplay;
    class NSX11Clipboard* clipboardBridge = nullptr;
    class NSX11DragAndDrop* dragAndDrop = nullptr;
    cairo_device_t* device = nullptr;
    int wakeFd = -1;
    unsigned long deleteWindow;
    unsigned long protocols;
    unsigned long utf8String;
    unsigned long netWmName;
    unsigned long netWmIcon;
    unsigned long netWorkarea;
    unsigned long netFrameExtents;
    unsigned long netRequestFrameExtents;
    unsigned long netSupported;
    unsigned long netSupportingWmCheck;
    std::map<const NSWindow*, Native> natives;
    std::map<NSX11WindowID, NSWindow*> byId;
    // Click counting: the last press.
    unsigned long lastPressTime = 0;
    unsigned int lastPressButton = 0;
    int lastPressX = 0;
    int lastPressY = 0;
    NSInteger clickCount = 0;
    // The request number of the stand-in's last focus change.
    unsigned long focusSerial = 0;
    bool followingFocus = false;
    // The cursor over every window, and whether this back end made it (an
    // image cursor, freed when replaced).
    unsigned long xcursor = 0;
    bool ownCursor = false;
    // Whether the server has the Shape extension (outlines of windows).
    bool hasShape = false;
    // Whether the server lists its monitors (RandR 1.5 or later), and the
    // number of RandR's first event.
    bool hasMonitorList = false;
    int randrEventBase = -1;
    // When the origin was last asked of the server (platform clock).
    double originAsked = 0;
    bool originKnown = false;
    // The origin as last asked of the server: placements where only the
    // windows' places relative to each other count (painting) use it
    // without asking again.
    Origin screenOrigin;
    int exposePaints = 0;
    int flushPaints = 0;
    long flushPixels = 0;
    // Keys held, for telling auto-repeat from a fresh press.
    unsigned char held[32] = {};
};
