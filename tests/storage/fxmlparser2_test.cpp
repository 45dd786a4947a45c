/*
 * Runs the expat-based parser over in-memory documents and compares the callbacks it forwards with
 * expected lists. A RecordingHandler turns each callback into a line of text, and can stop or
 * suspend the parser from inside a start tag. The fixture owns one handler, one parser and the
 * latest stream, and a test that reads a further document resets the parser first. Besides plain
 * forwarding, the tests cover where the stream stands after a document, error texts, resuming,
 * limits on entities and nesting, and the creation of the parser by interface id.
 */
#include "storage/fxmlparser2.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/classfactory.h"
#include "containers/cmstring.h"
#include "storage/xmlhandler.h"
#include "support/memorystream.h"

using namespace Kestrovan;
using KestrovanTest::bytesOf;
using KestrovanTest::MemoryStream;

namespace {

using Events = std::vector<std::string>;

// Records what expat reports; can stop or suspend the parser at a start tag.
class RecordingHandler : public XmlHandler {
public:
    void startElement(INewXmlParser* parser, const char* name, const char** attributes) override {
        std::string line = std::string("start ") + name;
        // Names and values alternate in one array that ends with a null name, hence the step of
        // two.
        for (const char** a = attributes; *a; a += 2) line += std::string(" ") + a[0] + "=" + a[1];
        events.push_back(line);
        if (stopAt == name)
            parser->stop();
        if (suspendAt == name)
            parser->suspend();
    }
    void endElement(INewXmlParser*, const char* name) override {
        events.push_back(std::string("end ") + name);
    }
    void characterData(INewXmlParser*, const char* text, int32 length) override {
        if (!ignoresText)
            events.push_back("text " + std::string(text, static_cast<size_t>(length)));
    }
    void comment(INewXmlParser*, const char* text) override {
        events.push_back(std::string("comment ") + text);
    }

    Events events;
    bool ignoresText = false;
    std::string stopAt;
    std::string suspendAt;
};

class FXmlParser2Test : public ::testing::Test {
protected:
    void TearDown() override {
        parser->dropReference();
        handler->dropReference();
        if (stream)
            stream->dropReference();
    }

    MemoryStream* streamOf(const std::string& document) {
        // Only the latest stream is kept, so a pointer from an earlier call is not to be used
        // after the next one.
        if (stream)
            stream->dropReference();
        stream = new MemoryStream(bytesOf(document));
        return stream;
    }
    // The error text, or "none" when the parser delivers none.
    std::string errorText() {
        auto* result = new CmString;
        std::string text = parser->getErrorText(result) ? result->chars8() : "none";
        result->dropReference();
        return text;
    }

