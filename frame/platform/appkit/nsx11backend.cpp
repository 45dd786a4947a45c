/*
 * Runs the application's windows on an X server: a window gets an X window painted from its Cairo
 * buffer, and X events become NSEvents in the application's queue. The maps natives and byId tie
 * both kinds of window together and change as a pair. Places are converted between X's y-down root
 * pixels and y-up screen space through screenOrigin, which can change while the program runs.
 * Frames and focus travel both ways, so the following flags and request serials keep a change that
 * came from the server from being sent back to it.
 */
#include "appkit/nsx11backend.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>
#include <X11/extensions/shapeconst.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nscursor.h"
#include "appkit/nsforeignwindow.h"
#include "appkit/nsimage.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11clipboard.h"
#include "appkit/nsx11dragdrop.h"
#include "mach/platformclock.h"

namespace {

// Mac key codes of the ANSI layout.
enum : unsigned short {
    // The codes follow the place of a key, not its letter or digit: 5 is 0x17 while 6 is 0x16, so
    // a code cannot be worked out from its neighbour. Keys without a name here, such as A, Space
    // and Return, use the kVK_ names in the table.
    kS = 0x01,
    kD = 0x02,
    kF = 0x03,
    kH = 0x04,
    kG = 0x05,
    kZ = 0x06,
    kX = 0x07,
    kC = 0x08,
    kV = 0x09,
    kB = 0x0B,
    kQ = 0x0C,
    kW = 0x0D,
    kE = 0x0E,
    kR = 0x0F,
    kY = 0x10,
    kT = 0x11,
    k1 = 0x12,
    k2 = 0x13,
    k3 = 0x14,
    k4 = 0x15,
    k6 = 0x16,
    k5 = 0x17,
    kEqual = 0x18,
    k9 = 0x19,
    k7 = 0x1A,
    kMinus = 0x1B,
    k8 = 0x1C,
    k0 = 0x1D,
    kRightBracket = 0x1E,
    kO = 0x1F,
    kU = 0x20,
    kLeftBracket = 0x21,
    kI = 0x22,
    kP = 0x23,
    kL = 0x25,
    kJ = 0x26,
    kQuote = 0x27,
    kK = 0x28,
    kSemicolon = 0x29,
    kBackslash = 0x2A,
    kComma = 0x2B,
    kSlash = 0x2C,
    kN = 0x2D,
    kM = 0x2E,
    kPeriod = 0x2F,
    kGrave = 0x32,
    kRightCommand = 0x36,
    kCapsLock = 0x39,
    kRightShift = 0x3C,
    kRightOption = 0x3D,
    kRightControl = 0x3E,
    kKeypadDecimal = 0x41,
    kKeypadMultiply = 0x43,
    kKeypadPlus = 0x45,
    kKeypadClear = 0x47,
    kKeypadDivide = 0x4B,
    kKeypadMinus = 0x4E,
    kKeypadEquals = 0x51,
    kKeypad0 = 0x52,
    // Not kKeypad0 + 8: the digits 0 to 7 run from 0x52 to 0x59, then one code is skipped. The
    // table therefore adds an offset for 1 to 7 and names 8 and 9 on their own.
    kKeypad8 = 0x5B,
    kKeypad9 = 0x5C,
    kF5 = 0x60,
    kF6 = 0x61,
    kF7 = 0x62,
    kF3 = 0x63,
    kF8 = 0x64,
    kF9 = 0x65,
    kF11 = 0x67,
    kF13 = 0x69,
    kF14 = 0x6B,
    kF10 = 0x6D,
    kF12 = 0x6F,
    kF15 = 0x71,
    kHelp = 0x72,
    kF4 = 0x76,
    kF2 = 0x78,
};

// One row of the key table. Several key symbols may share a key code, as Insert, Help and Select
// do with kHelp. The info gives the key code, the fixed character (0 when the key symbol itself
// decides what is typed) and the keypad mark, which the arrow keys carry too.
struct KeyEntry {
    unsigned long keysym;
    NSX11KeyInfo info;
};

// Key symbols to Mac key codes; the second column is the character that a
// key which does not print sends (the function-key characters among them).
const KeyEntry keyTable[] = {
    {XK_a, {kVK_ANSI_A, 0, false}},
    {XK_b, {kB, 0, false}},
    {XK_c, {kC, 0, false}},
    {XK_d, {kD, 0, false}},
    {XK_e, {kE, 0, false}},
    {XK_f, {kF, 0, false}},
    {XK_g, {kG, 0, false}},
    {XK_h, {kH, 0, false}},
    {XK_i, {kI, 0, false}},
    {XK_j, {kJ, 0, false}},
    {XK_k, {kK, 0, false}},
    {XK_l, {kL, 0, false}},
    {XK_m, {kM, 0, false}},
    {XK_n, {kN, 0, false}},
    {XK_o, {kO, 0, false}},
    {XK_p, {kP, 0, false}},
    {XK_q, {kQ, 0, false}},
    {XK_r, {kR, 0, false}},
    {XK_s, {kS, 0, false}},
    {XK_t, {kT, 0, false}},
    {XK_u, {kU, 0, false}},
    {XK_v, {kV, 0, false}},
    {XK_w, {kW, 0, false}},
    {XK_x, {kX, 0, false}},
    {XK_y, {kY, 0, false}},
    {XK_z, {kZ, 0, false}},
    {XK_0, {k0, 0, false}},
    {XK_1, {k1, 0, false}},
    {XK_2, {k2, 0, false}},
    {XK_3, {k3, 0, false}},
    {XK_4, {k4, 0, false}},
    {XK_5, {k5, 0, false}},
    {XK_6, {k6, 0, false}},
    {XK_7, {k7, 0, false}},
    {XK_8, {k8, 0, false}},
    {XK_9, {k9, 0, false}},
    {XK_minus, {kMinus, 0, false}},
    {XK_equal, {kEqual, 0, false}},
    {XK_bracketleft, {kLeftBracket, 0, false}},
    {XK_bracketright, {kRightBracket, 0, false}},
    {XK_backslash, {kBackslash, 0, false}},
    {XK_semicolon, {kSemicolon, 0, false}},
    {XK_apostrophe, {kQuote, 0, false}},
    {XK_grave, {kGrave, 0, false}},
    {XK_comma, {kComma, 0, false}},
    {XK_period, {kPeriod, 0, false}},
    {XK_slash, {kSlash, 0, false}},
    {XK_space, {kVK_Space, 0, false}},
    {XK_Return, {kVK_Return, 0x0D, false}},
    {XK_Tab, {kVK_Tab, 0x09, false}},
    {XK_ISO_Left_Tab, {kVK_Tab, 0x19, false}},
    {XK_BackSpace, {kVK_Delete, 0x7F, false}},
    {XK_Escape, {kVK_Escape, 0x1B, false}},
    {XK_Delete, {kVK_ForwardDelete, 0xF728, false}},
    {XK_Insert, {kHelp, 0xF727, false}},
    {XK_Help, {kHelp, 0xF746, false}},
    {XK_Home, {kVK_Home, 0xF729, false}},
    {XK_End, {kVK_End, 0xF72B, false}},
    {XK_Prior, {kVK_PageUp, 0xF72C, false}},
    {XK_Next, {kVK_PageDown, 0xF72D, false}},
    {XK_Left, {kVK_LeftArrow, 0xF702, true}},
    {XK_Right, {kVK_RightArrow, 0xF703, true}},
    {XK_Down, {kVK_DownArrow, 0xF701, true}},
    {XK_Up, {kVK_UpArrow, 0xF700, true}},
    {XK_F1, {kVK_F1, 0xF704, false}},
    {XK_F2, {kF2, 0xF705, false}},
    {XK_F3, {kF3, 0xF706, false}},
    {XK_F4, {kF4, 0xF707, false}},
    {XK_F5, {kF5, 0xF708, false}},
    {XK_F6, {kF6, 0xF709, false}},
    {XK_F7, {kF7, 0xF70A, false}},
    {XK_F8, {kF8, 0xF70B, false}},
    {XK_F9, {kF9, 0xF70C, false}},
    {XK_F10, {kF10, 0xF70D, false}},
    {XK_F11, {kF11, 0xF70E, false}},
    {XK_F12, {kF12, 0xF70F, false}},
    {XK_F13, {kF13, 0xF710, false}},
    {XK_F14, {kF14, 0xF711, false}},
    {XK_F15, {kF15, 0xF712, false}},
    {XK_Pause, {kF15, 0xF730, false}},
    {XK_Print, {kF13, 0xF738, false}},
    {XK_Clear, {kKeypadClear, 0xF739, true}},
    {XK_Select, {kHelp, 0xF741, false}},
    // The keypad prints its digits whatever Num Lock says, as a Mac keypad
    // has no Num Lock.
    {XK_KP_Enter, {kVK_ANSI_KeypadEnter, 0x03, true}},
    {XK_KP_Decimal, {kKeypadDecimal, '.', true}},
    {XK_KP_Delete, {kKeypadDecimal, '.', true}},
    {XK_KP_Multiply, {kKeypadMultiply, '*', true}},
    {XK_KP_Add, {kKeypadPlus, '+', true}},
    {XK_KP_Subtract, {kKeypadMinus, '-', true}},
    {XK_KP_Divide, {kKeypadDivide, '/', true}},
    {XK_KP_Equal, {kKeypadEquals, '=', true}},
    {XK_KP_0, {kKeypad0, '0', true}},
    {XK_KP_Insert, {kKeypad0, '0', true}},
    {XK_KP_1, {kKeypad0 + 1, '1', true}},
    {XK_KP_End, {kKeypad0 + 1, '1', true}},
    {XK_KP_2, {kKeypad0 + 2, '2', true}},
    {XK_KP_Down, {kKeypad0 + 2, '2', true}},
    {XK_KP_3, {kKeypad0 + 3, '3', true}},
    {XK_KP_Next, {kKeypad0 + 3, '3', true}},
    {XK_KP_4, {kKeypad0 + 4, '4', true}},
    {XK_KP_Left, {kKeypad0 + 4, '4', true}},
    {XK_KP_5, {kKeypad0 + 5, '5', true}},
    {XK_KP_Begin, {kKeypad0 + 5, '5', true}},
    {XK_KP_6, {kKeypad0 + 6, '6', true}},
    {XK_KP_Right, {kKeypad0 + 6, '6', true}},
    {XK_KP_7, {kKeypad0 + 7, '7', true}},
    {XK_KP_Home, {kKeypad0 + 7, '7', true}},
    {XK_KP_8, {kKeypad8, '8', true}},
    {XK_KP_Up, {kKeypad8, '8', true}},
    {XK_KP_9, {kKeypad9, '9', true}},
    {XK_KP_Prior, {kKeypad9, '9', true}},
    // Modifier keys: Control is Command, Super is Control, Alt is Option.
    {XK_Shift_L, {kVK_Shift, 0, false}},
    {XK_Shift_R, {kRightShift, 0, false}},
    {XK_Control_L, {kVK_Command, 0, false}},
    {XK_Control_R, {kRightCommand, 0, false}},
    {XK_Super_L, {kVK_Control, 0, false}},
    {XK_Super_R, {kRightControl, 0, false}},
    {XK_Alt_L, {kVK_Option, 0, false}},
    {XK_Alt_R, {kRightOption, 0, false}},
    {XK_Meta_L, {kVK_Option, 0, false}},
    {XK_Meta_R, {kRightOption, 0, false}},
    {XK_ISO_Level3_Shift, {kRightOption, 0, false}},
    {XK_Caps_Lock, {kCapsLock, 0, false}},
};

// The modifier flag a modifier key changes; 0 for other keys.
NSUInteger modifierOfKey(unsigned long keysym) {
    // Must agree with NSX11ModifierFlags: keyEvent takes the flags that function made from the X
    // state and adds or removes this one. XK_Control_L gives the Command flag here, as ControlMask
    // does there; if the two differed, releasing the key would leave its flag set.
    switch (keysym) {
        case XK_Shift_L:
        case XK_Shift_R:
            return NSShiftKeyMask;
        case XK_Control_L:
        case XK_Control_R:
            return NSCommandKeyMask;
        case XK_Super_L:
        case XK_Super_R:
            return NSControlKeyMask;
        case XK_Alt_L:
        case XK_Alt_R:
        case XK_Meta_L:
        case XK_Meta_R:
        case XK_ISO_Level3_Shift:
            return NSAlternateKeyMask;
        case XK_Caps_Lock:
            return NSAlphaShiftKeyMask;
        default:
            return 0;
    }
}

// The character of a printing key symbol; 0 when it has none.
char16_t keysymCharacter(KeySym keysym) {
    // In these two ranges a key symbol has the same number as its Latin-1 character: 0x61 is 'a'
    // and 0xE9 is é. The gap from 0x7F to 0x9F holds control codes, which do not print.
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
        return char16_t(keysym);
    // Unicode key symbols are the code point plus 0x01000000, so 0x010020AC gives U+20AC, the euro
    // sign. Code points above 0xFFFF do not fit in one char16_t and count as having no character.
    if ((keysym & 0xFF000000) == 0x01000000 && (keysym & 0xFFFFFF) <= 0xFFFF)
        return char16_t(keysym & 0xFFFF);
    // Key symbols outside these ranges, such as those of function and modifier keys, end here.
    // Callers read 0 as "nothing printed".
    return 0;
}

// The symbol the key gives under a state of the caller's choosing. The state is changed in a copy,
// so the event keeps the modifiers that keyEvent still reads from it. The text Xlib produces is
// dropped; NoSymbol comes back when the key has no symbol.
KeySym lookup(const XKeyEvent& event, unsigned int state) {
    XKeyEvent copy = event;
    copy.state = state;
    KeySym keysym = NoSymbol;
    char text[8];
    XLookupString(&copy, text, sizeof text, &keysym, nullptr);
    return keysym;
}

// Errors arrive some time after the request that caused them, and Xlib ignores the value returned
// here. As a failed request passes silently, code that asks the server for values presets its
// variables or tests the result.
int ignoreErrors(Display*, XErrorEvent*) {
    // A request on a window the server no longer knows, or a focus change
    // refused: the stand-in goes on; the default handler would end the
    // process.
    return 0;
}

// A connection to a display broke (the X server ended, the session was
// dropped): told, and answered by the display's exit handler. Xlib's own
// handler would end the process through exit() at once.
int reportLostDisplay(Display* display) {
    // The name is read from the Display structure, without a request to the server, so it can
    // still be printed. Returning hands control back to Xlib, which then calls the exit handler
    // set for this display, displayLost.
    std::fprintf(stderr, "The connection to the X display \"%s\" was lost.\n",
                 DisplayString(display));
    return 0;
}

// The window system's display is gone. Xlib ends the process through
// exit() when this returns, which would run the exit handlers, and with
// them the stand-in's and Cairo's releases of the dead connection, which
// never return; going back into Xlib any other way would leave it working
// on a dead connection. So this never returns: the thread that found the
// loss stays here and touches the display no more. The application's
// delegate finishes what needs no display (work of other threads that must
// not be cut short, such as an upload to a device, and the settings), and
// the process ends when it is done.
void displayLost(Display*, void*) {
    static std::atomic<bool> ending{false};
    // A second loss while the first is answered (a save that still asked
    // something of the display) ends at once.
    if (ending.exchange(true))
        _exit(1);
    // Runs on the thread that found the loss, and the process lives as long as this call takes.
    // Without a delegate the process ends at once, with status 1.
    if (NSApplicationDelegate* delegate = NSApplication::sharedApplication()->delegate())
        delegate->applicationDisplayLost();
    _exit(1);
}

}  // namespace

