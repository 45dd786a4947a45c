// The interface between the window-system stand-in and what shows its
// windows: the offscreen back end (configured screens, injected events) or
// a real window system (X11).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "appkit/nsevent.h"

class NSCursor;

struct NSScreenInfo {
    NSRect frame;         // y up, the primary screen's bottom-left at (0, 0)
    NSRect visibleFrame;  // without the menu bar (and dock)
    // The display's number (0: the screen's place in the list plus 1) and
    // the bits of one pixel.
    uint32_t displayID = 0;
    int bitsPerPixel = 32;
};

class NSWindowBackend {
public:
    virtual ~NSWindowBackend() = default;
    // Why the window system could not be opened ("cannot open the X display
    // \":5\""); empty for a back end that shows windows.
    virtual std::string failure() const { return {}; }
    // The screens; the first is the primary screen.
    virtual std::vector<NSScreenInfo> screens() = 0;
    virtual void windowCreated(NSWindow*) {}
    virtual void windowClosed(NSWindow*) {}
    virtual void windowFrameChanged(NSWindow*) {}
    // The window was ordered in or out or its level changed: the back end
    // shows, hides and stacks it (front to back: NSWindow::orderedWindows).
    virtual void windowOrdered(NSWindow*) {}
    // The window became the key window: it takes the keyboard focus.
    virtual void windowBecameKey(NSWindow*) {}
    // A modal session began for the window, over its owner (the window it
    // blocks that the user worked in), or ended (owner null): the back end
    // tells the window system, so that it keeps the window over its owner
    // and gives it the keyboard in the owner's place.
    virtual void windowModalChanged(NSWindow*, NSWindow* /*owner*/) {}
    virtual void windowTitleChanged(NSWindow*) {}
    // The application's picture changed (NSApplication::applicationIconImage):
    // the back end shows it for every window.
    virtual void applicationIconChanged() {}
    // The window became transparent or opaque, or started or stopped
    // letting mouse events pass through.
    virtual void windowTransparencyChanged(NSWindow*) {}
    // The window's outline changed (NSWindow::shape): the back end cuts the
    // window to it, or gives it back its rectangle when there is none.
    virtual void windowShapeChanged(NSWindow*) {}
    // The window's buffer changed within rect (window coordinates, y up).
    virtual void windowFlushed(NSWindow*, NSRect) {}
    // Posts the native events that have arrived, without waiting.
    virtual void pollEvents() {}
    // Waits until the instant (platform clock seconds; negative: no limit)
    // for native events, which it posts to the application, or until woken.
    // Without native events of its own a back end waits for the instant or
    // the wake alone (the instant in real time: the platform clock may run
    // faster in tests).
    virtual void waitForEvents(double until);
    // Ends a wait; safe from any thread.
    virtual void wake();

    // The input devices as the back end last saw them: the mouse's place
    // on the screen (y up), the mouse buttons held (bit 0 left, bit 1
    // right, bit 2 middle) and the modifier keys held (NSShiftKeyMask...).
    virtual NSPoint mouseLocation() { return mouse; }
    virtual NSUInteger pressedMouseButtons() { return buttons; }
    virtual NSUInteger modifierFlags() { return modifiers; }
    // Moves the pointer to a point of the screen (y up); 0 when done.
    virtual int warpMouse(NSPoint screenPoint) {
        mouse = screenPoint;
        return 0;
    }
    // Seconds within which a second press counts as a double click.
    virtual double doubleClickInterval() { return 0.5; }

    // The current cursor changed: the back end shows it over its windows.
    virtual void cursorChanged(NSCursor* cursor) { shownCursor = cursor; }
    // The pointer is hidden (false) or shown again.
    virtual void cursorVisibilityChanged(bool visible) { pointerVisible = visible; }
    NSCursor* getShownCursor() const { return shownCursor; }
    bool isPointerVisible() const { return pointerVisible; }

protected:
    // Follows the input state through an event about to be posted.
    void noteEvent(NSEvent* event);

    NSPoint mouse{0, 0};
    NSUInteger buttons = 0;
    NSUInteger modifiers = 0;
    NSCursor* shownCursor = nullptr;
    bool pointerVisible = true;

private:
    std::mutex wakeLock;
    std::condition_variable woken;
    bool wakePending = false;
};

// The back end in use. Until one is set, the first call chooses: the
// offscreen one (a single 1440 x 900 screen with a 22-pixel menu bar) when
// KESTROVAN_WINDOW_BACKEND is "offscreen", as tests and benchmarks ask, else
// X11 on the display $DISPLAY names. When that display cannot be opened the
// answer is a back end whose failure() names the display (or tells that
// DISPLAY is not set): it has no screens, shows no window, reads no input,
// and its waits end at their instant or when woken, so that every call of
// the stand-in returns and the process goes on; a program that needs its
// window checks failure() first. The stand-in does not own a back end that
// is set.
NSWindowBackend* NSGetWindowBackend();
void NSSetWindowBackend(NSWindowBackend* backend);
