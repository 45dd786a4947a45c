/*
 * Runs patterns against texts and checks the answer, then how a pattern and its case flag are
 * saved, loaded and cloned. The matching tests are tables of MatchCase fed to expectMatches, which
 * builds a new expression for each row. A pattern takes one of two paths: two adjacent unescaped
 * stars turn it into plain text, otherwise stars, question marks and backslashes are interpreted.
 * The stream tests rely on the order in the stream, pattern first and a 16-bit flag after it.
 */
#include "containers/cmregularexpression.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/classfactory.h"
#include "support/memorystream.h"
#include "support/testarchive.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// One row: does the whole text fit the pattern? Either pointer may be null, which counts as empty
// text.
struct MatchCase {
    const char16* pattern;
    const char16* text;
    bool matches;
};

// For failure messages only: each 16-bit unit is cut to one byte, so characters above 0xFF come
// out wrong.
std::string narrow(const char16* text) {
    std::u16string wide(text ? text : u"<null>");
    return std::string(wide.begin(), wide.end());
}

void expectMatches(const std::vector<MatchCase>& cases, bool caseSensitive) {
    for (const MatchCase& c : cases) {
        CmRegularExpression expression(c.pattern, caseSensitive);
        EXPECT_EQ(c.matches, expression.match(c.text))
            << "pattern " << narrow(c.pattern) << " text " << narrow(c.text);
    }
}

}  // namespace

TEST(CmRegularExpression, MatchesWildcards) {
    // A star takes any run of characters, even none, and a question mark one character or none:
    // a?c accepts ac and abc but not abbc. Directly after a star the question mark needs a
    // character, so a*? refuses a and accepts ab.
    expectMatches(
        {
            {u"*", u"", true},
            {u"*", u"anything", true},
            {u"", u"", true},
            {u"", u"a", false},
            {nullptr, nullptr, true},
            {u"a?c", u"ac", true},
            {u"a?c", u"abc", true},
            {u"a?c", u"abbc", false},
            {u"?", u"", true},
            {u"?", u"x", true},
            {u"?", u"xy", false},
            {u"ab?", u"ab", true},
            {u"ab?c", u"ab", false},
            {u"a*", u"a", true},
            {u"a*?", u"a", false},
            {u"a*?", u"ab", true},
            {u"*.txt", u"name.txt", true},
            {u"*.txt", u"name.txt.bak", false},
            {u"a*b*c", u"aXbYbZc", true},
            {u"a*b*c", u"aXbYbZ", false},
            {u"ab*", u"abc", true},
            {u"abc", u"ab", false},
            {u"ab", u"abc", false},
        },
        true);
}

TEST(CmRegularExpression, TakesTheCharacterAfterABackslashLiterally) {
    // C++ halves the backslashes: the literal a\\\\* is the pattern a\\*, which is a, a literal
    // backslash and a wild star.
    expectMatches(
        {
            {u"a\\*", u"a*", true},
            {u"a\\*", u"ab", false},
            {u"a\\?b", u"a?b", true},
            {u"a\\?b", u"ab", false},
            {u"a\\\\b", u"a\\b", true},
            {u"a\\\\*", u"a\\xyz", true},
            // A lone backslash at the end matches only the end of the text.
            {u"ab\\", u"ab", true},
            {u"ab\\", u"abc", false},
            {u"\\", u"", true},
        },
        true);
}

TEST(CmRegularExpression, TwoStarsMakeThePatternPlainText) {
    expectMatches(
        {
            {u"x**y", u"x**y", true},
            {u"x**y", u"xy", false},
            {u"x**y", u"xzy", false},
            {u"**", u"**", true},
            {u"**", u"", false},
            // A star after a backslash starts no marker: the pattern is
            // matched with wildcards, the escaped star literal.
            {u"x\\**y", u"x*y", true},
            {u"x\\**y", u"x*abcy", true},
            {u"x\\**y", u"x**y", true},
            {u"x\\**y", u"xy", false},
        },
        true);
    // Plain text still obeys the case flag, as the same pair with and without it shows.
    expectMatches({{u"A**b", u"a**B", true}, {u"A**b", u"a**c", false}}, false);
    expectMatches({{u"A**b", u"a**B", false}}, true);
}

TEST(CmRegularExpression, IgnoresCaseOnlyWhenAsked) {
    // Folding goes beyond ASCII: capital A-umlaut accepts the small one.
    expectMatches(
        {{u"A*", u"abc", true}, {u"*.TXT", u"name.txt", true}, {u"\u00C4?", u"\u00E4x", true}},
        false);
    expectMatches({{u"A*", u"abc", false}, {u"*.TXT", u"name.txt", false}}, true);
}

TEST(CmRegularExpression, MatchesFromGivenPositions) {
    CmRegularExpression expression(u"ab*d");
    // The text position comes first, then the pattern position. From 2 and 2, cd meets *d and
    // fits; from 2 and 0, cd meets the whole ab*d and fails at once.
    EXPECT_TRUE(expression.matchFrom(u"xxcd", 2, 2));
    EXPECT_FALSE(expression.matchFrom(u"xxcd", 2, 0));
    EXPECT_TRUE(expression.matchFrom(u"abcd", 0, 0));
    // Positions past the end count as the end.
    EXPECT_TRUE(expression.matchFrom(u"ab", 9, 9));
    // The text is used up, but the pattern still has its d at 3, which needs a character.
    EXPECT_FALSE(expression.matchFrom(u"ab", 9, 3));
}

