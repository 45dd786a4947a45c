/*
 * Checks the XML writer and the escaping helpers by comparing the exact bytes they produce, tabs
 * and line ends included. The fixture tests share one memory stream and a writer with escaping on;
 * the others build their own writer or call the helpers directly. An element started with a last
 * argument of 0 stays open and indents what follows until its end call, while 1 closes it within
 * the same tag.
 */
#include "storage/fxmlwriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/classfactory.h"
#include "base/fbuffer.h"
#include "containers/cmarray.h"
#include "storage/fxmlattribute.h"
#include "storage/fxmlescape.h"
#include "storage/fxmlparser.h"
#include "support/memorystream.h"

using namespace Kestrovan;
using KestrovanTest::bytesOf;
using KestrovanTest::MemoryStream;

namespace {

class FXmlWriterTest : public ::testing::Test {
protected:
    // The writer goes first, while the test still holds its own reference to the stream.
    void TearDown() override {
        writer->dropReference();
        stream->dropReference();
    }

    std::string written() const {
        return std::string(stream->bytes().begin(), stream->bytes().end());
    }

    // Must stay declared before the writer, whose initializer uses it; members are initialized in
    // declaration order.
    MemoryStream* stream = new MemoryStream;
    FXmlWriter* writer = new FXmlWriter(stream, FXmlWriter::kEscapeValues);
};

// Takes the length from the buffer's used size, so the result doesn't depend on a terminating
// zero.
std::string escaped8(const char* text) {
    Buffer out;
    EXPECT_TRUE(appendEscapedText8(out, text));
    return std::string(reinterpret_cast<const char*>(out.getData()), out.getUsedSize());
}

TEST_F(FXmlWriterTest, WritesOneTagPerLineIndentedByDepth) {
    const char* names[] = {"a"};
    const char* values[] = {"1"};
    EXPECT_EQ(0, writer->startElement("root", 1, names, values, 0));
    EXPECT_EQ(0, writer->startElement("child", 0, nullptr, nullptr, 1));
    // The child closed itself and left the depth at 1, so this end tag matches root and returns to
    // column 0.
    EXPECT_EQ(0, writer->writeEndElement("root"));
    EXPECT_EQ("<root a=\"1\">\r\n\t<child/>\r\n</root>\r\n", written());
}

TEST_F(FXmlWriterTest, EndTagOfAnotherNameIsRefusedAndLeavesTheElementOpen) {
    writer->startElement("a", 0, nullptr, nullptr, 0);
    // A mismatched name answers 1, writes nothing and keeps the depth, so the right end call still
    // works afterwards.
    EXPECT_EQ(1, writer->writeEndElement("b"));
    EXPECT_EQ(1, writer->getDepth());
    EXPECT_EQ(0, writer->endElement("a"));
    EXPECT_EQ(1, writer->writeEndElement("a")) << "nothing open";
    EXPECT_EQ("<a>\r\n</a>\r\n", written());
}

TEST_F(FXmlWriterTest, TextAndCommentsAreLinesAtTheCurrentDepth) {
    writer->startElement("a", 0, nullptr, nullptr, 0);
    writer->startElement("b", 0, nullptr, nullptr, 0);
    // The text is split at newlines and empty pieces are dropped: four segments give just the two
    // lines a and b, each with two tabs.
    EXPECT_EQ(0, writer->writeText("a\n\nb\n"));
    EXPECT_TRUE(writer->writeComment("  note \t"));
    // A comment of blanks alone counts as success but writes nothing. The one before it is trimmed
    // to "note".
    EXPECT_TRUE(writer->writeComment("   "));
    writer->writeNewLine();
    EXPECT_EQ("<a>\r\n\t<b>\r\n\t\ta\r\n\t\tb\r\n\t\t<!-- note -->\r\n\r\n", written());
}

TEST_F(FXmlWriterTest, EmptyValuesAreLeftOutOnlyWithTheirOption) {
    CmArray attributes(0, 10);
    // The array owns the attributes added below, so the test doesn't release them itself.
    attributes.setOwnership(CmContainer::kOwns);
    attributes.add(new FXmlAttribute("e", ""));
    attributes.add(new FXmlAttribute("v", "a<b&$"));
    EXPECT_TRUE(writer->writeStartElement("x", &attributes, true));
    // Replaces the options instead of adding to them: escaping is now off, so y carries a<b&$ raw
    // while e disappears.
    writer->setOptions(FXmlWriter::kSkipEmptyValues);
    EXPECT_TRUE(writer->writeStartElement("y", &attributes, true));
    EXPECT_EQ("<x e=\"\" v=\"a&lt;b&amp;&dollar;\"/>\r\n<y v=\"a<b&$\"/>\r\n", written());
}

TEST_F(FXmlWriterTest, WideAttributesAreWrittenInThePlatformCodePage) {
    CmArray attributes(0, 10);
    attributes.setOwnership(CmContainer::kOwns);
    auto* attribute = new FXmlAttribute;
    attribute->name.assignText16(u"n");
    // Converted to a single byte before escaping, which is why the reference holds 8e and not the
    // e9 of U+00E9.
    attribute->value.assignText16(u"\u00e9");
    attributes.add(attribute);
    EXPECT_TRUE(writer->writeStartElement("x", &attributes, true));
    EXPECT_EQ("<x n=\"&#x8e;\"/>\r\n", written()) << "e acute is 0x8E in Mac OS Roman";
}

TEST_F(FXmlWriterTest, EscapedValuesReadBackUnchanged) {
    // Mixes characters that become entities or numeric references with an apostrophe, a tab and a
    // letter that pass through as they are.
    const std::string value = "<>&\"$^`\n\r\xE9\xFF'\tx";
    const char* names[] = {"v"};
    const char* values[] = {value.c_str()};
    writer->startElement("a", 1, names, values, 1);

    class Reader : public FXmlParser {
    public:
        using FXmlParser::FXmlParser;
        bool startElement(const char*, CmContainer* attributes, int32, void*) override {
            // Copies the text into a string so that it can be compared after parsing; at(0) relies
            // on the element having an attribute.
            read = static_cast<FXmlAttribute*>(attributes->at(0))->value.chars8();
            return true;
        }
        std::string read;
    };
    auto* input = new MemoryStream(stream->bytes());
    Reader reader(input);
    // Dropped before parsing, so the parser must hold a reference of its own.
    input->dropReference();
    EXPECT_TRUE(reader.parse(nullptr));
    EXPECT_EQ(value, reader.read);
}

TEST(FXmlWriter, WithoutStreamWritesNothingAndReportsFailure) {
    auto* writer = new FXmlWriter;
    EXPECT_EQ(1, writer->startElement("a", 0, nullptr, nullptr, 0));
    // Answers 0 just as after a successful write, so this result can't reveal that the stream is
    // absent.
    EXPECT_EQ(0, writer->writeText("x"));
    EXPECT_FALSE(writer->writeLine("x", 0));
    EXPECT_TRUE(writer->writeLine("", 0)) << "an empty line writes nothing";
    writer->dropReference();
}

TEST(FXmlWriter, ComponentTakesOnlyStreams) {
    FObject* object = ClassFactory::instance()->createByCID(IXmlWriter::iid.bytes());
    ASSERT_NE(nullptr, object);
    auto* writer = queryInterface<IXmlWriter>(object);
    // The interface pointer carries its own reference, dropped at the end of the test, so the
    // object's can go now.
    object->dropReference();
    ASSERT_NE(nullptr, writer);

    auto* notAStream = new FXmlAttribute;
    // The call answers 0 even for an object that is no stream; the refusal shows only when the
    // next startElement answers 1.
    EXPECT_EQ(0, writer->setStream(static_cast<FObject*>(notAStream)));
    EXPECT_EQ(1, writer->startElement("a", 0, nullptr, nullptr, 1));
    notAStream->dropReference();

    auto* stream = new MemoryStream;
    EXPECT_EQ(0, writer->setStream(static_cast<FObject*>(stream)));
    const char* names[] = {"v"};
    const char* values[] = {"<"};
    EXPECT_EQ(0, writer->startElement("a", 1, names, values, 1));
    EXPECT_EQ("<a v=\"&lt;\"/>\r\n", std::string(stream->bytes().begin(), stream->bytes().end()))
        << "the component escapes values";
    writer->dropReference();
    stream->dropReference();
}

TEST(FXmlWriter, CloneWritesOnAtTheSameDepth) {
    auto* stream = new MemoryStream;
    auto* writer = new FXmlWriter(stream, 0);
    writer->startElement("a", 0, nullptr, nullptr, 0);
    writer->startElement("b", 0, nullptr, nullptr, 0);
    // The copy takes over the open elements as well as the stream: after the original is released
    // it still closes b at one tab, then a at none.
    FXmlWriter* copy = writer->clone();
    writer->dropReference();
    EXPECT_EQ(0, copy->writeEndElement("b"));
    EXPECT_EQ(0, copy->writeEndElement("a"));
    copy->dropReference();
    EXPECT_EQ("<a>\r\n\t<b>\r\n\t</b>\r\n</a>\r\n",
              std::string(stream->bytes().begin(), stream->bytes().end()));
    stream->dropReference();
}

// High bytes become numeric references, except 0xFF, which becomes &nbsp;. Empty text succeeds
// with no output, whereas null fails.
TEST(FXmlEscape, EightBitTextEscapesTheMarkedCharactersAndHighBytes) {
    struct Case {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"a<b&$", "a&lt;b&amp;&dollar;"},
        {"\"", "&quot;"},
        {"x\ny\r", "x&nl;y&cr;"},
        {">^`", "&gt;&circ;&grave;"},
        {"\xE9", "&#xe9;"},
        {"\xFF", "&nbsp;"},
        {"'\t!", "'\t!"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.escaped, escaped8(c.text)) << c.text;
    Buffer out;
    EXPECT_FALSE(appendEscapedText8(out, nullptr));
}

TEST(FXmlEscape, WideTextBecomesEscapedUtf8) {
    Buffer out;
    // Existing content shows that the helper appends: the "=" must still lead the result.
    out.appendText8("=");
    // Unlike the 8-bit helper, this one leaves non-ASCII characters as plain UTF-8: U+00E9 comes
    // out as the bytes C3 A9, not as a reference.
    EXPECT_TRUE(appendEscapedText16(out, u"\u00e9<'x'&\">"));
    EXPECT_EQ("=\xC3\xA9&lt;'x'&amp;&quot;&gt;",
              std::string(reinterpret_cast<const char*>(out.getData()), out.getUsedSize()));
    uint32 before = out.getUsedSize();
    EXPECT_TRUE(appendEscapedText16(out, u""));
    EXPECT_EQ(before, out.getUsedSize());
    EXPECT_FALSE(appendEscapedText16(out, nullptr));
}

}  // namespace
