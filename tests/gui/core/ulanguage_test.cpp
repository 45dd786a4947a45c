#include "gui/core/ulanguage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/fstring.h"
#include "corefoundation/cfstring.h"

using namespace Kestrovan;

namespace {

// Runs the first lookup of a fresh process under the given language and exits
// with the language and whether the default encoding matches it.
[[noreturn]] void determineIn(const char* language) {
    setenv("LC_ALL", language, 1);
    int32 found = ULanguage::instance().computeLanguage();
    uint32 expected =
        found == ULanguage::kJapanese ? kCFStringEncodingShiftJIS_X0213 : kCFStringEncodingMacRoman;
    std::exit(defaultTextEncoding == expected ? found : 99);
}

}  // namespace

TEST(ULanguage, JapaneseSystemLanguageMakesShiftJisTheDefaultEncoding) {
    // The language is determined once per process: each child is started
    // afresh rather than forked from this one, which may have determined it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(determineIn("ja_JP.UTF-8"), testing::ExitedWithCode(ULanguage::kJapanese), "");
    EXPECT_EXIT(determineIn("ja"), testing::ExitedWithCode(ULanguage::kJapanese), "");
    EXPECT_EXIT(determineIn("de_DE.UTF-8"), testing::ExitedWithCode(ULanguage::kEnglish), "");
    EXPECT_EXIT(determineIn("jav_ID"), testing::ExitedWithCode(ULanguage::kEnglish), "");
}

TEST(ULanguage, DeterminesTheLanguageOnce) {
    // In a fresh process: an earlier test of this one may have determined the
    // language already. The child prints the encoding before, then the
    // language and the encoding after each lookup.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::fprintf(stderr, "before %u;", unsigned(defaultTextEncoding));
            setenv("LC_ALL", "ja_JP", 1);
            int32 first = ULanguage::instance().computeLanguage();
            std::fprintf(stderr, " ja_JP %d %u;", int(first), unsigned(defaultTextEncoding));
            setenv("LC_ALL", "C", 1);
            int32 second = ULanguage::instance().computeLanguage();
            std::fprintf(stderr, " C %d %u;\n", int(second), unsigned(defaultTextEncoding));
            std::exit(0);
        },
        testing::ExitedWithCode(0),
        "before " + std::to_string(unsigned(kCFStringEncodingMacRoman)) + "; ja_JP " +
            std::to_string(int(ULanguage::kJapanese)) + " " +
            std::to_string(unsigned(kCFStringEncodingShiftJIS_X0213)) + "; C " +
            std::to_string(int(ULanguage::kJapanese)) + " " +
            std::to_string(unsigned(kCFStringEncodingShiftJIS_X0213)) + ";");
}

TEST(ULanguage, TableMapsCodesAndNamesToIndexes) {
    EXPECT_EQ(1, ULanguage::findCode("de"));
    EXPECT_EQ(0, ULanguage::findCode("en"));
    EXPECT_EQ(3, ULanguage::findCode("jp"));
    EXPECT_EQ(49, ULanguage::findCode("bp"));
    EXPECT_EQ(0, ULanguage::findCode(nullptr));
    EXPECT_STREQ("us", ULanguage::getCode(0));
    EXPECT_STREQ("bp", ULanguage::getCode(49));
    EXPECT_EQ(nullptr, ULanguage::getCode(50));
    EXPECT_EQ(nullptr, ULanguage::getCode(-1));
    EXPECT_EQ(9, ULanguage::findName(u"Chinese"));
    EXPECT_EQ(0, ULanguage::findName(u"chinese"));
    for (int32 i = -1; i <= ULanguage::kLanguageCount; ++i)
        EXPECT_EQ(i == 3 || i == 9 || i == 17, ULanguage::isAsianLanguage(i)) << i;
}

TEST(ULanguage, AFixedLanguageWinsOverTheComputedOne) {
    int32 computed = ULanguage::instance().computeLanguage();
    ULanguage::instance().setLanguage(23);
    EXPECT_EQ(23, ULanguage::instance().getLanguage());
    EXPECT_EQ(computed, ULanguage::instance().computeLanguage());
    ULanguage::instance().setLanguage(ULanguage::kEnglish);
}
