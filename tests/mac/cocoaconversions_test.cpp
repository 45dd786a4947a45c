/*
 * Pins the exact numbers and text that the Mac key, colour and exception helpers produce. Key
 * events and Carbon key codes run through tables whose rows pair an input with its full result,
 * colours travel into a CGColor and back, and a raised NSException has to end up as text on
 * stderr. In the key tests the output variables start with nonzero values, so a helper that leaves
 * one unwritten fails. The tests share no state of their own.
 */
#include "frame/mac/cocoaconversions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "appkit/nsevent.h"
#include "frame/mac/machelpers.h"

using namespace Kestrovan;

namespace {

TEST(CocoaConversions, ModifierFlagsBecomeFrameworkBits) {
    // The results are sums of single bits: shift 1, option 2, command 4, control 8. Command with
    // shift gives 4 + 1 = 5, and the four Carbon flags further down together give 15.
    EXPECT_EQ(convertModifierFlags(NSCommandKeyMask | NSShiftKeyMask), 5);
    EXPECT_EQ(convertModifierFlags(NSAlternateKeyMask), 2);
    EXPECT_EQ(convertModifierFlags(NSControlKeyMask), 8);
    // These flags add no bit. The up arrow row below depends on it: its event carries
    // NSFunctionKeyMask and must still come out with modifiers 0.
    EXPECT_EQ(convertModifierFlags(NSAlphaShiftKeyMask | NSNumericPadKeyMask | NSFunctionKeyMask),
              0);
    EXPECT_EQ(convertCarbonModifiers(0x200 | 0x800 | 0x100 | 0x1000), 15);
    EXPECT_EQ(convertCarbonModifiers(0x100), 4);
    EXPECT_EQ(convertCarbonModifiers(0x400 | 0x2000 | 0x80), 0);  // caps lock, right keys
}

// One key-down event and its result. The flags are AppKit masks, while the last number of expected
// is in framework bits; its order is character, virtual key, modifiers.
struct KeyCase {
    const char* what;
    std::u16string characters;
    unsigned short keyCode;
    NSUInteger flags;
    UKeyCode expected;
};

class MakeKeyCode : public testing::TestWithParam<KeyCase> {};

TEST_P(MakeKeyCode, GivesCharacterVirtualKeyAndModifiers) {
    const KeyCase& c = GetParam();
    NSAutoreleasePool pool;
    NSEvent* event = NSEvent::keyEventWithType(NSKeyDown, NSPoint{0, 0}, c.flags, 0, 0,
                                               c.characters, c.characters, false, c.keyCode);
    // Starts at 7 in each field so that results of 0 have to be written by makeKeyCode, not merely
    // left over.
    UKeyCode out(7, 7, 7);
    EXPECT_EQ(&makeKeyCode(out, event), &out);
    EXPECT_EQ(out.character, c.expected.character) << c.what;
    EXPECT_EQ(out.virtualKey, c.expected.virtualKey) << c.what;
    EXPECT_EQ(out.modifiers, c.expected.modifiers) << c.what;
}

// Some virtual keys follow a pattern: F1 to F12 are 40 to 51, but F13 jumps to 65; keypad digits
// are 24 plus the digit, so 5 gives 29. Key code 90 lies among the keypad codes and still gives 0.
// A letter key gets its capital plus 0x50 only if the typed character is above 0x80: option-a
// gives 0x41 + 0x50 = 0x91, plain a gives 0. Text that is not exactly one character clears
// character and virtual key but keeps the modifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, MakeKeyCode,
    testing::Values(KeyCase{"shift-tab", u"\x19", 48, NSShiftKeyMask, {0x19, 2, 1}},
                    KeyCase{"backspace", u"\x7f", 51, 0, {0x7F, 1, 0}},
                    KeyCase{"return", u"\r", 36, 0, {0x0D, 4, 0}},
                    KeyCase{"escape", u"\x1b", 53, 0, {0x1B, 6, 0}},
                    KeyCase{"space with command", u" ", 49, NSCommandKeyMask, {0x20, 7, 4}},
                    KeyCase{"up arrow", u"\xF700", 126, NSFunctionKeyMask, {0xF700, 12, 0}},
                    KeyCase{"F1", u"\xF704", 122, 0, {0xF704, 40, 0}},
                    KeyCase{"F12", u"\xF70F", 111, 0, {0xF70F, 51, 0}},
                    KeyCase{"F13", u"\xF710", 105, 0, {0xF710, 65, 0}},
                    KeyCase{"forward delete", u"\xF728", 117, 0, {0xF728, 22, 0}},
                    KeyCase{"help", u"\xF746", 114, 0, {0xF746, 23, 0}},
                    KeyCase{"keypad 5", u"5", 87, NSNumericPadKeyMask, {0x35, 29, 0}},
                    KeyCase{"keypad 9", u"9", 92, 0, {0x39, 33, 0}},
                    KeyCase{"keypad enter", u"\x03", 76, 0, {0x03, 19, 0}},
                    KeyCase{"keypad star", u"*", 67, 0, {0x2A, 34, 0}},
                    KeyCase{"key code 90", u"5", 90, 0, {0x35, 0, 0}},
                    KeyCase{"plain letter", u"a", 0, 0, {0x61, 0, 0}},
                    KeyCase{
                        "option-a above 0x80", u"\x00E5", 0, NSAlternateKeyMask, {0xE5, 0x91, 2}},
                    KeyCase{"option-z", u"\x03A9", 6, NSAlternateKeyMask, {0x03A9, 0xAA, 2}},
                    KeyCase{"0x80 exactly is no letter", u"\x0080", 0, 0, {0x80, 0, 0}},
                    KeyCase{"above 0x80, no letter key", u"\x00E9", 50, 0, {0xE9, 0, 0}},
                    KeyCase{"two characters", u"ab", 0, NSControlKeyMask, {0, 0, 8}},
                    KeyCase{"no characters", u"", 56, NSShiftKeyMask, {0, 0, 1}}));

