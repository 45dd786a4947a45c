/*
 * Pins down what FXmlParser accepts, what it reports and how it fails, then does the same for
 * parsers created through IXmlParser2. RecordingParser overrides the callbacks and writes each as
 * a line of text, so a test compares one list of strings. The callbacks come while parse runs, and
 * a start handler may itself read or skip the content of its element. Markup inside a text run is
 * passed on as text, and an empty text follows the run, which explains many expected lists. The
 * IXmlParser2 tests use a separate handler and check numeric result codes.
 */
#include "storage/fxmlparser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/classfactory.h"
#include "base/onetimeprocedure.h"
#include "containers/cmcontainer.h"
#include "containers/ffiletype.h"
#include "storage/fplugxmlparser.h"
#include "storage/fxmlattribute.h"
#include "storage/fxmlentities.h"
#include "support/memorystream.h"

using namespace Kestrovan;
using KestrovanTest::bytesOf;
using KestrovanTest::MemoryStream;

namespace {

// Records every callback as a line of text.
class RecordingParser : public FXmlParser {
public:
    explicit RecordingParser(const std::string& document, uint32 options = 0)
        : FXmlParser(nullptr), stream(new MemoryStream(bytesOf(document))) {
        setInput(stream);
        // The parser holds a reference of its own from setInput on, so the stream member stays
        // usable as long as the parser keeps that input.
        stream->dropReference();
        setOptions(options);
    }

    bool startElement(const char* name, CmContainer* attributes, int32 isEmpty, void*) override {
        std::string line = std::string("start ") + name;
        for (int32 i = 0; i < attributes->getCount(); ++i) {
            auto* attribute = static_cast<FXmlAttribute*>(attributes->at(i));
            line += std::string(" ") + attribute->name.chars8() + "=" + attribute->value.chars8();
        }
        if (isEmpty)
            line += " /";
        events.push_back(line);
        // The nested parse reads on from the same input and returns after the end tag of this
        // element, so the outer parse goes on behind it.
        if (readsContent && !isEmpty)
            return parse(nullptr);
        if (skipsName == name)
            return skipElement();
        return acceptStart;
    }
    bool endElement(const char* name, void*) override {
        events.push_back(std::string("end ") + name);
        return true;
    }
    void characterData(const char* text, int32 length, void*) override {
        events.push_back("text " + std::string(text, static_cast<size_t>(length)));
    }
    void comment(const char* text, void*, int32 isLast) override {
        events.push_back(std::string(isLast ? "comment " : "piece ") + text);
    }

    std::string errorText() const {
        std::u16string text(getErrorText());
        return std::string(text.begin(), text.end());
    }
    // The value of the only attribute of the first tag.
    std::string firstValue() const {
        // Takes what follows the first equals sign and removes the slash mark that startElement
        // adds to an empty element: from "start a v=AB /" it returns AB. Without events or
        // attributes the result is empty.
        std::string start = events.empty() ? "" : events[0];
        size_t equals = start.find('=');
        if (equals == std::string::npos)
            return "";
        std::string value = start.substr(equals + 1);
        return value.size() >= 2 && value.compare(value.size() - 2, 2, " /") == 0
                   ? value.substr(0, value.size() - 2)
                   : value;
    }

