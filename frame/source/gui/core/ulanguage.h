// ULanguage: the fixed table of 50 languages with their two-letter codes and
// English display names, and the application language, an index into it:
// computed once per process from the system, unless fixed explicitly (the
// translator fixes it to its current language at start-up). Computing it is
// the one writer of the default text encoding of the strings (code page 0).
#pragma once

#include <string>
#include <vector>

#include "base/ftypes.h"

namespace Kestrovan {

class ULanguage {
public:
    enum : int32 { kEnglish = 0, kJapanese = 3, kChinese = 9, kKorean = 17, kLanguageCount = 50 };

    static ULanguage& instance();

    // The fixed index when one is set, else the computed one.
    int32 getLanguage();
    // Fixes the application language (an index of the table).
    void setLanguage(int32 index);

    // Computes the application language on the first call (later calls answer
    // it again): Japanese when the system's text encoding for applications is
    // Japanese, else, when the program has its bundle, the first of the
    // user's preferred localisations that names a row (else English). Stores
    // the default text encoding: Shift-JIS X0213 for Japanese, else MacRoman.
    int32 computeLanguage();
    // The name the font code calls.
    int32 determineLanguage() { return computeLanguage(); }

    // The code of a row ("us", "de", ...); null outside 0 to 49.
    static const char* getCode(int32 index);
    // The English display name of a row; null outside 0 to 49.
    static const char16* getName(int32 index);
    // The row whose code equals the text exactly, else 0.
    static int32 findCode(const char* code);
    // The row whose display name equals the text exactly, else 0.
    static int32 findName(const char16* name);
    // Japanese, Chinese and Korean.
    static bool isAsianLanguage(int32 index);

    // The user's localisations in the order of preference, as display names
    // ("German", "English"): the languages of LANGUAGE (a list separated by
    // colons), else of LC_ALL, LC_MESSAGES or LANG, the first that is set.
    // Languages the table does not know are left out.
    static std::vector<std::u16string> getPreferredLocalizations();
    // The row of the first localisation that equals a display name, ignoring
    // case; 0 when none does.
    static int32 findPreferredLanguage(const std::vector<std::u16string>& localizations);

    // The measurement system of the user's locale: 1 Metric, 0 U.S., -1 when
    // there is no locale or it names another.
    static int32 getMeasurementSystem();

private:
    ULanguage() = default;

    int32 computedLanguage = kEnglish;
    int32 fixedLanguage = kEnglish;
    bool computed = false;
    bool fixed = false;
};

}  // namespace Kestrovan
