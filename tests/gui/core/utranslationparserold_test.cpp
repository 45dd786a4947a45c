/*
 * Feeds small documents to the 8-bit translation reader and compares what reaches a recording
 * receiver, which message a refusal gives and how many lines were counted. Most cases go straight
 * to the parser through read(). The wording of the error context is checked through
 * UTranslator::parse, which picks this reader for documents that do not announce UTF-8. The last
 * test covers the checker, which compares the printf conversions of keys and translations, first
 * one pair at a time and then over whole documents.
 */
#include "gui/core/utranslationparserold.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fstring.h"
#include "gui/core/utranslationchecker.h"
#include "gui/core/utranslator.h"
#include "support/recordingtranslationreceiver.h"

using namespace Kestrovan;
using KestrovanTest::RecordingTranslationReceiver;

namespace {

// What one parse left behind, copied out because the parser is gone when read() returns. A null
// error message becomes "", so a failure without a message can be compared like the others.
struct Read {
    bool ok;
    std::string message;
    int32 lines;
};

// The receiver belongs to the caller and gathers what is delivered even when the parse fails, so a
// test can look at both the result and the texts that came before the failure.
Read read(const std::string& document, RecordingTranslationReceiver& receiver,
          bool collectLanguages = true) {
    UTranslationParserOld parser(&receiver, document.data(), int32(document.size()),
                                 collectLanguages);
    bool ok = parser.parse(nullptr);
    return {ok, parser.getErrorMessage() ? parser.getErrorMessage() : "", parser.getLineCount()};
}

// Expects the parse to fail and returns the error text narrowed to 8 bits, which keeps its meaning
// just for ASCII; the documents used here have nothing else. No receiver is set, so the failures
// must come from the syntax alone.
std::string errorTextOf(const std::string& document) {
    UTranslator::ParseContext context;
    context.data = document.data();
    context.size = int32(document.size());
    EXPECT_FALSE(UTranslator::parse(context, false));
    std::string text;
    for (const char16* p = context.errorText.chars16(); *p; ++p) text += char(*p);
    return text;
}

}  // namespace

// One document holds the accepted forms: a line break inside a tag, spaces around the equals sign,
// escapes in keys and texts, a comment in the middle of a text, and empty elements.
TEST(UTranslationParserOld, DeliversLanguagesAndTextsWithItsEscapes) {
    std::string document =
        "<?xml version=\"1.0\" encoding=\"MacRoman\"?>\r\n"
        "<Translation>\n"
        "  <!-- languages -->\n"
        "  <LanguageTable>\n"
        "    <language key=\"de\"> Deutsch </language>\n"
        "    <language\n key = \"fr\">Fran\xE7"
        "ais</language>\n"
        "  </LanguageTable>\n"
        "  <StringTable>\n"
        "    <String Key=\"Say \\\"hi\\\"\\n\"><de> Sag\\t\\<hallo&amp; </de><fr/></String>\n"
        "    <String Key=\"Split\"><de>eins<!-- x -->zwei</de></String>\n"
        "    <String Key=\"Raw\"><jp>a\\nb\x82\xA0</jp><de></de></String>\n"
        "  </StringTable>\n"
        "</Translation>\n";
    RecordingTranslationReceiver receiver;
    Read result = read(document, receiver);
    // The document has 14 line breaks, with the CR LF pair of the first line counted once. The
    // backslash-n escapes in keys and texts are two ordinary characters and add nothing.
    EXPECT_TRUE(result.ok) << result.message;
    // The text of "jp" is taken byte for byte: its backslash is code page
    // 932's yen sign, not an escape.
    EXPECT_EQ(14, result.lines);
    // The recorded texts show a question mark for each character beyond ASCII. Spaces around
    // "Deutsch" are kept.
    EXPECT_EQ((std::vector<std::string>{"de= Deutsch ", "fr=Fran?ais"}), receiver.languages);
    // "&amp;" stays undecoded, a comment splits its text into two deliveries, and the empty fr and
    // de elements deliver nothing. In "Raw" the bytes 0x82 0xA0 form one character, hence a single
    // mark after the b.
    EXPECT_EQ((std::vector<std::string>{"Say \"hi\"\n/de= Sag\t<hallo&amp; ", "Split/de=eins",
                                        "Split/de=zwei", "Raw/jp=a?nb?"}),
              receiver.texts);

    RecordingTranslationReceiver withoutLanguages;
    EXPECT_TRUE(read(document, withoutLanguages, false).ok);
    EXPECT_TRUE(withoutLanguages.languages.empty());
    EXPECT_EQ(4u, withoutLanguages.texts.size());
}

