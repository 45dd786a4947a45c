// Events of the window-system stand-in: mouse, keys (Mac key codes and the
// function-key characters), modifier changes, scroll wheel and events the
// application defines, with their masks.
#pragma once

#include <string>

#include "appkit/nsobject.h"
#include "coregraphics/cggeometry.h"

typedef CGPoint NSPoint;
typedef CGSize NSSize;
typedef CGRect NSRect;

class NSWindow;
struct OpaqueEventRef;

enum NSEventType : NSUInteger {
    NSLeftMouseDown = 1,
    NSLeftMouseUp = 2,
    NSRightMouseDown = 3,
    NSRightMouseUp = 4,
    NSMouseMoved = 5,
    NSLeftMouseDragged = 6,
    NSRightMouseDragged = 7,
    NSMouseEntered = 8,
    NSMouseExited = 9,
    NSKeyDown = 10,
    NSKeyUp = 11,
    NSFlagsChanged = 12,
    NSAppKitDefined = 13,
    NSSystemDefined = 14,
    NSApplicationDefined = 15,
    NSPeriodic = 16,
    NSCursorUpdate = 17,
    NSScrollWheel = 22,
    NSOtherMouseDown = 25,
    NSOtherMouseUp = 26,
    NSOtherMouseDragged = 27,
};

// Subtypes of NSAppKitDefined events.
enum : short {
    NSApplicationActivatedEventType = 1,
    NSApplicationDeactivatedEventType = 2,
    // The window's native window lost the keyboard focus.
    NSWindowLostFocusEventType = 16,
    // The window's native window lost the pointer to a grab elsewhere: the
    // release of a press held there comes to it no more.
    NSWindowLostMouseEventType = 17,
};

inline constexpr unsigned long long NSEventMaskFromType(NSEventType type) {
    return 1ull << type;
}
inline constexpr unsigned long long NSAnyEventMask = ~0ull;
inline constexpr unsigned long long NSLeftMouseDownMask = 1ull << NSLeftMouseDown;
inline constexpr unsigned long long NSLeftMouseUpMask = 1ull << NSLeftMouseUp;
inline constexpr unsigned long long NSLeftMouseDraggedMask = 1ull << NSLeftMouseDragged;
inline constexpr unsigned long long NSMouseMovedMask = 1ull << NSMouseMoved;
inline constexpr unsigned long long NSKeyDownMask = 1ull << NSKeyDown;
inline constexpr unsigned long long NSKeyUpMask = 1ull << NSKeyUp;
inline constexpr unsigned long long NSAppKitDefinedMask = 1ull << NSAppKitDefined;
inline constexpr unsigned long long NSApplicationDefinedMask = 1ull << NSApplicationDefined;
inline constexpr unsigned long long NSScrollWheelMask = 1ull << NSScrollWheel;

enum : NSUInteger {
    NSAlphaShiftKeyMask = 1 << 16,
    NSShiftKeyMask = 1 << 17,
    NSControlKeyMask = 1 << 18,
    NSAlternateKeyMask = 1 << 19,
    NSCommandKeyMask = 1 << 20,
    NSNumericPadKeyMask = 1 << 21,
    NSFunctionKeyMask = 1 << 23,
    NSDeviceIndependentModifierFlagsMask = 0xffff0000u,
};

// The characters the keyboard's function keys send.
enum : char16_t {
    NSUpArrowFunctionKey = 0xF700,
    NSDownArrowFunctionKey = 0xF701,
    NSLeftArrowFunctionKey = 0xF702,
    NSRightArrowFunctionKey = 0xF703,
    NSF1FunctionKey = 0xF704,
    NSF12FunctionKey = 0xF70F,
    NSInsertFunctionKey = 0xF727,
    NSDeleteFunctionKey = 0xF728,
    NSHomeFunctionKey = 0xF729,
    NSEndFunctionKey = 0xF72B,
    NSPageUpFunctionKey = 0xF72C,
    NSPageDownFunctionKey = 0xF72D,
    NSHelpFunctionKey = 0xF746,
};

