/*
 * Checks how text display nodes and the elements derived from them read XML attributes, write them
 * back and pass through the binary form. Table rows give the attribute text, the number the node
 * must hold and the text writtenValue must return, so a reading rule and its writing rule are
 * tested together. Nodes come either from readNode with a known class or from the tag id of an
 * element name. The binary test then shows which fields survive a write and a read, and that a
 * shortened stream is refused.
 */
#include "gui/descriptions/ftextdisplaynodes.h"

#include <gtest/gtest.h>

#include "nodesupport.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// An absent or unknown word leaves the class default, which is 0 for FTextDisplayNode and 1 for
// FOptionMenuNode. The default is written as empty text, so 0 gives "" for a text node but
// "center" for an option menu, while 1 gives "left" and "" respectively.
TEST(FTextDisplayNodeAttributes, JustificationWithTheDefaultOfEachClass) {
    struct Case {
        bool menu;
        const char* just;
        uint32 value;
        const char* written;
    };
    const Case cases[] = {
        {false, "left", 1, "left"},
        {false, nullptr, 0, ""},
        {false, "center", 0, ""},
        {false, "middle", 0, ""},
        {false, "right bottom", 0x22, "right|bottom"},
        {true, nullptr, 1, ""},
        {true, "center", 0, "center"},
        {true, "middle", 1, ""},
    };
    for (const Case& c : cases) {
        Attributes attributes;
        if (c.just)
            attributes.emplace_back("just", c.just);
        std::unique_ptr<FTextDisplayNode> node;
        if (c.menu)
            node = readNode<FOptionMenuNode>(attributes);
        else
            node = readNode<FTextDisplayNode>(attributes);
        std::string label = std::string(c.menu ? "optmenu " : "text ") + (c.just ? c.just : "-");
        EXPECT_EQ(node->just, c.value) << label;
        EXPECT_EQ(writtenValue(*node, "just"), c.written) << label;
    }
    // The default of 1 comes from the constructor, before any attribute has been read.
    EXPECT_EQ(FOptionMenuNode().just, 1u);
}

