/*
 * Tests the view node that other description nodes build on: its common attributes, its binary
 * form, its search for the enclosing template and its size expressions. A size made of plain
 * numbers is stored while the attributes are read; other texts wait in sizeExpression until the
 * whole description is prepared, because they may refer to definitions, scheme metrics or other
 * views. The expression tests therefore build a complete XML description and look at the resulting
 * node. Several tests change process-wide state, such as guiFlags or the condition evaluator, and
 * put it back before they end. The last test sends a document with many node kinds through both
 * the XML and the record form.
 */
#include "gui/descriptions/fviewnode.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "containers/fmemorystream.h"
#include "gui/descriptions/fcompiledskin.h"
#include "gui/descriptions/fframenodes.h"
#include "gui/descriptions/nodesupport.h"
#include "gui/descriptions/uiconditions.h"
#include "nodesupport.h"
#include "support/fixedtranslator.h"
#include "support/fuzzseedfile.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Width and height are extents, not right and bottom edges, so a rect attribute of 1,2,11,22
// appears in the tables as 1, 2, 10, 20.
struct SizeOf {
    int32 x, y, width, height;
};

void expectSize(const FViewNode& node, SizeOf wanted, const std::string& label) {
    EXPECT_EQ(node.size.x, wanted.x) << label;
    EXPECT_EQ(node.size.y, wanted.y) << label;
    EXPECT_EQ(node.size.width, wanted.width) << label;
    EXPECT_EQ(node.size.height, wanted.height) << label;
}

// --- the common attributes ------------------------------------------------------

TEST(FViewNodeAttributes, SizeRectAttachAndFocusAsRead) {
    struct Case {
        Attributes attributes;
        SizeOf size;
        const char* expression;
        uint32 attach;
        int32 focus;
    };
    // A size wins over rect when its four parts read as numbers. Text after the last number is
    // ignored, so "20+5" gives 20, but "350+10" in the third place makes the whole size an
    // expression and leaves the numbers at 0. A usable rect then replaces that expression and
    // clears it. The attach bits are left 0x100, top 0x200, right 0x400 and bottom 0x800, so
    // "bottom left right" gives 0xD00; "all" counts only as the entire text, which is why
    // "all|left" gives 0x100. Matching is case-sensitive.
    const Case cases[] = {
        {{{"size", "0,0,350,20"}, {"rect", "1,2,3,4"}}, {0, 0, 350, 20}, "", 0, 0},
        {{{"size", "0, 0, 84, 10"}}, {0, 0, 84, 10}, "", 0, 0},
        {{{"size", "0,0,*,20"}}, {0, 0, INT_MAX, 20}, "", 0, 0},
        {{{"size", "0,0,350,20+5"}}, {0, 0, 350, 20}, "", 0, 0},
        {{{"size", "-5,0,10,10"}}, {-5, 0, 10, 10}, "", 0, 0},
        {{{"size", "0,0,350+10,20"}}, {0, 0, 0, 0}, "0,0,350+10,20", 0, 0},
        {{{"size", "0,0,128,scheme.buttonheight"}},
         {0, 0, 0, 0},
         "0,0,128,scheme.buttonheight",
         0,
         0},
        {{{"size", "0,0,128,scheme.buttonheight"}, {"rect", "1,2,11,22"}},
         {1, 2, 10, 20},
         "",
         0,
         0},
        {{{"rect", "10,20,110,70"}}, {10, 20, 100, 50}, "", 0, 0},
        {{{"rect", "10,20"}}, {0, 0, 0, 0}, "", 0, 0},
        {{{"attach", "all"}}, {0, 0, 0, 0}, "", 0xF00, 0},
        {{{"attach", "all|left"}}, {0, 0, 0, 0}, "", 0x100, 0},
        {{{"attach", "bottom left right"}}, {0, 0, 0, 0}, "", 0xD00, 0},
        {{{"attach", "Left"}}, {0, 0, 0, 0}, "", 0, 0},
        {{{"focus", "none"}}, {0, 0, 0, 0}, "", 0, 1},
        {{{"focus", "yes"}}, {0, 0, 0, 0}, "", 0, 0},
    };
    for (const Case& c : cases) {
        // The label takes the first attribute, so each row needs at least one.
        std::string label = c.attributes.front().first + "=" + c.attributes.front().second;
        auto node = readNode<FViewNode>(c.attributes);
        expectSize(*node, c.size, label);
        EXPECT_EQ(text8(node->sizeExpression), c.expression) << label;
        EXPECT_EQ(node->attach, c.attach) << label;
        EXPECT_EQ(node->focus, c.focus) << label;
    }
}