// The cast gives null both when no back end is set and when it is one of another kind, so either
// case answers false.
bool NSX11KeyboardAvailable() {
    return dynamic_cast<NSX11Backend*>(NSGetWindowBackend()) != nullptr;
}

// The reverse of a key press: from a Mac key code to the character it types, with or without
// Shift. With a US keymap k1 leads to XK_1, then to the X key that carries it, whose shifted
// symbol XK_exclam gives '!'. Use character only after a true result: a key that prints nothing,
// such as Shift, sets it to 0 and returns false.
bool NSX11KeyCharacter(unsigned short macKeyCode, bool shift, char32_t& character) {
    auto* backend = dynamic_cast<NSX11Backend*>(NSGetWindowBackend());
    if (!backend || !backend->display())
        return false;
    // The US key symbol of the Mac key; the display's own keymap says what
    // that key types here.
    for (const KeyEntry& entry : keyTable) {
        // Keypad rows and rows with a fixed character are passed over, so Return, Tab or keypad 5
        // end in false. The first row left with the code decides, as the steps below return in
        // each case.
        if (entry.info.keyCode != macKeyCode || entry.info.keypad || entry.info.character != 0)
            continue;
        // Zero means that the keymap in use has no key with this symbol.
        KeyCode xkey = XKeysymToKeycode(backend->display(), entry.keysym);
        if (xkey == 0)
            return false;
        // Group 0 is the first layout; level 0 is the plain symbol and level 1 the one with Shift.
        KeySym typed = XkbKeycodeToKeysym(backend->display(), xkey, 0, shift ? 1 : 0);
        if (typed == NoSymbol)
            return false;
        character = keysymCharacter(typed);
        return character != 0;
    }
    return false;
}

// Capitals share the row of their small letter, so XK_A (0x41) is looked up as XK_a (0x61). When
// no row fits, info stays as it was; keyEvent relies on that when it tries a second symbol after
// the first one failed.
bool NSX11LookupKey(unsigned long keysym, NSX11KeyInfo& info) {
    if (keysym >= XK_A && keysym <= XK_Z)
        keysym += XK_a - XK_A;
    for (const KeyEntry& entry : keyTable)
        if (entry.keysym == keysym) {
            info = entry.info;
            return true;
        }
    return false;
}

// Turns the modifier bits of an X event or pointer query into Mac flags, with Control standing for
// Command. Shift with Control (state 5) gives Shift and Command. Num Lock, usually Mod2Mask, has
// no flag and is dropped, as are the mouse button bits.
NSUInteger NSX11ModifierFlags(unsigned int state) {
    NSUInteger flags = 0;
    if (state & ShiftMask)
        flags |= NSShiftKeyMask;
    if (state & LockMask)
        flags |= NSAlphaShiftKeyMask;
    if (state & ControlMask)
        flags |= NSCommandKeyMask;
    if (state & Mod4Mask)
        flags |= NSControlKeyMask;
    if (state & Mod1Mask)
        flags |= NSAlternateKeyMask;
    return flags;
}

// Null means that no server could be reached: no display was named and DISPLAY is unset, or the
// connection failed. Otherwise the caller gets a new back end, which owns the connection and
// closes it in its destructor.
NSX11Backend* NSX11Backend::open(const char* displayName) {
    if (!displayName && !std::getenv("DISPLAY"))
        return nullptr;
    Display* display = XOpenDisplay(displayName);
    if (!display)
        return nullptr;
    return new NSX11Backend(display);
}

// The handlers come first, so that a failure of a later request already meets them. The error and
// I/O error handlers hold for the whole process, the exit handler for this display alone. Events
// may be handled only once the clipboard and drag helpers at the end exist, since handle offers
// events to them first.
NSX11Backend::NSX11Backend(Display* display) : xdisplay(display) {
    XSetErrorHandler(ignoreErrors);
    XSetIOErrorHandler(&reportLostDisplay);
    XSetIOErrorExitHandler(xdisplay, &displayLost, nullptr);
    // Lets wake() interrupt waitForEvents. It must not block, because the waiting side reads until
    // a read fails; and child processes started with exec do not inherit it.
    wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    deleteWindow = XInternAtom(xdisplay, "WM_DELETE_WINDOW", False);
    protocols = XInternAtom(xdisplay, "WM_PROTOCOLS", False);
    utf8String = XInternAtom(xdisplay, "UTF8_STRING", False);
    netWmName = XInternAtom(xdisplay, "_NET_WM_NAME", False);
    netWmIcon = XInternAtom(xdisplay, "_NET_WM_ICON", False);
    netWorkarea = XInternAtom(xdisplay, "_NET_WORKAREA", False);
    netFrameExtents = XInternAtom(xdisplay, "_NET_FRAME_EXTENTS", False);
    netRequestFrameExtents = XInternAtom(xdisplay, "_NET_REQUEST_FRAME_EXTENTS", False);
    netSupported = XInternAtom(xdisplay, "_NET_SUPPORTED", False);
    netSupportingWmCheck = XInternAtom(xdisplay, "_NET_SUPPORTING_WM_CHECK", False);
    // Held keys repeat as presses without releases in between.
    Bool supported = False;
    // Without this X sends a release and a press for each repeat, and the held bits in keyEvent
    // would be cleared in between, so a repeat would look like a new press.
    XkbSetDetectableAutoRepeat(xdisplay, True, &supported);
    int shapeEvent = 0, shapeError = 0;
    hasShape = XShapeQueryExtension(xdisplay, &shapeEvent, &shapeError);
    int randrEvent = 0, randrError = 0, major = 0, minor = 0;
    // XRRGetMonitors came with RandR 1.5, so 1.4 is refused while 1.5, 1.6 and 2.0 pass. Without
    // it monitors() reports the whole X screen as one monitor.
    hasMonitorList = XRRQueryExtension(xdisplay, &randrEvent, &randrError) &&
                     XRRQueryVersion(xdisplay, &major, &minor) &&
                     (major > 1 || (major == 1 && minor >= 5));
    if (hasMonitorList) {
        // Outputs connected, removed or reconfigured: the origin is asked
        // again at once. (Monitors a user defines come without an event.)
        randrEventBase = randrEvent;
        XRRSelectInput(xdisplay, DefaultRootWindow(xdisplay), RRScreenChangeNotifyMask);
    }
    // The first call records the origin and moves nothing. Windows made later are placed by it.
    origin();
    clipboardBridge = new NSX11Clipboard(xdisplay);
    dragAndDrop = new NSX11DragAndDrop(xdisplay, this);
}

