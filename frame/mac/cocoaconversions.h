// The platform layer's conversions and helpers: modifier bits and key codes
// from window-system events, the rule by which window-system exceptions are
// logged, and the empty hook.
#pragma once

#include <cstdint>
#include <vector>

#include "base/fstring.h"
#include "base/ftypes.h"
#include "gui/core/ukeycode.h"

class NSEvent;
class NSException;
class NSImage;
class NSStringObject;
class NSScreen;
class NSWindow;
struct CGImageObject;

namespace Kestrovan {

// Shift 1, Option 2, Command 4, Control 8 from an event's modifier flags;
// other bits are ignored.
int32 convertModifierFlags(uint32 flags);
// The key code of a key event: its character, the virtual key of a named
// key, a keypad key or (for a character above 0x80) a letter key, and the
// modifiers. An event without exactly one character gives only the modifiers.
UKeyCode& makeKeyCode(UKeyCode& out, NSEvent* event);

// "%@ - %@" (name and reason) to the log, then the call stack.
void logCocoaException(const NSException& exception);
// One line per address on standard error: its symbol text, or the full
// address in hexadecimal when there is none. Nothing for null or none.
void printCallStack(const std::vector<uintptr_t>* returnAddresses);

// Runs block; a window-system exception it raises is logged and swallowed,
// any other exception passes on.
template <class Block>
void guardCocoaCall(Block&& block);

// The screen with the menu bar (the first of the screens); null when there
// are none.
NSScreen* getMainScreen();

// The text as a string object of the window system (autoreleased); an
// empty string for an empty text, never null.
NSStringObject* toNSString(const ConstString& text);

// A picture of the image at its size, drawn at the opacity; the caller
// releases it. Null for no image.
NSImage* makeNSImage(CGImageObject* image, float alpha);

// Runs a modal session for the window until the window is hidden: each turn
// handles what is queued and, while the window shows, runs one tracking pass
// of the event handler.
void runModalWindow(NSWindow* window);

// Does nothing; the plug-in controller calls it when it is made.
void emptyPlatformHook();

}  // namespace Kestrovan

#include "appkit/nsexception.h"

template <class Block>
void Kestrovan::guardCocoaCall(Block&& block) {
    try {
        block();
    } catch (const NSException& exception) {
        logCocoaException(exception);
    }
}
