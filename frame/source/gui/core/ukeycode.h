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

    // UTF-16 code unit of the typed character; 0 for none.
    char16 character;
    // 0 for none; the named keys from 1; digits and letters as keys are the
    // upper-case character + 80.
    uint8 virtualKey;
    // Modifier bits.
    uint8 modifiers;
};

}  // namespace Kestrovan