TEST(FViewNodeAttributes, WrittenBackInOrderAlsoWhenEmpty) {
    auto node = readNode<FViewNode>({{"name", "ok"},
                                     {"size", "1,2,30,40"},
                                     {"attach", "right|left"},
                                     {"title", "Go"},
                                     {"tip", "Tip"},
                                     {"command", "File|Open"},
                                     {"cursor", "hand"},
                                     {"focus", "no"}});
    // The output order is fixed and does not follow the input: "right|left" comes back as
    // "left|right", and data appears although it was never given.
    EXPECT_EQ(writtenAttributes(*node), (Attributes{{"name", "ok"},
                                                    {"data", ""},
                                                    {"size", "1,2,30,40"},
                                                    {"attach", "left|right"},
                                                    {"title", "Go"},
                                                    {"tip", "Tip"},
                                                    {"command", "File|Open"},
                                                    {"cursor", "hand"},
                                                    {"focus", "no"}}));
    // An untouched node still writes eight names with empty values. Only focus is left out, since
    // it is written just when it was switched off.
    FViewNode empty;
    EXPECT_EQ(writtenAttributes(empty), (Attributes{{"name", ""},
                                                    {"data", ""},
                                                    {"size", ""},
                                                    {"attach", ""},
                                                    {"title", ""},
                                                    {"tip", ""},
                                                    {"command", ""},
                                                    {"cursor", ""}}));
    // With all four edge bits set the writer uses the single word "all" instead of listing the
    // edges, which the reader accepts as a complete text.
    empty.attach = 0xF00;
    EXPECT_EQ(writtenValue(empty, "attach"), "all");
    // A pending expression is never written; neither is "rect".
    auto pending = readNode<FViewNode>({{"size", "0,0,a.width,5"}});
    EXPECT_EQ(writtenValue(*pending, "size"), "");
}

TEST(FViewNodeAttributes, TitlesAreWidenedAndTranslatedWhileTheFlagIsSet) {
    // The translator has to exist before the node is read, because translation happens during
    // reading and the node keeps the translated text.
    FixedTranslator translator(u"Upload", u"Hochladen");
    auto translated = readNode<FViewNode>({{"title", "Upload"}, {"tip", "Upload"}});
    EXPECT_TRUE(translated->title.isWideText());
    EXPECT_EQ(text8(translated->title), "Hochladen");
    EXPECT_EQ(text8(translated->tip), "Hochladen");
    // guiFlags is global, so the old value is saved and restored around the one reading that must
    // leave the title untranslated.
    uint32 saved = guiFlags;
    guiFlags &= ~kTranslateTitles;
    auto kept = readNode<FViewNode>({{"title", "Upload"}});
    guiFlags = saved;
    EXPECT_EQ(text8(kept->title), "Upload");
}

// Short titles are widened on the stack, long ones through a copy: either
// way the text is the one the string's own widening gives, in 16 bits.
TEST(FViewNodeAttributes, TitlesOfEveryLengthWidenAsTheStringDoes) {
    uint32 saved = guiFlags;
    // With translation off, only the widening can change the text, so the result can be compared
    // with that of String::widen.
    guiFlags &= ~kTranslateTitles;
    for (size_t length : {size_t(1), size_t(12), size_t(255), size_t(256), size_t(700)}) {
        std::string text;
        // Each third byte, starting with the first, is 0x8E, which lies above ASCII. Copying bytes
        // straight into 16-bit units could therefore differ from a real conversion, and the text
        // of length 1 consists of this byte alone.
        for (size_t i = 0; i < length; i++) text += char(i % 3 == 0 ? 0x8E : 'a' + i % 26);
        // The expected text is computed by the string class and not spelled out, so the test does
        // not depend on which characters the platform's code page assigns to 0x8E.
        String expected(text.c_str());
        ASSERT_TRUE(expected.widen(0));
        String got = readTitleText(text.c_str());
        EXPECT_TRUE(got.isWideText()) << length;
        EXPECT_EQ(got.length(), expected.length()) << length;
        EXPECT_EQ(got.compareFrom(0, expected), 0) << length;
        // Into a field that held an 8-bit text: as assigning the result.
        String field("an older 8-bit title");
        assignTitleText(field, text.c_str());
        EXPECT_TRUE(field.isWideText()) << length;
        EXPECT_EQ(field.compareFrom(0, expected), 0) << length;
    }
    guiFlags = saved;
    EXPECT_TRUE(readTitleText("").isEmpty());
    // An empty text leaves the field as a new string is (16-bit, which the
    // binary form keeps), whatever it held.
    for (const char* held : {"8-bit", ""}) {
        String field(held);
        assignTitleText(field, nullptr);
        EXPECT_TRUE(field.isEmpty()) << held;
        EXPECT_TRUE(field.isWideText()) << held;
    }
}

