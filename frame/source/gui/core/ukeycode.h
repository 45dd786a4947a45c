// UKeyCode: one keystroke as the toolkit passes it around: the typed
// character, a virtual key for keys without a character (and for digits and
// letters taken as keys) and the modifier keys held. A plain value, copied as
// it is. Of it, this header holds the value itself and its packed form; the
// key names, the text form and the keyboard-layout operations come with the
// key command layer, which completes the type in place.
#pragma once

#include "base/ftypes.h"

namespace Kestrovan {

class UKeyCode {
public:
    // The modifier bits.
    enum Modifier : uint8 { kShift = 1, kOption = 2, kCommand = 4, kControl = 8 };

    constexpr UKeyCode(char16 character = 0, uint8 virtualKey = 0, uint8 modifiers = 0)
        : character(character), virtualKey(virtualKey), modifiers(modifiers) {}

    // modifiers << 24 | virtual key << 16 | character.
    constexpr uint32 toInt() const {
        return uint32(modifiers) << 24 | uint32(virtualKey) << 16 | uint32(character);
    }

    // The same keystroke: a letter or digit is compared by its key (case
    // folded, whatever character it typed), other keys by character and
    // virtual key; the modifiers must be equal, except Shift on a letter,
    // where it only changes the case.
    static constexpr bool isEqual(const UKeyCode& a, const UKeyCode& b) {
        return normalised(a) == normalised(b);
    }

    // UTF-16 code unit of the typed character; 0 for none.
    char16 character;
    // 0 for none; the named keys from 1; digits and letters as keys are the
    // upper-case character + 80.
    uint8 virtualKey;
    // Modifier bits.
    uint8 modifiers;

private:
    static constexpr uint32 normalised(const UKeyCode& key) {
        char16 upper = key.character >= u'a' && key.character <= u'z' ? char16(key.character - 32)
                                                                      : key.character;
        bool letterChar = upper >= u'A' && upper <= u'Z';
        bool digitChar = upper >= u'0' && upper <= u'9';
        uint8 virtualKey = letterChar || digitChar ? uint8(upper + 0x50) : key.virtualKey;
        bool letterKey = virtualKey >= 0x91 && virtualKey <= 0xAA;
        bool digitKey = virtualKey >= 0x80 && virtualKey <= 0x89;
        char16 character = letterKey || digitKey ? char16(0) : key.character;
        uint8 modifiers = letterKey ? uint8(key.modifiers & ~kShift) : key.modifiers;
        return UKeyCode(character, virtualKey, modifiers).toInt();
    }
};

}  // namespace Kestrovan
