// UKeyCode: one keystroke as the toolkit passes it around: the typed
// character, a virtual key for keys without a character (and for digits and
// letters taken as keys) and the modifier keys held. A plain value, copied as
// it is. Of it, this header holds the value itself and its packed form; the
// key names, the text form and the keyboard-layout operations come with the
// key command layer, which completes the type in place.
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

    // The English name of a virtual key 1..67; null for any other.
    static const char* getKeyName(uint8 code) {
        static const char* const names[] = {
            "Backspace",   "Tab",          "Clear",  "Return",  "Pause",      "Esc",
            "Space",       "Next",         "End",    "Home",    "Left Arrow", "Up Arrow",
            "Right Arrow", "Down Arrow",   "PgUp",   "PgDown",  "Select",     "F13",
            "Enter",       "Print Screen", "Insert", "Del",     "Help",       "Pad 0",
            "Pad 1",       "Pad 2",        "Pad 3",  "Pad 4",   "Pad 5",      "Pad 6",
            "Pad 7",       "Pad 8",        "Pad 9",  "Pad *",   "Pad +",      "Separator",
            "Pad -",       "Pad .",        "Pad /",  "F1",      "F2",         "F3",
            "F4",          "F5",           "F6",     "F7",      "F8",         "F9",
            "F10",         "F11",          "F12",    "NumLock", "Scroll",     "Shift",
            "Command",     "Option",       "Equals", "AppKey",  "Play",       "Stop",
            "Prev",        "Next",         "VolUp",  "VolDown", "F13",        "F14",
            "F15"};
        return code >= 1 && code <= 67 ? names[code - 1] : nullptr;
    }
    // The text form of the normalised key: the modifier names in the order
    // Command, Control, Option, Shift, then the key's name or character,
    // joined by "+"; with modifiersOnly the modifier names alone. Empty for a
    // key without key and character. The translated key names arrive with
    // the key-name tables; until then both forms use the English names.
    void toString(String& out, bool /*translated*/ = true, bool modifiersOnly = false) const {
        out.assignText8("");
        UKeyCode key = *this;
        key.normalize();
        static const struct {
            uint8 bit;
            const char* name;
        } order[] = {
            {kCommand, "Command"}, {kControl, "Control"}, {kOption, "Option"}, {kShift, "Shift"}};
        bool any = false;
        for (const auto& modifier : order) {
            if (!(key.modifiers & modifier.bit))
                continue;
            if (any)
                out.appendText8("+");
            out.appendText8(modifier.name);
            any = true;
        }
        if (modifiersOnly)
            return;
        if (any)
            out.appendText8("+");
        if (key.virtualKey >= 128)
            out.appendChar16(char16(key.virtualKey - 80));
        else if (const char* name = getKeyName(key.virtualKey))
            out.appendText8(name);
        else if (key.virtualKey == 0 && key.character != 0)
            out.appendChar16(key.character);
        else if (key.virtualKey == 0)
            out.assignText8("");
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
