// What the platform-services controller asks of the desktop and its windows:
// the desktop's idle pass and activation, the closing of every window when
// the application quits, the modal count, the cursor, the tooltips, the
// steps of a key's route and the busy and modal windows. The view library,
// which builds the desktop and the windows, implements it and fills the
// controller's slot (UController::desktopControl) when it loads; without it
// the controller has no desktop to ask.
#pragma once

#include "base/funknown.h"
#include "gui/core/ukeycode.h"

namespace Kestrovan {

class FObject;
class UMenuBar;
class UWindow;

class IDesktopControl {
public:
    // The window types the key route asks for, as the windows number them.
    enum WindowType : int32 {
        kDocumentWindow = 0,
        kModalDialog = 2,
        kPopup = 3,
        kDocumentLikeWindow = 4
    };

    // The desktop's part of an idle pass.
    virtual void onIdle() = 0;
    // The application became active or inactive.
    virtual void onActivate(bool active) = 0;
    // The quit protocol: whether every window is being closed already, and
    // the closing of every window (false when one refused).
    virtual bool isClosingAllWindows() = 0;
    virtual bool closeAllWindows() = 0;
    virtual int32 getModalCount() = 0;
    virtual void setWaitCursor(bool on) = 0;
    virtual bool isWaitCursor() = 0;
    virtual void showMouseCursor(bool show) = 0;
    // Removes the tooltip shown.
    virtual void hideToolTips() = 0;

    // --- The steps of a key's route -------------------------------------------
    // Each step passes a pressed key (down) or a released one (up) on and
    // answers true when the key was taken.

    // The global event handler, when there is one.
    virtual bool keyToEventHandler(const UKeyCode& code, bool down) = 0;
    // The view under the mouse and then its ancestors.
    virtual bool keyUnderMouse(const UKeyCode& code, bool down) = 0;
    // The focus view, when there is one.
    virtual bool keyToFocus(const UKeyCode& code, bool down) = 0;
    // The desktop's focus navigation (Tab, the arrows), also without a
    // focus view.
    virtual bool keyToFocusNavigation(const UKeyCode& code) = 0;
    // The front window of the type, or null.
    virtual UWindow* findWindowByType(WindowType type) = 0;
    virtual bool keyToWindow(UWindow* window, const UKeyCode& code, bool down) = 0;
    // The window's own menu bar, or null.
    virtual UMenuBar* getMenuBar(UWindow* window) = 0;

    // --- Windows --------------------------------------------------------------

    // The object as a window (the same reference), or null when it is none.
    virtual UWindow* asWindow(FObject* object) = 0;
    // Opens the window and shows it with activation (the busy window).
    virtual void openWindow(UWindow* window) = 0;
    // The window's closing (it drops the reference its opening was given).
    virtual void closeWindow(UWindow* window) = 0;
    virtual bool isWindowClosed(UWindow* window) = 0;
    virtual void addReference(UWindow* window) = 0;
    virtual void dropReference(UWindow* window) = 0;

protected:
    ~IDesktopControl() = default;
};

}  // namespace Kestrovan
