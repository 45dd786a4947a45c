// IPlatformEventHandler: the user interface's one door to the window
// system's event loop: the loop itself, quitting, the event pumps of the
// framework's own loops and the state of mouse and keyboard. The platform
// layer builds the process's handler on the first getPlatformEventHandler;
// without a platform layer in the process there is none and the answer is
// null.
//
// Kept in this header so that every library of the user interface reaches
// the handler without linking the platform layer above it.
#pragma once

#include "base/fslotregistry.h"
#include "base/funknown.h"
#include "base/rect.h"

namespace Kestrovan {

class UApplication;

class IPlatformEventHandler : public FUnknown {
public:
    static constexpr FUID iid{0x4B3E9A10, 0x5C2D47F1, 0x9E61B0A4, 0x27D8C35E};

    // Start-up with the application kind (3: inside another program); the
    // answer is the controller's start-up result.
    virtual bool initialize(int32 mode) = 0;
    // The controller goes; the flag tells that its start-up failed.
    virtual bool terminate(bool startupFailed) = 0;
    virtual void applicationStarted(UApplication* application) = 0;
    // Runs the event loop with the idle timer (16 ms) that drives the
    // controller's idle passes.
    virtual void run() = 0;
    // Stops the idle timer, releases the application object and ends the
    // event loop (and with it the process).
    virtual void quit() = 0;
    // The wait of a pass of the event pump while the framework tracks the
    // mouse or waits for the user: a 60th of a second (and a 120th more
    // for a mouse movement).
    static constexpr double kTrackingWait = 1.0 / 60;
    // One pass of the event pump: the windows drawn, then the events that
    // are pending or come within the wait (seconds), and at most one mouse
    // movement taken within half the wait more. The tracking and waiting
    // loops of the framework give kTrackingWait; an immediate update gives
    // 0 and handles what is pending without waiting.
    virtual void trackEvents(double wait) = 0;
    // Takes and dispatches at most one event.
    virtual void dispatchPendingEvents() = 0;
    virtual int32 countPendingEvents() = 0;
    // True when the key (a key code: modifiers, virtual key, character) was
    // released, false when another key event came first.
    virtual bool waitForKeyRelease(uint32 key) = 0;
    virtual bool isDoubleClick() = 0;
    virtual bool detectDrag() = 0;
    // Screen coordinates, y downwards.
    virtual bool getMouseLocation(Point& point) = 0;
    virtual int32 setMouseLocation(const Point& point) = 0;
    // Held now: buttons 1 left, 4 right, 2 middle; modifiers 1 Shift,
    // 2 Option, 4 Command, 8 Control.
    virtual int32 getMouseButtons() = 0;
    virtual int32 getModifiers() = 0;
    virtual bool isUserCancelPending() = 0;
    virtual bool preventDisplaySleep(bool prevent) = 0;
    virtual void reserved() = 0;
    // Inside an idle pass: pushes (true) or pops (false) an idle timer that
    // keeps idle passes running in a nested event loop.
    virtual void nestIdleTimer(bool push) = 0;

protected:
    ~IPlatformEventHandler() = default;
};

// Builds the process's handler (on its first call; later calls answer the
// same one, null once it went at process exit). The platform layer fills it.
typedef IPlatformEventHandler* (*PlatformEventHandlerMaker)();

namespace PlatformGlobals {
// Inline, so one handler per process across the shared libraries.
inline IPlatformEventHandler* eventHandler = nullptr;
inline const FSlot eventHandlerSlot{&eventHandler, "PlatformGlobals::eventHandler",
                                    "kestrovan_gui_core", FSlot::setWhileStarting("kestrovan_mac")};
inline PlatformEventHandlerMaker eventHandlerMaker = nullptr;
inline const FSlot eventHandlerMakerSlot{&eventHandlerMaker, "PlatformGlobals::eventHandlerMaker",
                                         "kestrovan_gui_core", FSlot::filledBy("kestrovan_mac")};
}  // namespace PlatformGlobals

// The process's event handler (no reference added): the installed one, else
// the platform layer's, built on this first call; null without either.
inline IPlatformEventHandler* getPlatformEventHandler() {
    if (!PlatformGlobals::eventHandler && PlatformGlobals::eventHandlerMaker)
        PlatformGlobals::eventHandler = PlatformGlobals::eventHandlerMaker();
    return PlatformGlobals::eventHandler;
}
// The installed handler, without building one (null when none is).
inline IPlatformEventHandler* peekPlatformEventHandler() {
    return PlatformGlobals::eventHandler;
}
// Installed by the platform layer (null when it goes). The handler is not
// counted.
inline void setPlatformEventHandler(IPlatformEventHandler* handler) {
    PlatformGlobals::eventHandler = handler;
}

}  // namespace Kestrovan
