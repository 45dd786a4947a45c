// Keyboard layouts: the current layout and the translation of a hardware
// key code through it. While the window system runs on an X display the
// current layout is that display's keyboard (XKB): it has Unicode layout
// data, and a key's character is what the X keymap gives the X key that
// stands for the Mac key code. Offscreen, the current layout is a fixed US
// layout with a character table only.
#pragma once

#include <cstdint>

typedef int32_t OSStatus;
typedef uint32_t UInt32;
typedef char16_t UniChar;
typedef unsigned long UniCharCount;
typedef uint32_t OptionBits;
struct UCKeyboardLayout;
struct OpaqueKeyboardLayoutRef;
typedef OpaqueKeyboardLayoutRef* KeyboardLayoutRef;

enum : OSStatus { noErr = 0, paramErr = -50 };
// The properties of a layout's character table and Unicode layout data.
enum : uint32_t { kKLKCHRData = 0, kKLuchrData = 1 };
// The key action of UCKeyTranslate that asks what a key shows.
enum : uint16_t {
    kUCKeyActionDown = 0,
    kUCKeyActionUp = 1,
    kUCKeyActionAutoKey = 2,
    kUCKeyActionDisplay = 3
};

OSStatus KLGetCurrentKeyboardLayout(KeyboardLayoutRef* layout);
// kKLKCHRData gives the layout's character table, kKLuchrData its Unicode
// layout data; paramErr for a property the layout lacks.
OSStatus KLGetKeyboardLayoutProperty(KeyboardLayoutRef layout, uint32_t property,
                                     const void** value);
// The character of a key: keycode holds the hardware key code in its low 7
// bits and the modifier bits' high byte in bits 8 to 15 (0x200 Shift, 0x400
// Caps Lock). The character is in the low byte of the answer, 0 for a key
// that types none; state carries dead keys between calls (none here).
uint32_t KeyTranslate(const void* transData, uint16_t keycode, uint32_t* state);

// The characters a key gives in the Unicode layout: keyCode is the Mac
// hardware key code, modifierKeyState the modifier bits' high byte (0x02
// Shift, 0x04 Caps Lock). Dead keys are not composed (deadKeyState is
// set to 0). paramErr for a null layout or output, or maxLength 0.
OSStatus UCKeyTranslate(const UCKeyboardLayout* layout, uint16_t keyCode, uint16_t keyAction,
                        UInt32 modifierKeyState, UInt32 keyboardType, OptionBits options,
                        UInt32* deadKeyState, UniCharCount maxLength, UniCharCount* actualLength,
                        UniChar* unicodeString);
// The keyboard type of the current keyboard.
uint8_t LMGetKbdType();