    RecordingHandler* handler = new RecordingHandler;
    FXmlParser2* parser = new FXmlParser2(handler, nullptr);
    MemoryStream* stream = nullptr;
};

TEST_F(FXmlParser2Test, ForwardsElementsTextAndComments) {
    EXPECT_TRUE(parser->parse(streamOf("<a x=\"1\"><!--c-->t&amp;<b/></a>")));
    // expat delivers the decoded ampersand apart from the text before it.
    EXPECT_EQ((Events{"start a x=1", "comment c", "text t", "text &", "start b", "end b", "end a"}),
              handler->events);
    EXPECT_EQ("none", errorText());
}

TEST_F(FXmlParser2Test, ReadsDocumentsLongerThanOneBlock) {
    std::string document = "<a>";
    for (int32 i = 0; i < 8000; ++i) document += "<b v=\"" + std::to_string(i) + "\"/>";
    document += "</a>";
    ASSERT_GT(document.size(), 2u * FXmlParser2::kBlockSize);
    EXPECT_TRUE(parser->parse(streamOf(document)));
    // Two events for each of the 8000 b elements and two for a make 16002. The start of element i
    // is at index 1 + 2i, so the last one is at 15999.
    EXPECT_EQ(16002u, handler->events.size());
    EXPECT_EQ("start b v=7999", handler->events[15999]);
}

TEST_F(FXmlParser2Test, StreamStandsAtTheNextDocumentAfterTheFirst) {
    const std::string first = "<a>x</a>\n<!-- after -->\n";
    MemoryStream* input = streamOf("ab" + first + "<b/>");
    input->seek(2, FStreamer::kSeekSet);  // the parse need not begin at 0
    EXPECT_TRUE(parser->parse(input));
    EXPECT_EQ(static_cast<int64>(2 + first.size()), input->tell());
    EXPECT_EQ("Xml Error: junk after document element \r\n Line: 3", errorText())
        << "the junk is reported although the parse succeeded";

    // The reset clears the finished state; the stream is left alone, so the next parse goes on
    // from where it stands.
    parser->reset(nullptr);
    handler->events.clear();
    EXPECT_TRUE(parser->parse(input));
    EXPECT_EQ((Events{"start b", "end b"}), handler->events);
}

TEST_F(FXmlParser2Test, EmptyAndUnfinishedDocumentsFail) {
    EXPECT_FALSE(parser->parse(streamOf("")));
    EXPECT_EQ("Xml Error: no element found \r\n Line: 1", errorText());

    parser->reset(nullptr);
    EXPECT_FALSE(parser->parse(streamOf("<a>\n<b>")));
    EXPECT_EQ(XML_ERROR_NO_ELEMENTS, parser->getErrorCode());
}

TEST_F(FXmlParser2Test, StopEndsTheParseWithTheLineBeforeTheElement) {
    handler->stopAt = "b";
    EXPECT_FALSE(parser->parse(streamOf("<a>\n\n<b></b>\n<c/></a>")));
    // Each line end arrives as a text of its own. The b tag was already reported when the stop
    // takes effect, but its end is not.
    EXPECT_EQ((Events{"start a", "text \n", "text \n", "start b"}), handler->events);
    EXPECT_EQ(XML_ERROR_ABORTED, parser->getErrorCode());
    // The b tag stands on the third line; the line given is the one before it.
    EXPECT_EQ(2, parser->getCurrentLine());
}

TEST_F(FXmlParser2Test, SuspendAndResumeDeliverTheRest) {
    handler->suspendAt = "b";
    MemoryStream* input = streamOf("<a><b></b><c/></a>");
    // A suspended parse counts as success, so the events have to show that it is incomplete.
    EXPECT_TRUE(parser->parse(input));
    EXPECT_EQ((Events{"start a", "start b"}), handler->events);
    EXPECT_FALSE(parser->setEncoding("UTF-8")) << "not while suspended";

    handler->suspendAt.clear();
    EXPECT_TRUE(parser->resume(input));
    EXPECT_EQ((Events{"start a", "start b", "end b", "start c", "end c", "end a"}),
              handler->events);
    EXPECT_FALSE(parser->resume(input)) << "not suspended";
}

TEST_F(FXmlParser2Test, ResumeAfterTheLastBlockFinishesTheDocument) {
    handler->suspendAt = "b";
    MemoryStream* input = streamOf("<a><b></b></a>");
    EXPECT_TRUE(parser->parse(input));
    EXPECT_EQ(2u, handler->events.size());
    // The whole stream is in expat already; the next read ends it.
    EXPECT_TRUE(parser->resume(input));
    EXPECT_EQ("end a", handler->events.back());
}

TEST_F(FXmlParser2Test, EntityExpansionIsBoundedAndExternalEntitiesAreNotRead) {
    // Each later entity consists of ten references to the one before, so l9 would expand to lol
    // repeated 10 to the ninth times, three billion characters.
    std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY l0 \"lol\">";
    for (int32 i = 1; i < 10; ++i)
        laughs += "<!ENTITY l" + std::to_string(i) + " \"" + [&] {
            std::string refs;
            for (int32 k = 0; k < 10; ++k) refs += "&l" + std::to_string(i - 1) + ";";
            return refs;
        }() + "\">";
    laughs += "]><l>&l9;</l>";
    // The text is not recorded, since the expansion up to the limit would fill the event list.
    handler->ignoresText = true;
    EXPECT_FALSE(parser->parse(streamOf(laughs)));
    EXPECT_EQ(XML_ERROR_AMPLIFICATION_LIMIT_BREACH, parser->getErrorCode());
    EXPECT_NE("none", errorText()) << "the refusal has a text";

    parser->reset(nullptr);
    handler->events.clear();
    handler->ignoresText = false;
    EXPECT_TRUE(parser->parse(
        streamOf("<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><a>&e;</a>")));
    // The reference to the external entity produces no text and no error.
    EXPECT_EQ((Events{"start a", "end a"}), handler->events);
}

TEST_F(FXmlParser2Test, NestingIsBounded) {
    std::string deep;
    // One tag more than allowed: the last is refused before the handler sees it, so the events
    // stay at kMaxDepth.
    for (int32 i = 0; i <= FXmlParser2::kMaxDepth; ++i) deep += "<e>";
    EXPECT_FALSE(parser->parse(streamOf(deep)));
    EXPECT_EQ(static_cast<size_t>(FXmlParser2::kMaxDepth), handler->events.size());
    EXPECT_EQ(0u, errorText().find("Xml Error: elements nested too deeply"));
}

TEST_F(FXmlParser2Test, HandlerChangesTakeEffectAtTheNextCallback) {
    auto* other = new RecordingHandler;
    parser->setHandler(other);
    EXPECT_TRUE(parser->parse(streamOf("<a/>")));
    EXPECT_TRUE(handler->events.empty());
    EXPECT_EQ((Events{"start a", "end a"}), other->events);
    parser->setHandler(nullptr);
    other->dropReference();
}

TEST(FXmlParser2, CreatedByItsInterfaceIdWithoutHandler) {
    FObject* object = ClassFactory::instance()->createByCID(INewXmlParser::iid.bytes());
    ASSERT_NE(nullptr, object);
    auto* parser = queryInterface<INewXmlParser>(object);
    // queryInterface has given the interface pointer a reference of its own, so the one from the
    // factory can go.
    object->dropReference();
    ASSERT_NE(nullptr, parser);
    auto* stream = new MemoryStream(bytesOf("<a>t</a>"));
    EXPECT_TRUE(parser->parse(stream));
    EXPECT_TRUE(parser->setEncoding("UTF-8")) << "finished, not running";
    stream->dropReference();
    parser->dropReference();
}

TEST(XmlHandler, AnswersItsInterfaceAndClonesItsElements) {
    auto* handler = new XmlHandler;
    handler->getElements().add(new CmString("x"));
    XmlHandler* copy = handler->clone();
    EXPECT_EQ(1, copy->getElements().getCount());
    // The clone copies the elements themselves, not only the pointers to them.
    EXPECT_NE(handler->getElements().at(0), copy->getElements().at(0));
    INewXmlHandler* face = queryInterface<INewXmlHandler>(static_cast<FObject*>(copy));
    EXPECT_EQ(static_cast<INewXmlHandler*>(copy), face);
    face->dropReference();
    copy->dropReference();
    handler->dropReference();
}

}  // namespace