// The order matters: the helpers hold the display, and Cairo surfaces refer to their X windows, so
// both go before what they use. The connection is closed last of the X parts. Colormaps are not
// freed one by one, since the server frees what a client made when its connection closes.
NSX11Backend::~NSX11Backend() {
    delete dragAndDrop;
    delete clipboardBridge;
    for (auto& [window, native] : natives) {
        if (native.surface)
            cairo_surface_destroy(native.surface);
        XDestroyWindow(xdisplay, native.xid);
    }
    // Cairo's state for the display (its caches among it) goes before the
    // display does.
    if (device) {
        cairo_device_finish(device);
        cairo_device_destroy(device);
    }
    XCloseDisplay(xdisplay);
    if (wakeFd >= 0)
        close(wakeFd);
}

// The monitors in root pixels, y down. The list is not empty on return and its front is the
// primary monitor, if the server names one; origin() and screens() take front() without a test.
std::vector<NSX11Backend::Monitor> NSX11Backend::monitors() {
    std::vector<Monitor> list;
    int screen = DefaultScreen(xdisplay);
    if (hasMonitorList) {
        int count = 0;
        if (XRRMonitorInfo* info =
                XRRGetMonitors(xdisplay, RootWindow(xdisplay, screen), True, &count)) {
            for (int i = 0; i < count; i++) {
                // Entries without an area would give an empty screen frame, and, if placed first,
                // a useless origin.
                if (info[i].width <= 0 || info[i].height <= 0)
                    continue;
                Monitor monitor{info[i].x, info[i].y, info[i].width, info[i].height};
                if (info[i].primary)
                    list.insert(list.begin(), monitor);
                else
                    list.push_back(monitor);
            }
            XRRFreeMonitors(info);
        }
    }
    // No RandR list, or none of its entries usable: the whole X screen stands as one monitor.
    if (list.empty())
        list.push_back({0, 0, DisplayWidth(xdisplay, screen), DisplayHeight(xdisplay, screen)});
    return list;
}

// Asks the server, so it costs a round trip, and may move windows when the monitors have changed.
// The origin is the root position of the primary monitor's bottom-left corner: a 1920 by 1080
// monitor at (1280, 0) gives left 1280 and bottom 1080.
NSX11Backend::Origin NSX11Backend::origin() {
    Monitor primary = monitors().front();
    adoptOrigin({double(primary.x), double(primary.y + primary.height)});
    return screenOrigin;
}

// Takes over a new origin and shifts the window frames so that the windows stay where they are on
// the X screen. If the primary monitor grows from 1080 to 1200 rows, dy is 120: a window with its
// bottom at y 100 lay at root row 980, and at y 220 it still does, since 1200 - 220 is 980.
void NSX11Backend::adoptOrigin(Origin now) {
    originAsked = NSDate::now();
    const Origin before = screenOrigin;
    // Stored before windows are moved: a call of origin() made during setFrame then finds no
    // difference and returns, instead of shifting the frames a second time.
    screenOrigin = now;
    if (!originKnown) {
        originKnown = true;
        return;
    }
    if (now.left == before.left && now.bottom == before.bottom)
        return;
    // The same X place in the new screen space. Child windows move with
    // their parents; the X windows are not asked to move.
    const double dx = before.left - now.left;
    const double dy = now.bottom - before.bottom;
    // Collected first and moved afterwards, because setFrame may reach code that creates or closes
    // windows, which would change natives during the loop.
    std::vector<NSWindow*> moved;
    std::map<const NSWindow*, bool> wasFollowing;
    for (auto& [window, native] : natives) {
        // The old flag is kept because this can run while a window is already following, as in
        // createNative, which calls origin() in that state. Setting it to false afterwards would
        // end that state too early.
        wasFollowing[window] = native.following;
        native.following = true;
        // Children are left out: they move with their parent and would otherwise be shifted twice.
        if (!window->parentWindow())
            moved.push_back(const_cast<NSWindow*>(window));
    }
    for (NSWindow* window : moved) {
        // A window closed by the move of an earlier one is skipped; its pointer serves here as a
        // key and is not followed.
        if (!find(window))
            continue;
        NSRect frame = window->frame();
        frame.origin.x += dx;
        frame.origin.y += dy;
        window->setFrame(frame, false);
    }
    for (auto& [window, following] : wasFollowing)
        if (Native* native = find(window))
            native->following = following;
}

void NSX11Backend::followMonitors() {
    // Often enough for a person who rearranges the monitors; seldom enough
    // to cost nothing while windows are tracked or typed into.
    constexpr double kMonitorCheckInterval = 0.25;
    // Any other call of origin() or screens() also sets originAsked and so puts this check off.
    // Without windows there is nothing to shift, and the server is not asked.
    if (!natives.empty() && NSDate::now() - originAsked >= kMonitorCheckInterval)
        origin();
}

// Describes the monitors in y-up screen space, primary first. One list serves both the origin and
// the frames, so the two agree even if the monitors change meanwhile; asking for the origin
// separately could mix two layouts.
std::vector<NSScreenInfo> NSX11Backend::screens() {
    int screen = DefaultScreen(xdisplay);
    std::vector<Monitor> list = monitors();
    adoptOrigin({double(list.front().x), double(list.front().y + list.front().height)});
    const Origin o = screenOrigin;
    // The work area a window manager announces for the X screen (panels
    // left out); each monitor's visible part lies within it.
    NSRect workArea = CGRectMake(0, 0, 0, 0);
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(xdisplay, RootWindow(xdisplay, screen), netWorkarea, 0, 4, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data && format == 32 && count >= 4) {
        // Format 32 items arrive as longs, whatever the size of a long. The order is x, y, width,
        // height with y down: (0, 32, 1920, 1048) on a 1080-row primary monitor becomes y 1080 -
        // (32 + 1048) = 0 with height 1048, which leaves out a 32-pixel bar at the top.
        const long* area = reinterpret_cast<const long*>(data);
        workArea = CGRectMake(double(area[0]) - o.left, o.bottom - double(area[1] + area[3]),
                              double(area[2]), double(area[3]));
    }
    if (data)
        XFree(data);
    // The bits of one pixel at the screen's depth.
    int bitsPerPixel = 32;
    int formats = 0;
    // Depth and storage may differ: pixels of depth 24 are commonly stored in 32 bits. The value
    // 32 stays if no format matches.
    if (XPixmapFormatValues* pixmapFormats = XListPixmapFormats(xdisplay, &formats)) {
        for (int i = 0; i < formats; i++)
            if (pixmapFormats[i].depth == DefaultDepth(xdisplay, screen))
                bitsPerPixel = pixmapFormats[i].bits_per_pixel;
        XFree(pixmapFormats);
    }
    std::vector<NSScreenInfo> result;
    for (const Monitor& monitor : list) {
        // A second monitor of 1280 by 1024 at root (1920, 0), beside a 1920 by 1080 primary one at
        // (0, 0), gets x 1920 and y 1080 - 1024 = 56: its bottom edge lies above that of the
        // primary.
        NSRect frame =
            CGRectMake(double(monitor.x) - o.left, o.bottom - double(monitor.y + monitor.height),
                       double(monitor.width), double(monitor.height));
        NSScreenInfo info{frame, frame};
        NSRect visible = NSIntersectionRect(workArea, frame);
        // With no work area announced, or one that misses this monitor, the visible frame stays
        // the whole frame.
        if (!NSIsEmptyRect(visible))
            info.visibleFrame = visible;
        info.bitsPerPixel = bitsPerPixel;
        result.push_back(info);
    }
    return result;
}

// The pointer leads into natives and is good until the window's entry is erased. After
// destroyNative it must be looked up again, as windowTransparencyChanged does.
NSX11Backend::Native* NSX11Backend::find(const NSWindow* window) {
    auto it = natives.find(window);
    return it == natives.end() ? nullptr : &it->second;
}

// Null for an X window that does not belong to the application, which is how handle tells events
// it has no target for.
NSWindow* NSX11Backend::windowOf(NSX11WindowID xid) const {
    auto it = byId.find(xid);
    return it == byId.end() ? nullptr : it->second;
}

NSX11WindowID NSX11Backend::xwindow(const NSWindow* window) const {
    auto it = natives.find(window);
    return it == natives.end() ? 0 : it->second.xid;
}

// From a y-up frame to root pixels, y down, by the origin last seen, without asking the server.
// With bottom 1080, a frame at (100, 200) of 400 by 300 has its top-left at row 1080 - 200 - 300 =
// 580. Sizes are kept at 1 or more, as X refuses a window without width or height.
void NSX11Backend::placement(const NSWindow* window, int& x, int& y, int& width, int& height) {
    NSRect frame = window->frame();
    width = std::max(1, int(std::lround(frame.size.width)));
    height = std::max(1, int(std::lround(frame.size.height)));
    x = int(std::lround(screenOrigin.left + frame.origin.x));
    y = int(std::lround(screenOrigin.bottom - frame.origin.y - frame.size.height));
}

NSX11WindowID NSX11Backend::parentOf(const NSWindow* window) {
    NSForeignWindow* host = window->foreignParent();
    return host ? host->nativeID() : DefaultRootWindow(xdisplay);
}

// The place to hand to the server, in coordinates of the X parent, where placement() gives root
// pixels. It refreshes the origin first, so it may move windows.
void NSX11Backend::nativePlacement(const NSWindow* window, int& x, int& y, int& width,
                                   int& height) {
    origin();
    placement(window, x, y, width, height);
    if (!window->foreignParent()) {
        // A manager puts its decorations' top-left where the window is
        // asked to go.
        if (const auto it = natives.find(window); it != natives.end() && it->second.managed) {
            // The extents are in the order left, right, top, bottom. With 4 on the left and 28 on
            // top, content meant for (100, 580) is asked for at (96, 552), and the decorations
            // then push it to the right place.
            x -= int(it->second.extents[0]);
            y -= int(it->second.extents[2]);
        }
        return;
    }
    // Inside a foreign parent: where the parent is on the root now.
    int px = 0, py = 0;
    NSX11WindowID child;
    XTranslateCoordinates(xdisplay, parentOf(window), DefaultRootWindow(xdisplay), 0, 0, &px, &py,
                          &child);
    x -= px;
    y -= py;
}

void NSX11Backend::windowCreated(NSWindow* window) {
    createNative(window, false);
}

