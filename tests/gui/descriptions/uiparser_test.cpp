/*
 * Feeds XML text to the parser and compares the tree it builds with an expected outline, then
 * sends trees back through the XML writer and the binary node records to see that nothing is lost.
 * parse gathers the result, the error and the description of one run, and outline turns a tree
 * into a string that tests can compare. Two real template files go through the whole round trip,
 * while short literals cover section rules, variants, comments and failures. Some tests change
 * globals, namely the main scheme, guiFlags and xmlWriteLevel, and put them back before any
 * assertion that could leave the test early.
 */
#include "gui/descriptions/uiparser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "gui/descriptions/fcompiledskin.h"
#include "gui/descriptions/fscriptnodes.h"
#include "gui/descriptions/nodesupport.h"
#include "gui/descriptions/uiconditions.h"
#include "gui/descriptions/uidescription.h"
#include "gui/views/uscheme.h"
#include "support/fuzzseedfile.h"
#include "support/nativepaths.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// The fixtures beside the sources, found from this file's own path. That
// path may be relative to the build folder (a compiler cache rewrites it),
// which is the folder above the one of this program.
std::string fixture(const std::string& relative) {
    std::filesystem::path here(__FILE__);
    if (here.is_relative()) {
        std::error_code error;
        // If the link cannot be read, the error is swallowed and program stays empty, so the
        // relative path is then taken from the current folder.
        std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
        here = program.parent_path().parent_path() / here;
    }
    // Four steps up from tests/gui/descriptions/uiparser_test.cpp: the first removes the file
    // name, the next three descriptions, gui and tests. Moving this file to another depth means
    // changing the count.
    std::filesystem::path root = here.parent_path().parent_path().parent_path().parent_path();
    // A missing file is not reported here but gives an empty string, which is why the round trip
    // test first checks that the text is not empty. Binary mode keeps the line ends as they are in
    // the file.
    std::ifstream in(root / relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Parsed {
    std::unique_ptr<UIDescription> description;
    bool ok = false;
    int32 errorCode = 0;
    std::string errorText;
};

Parsed parse(const std::string& xml, uint32 mask = UIParser::kAllSections,
             IConditionEvaluator* context = nullptr) {
    // The parser gets a bare pointer and a length, so xml must stay alive and unchanged until
    // parsing is over.
    UIParser parser(xml.data(), static_cast<int32>(xml.size()));
    // The mask has to be set before parse, as it decides which sections are taken into the tree.
    parser.setSectionMask(mask);
    Parsed result;
    result.ok = parser.parse(context);
    result.errorCode = parser.getErrorCode();
    String error;
    parser.getErrorText(error);
    result.errorText = text8(error);
    // Ownership moves out of the parser before it goes out of scope. This happens after a failed
    // parse too, so check ok before relying on the tree.
    result.description.reset(parser.takeDescription(false));
    return result;
}

// The tree as text: each node's element, name and data, children in
// brackets, in document order.
void outline(FTagNode* node, std::string& out) {
    out += FTagNode::getElementName(node->getTagId());
    out += "(" + text8(node->name) + "," + text8(node->data) + ")";
    if (const String* text = node->getText())
        out += "'" + text8(*text) + "'";
    // A leaf gets no brackets at all, so an empty section reads resources(,) and not
    // resources(,)[].
    if (node->getChildCount() == 0)
        return;
    out += "[";
    for (int32 i = 0; i < node->getChildCount(); i++) outline(node->getChild(i), out);
    out += "]";
}

std::string outlineOf(UIDescription& description) {
    std::string out;
    outline(description.getRoot(), out);
    return out;
}

// Counts the node itself along with all its descendants, so starting at a template includes the
// template.
int32 countTag(FTagNode* node, int32 tagId) {
    int32 count = node->getTagId() == tagId ? 1 : 0;
    for (int32 i = 0; i < node->getChildCount(); i++) count += countTag(node->getChild(i), tagId);
    return count;
}

// --- Reading ------------------------------------------------------------------

struct FixtureCase {
    const char* file;
    const char* templateName;
};

class DescriptionFixtures : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(DescriptionFixtures, ReadWriteAndReadAgainGiveTheSameTree) {
    std::string xml = fixture(GetParam().file);
    ASSERT_FALSE(xml.empty()) << GetParam().file;
    Parsed first = parse(xml);
    ASSERT_TRUE(first.ok) << first.errorText;
    ASSERT_NE(first.description->findTemplate(GetParam().templateName), nullptr);
    EXPECT_EQ(first.description->getTemplatesNode()->getChildCount(), 1);

    std::string written = xmlOf(*first.description);
    Parsed second = parse(written);
    ASSERT_TRUE(second.ok) << second.errorText << "\n" << written;
    EXPECT_EQ(outlineOf(*second.description), outlineOf(*first.description));
    // The outline leaves most attributes out; comparing the second writing with the first covers
    // whatever the writer puts out. It also shows that the text is stable after one trip.
    EXPECT_EQ(xmlOf(*second.description), written);

    // The node records give the same tree too.
    FMemoryStream records;
    CompiledSkin::Context context;
    // The same context serves writing and reading, so the stream must be rewound in between or the
    // reader would start at the end.
    context.stream = &records;
    FTagNode* main = first.description->findTemplate(GetParam().templateName);
    CompiledSkin::writeCompiledSkinNode(context, main);
    records.rewind();
    std::unique_ptr<FTagNode> back(CompiledSkin::readCompiledSkinNode(context));
    ASSERT_NE(back, nullptr);
    std::string before, after;
    outline(main, before);
    outline(back.get(), after);
    EXPECT_EQ(after, before);
    // The reader must stop exactly at the end of the data; bytes left over would mean that writer
    // and reader disagree about the layout.
    EXPECT_EQ(records.tell(), records.getSize());

    std::string seed = std::string(GetParam().templateName) + ".xml";
    KestrovanTest::keepFuzzSeed("guidescription", seed.c_str(), xml.data(), xml.size());
    seed = std::string(GetParam().templateName) + ".written.xml";
    KestrovanTest::keepFuzzSeed("guidescription", seed.c_str(), written.data(), written.size());
    // The record goes out with a 0x01 byte in front, which the two XML seeds do not have. The
    // length is passed explicitly because records contain zero bytes that would cut a plain C
    // string short.
    std::string record = "\x01" + std::string(reinterpret_cast<const char*>(records.getData()),
                                              static_cast<size_t>(records.getSize()));
    seed = std::string(GetParam().templateName) + ".record";
    KestrovanTest::keepFuzzSeed("guidescription", seed.c_str(), record.data(), record.size());
}

INSTANTIATE_TEST_SUITE_P(
    Templates, DescriptionFixtures,
    ::testing::Values(FixtureCase{"app/resources/pulsarbrickloadersetup.xml",
                                  "PulsarbrickLoaderSetup"},
                      FixtureCase{"frame/source/gui/app/resources/alertbox.xml", "AlertBox"}));

TEST(UIParserFixtures, TheUploaderTemplateHoldsItsElements) {
    Parsed parsed = parse(fixture("app/resources/pulsarbrickloadersetup.xml"));
    ASSERT_TRUE(parsed.ok);
    FTagNode* main = parsed.description->findTemplate("PulsarbrickLoaderSetup");
    ASSERT_NE(main, nullptr);
    // The numbers are the tag ids of the elements, which countTag compares directly; renumbering
    // the tags breaks these checks.
    EXPECT_EQ(countTag(main, 59), 7);  // texts
    EXPECT_EQ(countTag(main, 50), 3);  // buttons
    EXPECT_EQ(countTag(main, 49), 1);  // the alternative
    EXPECT_EQ(countTag(main, 55), 0);  // the commented radio group is not read
    EXPECT_EQ(countTag(main, 1), 0);
    EXPECT_NE(main->findView("firmwareUploadStatus", false), nullptr);
    EXPECT_NE(main->findView("pathSelector", false), nullptr);

    Parsed alert = parse(fixture("frame/source/gui/app/resources/alertbox.xml"));
    ASSERT_TRUE(alert.ok) << alert.errorText;
    FTagNode* box = alert.description->findTemplate("AlertBox");
    ASSERT_NE(box, nullptr);
    // Inside a template a variant is an ordinary child for the builder.
    EXPECT_EQ(countTag(box, 38), 6);
}

TEST(UIParserStates, SectionsAreFiledAndUnexpectedTagsFail) {
    // Repeated skin and templates wrappers collapse into the one tree, and a bitmap without a path
    // or a lone area is left out without failing the parse. A known element in the wrong section
    // does fail, whereas nosuchelement is passed over together with its content.
    const struct {
        const char* xml;
        bool ok;
        // Null in the failing rows, where it is never read.
        const char* outline;
    } cases[] = {
        {"<template name=\"t\"><view name=\"v\"/></template>", true,
         "skin(,)[templates(,)[template(t,)[view(v,)]]]"},
        {"<skin><templates><skin><template name=\"t\"/></skin></templates></skin>", true,
         "skin(,)[templates(,)[template(t,)]]"},
        {"<skin><header><info name=\"a\" value=\"1\"/><include file=\"x.xml\"/></header></skin>",
         true, "skin(,)[header(,)[info(a,)include(x.xml,)]]"},
        {"<resources><brush name=\"b\"><text/></brush><bitmap name=\"k\" "
         "path=\"k.png\"/></resources>",
         true, "skin(,)[resources(,)[bitmap(k,)]]"},
        {"<resources><collection name=\"c\"><bitmap name=\"k\" "
         "path=\"k.png\"/></collection></resources>",
         true, "skin(,)[resources(,)[collection(c,)[bitmap(k,)]]]"},
        {"<resources><bitmap name=\"nopath\"/><area name=\"lone\"/></resources>", true,
         "skin(,)[resources(,)]"},
        {"<scripts><script name=\"s\">a &lt; b</script></scripts>", true,
         "skin(,)[scripts(,)[script(s,)'a < b']]"},
        {"<definitions><define name=\"d\" data=\"#1F\"/></definitions>", true,
         "skin(,)[definitions(,)[define(d,#1F)]]"},
        {"<template name=\"t\"><row><text name=\"x\">ignored text</text></row></template>", true,
         "skin(,)[templates(,)[template(t,)[row(,)[text(x,)]]]]"},
        {"<resources><text/></resources>", false, nullptr},
        {"<template name=\"t\"><frame/></template>", false, nullptr},
        {"<unknown/>", false, nullptr},
        {"<comment/>", false, nullptr},
        {"<header><filmstrip name=\"f\" path=\"f.png\" framecount=\"2\"/></header>", false,
         nullptr},
        {"<nosuchelement><text/></nosuchelement><template name=\"t\"/>", true,
         "skin(,)[templates(,)[template(t,)]]"},
    };
    for (const auto& c : cases) {
        Parsed parsed = parse(c.xml);
        EXPECT_EQ(parsed.ok, c.ok) << c.xml;
        if (c.ok) {
            EXPECT_EQ(outlineOf(*parsed.description), c.outline) << c.xml;
        } else {
            EXPECT_EQ(parsed.errorCode, 5) << c.xml;
            EXPECT_EQ(parsed.errorText, "Unexpected Tag!") << c.xml;
        }
    }
}

TEST(UIParserStates, VariantsOutsideTemplatesAndTheSectionMask) {
    std::string xml =
        "<skin><header><info name=\"Skin-Name\" value=\"Blue\"/></header>"
        "<variant condition=\"off\"><template name=\"hidden\"/></variant>"
        "<variant condition=\"on\"><template name=\"shown\"/></variant>"
        "<resources><bitmap name=\"k\" path=\"k.png\"/></resources></skin>";
    // A default Condition holds on to be true and off to be false, which decides between the two
    // variants.
    Condition condition;
    Parsed decided = parse(xml, UIParser::kAllSections, &condition);
    ASSERT_TRUE(decided.ok);
    EXPECT_EQ(decided.description->findTemplate("hidden"), nullptr);
    EXPECT_NE(decided.description->findTemplate("shown"), nullptr);
    // Without an evaluator nothing is decided, so the contents of both variants are kept.
    Parsed all = parse(xml);
    EXPECT_NE(all.description->findTemplate("hidden"), nullptr);

    Parsed header = parse(xml, UIParser::kHeaderSection);
    ASSERT_TRUE(header.ok);
    String name;
    EXPECT_TRUE(header.description->getHeaderInfo("Skin-Name", name));
    // The section nodes exist even when the mask shuts them out; they are merely empty.
    EXPECT_EQ(header.description->getTemplatesNode()->getChildCount(), 0);
    EXPECT_EQ(header.description->getResourcesNode()->getChildCount(), 0);
}

TEST(UIParserStates, TheSchemeSectionIsAppliedAtItsEndTag) {
    UScheme main;
    UScheme* previous = UScheme::mainScheme;
    // The global points at a local object from here on. It is restored right after the parse,
    // ahead of the ASSERT, because a failing ASSERT returns at once and would leave a dangling
    // pointer for later tests.
    UScheme::mainScheme = &main;
    Parsed parsed = parse("<scheme><color name=\"c\"/><size name=\"s\"/></scheme>");
    UScheme::mainScheme = previous;
    ASSERT_TRUE(parsed.ok);
    EXPECT_TRUE(main.isSkinDefined());
    EXPECT_TRUE(parsed.description->hasSchemeEntries());
}

TEST(UIParserStates, CommentsBecomeNodesOnlyWhenKept) {
    std::string xml = "<resources><!-- one --><bitmap name=\"k\" path=\"k.png\"/></resources>";
    Parsed skipped = parse(xml);
    EXPECT_EQ(countTag(skipped.description->getRoot(), 1), 0);
    uint32 saved = guiFlags;
    guiFlags |= kKeepComments;
    // One comment sits in a section and one inside a template, which makes the two nodes counted
    // below.
    Parsed kept = parse(xml + "<template name=\"t\"><!-- inner --></template>");
    guiFlags = saved;
    ASSERT_TRUE(kept.ok);
    EXPECT_EQ(countTag(kept.description->getRoot(), 1), 2);
    FTagNode* comment = kept.description->findTemplate("t")->getChild(0);
    ASSERT_EQ(comment->getTagId(), 1);
    // The comment's text is stored as the node's name. Searching for the word leaves open whether
    // the blanks around it are kept.
    EXPECT_NE(text8(comment->name).find("inner"), std::string::npos);
    EXPECT_NE(xmlOf(*kept.description).find("<!-- inner -->"), std::string::npos);
}

TEST(UIParserStates, DeepNestingFailsThePartCleanly) {
    std::string xml = "<template name=\"t\">";
    // With 2000 open rows the parser has to give up with an error of its own instead of running
    // out of stack. The text itself is well formed, so only the depth can be the cause.
    for (int32 i = 0; i < 2000; i++) xml += "<row>";
    for (int32 i = 0; i < 2000; i++) xml += "</row>";
    xml += "</template>";
    Parsed parsed = parse(xml);
    EXPECT_FALSE(parsed.ok);
    EXPECT_NE(parsed.errorCode, 0);
}

// --- Writing ------------------------------------------------------------------

TEST(DescriptionWriter, LevelZeroWritesTheSectionsAndTemplatesAtTopLevel) {
    Parsed parsed = parse(
        "<skin><header><info name=\"Skin-Name\" value=\"Blue\"/></header>"
        "<resources><bitmap name=\"k\" path=\"a/k.png\"/></resources><templates>"
        "<template name=\"two\"/><template name=\"one\" data=\"\"/></templates></skin>");
    ASSERT_TRUE(parsed.ok);
    std::string xml = xmlOf(*parsed.description);
    EXPECT_EQ(xml.find("<skin"), std::string::npos);
    EXPECT_EQ(xml.find("<templates"), std::string::npos);
    // The size limit is written although the source had none, the empty data attribute is dropped,
    // and lines end in CR LF.
    EXPECT_NE(xml.find("<template name=\"one\" sizelimit=\"0,0,0,0\"/>\r\n"), std::string::npos)
        << xml;
    // The forward slash of the source comes out as a backslash.
    EXPECT_NE(xml.find("path=\"a\\k.png\""), std::string::npos) << xml;
    EXPECT_EQ(xml.find("data="), std::string::npos);
    EXPECT_LT(xml.find("<header>"), xml.find("<resources>"));
    Parsed back = parse(xml);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(outlineOf(*back.description), outlineOf(*parsed.description));

    // Level 1 adds the outer skin element, and level 2 also puts the templates into their own
    // section. The parser must give the same tree for either form.
    for (int32 level : {1, 2}) {
        xmlWriteLevel = level;
        std::string wrapped = xmlOf(*parsed.description);
        // Reset straight after writing, so that a failing ASSERT below cannot leave the global
        // changed for other tests.
        xmlWriteLevel = 0;
        // Searching backwards from position 0 can match only at the start, so this means that the
        // text begins with the tag.
        EXPECT_EQ(wrapped.rfind("<skin>", 0), 0u);
        EXPECT_EQ(wrapped.find("<templates>") != std::string::npos, level == 2);
        Parsed again = parse(wrapped);
        ASSERT_TRUE(again.ok);
        EXPECT_EQ(outlineOf(*again.description), outlineOf(*parsed.description));
    }
}

TEST(DescriptionWriter, ScriptTextIsEscapedAndReadsBack) {
    UIDescription description;
    auto* script = new FScriptNode;
    script->name.assignText8("s");
    // The text contains its own closing tag, so unescaped output would end the script element too
    // early.
    script->text.assignText8("if (a < b && c > d) </script>");
    description.getScriptsNode()->addChild(script);
    std::string xml = xmlOf(description);
    EXPECT_NE(xml.find("a &lt; b &amp;&amp; c &gt; d) &lt;/script&gt;"), std::string::npos) << xml;
    Parsed back = parse(xml);
    ASSERT_TRUE(back.ok) << back.errorText;
    FTagNode* read = back.description->findScript("s");
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->getText(), nullptr);
    // Line breaks at the end may come from the written layout, so they are trimmed before the
    // comparison.
    std::string text = text8(*read->getText());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    EXPECT_EQ(text, "if (a < b && c > d) </script>");
}

TEST(DescriptionWriter, GetXmlTextShowsOneElement) {
    Parsed parsed = parse("<header><info name=\"a\" value=\"&quot;x&quot;\"/></header>");
    String text;
    FTagNode::getXmlText(parsed.description->getHeaderNode()->getChild(0), text);
    // The quotes were decoded when reading and come out bare here, so this text cannot be parsed
    // again.
    EXPECT_EQ(text8(text), "<info name=\"a\" value=\"\"x\"\"/>");
}

// A stream that takes only so many bytes.
class FullStream : public FMemoryStream {
public:
    // In the initializer the outer room is the member and the inner one the parameter.
    explicit FullStream(int64 room) : room(room) {}
    int64 writeRaw(const void* buffer, int64 count) override {
        // With 100 bytes of room, a write of 60 is taken whole and leaves 40; a second write of 60
        // takes 40 and returns 40, and later ones return 0. The short count is the only sign of
        // trouble the writer gets.
        int64 taken = std::min(count, room);
        room -= taken;
        return taken > 0 ? FMemoryStream::writeRaw(buffer, taken) : 0;
    }
    // Bytes that may still be taken; it goes down with each write and stops at zero.
    int64 room;
};

TEST(DescriptionWriter, AStreamThatTakesNotAllIsAFailure) {
    Parsed parsed = parse(fixture("app/resources/pulsarbrickloadersetup.xml"));
    Held<FullStream> full(new FullStream(100));
    EXPECT_FALSE(parsed.description->writeXml(full.get()));
    Held<FullStream> roomy(new FullStream(1 << 20));
    EXPECT_TRUE(parsed.description->writeXml(roomy.get()));
}

// --- Node records -------------------------------------------------------------

FTagNode* readRecord(const std::string& bytes) {
    FMemoryStream stream;
    stream.writeRaw(bytes.data(), static_cast<int64>(bytes.size()));
    stream.rewind();
    CompiledSkin::Context context;
    context.stream = &stream;
    return CompiledSkin::readCompiledSkinNode(context);
}

TEST(DescriptionNodeRecords, ARecordHoldsTagIdNameDataAndChildren) {
    FTagNode node("n");
    node.data.assignText8("d");
    FMemoryStream stream;
    CompiledSkin::Context context;
    context.stream = &stream;
    CompiledSkin::writeCompiledSkinNode(context, &node);
    std::string bytes(reinterpret_cast<const char*>(stream.getData()),
                      static_cast<size_t>(stream.getSize()));
    // In order: marker, tag id, name length, name, data length, data, child count, 24 bytes here.
    // The lengths count the closing zero, so n takes 2 bytes, and the explicit size keeps that
    // zero in the expected string.
    EXPECT_EQ(bytes, be32(0x45444F4E) + be32(0) + be32(2) + std::string("n\0", 2) + be32(2) +
                         std::string("d\0", 2) + be32(0));

    // Builds a record with neither name nor data: both lengths are 0 and no string bytes follow.
    // Children are appended right behind their parent, so joining strings makes a tree.
    auto record = [](uint32 tag, uint32 children) {
        return be32(0x45444F4E) + be32(tag) + be32(0) + be32(0) + be32(children);
    };
    for (uint32 refused : {16u, 24u, 25u, 93u})
        EXPECT_EQ(readRecord(record(refused, 0)), nullptr) << refused;
    // The marker is off by one, and everything else matches an ordinary empty record.
    EXPECT_EQ(readRecord(be32(0x45444F4F) + be32(0) + be32(0) + be32(0) + be32(0)), nullptr);
    // Three children are announced but only two follow, so the whole record is refused instead of
    // giving a partial tree.
    EXPECT_EQ(readRecord(record(33, 3) + record(38, 0) + record(38, 0)), nullptr);
    std::unique_ptr<FTagNode> ok(readRecord(record(33, 2) + record(29, 0) + record(38, 0)));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->getTagId(), 33);
    EXPECT_EQ(ok->getChild(1)->getTagId(), 38);
}

}  // namespace