// Mac virtual key codes of the keys the framework tells apart.
enum : unsigned short {
    kVK_ANSI_A = 0x00,
    kVK_Return = 0x24,
    kVK_Tab = 0x30,
    kVK_Space = 0x31,
    kVK_Delete = 0x33,
    kVK_Escape = 0x35,
    kVK_Command = 0x37,
    kVK_Shift = 0x38,
    kVK_Option = 0x3A,
    kVK_Control = 0x3B,
    kVK_ANSI_KeypadEnter = 0x4C,
    kVK_F1 = 0x7A,
    kVK_Home = 0x73,
    kVK_PageUp = 0x74,
    kVK_ForwardDelete = 0x75,
    kVK_End = 0x77,
    kVK_PageDown = 0x79,
    kVK_LeftArrow = 0x7B,
    kVK_RightArrow = 0x7C,
    kVK_DownArrow = 0x7D,
    kVK_UpArrow = 0x7E,
};

class NSEvent : public NSObject {
public:
    const char* className() const override { return "NSEvent"; }

    // Each answers an autoreleased event.
    static NSEvent* mouseEventWithType(NSEventType type, NSPoint location, NSUInteger flags,
                                       NSTimeInterval time, NSInteger windowNumber,
                                       NSInteger clickCount, float pressure = 1);
    static NSEvent* keyEventWithType(NSEventType type, NSPoint location, NSUInteger flags,
                                     NSTimeInterval time, NSInteger windowNumber,
                                     const std::u16string& characters,
                                     const std::u16string& charactersIgnoringModifiers,
                                     bool isARepeat, unsigned short keyCode);
    static NSEvent* otherEventWithType(NSEventType type, NSPoint location, NSUInteger flags,
                                       NSTimeInterval time, NSInteger windowNumber, short subtype,
                                       NSInteger data1, NSInteger data2);
    static NSEvent* scrollWheelEvent(NSPoint location, NSUInteger flags, NSTimeInterval time,
                                     NSInteger windowNumber, double deltaX, double deltaY);

    NSEventType type() const { return eventType; }
    NSPoint locationInWindow() const { return location; }
    NSUInteger modifierFlags() const { return flags; }
    NSTimeInterval timestamp() const { return time; }
    NSInteger windowNumber() const { return number; }
    // The window the event is for, looked up by its number.
    NSWindow* window() const;
    NSInteger clickCount() const { return clicks; }
    const std::u16string& characters() const { return text; }
    const std::u16string& charactersIgnoringModifiers() const { return plainText; }
    bool isARepeat() const { return repeat; }
    unsigned short keyCode() const { return code; }
    // The mouse button of a mouse event: 0 left, 1 right, 2 middle, more
    // for further buttons.
    NSInteger buttonNumber() const { return button; }
    NSEvent* setButtonNumber(NSInteger number) {
        button = number;
        return this;
    }
    double deltaX() const { return dx; }
    double deltaY() const { return dy; }
    double deltaZ() const { return 0; }
    short subtype() const { return sub; }
    // The Carbon event behind the event, when one is; not retained.
    OpaqueEventRef* eventRef() const { return carbonEvent; }
    NSEvent* setEventRef(OpaqueEventRef* event) {
        carbonEvent = event;
        return this;
    }
    NSInteger data1() const { return d1; }
    NSInteger data2() const { return d2; }

    // The mouse's place on the screen (y up), its buttons (bit 0 left,
    // bit 1 right, bit 2 middle) and the modifier keys held, as the back end
    // sees them now.
    static NSPoint mouseLocation();
    static NSUInteger pressedMouseButtons();
    static NSUInteger modifierFlagsNow();
    static NSTimeInterval doubleClickInterval();

private:
    NSEventType eventType = NSApplicationDefined;
    NSPoint location{0, 0};
    NSUInteger flags = 0;
    NSTimeInterval time = 0;
    NSInteger number = 0;
    NSInteger clicks = 0;
    NSInteger button = 0;
    std::u16string text;
    std::u16string plainText;
    bool repeat = false;
    unsigned short code = 0;
    double dx = 0;
    double dy = 0;
    short sub = 0;
    NSInteger d1 = 0;
    NSInteger d2 = 0;
    OpaqueEventRef* carbonEvent = nullptr;
};
