#include "gui/core/ulanguage.h"

#include <cstdlib>
#include <cstring>

#include "base/fstring.h"
#include "corefoundation/cfstring.h"

namespace Kestrovan {

namespace {

struct Row {
    const char* code;
    const char16* name;
};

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
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return std::strncmp(value, "ja", 2) == 0 &&
                   (value[2] == 0 || std::strchr("_.@", value[2]) != nullptr);
    }
    return false;
}

}  // namespace

ULanguage& ULanguage::instance() {
    static ULanguage language;
    return language;
}

int32 ULanguage::computeLanguage() {
    if (computed)
        return computedLanguage;
    // No application bundle with localisations exists here, so a language
    // other than Japanese stays English.
    computedLanguage = systemEncodingIsJapanese() ? kJapanese : kEnglish;
    defaultTextEncoding =
        computedLanguage == kJapanese ? kCFStringEncodingShiftJIS_X0213 : kCFStringEncodingMacRoman;
    computed = true;
    return computedLanguage;
}

int32 ULanguage::getLanguage() {
    return fixed ? fixedLanguage : computeLanguage();
}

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

}  // namespace Kestrovan
