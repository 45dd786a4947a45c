/*
 * Turns virtual key codes into characters, either from a fixed US table or from the X display's
 * keymap. KLGetCurrentKeyboardLayout picks one of two static layouts, KLGetKeyboardLayoutProperty
 * returns that same object as its opaque data, and the caller passes it to KeyTranslate or
 * UCKeyTranslate, which cast it back. Dead keys are not tracked, so both translators just clear
 * the state they are given.
 */
#include "carbon/keyboardlayout.h"

#include <cctype>

#include "appkit/nsx11backend.h"

struct OpaqueKeyboardLayoutRef {
    // Plain and shifted characters of the key codes 0 to 50 (the character
    // table, the US one for both layouts).
    const char* plain;
    const char* shifted;
    // The layout of the X display's keyboard: it has Unicode layout data.
    bool xkb;
};

namespace {

// clang-format off
#define US_PLAIN "asdfhgzxcv\0bqweryt123465=97-80]ou[ip\rlj'k;\\,/nm.\t `"
// The position in the string is the key code, so both strings must keep the same order and length.
// The NUL at index 10 holds the place of a key without a character.
#define US_SHIFTED "ASDFHGZXCV\0BQWERYT!@#$^%+(&_*)}OU{IP\rLJ\"K:|<?NM>\t ~"
OpaqueKeyboardLayoutRef usLayout{US_PLAIN, US_SHIFTED, false};
OpaqueKeyboardLayoutRef xkbLayout{US_PLAIN, US_SHIFTED, true};
#undef US_PLAIN
#undef US_SHIFTED
// clang-format on
constexpr int kKeys = 51;

}  // namespace

// The layout returned is a static object; the caller must not free it.
OSStatus KLGetCurrentKeyboardLayout(KeyboardLayoutRef* layout) {
    if (!layout)
        return paramErr;
    *layout = NSX11KeyboardAvailable() ? &xkbLayout : &usLayout;
    return noErr;
}

OSStatus KLGetKeyboardLayoutProperty(KeyboardLayoutRef layout, uint32_t property,
                                     const void** value) {
    if (!layout || !value)
        return paramErr;
    if (property == kKLKCHRData || (property == kKLuchrData && layout->xkb)) {
        *value = layout;
        return noErr;
    }
    return paramErr;
}

// The low seven bits select the key, 0x200 the shifted table, and 0x400 uppercases letters only:
// 0x400 gives 'A', 0x412 still '1' and 0x212 '!'.
uint32_t KeyTranslate(const void* transData, uint16_t keycode, uint32_t* state) {
    if (state)
        *state = 0;
    const auto* layout = static_cast<const OpaqueKeyboardLayoutRef*>(transData);
    int key = keycode & 0x7F;
    if (!layout || key >= kKeys)
        return 0;
    bool shift = keycode & 0x200;
    unsigned char ch = static_cast<unsigned char>((shift ? layout->shifted : layout->plain)[key]);
    if ((keycode & 0x400) && std::islower(ch))
        ch = static_cast<unsigned char>(std::toupper(ch));
    return ch;
}

OSStatus UCKeyTranslate(const UCKeyboardLayout* layout, uint16_t keyCode, uint16_t,
                        UInt32 modifierKeyState, UInt32, OptionBits, UInt32* deadKeyState,
                        UniCharCount maxLength, UniCharCount* actualLength,
                        UniChar* unicodeString) {
    if (deadKeyState)
        *deadKeyState = 0;
    if (actualLength)
        *actualLength = 0;
    const auto* data = reinterpret_cast<const OpaqueKeyboardLayoutRef*>(layout);
    // The length was zeroed above, so a caller that ignores the error still sees no characters.
    if (!data || !data->xkb || !unicodeString || maxLength == 0)
        return paramErr;
    char32_t character = 0;
    if (!NSX11KeyCharacter(keyCode & 0x7F, (modifierKeyState & 0x02) != 0, character)) {
        // Tab and Return type the same control character on every layout;
        // the display's keymap answers only for printing keys.
        uint16_t code = uint16_t((keyCode & 0x7F) | ((modifierKeyState & 0x02) ? 0x200 : 0));
        character = KeyTranslate(data, code, nullptr);
        // A printing key unknown to the keymap succeeds with length 0 instead of borrowing the US
        // character.
        if (character == 0 || character >= 0x20)
            return noErr;
    }
    // Beyond 16 bits a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, giving 0xD83D and
    // 0xDE00.
    if (character > 0xFFFF) {
        if (maxLength < 2)
            return paramErr;
        character -= 0x10000;
        unicodeString[0] = UniChar(0xD800 + (character >> 10));
        unicodeString[1] = UniChar(0xDC00 + (character & 0x3FF));
        if (actualLength)
            *actualLength = 2;
        return noErr;
    }
    unicodeString[0] = UniChar(character);
    if (actualLength)
        *actualLength = 1;
    return noErr;
}

uint8_t LMGetKbdType() {
    // An ANSI keyboard.
    return 40;
}
