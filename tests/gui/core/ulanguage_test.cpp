#include "gui/core/ulanguage.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "base/fstring.h"
#include "corefoundation/cfstring.h"

using namespace Kestrovan;

namespace {

// Runs the first lookup of a fresh process under the given language and exits
// with the language and whether the default encoding matches it.
[[noreturn]] void determineIn(const char* language) {
    setenv("LC_ALL", language, 1);
    int32 found = ULanguage::instance().determineLanguage();
    uint32 expected =
        found == ULanguage::kJapanese ? kCFStringEncodingShiftJIS_X0213 : kCFStringEncodingMacRoman;
    std::exit(defaultTextEncoding == expected ? found : 99);
}

}  // namespace

TEST(ULanguage, JapaneseSystemLanguageMakesShiftJisTheDefaultEncoding) {
    EXPECT_EXIT(determineIn("ja_JP.UTF-8"), testing::ExitedWithCode(ULanguage::kJapanese), "");
    EXPECT_EXIT(determineIn("ja"), testing::ExitedWithCode(ULanguage::kJapanese), "");
    EXPECT_EXIT(determineIn("de_DE.UTF-8"), testing::ExitedWithCode(ULanguage::kEnglish), "");
    EXPECT_EXIT(determineIn("jav_ID"), testing::ExitedWithCode(ULanguage::kEnglish), "");
}

TEST(ULanguage, DeterminesTheLanguageOnce) {
    EXPECT_EQ(kCFStringEncodingMacRoman, defaultTextEncoding);
    setenv("LC_ALL", "ja_JP", 1);
    EXPECT_EQ(ULanguage::kJapanese, ULanguage::instance().determineLanguage());
    EXPECT_EQ(kCFStringEncodingShiftJIS_X0213, defaultTextEncoding);
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(ULanguage::kJapanese, ULanguage::instance().determineLanguage());
    EXPECT_EQ(kCFStringEncodingShiftJIS_X0213, defaultTextEncoding);
    defaultTextEncoding = kCFStringEncodingMacRoman;
    unsetenv("LC_ALL");
}
