/*
 * Checks how the layout and container nodes of a GUI description turn attributes into fields and
 * back. Most cases follow one path: readNode builds a node from attribute pairs, the test looks at
 * its fields, and writtenValue or writtenAttributes shows what the node writes. Two other groups
 * go further: preparedDescription parses whole XML texts so that spacing expressions are evaluated
 * while a MainScheme exists, and binaryCopy sends a node through its stored form. The expected
 * values also record what gets lost on the way.
 */
#include "gui/descriptions/fcontainernodes.h"

#include <gtest/gtest.h>

#include "gui/graphics/ucolor.h"
#include "nodesupport.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// The written "style" of a node of the class read from a "style" text.
template <class Node>
std::pair<uint32, std::string> styleOf(const char* text) {
    // A null text leaves the attribute out, which is a different input from a text without a known
    // word. The align view is tried with both and ends at 3 each time.
    auto node = text ? readNode<Node>({{"style", text}}) : readNode<Node>({});
    // The cast lets signed and unsigned styles share one result type; the frame decoration's -4 is
    // compared as uint32(-4).
    return {static_cast<uint32>(node->style), writtenValue(*node, "style")};
}

TEST(FContainerNodeAttributes, StyleWordsAsReadAndWrittenBack) {
    using Result = std::pair<uint32, std::string>;
    EXPECT_EQ(styleOf<FAlignViewNode>(nullptr), Result(3, "hcenter|vcenter"));
    EXPECT_EQ(styleOf<FAlignViewNode>("nothing"), Result(3, "hcenter|vcenter"));
    EXPECT_EQ(styleOf<FAlignViewNode>("right"), Result(4, "right"));
    // Words come back in the node's own order, not in that of the text, and a space separates them
    // on reading as well as a bar does.
    EXPECT_EQ(styleOf<FAlternateViewNode>("limitLast resizeToChild"),
              Result(9, "resizeToChild|limitLast"));
    EXPECT_EQ(styleOf<FExpandViewNode>("title|exchange"), Result(3, "exchange|title"));
    EXPECT_EQ(styleOf<FExtensibleViewNode>("right"), Result(0x40, "right"));
    // Not every word survives: "bottom" is missing from the text written for 0x415, while the
    // other three return.
    EXPECT_EQ(styleOf<FExtensibleViewNode>("bottom|resize|separator|no-defsize"),
              Result(0x415, "separator|resize|no-defsize"));
    EXPECT_EQ(styleOf<FRowColumnNode>("vertical equalsize"), Result(0x102, "vertical|equalsize"));
    EXPECT_EQ(styleOf<FRackViewNode>("horizontal"), Result(1, "horizontal"));
    EXPECT_EQ(styleOf<FFrameDecorNode>("groupframe"), Result(3, "groupframe"));
    EXPECT_EQ(styleOf<FFrameDecorNode>("invisible"), Result(uint32(-4), "invisible"));
    // Without a style the value is 0, which has a word of its own here; the multi pane's 0 below
    // is written as an empty text.
    EXPECT_EQ(styleOf<FFrameDecorNode>(nullptr), Result(0, "workarea"));
    EXPECT_EQ(styleOf<FMultiPaneNode>(nullptr), Result(0, ""));
    EXPECT_EQ(styleOf<FMultiPaneNode>("hideFrame"), Result(8, "hideFrame"));
    // The 9 is 8 for hideFrame plus 1 for tabsTop, yet the written text is empty, although 8 alone
    // gives its word. Comparing only the number would not show this.
    EXPECT_EQ(styleOf<FMultiPaneNode>("tabsTop|hideFrame"), Result(9, ""));
    EXPECT_EQ(styleOf<FScrollViewNode>("vscroll hscroll"), Result(3, "hscroll|vscroll"));
    EXPECT_EQ(styleOf<FSeparatorViewNode>("vertical|keep-br"), Result(0x11, "vertical|keep-br"));
    EXPECT_EQ(styleOf<FHoverPadNode>("modified"), Result(2, "modified"));
    // A node that is merely constructed holds 2, while one read without a style holds 0, so
    // reading replaces the constructor's value even when the attribute is absent.
    EXPECT_EQ(FMultiPaneNode().style, 2u);
}

