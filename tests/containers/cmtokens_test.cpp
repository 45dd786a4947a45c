/*
 * Checks CmTokens, a cursor that cuts a text into tokens, with the delimiters given anew for each
 * step. Each call of nextToken moves the cursor and sets lastDelimiter to the character that ended
 * the token, or to 0 at the end of the text. The helpers step and walk record both as pairs, which
 * the tests compare after plain loops, rewinding and copying.
 */
#include "containers/cmtokens.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/classfactory.h"

using namespace Kestrovan;

namespace {

// A token and the delimiter that ended it.
typedef std::pair<std::u16string, int16> Step;

Step step(CmTokens& tokens, const char16* delimiters) {
    // The step has to come first, because nextToken is what sets lastDelimiter; building the pair
    // in one expression with both reads would hide that order.
    std::u16string token(tokens.nextToken(delimiters));
    return {token, tokens.lastDelimiter};
}

// The steps of the usual loop (while lastDelimiter is not 0), then one more.
std::vector<Step> walk(const char16* text, const char16* delimiters) {
    // A new object has a lastDelimiter other than 0, so the loop runs at least once, even for an
    // empty text.
    CmTokens tokens(text);
    std::vector<Step> steps;
    while (tokens.lastDelimiter != 0) steps.push_back(step(tokens, delimiters));
    steps.push_back(step(tokens, delimiters));
    return steps;
}

}  // namespace

TEST(CmTokens, StartsReadyForOneStep) {
    CmTokens tokens(u"abc");
    EXPECT_EQ(10, tokens.lastDelimiter);
    EXPECT_EQ(0, tokens.getPosition());
    EXPECT_TRUE(tokens.getToken().isEmpty());
}

TEST(CmTokens, CutsTextAtRunsOfDelimiters) {
    struct Case {
        const char16* text;
        const char16* delimiters;
        std::vector<Step> steps;
    };
    // Delimiters before a token are skipped as a run, so two commas give no empty token between
    // them. A delimiter at the very end does cost one more step, which gives an empty token and 0.
    const Case cases[] = {
        {u"a,,b", u",", {{u"a", ','}, {u"b", 0}, {u"", 0}}},
        {u",;a;,b,", u",;", {{u"a", ';'}, {u"b", ','}, {u"", 0}, {u"", 0}}},
        {u",,,", u",", {{u"", 0}, {u"", 0}}},
        {u"", u",", {{u"", 0}, {u"", 0}}},
        {u"a b,c", u"", {{u"a b,c", 0}, {u"", 0}}},
        {u"a b,c", nullptr, {{u"a b,c", 0}, {u"", 0}}},
        // Characters beyond 0x7FFF are delimiters too; stored in 16 bits they
        // read as negative but not as 0.
        {u"x\uFF0Cy", u"\uFF0C", {{u"x", static_cast<int16>(0xFF0C)}, {u"y", 0}, {u"", 0}}},
    };
    for (const Case& c : cases) {
        std::u16string text(c.text);
        EXPECT_EQ(c.steps, walk(c.text, c.delimiters)) << std::string(text.begin(), text.end());
    }
}

TEST(CmTokens, UsesTheDelimitersOfEachStep) {
    CmTokens tokens(u"key=a,b;next");
    EXPECT_EQ(Step(u"key", '='), step(tokens, u"="));
    EXPECT_EQ(Step(u"a,b", ';'), step(tokens, u"=;"));
    // Position 7 is the semicolon itself, not the character after it. The next step skips it
    // because its set holds it too.
    EXPECT_EQ(7, tokens.getPosition());
    EXPECT_EQ(Step(u"next", 0), step(tokens, u",;"));
    EXPECT_EQ(12, tokens.getPosition());

    // The cursor stays on the delimiter that ended a token: when the next set
    // does not hold it, it starts the next token.
    CmTokens other(u"a=b");
    EXPECT_EQ(Step(u"a", '='), step(other, u"="));
    EXPECT_EQ(Step(u"=b", 0), step(other, u","));
}

TEST(CmTokens, RewindsToTheStartKeepingTheLastToken) {
    CmTokens tokens(u"a b");
    step(tokens, u" ");
    step(tokens, u" ");
    tokens.rewind();
    EXPECT_EQ(0, tokens.getPosition());
    // Rewinding does not restore the starting value 10, so after a finished walk a loop on
    // lastDelimiter would not start again until a step has been made.
    EXPECT_EQ(0, tokens.lastDelimiter);
    EXPECT_EQ(u"b", std::u16string(tokens.getToken().chars16()));
    EXPECT_EQ(Step(u"a", ' '), step(tokens, u" "));
}

TEST(CmTokens, CopiesStartAtTheBeginningOfTheirOwnText) {
    CmTokens tokens(u"one two three");
    step(tokens, u" ");

    CmTokens copy(tokens);
    // The copy takes over the last token and delimiter but not the position, so its next step
    // gives the first token again.
    EXPECT_EQ(0, copy.getPosition());
    EXPECT_EQ(' ', copy.lastDelimiter);
    EXPECT_EQ(u"one", std::u16string(copy.getToken().chars16()));
    EXPECT_EQ(Step(u"one", ' '), step(copy, u" "));

    CmTokens assigned(u"other");
    assigned = tokens;
    assigned = assigned;
    EXPECT_EQ(Step(u"one", ' '), step(assigned, u" "));
    // The original goes on where it was.
    EXPECT_EQ(Step(u"two", ' '), step(tokens, u" "));

    CmTokens* clone = tokens.clone();
    EXPECT_EQ(Step(u"one", ' '), step(*clone, u" "));
    clone->dropReference();
}

TEST(CmTokens, ComparesByTextWhateverThePosition) {
    CmTokens a(u"a b");
    CmTokens b(u"a b");
    CmTokens c(u"b");
    step(a, u" ");
    EXPECT_TRUE(a.isEqual(&b));
    EXPECT_EQ(0, a.compare(&b));
    EXPECT_LT(a.compare(&c), 0);
    EXPECT_FALSE(a.isEqual(&c));
    EXPECT_EQ(a.hash(97), b.hash(97));

    // The same characters in another class are neither equal nor of equal order.
    CmString text(u"a b");
    EXPECT_FALSE(a.isEqual(&text));
    EXPECT_NE(0, a.compare(&text));
}

TEST(CmTokens, IsCreatedByNameEmpty) {
    FObject* object = ClassFactory::instance()->createByName("CmTokens");
    ASSERT_NE(nullptr, object);
    ASSERT_TRUE(object->isOfClass("CmObject", true));
    auto* tokens = static_cast<CmTokens*>(object);
    EXPECT_EQ(&CmTokens::metaClass, tokens->getMetaClass());
    EXPECT_EQ(Step(u"", 0), step(*tokens, u","));
    object->dropReference();
}