TEST(CocoaConversions, MakeKeyCodeOfNoEventIsEmpty) {
    UKeyCode out(7, 7, 7);
    makeKeyCode(out, nullptr);
    EXPECT_EQ(out.toInt(), 0u);
}

TEST(CocoaExceptions, AGuardedExceptionIsLoggedWithItsStackAndTheCallGoesOn) {
    testing::internal::CaptureStderr();
    bool after = false;
    // The raise is caught inside guardCocoaCall; if it escaped, the next statement would be
    // skipped and the test would fail.
    guardCocoaCall([] { NSException::raise("NSInvalidArgumentException", "no such selector"); });
    after = true;
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(after);
    EXPECT_NE(log.find("] NSInvalidArgumentException - no such selector\n"), std::string::npos)
        << log;
    // The call stack follows: one line per frame, the first names this
    // program's code.
    size_t stack = log.find('\n') + 1;
    EXPECT_LT(stack, log.size());
    EXPECT_GE(std::count(log.begin() + stack, log.end(), '\n'), 3) << log;

    // Only Cocoa exceptions are swallowed. A C++ exception passes through the guard to the caller,
    // with nothing turned into a log entry in its place.
    EXPECT_THROW(guardCocoaCall([] { throw std::runtime_error("not ours"); }), std::runtime_error);
}

TEST(CocoaExceptions, PrintCallStackWritesFullAddressesAndNothingForNone) {
    testing::internal::CaptureStderr();
    // A null list and an empty one are both valid input and write nothing, not even a newline.
    printCallStack(nullptr);
    std::vector<uintptr_t> none;
    printCallStack(&none);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // An address far above 32 bits keeps all its digits.
    std::vector<uintptr_t> addresses{uintptr_t(0x7f12345678abULL)};
    testing::internal::CaptureStderr();
    printCallStack(&addresses);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("7f12345678ab"), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
}