// Makes the X window and its Cairo surface and registers both, without showing anything. An argb
// window has an alpha channel that a compositor can blend. If the server has no 32-bit visual, the
// default one is used and argb stays false, so compose() blends with the parent itself.
void NSX11Backend::createNative(NSWindow* window, bool argb) {
    int screen = DefaultScreen(xdisplay);
    int x, y, width, height;
    const bool embedded = window->foreignParent() != nullptr;
    origin();
    placement(window, x, y, width, height);
    if (embedded)
        x = y = 0;  // at the parent's top-left, whatever the frame guessed
    XSetWindowAttributes attributes{};
    // No background of the server's own: what shows is always the window's
    // buffer (painted on expose), so a resize or an expose never flashes
    // white first.
    attributes.background_pixmap = None;
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            KeyPressMask | KeyReleaseMask | EnterWindowMask | LeaveWindowMask |
                            StructureNotifyMask | FocusChangeMask;
    // Borderless windows (popups, overlays) are placed as they are, past
    // any window manager.
    attributes.override_redirect = !embedded && window->styleMask() == NSBorderlessWindowMask;
    // Managed windows are top-level ones that a window manager decorates and places. Decoration
    // sizes, size limits and modality concern them alone.
    const bool managed = !embedded && !attributes.override_redirect;
    // A manager tells the sizes of its decorations in a property.
    if (managed)
        attributes.event_mask |= PropertyChangeMask;
    unsigned long mask = CWBackPixmap | CWEventMask | CWOverrideRedirect;
    Visual* visual = DefaultVisual(xdisplay, screen);
    int depth = CopyFromParent;
    Native native;
    XVisualInfo info{};
    if (argb && XMatchVisualInfo(xdisplay, screen, 32, TrueColor, &info)) {
        // A visual with alpha needs its own colormap and a border pixel.
        visual = info.visual;
        depth = 32;
        native.colormap =
            XCreateColormap(xdisplay, RootWindow(xdisplay, screen), visual, AllocNone);
        attributes.colormap = native.colormap;
        attributes.border_pixel = 0;
        mask |= CWColormap | CWBorderPixel;
        native.argb = true;
    }
    // With an alpha visual, depth, visual, colormap and border pixel must be given together: the
    // server refuses a depth unlike the parent's if the colormap or border is inherited.
    NSX11WindowID xid =
        XCreateWindow(xdisplay, parentOf(window), x, y, unsigned(width), unsigned(height), 0, depth,
                      InputOutput, native.argb ? visual : CopyFromParent, mask, &attributes);
    XSizeHints hints{};
    // Marks the place and size as chosen by the user, which asks a manager to keep them instead of
    // placing the window itself.
    hints.flags = USPosition | USSize;
    hints.x = x;
    hints.y = y;
    hints.width = width;
    hints.height = height;
    XSetWMNormalHints(xdisplay, xid, &hints);
    // Makes the close box arrive as a client message, which handle turns into performClose.
    // Without it a manager may cut the whole connection to close one window.
    XSetWMProtocols(xdisplay, xid, &deleteWindow, 1);
    setWindowClass(xid);
    setWindowIcon(xid);
    dragAndDrop->makeAware(xid);
    native.xid = xid;
    native.managed = managed;
    native.surface = cairo_xlib_surface_create(xdisplay, xid, visual, width, height);
    // The first surface yields Cairo's device for this display. A reference is kept so that the
    // destructor can finish the device after the surfaces are gone.
    if (!device)
        device = cairo_device_reference(cairo_surface_get_device(native.surface));
    if (xcursor)
        XDefineCursor(xdisplay, native.xid, xcursor);
    // Registered before the title and shape are set, since both functions look the window up with
    // find(). From here on the entry in the map counts and the local copy is out of date.
    natives[window] = native;
    byId[xid] = window;
    windowTitleChanged(window);
    if (!window->shape().empty())
        windowShapeChanged(window);
    if (embedded) {
        // The frame follows where the server put the window.
        int rootX = 0, rootY = 0;
        NSX11WindowID child;
        XTranslateCoordinates(xdisplay, xid, RootWindow(xdisplay, screen), 0, 0, &rootX, &rootY,
                              &child);
        Native& made = natives[window];
        // The X window is already in place, so the frame is set without a request back to the
        // server. For a parent at root (300, 200), a height of 100 and bottom 1080, the frame's y
        // becomes 1080 - 200 - 100 = 780.
        made.following = true;
        const Origin o = origin();
        window->setFrameOrigin(CGPointMake(rootX - o.left, o.bottom - rootY - height));
        made.following = false;
    }
}

void NSX11Backend::windowClosed(NSWindow* window) {
    destroyNative(window);
}

// Safe to call for a window that has no native. The drag helper is told while the window is still
// registered, the surface goes before its X window, and the colormap after the window that uses
// it. byId is erased first because the xid is read from the entry that natives.erase removes.
void NSX11Backend::destroyNative(NSWindow* window) {
    Native* native = find(window);
    if (!native)
        return;
    dragAndDrop->windowGone(window);
    if (native->surface)
        cairo_surface_destroy(native->surface);
    XDestroyWindow(xdisplay, native->xid);
    if (native->colormap)
        XFreeColormap(xdisplay, native->colormap);
    XFlush(xdisplay);
    byId.erase(native->xid);
    natives.erase(window);
}

// By convention a running compositor owns the selection _NET_WM_CM_S with the screen number added,
// such as _NET_WM_CM_S0. The answer is not kept, as a compositor can start or stop at any moment.
bool NSX11Backend::hasCompositor() {
    std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(xdisplay));
    Atom selection = XInternAtom(xdisplay, name.c_str(), False);
    return XGetSelectionOwner(xdisplay, selection) != None;
}

// Brings the X window in line with the window's opacity and with whether it takes the mouse. Going
// between a plain and an alpha visual replaces the X window, so its id changes and pointers to the
// old Native are dead.
void NSX11Backend::windowTransparencyChanged(NSWindow* window) {
    Native* native = find(window);
    if (!native)
        return;
    bool wantArgb = !window->isOpaque() && hasCompositor();
    if (wantArgb != native->argb) {
        // The visual is fixed when an X window is made: made again.
        bool wasMapped = native->mapped;
        // wasMapped was read before this, because the entry it came from is erased here. The new
        // window starts unmapped, hence the mapping and restacking below.
        destroyNative(window);
        createNative(window, wantArgb);
        native = find(window);
        if (!native)
            return;
        if (wasMapped) {
            XMapWindow(xdisplay, native->xid);
            native->mapped = true;
            restack();
        }
    }
    // An empty input shape lets the mouse through to what lies beneath.
    if (window->ignoresMouseEvents()) {
        XserverRegion empty = XFixesCreateRegion(xdisplay, nullptr, 0);
        XFixesSetWindowShapeRegion(xdisplay, native->xid, ShapeInput, 0, 0, empty);
        XFixesDestroyRegion(xdisplay, empty);
    } else {
        // No region at all takes the input shape away, so the window receives the mouse again over
        // its whole area. An empty region, as above, would mean the opposite.
        XFixesSetWindowShapeRegion(xdisplay, native->xid, ShapeInput, 0, 0, None);
    }
    XFlush(xdisplay);
}

// Outline rectangles already count from the content's top-left with y down, as X does, so they are
// rounded but not flipped. An empty outline removes the shape and shows the whole window. Without
// the Shape extension nothing happens.
void NSX11Backend::windowShapeChanged(NSWindow* window) {
    Native* native = find(window);
    if (!native || !hasShape)
        return;
    const std::vector<NSRect>& outline = window->shape();
    if (outline.empty()) {
        XShapeCombineMask(xdisplay, native->xid, ShapeBounding, 0, 0, None, ShapeSet);
    } else {
        std::vector<XRectangle> rects;
        rects.reserve(outline.size());
        for (const NSRect& r : outline) {
            // XRectangle has 16-bit fields, and a larger value would wrap round: a width of 70000
            // would become 4464. Clamped, it becomes 65535.
            auto clamp = [](CGFloat value, CGFloat low, CGFloat high) {
                return std::min(std::max(std::lround(value), long(low)), long(high));
            };
            rects.push_back({short(clamp(r.origin.x, -32768, 32767)),
                             short(clamp(r.origin.y, -32768, 32767)),
                             static_cast<unsigned short>(clamp(r.size.width, 0, 65535)),
                             static_cast<unsigned short>(clamp(r.size.height, 0, 65535))});
        }
        // Unsorted makes no promise about the order of the rectangles, so the outline may list
        // them freely.
        XShapeCombineRectangles(xdisplay, native->xid, ShapeBounding, 0, 0, rects.data(),
                                int(rects.size()), ShapeSet, Unsorted);
    }
    XFlush(xdisplay);
}

void NSX11Backend::windowTitleChanged(NSWindow* window) {
    Native* native = find(window);
    if (!native)
        return;
    const std::string& title = window->getTitle();
    // Two properties carry the title: the older WM_NAME set here, and _NET_WM_NAME below, which is
    // declared as UTF-8. The length given for the latter counts bytes, not characters.
    XStoreName(xdisplay, native->xid, title.c_str());
    XChangeProperty(xdisplay, native->xid, netWmName, utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), int(title.size()));
}

void NSX11Backend::setWindowClass(NSX11WindowID xid) {
    std::string program;
    char path[4096];
    // readlink adds no terminating zero, so the length it returns bounds the string. For
    // /opt/tools/bin/draw the program name becomes draw; without a slash, rfind gives npos, npos +
    // 1 wraps to 0, and the whole text is kept.
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length > 0)
        program.assign(path, size_t(length));
    program = program.substr(program.rfind('/') + 1);
    if (program.empty())
        program = "kestrovan";
    std::string name = NSApplication::sharedApplication()->applicationName();
    if (name.empty())
        name = program;
    XClassHint hint{};
    // The instance name comes from the program file and the class from the application's name, or
    // from the program again when that is empty. Neither is left empty.
    hint.res_name = program.data();
    hint.res_class = name.data();
    XSetClassHint(xdisplay, xid, &hint);
}

