/*
 * Checks the nodes that steer how a description is built: variants, conditions, properties,
 * controllers, mutable nodes, loops and definitions. Several of them keep an attribute in the
 * common name or data field under another attribute name, which decides whether it survives the
 * binary form. The later tests work on trees: properties are looked up among a node's children by
 * name and index, and the skin node makes its definitions child on the first request. Short or
 * malformed values are included, since reading turns them into fixed values and does not fail.
 */
#include "gui/descriptions/flogicnodes.h"

#include <gtest/gtest.h>

#include "gui/descriptions/fstructurenodes.h"
#include "nodesupport.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

TEST(FLogicNodeAttributes, EachTagReadsAndWritesItsTable) {
    auto variant = readNode<FVariantNode>(
        {{"condition", "hasButton2 AND NOT hasButton3"}, {"name", "x"}, {"data", "y"}});
    // The condition is kept in the name field, so a "name" attribute on a variant is ignored and
    // does not overwrite it. The same goes for "data".
    EXPECT_EQ(text8(variant->name), "hasButton2 AND NOT hasButton3");
    EXPECT_TRUE(variant->data.isEmpty());
    EXPECT_EQ(writtenAttributes(*variant),
              (Attributes{{"condition", "hasButton2 AND NOT hasButton3"}}));
    auto kept = binaryCopy(*variant);
    ASSERT_NE(kept, nullptr);
    // The condition survives the binary form because it sits in name, which is stored.
    EXPECT_EQ(text8(kept->name), "hasButton2 AND NOT hasButton3");

    auto set = readNode<FConditionNode>({{"condition", "a|b"}});
    EXPECT_EQ(writtenAttributes(*set), (Attributes{{"condition", "a|b"}}));

    auto property = readNode<FPropertyNode>({{"name", "rows"}, {"value", "4"}});
    EXPECT_EQ(text8(property->name), "rows");
    // A property's value is kept in data, the field the property lookups read.
    EXPECT_EQ(text8(property->data), "4");
    EXPECT_EQ(writtenAttributes(*property), (Attributes{{"name", "rows"}, {"value", "4"}}));

    auto controller = readNode<FControllerNode>({{"name", "sub$i"}, {"data", "d"}});
    // "sub$i" is written as it was read: the "$i" is not replaced at this stage.
    EXPECT_EQ(writtenAttributes(*controller), (Attributes{{"name", "sub$i"}, {"data", "d"}}));

    auto changing = readNode<FMutableNode>({{"variable", "a|b"},
                                            {"setting", "1|2"},
                                            {"impose", "wide"},
                                            {"condition", "c"},
                                            {"child", "row"},
                                            {"name", "ignored"}});
    // The mutable node has fields of its own for these attributes and does not take "name", so
    // name stays empty.
    EXPECT_TRUE(changing->name.isEmpty());
    EXPECT_EQ(writtenAttributes(*changing), (Attributes{{"variable", "a|b"},
                                                        {"setting", "1|2"},
                                                        {"impose", "wide"},
                                                        {"condition", "c"},
                                                        {"child", "row"}}));
    auto stored = binaryCopy(*changing);
    ASSERT_NE(stored, nullptr);
    // Unlike a variant's condition, these fields are not part of the binary form, so the copy
    // arrives without them.
    EXPECT_TRUE(stored->variable.isEmpty());
    EXPECT_TRUE(stored->child.isEmpty());
}

TEST(FForLoopNodeAttributes, RangeOffsetStepConditionAndStyle) {
    auto loop = readNode<FForLoopNode>({{"variable", "i"},
                                        {"range", "1,5"},
                                        {"offset", "0,20"},
                                        {"condition", "show$i"},
                                        {"style", "failspace"}});
    EXPECT_EQ(text8(loop->name), "i");
    EXPECT_EQ(loop->range, Point(1, 5));
    EXPECT_EQ(loop->offset, Point(0, 20));
    EXPECT_EQ(loop->step, 1);
    EXPECT_EQ(loop->style, FForLoopNode::kFailSpace);
    // The missing step was filled in with 1 and is written. The style was read into the node but
    // is not among the written attributes, so "failspace" does not come back from the text.
    EXPECT_EQ(writtenAttributes(*loop), (Attributes{{"variable", "i"},
                                                    {"range", "1,5"},
                                                    {"offset", "0,20"},
                                                    {"step", "1"},
                                                    {"condition", "show$i"}}));
    // A step of 0 is kept: the builder makes nothing of a step below 1.
    auto odd = readNode<FForLoopNode>({{"range", "7"}, {"offset", "x,1"}, {"step", "0"}});
    // A point is taken whole or not at all: "7" lacks a second number and "x,1" a usable first
    // one, and both become 0,0.
    EXPECT_EQ(odd->range, Point(0, 0));
    EXPECT_EQ(odd->offset, Point(0, 0));
    EXPECT_EQ(odd->step, 0);
    // Neither the missing variable nor the step of 0 makes the loop invalid.
    EXPECT_TRUE(odd->isValid());
    auto stored = binaryCopy(*loop);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(text8(stored->name), "i");
    // The loop's variable is stored as its name, but the range is not, so 1,5 comes back as 0,0
    // and the step as 1. A loop loaded from binary data has lost its bounds.
    EXPECT_EQ(stored->range, Point(0, 0));
    EXPECT_EQ(stored->step, 1);
    EXPECT_TRUE(stored->condition.isEmpty());
}

