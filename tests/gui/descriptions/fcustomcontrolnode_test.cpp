// The 'control' element: its kept attributes, how it is written back and
// stored, and the accessors custom control classes read it through.
#include <gtest/gtest.h>

#include "gui/descriptions/fcontrolnodes.h"
#include "gui/descriptions/fstylewords.h"
#include "nodesupport.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

TEST(FControlNode, IsValidOnlyWithAClassAttribute) {
    // Validity asks only whether the class attribute is present. An empty one is enough for it,
    // although getControlClassName then answers false.
    EXPECT_TRUE(readNode<FControlNode>({{"class", ""}})->isValid());
    String name;
    EXPECT_FALSE(readNode<FControlNode>({{"class", ""}})->getControlClassName(name));
    EXPECT_FALSE(readNode<FControlNode>({{"name", "x"}})->isValid());
    EXPECT_FALSE(FControlNode().isValid());
}

TEST(FControlNode, IsWrittenWithItsOwnAttributesFirstAndAClassAlways) {
    auto node = readNode<FControlNode>(
        {{"name", "pan"}, {"size", "1,2,30,40"}, {"class", "knobby"}, {"xvalue", "x"}});
    Attributes written = writtenAttributes(*node);
    // The checks by index below need four entries, so a shorter list must end the test here.
    ASSERT_GE(written.size(), 4u);
    EXPECT_EQ(written[0], (std::pair<std::string, std::string>{"name", "pan"}));
    EXPECT_EQ(written[1].first, "size");
    EXPECT_EQ(written[2], (std::pair<std::string, std::string>{"class", "knobby"}));
    EXPECT_EQ(written[3], (std::pair<std::string, std::string>{"xvalue", "x"}));
    EXPECT_EQ(writtenValue(*node, "data"), "");

    FControlNode bare;
    // Even a node that was never read writes a class, as its last attribute and with an empty
    // text.
    Attributes classless = writtenAttributes(bare);
    ASSERT_FALSE(classless.empty());
    EXPECT_EQ(classless.back(), (std::pair<std::string, std::string>{"class", ""}));
}

TEST(FControlNode, AccessorsReadTheKeptAttributes) {
    auto node = readNode<FControlNode>({{"class", "c"},
                                        {"width", "abc"},
                                        {"count", "12px"},
                                        {"style", "nothing-known"},
                                        {"just", "center"}});
    // The start value 99 shows that the 0 is really stored: a text without digits still answers
    // true. "12px" is read up to the first letter, and an absent attribute leaves the 5 set below
    // untouched.
    int32 number = 99;
    EXPECT_TRUE(node->getIntAttribute("width", number));
    EXPECT_EQ(number, 0);
    EXPECT_TRUE(node->getIntAttribute("count", number));
    EXPECT_EQ(number, 12);
    number = 5;
    EXPECT_FALSE(node->getIntAttribute("absent", number));
    EXPECT_EQ(number, 5);
    uint32 flags = 7;
    EXPECT_TRUE(node->getStyleFlags(flags));
    EXPECT_EQ(flags, 0u);
    EXPECT_TRUE(node->getJustification(flags));
    EXPECT_EQ(flags, 0u);
    EXPECT_STREQ(node->getAttribute("missing"), "");

    struct Case {
        const char* just;
        bool answer;
        uint32 out;
    };
    for (const Case& c :
         {Case{"right", true, 2u}, Case{"whatever", true, 0u}, Case{"", false, 42u}}) {
        auto justified = readNode<FControlNode>({{"class", "c"}, {"just", c.just}});
        // The 42 tells two outcomes apart: an unknown word answers true and stores 0, while an
        // empty text answers false and stores nothing.
        uint32 out = 42;
        EXPECT_EQ(justified->getJustification(out), c.answer) << c.just;
        EXPECT_EQ(out, c.out) << c.just;
    }

    auto styled = readNode<FControlNode>({{"class", "c"}, {"style", "default|border"}});
    EXPECT_TRUE(styled->hasDefaultStyle());
    EXPECT_TRUE(styled->getStyleFlags(flags));
    EXPECT_EQ(flags & 1u, 1u);
    auto empty = readNode<FControlNode>({{"class", "c"}, {"style", ""}});
    // Unlike getJustification with an empty text, this call answers false and still sets the value
    // to 0, so the 3 does not survive.
    flags = 3;
    EXPECT_FALSE(empty->getStyleChoice(StyleWords::switchKind, flags));
    EXPECT_EQ(flags, 0u);
    EXPECT_FALSE(empty->hasDefaultStyle());
}

TEST(FControlNode, TheBinaryFormKeepsTheAttributesAndTheLastOfARepeatedName) {
    auto node = readNode<FControlNode>({{"class", "c"}, {"menu", "m"}});
    auto copy = binaryCopy(*node);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->getAttribute("menu"), "m");
    EXPECT_TRUE(copy->isValid());

    FControlNode bare;
    auto read = binaryCopy(bare);
    ASSERT_NE(read, nullptr);
    // The source never had attributes, yet its copy holds an empty list and not a null one.
    ASSERT_NE(read->keptAttributes, nullptr);
    EXPECT_EQ(read->keptAttributes->getCount(), 0);
    EXPECT_FALSE(read->isValid());

    MemoryStreamer streamer;
    FControlNode empty;
    // The qualified call writes only the view part, so the attribute data can follow by hand: a
    // count of 2, then name and value pairs. Both pairs are named "class", and the second replaces
    // the first, leaving one entry.
    ASSERT_TRUE(empty.FViewNode::write(streamer));
    streamer.writeInt32(2);
    for (const char* value : {"first", "second"}) {
        writeTagString(streamer, String("class"));
        writeTagString(streamer, String(value));
    }
    // Without this, reading would start behind the last byte written.
    streamer.rewind();
    FControlNode repeated;
    ASSERT_TRUE(repeated.read(streamer));
    EXPECT_EQ(repeated.keptAttributes->getCount(), 1);
    EXPECT_STREQ(repeated.getAttribute("class"), "second");
}

}  // namespace