TEST(FContainerNodeAttributes, FieldsBeyondTheStyle) {
    auto align = readNode<FAlignViewNode>({{"group", "g"}});
    // Only the group was given, yet ten attributes are written, so this count changes whenever one
    // is added to or dropped from the set.
    EXPECT_EQ(writtenAttributes(*align).size(), 10u);
    EXPECT_EQ(writtenValue(*align, "group"), "g");

    auto expand = readNode<FExpandViewNode>({{"expandtemplate", "More"}, {"id", "x"}});
    EXPECT_EQ(writtenValue(*expand, "expandtemplate"), "More");
    EXPECT_EQ(writtenValue(*expand, "id"), "x");

    auto extensible = readNode<FExtensibleViewNode>({{"base", "B"}, {"extension", "E"}});
    // Base and extension alone do not make the node valid. Setting the style to 0x10, with nothing
    // else changed, does.
    EXPECT_FALSE(extensible->isValid());
    extensible->style = 0x10;
    EXPECT_TRUE(extensible->isValid());
    EXPECT_EQ(writtenValue(*extensible, "base"), "B");

    auto vertical = readNode<FRowColumnNode>(
        {{"style", "vertical"}, {"rowheight", "18"}, {"colwidth", "99"}, {"spacing", "0,0,5,5"}});
    EXPECT_EQ(vertical->rowheight, 18);
    EXPECT_EQ(vertical->spacing.rightBottom, Point(5, 5));
    // Plain numbers go straight into the two points, so no expression text is left to evaluate
    // later.
    EXPECT_TRUE(vertical->spacing.expression.isEmpty());
    EXPECT_EQ(writtenValue(*vertical, "rowheight"), "18");
    EXPECT_EQ(writtenValue(*vertical, "colwidth"), "<absent>");
    EXPECT_EQ(writtenValue(*vertical, "spacing"), "0,0,5,5");
    // Without the vertical style the given 18 is not taken and rowheight is -1. Such a node writes
    // colwidth, which the vertical one above leaves out even though it was given 99.
    auto across = readNode<FRowColumnNode>({{"rowheight", "18"}});
    EXPECT_EQ(across->rowheight, -1);
    EXPECT_EQ(writtenValue(*across, "colwidth"), "-1");

    auto decor = readNode<FFrameDecorNode>({{"style", "solidrect"}, {"bgcolor", "#808080"}});
    EXPECT_EQ(decor->style, -1);
    EXPECT_EQ(writtenValue(*decor, "bgcolor"), "#808080");

    auto pane = readNode<FMultiPaneNode>({{"tabwidth", "80"}});
    EXPECT_EQ(writtenValue(*pane, "tabwidth"), "80");

    auto scroll = readNode<FScrollViewNode>(
        {{"horizontal-value", "h"}, {"vertical-value", "v"}, {"child", "c"}});
    // The colour is held by pointer, so null can stand for "not given", and the attribute is then
    // left out on writing.
    EXPECT_EQ(scroll->bgcolor, nullptr);
    EXPECT_EQ(writtenValue(*scroll, "bgcolor"), "<absent>");
    auto coloured = readNode<FScrollViewNode>({{"bgcolor", "#102030"}});
    ASSERT_NE(coloured->bgcolor, nullptr);
    EXPECT_EQ(writtenValue(*coloured, "bgcolor"), "#102030");
    // An unset child is written as an empty text, unlike an unset bgcolor, whose attribute is
    // missing altogether.
    EXPECT_EQ(writtenValue(*coloured, "child"), "");

    auto separated = readNode<FSeparatorViewNode>({{"bitmap", "grip"}, {"min-bottomright", "10"}});
    EXPECT_EQ(separated->minTopLeft, 35);
    EXPECT_EQ(separated->minBottomRight, 10);

    auto custom = readNode<FCustomViewNode>({{"name", "c"}, {"spacing", "1,2,3,4"}});
    EXPECT_EQ(custom->spacing.leftTop, Point(1, 2));
    // The custom view takes its spacing into the points but does not write it back.
    EXPECT_EQ(writtenValue(*custom, "spacing"), "<absent>");

    auto hover = readNode<FHoverPadNode>({{"style", "hesitate"}});
    // The list already holds a style, which shows that the node appends its word with a bar
    // instead of replacing what is there.
    CmArray* list = attributeList({{"style", "custom"}});
    hover->writeAttributes(list);
    EXPECT_STREQ(getXmlAttribute(list, "style"), "custom|hesitate");
    list->dropReference();
}