// One numeric field serves all these elements, but its bits depend on the element: 0x10000 is
// popdown for optmenu and rotate-180 for bitmaptext, and 0x8000 is immediate for edit and
// rotate-90 for bitmaptext. Words an element does not know are dropped, as immediate is for
// rationalbox. An optmenu without a style still gets 0x10000.
TEST(FTextDisplayNodeAttributes, StylesOfTheFamilyShareOneField) {
    struct Case {
        const char* element;
        const char* style;
        uint32 value;
        const char* written;
    };
    const Case cases[] = {
        {"text", "transparent", 0x200, "transparent"},
        {"text", "led", 0x20, "led"},
        {"edit", "border immediate", 0x8001, "border|immediate"},
        {"valuebox", "immediate no-updown", 0x108000, "immediate|no-updown"},
        {"rationalbox", "border immediate", 0x1, "border"},
        {"opttoggle", "border", 0x1, "border"},
        {"optmenu", nullptr, 0x10000, "popdown"},
        {"optmenu", "nopopdown", 0, ""},
        {"optmenu", "popdown", 0x10000, "popdown"},
        {"optmenu", "popdowns", 0, ""},
        {"optmenu", "transparent", 0x10200, "transparent|transparent|popdown"},
        {"bitmaptext", "transparent rotate-90", 0x8200, "transparent|rotate-90"},
        {"bitmaptext", "rotate-270 rotate-180", 0x10000, "rotate-180"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<FTagNode> node(FTagNode::createByTagId(FTagNode::findTagId(c.element)));
        ASSERT_NE(node, nullptr) << c.element;
        // The static_cast further down relies on this check, so it has to stop the test instead of
        // only recording a failure.
        ASSERT_TRUE(node->isTag(59)) << c.element;
        // A null style gives a list with no style attribute at all, which is not the same input as
        // an empty style text.
        CmArray* list = attributeList(c.style ? Attributes{{"style", c.style}} : Attributes{});
        node->readAttributes(list);
        list->dropReference();
        std::string label = std::string(c.element) + " " + (c.style ? c.style : "-");
        EXPECT_EQ(static_cast<FTextDisplayNode*>(node.get())->style, c.value) << label;
        EXPECT_EQ(writtenValue(*node, "style"), c.written) << label;
    }
}

TEST(FTextDisplayNodeAttributes, TheUploaderFieldsAndTheOtherAttributes) {
    auto version = readNode<FTextDisplayNode>({{"name", "qortaCoreVersion"},
                                               {"size", "0,0,250,20"},
                                               {"just", "left"},
                                               {"style", "transparent"},
                                               {"displaywidth", "180"}});
    EXPECT_EQ(version->just, 1u);
    EXPECT_EQ(version->style, 0x200u);
    EXPECT_EQ(version->displaywidth, 180);
    Attributes written = writtenAttributes(*version);
    // The first eight pairs are the attributes common to views, from name to cursor, so the
    // comparison starts at style. A further common attribute would shift this offset.
    EXPECT_EQ(Attributes(written.begin() + 8, written.end()), (Attributes{{"style", "transparent"},
                                                                          {"just", "left"},
                                                                          {"bgcolor", ""},
                                                                          {"displaywidth", "180"},
                                                                          {"units", ""}}));
    auto status = readNode<FTextDisplayNode>({{"just", "center"},
                                              {"style", "led"},
                                              {"displaywidth", "220"},
                                              {"bgcolor", "red"},
                                              {"units", "ms"}});
    EXPECT_EQ(status->just, 0u);
    EXPECT_EQ(status->style, 0x20u);
    EXPECT_EQ(writtenValue(*status, "bgcolor"), "red");
    EXPECT_EQ(writtenValue(*status, "units"), "ms");
    // An absent displaywidth stays at -1, whereas a text without digits, such as "wide" below, is
    // read as 0.
    EXPECT_EQ(writtenValue(*readNode<FTextDisplayNode>({}), "displaywidth"), "-1");
    EXPECT_EQ(readNode<FTextDisplayNode>({{"displaywidth", "wide"}})->displaywidth, 0);

    auto menu = readNode<FOptionMenuNode>({{"popup-size", "10,20,100,50"}});
    // The attribute holds x, y, width and height but the field holds edges: 10+100 gives right 110
    // and 20+50 gives bottom 70. Writing turns the edges back into a width and height.
    EXPECT_EQ(menu->popupSize, Rect(10, 20, 110, 70));
    EXPECT_EQ(writtenValue(*menu, "popup-size"), "10,20,100,50");
    auto refused = readNode<FOptionMenuNode>({{"popup-size", "a,b,c,d"}});
    EXPECT_EQ(refused->popupSize, Rect());

    auto bitmapText = readNode<FBitmapTextDisplayNode>({{"bitmapfont", "digits"}});
    EXPECT_EQ(writtenValue(*bitmapText, "bitmapfont"), "digits");
}

TEST(FTextDisplayNodeBinary, RoundTripsWithTheirLosses) {
    auto text = readNode<FTextDisplayNode>({{"just", "left"},
                                            {"style", "led"},
                                            {"displaywidth", "220"},
                                            {"bgcolor", "red"},
                                            {"units", "%"}});
    auto textCopy = binaryCopy(*text);
    ASSERT_NE(textCopy, nullptr);
    EXPECT_EQ(textCopy->just, 1u);
    EXPECT_EQ(textCopy->style, 0x20u);
    EXPECT_EQ(textCopy->displaywidth, 220);
    EXPECT_EQ(text8(textCopy->units), "%");
    // The background colour was read as "red" but is not carried by the binary form; popupSize
    // below is lost in the same way.
    EXPECT_TRUE(textCopy->bgcolor.isEmpty());

    auto menu = readNode<FOptionMenuNode>({{"popup-size", "1,2,3,4"}});
    auto menuCopy = binaryCopy(*menu);
    ASSERT_NE(menuCopy, nullptr);
    EXPECT_EQ(menuCopy->popupSize, Rect());
    EXPECT_EQ(menuCopy->style, 0x10000u);

    auto bitmapText = readNode<FBitmapTextDisplayNode>({{"bitmapfont", "digits"}});
    auto bitmapTextCopy = binaryCopy(*bitmapText);
    ASSERT_NE(bitmapTextCopy, nullptr);
    EXPECT_EQ(text8(bitmapTextCopy->bitmapfont), "digits");

    MemoryStreamer streamer;
    ASSERT_TRUE(bitmapText->write(streamer));
    std::vector<uint8> bytes = streamer.bytes();
    // One byte missing at the very end must already make read return false.
    bytes.resize(bytes.size() - 1);
    MemoryStreamer cut(bytes);
    FBitmapTextDisplayNode back;
    EXPECT_FALSE(back.read(cut));
}

}  // namespace