TEST(FViewNodeBinary, RoundTripKeepsTheFieldsButNotFocusOrExpression) {
    auto node = readNode<FViewNode>({{"name", "n"},
                                     {"data", "d"},
                                     {"size", "0,0,a.width,5"},
                                     {"attach", "top"},
                                     {"title", "T"},
                                     {"tip", "t"},
                                     {"command", "c"},
                                     {"cursor", "u"},
                                     {"focus", "no"}});
    // The size attribute above is an expression, so reading left the numbers at 0. Setting them by
    // hand gives the binary form something to carry, including a negative coordinate, while the
    // expression is still pending on the source node.
    node->size = {1, -2, 3, 4};
    auto copy = binaryCopy(*node);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(text8(copy->name), "n");
    EXPECT_EQ(text8(copy->data), "d");
    expectSize(*copy, {1, -2, 3, 4}, "copy");
    EXPECT_EQ(copy->attach, 0x200u);
    EXPECT_EQ(text8(copy->title), "T");
    EXPECT_EQ(text8(copy->tip), "t");
    EXPECT_EQ(text8(copy->command), "c");
    EXPECT_EQ(text8(copy->cursor), "u");
    EXPECT_EQ(copy->focus, 0);
    // Only the four numbers travel in the binary form. A node written while its expression is
    // still pending loses the expression, so sizes have to be resolved before writing.
    EXPECT_TRUE(copy->sizeExpression.isEmpty());

    // The cursor is stored before the command; a cut form fails.
    MemoryStreamer streamer;
    ASSERT_TRUE(node->write(streamer));
    std::vector<uint8> bytes = streamer.bytes();
    std::string stored(bytes.begin(), bytes.end());
    // Each text is searched together with its terminating zero so that a single letter is not
    // found inside other data. The explicit length of 2 is needed because a string built from a
    // plain char pointer would stop before that zero.
    EXPECT_LT(stored.find(std::string("u\0", 2)), stored.find(std::string("c\0", 2)));
    bytes.resize(bytes.size() - 1);
    MemoryStreamer cut(bytes);
    FViewNode back;
    EXPECT_FALSE(back.read(cut));
}

// The search begins at the node itself, so a template answers with itself. From a view it climbs
// through the frame node in between, and it ends with null when there is no template above.
TEST(FViewNodeTree, TemplateNodeIsTheNearestTemplateAbove) {
    FTemplateNode outer;
    auto* frame = new FFrameColNode;
    auto* view = new FViewNode;
    outer.addChild(frame);
    frame->addChild(view);
    EXPECT_EQ(view->getTemplateNode(), &outer);
    EXPECT_EQ(outer.getTemplateNode(), &outer);
    FViewNode alone;
    EXPECT_EQ(alone.getTemplateNode(), nullptr);
}

// --- size expressions -------------------------------------------------------------

// The size of the view "target" once a description holding it is prepared:
// a template with views to refer to, two definitions, a variant.
SizeOf preparedTarget(const std::string& expression, std::string* pending = nullptr) {
    // With this layout later has right 10+30 = 40 and bottom 20+40 = 60, so chained becomes 40,
    // 65, 10, 10 with gap 5. The target comes first in the template, so a reference to chained
    // makes that view resolve on demand, which in turn needs later inside the column. The view
    // inside the variant can be found only when the condition "on" holds.
    std::string xml =
        "<skin><definitions><define name=\"gap\" value=\"5\"/>"
        "<define name=\"minusOne\" value=\"-1\"/></definitions>"
        "<template name=\"t\" size=\"0,0,400,300\">"
        "<view name=\"target\" size=\"" +
        expression +
        "\"/>"
        "<col><view name=\"later\" size=\"10,20,30,40\"/></col>"
        "<view name=\"chained\" size=\"later.right,later.bottom+def.gap,10,10\"/>"
        "<variant condition=\"on\"><view name=\"inside\" size=\"1,2,3,4\"/></variant>"
        "</template></skin>";
    auto description = preparedDescription(xml);
    // A description that fails to prepare gives a size that no table row expects, so it appears as
    // a mismatch instead of a null access.
    if (!description)
        return {-1, -1, -1, -1};
    auto* target =
        static_cast<FViewNode*>(description->findTemplate("t")->findChild("target", 45, true));
    if (pending)
        *pending = text8(target->sizeExpression);
    return {target->size.x, target->size.y, target->size.width, target->size.height};
}

