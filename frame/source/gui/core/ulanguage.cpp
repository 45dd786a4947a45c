#include "gui/core/ulanguage.h"

#include <cstdlib>
#include <cstring>

#include "base/fstring.h"
#include "corefoundation/cfstring.h"

namespace Kestrovan {

namespace {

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

int32 ULanguage::determineLanguage() {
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

}  // namespace Kestrovan