void NSX11Backend::setWindowIcon(NSX11WindowID xid) {
    NSImage* image = NSApplication::sharedApplication()->applicationIconImage();
    int width = 0, height = 0;
    std::vector<uint32_t> pixels =
        image ? image->argbPixels(width, height, false) : std::vector<uint32_t>();
    // No image, or one without pixels: the property is removed, so an icon set earlier does not
    // stay behind.
    if (pixels.empty()) {
        XDeleteProperty(xdisplay, xid, netWmIcon);
        return;
    }
    // Width, height, then the pixels: 32-bit items, which Xlib takes as
    // longs.
    std::vector<unsigned long> data;
    // Two more for the size in front. An icon of 2 by 1 gives four items: 2, 1 and the two pixels.
    // Copying the uint32_t values directly would pack two into one long where longs have 64 bits.
    data.reserve(pixels.size() + 2);
    data.push_back((unsigned long)width);
    data.push_back((unsigned long)height);
    for (uint32_t pixel : pixels) data.push_back(pixel);
    XChangeProperty(xdisplay, xid, netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
}

void NSX11Backend::applicationIconChanged() {
    for (auto& [window, native] : natives) setWindowIcon(native.xid);
    XFlush(xdisplay);
}

// Sends the window's frame to the server, or, while the window follows the server, takes over the
// new size alone.
void NSX11Backend::windowFrameChanged(NSWindow* window) {
    Native* native = find(window);
    if (!native)
        return;
    int x, y, width, height;
    nativePlacement(window, x, y, width, height);
    // Done in both cases: Cairo cannot see that an X window changed size and would go on drawing
    // within the old bounds.
    cairo_xlib_surface_set_size(native->surface, width, height);
    if (native->following)
        return;
    // Configure events the server made before this request are stale.
    native->configureSerial = NextRequest(xdisplay);
    // Its serial was noted just before, and handle drops ConfigureNotify events with a lower one.
    // Of two quick moves, the report of the first is thus older than the second request and does
    // not pull the window back.
    XMoveResizeWindow(xdisplay, native->xid, x, y, unsigned(width), unsigned(height));
    if (native->managed)
        describeSizes(window, *native, x, y);
    // A transparent window the stand-in composites shows another part of
    // its parent after a move.
    if (native->mapped && !window->isOpaque() && !native->argb && window->parentWindow())
        paint(window, *native, 0, 0, width, height);
    XFlush(xdisplay);
}

// Repeats the application's front-to-back order on the server. XRestackWindows leaves the first
// window where it is and puts the rest beneath it in turn, so the front one is raised beforehand.
// The early return also keeps front() from being called on an empty list.
void NSX11Backend::restack() {
    std::vector<NSX11WindowID> order;
    for (NSWindow* window : NSWindow::orderedWindows())
        if (Native* native = find(window))
            order.push_back(native->xid);
    if (order.empty())
        return;
    XRaiseWindow(xdisplay, order.front());
    XRestackWindows(xdisplay, order.data(), int(order.size()));
}

// Shows, restacks or hides the X window to match the window's visibility. Before the first mapping
// the order is fixed: kind and states, then modality, then the decoration sizes, then the place,
// which depends on those sizes. A manager reads the properties when the window is mapped. A window
// already mapped is merely restacked.
void NSX11Backend::windowOrdered(NSWindow* window) {
    Native* native = find(window);
    if (!native)
        return;
    if (window->isVisible()) {
        if (!native->mapped) {
            if (!window->foreignParent()) {
                describe(window, *native);
                if (native->modal)
                    describeModality(*native, true);
            }
            if (native->managed && !native->extentsKnown)
                requestFrameExtents(*native);
            // Placed again: a window manager may have moved it while hidden.
            // The sizes are given afresh with the place (the place in them
            // is not rewritten by moves that keep the limits).
            native->minWidth = native->minHeight = native->maxWidth = native->maxHeight = -1;
            // The limits were set to -1 above, which no answer in describeSizes can equal, so a
            // managed window gets its hints written again here.
            windowFrameChanged(window);
            // Still -1 means that windowFrameChanged returned early because the window is
            // following, so the hints have yet to be written.
            if (native->managed && native->minWidth < 0) {
                // Not placed: it follows a move the server made.
                int x, y, width, height;
                nativePlacement(window, x, y, width, height);
                describeSizes(window, *native, x, y);
            }
            XMapWindow(xdisplay, native->xid);
            // Set at once, without waiting for MapNotify, so that flushes made from now on are
            // painted.
            native->mapped = true;
        }
        restack();
    } else if (native->mapped) {
        XUnmapWindow(xdisplay, native->xid);
        native->mapped = false;
        native->focusWhenMapped = false;
        // Transparent windows over the parent no longer show this one.
        NSWindow* parent = window->isOpaque() ? nullptr : window->parentWindow();
        if (Native* under = parent ? find(parent) : nullptr; under && under->mapped) {
            int x, y, w, h, px, py, pw, ph;
            // The hidden window's area in the parent's coordinates: a child at root (300, 200)
            // over a parent at (250, 150) has the parent repainted from (50, 50).
            placement(window, x, y, w, h);
            placement(parent, px, py, pw, ph);
            paint(parent, *under, x - px, y - py, w, h);
        }
    }
    XFlush(xdisplay);
}

// Writes the window's type and first states for the manager to read at mapping. The states replace
// whatever was there, which is why windowOrdered adds modality after this call and not before.
void NSX11Backend::describe(NSWindow* window, Native& native) {
    // Kinds: a pop-up menu above the floating levels, a utility panel, a
    // titled window without a close box (a modal dialog), else normal.
    NSUInteger mask = window->styleMask();
    const char* type = "_NET_WM_WINDOW_TYPE_NORMAL";
    bool dialog = false;
    if ((mask & NSUtilityWindowMask) && window->level() >= NSPopUpMenuWindowLevel)
        type = "_NET_WM_WINDOW_TYPE_POPUP_MENU";
    else if (mask & NSUtilityWindowMask)
        type = "_NET_WM_WINDOW_TYPE_UTILITY";
    else if ((mask & NSTitledWindowMask) && !(mask & NSClosableWindowMask))
        type = "_NET_WM_WINDOW_TYPE_DIALOG", dialog = true;
    Atom kind = XInternAtom(xdisplay, type, False);
    XChangeProperty(xdisplay, native.xid, XInternAtom(xdisplay, "_NET_WM_WINDOW_TYPE", False),
                    XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&kind), 1);
    // Two places are enough, since at most "above" and "modal" are set. With a count of 0 the
    // property is written empty, which clears states left from an earlier showing.
    Atom states[2];
    int count = 0;
    if (window->level() > NSNormalWindowLevel)
        states[count++] = XInternAtom(xdisplay, "_NET_WM_STATE_ABOVE", False);
    if (dialog)
        states[count++] = XInternAtom(xdisplay, "_NET_WM_STATE_MODAL", False);
    XChangeProperty(xdisplay, native.xid, XInternAtom(xdisplay, "_NET_WM_STATE", False), XA_ATOM,
                    32, PropModeReplace, reinterpret_cast<unsigned char*>(states), count);
}

namespace {

// A 32-bit window property's items (Xlib hands them out as longs); empty
// without the property.
std::vector<long> longProperty(Display* display, ::Window window, Atom property, Atom type,
                               long most) {
    // The limit counts 32-bit items, and a longer property is cut off there. A property of another
    // type is reported with no items, so it gives an empty list like a missing one.
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> items;
    if (XGetWindowProperty(display, window, property, 0, most, False, type, &actual, &format,
                           &count, &after, &data) == Success &&
        data && format == 32) {
        const auto* values = reinterpret_cast<const long*>(data);
        items.assign(values, values + count);
    }
    if (data)
        XFree(data);
    return items;
}

// What requestFrameExtents waits for, handed through XCheckIfEvent to the test below.
struct ExtentsChange {
    ::Window window;
    Atom property;
};

// Called by Xlib while it searches the queue with the display locked, so it must compare fields
// and make no Xlib calls.
Bool isExtentsChange(Display*, XEvent* event, XPointer argument) {
    const auto* wanted = reinterpret_cast<const ExtentsChange*>(argument);
    return event->type == PropertyNotify && event->xproperty.window == wanted->window &&
           event->xproperty.atom == wanted->property;
}

}  // namespace

// Keeps the sizes of the decorations: left, right, top, bottom. A property that is missing or has
// another count changes nothing, and extentsKnown then stays as it was. The limits of 0 and 4096
// keep a strange value from throwing the window far off in nativePlacement.
void NSX11Backend::readFrameExtents(Native& native) {
    std::vector<long> sides = longProperty(xdisplay, native.xid, netFrameExtents, XA_CARDINAL, 4);
    if (sides.size() != 4)
        return;
    for (size_t i = 0; i < 4; i++) native.extents[i] = std::clamp(sides[i], 0L, 4096L);
    native.extentsKnown = true;
}

// Asks the manager how thick its decorations will be before the window is first shown, so that
// nativePlacement can allow for them. It may hold up the caller for half a second, and returns
// early when no manager can answer.
void NSX11Backend::requestFrameExtents(Native& native) {
    // A manager runs when the window its check property names names
    // itself; it answers when it lists the request among what it supports.
    const ::Window root = DefaultRootWindow(xdisplay);
    // A property left on the root by a manager that has ended names a window that is gone, or one
    // without the same property. Comparing both lists finds this out and spares the wait.
    std::vector<long> check = longProperty(xdisplay, root, netSupportingWmCheck, XA_WINDOW, 1);
    if (check.size() != 1 ||
        longProperty(xdisplay, ::Window(check[0]), netSupportingWmCheck, XA_WINDOW, 1) != check)
        return;
    std::vector<long> supported = longProperty(xdisplay, root, netSupported, XA_ATOM, 4096);
    if (std::find(supported.begin(), supported.end(), long(netRequestFrameExtents)) ==
        supported.end())
        return;
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = native.xid;
    request.xclient.message_type = netRequestFrameExtents;
    request.xclient.format = 32;
    XSendEvent(xdisplay, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush(xdisplay);
    // The answer is the property set on the window; other events stay
    // queued. A manager that does not answer in half a second of real time
    // leaves the window without decorations known.
    ExtentsChange wanted{native.xid, netFrameExtents};
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    for (;;) {
        XEvent event;
        // Takes out the one matching event and leaves the others in order for pollEvents. It also
        // reads what has arrived, so poll below does not wake again for the same data.
        if (XCheckIfEvent(xdisplay, &event, &isExtentsChange,
                          reinterpret_cast<XPointer>(&wanted))) {
            readFrameExtents(native);
            return;
        }
        // Worked out anew in each round, so unrelated events that end the poll early do not
        // lengthen the half second.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return;
        pollfd connection{ConnectionNumber(xdisplay), POLLIN, 0};
        poll(&connection, 1, int(left.count()));
    }
}

// Tells the manager the smallest and largest size by asking the delegate about two extremes. A
// delegate with a minimum of 200 by 100 answers that for {1, 1}, and that becomes the minimum. One
// that insists on 400 by 300 gives equal limits, a fixed size. Without a delegate the four limits
// are 0 and no limit is set.
void NSX11Backend::describeSizes(NSWindow* window, Native& native, int x, int y) {
    // The delegate's answers to the smallest and the largest sizes: what
    // it makes of them are the limits.
    constexpr double kLargest = 32767;
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    if (NSWindowDelegate* delegate = window->delegate()) {
        const NSSize smallest = delegate->windowWillResizeToSize(window, {1, 1});
        const NSSize largest = delegate->windowWillResizeToSize(window, {kLargest, kLargest});
        minWidth = int(std::clamp(std::lround(smallest.width), 1L, long(kLargest)));
        minHeight = int(std::clamp(std::lround(smallest.height), 1L, long(kLargest)));
        // Held at or above the minimum, so contradictory answers cannot give the manager a maximum
        // below it.
        maxWidth = int(std::clamp(std::lround(largest.width), long(minWidth), long(kLargest)));
        maxHeight = int(std::clamp(std::lround(largest.height), long(minHeight), long(kLargest)));
    }
    // Unchanged limits are not written again, which spares a request for each step of a move.
    if (minWidth == native.minWidth && minHeight == native.minHeight &&
        maxWidth == native.maxWidth && maxHeight == native.maxHeight)
        return;
    native.minWidth = minWidth, native.minHeight = minHeight;
    native.maxWidth = maxWidth, native.maxHeight = maxHeight;
    const NSRect frame = window->frame();
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = x;
    hints.y = y;
    hints.width = std::max(1, int(std::lround(frame.size.width)));
    hints.height = std::max(1, int(std::lround(frame.size.height)));
    if (minWidth > 1 || minHeight > 1) {
        hints.flags |= PMinSize;
        hints.min_width = minWidth;
        hints.min_height = minHeight;
    }
    // Zero means no delegate. If just one direction is limited, the other is written as 32767,
    // since the flag covers both.
    if (maxWidth > 0 && (maxWidth < kLargest || maxHeight < kLargest)) {
        hints.flags |= PMaxSize;
        hints.max_width = maxWidth;
        hints.max_height = maxHeight;
    }
    XSetWMNormalHints(xdisplay, native.xid, &hints);
}

// Gives the X window the keyboard, or puts that off until MapNotify when it is not viewable,
// because the server refuses the focus for such a window. While followingFocus is set the server
// has already moved the focus, and asking again would set off another round of events.
void NSX11Backend::focus(NSWindow*, Native& native) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(xdisplay, native.xid, &attributes) ||
        attributes.map_state != IsViewable) {
        // Not shown yet (a window manager may hold the map back): focused
        // when it appears.
        native.focusWhenMapped = true;
        return;
    }
    native.focusWhenMapped = false;
    if (followingFocus)
        return;
    // Focus events the server made before this request are stale.
    focusSerial = NextRequest(xdisplay);
    // Its serial was noted as focusSerial just above; handle ignores FocusIn events with a lower
    // one.
    XSetInputFocus(xdisplay, native.xid, RevertToParent, CurrentTime);
    XFlush(xdisplay);
}