// Conditions are answered through UIConditions::currentEvaluator; this one accepts exactly the
// text "on" and refuses everything else.
struct OnlyOn : IConditionEvaluator {
    bool evaluateCondition(const String& condition) override { return text8(condition) == "on"; }
};

// Operators have no precedence: 2+3*4 is (2+3)*4 = 20. A division by zero is skipped, so 7/0 stays
// 7, and other divisions truncate toward zero, so 0-7/2 gives -3. A part that begins with a sign
// is read as a plain number up to the first character that does not fit: -7/2 gives -7 and
// -scheme.margin gives 0. Empty parts are passed over and the later ones move up, so "10,,20,5"
// sets x, y and width and leaves the height at 0. Parts after the fourth are ignored.
TEST(FViewNodeSizeExpressions, CaseTable) {
    MainScheme scheme;  // "margin" 8, "buttonheight" 28
    struct Case {
        const char* expression;
        SizeOf size;
    };
    // Names that cannot be found count as 0 and do not make the expression fail, so
    // scheme.nosuch+1 is 1. The node's own edges are also 0, because its size is not stored until
    // the parts have been evaluated. Arithmetic is done modulo 2^32: 99999999999 minus 23 times
    // 4294967296 leaves 1215752191, and the smallest int32 divided by -1 stays the smallest int32
    // instead of trapping.
    const Case cases[] = {
        // plain parts and sums, strictly from left to right
        {"1,2,3+4,5", {1, 2, 7, 5}},
        {"0,0,2+3*4,1", {0, 0, 20, 1}},
        {"0,0,10--5,1", {0, 0, 5, 1}},
        {"0,0,+7,1", {0, 0, 7, 1}},
        {"0,0,7/0,1", {0, 0, 7, 1}},
        {"0,0,-7/2,1", {0, 0, -7, 1}},
        {"0,0,0-7/2,1", {0, 0, -3, 1}},
        {"10,,20,5", {10, 20, 5, 0}},
        {" 3 , 4 ,  5 + 1 ", {3, 4, 6, 0}},
        {"1,2,3,4,5+a", {1, 2, 3, 4}},
        {"0,0,x5 + 1,1", {0, 0, 1, 1}},
        // scheme metrics, definitions
        {"0,0,128,scheme.buttonheight", {0, 0, 128, 28}},
        {"0,0,20-scheme.margin,1", {0, 0, 12, 1}},
        {"0,0,-scheme.margin,1", {0, 0, 0, 1}},
        {"0,0,scheme.nosuch+1,1", {0, 0, 1, 1}},
        {"0,0,def.gap*2,def.nosuch", {0, 0, 10, 0}},
        // the node's own edges and other views' edges
        {"0,0,width,20", {0, 0, 0, 20}},
        {"0,0,unknown,20", {0, 0, 0, 20}},
        {"later.left,later.bottom+5,later.width,later.height", {10, 65, 30, 40}},
        {"chained.left,chained.top,1,1", {40, 65, 1, 1}},
        {"nosuch.left+1,target.right,1,1", {1, 0, 1, 1}},
        {"inside.left,0,1,1", {0, 0, 1, 1}},
        // 32-bit arithmetic wraps
        {"0,0,2147483647+1,1", {0, 0, INT_MIN, 1}},
        {"0,0,0-2147483647-1/def.minusOne,1", {0, 0, INT_MIN, 1}},
        {"0,0,99999999999,1", {0, 0, 1215752191, 1}},
    };
    for (const Case& c : cases) {
        std::string pending;
        SizeOf size = preparedTarget(c.expression, &pending);
        EXPECT_EQ(size.x, c.size.x) << c.expression;
        EXPECT_EQ(size.y, c.size.y) << c.expression;
        EXPECT_EQ(size.width, c.size.width) << c.expression;
        EXPECT_EQ(size.height, c.size.height) << c.expression;
        // Every row must use up its expression, also those with unknown names; a text left here
        // would mean that the view was never resolved.
        EXPECT_EQ(pending, "") << c.expression;
    }
    OnlyOn on;
    // The evaluator must be set before the description is prepared, as the variant is judged
    // during that step. It is reset afterwards because it points to a local object.
    UIConditions::currentEvaluator = &on;
    SizeOf entered = preparedTarget("inside.left,inside.bottom,1,1");
    UIConditions::currentEvaluator = nullptr;
    EXPECT_EQ(entered.x, 1);
    // The variant's view is now visible and has y 2 and height 4, so its bottom is 6.
    EXPECT_EQ(entered.y, 6);
}

