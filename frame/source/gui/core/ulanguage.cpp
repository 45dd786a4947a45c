/*
 * Determines the user's language as an index into a fixed table and converts between that index,
 * short codes and display names. getLanguage prefers a language set through setLanguage; otherwise
 * computeLanguage works one out from the environment and keeps it in the shared instance. Locale
 * names are first turned into display names, which are then matched against the table, so the
 * display name is the link between the two tables. A search by code, name or preference that finds
 * nothing answers English. The measurement system is read separately, from the C library's locale
 * data.
 */
#include "gui/core/ulanguage.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <cstring>

#include "base/fstring.h"
#include "corefoundation/cfbundle.h"
#include "corefoundation/cfstring.h"

namespace Kestrovan {

namespace {

struct Row {
    const char* code;
    const char16* name;
};

// The row number is the language index, so the order must agree with constants such as kJapanese.
// There must be kLanguageCount full rows, since a missing one would hold null pointers that the
// searches read. The codes are the table's own: Japanese is "jp", not the ISO "ja".
const Row languageTable[ULanguage::kLanguageCount] = {
    {"us", u"English"},    {"de", u"German"},
    {"fr", u"French"},     {"jp", u"Japanese"},
    {"es", u"Spanish"},    {"it", u"Italian"},
    {"ar", u"Arabic"},     {"bg", u"Bulgarian"},
    {"ca", u"Catalan"},    {"zh", u"Chinese"},
    {"cs", u"Czech"},      {"da", u"Danish"},
    {"el", u"Greek"},      {"fi", u"Finnish"},
    {"he", u"Hebrew"},     {"hu", u"Hungarian"},
    {"is", u"Icelandic"},  {"ko", u"Korean"},
    {"nl", u"Dutch"},      {"no", u"Norwegian"},
    {"pl", u"Polish"},     {"pt", u"Portuguese"},
    {"ro", u"Romanian"},   {"ru", u"Russian"},
    {"hr", u"Croatian"},   {"sr", u"Serbian"},
    {"sk", u"Slovak"},     {"sq", u"Albanian"},
    {"sv", u"Swedish"},    {"th", u"Thai"},
    {"tr", u"Turkish"},    {"ur", u"Urdu"},
    {"id", u"Indonesian"}, {"uk", u"Ukrainian"},
    {"be", u"Belarusian"}, {"sl", u"Slovenian"},
    {"et", u"Estonian"},   {"lv", u"Latvian"},
    {"lt", u"Lithuanian"}, {"fa", u"Farsi"},
    {"vi", u"Vietnamese"}, {"hy", u"Armenian"},
    {"az", u"Azeri"},      {"eu", u"Basque"},
    {"mk", u"Macedonian"}, {"af", u"Afrikaans"},
    {"fo", u"Faeroese"},   {"hi", u"Hindi"},
    {"ms", u"Malay"},      {"bp", u"Brazilian Portuguese"},
};

// The loop stops at the first difference or at the end of a, so the last comparison is true only
// when both texts end together.
bool sameText16(const char16* a, const char16* b) {
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// The system's text encoding for applications follows the user's language: the
// first of LC_ALL, LC_MESSAGES and LANG that is set, as the C library chooses
// the message locale. Japanese for "ja" alone or with a territory, code set or
// modifier.
bool systemEncodingIsJapanese() {
    // The first variable that is set and not empty decides alone: with LC_ALL "de_DE" and LANG
    // "ja_JP" the answer is false.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return std::strncmp(value, "ja", 2) == 0 &&
                   (value[2] == 0 || std::strchr("_.@", value[2]) != nullptr);
    }
    return false;
}

// The user's language codes (ISO 639) and the display names of the table.
struct IsoName {
    const char* iso;
    const char16* name;
};
// Several codes may share a name, as "no", "nb" and "nn" do, but each name must also stand in
// languageTable, or findPreferredLanguage passes over it.
const IsoName isoNames[] = {
    {"en", u"English"},    {"de", u"German"},     {"fr", u"French"},    {"ja", u"Japanese"},
    {"es", u"Spanish"},    {"it", u"Italian"},    {"ar", u"Arabic"},    {"bg", u"Bulgarian"},
    {"ca", u"Catalan"},    {"zh", u"Chinese"},    {"cs", u"Czech"},     {"da", u"Danish"},
    {"el", u"Greek"},      {"fi", u"Finnish"},    {"he", u"Hebrew"},    {"iw", u"Hebrew"},
    {"hu", u"Hungarian"},  {"is", u"Icelandic"},  {"ko", u"Korean"},    {"nl", u"Dutch"},
    {"no", u"Norwegian"},  {"nb", u"Norwegian"},  {"nn", u"Norwegian"}, {"pl", u"Polish"},
    {"pt", u"Portuguese"}, {"ro", u"Romanian"},   {"ru", u"Russian"},   {"hr", u"Croatian"},
    {"sr", u"Serbian"},    {"sk", u"Slovak"},     {"sq", u"Albanian"},  {"sv", u"Swedish"},
    {"th", u"Thai"},       {"tr", u"Turkish"},    {"ur", u"Urdu"},      {"id", u"Indonesian"},
    {"uk", u"Ukrainian"},  {"be", u"Belarusian"}, {"sl", u"Slovenian"}, {"et", u"Estonian"},
    {"lv", u"Latvian"},    {"lt", u"Lithuanian"}, {"fa", u"Farsi"},     {"vi", u"Vietnamese"},
    {"hy", u"Armenian"},   {"az", u"Azeri"},      {"eu", u"Basque"},    {"mk", u"Macedonian"},
    {"af", u"Afrikaans"},  {"fo", u"Faeroese"},   {"hi", u"Hindi"},     {"ms", u"Malay"},
};

// The display name of one locale name ("de_DE.UTF-8", "pt_BR", "sr@latin"),
// or null.
const char16* displayNameOf(const std::string& locale) {
    // Cuts at the first separator: "de_DE.UTF-8" and "de" both give "de". Without a separator,
    // find_first_of answers npos and substr takes the whole text.
    std::string language = locale.substr(0, locale.find_first_of("_.@"));
    std::string territory;
    size_t underscore = locale.find('_');
    if (underscore != std::string::npos)
        territory = locale.substr(underscore + 1, 2);
    // Must come before the table search, which knows "pt" only as Portuguese: "pt_BR" gives
    // Brazilian Portuguese, "pt_PT" goes on to the table.
    if (language == "pt" && territory == "BR")
        return u"Brazilian Portuguese";
    for (const IsoName& entry : isoNames)
        if (language == entry.iso)
            return entry.name;
    return nullptr;
}

// Folds A to Z only, which is enough because the display names in the table are plain ASCII.
char16 lower16(char16 c) {
    return c >= u'A' && c <= u'Z' ? char16(c - u'A' + u'a') : c;
}

bool sameTextIgnoringCase16(const char16* a, const char16* b) {
    while (*a && lower16(*a) == lower16(*b)) {
        ++a;
        ++b;
    }
    return lower16(*a) == lower16(*b);
}

}  // namespace

ULanguage& ULanguage::instance() {
    static ULanguage language;
    return language;
}

// Runs its search once; later changes of the environment have no effect on the remembered result.
int32 ULanguage::computeLanguage() {
    if (computed)
        return computedLanguage;
    // Japanese is tested first and wins over the LANGUAGE list: with LC_ALL "ja_JP" and LANGUAGE
    // "de" the result is still Japanese.
    if (systemEncodingIsJapanese())
        computedLanguage = kJapanese;
    else if (CFBundleGetMainBundle())
        computedLanguage = findPreferredLanguage(getPreferredLocalizations());
    else
        computedLanguage = kEnglish;
    // The encoding follows the computed language. setLanguage does not touch it.
    defaultTextEncoding =
        computedLanguage == kJapanese ? kCFStringEncodingShiftJIS_X0213 : kCFStringEncodingMacRoman;
    computed = true;
    return computedLanguage;
}

int32 ULanguage::getLanguage() {
    return fixed ? fixedLanguage : computeLanguage();
}

// The index is stored without a range check; getCode and getName answer null for one outside the
// table.
void ULanguage::setLanguage(int32 index) {
    fixedLanguage = index;
    fixed = true;
}

const char* ULanguage::getCode(int32 index) {
    return index >= 0 && index < kLanguageCount ? languageTable[index].code : nullptr;
}

const char16* ULanguage::getName(int32 index) {
    return index >= 0 && index < kLanguageCount ? languageTable[index].name : nullptr;
}

// An unknown code and a null one both give kEnglish, so the caller cannot tell them from a real
// match on "us".
int32 ULanguage::findCode(const char* code) {
    if (code)
        for (int32 i = 0; i < kLanguageCount; ++i)
            if (std::strcmp(languageTable[i].code, code) == 0)
                return i;
    return kEnglish;
}

int32 ULanguage::findName(const char16* name) {
    if (name)
        for (int32 i = 0; i < kLanguageCount; ++i)
            if (sameText16(languageTable[i].name, name))
                return i;
    return kEnglish;
}

bool ULanguage::isAsianLanguage(int32 index) {
    return index == kJapanese || index == kChinese || index == kKorean;
}

// A LANGUAGE that is set and not empty is used alone, even if none of its entries is known.
// "pt_BR:de" gives "Brazilian Portuguese", then "German".
std::vector<std::u16string> ULanguage::getPreferredLocalizations() {
    std::vector<std::string> locales;
    const char* list = std::getenv("LANGUAGE");
    if (list && *list) {
        std::string all(list);
        for (size_t start = 0; start <= all.size();) {
            size_t colon = all.find(':', start);
            if (colon == std::string::npos)
                colon = all.size();
            // Skips empty entries: in "de::fr" the second colon is found at start itself, 3, so
            // nothing is added and the search goes on at 4.
            if (colon > start)
                locales.push_back(all.substr(start, colon - start));
            start = colon + 1;
        }
    } else {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* value = std::getenv(name);
            if (value && *value) {
                locales.emplace_back(value);
                break;
            }
        }
    }
    std::vector<std::u16string> names;
    // Locales without a display name, such as "C" or "POSIX", are left out, so the result may be
    // empty.
    for (const std::string& locale : locales)
        if (const char16* name = displayNameOf(locale))
            names.emplace_back(name);
    return names;
}

// The outer loop runs over the localizations, so the user's order of preference decides and not
// the order of the table.
int32 ULanguage::findPreferredLanguage(const std::vector<std::u16string>& localizations) {
    for (const std::u16string& localization : localizations)
        for (int32 i = 0; i < kLanguageCount; ++i)
            if (sameTextIgnoringCase16(localization.c_str(), languageTable[i].name))
                return i;
    return kEnglish;
}

int32 ULanguage::getMeasurementSystem() {
    // The empty name takes the locale from the environment, and the separate object leaves the
    // process's own locale as it is.
    locale_t locale = newlocale(LC_MEASUREMENT_MASK, "", static_cast<locale_t>(nullptr));
    if (!locale)
        return -1;
    const char* value = nl_langinfo_l(_NL_MEASUREMENT_MEASUREMENT, locale);
    int32 system = -1;
    // The C library gives the value as a raw byte, not as a digit character, hence the comparison
    // with 1 and not '1'. Other values leave -1, the same answer as for a failed newlocale.
    if (value && value[0] == 1)
        system = 1;
    else if (value && value[0] == 2)
        system = 0;
    // Freed only after value has been read, since value may point into the locale's data.
    freelocale(locale);
    return system;
}

}  // namespace Kestrovan
