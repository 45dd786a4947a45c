/*
 * Turns keystrokes into text and back, and asks the current keyboard layout which character a
 * hardware key gives. The names start as English tables; loadKeyNames passes them through the
 * translator into one set of tables shared by the whole process, and toString and fromString read
 * them there, using the English key names while those tables are empty. One record is tied to
 * building the names, another to dropping them. The grid methods go from position to platform key
 * to character, with 0xFE marking a place without a key.
 */
#include "gui/core/ukeycode.h"

#include <cctype>
#include <string>
#include <vector>

#include "base/onetimeprocedure.h"
#include "carbon/keyboardlayout.h"
#include "containers/itranslator.h"

namespace Kestrovan {

namespace {

// Entry i names virtual key i + 1, so the order is part of the key numbering: entry 0,
// "Backspace", is key 1 and entry 66, "F15", is key 67. "Next" and "F13" each stand here twice; a
// search by name from the start finds keys 8 and 18.
const char* const kKeyNames[UKeyCode::kNamedKeyCount] = {
    "Backspace", "Tab",    "Clear",   "Return",     "Pause",    "Esc",          "Space",
    "Next",      "End",    "Home",    "Left Arrow", "Up Arrow", "Right Arrow",  "Down Arrow",
    "PgUp",      "PgDown", "Select",  "F13",        "Enter",    "Print Screen", "Insert",
    "Del",       "Help",   "Pad 0",   "Pad 1",      "Pad 2",    "Pad 3",        "Pad 4",
    "Pad 5",     "Pad 6",  "Pad 7",   "Pad 8",      "Pad 9",    "Pad *",        "Pad +",
    "Separator", "Pad -",  "Pad .",   "Pad /",      "F1",       "F2",           "F3",
    "F4",        "F5",     "F6",      "F7",         "F8",       "F9",           "F10",
    "F11",       "F12",    "NumLock", "Scroll",     "Shift",    "Command",      "Option",
    "Equals",    "AppKey", "Play",    "Stop",       "Prev",     "Next",         "VolUp",
    "VolDown",   "F13",    "F14",     "F15"};

// The modifiers in display order, with their English names.
struct ModifierName {
    uint8 bit;
    const char* name;
};
// The position in this array is also the index of the translated modifier name and of the bit in
// fromString's table, so all three must keep the same order.
const ModifierName kModifierOrder[4] = {{UKeyCode::kCommand, "Command"},
                                        {UKeyCode::kControl, "Control"},
                                        {UKeyCode::kOption, "Option"},
                                        {UKeyCode::kShift, "Shift"}};

// clang-format off
const uint8 kKeyGrid[UKeyCode::kGridRows][UKeyCode::kGridColumns] = {
    {0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE},
    {0xFE, 0x12, 0x13, 0x14, 0x15, 0x17, 0x16, 0x1A, 0x1C, 0x19, 0x1D, 0x1B, 0x18, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE},
    {0x30, 0x0C, 0x0D, 0x0E, 0x0F, 0x11, 0x10, 0x20, 0x22, 0x1F, 0x23, 0x21, 0x1E, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE},
    {0xFE, 0xFE, 0x01, 0x02, 0x03, 0x05, 0x04, 0x26, 0x28, 0x25, 0x29, 0x27, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE},
    {0xFE, 0x06, 0x07, 0x08, 0x09, 0x0B, 0x2D, 0x2E, 0x2B, 0x2F, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE}};
// clang-format on

struct KeyNameTables {
    std::vector<std::u16string> keys;
    std::vector<std::u16string> modifiers;
};
// The local static is built on first use, so it is ready even when the constructor of another
// static object asks for it.
KeyNameTables& tables() {
    static KeyNameTables names;
    return names;
}

std::u16string widen(const char* text) {
    std::u16string out;
    // Going through unsigned char keeps bytes from 0x80 up from being sign-extended: 0xE9 becomes
    // 0x00E9, not 0xFFE9.
    for (; *text; text++) out.push_back(char16(static_cast<unsigned char>(*text)));
    return out;
}

// name + "[Key]" through the translator; a result that holds "[Key]" after
// its start is cut there.
std::u16string translateName(const char* name) {
    // For "Tab" the translator is asked for "Tab[Key]". Without a translator, or when it answers
    // null, this key itself goes through the cut below and "Tab" comes out again.
    std::u16string key = widen(name) + u"[Key]";
    const char16* translated = key.c_str();
    if (ITranslator2* translator = TranslatorGlobals::translator)
        if (const char16* answer = translator->translate(key.c_str()))
            translated = answer;
    std::u16string result(translated);
    size_t mark = result.find(u"[Key]");
    // A mark at position 0 is left alone, because cutting there would leave an empty name.
    if (mark != std::u16string::npos && mark > 0)
        result.resize(mark);
    return result;
}

bool contains(const std::u16string& text, const char* word) {
    return text.find(widen(word)) != std::u16string::npos;
}

bool keyNamesProcedure(OneTimeProcedure*) {
    return UKeyCode::loadKeyNames();
}
OneTimeProcedure keyNamesRecord(true, &keyNamesProcedure, "UKeyCode", 50);

bool releaseKeyNamesProcedure(OneTimeProcedure*) {
    UKeyCode::releaseKeyNames();
    return true;
}
OneTimeProcedure keyNamesRelease(false, &releaseKeyNamesProcedure, "UKeyCode", 50);

}  // namespace

const char* UKeyCode::getKeyName(uint8 code) {
    return code >= 1 && code <= kNamedKeyCount ? kKeyNames[code - 1] : nullptr;
}

// The bound is the size of the loaded table, not kNamedKeyCount, so the answer is null before
// loadKeyNames and after releaseKeyNames. A pointer from here is dead once either of them runs
// again.
const char16* UKeyCode::getTranslatedKeyName(int32 index) {
    const auto& keys = tables().keys;
    return index >= 0 && size_t(index) < keys.size() ? keys[size_t(index)].c_str() : nullptr;
}

const char16* UKeyCode::getTranslatedModifierName(int32 index) {
    const auto& modifiers = tables().modifiers;
    return index >= 0 && size_t(index) < modifiers.size() ? modifiers[size_t(index)].c_str()
                                                          : nullptr;
}

// Clearing first lets a second call rebuild the names, instead of appending 67 more behind the old
// ones where no index would reach them.
bool UKeyCode::loadKeyNames() {
    KeyNameTables& names = tables();
    names.keys.clear();
    names.modifiers.clear();
    for (const char* name : kKeyNames) names.keys.push_back(translateName(name));
    for (const ModifierName& modifier : kModifierOrder)
        names.modifiers.push_back(translateName(modifier.name));
    return true;
}

void UKeyCode::releaseKeyNames() {
    KeyNameTables& names = tables();
    names.keys = {};
    names.modifiers = {};
}

// Works on a normalised copy, so keys that compare equal give the same text: 'a' with Command and
// Shift becomes virtual key 65 + 80 = 145 and prints as "Command+Shift+A".
void UKeyCode::toString(String& out, bool translated, bool modifiersOnly) const {
    UKeyCode key = *this;
    key.normalize();
    std::u16string text;
    bool any = false;
    for (int32 i = 0; i < 4; i++) {
        if (!(key.modifiers & kModifierOrder[i].bit))
            continue;
        if (any)
            text += u'+';
        const char16* name = translated ? getTranslatedModifierName(i) : nullptr;
        text += name ? std::u16string(name) : widen(kModifierOrder[i].name);
        any = true;
    }
    if (!modifiersOnly) {
        if (any)
            text += u'+';
        // Undoes the + 80 of normalize: 128 gives '0' and 170 gives 'Z'. Codes 68 to 127 have
        // neither a name nor a character and end in the last branch, which also clears the
        // modifier names already written.
        if (key.virtualKey >= 128)
            text += char16(key.virtualKey - 80);
        else if (key.virtualKey >= 1 && key.virtualKey <= kNamedKeyCount) {
            const char16* name = translated ? getTranslatedKeyName(key.virtualKey - 1) : nullptr;
            text += name ? std::u16string(name) : widen(kKeyNames[key.virtualKey - 1]);
        } else if (key.virtualKey == 0 && key.character != 0)
            text += key.character;
        else
            text.clear();
    }
    out = String(text.c_str());
}

// Searches the whole text for modifier names, takes what follows the separating "+" as the key and
// looks that up among the key names. Matching is case-sensitive. With translated set, loadKeyNames
// must have run for modifiers to be recognised, as only the key names fall back to English.
void UKeyCode::fromString(const char16* given, bool translated) {
    character = 0;
    virtualKey = 0;
    modifiers = 0;
    std::u16string text(given ? given : u"");
    static const uint8 kTranslatedBits[4] = {kCommand, kControl, kOption, kShift};
    if (translated) {
        for (int32 i = 0; i < 4; i++) {
            const char16* name = getTranslatedModifierName(i);
            if (name && *name && text.find(name) != std::u16string::npos)
                modifiers |= kTranslatedBits[i];
        }
    } else {
        if (contains(text, "Shift"))
            modifiers |= kShift;
        if (contains(text, "Alt") || contains(text, "Option"))
            modifiers |= kOption;
        // "Ctrl" is not a part of "Control", so the two set different bits: "Ctrl+A" gives
        // kCommand, "Control+A" gives kControl.
        if (contains(text, "Ctrl") || contains(text, "Command"))
            modifiers |= kCommand;
        if (contains(text, "Meta") || contains(text, "Control"))
            modifiers |= kControl;
    }
    std::u16string keyText = text;
    if (modifiers) {
        // A modifier name without any "+" is taken as the key itself: "Shift" alone loses its
        // modifier bit here and is then found as named key 54.
        size_t plus = text.rfind(u'+');
        if (plus == std::u16string::npos)
            modifiers = 0;
        else {
            // "Command++": the key itself is "+".
            if (plus == text.size() - 1 && plus > 0) {
                // In "Command++" the last plus is at 8 and the one before it at 7, so the key text
                // starts at 8. "Command+" has no earlier plus; its key text stays empty and only
                // the modifier is set.
                size_t before = text.rfind(u'+', plus - 1);
                plus = before == std::u16string::npos ? plus : before;
            }
            keyText = text.substr(plus + 1);
        }
    }
    for (int32 i = 0; i < kNamedKeyCount; i++) {
        const char16* name = translated ? getTranslatedKeyName(i) : nullptr;
        std::u16string candidate = name ? std::u16string(name) : widen(kKeyNames[i]);
        if (candidate == keyText) {
            virtualKey = uint8(i + 1);
            return;
        }
    }
    if (keyText.empty())
        return;
    // No name matched, so the first character counts and the rest is dropped. A digit or letter
    // also gets its virtual key, 'z' giving 90 + 80 = 170.
    character = keyText[0];
    char16 upper = toUpperChar16(character);
    if ((upper >= u'0' && upper <= u'9') || (upper >= u'A' && upper <= u'Z'))
        virtualKey = uint8(upper + 80);
}

// Tries the layout's 'uchr' data first and its 'KCHR' data only when there is none; a failed
// translation through the first does not go on to the second.
int32 UKeyCode::translatePlatformKey(uint16 platformKey) {
    KeyboardLayoutRef layout = nullptr;
    if (KLGetCurrentKeyboardLayout(&layout) != noErr || !layout)
        return 0;
    const void* data = nullptr;
    if (KLGetKeyboardLayoutProperty(layout, kKLuchrData, &data) == noErr && data) {
        static UInt32 deadKeyState = 0;
        UniChar buffer[4] = {};
        UniCharCount length = 0;
        if (UCKeyTranslate(static_cast<const UCKeyboardLayout*>(data), platformKey,
                           kUCKeyActionDisplay, 0, LMGetKbdType(), 0, &deadKeyState, 4, &length,
                           buffer) != noErr ||
            length == 0)
            return 0;
        return buffer[0] & 0xFF;
    }
    if (KLGetKeyboardLayoutProperty(layout, kKLKCHRData, &data) == noErr && data) {
        UInt32 state = 0;
        // The cast to int16 makes results from 0x8000 up negative, so callers must not take the
        // answer for a plain character without a range test.
        return int32(int16(KeyTranslate(data, platformKey, &state) & 0xFFFF));
    }
    return 0;
}

uint8 UKeyCode::getGridPlatformKey(uint32 row, uint32 column) {
    // Reads stay inside the grid.
    if (row >= kGridRows || column >= kGridColumns)
        return 0xFE;
    return kKeyGrid[row][column];
}

char16 UKeyCode::getGridKeyChar(uint32 row, uint32 column) {
    uint8 key = getGridPlatformKey(row, column);
    if (key == 0xFE)
        return 0;
    int32 c = translatePlatformKey(key);
    // std::isalpha is defined only for EOF and the values of an unsigned char, so the range is
    // tested before the call.
    if (c > 0 && c < 256 && std::isalpha(c))
        c = std::tolower(c);
    return char16(c);
}

const char16* UKeyCode::getGridKeyLabel(uint32 row, uint32 column) {
    static char16 label[2] = {0, 0};
    uint8 key = getGridPlatformKey(row, column);
    int32 c = key == 0xFE ? 0 : translatePlatformKey(key);
    if (c > 0 && c < 256 && std::isalpha(c))
        c = std::toupper(c);
    // Without a character c is 0, which makes the label an empty string.
    label[0] = char16(c);
    label[1] = 0;
    return label;
}

}  // namespace Kestrovan