    MemoryStream* stream;
    std::vector<std::string> events;
    bool readsContent = false;
    bool acceptStart = true;
    std::string skipsName;
};

using Events = std::vector<std::string>;

TEST(FXmlParser, TextRunHoldsChildMarkupUpToTheInnermostEndTag) {
    RecordingParser parser("<a>x<b>y</b>z</a>");
    EXPECT_TRUE(parser.parse(nullptr));
    // The text starts the content, so the b element is not parsed but stays in the text. An empty
    // text closes the run before the end tag is reported.
    EXPECT_EQ((Events{"start a", "text x<b>y</b>z", "text ", "end a"}), parser.events);
}

TEST(FXmlParser, EmptyElementsGetNoEndAndBlanksAreNoText) {
    // Blanks alone start no text run, so here the b element is parsed as markup. The slash stands
    // in for its end callback.
    RecordingParser parser("<a>  <b/></a>");
    EXPECT_TRUE(parser.parse(nullptr));
    EXPECT_EQ((Events{"start a", "start b /", "end a"}), parser.events);
}

TEST(FXmlParser, AttributesArriveInOrderAndTheirObjectsAreReused) {
    RecordingParser parser("<a x=\"1\" y = '2'\r\n z=\"3\"><b x=\"4\"/></a>");
    EXPECT_TRUE(parser.parse(nullptr));
    EXPECT_EQ((Events{"start a x=1 y=2 z=3", "start b x=4 /", "end a"}), parser.events);
    EXPECT_EQ(1, parser.getLineCount()) << "a line end inside a tag counts";
}

TEST(FXmlParser, EndTagClosesByTheOpenNamePrefixAndOtherNamesAreMalformed) {
    // Only the length of the open name is compared, so abc closes ab, and the callback gets the
    // open name.
    RecordingParser prefix("<ab></abc>");
    EXPECT_TRUE(prefix.parse(nullptr));
    EXPECT_EQ((Events{"start ab", "end ab"}), prefix.events);

    RecordingParser other("<a></b>");
    EXPECT_FALSE(other.parse(nullptr));
    EXPECT_EQ(FXmlParser::kMalformed, other.getErrorCode());
    EXPECT_EQ("Xml data malformed!", other.errorText());

    RecordingParser none("</a>");
    EXPECT_FALSE(none.parse(nullptr));
    EXPECT_EQ(FXmlParser::kMalformed, none.getErrorCode());
}

TEST(FXmlParser, InputCutShortEndsWithoutReadingPastIt) {
    // An element left open at the end is no error, nor is a tag cut within its name. A comment,
    // CDATA section or DOCTYPE without its end is reported as an unexpected end of file, and a tag
    // cut in its attributes as malformed.
    struct Case {
        const char* document;
        bool result;
        int32 error;
    } cases[] = {
        {"<a>", true, 0},
        {"<a>hello", true, 0},  // the unfinished first piece is not delivered
        {"<a><!-- note", false, FXmlParser::kUnexpectedEndOfFile},
        {"<a><![CDATA[x]]", false, FXmlParser::kUnexpectedEndOfFile},
        {"<!DOCTYPE a [ <!ENTITY x \"y\"> ", false, FXmlParser::kUnexpectedEndOfFile},
        {"<a x=\"1", false, FXmlParser::kMalformed},
        {"<a x", false, FXmlParser::kMalformed},
        {"<a", true, 0},
        {"</a", true, 0},
        {"<", true, 0},
        {"<!", false, FXmlParser::kMalformed},
    };
    for (const Case& c : cases) {
        RecordingParser parser(c.document);
        EXPECT_EQ(c.result, parser.parse(nullptr)) << c.document;
        EXPECT_EQ(c.error, parser.getErrorCode()) << c.document;
    }
    RecordingParser parser("<a>hello");
    parser.parse(nullptr);
    EXPECT_EQ((Events{"start a"}), parser.events);
}

TEST(FXmlParser, TextCutAtTheTokenSizeContinuesUntilMarkup) {
    // The text is 5003 characters long. The first piece takes 4096, the second the remaining 907
    // with the stray opening bracket, and an empty text ends the run.
    std::string text(5000, 'x');
    text += "< y";  // no markup: part of the text of the continued run
    RecordingParser parser("<a>" + text + "</a>");
    EXPECT_TRUE(parser.parse(nullptr));
    ASSERT_EQ(5u, parser.events.size());
    EXPECT_EQ(5u + 4096, parser.events[1].size());
    EXPECT_EQ("text " + text.substr(4096), parser.events[2]);
    EXPECT_EQ("text ", parser.events[3]);
    EXPECT_EQ("end a", parser.events[4]);

    RecordingParser unfinished("<a>" + text);
    // Once a piece has been delivered, the missing markup is an error; the short text in the test
    // above just ended the input.
    EXPECT_FALSE(unfinished.parse(nullptr));
    EXPECT_EQ(FXmlParser::kUnexpectedEndOfFile, unfinished.getErrorCode());
}

TEST(FXmlParser, AttributeReferencesDecodeToOneByte) {
    // Numbers keep their low byte only: 0x263A becomes 0x3A, a colon. The code of a named entity
    // depends on the option. What cannot be decoded, including a reference to zero, stays as
    // written, and a lone ampersand does not hide the reference after it.
    struct Case {
        const char* value;
        uint32 options;
        std::string decoded;
    } cases[] = {
        {"&Agrave;", FXmlParser::kIsoEntities, "\xC0"},
        {"&Agrave;", 0, "\xCB"},
        {"&#x263A;", 0, ":"},
        {"&#65;&#x42;", 0, "AB"},
        {"&lt;&amp;&nl;&dollar;", 0, "<&\n$"},
        {"&#0;", 0, "&#0;"},
        {"&nosuch;", 0, "&nosuch;"},
        {"a&b", 0, "a&b"},
        {"&&amp;", 0, "&&"},
        {"&#x;", 0, "&#x;"},
    };
    for (const Case& c : cases) {
        RecordingParser parser(std::string("<a v=\"") + c.value + "\"/>", c.options);
        EXPECT_TRUE(parser.parse(nullptr)) << c.value;
        EXPECT_EQ(c.decoded, parser.firstValue()) << c.value;
    }
}

TEST(FXmlParser, NamesAndValuesHaveLimits) {
    struct Case {
        size_t nameLength;
        size_t valueLength;
        bool passes;
    } cases[] = {{47, 1, true},
                 {48, 1, false},
                 // Values up to the bound (far above a token's size) pass.
                 {1, 2048, true},
                 {1, FXmlParser::kMaxValueLength, true},
                 {1, FXmlParser::kMaxValueLength + 1, false}};
    for (const Case& c : cases) {
        RecordingParser parser("<a " + std::string(c.nameLength, 'n') + "=\"" +
                               std::string(c.valueLength, 'v') + "\"/>");
        EXPECT_EQ(c.passes, parser.parse(nullptr)) << c.nameLength << " " << c.valueLength;
        if (!c.passes) {
            EXPECT_EQ("Xml data malformed!", parser.errorText());
        }
    }
}

TEST(FXmlParser, TagsAndTokensBeyondTheTokenSizeAreMalformed) {
    RecordingParser longName("<" + std::string(5000, 'n') + ">");
    EXPECT_FALSE(longName.parse(nullptr));
    EXPECT_EQ(FXmlParser::kMalformed, longName.getErrorCode());

    RecordingParser longAttributeName("<a " + std::string(5000, 'n') + "=\"v\"/>");
    EXPECT_FALSE(longAttributeName.parse(nullptr));
}

TEST(FXmlParser, LongValuesArriveWholeWithTheirReferencesDecoded) {
    // 450 escaped ampersands and a run of hexadecimal references, each far
    // longer than a token once written; and a hostile run of '&' before one
    // ';', decoded in one pass.
    std::string ampersands;
    for (int i = 0; i < 450; ++i) ampersands += "&amp;";
    std::string high;
    for (int i = 0; i < 700; ++i) high += "&#xff;";
    std::string hostile = std::string(200000, '&') + ";";
    const struct {
        std::string written;
        std::string read;
    } cases[] = {
        {ampersands, std::string(450, '&')},
        {high, std::string(700, '\xff')},
        {hostile, hostile},
        {"&#" + std::string(3000, '0') + "65;", "A"},
    };
    for (const auto& c : cases) {
        RecordingParser parser("<a v=\"" + c.written + "\"/>");
        ASSERT_TRUE(parser.parse(nullptr)) << c.written.substr(0, 20);
        EXPECT_EQ(c.read, parser.firstValue()) << c.written.substr(0, 20);
    }
}

TEST(FXmlParser, NestingIsBounded) {
    auto nested = [](int32 depth) {
        std::string document;
        for (int32 i = 0; i < depth; ++i) document += "<e>";
        for (int32 i = 0; i < depth; ++i) document += "</e>";
        return document;
    };
    RecordingParser deepest(nested(FXmlParser::kMaxDepth));
    EXPECT_TRUE(deepest.parse(nullptr));
    RecordingParser tooDeep(nested(FXmlParser::kMaxDepth + 1));
    EXPECT_FALSE(tooDeep.parse(nullptr));
    EXPECT_EQ(FXmlParser::kMalformed, tooDeep.getErrorCode());
    EXPECT_EQ(static_cast<size_t>(FXmlParser::kMaxDepth), tooDeep.events.size());
}

TEST(FXmlParser, DeclarationSetsUtf8OnlyWhenSpelledLowerCase) {
    // The upper-case spelling is no error, it only leaves the code page at 0; the lower-case one
    // selects 65001, which is UTF-8. A line break inside the declaration makes it malformed.
    RecordingParser upper("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>");
    EXPECT_TRUE(upper.parse(nullptr));
    EXPECT_EQ(0, upper.getCodePage());

    RecordingParser lower("<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>");
    EXPECT_TRUE(lower.parse(nullptr));
    EXPECT_EQ(65001, lower.getCodePage());
    EXPECT_EQ((Events{"start a /"}), lower.events) << "no callback for the declaration";

    RecordingParser split("<?xml version=\"1.0\"\n encoding=\"utf-8\"?><a/>");
    EXPECT_FALSE(split.parse(nullptr));
    EXPECT_EQ(FXmlParser::kMalformed, split.getErrorCode());
}

TEST(FXmlParser, ByteOrderMarkBeforeTheRootIsText) {
    RecordingParser parser("\xEF\xBB\xBF<a/>");
    EXPECT_TRUE(parser.parse(nullptr));
    // The mark's three bytes start a text run, which ends here at the root tag instead of taking
    // it in.
    EXPECT_EQ((Events{"text \xEF\xBB\xBF", "text ", "start a /"}), parser.events);
}

TEST(FXmlParser, KeepingWhitespaceMakesBlanksPartOfTokens) {
    RecordingParser text("<a>  x </a>", FXmlParser::kKeepWhitespace);
    EXPECT_TRUE(text.parse(nullptr));
    // The blanks on both sides of x are delivered; the first blank in the expected line comes from
    // the recorder.
    EXPECT_EQ((Events{"start a", "text   x ", "text ", "end a"}), text.events);

    RecordingParser attribute("<a x=\"1\"/>", FXmlParser::kKeepWhitespace);
    EXPECT_FALSE(attribute.parse(nullptr)) << "the blank becomes part of the attribute name";
}

TEST(FXmlParser, BackslashKeepsAQuoteInAValueOnlyWithItsOption) {
    // The option lets the escaped quote pass without ending the value, and the backslash remains
    // in it. Without the option the value ends at that quote and the rest of the tag does not
    // parse.
    RecordingParser escaped("<a v=\"x\\\"y\"/>", FXmlParser::kBackslashQuotes);
    EXPECT_TRUE(escaped.parse(nullptr));
    EXPECT_EQ("x\\\"y", escaped.firstValue());

    RecordingParser plain("<a v=\"x\\\"y\"/>");
    EXPECT_FALSE(plain.parse(nullptr));
}

TEST(FXmlParser, CommentsAreSkippedOrDeliveredWithTheirNesting) {
    // The inner opener needs a closer of its own, so the comment ends at the second one. Read as
    // one comment, the text loses the inner marks, the single hyphens and the line end.
    const char* document = "<a><!-- one <!-- two --> three -\n- --></a>";
    RecordingParser skipped(document);
    EXPECT_TRUE(skipped.parse(nullptr));
    EXPECT_EQ((Events{"start a", "end a"}), skipped.events);
    EXPECT_EQ(1, skipped.getLineCount());

    RecordingParser read(document, FXmlParser::kReadComments);
    EXPECT_TRUE(read.parse(nullptr));
    EXPECT_EQ((Events{"start a", "comment  one  two  three  ", "end a"}), read.events);

    RecordingParser pieces(document,
                           FXmlParser::kReadComments | FXmlParser::kCommentOpenerEndsPiece);
    // With the option the opener ends a piece instead of nesting, so what follows the first closer
    // is ordinary text.
    EXPECT_TRUE(pieces.parse(nullptr));
    EXPECT_EQ((Events{"start a", "comment  one ", "comment  two ", "text three -\n- -->", "text ",
                      "end a"}),
              pieces.events)
        << "the first --> ends the comment";
}

TEST(FXmlParser, LongCommentsArriveInPieces) {
    RecordingParser parser("<!--" + std::string(5000, 'c') + "--><a/>", FXmlParser::kReadComments);
    EXPECT_TRUE(parser.parse(nullptr));
    ASSERT_EQ(3u, parser.events.size());
    // The comment is longer than a block: the first block comes with isLast zero, the remainder as
    // the last piece.
    EXPECT_EQ("piece " + std::string(FXmlParser::kCommentBlockSize, 'c'), parser.events[0]);
    EXPECT_EQ("comment " + std::string(5000 - FXmlParser::kCommentBlockSize, 'c'),
              parser.events[1]);
}

TEST(FXmlParser, CDataAndDoctypeArePassedOverCountingLines) {
    // The quoted closing bracket does not end the declaration, nor do three square brackets
    // followed by a blank end the CDATA section. Three line ends lie in front of the root and one
    // inside the section, which makes 4; the line text counts from one and says 5.
    RecordingParser parser(
        "<!DOCTYPE a [\n<!ENTITY x \"a>b\">\n]>\n<a><![CDATA[ <b> ]]] \n]]></a>");
    EXPECT_TRUE(parser.parse(nullptr));
    EXPECT_EQ((Events{"start a", "end a"}), parser.events);
    EXPECT_EQ(4, parser.getLineCount());
    String line;
    parser.getLineText(line);
    EXPECT_EQ(std::u16string(u"Line 5"), std::u16string(line.chars16()));
}

TEST(FXmlParser, HandlersReadContentAndSkipElements) {
    RecordingParser nested("<a><b>x</b></a><c/>");
    nested.readsContent = true;
    EXPECT_TRUE(nested.parse(nullptr));
    EXPECT_EQ((Events{"start a", "start b", "text x", "text ", "end b", "end a", "start c /"}),
              nested.events);

    RecordingParser skipped("<a><s>t<b/></s><c/></a>");
    skipped.skipsName = "s";
    EXPECT_TRUE(skipped.parse(nullptr));
    EXPECT_EQ((Events{"start a", "start s", "start c /", "end a"}), skipped.events)
        << "a skipped element's text and end go nowhere; start handlers see the skipping";
}

TEST(FXmlParser, RefusedStartTagFailsTheParse) {
    RecordingParser parser("<a><b/></a>");
    // A false from startElement ends the parse at once, and the name of the refused element can
    // still be read afterwards.
    parser.acceptStart = false;
    EXPECT_FALSE(parser.parse(nullptr));
    EXPECT_EQ("Unexpected tag or invalid attributes!", parser.errorText());
    EXPECT_STREQ("a", parser.getCurrentElementName());
}

TEST(FXmlParser, StopAfterRootLeavesTheRestForSyncedReading) {
    RecordingParser parser("<a>x</a><b/>tail", FXmlParser::kStopAfterRoot);
    EXPECT_TRUE(parser.parse(nullptr));
    EXPECT_EQ((Events{"start a", "text x", "text ", "end a"}), parser.events);
    parser.syncInputPosition();
    // The root element takes 8 bytes. Synchronising puts the stream right behind it, no matter how
    // far the parser has read ahead.
    EXPECT_EQ(8, parser.stream->tell());
}

TEST(FXmlParser, FoldTextJoinsLinesAndDecodesShortReferences) {
    // Both orders of carriage return and line feed count as one line end, and the blanks after it
    // go. kJoinLines puts one blank in its place. A reference stays as it is without a semicolon,
    // with a blank inside, or with a name that is too long.
    struct Case {
        uint32 flags;
        const char* text;
        const char* folded;
    } cases[] = {
        {0, "  a\r\n\t b\n\rc", "a\nb\nc"},
        {FXmlFoldContext::kJoinLines, "a\n  b", "a b"},
        {FXmlFoldContext::kDecodeReferences, "&lt;x&gt; &amp", "<x> &amp"},
        {FXmlFoldContext::kDecodeReferences, "&a b; &verylongname;", "&a b; &verylongname;"},
        {0, "&lt;", "&lt;"},
    };
    for (const Case& c : cases) {
        char output[64] = {};
        FXmlFoldContext context{c.flags, output};
        int32 length = static_cast<int32>(std::strlen(c.text));
        int32 written = FXmlParser::foldText(context, c.text, length);
        EXPECT_EQ(std::string(c.folded), std::string(output, static_cast<size_t>(written)))
            << c.text;
    }
}

TEST(FXmlEntities, TableHoldsItsRowsInOrder) {
    EXPECT_STREQ("quot", kXmlEntities[0].name);
    EXPECT_STREQ("cr", kXmlEntities[33].name);
    EXPECT_STREQ("nbsp", kXmlEntities[34].name);
    EXPECT_STREQ("yuml", kXmlEntities[kXmlEntityCount - 1].name);
    EXPECT_EQ(0xDB, findXmlEntityCode("curren", 6, false));
    EXPECT_EQ(0xBD, findXmlEntityCode("half", 4, true));
    // half has a code with the flag set and 0xFF without it; shy gives -1 instead, so the two
    // answers must be told apart.
    EXPECT_EQ(0xFF, findXmlEntityCode("half", 4, false)) << "the platform lacks it";
    EXPECT_EQ(0x8E, findXmlEntityCode("eacute", 6, false));
    EXPECT_EQ(-1, findXmlEntityCode("shy", 3, false));
}

// Checks made in the child would not reach this process, so the outcome travels as the exit code:
// 0 when the count has grown and xml is found.
TEST(FXmlParser, RegistersTheXmlFileTypeAtStartUp) {
    // In a child process: the registration stays for the run.
    EXPECT_EXIT(
        {
            int32 before = FFileType::countRegisteredTypes();
            OneTimeProcedure::initializeAll(0);
            // Other formats register their types at the same level.
            bool ok = FFileType::countRegisteredTypes() > before &&
                      FFileType::findByExtension(u"xml") != nullptr;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// FPlugXmlParser

class RecordingPlugHandler : public IXmlParserHandler {
public:
    int32 startElement(IXmlParser2* parser, const char* name, int32 count, const char** names,
                       const char** values, int32 isEmpty, void*) override {
        std::string line = std::string("start ") + name;
        for (int32 i = 0; i < count; ++i) line += std::string(" ") + names[i] + "=" + values[i];
        events.push_back(line + (isEmpty ? " /" : ""));
        if (abortReason)
            parser->abort(abortReason);
        return 1;
    }
    int32 endElement(IXmlParser2*, const char* name, void*) override {
        events.push_back(std::string("end ") + name);
        return 1;
    }
    int32 characterData(IXmlParser2*, const char* text, int32 length, void*) override {
        // Empty texts are left out, so the expected lists here lack the empty text that follows a
        // run in the tests above.
        if (length)
            events.push_back("text " + std::string(text, static_cast<size_t>(length)));
        return 1;
    }

    std::vector<std::string> events;
    int32 abortReason = 0;
};

class FPlugXmlParserTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The factory's reference goes once queryInterface has added one for the interface
        // pointer. A failed assert ends SetUp and skips the test body, but TearDown still runs,
        // hence its null check.
        FObject* object = ClassFactory::instance()->createByCID(IXmlParser2::iid.bytes());
        ASSERT_NE(nullptr, object);
        parser = queryInterface<IXmlParser2>(object);
        object->dropReference();
        ASSERT_NE(nullptr, parser);
    }
    void TearDown() override {
        if (parser)
            parser->dropReference();
    }
    // Initialises the parser over the document.
    int32 init(const std::string& document) {
        auto* stream = new MemoryStream(bytesOf(document));
        // The stream is released right after, so the parser lives on the reference that init
        // takes.
        int32 result = parser->init(static_cast<FObject*>(stream), &handler);
        stream->dropReference();
        return result;
    }

    IXmlParser2* parser = nullptr;
    RecordingPlugHandler handler;
};

TEST_F(FPlugXmlParserTest, ForwardsTagsAndTextToTheHandler) {
    ASSERT_EQ(0, init("<a x=\"1\" y=\"2\">t<b/></a>"));
    EXPECT_EQ(0, parser->parse(nullptr));
    EXPECT_EQ((Events{"start a x=1 y=2", "text t<b/>", "end a"}), handler.events);
}

TEST_F(FPlugXmlParserTest, InitOnceAndOnlyWithAStream) {
    // Before init, parse and abort answer 5. A missing stream gives 2 but the handler is stored,
    // which already counts as initialised: the second init is refused with 1, and parse finds no
    // input.
    EXPECT_EQ(5, parser->parse(nullptr));
    EXPECT_EQ(5, parser->abort(1));
    EXPECT_EQ(2, parser->init(nullptr, &handler)) << "the handler is kept";
    EXPECT_EQ(1, init("<a/>"));
    EXPECT_EQ(0, parser->parse(nullptr)) << "an empty input parses";
}

TEST_F(FPlugXmlParserTest, RefusesTagsWithMoreThanFiftyAttributes) {
    auto tag = [](int32 count) {
        std::string document = "<a";
        for (int32 i = 0; i < count; ++i) document += " n" + std::to_string(i) + "=\"v\"";
        return document + "/>";
    };
    // Two root elements follow each other: the one with 50 attributes reaches the handler, the one
    // with 51 fails the parse before its callback.
    ASSERT_EQ(0, init(tag(50) + tag(51)));
    EXPECT_EQ(1, parser->parse(nullptr));
    EXPECT_EQ(1u, handler.events.size());
}

TEST_F(FPlugXmlParserTest, HandlerAbortsTheRunningParse) {
    ASSERT_EQ(0, init("<a><b/></a>"));
    handler.abortReason = 1;
    EXPECT_EQ(1, parser->parse(nullptr));
    EXPECT_EQ((Events{"start a"}), handler.events);
}

TEST_F(FPlugXmlParserTest, InterfacesAndOptions) {
    void* unknown = nullptr;
    EXPECT_EQ(kResultOk, parser->getInterface(FUnknown::iid, &unknown));
    EXPECT_EQ(static_cast<void*>(parser), unknown);
    parser->dropReference();
    EXPECT_EQ(kNoInterface, parser->getInterface(FObject::iid, &unknown));
    EXPECT_EQ(nullptr, unknown);

    ASSERT_EQ(0, init("<a> x </a><b/>"));
    parser->setKeepWhitespace(1);
    parser->setStopAfterRoot();
    EXPECT_EQ(0, parser->parse(nullptr));
    EXPECT_EQ((Events{"start a", "text  x ", "end a"}), handler.events);
    const char* name = nullptr;
    EXPECT_EQ(0, parser->getCurrentElement(&name));
    // The root is closed, so no element is current and the name is an empty string, not null.
    EXPECT_STREQ("", name);
}

}  // namespace
