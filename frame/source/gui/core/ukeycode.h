// UKeyCode: one keystroke as the toolkit passes it around: the typed
// character, a virtual key for keys without a character (and for digits and
// letters taken as keys) and the modifier keys held. A plain value, copied as
// it is, with its packed form (modifiers << 24 | virtual key << 16 |
// character), the named virtual keys, the comparison after normalisation,
// the text form in English and in the user's language with its parser, and
// the characters of the keys of the current keyboard layout.
#pragma once

#include "base/fstring.h"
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

    // True when neither a character nor a virtual key is set, whatever the
    // modifiers.
    constexpr bool hasNoKey() const { return character == 0 && virtualKey == 0; }
    // Character, virtual key and modifiers all 0.
    constexpr bool isEmpty() const { return hasNoKey() && modifiers == 0; }

    // Folds digits and letters onto their virtual keys (the upper-case
    // character + 80), upper-cases any other character, clears the character
    // of a virtual key, and drops a lone Shift that the character already
    // expresses (a character without case).
    void normalize() {
        char16 upper = toUpperChar16(character);
        char16 lower = toLowerChar16(character);
        if (virtualKey != 0)
            character = 0;
        else if ((upper >= u'0' && upper <= u'9') || (upper >= u'A' && upper <= u'Z')) {
            virtualKey = uint8(upper + 80);
            character = 0;
        } else
            character = upper;
        if (virtualKey == 0 && modifiers == kShift && character != 0 && upper == lower)
            modifiers = 0;
    }
    // Equal after normalisation of both.
    bool isEqual(const UKeyCode& other) const {
        UKeyCode a = *this, b = other;
        a.normalize();
        b.normalize();
        return a.toInt() == b.toInt();
    }
    static bool isEqual(const UKeyCode& a, const UKeyCode& b) { return a.isEqual(b); }

    bool isNotEqual(const UKeyCode& other) const { return !isEqual(other); }
    void assign(const UKeyCode& other) { *this = other; }

    // The number of named virtual keys.
    static constexpr int32 kNamedKeyCount = 67;
    // The English name of a virtual key 1..67; null for any other.
    static const char* getKeyName(uint8 code);
    // The text form of the normalised key: the modifier names in the order
    // Command, Control, Option, Shift, then the key's name or character,
    // joined by "+"; with modifiersOnly the modifier names alone. Empty for a
    // key without key and character. Translated: the names of the user's
    // language (English until the start-up procedure has built them).
    void toString(String& out, bool translated = true, bool modifiersOnly = false) const;
    // Replaces the key by the one the text names. A text that names no key
    // gives its first character; an empty text the all-zero key.
    void fromString(const char16* text, bool translated);

    // The start-up procedure "UKeyCode" (level 50): builds the translated
    // key and modifier names through the application's translator. True.
    static bool loadKeyNames();
    // The translated names (empty until loadKeyNames ran): 67 key names,
    // entry i for virtual key i + 1; 4 modifier names in the order Command,
    // Control, Option, Shift. Null outside.
    static const char16* getTranslatedKeyName(int32 index);
    static const char16* getTranslatedModifierName(int32 index);
    // Forgets the translated names (for the process's exit and tests).
    static void releaseKeyNames();

    // The character that the current keyboard layout gives the platform's
    // hardware key code; 0 when there is none.
    static int32 translatePlatformKey(uint16 platformKey);
    // The keyboard grid: 5 rows of 18 platform key codes. The character of
    // a grid position, lower-cased when alphabetic; 0 outside the grid or
    // for an empty place.
    static char16 getGridKeyChar(uint32 row, uint32 column);
    // The same upper-cased, as a one-character text in a static buffer that
    // the next call overwrites (empty outside the grid).
    static const char16* getGridKeyLabel(uint32 row, uint32 column);
    // The platform key code of a grid position; 0xFE for none and outside.
    static uint8 getGridPlatformKey(uint32 row, uint32 column);
    static constexpr uint32 kGridRows = 5, kGridColumns = 18;

    // UTF-16 code unit of the typed character; 0 for none.
    char16 character;
    // 0 for none; the named keys from 1; digits and letters as keys are the
    // upper-case character + 80.
    uint8 virtualKey;
    // Modifier bits.
    uint8 modifiers;
};

}  // namespace Kestrovan