void NSX11Backend::windowBecameKey(NSWindow* window) {
    if (Native* native = find(window); native && window->isVisible())
        focus(window, *native);
}

// Ties a modal window to its owner, or unties it when the owner is null or has no X window. The
// state is kept in native->modal too, because windowOrdered must add it again after describe() has
// replaced the states.
void NSX11Backend::windowModalChanged(NSWindow* window, NSWindow* owner) {
    Native* native = find(window);
    if (!native || !native->managed)
        return;
    Native* over = owner ? find(owner) : nullptr;
    if (over)
        XSetTransientForHint(xdisplay, native->xid, over->xid);
    else
        XDeleteProperty(xdisplay, native->xid, XA_WM_TRANSIENT_FOR);
    if (native->modal != (over != nullptr)) {
        native->modal = over != nullptr;
        describeModality(*native, native->modal);
    }
    XFlush(xdisplay);
}

// Adds or removes the modal state in the way the window's mapping requires: by a message to the
// root while it is mapped, else by editing the property. Removing it from an unmapped window
// writes nothing here, as describe() rewrites the list before the next mapping.
void NSX11Backend::describeModality(Native& native, bool add) {
    const Atom state = XInternAtom(xdisplay, "_NET_WM_STATE", False);
    const Atom modal = XInternAtom(xdisplay, "_NET_WM_STATE_MODAL", False);
    if (native.mapped) {
        // The manager owns the state of a mapped window.
        XEvent request{};
        request.xclient.type = ClientMessage;
        request.xclient.window = native.xid;
        request.xclient.message_type = state;
        request.xclient.format = 32;
        request.xclient.data.l[0] = add ? 1 : 0;  // _NET_WM_STATE_ADD, _REMOVE
        request.xclient.data.l[1] = long(modal);
        request.xclient.data.l[3] = 1;  // from an application
        XSendEvent(xdisplay, DefaultRootWindow(xdisplay), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &request);
        return;
    }
    std::vector<long> states = longProperty(xdisplay, native.xid, state, XA_ATOM, 64);
    // describe() may have listed the modal state already, for a titled window without a close box;
    // the test avoids a second entry.
    const bool has = std::find(states.begin(), states.end(), long(modal)) != states.end();
    if (add && !has)
        XChangeProperty(xdisplay, native.xid, state, XA_ATOM, 32, PropModeAppend,
                        reinterpret_cast<const unsigned char*>(&modal), 1);
}

// Returns the keyboard to a modal window after another window was clicked or given the focus. A
// window that is already key, or cannot become key, gets the X focus directly, since it is the
// server's focus that went astray and not the application's key window.
void NSX11Backend::handBackTo(NSWindow* modal) {
    Native* native = find(modal);
    if (!native || !modal->isVisible())
        return;
    restack();
    if (!modal->isKeyWindow() && modal->canBecomeKeyWindow())
        modal->makeKeyWindow();
    else
        focus(modal, *native);
}

// Paints an area, given from the window's top-left with y down, and then what shows through from
// above. With the area (10, 10, 100, 100) of a window at (0, 0) and a transparent child of 200 by
// 200 at (50, 50), the overlap runs from 50 to 110, and the child is composed at (0, 0, 60, 60).
void NSX11Backend::paint(NSWindow* window, Native& native, int x, int y, int width, int height) {
    compose(window, native, x, y, width, height);
    // Transparent windows over the area show the new content through them:
    // this window's transparent children, or, for a transparent child, the
    // siblings above it.
    NSWindow* parent = window->isOpaque() ? nullptr : window->parentWindow();
    const std::vector<NSWindow*>& over = parent ? parent->childWindows() : window->childWindows();
    // True from the start when the list holds the window's own children. Among siblings it turns
    // true after the window itself, so those listed earlier, which lie below, are not painted
    // again.
    bool above = !parent;
    int wx, wy, ww, wh;
    placement(window, wx, wy, ww, wh);
    for (NSWindow* child : over) {
        if (child == window) {
            above = true;
            continue;
        }
        Native* shown = !above || child->isOpaque() || !child->isVisible() ? nullptr : find(child);
        // Windows with an alpha visual are left out, as the compositor blends them on its own.
        if (!shown || !shown->mapped || shown->argb)
            continue;
        int cx, cy, cw, ch;
        placement(child, cx, cy, cw, ch);
        int left = std::max(x + wx, cx), top = std::max(y + wy, cy);
        int right = std::min(x + wx + width, cx + cw), bottom = std::min(y + wy + height, cy + ch);
        if (right > left && bottom > top)
            compose(child, *shown, left - cx, top - cy, right - left, bottom - top);
    }
}

