/*
 * Checks template nodes and frame row and column nodes in their attribute form, their binary form
 * and their tags. The attribute tests read a node, inspect its fields and compare the text written
 * from them, so that reading and writing are held to each other. The binary tests pass a filled
 * node through binaryCopy and list which fields arrive and which fall back to zero or empty. Frame
 * defaults depend on the main scheme at the time of reading, so that test sets its metric first.
 * The template's shape object is checked by its reference count.
 */
#include "gui/descriptions/fframenodes.h"

#include <gtest/gtest.h>

#include "containers/cmobject.h"
#include "nodesupport.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// A style value may name a window kind as well as single flags. The kind is kept in windowKind and
// its bits are also put into style, so both fields have to agree after a read and after a second
// read of the written text.
TEST(FTemplateNodeAttributes, WindowStyleButtonsAndSettingsAsReadAndWritten) {
    struct Case {
        const char* style;
        uint32 windowKind, flags;
        const char* written;
    };
    // A kind word brings its own flags: "windowstyle" alone covers the seven flags of 0xFD, so the
    // extra "title" adds nothing. Two kind words are not combined: "dialogstyle panelstyle" ends
    // as panelstyle with 0xD0, without the 0x40000 that dialogstyle has elsewhere. Without a kind
    // word windowKind is 0 and just the single flags are written.
    const Case cases[] = {
        {"windowstyle|title", 0xFD, 0xFD,
         "windowstyle|sizable|maximize|minimize|closebutton|title|frame|menu"},
        {"dialogstyle panelstyle", 0xD0, 0xD0, "panelstyle|closebutton|title|frame"},
        {"sizable|noerase", 0, 0x201, "sizable|noerase"},
        {"", 0, 0, ""},
    };
    for (const Case& c : cases) {
        auto node = readNode<FTemplateNode>({{"style", c.style}});
        EXPECT_EQ(node->windowKind, c.windowKind) << c.style;
        EXPECT_EQ(node->style, c.flags) << c.style;
        EXPECT_EQ(writtenValue(*node, "style"), c.written) << c.style;
        // The written text spells out the kind and its flags together. Reading it again must give
        // the same two numbers, or a template would change each time it is saved and loaded.
        auto again = readNode<FTemplateNode>({{"style", c.written}});
        EXPECT_EQ(again->windowKind, c.windowKind) << c.style;
        EXPECT_EQ(again->style, c.flags) << c.style;
    }

    auto node = readNode<FTemplateNode>({{"name", "main"},
                                         {"size", "0,0,300,200"},
                                         {"background", "back"},
                                         {"shape", "round"},
                                         {"scheme", "dark"},
                                         {"buttons", "cancel ok"},
                                         {"background-style", "hrepeat|vrepeat"},
                                         {"view-style", "focusController"},
                                         {"sizelimit", "10,20,800,600"},
                                         {"help", "main.html"}});
    // The order of the words in the input does not matter: "cancel ok" gives 3 and is written as
    // "ok|cancel".
    EXPECT_EQ(node->buttons, 0x3);
    EXPECT_EQ(node->backgroundStyle, 0x6u);
    EXPECT_EQ(node->viewStyle, 0x1u);
    EXPECT_EQ(node->sizelimit, Rect(10, 20, 800, 600));
    // Attributes that were not given, such as tip and command, are written with empty values,
    // unlike the unset maxwidth of a text view. A field added to the template's table will show up
    // in this list.
    EXPECT_EQ(writtenAttributes(*node), (Attributes{{"name", "main"},
                                                    {"data", ""},
                                                    {"size", "0,0,300,200"},
                                                    {"attach", ""},
                                                    {"title", ""},
                                                    {"tip", ""},
                                                    {"command", ""},
                                                    {"cursor", ""},
                                                    {"background", "back"},
                                                    {"shape", "round"},
                                                    {"scheme", "dark"},
                                                    {"buttons", "ok|cancel"},
                                                    {"style", ""},
                                                    {"background-style", "hrepeat|vrepeat"},
                                                    {"view-style", "focusController"},
                                                    {"sizelimit", "10,20,800,600"},
                                                    {"help", "main.html"}}));
    auto plain = readNode<FTemplateNode>({{"sizelimit", "1,2"}});
    EXPECT_EQ(plain->buttons, 0);
    // A rectangle needs four numbers. With two of them the whole value is dropped, so the limit is
    // empty and not partly filled.
    EXPECT_EQ(plain->sizelimit, Rect());
}

TEST(FTemplateNodeBinary, KeepsTheStoredFieldsAndDropsTheOthers) {
    auto node = readNode<FTemplateNode>({{"name", "main"},
                                         {"size", "1,2,3,4"},
                                         {"background", "back"},
                                         {"shape", "round"},
                                         {"scheme", "dark"},
                                         {"buttons", "ok"},
                                         {"style", "dialogstyle|sizable"},
                                         {"background-style", "scale"},
                                         {"view-style", "focusController"},
                                         {"sizelimit", "1,1,9,9"},
                                         {"help", "h"}});
    auto copy = binaryCopy(*node);
    ASSERT_NE(copy, nullptr);
    // The third number of "size" is the width itself, not a right edge: "1,2,3,4" has a width of
    // 3, where a right edge would give 2.
    EXPECT_EQ(copy->size.width, 3);
    EXPECT_EQ(text8(copy->background), "back");
    EXPECT_EQ(text8(copy->shape), "round");
    EXPECT_EQ(text8(copy->scheme), "dark");
    EXPECT_EQ(copy->buttons, 1);
    // The style holds dialogstyle's 0x400F0 plus 1 for sizable.
    EXPECT_EQ(copy->style, 0x400F1u);
    EXPECT_EQ(text8(copy->help), "h");
    // The flags that the kind brought in are still in style, but the kind itself is not stored.
    // After a binary load windowKind therefore can't tell a dialog from a template with no kind.
    EXPECT_EQ(copy->windowKind, 0u);
    EXPECT_EQ(copy->backgroundStyle, 0u);
    EXPECT_EQ(copy->viewStyle, 0u);
    EXPECT_EQ(copy->sizelimit, Rect());
}

