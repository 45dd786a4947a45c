// Character classes and the edits of a string by class or by a set of
// characters.
#include <ctype.h>

#include <string>

#include "base/fliteralcache.h"
#include "base/fstring.h"

namespace Kestrovan {

// The locale object is made on the first call and kept for the life of the process. Passing it
// explicitly to the classification and comparison calls keeps their results independent of
// whatever locale the process has set.
locale_t ConstString::cLocale() {
    static locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

// The range test has to come first: the ctype calls are defined only for unsigned char values and
// EOF, while callers pass sign-extended units. A 16-bit unit such as 0xFF11 arrives negative and
// is answered false.
bool ConstString::isDigitChar(int32 c) {
    return c >= 0 && c < 128 && isdigit_l(c, cLocale());
}

bool ConstString::isLetterChar(int32 c) {
    return c >= 0 && c < 128 && isalpha_l(c, cLocale());
}

bool ConstString::isAlphaNumChar(int32 c) {
    return c >= 0 && c < 128 && isalnum_l(c, cLocale());
}

bool ConstString::isSpaceChar(int32 c) {
    return c >= 0 && c < 128 && isspace_l(c, cLocale());
}

// A missing buffer or an index outside the text answers false, so callers can probe past the end
// without checking the length.
bool ConstString::isDigitAt(int32 index) const {
    if (!buffer || index < 0 || index >= static_cast<int32>(len))
        return false;
    return isDigitChar(isWide ? static_cast<int16>(buffer16[index])
                              : static_cast<char8>(buffer8[index]));
}

// A string with no buffer or no characters counts as pure ASCII. The uint8 cast matters: without
// it a byte such as 0xE9 could turn into a value other than 233.
bool ConstString::isPureAscii() const {
    for (int32 i = 0; buffer && i < static_cast<int32>(len); i++) {
        uint32 c = isWide ? buffer16[i] : static_cast<uint8>(buffer8[i]);
        if (c >= 128)
            return false;
    }
    return true;
}

namespace {

int32 valueOf(char c) {
    return static_cast<char8>(c);
}
int32 valueOf(char16 c) {
    return static_cast<int16>(c);
}

// The test of a class and the test result that marks what the class removes.
struct ClassRule {
    // A unit is removed when test(unit) == flag. White space is removed with flag true; for the
    // other two classes flag is false, so whatever fails the test goes.
    bool (*test)(int32);
    bool flag;
};

// For an unknown class the rule stays unset, so callers must check the result before using it.
bool ruleOf(int32 charClass, ClassRule& rule) {
    switch (charClass) {
        case 0:
            rule = {&ConstString::isSpaceChar, true};
            return true;
        case 1:
            rule = {&ConstString::isAlphaNumChar, false};
            return true;
        case 2:
            rule = {&ConstString::isLetterChar, false};
            return true;
        default:
            return false;
    }
}

template <class T>
int32 trimUnits(T* text, int32 length, bool (*test)(int32), bool flag) {
    // For "  ab " with length 5 and the white space rule, first stops at 2 and end at 4, so two
    // units move to the front and a zero goes to text[2].
    int32 first = 0;
    while (first < length && test(valueOf(text[first])) == flag) first++;
    // The bound end > first makes a text that is removed entirely give kept 0 instead of scanning
    // back over units already passed.
    int32 end = length;
    while (end > first && test(valueOf(text[end - 1])) == flag) end--;
    int32 kept = end - first;
    if (first > 0) {
        for (int32 i = 0; i < kept; i++) text[i] = text[first + i];
    }
    // The terminator is written only when something was cut, so nothing is stored beyond the given
    // length.
    if (kept < length)
        text[kept] = 0;
    return kept;
}

template <class T>
bool inSet(const std::basic_string<T>& set, T c) {
    return set.find(c) != std::basic_string<T>::npos;
}

// A 16-bit set as bytes of code page 0; units it cannot hold as one byte are
// left out, as no byte of the text can be one of them.
std::string narrowSet(const char16* set) {
    std::string bytes;
    for (; *set; set++) {
        char8 byte;
        if (ConstString::narrowChar(*set, byte))
            bytes += static_cast<char>(byte);
    }
    return bytes;
}

}  // namespace

int32 trimText16(char16* text, int32 length, bool (*test)(int32), bool flag) {
    if (!text || length <= 0)
        return 0;
    return trimUnits(text, length, test, flag);
}

template <class T, class Remove>
void String::removeUnits(Remove remove) {
    // The text is compacted in place. kept never exceeds i, so a unit is read before its place can
    // be overwritten, and the length is adjusted once at the end.
    T* units = unitsOf<T>();
    int32 kept = 0;
    for (int32 i = 0; i < static_cast<int32>(len); i++) {
        if (!remove(units[i]))
            units[kept++] = units[i];
    }
    if (kept != static_cast<int32>(len))
        shrinkTo(kept);
}

void String::removeCharClass(int32 charClass) {
    ClassRule rule;
    if (!buffer || !ruleOf(charClass, rule))
        return;
    // The generic parameter lets one rule serve both widths, with the valueOf overload chosen by
    // the type of the unit.
    auto remove = [&rule](auto unit) { return rule.test(valueOf(unit)) == rule.flag; };
    if (isWide)
        removeUnits<char16>(remove);
    else
        removeUnits<char>(remove);
}

// Unlike removeCharClass, only the two ends are cut and units inside the text stay. The result is
// true only when the text got shorter.
bool String::stripCharClass(int32 charClass) {
    ClassRule rule;
    if (!buffer || len == 0 || !ruleOf(charClass, rule))
        return false;
    int32 kept = isWide ? trimText16(buffer16, len, rule.test, rule.flag)
                        : trimUnits(buffer8, len, rule.test, rule.flag);
    if (kept == static_cast<int32>(len))
        return false;
    shrinkTo(kept);
    return true;
}

// False means only that the set could not be widened; having nothing to delete is a success.
bool String::deleteChars8(const char* set) {
    if (!buffer || len == 0 || !set)
        return true;
    if (!isWide) {
        // The set is copied before any unit moves, so it may point into this string's own buffer.
        std::string members(set);
        removeUnits<char>([&members](char unit) { return inSet(members, unit); });
        return true;
    }
    String wide(set);
    if (!wide.widen(0))
        return false;
    std::u16string members(wide.chars16());
    removeUnits<char16>([&members](char16 unit) { return inSet(members, unit); });
    return true;
}

bool String::deleteChars16(const char16* set) {
    if (!buffer || len == 0 || !set)
        return true;
    if (isWide) {
        std::u16string members(set);
        removeUnits<char16>([&members](char16 unit) { return inSet(members, unit); });
    } else {
        std::string members = narrowSet(set);
        removeUnits<char>([&members](char unit) { return inSet(members, unit); });
    }
    return true;
}

// The length never changes here. A hit counts as replaced even when the unit already equals the
// replacement.
template <class T>
bool String::substituteUnits(const T* set, T replacement) {
    std::basic_string<T> members(set);
    T* units = unitsOf<T>();
    bool replaced = false;
    for (int32 i = 0; i < static_cast<int32>(len); i++) {
        if (inSet(members, units[i])) {
            units[i] = replacement;
            replaced = true;
        }
    }
    return replaced;
}

// False stands both for no hit and for a failed conversion. Conversions come before the first
// write, so a failure leaves the text as it was.
bool String::substituteChars8(const char* set, char8 replacement) {
    if (!buffer || len == 0 || !set)
        return false;
    // A zero unit inside the text would end it early for code that reads up to the terminator, so
    // a space takes its place.
    if (replacement == 0)
        replacement = ' ';
    if (!isWide)
        return substituteUnits(set, static_cast<char>(replacement));
    String wide(set);
    char16 unit;
    if (!wide.widen(0) || !widenChar(replacement, unit))
        return false;
    return substituteUnits(wide.chars16(), unit);
}

bool String::substituteChars16(const char16* set, char16 replacement) {
    if (!buffer || len == 0 || !set)
        return false;
    if (replacement == 0)
        replacement = WideLiteralCache::instance()->fromChar(' ');
    if (isWide)
        return substituteUnits(set, replacement);
    // The replacement must fit in one byte of the 8-bit text; if it does not, nothing is replaced
    // and the string is not widened.
    char8 byte;
    if (!narrowChar(replacement, byte))
        return false;
    std::string members = narrowSet(set);
    return substituteUnits(members.c_str(), static_cast<char>(byte));
}

}  // namespace Kestrovan
