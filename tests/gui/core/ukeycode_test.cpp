// Key codes: the packed form, normalisation and comparison, the text form
// in English and translated with its parser, and the keyboard grid (on the
// offscreen US layout).
#include "gui/core/ukeycode.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fixedtranslator.h"
#include "support/fuzzseedfile.h"

using namespace Kestrovan;

namespace {

// Checks key codes as packed integers, in normalised form, as text and on the keyboard grid. Two
// helpers turn a key into something comparable: its written text, or its three fields as numbers.
// Text is written and then parsed back, so the two directions check each other. The translated
// names are shared static state: loading builds them from the current translator, and they remain
// until they are loaded again or released.
std::string text(const UKeyCode& key, bool translated = false, bool modifiersOnly = false) {
    String out;
    key.toString(out, translated, modifiersOnly);
    const char* narrow = out.chars8();
    return narrow ? narrow : "";
}

// The order is modifiers, virtual key, character, so "4/158/110" is Command, key 158 and the
// character n.
std::string describe(const UKeyCode& key) {
    return std::to_string(key.modifiers) + "/" + std::to_string(key.virtualKey) + "/" +
           std::to_string(key.character);
}

TEST(UKeyCode, PacksModifiersKeyAndCharacter) {
    // The modifiers start at bit 24, the virtual key at bit 16, and the character fills the low 16
    // bits, where N is 78.
    EXPECT_EQ(UKeyCode(u'N', 0, UKeyCode::kCommand).toInt(), (4u << 24) | 78u);
    EXPECT_EQ(UKeyCode(0, 44, UKeyCode::kOption).toInt(), (2u << 24) | (44u << 16));
}

TEST(UKeyCode, NormalisesAndComparesAfterNormalising) {
    // Letters and digits turn into virtual keys and lose their character: a becomes 145 and 5
    // becomes 133. A virtual key that is already there wins over the character, as with x and 44.
    struct Case {
        UKeyCode key;
        const char* normalised;
    } cases[] = {
        {UKeyCode(u'a'), "0/145/0"},
        {UKeyCode(u'5'), "0/133/0"},
        {UKeyCode(u'x', 44), "0/44/0"},
        {UKeyCode(u'?', 0, UKeyCode::kShift), "0/0/63"},  // the Shift is in the character
        {UKeyCode(0, 0, UKeyCode::kShift), "1/0/0"},
    };
    for (const Case& c : cases) {
        UKeyCode key = c.key;
        key.normalize();
        EXPECT_EQ(describe(key), c.normalised);
    }
    EXPECT_TRUE(UKeyCode(u'a', 0, 4).isEqual(UKeyCode(u'A', 0, 4)));
    EXPECT_TRUE(UKeyCode(u'a', 0, 4).isEqual(UKeyCode(0, 145, 4)));
    EXPECT_TRUE(UKeyCode(u'?', 0, 1).isEqual(UKeyCode(u'?')));
    // Shift counts on a letter, because the normalised key holds no character that could show it;
    // on the question mark above it is dropped.
    EXPECT_TRUE(UKeyCode(u'a', 0, 1).isNotEqual(UKeyCode(u'a')));
    EXPECT_TRUE(UKeyCode(0, 0, 1).isNotEqual(UKeyCode()));
}

TEST(UKeyCode, WritesTheEnglishTextForm) {
    // Modifiers without a key give an empty text unless modifiersOnly is set, and the Shift of an
    // exclamation mark is not written.
    struct Case {
        UKeyCode key;
        bool modifiersOnly;
        const char* expected;
    } cases[] = {
        {UKeyCode(u'n', 0, 4), false, "Command+N"},
        {UKeyCode(u'z', 0, 4 | 1), false, "Command+Shift+Z"},
        {UKeyCode(u'z', 0, 4 | 2 | 1), false, "Command+Option+Shift+Z"},
        {UKeyCode(0, 44, 2), false, "Option+F5"},
        {UKeyCode(0, 1, 8), false, "Control+Backspace"},
        {UKeyCode(u'!', 0, 1), false, "!"},
        {UKeyCode(0, 0, 4 | 1), true, "Command+Shift"},
        {UKeyCode(0, 0, 4), false, ""},
        {UKeyCode(0, 100, 4), false, ""},  // no name above 67
    };
    for (const Case& c : cases) EXPECT_EQ(text(c.key, false, c.modifiersOnly), c.expected);
}

TEST(UKeyCode, ReadsTheEnglishTextForm) {
    struct Case {
        const char16* text;
        const char* parsed;
    } cases[] = {
        {u"Command+Shift+F5", "5/44/0"},
        {u"Ctrl+Alt+Del", "6/22/0"},
        {u"Command++", "4/0/43"},
        {u"Next", "0/8/0"},  // the lower of two equal names
        {u"F13", "0/18/0"},
        {u"Option+\u00E9", "2/0/233"},
        {u"Command+n", "4/158/110"},  // a letter keeps its character as well
        {u"Shift", "0/54/0"},         // modifier names without "+": the key itself
        {u"", "0/0/0"},
        {u"Mystery", "0/157/77"},  // no name: the first character
    };
    for (const Case& c : cases) {
        // The key starts with all three fields filled, so a parser that left one untouched would
        // show up, most plainly with the empty text.
        UKeyCode key(u'q', 3, 8);
        key.fromString(c.text, false);
        EXPECT_EQ(describe(key), c.parsed) << String(c.text).chars8();
    }
    // What toString writes reads back as an equal key; the texts seed the
    // fuzz target of key texts (a byte for English, then UTF-16, high byte
    // first).
    const UKeyCode written[] = {UKeyCode(u's', 0, 4 | 2), UKeyCode(0, 44, 4 | 1),
                                UKeyCode(u'+', 0, 4), UKeyCode(0, 22, 8)};
    int seed = 0;
    for (const UKeyCode& key : written) {
        UKeyCode read;
        std::string form = text(key);
        read.fromString(String(form.c_str()).chars16(), false);
        // isEqual normalises first, which matters for letters: the parser sets both the virtual
        // key and the character, while the written key had only the character.
        EXPECT_TRUE(read.isEqual(key)) << form;
        // The leading zero byte selects English. Each character then adds a zero high byte and its
        // own low byte, which is enough because these texts are plain ASCII.
        std::string bytes(1, '\0');
        for (char c : form) bytes += std::string{'\0', c};
        std::string name = "english" + std::to_string(seed++);
        KestrovanTest::keepFuzzSeed("keycodetext", name.c_str(), bytes.data(), bytes.size());
    }
}

TEST(UKeyCode, UsesTheTranslatedNamesOnceBuilt) {
    {
        KestrovanTest::FixedTranslator translator(u"Command[Key]", u"Befehl");
        UKeyCode::loadKeyNames();
    }
    // The translator is gone by now, so the names must have been stored when they were loaded.
    EXPECT_EQ(text(UKeyCode(u's', 0, 4), true), "Befehl+S");
    EXPECT_EQ(text(UKeyCode(u's', 0, 4), false), "Command+S");
    UKeyCode key;
    // Only the Command name was translated, so Del is still found under its English name, as key
    // 22.
    key.fromString(u"Befehl+Del", true);
    EXPECT_EQ(describe(key), "4/22/0");
    {
        // A translation without "[Key]" is used as it is; one that begins
        // with it stays whole.
        KestrovanTest::FixedTranslator translator(u"Esc[Key]", u"[Key]Esc");
        UKeyCode::loadKeyNames();
        EXPECT_STREQ(String(UKeyCode::getTranslatedKeyName(5)).chars8(), "[Key]Esc");
    }
    {
        KestrovanTest::FixedTranslator translator(u"Tab[Key]", u"Tabulator[Key] (alt)");
        UKeyCode::loadKeyNames();
        // The text is cut where "[Key]" begins, so the " (alt)" after it goes too.
        EXPECT_STREQ(String(UKeyCode::getTranslatedKeyName(1)).chars8(), "Tabulator");
    }
    // Releasing here keeps the translated names from reaching later tests; a lookup then gives
    // null.
    UKeyCode::releaseKeyNames();
    EXPECT_EQ(UKeyCode::getTranslatedKeyName(0), nullptr);
}

TEST(UKeyCode, TheGridGivesTheLayoutsCharactersAndStaysInside) {
    // Labels show letters in upper case while the character stays lower case. Places without a key
    // give 0 and an empty label, even for a row of 0xFFFFFFFF, which would turn negative if taken
    // as signed.
    struct Case {
        uint32 row, column;
        char16 character;
        const char* label;
    } cases[] = {
        {1, 1, u'1', "1"},   {2, 1, u'q', "Q"},      {3, 2, u's', "S"}, {4, 1, u'z', "Z"},
        {2, 0, u'\t', "\t"}, {0, 0, 0, ""},          {1, 13, 0, ""},    {5, 0, 0, ""},
        {0, 18, 0, ""},      {0xFFFFFFFF, 0, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UKeyCode::getGridKeyChar(c.row, c.column), c.character)
            << c.row << "," << c.column;
        EXPECT_STREQ(String(UKeyCode::getGridKeyLabel(c.row, c.column)).chars8(), c.label);
    }
    // Platform key 0 is a real key here, whereas a result of 0 means that the key has no
    // character.
    EXPECT_EQ(UKeyCode::translatePlatformKey(0x00), 'a');
    EXPECT_EQ(UKeyCode::translatePlatformKey(0x7E), 0);
}

}  // namespace