TEST(FViewNodeSizeExpressions, ReferencesDeeperThanTheLimitStopThere) {
    // v12 refers to v11 ... v1 to v0: resolved from v12, the chain is cut
    // at depth 10 (v2 keeps its expression for the moment, seen as 0).
    std::string views;
    // The views are emitted from v12 down to v1 with v0 after them, so v12 is resolved first and
    // pulls in the whole chain before the others have had their turn.
    for (int i = 12; i >= 1; i--)
        views += "<view name=\"v" + std::to_string(i) + "\" size=\"0,0,v" + std::to_string(i - 1) +
                 ".width+1,1\"/>";
    auto description = preparedDescription("<template name=\"t\">" + views +
                                           "<view name=\"v0\" size=\"0,0,7,1\"/>"
                                           "<view name=\"a\" size=\"0,0,b.width+1,1\"/>"
                                           "<view name=\"b\" size=\"0,0,a.width+1,1\"/>"
                                           "</template>");
    ASSERT_NE(description, nullptr);
    FTagNode* owner = description->findTemplate("t");
    auto widthOf = [&](const char* name) {
        return static_cast<FViewNode*>(owner->findChild(name, 45, false))->size.width;
    };
    // From the cut on, v3 is 0+1 = 1 and each view above it adds 1, which makes v12 equal to 10.
    // Without the limit it would be 7+12 = 19.
    EXPECT_EQ(widthOf("v12"), 10);
    EXPECT_EQ(widthOf("v3"), 1);
    // v2 kept its expression, so it is resolved again in its own turn: v1 becomes 7+1 = 8 and v2
    // becomes 9. v3 had already used up its expression and keeps the 1 it got from the shortened
    // chain.
    EXPECT_EQ(widthOf("v2"), 9);
    EXPECT_EQ(widthOf("v1"), 8);
    // Two views that refer to each other end after the limit, each resolved
    // by the evaluations above it (b last at depth 1, a at depth 0).
    auto* a = static_cast<FViewNode*>(owner->findChild("a", 45, false));
    auto* b = static_cast<FViewNode*>(owner->findChild("b", 45, false));
    EXPECT_TRUE(a->sizeExpression.isEmpty());
    EXPECT_TRUE(b->sizeExpression.isEmpty());
    // Even depths evaluate a and odd depths evaluate b. At depth 10 a is seen as 0, so b at depth
    // 9 is 1, a at depth 8 is 2, and so on up to b = 9 at depth 1 and a = 10 at depth 0.
    EXPECT_EQ(b->size.width, 9);
    EXPECT_EQ(a->size.width, 10);

    Rect rect;
    // Depth 10 is the last one accepted. An empty text fails at any depth, and a successful call
    // returns edges: 1,2,3,4 becomes left 1, top 2, right 4, bottom 6.
    EXPECT_FALSE(FViewNode::evaluateSizeExpression(a, "1,2,3,4", rect, 11));
    EXPECT_FALSE(FViewNode::evaluateSizeExpression(a, "", rect, 0));
    EXPECT_TRUE(FViewNode::evaluateSizeExpression(a, "1,2,3,4", rect, 10));
    EXPECT_EQ(rect, Rect(1, 2, 4, 6));
    FViewNode deep;
    deep.sizeExpression.assignText8("1,1,1,1");
    // A refusal for depth leaves the expression in place, so the node can still be resolved by a
    // later call that starts nearer the top.
    EXPECT_FALSE(deep.resolveSize(11));
    EXPECT_EQ(text8(deep.sizeExpression), "1,1,1,1");
}

}  // namespace

