#include "gui/core/ulanguage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/fstring.h"
#include "corefoundation/cfstring.h"

using namespace Kestrovan;

namespace {

// Runs the first lookup of a fresh process under the given language and exits
// with the language and whether the default encoding matches it.
[[noreturn]] void determineIn(const char* language) {
    unsetenv("LANGUAGE");
    setenv("LC_ALL", language, 1);
    int32 found = ULanguage::instance().computeLanguage();
    uint32 expected =
        found == ULanguage::kJapanese ? kCFStringEncodingShiftJIS_X0213 : kCFStringEncodingMacRoman;
    std::exit(defaultTextEncoding == expected ? found : 99);
}

// In a fresh process: the languages of LANGUAGE win over LC_ALL, unknown ones
// are left out; the territory tells Brazilian Portuguese; exits with 0 when
// all holds and the computed language follows the locale.
[[noreturn]] void preferIn(const char* list) {
    setenv("LANGUAGE", list, 1);
    setenv("LC_ALL", "fr_FR.UTF-8", 1);
    std::vector<std::u16string> expected{u"Norwegian", u"German"};
    bool listed = ULanguage::getPreferredLocalizations() == expected;
    unsetenv("LANGUAGE");
    setenv("LC_ALL", "pt_BR.UTF-8", 1);
    expected = {u"Brazilian Portuguese"};
    bool brazilian = ULanguage::getPreferredLocalizations() == expected;
    std::exit(listed && brazilian && ULanguage::instance().computeLanguage() == 49 ? 0 : 1);
}

}  // namespace

TEST(ULanguage, JapaneseSystemLanguageMakesShiftJisTheDefaultEncoding) {
    // The language is determined once per process: each child is started
    // afresh rather than forked from this one, which may have determined it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(determineIn("ja_JP.UTF-8"), testing::ExitedWithCode(ULanguage::kJapanese), "");
    EXPECT_EXIT(determineIn("ja"), testing::ExitedWithCode(ULanguage::kJapanese), "");
    EXPECT_EXIT(determineIn("de_DE.UTF-8"), testing::ExitedWithCode(1), "");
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
            unsetenv("LANGUAGE");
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

TEST(ULanguage, ThePreferredLocalizationsChooseTheLanguage) {
    EXPECT_EQ(1, ULanguage::findPreferredLanguage({u"German", u"English"}));
    EXPECT_EQ(2, ULanguage::findPreferredLanguage({u"Klingon", u"fReNcH", u"German"}));
    EXPECT_EQ(49, ULanguage::findPreferredLanguage({u"Brazilian Portuguese"}));
    EXPECT_EQ(0, ULanguage::findPreferredLanguage({u"Klingon"}));
    EXPECT_EQ(0, ULanguage::findPreferredLanguage({}));

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(preferIn("tlh:nb_NO:de"), testing::ExitedWithCode(0), "");
}

TEST(ULanguage, TheMeasurementSystemComesFromTheLocale) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The C locale measures in metric units; U.S. needs a locale that the
    // machine may not have, so only a known answer is accepted.
    EXPECT_EXIT(
        {
            unsetenv("LC_ALL");
            setenv("LC_MEASUREMENT", "C", 1);
            std::exit(ULanguage::getMeasurementSystem() == 1 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    int32 system = ULanguage::getMeasurementSystem();
    EXPECT_TRUE(system == 0 || system == 1 || system == -1);
}
