// Keyboard layouts: the current layout (one US layout here) and the
// translation of a hardware key code through its character table.
#pragma once

#include <cstdint>

typedef int32_t OSStatus;
struct OpaqueKeyboardLayoutRef;
typedef OpaqueKeyboardLayoutRef* KeyboardLayoutRef;

enum : OSStatus { noErr = 0, paramErr = -50 };
// The property of a layout's character table.
enum : uint32_t { kKLKCHRData = 0 };

OSStatus KLGetCurrentKeyboardLayout(KeyboardLayoutRef* layout);
// kKLKCHRData gives the layout's character table; other properties paramErr.
OSStatus KLGetKeyboardLayoutProperty(KeyboardLayoutRef layout, uint32_t property,
                                     const void** value);
// The character of a key: keycode holds the hardware key code in its low 7
// bits and the modifier bits' high byte in bits 8 to 15 (0x200 Shift, 0x400
// Caps Lock). The character is in the low byte of the answer, 0 for a key
// that types none; state carries dead keys between calls (none here).
uint32_t KeyTranslate(const void* transData, uint16_t keycode, uint32_t* state);