// Backtracking without memory tries every way of sharing the text among the
// stars: for these patterns that would take longer than the test may run.
TEST(CmRegularExpression, FinishesPatternsOfManyStarsThatFail) {
    std::u16string pattern;
    for (int i = 0; i < 30; i++) pattern += u"*a";
    std::u16string text(60, u'a');
    CmRegularExpression stars((pattern + u"*b").c_str());
    // The text has no b, so each way of sharing it fails. Choosing which 30 of the 60 letters the
    // pattern's own a's take allows about 10 to the power 17 ways.
    EXPECT_FALSE(stars.match(text.c_str()));
    EXPECT_TRUE(stars.match((text + u"b").c_str()));

    // Each question mark may take a character or none, which gives 2 to the power 40 paths before
    // the b is found missing.
    std::u16string optional(40, u'?');
    CmRegularExpression questions((optional + u"b").c_str());
    EXPECT_FALSE(questions.match(std::u16string(40, u'a').c_str()));
    EXPECT_TRUE(questions.match((std::u16string(40, u'a') + u"b").c_str()));
}

TEST(CmRegularExpression, SavesPatternAndFlag) {
    MemoryStream stream;
    TestArchive out(stream, FArchive::kWriting);
    CmRegularExpression expression(u"a*", false);
    EXPECT_TRUE(expression.save(out));
    // The count 6 covers two letters, the terminator and the three-byte mark; the last two bytes
    // are the flag, 0 for ignoring case.
    EXPECT_EQ((std::vector<uint8>{0, 0, 0, 6, 'a', '*', 0, 0xEF, 0xBB, 0xBF, 0, 0}),
              stream.bytes());

    stream.rewind();
    TestArchive in(stream, FArchive::kReading);
    CmRegularExpression loaded;
    EXPECT_TRUE(loaded.load(in));
    EXPECT_EQ(0, loaded.caseSensitive);
    EXPECT_TRUE(loaded.pattern.isWideText());
    // Capitals fit a* only because the loaded flag says to ignore case.
    EXPECT_TRUE(loaded.match(u"ABC"));
}

TEST(CmRegularExpression, SaveSucceedsWhateverTheWritesReport) {
    MemoryStream stream;
    // The limit falls inside the four bytes of the count, so the pattern cannot get through whole.
    stream.setWriteLimit(2);
    TestArchive out(stream, FArchive::kWriting);
    CmRegularExpression expression(u"a*");
    EXPECT_TRUE(expression.save(out));
}

TEST(CmRegularExpression, LoadRefusesAPatternItCannotReadAndLeavesTheFlagUnread) {
    // A count above the stream string limit, a skipped payload, then a flag.
    MemoryStreamer source;
    // One more than the largest count accepted, so the string is refused but its payload is
    // stepped over.
    source.writeInt32(FString::kMaxStreamCount + 1);
    std::vector<uint8> payload(FString::kMaxStreamCount + 1, 'x');
    source.writeRaw(payload.data(), static_cast<int64>(payload.size()));
    source.writeInt16(1);
    MemoryStream stream(source.bytes());
    TestArchive in(stream, FArchive::kReading);
    // Built with the flag off, so reading the stored 1 would show as a change.
    CmRegularExpression loaded(u"keep", false);
    EXPECT_FALSE(loaded.load(in));
    EXPECT_EQ(0, loaded.caseSensitive);
    int16 flag = 0;
    // The 1 can still be read here, which shows that load stopped exactly behind the payload.
    EXPECT_TRUE(stream.readInt16(flag));
    EXPECT_EQ(1, flag);
}

TEST(CmRegularExpression, LoadOfAMissingFlagGivesCaseIgnored) {
    // The stream holds just a count of zero, an empty pattern, and ends where the flag should
    // follow.
    MemoryStreamer source;
    source.writeInt32(0);
    MemoryStream stream(source.bytes());
    TestArchive in(stream, FArchive::kReading);
    CmRegularExpression loaded;
    EXPECT_TRUE(loaded.load(in));
    EXPECT_EQ(0, loaded.caseSensitive);
    EXPECT_TRUE(loaded.match(u""));
}

TEST(CmRegularExpression, ClonesPatternAndFlagAndIsCreatedByName) {
    CmRegularExpression expression(u"A?", false);
    CmRegularExpression* copy = expression.clone();
    EXPECT_EQ(0, copy->caseSensitive);
    EXPECT_TRUE(copy->match(u"ab"));
    // Equality stays by identity, so even an exact copy is not equal to its source.
    EXPECT_FALSE(copy->isEqual(&expression));
    copy->dropReference();

    FObject* made = ClassFactory::instance()->createByName("CmRegularExpression");
    ASSERT_NE(nullptr, made);
    auto* created = static_cast<CmRegularExpression*>(made);
    // A default expression is case sensitive with an empty pattern, which fits empty text alone.
    EXPECT_EQ(1, created->caseSensitive);
    EXPECT_TRUE(created->match(u""));
    EXPECT_FALSE(created->match(u"a"));
    made->dropReference();
}