TEST(UTranslationParserOld, RefusesWhatTheFormatDoesNotAllow) {
    const std::string st = "<StringTable>", est = "</StringTable>";
    const std::string lt = "<LanguageTable>", elt = "</LanguageTable>";
    // Nine attributes, named a to i, are one tag's worth too many; the reader must complain about
    // their number before it judges their names.
    std::string nineAttributes = "<String";
    for (char c = 'a'; c <= 'i'; ++c) nineAttributes += std::string(" ") + c + "=\"\"";
    std::string deep;
    for (int i = 0; i < 40; ++i) deep += "<Translation>";
    // Names are case-sensitive and differ by tag: String takes "Key" and refuses "key", while
    // language takes "key". Runs of 40000 characters overrun the limits for names, values,
    // comments and instructions. Data that ends while elements are still open fails with an empty
    // message, so the flag has to be checked as well as the text.
    struct Case {
        std::string document;
        const char* message;
    } cases[] = {
        {lt + "<foo/>" + elt, "This tag is not supported in that context!"},
        {lt + "<language/>" + elt, "The language tag requires a single key/value pair!"},
        {lt + "<language code=\"de\"/>" + elt, "This tag doesnt support this attribute name!"},
        {lt + "text" + elt, "The language code is not set! Can't read a language name yet!"},
        {st + "<String Key=\"a\" x=\"b\"/>" + est,
         "The string tag requires a single 'key' attribute with value!"},
        {st + "<String key=\"a\"/>" + est, "The string tag doesn't support this attribute name!"},
        {st + "<String Key=\"a\"><String Key=\"b\"/></String>" + est,
         "The string key is already set!"},
        {st + "<de>x</de>" + est, "You must set the string key first!"},
        {st + "<String Key=\"a\"><de x=\"1\">x</de></String>" + est,
         "Attribute/value pairs are not supported in that context!"},
        {st + "<String Key=\"a\"><de><fr>x</fr></de></String>" + est,
         "You haven't finished the previous translation!"},
        {st + "text" + est, "The key is not set!"},
        {st + "<String Key=\"a\">text</String>" + est, "The language is not set!"},
        {"text", "The context is not valid for raw text yet!"},
        {"<Translation a=\"1\"/>", "This tag doesn't support attributes (or unknown tag)!"},
        {"<Other/>", "This tag is not supported in that context!"},
        {"<-a/>", "Name is not legal"},
        {"<Translation", "Name too long"},
        {"<" + std::string(40000, 'n') + "/>", "Name too long"},
        {"<Translation x/>", "Attribute field not valid"},
        {"<Translation x='1'/>", "Attribute value invalid (or too long)"},
        {"<Translation x=\"" + std::string(40000, 'v') + "\"/>",
         "Attribute value invalid (or too long)"},
        {nineAttributes + "/>", "Too many attribute/value pairs"},
        {"</Translation>", "Non expected end tag"},
        {"<Translation></Translation x>", "syntax error at end tag"},
        {"<?xml ", "Non closed processing instruction ( '<? ... ?>')"},
        {"<?" + std::string(40000, 'p') + "?>", "Too long processing instruction"},
        {"<!DOCTYPE x>", "Non supported '<!' tag"},
        {"<!-- x -", "Non closed comment"},
        {"<!--" + std::string(40000, 'c') + "-->", "Too long comment"},
        {st, ""},
        {"<Translation><StringTable/", ""},
        {deep, "Elements nested too deeply"},
    };
    for (const Case& c : cases) {
        RecordingTranslationReceiver receiver;
        Read result = read(c.document, receiver);
        EXPECT_FALSE(result.ok) << c.document.substr(0, 80);
        // The document is cut to 80 bytes in the failure output, as some are 40000 long.
        EXPECT_EQ(c.message, result.message) << c.document.substr(0, 80);
    }
}

TEST(UTranslationParserOld, AReceiverThatAnswersFourStopsTheRead) {
    RecordingTranslationReceiver receiver;
    // The answer that stops the read comes with the text of "b", which is therefore still
    // recorded, while "c" is not delivered. Since the receiver asked for the stop, there is no
    // error message.
    receiver.stopKey = "b";
    Read result = read(
        "<StringTable><String Key=\"a\"><de>1</de></String><String Key=\"b\"><de>2</de></String>"
        "<String Key=\"c\"><de>3</de></String></StringTable>",
        receiver);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ("", result.message);
    EXPECT_EQ((std::vector<std::string>{"a/de=1", "b/de=2"}), receiver.texts);
}