namespace {

// A description with every family of this file's nodes: written as XML and
// read again it writes the same text; its template's node records read back
// into the same records. Both forms are kept as reader seeds.
TEST(DescriptionNodeFamilies, WrittenFormsReadBackAsWritten) {
    MainScheme scheme;
    const std::string xml =
        "<skin><definitions><define name=\"gap\" value=\"5\"/></definitions>"
        "<scheme><size name=\"margin\" value=\"6\"/><color name=\"accent\" value=\"#A0B0C0\"/>"
        "<font name=\"label\" face=\"DejaVu Sans\" size=\"11\" style=\"bold\"/></scheme>"
        "<template name=\"t\" size=\"0,0,400,300\" style=\"dialogstyle|sizable\" buttons=\"ok\""
        " sizelimit=\"1,2,3,4\" background=\"back\" help=\"h\">"
        "<col margin=\"4\" spacing=\"2\" attach=\"all\" style=\"equalsize\" title=\"Column\">"
        "<view name=\"a\" size=\"def.gap,scheme.margin*2,b.right-a.left,scheme.buttonheight\""
        " attach=\"left|right\" title=\"A\" tip=\"tip\" command=\"File|Open\" cursor=\"hand\""
        " focus=\"no\"><property name=\"rows\" value=\"3\"/></view>"
        "<row><view name=\"b\" size=\"10,20,30,40\"/></row></col>"
        "<font name=\"smalldata\" color=\"#D0784A\" mode=\"opaque\">"
        "<for variable=\"i\" range=\"1,3\" offset=\"0,20\" step=\"1\" condition=\"c\">"
        "<view name=\"v$i\" size=\"0,0,-5,0-2147483647-1/-1\"/></for></font>"
        "<variant condition=\"on\"><set condition=\"x|y\"/></variant>"
        "<mutable variable=\"a\" setting=\"1\" impose=\"w\" condition=\"c\" child=\"t2\"/>"
        "<controller name=\"sub\"/></template></skin>";
    auto first = preparedDescription(xml);
    ASSERT_NE(first, nullptr);
    std::string written = xmlOf(*first);
    // The written text has no skin element around it, so one is added before reading. The
    // comparison is with the first written text and not with the source, because writing replaces
    // expressions by their resolved numbers.
    auto second = preparedDescription("<skin>" + written + "</skin>");
    ASSERT_NE(second, nullptr) << written;
    EXPECT_EQ(xmlOf(*second), written);
    // The four parts of view a are gap 5, margin 6*2 = 12, b.right 40 minus a.left, which is still
    // 0, and buttonheight 28. The margin of 6 comes from the scheme inside the description and
    // overrides the 8 of the main scheme.
    EXPECT_NE(written.find("size=\"5,12,40,28\""), std::string::npos) << written;

    auto recordsOf = [](FTagNode* node) {
        FMemoryStream stream;
        CompiledSkin::Context context;
        context.stream = &stream;
        EXPECT_TRUE(CompiledSkin::writeCompiledSkinNode(context, node));
        // The bytes are copied with their explicit size, since records may contain zeros and the
        // stream ends with this function.
        return std::string(reinterpret_cast<const char*>(stream.getData()),
                           static_cast<size_t>(stream.getSize()));
    };
    std::string records = recordsOf(first->findTemplate("t"));
    FMemoryStream stream;
    stream.writeRaw(records.data(), static_cast<int64>(records.size()));
    stream.rewind();
    CompiledSkin::Context context;
    context.stream = &stream;
    std::unique_ptr<FTagNode> back(CompiledSkin::readCompiledSkinNode(context));
    ASSERT_NE(back, nullptr);
    // Comparing whole records covers the stored fields without naming them. Fields that the
    // records leave out, such as focus, cannot show up here.
    EXPECT_EQ(recordsOf(back.get()), records);

    keepFuzzSeed("guidescription", "families.xml", xml.data(), xml.size());
    keepFuzzSeed("guidescription", "families.written.xml", written.data(), written.size());
    // This seed has one extra leading byte, so it is not the same input as the records read back
    // above.
    std::string record = "\x01" + records;
    keepFuzzSeed("guidescription", "families.record", record.data(), record.size());
}

}  // namespace