void NSX11Backend::compose(NSWindow* window, Native& native, int x, int y, int width, int height) {
    cairo_surface_t* buffer = window->buffer();
    if (!buffer || !native.surface)
        return;
    cairo_surface_flush(buffer);
    cairo_t* cr = cairo_create(native.surface);
    cairo_rectangle(cr, x, y, width, height);
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    NSWindow* beneath = window->isOpaque() || native.argb ? nullptr : window->parentWindow();
    if (beneath && beneath->buffer()) {
        // No compositor shows what lies beneath a transparent window: the
        // stand-in paints the parent's buffer, the transparent siblings
        // below this window over it, then this window's buffer.
        int wx, wy, ww, wh;
        placement(window, wx, wy, ww, wh);
        auto layer = [&](NSWindow* under, double alpha) {
            int ux, uy, uw, uh;
            placement(under, ux, uy, uw, uh);
            cairo_surface_flush(under->buffer());
            cairo_set_source_surface(cr, under->buffer(), ux - wx, uy - wy);
            cairo_paint_with_alpha(cr, alpha);
            // The first layer replaces the old pixels, being drawn with SOURCE at full strength;
            // the layers after it are blended over it. Without this switch each would wipe out the
            // one before.
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        };
        layer(beneath, 1.0);
        // The list runs from bottom to top, so it ends at the window itself: siblings above are no
        // part of its background.
        for (NSWindow* sibling : beneath->childWindows()) {
            if (sibling == window)
                break;
            if (!sibling->isOpaque() && sibling->isVisible() && sibling->buffer())
                layer(sibling, sibling->getAlphaValue());
        }
        layer(window, window->getAlphaValue());
    } else {
        // An opaque or alpha-visual window, or one with no parent buffer to blend with: the
        // buffer's pixels are copied as they are, transparency included.
        cairo_set_source_surface(cr, buffer, 0, 0);
        cairo_paint(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(native.surface);
}

// Turns a y-up rectangle into pixels from the top-left, rounded outwards so that partly covered
// pixels are painted. In a window 300 high, (10.5, 20, 30, 40.2) covers columns 10 to 41 and rows
// 239 to 280. Unmapped windows are skipped, since mapping brings an Expose that paints them.
void NSX11Backend::windowFlushed(NSWindow* window, NSRect rect) {
    Native* native = find(window);
    if (!native || !native->mapped)
        return;
    double height = window->frame().size.height;
    int left = int(std::floor(rect.origin.x));
    int top = int(std::floor(height - rect.origin.y - rect.size.height));
    int right = int(std::ceil(rect.origin.x + rect.size.width));
    int bottom = int(std::ceil(height - rect.origin.y));
    paint(window, *native, left, top, right - left, bottom - top);
    flushPaints++;
    flushPixels += long(right - left) * long(bottom - top);
    XFlush(xdisplay);
}

// Queues the event instead of delivering it, so handling X input does not wait for the views to
// react.
void NSX11Backend::post(NSEvent* event) {
    noteEvent(event);
    NSApplication::sharedApplication()->postEvent(event, false);
}

// X counts y down from the window's top, the event up from its bottom: row 20 in a window 300 high
// becomes 280.
NSEvent* NSX11Backend::mouseEvent(NSWindow* window, NSEventType type, int x, int y,
                                  unsigned int state, NSInteger clicks, NSInteger button) {
    NSPoint location{double(x), window->frame().size.height - double(y)};
    NSEvent* event = NSEvent::mouseEventWithType(type, location, NSX11ModifierFlags(state),
                                                 NSDate::now(), window->windowNumber(), clicks);
    event->setButtonNumber(button);
    return event;
}

// Translates one key press or release. It looks at two symbols: base, the key without modifiers,
// names the key, and typed gives the character. Modifier keys send NSFlagsChanged and stop there;
// the others send NSKeyDown or NSKeyUp.
void NSX11Backend::keyEvent(NSWindow* window, XEvent& keyEvent, bool down) {
    XKeyEvent& event = keyEvent.xkey;
    const KeySym base = XLookupKeysym(&event, 0);
    // The key's meaning with Shift, Caps Lock and Num Lock, without the keys
    // that stand for Command, Control and Option.
    const KeySym typed = lookup(event, event.state & (ShiftMask | LockMask | Mod2Mask));
    NSUInteger flags = NSX11ModifierFlags(event.state);
    NSX11KeyInfo info{0, 0, false};
    // The typed symbol goes first and the plain one second: Shift with 1 gives XK_exclam, which
    // has no row, and then XK_1 supplies the key code.
    bool known = NSX11LookupKey(typed, info) || NSX11LookupKey(base, info);

    if (NSUInteger changed = modifierOfKey(base)) {
        // X reports the state before the key; the event carries the state
        // after it.
        if (changed == NSAlphaShiftKeyMask)
            flags ^= changed;
        else if (down)
            flags |= changed;
        else
            flags &= ~changed;
        NSEvent* ns = NSEvent::keyEventWithType(
            NSFlagsChanged, {double(event.x), window->frame().size.height - double(event.y)}, flags,
            NSDate::now(), window->windowNumber(), u"", u"", false, info.keyCode);
        post(ns);
        return;
    }

    // A fixed character from the table wins over the symbol's own, so keypad keys print digits
    // even when X reports them as arrows.
    char16_t plain = info.character ? info.character : keysymCharacter(typed);
    char16_t shown = plain;
    // Control with a letter sends the control code, as 'c' (0x63) becomes 0x03. The plain
    // character still goes into the event as the one that ignores modifiers.
    if ((flags & NSControlKeyMask) && plain >= 0x40 && plain < 0x80)
        shown = plain & 0x1F;
    // Characters from 0xF700 up stand for keys that do not print. An arrow key gets this flag and
    // the keypad flag below.
    if (info.character >= 0xF700)
        flags |= NSFunctionKeyMask;
    if (info.keypad)
        flags |= NSNumericPadKeyMask;
    // Neither a key code nor a character: dropped, before the held bits are touched.
    if (!known && !plain)
        return;

    const unsigned code = event.keycode & 0xFF;
    bool repeat = false;
    if (down) {
        // One bit for each X key code: code 38 is bit 6 of byte 4. A press that finds its bit set
        // is a repeat, and the release clears it.
        repeat = held[code / 8] & (1u << (code % 8));
        held[code / 8] |= uint8_t(1u << (code % 8));
    } else {
        held[code / 8] &= uint8_t(~(1u << (code % 8)));
    }
    std::u16string characters = plain ? std::u16string(1, shown) : std::u16string();
    std::u16string ignoring = plain ? std::u16string(1, plain) : std::u16string();
    NSEvent* ns = NSEvent::keyEventWithType(
        down ? NSKeyDown : NSKeyUp,
        {double(event.x), window->frame().size.height - double(event.y)}, flags, NSDate::now(),
        window->windowNumber(), characters, ignoring, repeat, info.keyCode);
    post(ns);
}

// Offers an event to its takers in turn: monitor changes, which arrive for the root window; the
// clipboard; drag and drop; and at last the window it names. Events for unknown windows are
// dropped. The Native found below exists whenever the window does, as both maps are filled and
// emptied together.
void NSX11Backend::handle(XEvent& event) {
    if (randrEventBase >= 0 && event.type == randrEventBase + RRScreenChangeNotify) {
        // Updates Xlib's own record of the screen size, which monitors() reads when it has no
        // list; origin() after it then works with the new size.
        XRRUpdateConfiguration(&event);
        origin();
        return;
    }
    if (clipboardBridge && clipboardBridge->handle(event))
        return;
    if (dragAndDrop && dragAndDrop->handle(event))
        return;
    NSWindow* window = windowOf(event.xany.window);
    if (!window)
        return;
    Native* native = find(window);
    switch (event.type) {
        case Expose: {
            // The exposed rectangles of one series are painted at once, as
            // their union, when the last arrives.
            XExposeEvent& e = event.xexpose;
            // The count says how many more events of the series follow. The area collected is
            // cleared before painting, so the next series starts empty.
            native->exposed.join(e.x, e.y, e.width, e.height);
            if (e.count == 0) {
                ExposedArea area = native->exposed;
                native->exposed = ExposedArea();
                paint(window, *native, area.left, area.top, area.right - area.left,
                      area.bottom - area.top);
                exposePaints++;
            }
            break;
        }
        case MapNotify:
            native->mapped = true;
            // A focus asked for before the window was viewable is given now.
            if (native->focusWhenMapped)
                focus(window, *native);
            break;
        case UnmapNotify:
            break;
        case ConfigureNotify: {
            // Moved or sized from outside (a window manager): the window
            // follows. What the server reported before it handled the
            // stand-in's last placement is out of date and ignored, or two
            // quick moves would send the window back and forth. Positions
            // are asked of the server, since a manager puts its frame
            // between the window and the root.
            if (event.xconfigure.serial < native->configureSerial)
                break;
            int x = 0, y = 0;
            NSX11WindowID child;
            XTranslateCoordinates(xdisplay, native->xid, DefaultRootWindow(xdisplay), 0, 0, &x, &y,
                                  &child);
            const Origin o = origin();
            // The place is that of the content itself, not of the manager's frame, and y is turned
            // over: the frame's y is its bottom edge.
            NSRect frame = CGRectMake(x - o.left, o.bottom - y - event.xconfigure.height,
                                      event.xconfigure.width, event.xconfigure.height);
            // Read after origin(), which may have shifted this very frame.
            NSRect now = window->frame();
            if (std::lround(now.origin.x) != std::lround(frame.origin.x) ||
                std::lround(now.origin.y) != std::lround(frame.origin.y) ||
                std::lround(now.size.width) != event.xconfigure.width ||
                std::lround(now.size.height) != event.xconfigure.height) {
                // A new size is the delegate's to allow, as a user's resize
                // is: a size it refuses (below the window's minimum) gives
                // way to the one it answers, and the server is asked for
                // that size, the window's top staying where it is.
                NSSize allowed = frame.size;
                // Asked for a change of size alone; a mere move is taken as it comes.
                if (NSWindowDelegate* delegate = window->delegate();
                    delegate &&
                    (frame.size.width != now.size.width || frame.size.height != now.size.height))
                    allowed = delegate->windowWillResizeToSize(window, frame.size);
                if (allowed.width == frame.size.width && allowed.height == frame.size.height) {
                    // The server already has this frame, so windowFrameChanged adjusts the surface
                    // and sends nothing.
                    native->following = true;
                    window->setFrame(frame, false);
                    native->following = false;
                } else {
                    // Keeps the top in place: for 50 rows where 100 are the least allowed, y goes
                    // down by 50. The window is not following here, so the corrected frame is sent
                    // to the server.
                    frame.origin.y += frame.size.height - allowed.height;
                    frame.size = allowed;
                    window->setFrame(frame, false);
                }
            }
            break;
        }
        case FocusIn:
            // Focus given from outside (a window manager, a click): the
            // window becomes key, unless a modal window blocks it, which
            // takes the focus back. Events older than the stand-in's own
            // last focus change are ignored, or two windows would pass the
            // focus back and forth.
            if (event.xfocus.serial >= focusSerial && event.xfocus.mode == NotifyNormal) {
                if (NSWindow* modal =
                        NSApplication::sharedApplication()->modalWindowBlocking(window)) {
                    handBackTo(modal);
                } else if (!window->isKeyWindow() && window->canBecomeKeyWindow()) {
                    // Becoming key would normally ask the server for the focus, which this window
                    // has just been given; the flag makes focus() leave out that request.
                    followingFocus = true;
                    window->makeKeyWindow();
                    followingFocus = false;
                }
            }
            break;
        // NotifyInferior means that the focus went to a window inside this one, so it has not
        // left.
        case FocusOut:
            // The keyboard went elsewhere: a wait for a key release ends.
            if (event.xfocus.mode == NotifyNormal && event.xfocus.detail != NotifyInferior)
                NSApplication::sharedApplication()->postFocusLost(window);
            break;
        case ButtonPress:
        case ButtonRelease: {
            XButtonEvent& e = event.xbutton;
            if (e.button >= 4 && e.button <= 7) {
                // Wheel turns come as presses of buttons 4 to 7.
                if (event.type == ButtonPress) {
                    // Up and left count as positive: button 4 gives dy 1, 5 gives -1, 6 gives dx 1
                    // and 7 gives -1. The releases that follow are swallowed, or one notch would
                    // scroll twice.
                    double dx = e.button == 6 ? 1 : e.button == 7 ? -1 : 0;
                    double dy = e.button == 4 ? 1 : e.button == 5 ? -1 : 0;
                    post(NSEvent::scrollWheelEvent(
                        {double(e.x), window->frame().size.height - double(e.y)},
                        NSX11ModifierFlags(e.state), NSDate::now(), window->windowNumber(), dx,
                        dy));
                }
                break;
            }
            // A click in a window a modal window blocks hands the keyboard
            // back to the modal window (the click itself goes nowhere).
            if (event.type == ButtonPress)
                if (NSWindow* modal =
                        NSApplication::sharedApplication()->modalWindowBlocking(window))
                    handBackTo(modal);
            // X numbers the middle button 2 and the right one 3; here right is 1 and middle is 2.
            // Buttons from 8 up follow on, 8 as 3 and 9 as 4.
            NSInteger button = e.button == 1   ? 0
                               : e.button == 3 ? 1
                               : e.button == 2 ? 2
                                               : NSInteger(e.button) - 5;
            if (event.type == ButtonPress) {
                // A press continues a series if it has the same button, comes soon enough and lies
                // within 4 pixels of the press before, measured on the root. With an interval of
                // 0.5 seconds, presses at 1000, 1400 and 1800 ms count 1, 2 and 3, since each is
                // compared with the last. The release carries the count of its press.
                bool again = e.button == lastPressButton && lastPressTime &&
                             e.time - lastPressTime <= Time(doubleClickInterval() * 1000) &&
                             std::abs(e.x_root - lastPressX) <= 4 &&
                             std::abs(e.y_root - lastPressY) <= 4;
                clickCount = again ? clickCount + 1 : 1;
                // Zero is kept to mean that there was no press yet, so a server time of 0 is
                // stored as 1.
                lastPressTime = e.time ? e.time : 1;
                lastPressButton = e.button;
                lastPressX = e.x_root;
                lastPressY = e.y_root;
            }
            NSEventType type =
                button == 0   ? (event.type == ButtonPress ? NSLeftMouseDown : NSLeftMouseUp)
                : button == 1 ? (event.type == ButtonPress ? NSRightMouseDown : NSRightMouseUp)
                              : (event.type == ButtonPress ? NSOtherMouseDown : NSOtherMouseUp);
            post(mouseEvent(window, type, e.x, e.y, e.state, clickCount, button));
            break;
        }
        case MotionNotify: {
            XMotionEvent& e = event.xmotion;
            NSEventType type = NSMouseMoved;
            NSInteger button = 0;
            // With several buttons held, the drag is reported for one of them: left before right
            // before middle.
            if (e.state & Button1Mask) {
                type = NSLeftMouseDragged;
            } else if (e.state & Button3Mask) {
                type = NSRightMouseDragged;
                button = 1;
            } else if (e.state & Button2Mask) {
                type = NSOtherMouseDragged;
                button = 2;
            }
            post(mouseEvent(window, type, e.x, e.y, e.state, 0, button));
            break;
        }
        case EnterNotify:
        case LeaveNotify: {
            XCrossingEvent& e = event.xcrossing;
            // The pointer taken by a grab elsewhere: the release of a press
            // held in the window goes there.
            if (event.type == LeaveNotify && e.mode == NotifyGrab)
                post(NSEvent::otherEventWithType(NSAppKitDefined, {0, 0}, 0, NSDate::now(),
                                                 window->windowNumber(), NSWindowLostMouseEventType,
                                                 0, 0));
            // Posted after the notice of a lost pointer, so the tracked press has ended by the
            // time the exit is delivered.
            post(mouseEvent(window, event.type == EnterNotify ? NSMouseEntered : NSMouseExited, e.x,
                            e.y, e.state, 0, 0));
            break;
        }
        case KeyPress:
        case KeyRelease:
            keyEvent(window, event, event.type == KeyPress);
            break;
        // requestFrameExtents takes the answer it waits for out of the queue; what arrives here
        // are later changes, or an answer that came too late.
        case PropertyNotify:
            if (event.xproperty.atom == netFrameExtents)
                readFrameExtents(*native);
            break;
        case ClientMessage:
            if (event.xclient.message_type == protocols &&
                Atom(event.xclient.data.l[0]) == deleteWindow)
                window->performClose();
            break;
        default:
            break;
    }
}

// Handles what has arrived and returns without waiting: XPending sends pending requests, reads the
// socket and counts the events, so XNextEvent does not block here. The pool releases objects
// autoreleased on the way.
void NSX11Backend::pollEvents() {
    NSAutoreleasePool pool;
    followMonitors();
    while (XPending(xdisplay)) {
        XEvent event;
        XNextEvent(xdisplay, &event);
        handle(event);
    }
}

// Sleeps until an X event arrives, wake() is called or the time is reached, given in seconds of
// NSDate::now(); a negative time waits without end. Handled events end the wait, even those that
// posted nothing.
void NSX11Backend::waitForEvents(double until) {
    for (;;) {
        // Tested before sleeping, because Xlib may already have read events into its own queue,
        // and poll would not see those on the socket.
        if (XPending(xdisplay)) {
            pollEvents();
            return;
        }
        int timeout = -1;
        if (until >= 0) {
            double now = NSDate::now();
            if (now >= until)
                return;
            // Real time to wait: the platform clock may run faster in tests.
            double real = (until - now) / PlatformClock::getScale();
            // Rounded up, so a remainder below a millisecond does not become a busy loop of zero
            // waits. A quarter of a second at scale 1 gives 250 ms, at scale 10 it gives 25. Waits
            // are cut at an hour, after which the loop works out the rest.
            timeout = int(std::min(std::ceil(real * 1000), 3600000.0));
        }
        pollfd fds[2] = {{ConnectionNumber(xdisplay), POLLIN, 0}, {wakeFd, POLLIN, 0}};
        int ready = poll(fds, 2, timeout);
        if (ready > 0 && (fds[1].revents & POLLIN)) {
            uint64_t count;
            // Empties the counter, or the next poll would return at once. The descriptor does not
            // block, so the read that finds nothing ends the loop.
            while (read(wakeFd, &count, sizeof count) > 0) {
            }
            pollEvents();
            return;
        }
        // A signal merely interrupts the wait and the loop goes on; other failures return to the
        // caller.
        if (ready < 0 && errno != EINTR)
            return;
    }
}

// Touches the event descriptor and no Xlib, so another thread may call it while this one sleeps in
// poll. Several calls before the wait ends add up in the counter and wake it once.
void NSX11Backend::wake() {
    uint64_t one = 1;
    ssize_t written = write(wakeFd, &one, sizeof one);
    (void)written;
}

// Asks the server for the pointer now, not as of the last event. The results are preset, so a
// failed query reads as the root's corner with nothing pressed.
void NSX11Backend::queryPointer(int& rootX, int& rootY, unsigned int& mask) {
    NSX11WindowID root, child;
    int x, y;
    rootX = rootY = 0;
    mask = 0;
    XQueryPointer(xdisplay, DefaultRootWindow(xdisplay), &root, &child, &rootX, &rootY, &x, &y,
                  &mask);
}

NSPoint NSX11Backend::mouseLocation() {
    int rootX, rootY;
    unsigned int mask;
    queryPointer(rootX, rootY, mask);
    const Origin o = origin();
    // Measured up from the primary monitor's bottom: root row 300 with bottom 1080 gives 780.
    return {double(rootX) - o.left, o.bottom - double(rootY)};
}

NSUInteger NSX11Backend::pressedMouseButtons() {
    int rootX, rootY;
    unsigned int mask;
    queryPointer(rootX, rootY, mask);
    // Bit 0 is the left button, bit 1 the right and bit 2 the middle, in line with the button
    // numbers in handle. Left and right together give 3.
    return ((mask & Button1Mask) ? 1u : 0u) | ((mask & Button3Mask) ? 2u : 0u) |
           ((mask & Button2Mask) ? 4u : 0u);
}

NSUInteger NSX11Backend::modifierFlags() {
    int rootX, rootY;
    unsigned int mask;
    queryPointer(rootX, rootY, mask);
    return NSX11ModifierFlags(mask);
}

// The reverse of mouseLocation, rounded to whole root pixels. It reports 0 in every case, and the
// flush moves the pointer without waiting for the next event round.
int NSX11Backend::warpMouse(NSPoint screenPoint) {
    const Origin o = origin();
    XWarpPointer(xdisplay, None, DefaultRootWindow(xdisplay), 0, 0, 0, 0,
                 int(std::lround(o.left + screenPoint.x)),
                 int(std::lround(o.bottom - screenPoint.y)));
    XFlush(xdisplay);
    return 0;
}

// Builds an X cursor from the cursor's picture or from the standard cursor font and gives it to
// the existing windows; createNative gives it to later ones. With no cursor, or a picture that
// cannot be used, made stays 0 and the windows show their parent's cursor.
void NSX11Backend::cursorChanged(NSCursor* cursor) {
    NSWindowBackend::cursorChanged(cursor);
    unsigned long made = 0;
    bool own = false;
    if (cursor && cursor->shape() == NSCursor::Shape::Image) {
        int width = 0, height = 0;
        std::vector<uint32_t> pixels = cursor->imagePixels(width, height);
        if (XcursorImage* image = pixels.empty() ? nullptr : XcursorImageCreate(width, height)) {
            // The hot spot must lie inside the picture, or the server refuses the cursor: x 40 in
            // a picture 32 wide becomes 31.
            image->xhot = unsigned(std::clamp(int(cursor->hotSpot().x), 0, width - 1));
            image->yhot = unsigned(std::clamp(int(cursor->hotSpot().y), 0, height - 1));
            std::copy(pixels.begin(), pixels.end(), image->pixels);
            made = XcursorImageLoadCursor(xdisplay, image);
            XcursorImageDestroy(image);
            own = made != 0;
        }
    } else if (cursor) {
        unsigned int shape = XC_left_ptr;
        switch (cursor->shape()) {
            case NSCursor::Shape::IBeam:
                shape = XC_xterm;
                break;
            case NSCursor::Shape::Crosshair:
                shape = XC_crosshair;
                break;
            case NSCursor::Shape::PointingHand:
                shape = XC_hand2;
                break;
            case NSCursor::Shape::OpenHand:
                shape = XC_fleur;
                break;
            case NSCursor::Shape::ResizeLeftRight:
                shape = XC_sb_h_double_arrow;
                break;
            case NSCursor::Shape::ResizeUpDown:
                shape = XC_sb_v_double_arrow;
                break;
            default:
                break;
        }
        made = XCreateFontCursor(xdisplay, shape);
        own = made != 0;
    }
    for (auto& entry : natives)
        if (entry.second.xid)
            XDefineCursor(xdisplay, entry.second.xid, made);
    // The old cursor is freed after the windows have the new one, and only if it was made here.
    if (ownCursor && xcursor)
        XFreeCursor(xdisplay, xcursor);
    xcursor = made;
    ownCursor = own;
    XFlush(xdisplay);
}

// Works on the root window, so the pointer is hidden over the whole screen and not just over the
// application's windows. Without the XFixes extension the base class alone learns of the change.
void NSX11Backend::cursorVisibilityChanged(bool visible) {
    NSWindowBackend::cursorVisibilityChanged(visible);
    int event, error;
    if (!XFixesQueryExtension(xdisplay, &event, &error))
        return;
    if (visible)
        XFixesShowCursor(xdisplay, DefaultRootWindow(xdisplay));
    else
        XFixesHideCursor(xdisplay, DefaultRootWindow(xdisplay));
    XFlush(xdisplay);
}

void NSX11Backend::sync() {
    // Waits until the server has carried out the requests sent so far. False keeps the events that
    // arrive meanwhile in the queue.
    XSync(xdisplay, False);
}

// Reads back what the server holds for the window, not the buffer. The caller owns the surface.
// Null means there is no X window, it is not viewable (the server refuses to read such a window)
// or the read failed.
cairo_surface_t* NSX11Backend::screenshot(const NSWindow* window) {
    Native* native = find(window);
    if (!native)
        return nullptr;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(xdisplay, native->xid, &attributes) ||
        attributes.map_state != IsViewable)
        return nullptr;
    XImage* image = XGetImage(xdisplay, native->xid, 0, 0, unsigned(attributes.width),
                              unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return nullptr;
    cairo_surface_t* shot =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, attributes.width, attributes.height);
    unsigned char* data = cairo_image_surface_get_data(shot);
    const int stride = cairo_image_surface_get_stride(shot);
    // Each channel by its mask, whatever the server's pixel layout.
    auto channel = [](unsigned long pixel, unsigned long mask) -> uint32_t {
        if (!mask)
            return 0;
        // Shifts the channel down to bit 0 and stretches it to 255. With the mask 0xF800 the shift
        // is 11 and the top value 31, so 31 gives 255 and 16 gives 131. An empty mask had to be
        // ruled out first, as it has no lowest bit and would mean a division by zero.
        int shift = __builtin_ctzl(mask);
        unsigned long value = (pixel & mask) >> shift;
        unsigned long top = mask >> shift;
        return uint32_t(value * 255 / top);
    };
    for (int y = 0; y < attributes.height; y++) {
        // Rows are found by the stride, which Cairo may make longer than the width times four.
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < attributes.width; x++) {
            unsigned long pixel = XGetPixel(image, x, y);
            row[x] = 0xff000000u | channel(pixel, image->red_mask) << 16 |
                     channel(pixel, image->green_mask) << 8 | channel(pixel, image->blue_mask);
        }
    }
    // Cairo must be told that the pixels were written behind its back before the surface is used.
    cairo_surface_mark_dirty(shot);
    XDestroyImage(image);
    return shot;
}