TEST(FDefinitionNodeAttributes, ValueSyntaxAndBinaryForm) {
    struct Case {
        const char* value;
        int32 expected;
    };
    // After "#" the digits are hexadecimal: "#1F" is 16 + 15 = 31. "#1FF" would be 511 but comes
    // out as 255, so a value above 0xFF can't be given in this form. Text without a number gives
    // 0, not an error.
    const Case cases[] = {{"#1F", 31}, {"#1FF", 0xFF}, {"-12", -12}, {"", 0}, {"x", 0}};
    for (const Case& c : cases) {
        auto define = readNode<FDefinitionNode>({{"name", "d"}, {"value", c.value}});
        EXPECT_EQ(define->value, c.expected) << c.value;
    }
    EXPECT_EQ(readNode<FDefinitionNode>({{"name", "d"}})->value, 0);
    auto define = readNode<FDefinitionNode>({{"name", "w"}, {"data", "x"}, {"value", "-7"}});
    EXPECT_EQ(writtenAttributes(*define),
              (Attributes{{"name", "w"}, {"data", "x"}, {"value", "-7"}}));
    auto copy = binaryCopy(*define);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(text8(copy->data), "x");
    EXPECT_EQ(copy->value, -7);

    // A cut form is a failure, not a success with a value half read.
    MemoryStreamer streamer;
    ASSERT_TRUE(define->write(streamer));
    std::vector<uint8> bytes = streamer.bytes();
    // The complete form was read back without trouble above, so the missing two bytes are the
    // cause of the failure.
    bytes.resize(bytes.size() - 2);
    MemoryStreamer cut(bytes);
    FDefinitionNode back;
    EXPECT_FALSE(back.read(cut));
}

TEST(FTagNodeProperties, CountFindIntAndBool) {
    FTagNode node;
    // Properties are ordinary children, and their order matters: the index given to findProperty
    // counts through equal names in the order they were added.
    auto add = [&node](const char* name, const char* value) {
        auto* property = new FPropertyNode;
        property->name.assignText8(name);
        property->data.assignText8(value);
        node.addChild(property);
    };
    add("size", "12px");
    add("flag", "YES");
    add("size", "px");
    add("", "nameless");
    add("off", "on");
    add("ten", "10");
    node.addChild(new FDefinitionNode);
    // A null name counts the properties whatever their name, including the nameless one. The
    // definition node added last is a child but not a property, so 7 children give 6.
    EXPECT_EQ(node.countProperties(nullptr), 6);
    EXPECT_EQ(node.countProperties("size"), 2);
    // An empty name matches nothing, although one property has an empty name.
    EXPECT_EQ(node.countProperties(""), 0);
    // Index 1 is the second "size", which is the third child. Index 2 is past the last match and
    // gives null.
    EXPECT_EQ(text8(*node.findProperty("size", 1)), "px");
    EXPECT_EQ(node.findProperty("size", 2), nullptr);
    EXPECT_EQ(node.findProperty("", 0), nullptr);
    // The first match is used, and its leading digits count: "12px" is 12.
    EXPECT_EQ(node.getIntProperty("size", -1), 12);
    // The fallback is for a missing property. "YES" is present but holds no number, so the result
    // is 0 and not -1.
    EXPECT_EQ(node.getIntProperty("flag", -1), 0);
    EXPECT_EQ(node.getIntProperty("missing", -1), -1);
    EXPECT_TRUE(node.getBoolProperty("flag", false));
    EXPECT_TRUE(node.getBoolProperty("ten", false));
    // "on" does not count as true, and since the property exists the fallback of true is not used.
    // "YES" and "10" do count as true.
    EXPECT_FALSE(node.getBoolProperty("off", true));
    EXPECT_TRUE(node.getBoolProperty("missing", true));
}

TEST(FSkinNodeDefinitions, MadeOnceAndAppendedLast) {
    FSkinNode root;
    root.addChild(new FTagNode("first"));
    FTagNode* definitions = root.getDefinitionsNode();
    ASSERT_NE(definitions, nullptr);
    EXPECT_EQ(definitions->getTagId(), 29);
    EXPECT_EQ(root.getChild(root.getChildCount() - 1), definitions);
    // The second call finds the node made by the first, so the count stays at 2 and callers may
    // ask as often as they like.
    EXPECT_EQ(root.getDefinitionsNode(), definitions);
    EXPECT_EQ(root.getChildCount(), 2);
}

}  // namespace