TEST(MacColors, ChannelsScaleBy65534BothWays) {
    struct Case {
        uint16 channel;
        double component;
        uint16 back;
    };
    // 0xFFFF is slightly above 1.0; the CGColor keeps components within 0..1.
    for (Case c : {Case{0, 0.0, 0}, Case{0xFFFE, 1.0, 0xFFFE}, Case{0x7FFF, 0.5, 0x7FFF},
                   Case{0xFFFF, 1.0, 0xFFFE}, Case{0x0101, 257.0 / 65534, 0x0101}}) {
        // For 0x7FFF the way out is 32767 / 65534 = 0.5 and the way back 0.5 * 65534 = 32767.
        // 0xFFFF is the one row that does not return unchanged: it is held at 1.0 and comes back
        // as 0xFFFE.
        UColor colour;
        colour.red = colour.green = colour.blue = c.channel;
        CGColorRef cg = createCGColor(colour, 0.25f);
        const CGFloat* components = CGColorGetComponents(cg);
        EXPECT_DOUBLE_EQ(components[0], c.component);
        EXPECT_DOUBLE_EQ(components[2], c.component);
        float alpha = 0;
        UColor back = colorFromCGColor(cg, &alpha);
        EXPECT_EQ(back.red, c.back);
        EXPECT_EQ(back.blue, c.back);
        EXPECT_FLOAT_EQ(alpha, 0.25f);
        CGColorRelease(cg);
    }
    CGFloat half[4] = {0.5, 0.25, 1.0, 1.0};
    CGColorRef cg = CGColorCreate(getGenericRGBColorSpace(), half);
    // The alpha output is optional; null means the caller does not want it.
    UColor colour = colorFromCGColor(cg, nullptr);
    EXPECT_EQ(colour.red, 32767);
    EXPECT_EQ(colour.green, 16383);  // truncated: 16383.5
    EXPECT_EQ(colour.blue, 65534);
    CGColorRelease(cg);
}

// The last two fields are expected outputs, and they are checked even in the row whose answer is
// false.
struct CarbonKeyCase {
    const char* what;
    char16 character;
    int32 keyCode;
    bool answer;
    int16 outCharacter;
    int16 virtualKey;
};

TEST(MacKeys, TranslateKeyGivesNamedKeysOrTheLayoutsLetterOrDigit) {
    for (const CarbonKeyCase& c : {
             // A named key reports character 0 and its virtual key. Otherwise the character is
             // kept, except that a control character is replaced by the layout's letter: control-a
             // arrives as 1 and leaves as 'a'. Letters and digits add 0x50 to the capital or
             // digit, so '7' gives 0x37 + 0x50 = 0x87. Bits above the key code, such as 0x200, do
             // not disturb the lookup, and a comma succeeds with virtual key 0.
             CarbonKeyCase{"backspace", 8, 51, true, 0, 1},
             CarbonKeyCase{"F1", 0x10, 122, true, 0, 40},
             CarbonKeyCase{"pad 0", '0', 82, true, 0, 24},
             CarbonKeyCase{"equals on the keypad", '=', 81, true, 0, 57},
             CarbonKeyCase{"a", 'a', 0, true, 'a', 0x91},
             CarbonKeyCase{"control-a", 1, 0, true, 'a', 0x91},
             CarbonKeyCase{"shift-q with the shift byte", 'Q', 12 | 0x200, true, 'Q', 0xA1},
             CarbonKeyCase{"7", '7', 26, true, '7', 0x87},
             CarbonKeyCase{"option-a types a foreign character", 0xE5, 0, true, 0xE5, 0x91},
             CarbonKeyCase{"comma", ',', 43, true, ',', 0},
             CarbonKeyCase{"nothing", 0, 43, false, 0, 0},
         }) {
        // The value 99 shows that both outputs are set to 0 when there is no key to translate.
        int16 character = 99, virtualKey = 99;
        EXPECT_EQ(translateKey(c.character, c.keyCode, character, virtualKey), c.answer) << c.what;
        EXPECT_EQ(character, c.outCharacter) << c.what;
        EXPECT_EQ(virtualKey, c.virtualKey) << c.what;
    }
}

}  // namespace