TEST(FContainerNodeSpacing, ExpressionsAreEvaluatedWhenPrepared) {
    // The scheme has to exist before the description is prepared: scheme.margin is looked up in
    // it, and 20 - 8 gives the 12 expected in both coordinates.
    MainScheme scheme;  // "margin" 8
    auto description = preparedDescription(
        "<template name=\"t\"><rowcol name=\"a\" "
        "spacing=\"20-scheme.margin,20-scheme.margin,0,0\"/>"
        "<rack name=\"b\" spacing=\"4\"/><customview name=\"c\" spacing=\"x.width,1,2,3\"/>"
        "</template>");
    ASSERT_NE(description, nullptr);
    FTagNode* owner = description->findTemplate("t");
    // The casts are unchecked, so the tag id given to findChild must belong to the class cast to:
    // 71, 72 and 82 here.
    auto* a = static_cast<FRowColumnNode*>(owner->findChild("a", 71, false));
    EXPECT_EQ(a->spacing.leftTop, Point(12, 12));
    EXPECT_EQ(a->spacing.rightBottom, Point(0, 0));
    EXPECT_TRUE(a->spacing.expression.isEmpty());
    auto* b = static_cast<FRackViewNode*>(owner->findChild("b", 72, false));
    // A single number fills only the first coordinate, so "4" becomes (4, 0).
    EXPECT_EQ(b->spacing.leftTop, Point(4, 0));
    auto* c = static_cast<FCustomViewNode*>(owner->findChild("c", 82, false));
    // The part x.width comes out as 0 and the other numbers keep their places, giving (0, 1) and
    // (2, 3).
    EXPECT_EQ(c->spacing.leftTop, Point(0, 1));
    EXPECT_EQ(c->spacing.rightBottom, Point(2, 3));
}

// Preparing a description resolves an expression also when it is the only
// one read, of whichever kind, deep in its template.
TEST(FContainerNodeSpacing, ALoneExpressionOfEachKindIsPrepared) {
    MainScheme scheme;  // "margin" 8
    const struct {
        const char* element;
        int32 tagId;
    } cases[] = {{"<rowcol name=\"x\" spacing=\"20-scheme.margin,1,0,0\"/>", 71},
                 {"<customview name=\"x\" spacing=\"20-scheme.margin,1,2,3\"/>", 82},
                 {"<view name=\"x\" size=\"20-scheme.margin,1,2,3\"/>", 45}};
    for (const auto& c : cases) {
        auto description =
            preparedDescription(std::string("<skin><templates><template name=\"t\"><row><col>") +
                                c.element + "</col></row></template></templates></skin>");
        // The next statement dereferences the description, so a failure has to end the test here,
        // even though later cases are then not tried.
        ASSERT_NE(description, nullptr) << c.element;
        FTagNode* found = description->findTemplate("t")->findChild("x", c.tagId, true);
        ASSERT_NE(found, nullptr) << c.element;
        // The first number lives in a different field per class, so the tag id selects the cast; a
        // plain view has it in size.x.
        int32 first = c.tagId == 71   ? static_cast<FRowColumnNode*>(found)->spacing.leftTop.h
                      : c.tagId == 82 ? static_cast<FCustomViewNode*>(found)->spacing.leftTop.h
                                      : static_cast<FViewNode*>(found)->size.x;
        EXPECT_EQ(first, 12) << c.element;
    }
}