// isTag accepts more than a node's own tag number: a template answers to both 45 and 46, and rows
// and columns both answer to 34. The column's own number is 36, which the row must refuse.
TEST(FTemplateNodeTree, TagsAndTheShapeObjectReference) {
    FTemplateNode node;
    FFrameRowNode row;
    FFrameNode frame;
    EXPECT_TRUE(node.isTag(45));
    EXPECT_TRUE(node.isTag(46));
    EXPECT_FALSE(frame.isTag(45));
    EXPECT_TRUE(row.isTag(34));
    EXPECT_TRUE(FFrameColNode().isTag(34));
    EXPECT_FALSE(row.isTag(36));

    auto* shape = new CmObject;
    node.setShapeObject(shape);
    // The new object starts with the test's own reference, and the node adds a second one when it
    // takes the shape.
    EXPECT_EQ(shape->getReferenceCount(), 2);
    // Setting null gives back the node's reference. The count of 1 shows that the test's reference
    // is the last one left, so the drop below balances the creation.
    node.setShapeObject(nullptr);
    EXPECT_EQ(shape->getReferenceCount(), 1);
    shape->dropReference();
}

TEST(FFrameNodeAttributes, DefaultsFromTheSchemeStyleWithoutOrientation) {
    MainScheme scheme;
    // The metric has to be set before the nodes are read, because a missing margin is filled in
    // from the scheme during the read. A later change would not reach nodes that already exist.
    scheme->setMetric(UScheme::findMetric("margin"), 6);
    auto row = readNode<FFrameRowNode>({{"name", "r"},
                                        {"width", "120px"},
                                        {"style", "vertical|equalsize"},
                                        {"attach", "left|top|right|bottom"},
                                        {"title", "Ports"}});
    // The number is taken from the front of the text and the unit is ignored, so "120px" is
    // written back as "120".
    EXPECT_EQ(row->width, 120);
    EXPECT_EQ(row->height, 0);
    EXPECT_EQ(row->margin, 6);
    EXPECT_EQ(row->spacing, 6);
    // "vertical" leaves no trace in the style; 0x100 is "equalsize" alone. The direction comes
    // from using a row or a column node.
    EXPECT_EQ(row->style, 0x100u);
    // The four sides together make 0xF00, which is written with the short word "all" and not as
    // four words.
    EXPECT_EQ(row->attach, 0xF00u);
    EXPECT_TRUE(row->title.isWideText());
    EXPECT_EQ(writtenAttributes(*row), (Attributes{{"name", "r"},
                                                   {"data", ""},
                                                   {"width", "120"},
                                                   {"height", "0"},
                                                   {"margin", "6"},
                                                   {"spacing", "6"},
                                                   {"attach", "all"},
                                                   {"style", "equalsize"},
                                                   {"title", "Ports"}}));
    // An empty spacing counts as a missing one and gets the default of 6, while the given margin
    // of 8 wins over the scheme's 6.
    auto col = readNode<FFrameColNode>({{"margin", "8"}, {"spacing", ""}, {"attach", "left"}});
    EXPECT_EQ(col->margin, 8);
    EXPECT_EQ(col->spacing, 6);
    // The two low bits are set by hand here, since reading attributes would not let "vertical"
    // through.
    col->style = 0x103;
    EXPECT_EQ(writtenValue(*col, "style"), "equalsize");
    // Writing changes the node: the two low bits are cleared in the field itself, so 0x103 is
    // 0x100 afterwards. This check has to come after the write.
    EXPECT_EQ(col->style, 0x100u);
    EXPECT_EQ(writtenValue(*col, "attach"), "left");
}

TEST(FFrameNodeBinary, KeepsSizesAndStyleButNotAttachOrTitle) {
    auto col = readNode<FFrameColNode>({{"name", "c"},
                                        {"width", "10"},
                                        {"height", "20"},
                                        {"margin", "3"},
                                        {"spacing", "4"},
                                        {"style", "clip"},
                                        {"attach", "all"},
                                        {"title", "T"}});
    auto copy = binaryCopy(*col);
    ASSERT_NE(copy, nullptr);
    // The copy is still a column, so its own tag number is kept, not just the one it shares with
    // rows.
    EXPECT_EQ(copy->getTagId(), 36);
    EXPECT_EQ(text8(copy->name), "c");
    EXPECT_EQ(copy->width, 10);
    EXPECT_EQ(copy->height, 20);
    EXPECT_EQ(copy->margin, 3);
    EXPECT_EQ(copy->spacing, 4);
    EXPECT_EQ(copy->style, 0x20u);
    // attach and title were filled in the source, so the zero and the empty text show that the
    // binary form leaves them out.
    EXPECT_EQ(copy->attach, 0u);
    EXPECT_TRUE(copy->title.isEmpty());
}

}  // namespace