TEST(UTranslationParserOld, TheErrorTextShowsTheLinesBeforeAndTheBytesAfter) {
    // In the first line: the context from the first byte.
    EXPECT_EQ("Non expected end tag\n\n<Translation></x  <====== HERE ======  >",
              errorTextOf("<Translation></x>"));
    // Data that ends inside an element: the scan starts at the end.
    EXPECT_EQ("\n\n<StringTable>  <====== HERE ======  ", errorTextOf("<StringTable>"));

    // Three runs of line breaks once 30 bytes are gathered; the bytes after
    // the failure stop at 200.
    std::string line(20, 'x');
    // The last line holds 30 bytes up to the failure: 27 of the comment and 3 of "</y". Going back
    // from there, the empty line and the break before it count as one run, the third, so the
    // context begins with the second comment. After the marker come ">" and 199 z, 200 bytes
    // together.
    std::string document = "<Translation>\n<!--" + line + "-->\n\n<!--" + line + "-->\n<!--" +
                           line + "-->\n<!--" + line + "--></y>" + std::string(300, 'z');
    std::string text = errorTextOf(document);
    std::string expected = "Non expected end tag\n\n<!--" + line + "-->\n<!--" + line +
                           "-->\n<!--" + line + "--></y  <====== HERE ======  >" +
                           std::string(199, 'z');
    EXPECT_EQ(expected, text);

    UTranslator::ParseContext context;
    context.data = document.data();
    context.size = int32(document.size());
    EXPECT_FALSE(UTranslator::parse(context, false));
    // The number equals the line breaks passed before the failure, which are five here, the empty
    // line's included.
    EXPECT_EQ(5, context.errorLine);
}

// Width does not matter, so "%5d" and "%d" agree, and "=" stands for the key itself. A key without
// conversions puts no demand on its translation, which is why "%d extra" passes here.
TEST(UTranslationChecker, TranslationsMustCarryTheKeysConversionsInOrder) {
    struct Case {
        std::u16string key, text;
        bool accepted;
    } cases[] = {
        {u"%d of %s", u"%d von %s", true},  {u"%d of %s", u"=", true},
        {u"%d of %s", u"%s von %d", false}, {u"%d of %s", u"%d", false},
        {u"%d of %s", u"nichts", false},    {u"%5d items", u"%d Dinge", true},
        {u"100%", u"100 Prozent", true},    {u"no conversions", u"%d extra", true},
    };
    for (const Case& c : cases) {
        UTranslationChecker checker;
        // The checker is itself a receiver: its 4 on a mismatch is the answer that makes the
        // parser stop.
        EXPECT_EQ(c.accepted ? 0 : 4, checker.addTranslation(c.key.c_str(), "de", c.text.c_str()));
        EXPECT_EQ(!c.accepted, checker.hasMismatch());
    }

    std::string good =
        "<StringTable>\n<String Key=\"%d of %s\"><de>%d von %s</de></String></StringTable>";
    std::string bad =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Translation><StringTable>\n"
        "<String Key=\"%d of %s\">\n<de>%s von %d</de></String>"
        "</StringTable></Translation>";
    String errorText;
    int32 errorLine = -1;
    EXPECT_TRUE(UTranslationChecker::check(good.data(), int32(good.size()), errorText, errorLine));
    EXPECT_FALSE(UTranslationChecker::check(bad.data(), int32(bad.size()), errorText, errorLine));
    // Three line breaks come before the faulty translation: after the declaration, after the
    // StringTable tag and after the String tag.
    EXPECT_EQ(3, errorLine);
    EXPECT_EQ(std::u16string(u"printf mismatch at line 3"), errorText.chars16());

    std::string malformed = "<StringTable><String/></StringTable>";
    EXPECT_FALSE(UTranslationChecker::check(malformed.data(), int32(malformed.size()), errorText,
                                            errorLine));
    // When the document itself is malformed, the parser's message takes the place of the mismatch
    // text.
    EXPECT_NE(std::u16string(errorText.chars16()).find(u"The string tag requires"),
              std::u16string::npos);
}