TEST(FContainerNodeBinary, RoundTripsWithTheirLosses) {
    auto align = readNode<FAlignViewNode>({{"name", "a"}, {"group", "g"}, {"style", "bottom"}});
    auto alignCopy = binaryCopy(*align);
    ASSERT_NE(alignCopy, nullptr);
    EXPECT_EQ(text8(alignCopy->group), "g");
    EXPECT_EQ(alignCopy->style, 8u);

    auto rowcol = readNode<FRowColumnNode>(
        {{"style", "vertical"}, {"spacing", "1,2,3,4"}, {"rowheight", "7"}});
    auto rowcolCopy = binaryCopy(*rowcol);
    ASSERT_NE(rowcolCopy, nullptr);
    EXPECT_EQ(rowcolCopy->style, 2u);
    EXPECT_EQ(rowcolCopy->spacing.leftTop, Point(1, 2));
    EXPECT_EQ(rowcolCopy->spacing.rightBottom, Point(3, 4));
    EXPECT_EQ(rowcolCopy->rowheight, 7);

    auto decor = readNode<FFrameDecorNode>({{"style", "invisible"}, {"bgcolor", "red"}});
    auto decorCopy = binaryCopy(*decor);
    ASSERT_NE(decorCopy, nullptr);
    EXPECT_EQ(decorCopy->style, -4);
    // The negative style survives the binary form but the colour does not: "red" was read and the
    // copy has none.
    EXPECT_TRUE(decorCopy->bgcolor.isEmpty());

    auto custom = readNode<FCustomViewNode>({{"spacing", "1,2,3,4"}});
    auto customCopy = binaryCopy(*custom);
    ASSERT_NE(customCopy, nullptr);
    EXPECT_EQ(customCopy->spacing.leftTop, Point(0, 0));

    auto scroll = readNode<FScrollViewNode>({{"child", "inner"}, {"style", "border"}});
    auto scrollCopy = binaryCopy(*scroll);
    ASSERT_NE(scrollCopy, nullptr);
    // The source has a null bgcolor, yet its copy has a colour object equal to UColor(1), so the
    // binary form does not bring "not given" back.
    ASSERT_NE(scrollCopy->bgcolor, nullptr);
    EXPECT_TRUE(*scrollCopy->bgcolor == UColor(1));
    EXPECT_EQ(text8(scrollCopy->child), "inner");

    auto extensible =
        readNode<FExtensibleViewNode>({{"style", "top|inv"}, {"base", "b"}, {"extension", "e"}});
    auto extensibleCopy = binaryCopy(*extensible);
    ASSERT_NE(extensibleCopy, nullptr);
    EXPECT_EQ(extensibleCopy->style, 0xAu);
    EXPECT_EQ(text8(extensibleCopy->extension), "e");

    auto separated = readNode<FSeparatorViewNode>({{"bitmap", "grip"}, {"min-topleft", "3"}});
    auto separatedCopy = binaryCopy(*separated);
    ASSERT_NE(separatedCopy, nullptr);
    EXPECT_EQ(separatedCopy->minTopLeft, 3);
    EXPECT_EQ(text8(separatedCopy->bitmap), "grip");

    auto pane = readNode<FMultiPaneNode>({{"style", "tabsBottom"}, {"tabwidth", "5"}});
    auto paneCopy = binaryCopy(*pane);
    ASSERT_NE(paneCopy, nullptr);
    EXPECT_EQ(paneCopy->tabwidth, 5);

    // A cut scroll view is a failure: it does not answer success with half
    // its fields read.
    MemoryStreamer streamer;
    ASSERT_TRUE(scroll->write(streamer));
    std::vector<uint8> bytes = streamer.bytes();
    // Only the end is cut off, so reading can get under way before the bytes run out.
    bytes.resize(bytes.size() - 3);
    MemoryStreamer cut(bytes);
    FScrollViewNode back;
    EXPECT_FALSE(back.read(cut));
    EXPECT_EQ(back.bgcolor, nullptr);
}

}  // namespace
