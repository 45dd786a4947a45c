/*
 * Checks the control nodes of a GUI description, from switches and sliders to knobs and buttons,
 * in the forms they pass through: attributes read into fields, fields written as attributes, and
 * the binary form. Styles are compared as a number together with the text written for it, so a
 * word that is read but not written back shows up. Reading a knob can change the shared
 * KnobGlobals::knobMode, which the knob test therefore saves and restores. The end of the code
 * tries appendXmlAttribute on a plain list, without a node.
 */
#include "gui/descriptions/fcontrolnodes.h"

#include <gtest/gtest.h>

#include "gui/core/uknobmode.h"
#include "nodesupport.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

template <class Node>
std::pair<uint32, std::string> controlStyleOf(const char* text) {
    // Null leaves the style attribute out, so that a class's default can be seen; for a switch
    // that is 1, "onoff".
    auto node = text ? readNode<Node>({{"style", text}}) : readNode<Node>({});
    return {node->style, writtenValue(*node, "style")};
}

TEST(FControlNodeAttributes, StyleWordsWithTheirChoicesAndMasks) {
    using Result = std::pair<uint32, std::string>;
    EXPECT_EQ(controlStyleOf<FSwitchNode>(nullptr), Result(1, "onoff"));
    // Writing need not return the text that was read: "edit" alone gives 0x2000, which comes back
    // as three words.
    EXPECT_EQ(controlStyleOf<FSwitchNode>("edit"), Result(0x2000, "push|clickthrough|edit"));
    EXPECT_EQ(controlStyleOf<FSwitchNode>("menu immediate"), Result(0x105, "menu|immediate"));
    EXPECT_EQ(controlStyleOf<FSwitchNode>("on off"), Result(2, "on"));
    EXPECT_EQ(controlStyleOf<FCheckBoxNode>("cross push"), Result(9, "cross|push"));
    EXPECT_EQ(controlStyleOf<FCheckBoxNode>("radio"), Result(2, "radio"));
    EXPECT_EQ(controlStyleOf<FCheckBoxNode>(nullptr), Result(0, ""));
    EXPECT_EQ(controlStyleOf<FScrollBarNode>("vertical"), Result(1, "vertical"));
    // The value 0 has a word for the scroll bar, while the check box above writes an empty text
    // for its 0.
    EXPECT_EQ(controlStyleOf<FScrollBarNode>(nullptr), Result(0, "horizontal"));
    EXPECT_EQ(controlStyleOf<FSliderNode>(nullptr), Result(0, ""));
    // One word contains the other and the text holds both, yet only "vertical-small" with its
    // value 2 results.
    EXPECT_EQ(controlStyleOf<FSliderNode>("vertical-small vertical"), Result(2, "vertical-small"));
    EXPECT_EQ(controlStyleOf<FSliderNode>("horizontal jump"), Result(0x88, "horizontal|jump"));
    // Two spellings stand for the value 4, and both are written although only one was read.
    EXPECT_EQ(controlStyleOf<FSliderNode>("verticalsmallreverse"),
              Result(4, "vertical-small-reversed|verticalsmallreverse"));
    EXPECT_EQ(controlStyleOf<FKnobNode>("invert linear"), Result(0x18, "invert|linear"));
    EXPECT_EQ(controlStyleOf<FUpDownBoxNode>("leftright repeat"), Result(0x82, "leftright|repeat"));
    // The constructor's 8 is checked separately because reading without a style gives 0, as the
    // first slider case shows.
    EXPECT_EQ(FSliderNode().style, 8u);

    auto group = readNode<FRadioGroupNode>({{"align", "horizontal"}});
    // "horizontal" amounts to 0, and 0 is written as an empty text, so the word is lost on the way
    // back; "bySubView" with its 3 survives.
    EXPECT_EQ(group->align, 0u);
    EXPECT_EQ(writtenValue(*group, "align"), "");
    auto bySubView = readNode<FRadioGroupNode>({{"align", "bySubView"}, {"style", "respectValue"}});
    EXPECT_EQ(bySubView->align, 3u);
    EXPECT_EQ(writtenValue(*bySubView, "align"), "bySubView");
    EXPECT_EQ(writtenValue(*bySubView, "style"), "respectValue");

    // The button turns its style into the defaultButton flag and writes the attribute when that is
    // set; the plain button has none at all, not an empty one.
    auto button = readNode<FButtonNode>({{"name", "ok"}, {"style", "default"}});
    EXPECT_EQ(button->defaultButton, 1);
    EXPECT_EQ(writtenValue(*button, "style"), "default");
    auto plain = readNode<FButtonNode>({{"name", "quit"}, {"title", "Quit"}});
    EXPECT_EQ(writtenValue(*plain, "style"), "<absent>");
}

TEST(FControlNodeAttributes, SwitchFields) {
    struct Case {
        const char* just;
        uint32 value;
        const char* written;
    };
    // "center" amounts to 0 just like a missing text, so the two cannot be told apart afterwards
    // and both are written empty.
    for (const Case& c : {Case{nullptr, 0, ""}, Case{"center", 0, ""},
                          Case{"left wordwrap", 0x41, "left|wordwrap"}}) {
        auto node = c.just ? readNode<FSwitchNode>({{"just", c.just}}) : readNode<FSwitchNode>({});
        EXPECT_EQ(node->just, c.value);
        EXPECT_EQ(writtenValue(*node, "just"), c.written);
    }
    auto node = readNode<FSwitchNode>({{"bitmap", "b"},
                                       {"icon", "i"},
                                       {"blink", "on"},
                                       {"onMousedown", "inline:down()"},
                                       {"onSwitchoff", "fade"},
                                       {"offset", "3,4"},
                                       {"opacity", "#80"}});
    // The leading # makes the number hexadecimal: 0x80 is 8 * 16 = 128, and it is written back in
    // decimal.
    EXPECT_EQ(node->opacity, 128);
    EXPECT_EQ(node->offset, Point(3, 4));
    EXPECT_TRUE(node->hasEventScripts());
    Attributes written = writtenAttributes(*node);
    // The first eight attributes come before the switch's own, which start at "style". Comparing
    // the rest as a list fixes their order too, and one more attribute in front would shift the
    // slice.
    Attributes own(written.begin() + 8, written.end());
    EXPECT_EQ(own, (Attributes{{"style", "onoff"},
                               {"just", ""},
                               {"bitmap", "b"},
                               {"icon", "i"},
                               {"blink", "on"},
                               {"onMouseover", ""},
                               {"onMouseout", ""},
                               {"onMousedown", "inline:down()"},
                               {"onMouseup", ""},
                               {"onSwitchon", ""},
                               {"onSwitchoff", "fade"},
                               {"offset", "3,4"},
                               {"opacity", "128"}}));
    // An opacity that was not given is written as -1 instead of being left out.
    EXPECT_EQ(writtenValue(*readNode<FSwitchNode>({{"offset", "9"}}), "opacity"), "-1");
}

TEST(FControlNodeAttributes, KnobsAndSliders) {
    // Reading a knob node with a mode sets this global, so its value is kept here and put back
    // below. Otherwise later tests in the same process would run with the mode left by this one.
    int16 saved = KnobGlobals::knobMode;
    auto knob = readNode<FKnobNode>({{"bitmap", "k"}, {"handle", "h"}, {"knobmode", "linear"}});
    // A knob given both a bitmap and a handle ends up without the handle; the one read below has
    // no bitmap and keeps it.
    EXPECT_TRUE(knob->handle.isEmpty());
    EXPECT_EQ(KnobGlobals::knobMode, 2);
    readNode<FKnobNode>({{"knobmode", "relativ-circular"}});
    EXPECT_EQ(KnobGlobals::knobMode, 1);
    // An unknown mode sets 0 and does not leave the old one in place, which is visible because the
    // previous read left 1.
    readNode<FKnobNode>({{"knobmode", "spin"}});
    EXPECT_EQ(KnobGlobals::knobMode, 0);
    auto drawn = readNode<FKnobNode>({{"handle", "h"}, {"background", "g"}, {"offset", "1,2"}});
    KnobGlobals::knobMode = saved;
    EXPECT_EQ(text8(drawn->handle), "h");
    EXPECT_EQ(drawn->offset, Point(1, 2));
    EXPECT_EQ(writtenValue(*drawn, "knobmode"), "<absent>");

    MainScheme scheme;
    auto slider = readNode<FSliderNode>(
        {{"stripcolor", "#102030"}, {"rotary-multiplier", "3"}, {"style", "vertical border"}});
    EXPECT_EQ(slider->stripcolor.getRGB(), 0x102030u);
    EXPECT_EQ(slider->rotaryMultiplier, 3);
    EXPECT_EQ(writtenValue(*slider, "style"), "vertical|border");
    EXPECT_EQ(writtenValue(*slider, "stripcolor"), "#102030");
    // A colour name that is not known ends up as black and is written by that name.
    auto black = readNode<FSliderNode>({{"stripcolor", "nosuch"}});
    EXPECT_EQ(writtenValue(*black, "stripcolor"), "black");
}

TEST(FControlNodeBinary, RoundTripsWithTheirLosses) {
    auto button = readNode<FButtonNode>({{"style", "default"}, {"title", "OK"}});
    auto buttonCopy = binaryCopy(*button);
    ASSERT_NE(buttonCopy, nullptr);
    // The flag is not stored: it is 1 after reading the attributes and 0 in the copy, while the
    // title survives.
    EXPECT_EQ(buttonCopy->defaultButton, 0);
    EXPECT_EQ(text8(buttonCopy->title), "OK");

    // The offset and opacity are lost in the copy, so they do not blur the comparison of sizes:
    // the scripts alone account for the 20 + 4 + 3 = 27 extra bytes.
    auto quiet = readNode<FSwitchNode>({{"style", "toggle"}, {"offset", "1,1"}, {"opacity", "5"}});
    auto loud = readNode<FSwitchNode>({{"style", "toggle"}, {"onSwitchon", "go"}});
    MemoryStreamer quietBytes, loudBytes;
    ASSERT_TRUE(quiet->write(quietBytes));
    ASSERT_TRUE(loud->write(loudBytes));
    // The six scripts follow only when one is not empty: five empty ones
    // (an int32 length of 0) and "go" (length 3, its text and a 0).
    EXPECT_EQ(loudBytes.bytes().size(), quietBytes.bytes().size() + 5 * 4 + 4 + 3);
    auto quietCopy = binaryCopy(*quiet);
    ASSERT_NE(quietCopy, nullptr);
    EXPECT_EQ(quietCopy->style, 0x20000u);
    EXPECT_EQ(quietCopy->offset, Point(0, 0));
    EXPECT_EQ(quietCopy->opacity, -1);
    auto loudCopy = binaryCopy(*loud);
    ASSERT_NE(loudCopy, nullptr);
    // The index follows the order in which the scripts are written as attributes, counted from
    // onMouseover as 0, so onSwitchon is 4.
    EXPECT_EQ(text8(loudCopy->eventScripts[4]), "go");

    auto slider = readNode<FSliderNode>(
        {{"bitmap", "b"}, {"handle", "h"}, {"offset", "5,6"}, {"rotary-multiplier", "2"}});
    slider->stripcolor.setChannels(1, 2, 3);
    auto sliderCopy = binaryCopy(*slider);
    ASSERT_NE(sliderCopy, nullptr);
    // The bitmap and the multiplier of 2 do not survive the slider's binary form, whereas its
    // offset and strip colour do.
    EXPECT_TRUE(sliderCopy->bitmap.isEmpty());
    EXPECT_EQ(sliderCopy->rotaryMultiplier, 0);
    EXPECT_EQ(sliderCopy->offset, Point(5, 6));
    EXPECT_TRUE(sliderCopy->stripcolor == slider->stripcolor);

    auto group = readNode<FRadioGroupNode>({{"align", "vert"}, {"spacing", "4"}, {"bitmaps", "r"}});
    auto groupCopy = binaryCopy(*group);
    ASSERT_NE(groupCopy, nullptr);
    EXPECT_EQ(groupCopy->align, 1u);
    EXPECT_EQ(groupCopy->spacing, 4);
    EXPECT_EQ(text8(groupCopy->bitmaps), "r");

    auto knob = readNode<FKnobNode>({{"handle", "h"}, {"offset", "7,8"}, {"style", "alphaDial"}});
    auto knobCopy = binaryCopy(*knob);
    ASSERT_NE(knobCopy, nullptr);
    EXPECT_EQ(knobCopy->offset, Point(7, 8));
    EXPECT_EQ(knobCopy->style, 4u);

    auto help = readNode<FHelpButtonNode>({{"locator", "here"}});
    auto helpCopy = binaryCopy(*help);
    ASSERT_NE(helpCopy, nullptr);
    EXPECT_EQ(text8(helpCopy->locator), "here");

    // The element type is spelled out because the three pointers have different classes and no
    // common type could be deduced from them.
    for (FViewNode* node : std::initializer_list<FViewNode*>{loud.get(), knob.get(), group.get()}) {
        MemoryStreamer streamer;
        ASSERT_TRUE(node->write(streamer));
        std::vector<uint8> bytes = streamer.bytes();
        // A single missing byte is the smallest cut, and even then read has to answer false.
        bytes.resize(bytes.size() - 1);
        MemoryStreamer cut(bytes);
        // newInstance gives a node of the same class to read into, so one loop serves all three;
        // the unique_ptr owns it.
        std::unique_ptr<FTagNode> back(node->newInstance());
        EXPECT_FALSE(back->read(cut)) << node->getTagId();
    }
}

TEST(FXmlAttributeAppend, AddsWithTheSeparatorOnlyBetweenTexts) {
    CmArray* list = attributeList({{"style", "a"}});
    appendXmlAttribute(list, "style", "b", '|');
    // An empty or null text adds nothing, not even a bar, so the style stays "a|b".
    appendXmlAttribute(list, "style", "", '|');
    appendXmlAttribute(list, "style", nullptr, '|');
    // This attribute is not in the list yet, so it is created with the text alone and no leading
    // separator.
    appendXmlAttribute(list, "other", "c", '|');
    // A separator of 0 joins the texts directly: "x" and then "y" give "xy".
    appendXmlAttribute(list, "joined", "x", 0);
    appendXmlAttribute(list, "joined", "y", 0);
    EXPECT_STREQ(getXmlAttribute(list, "style"), "a|b");
    EXPECT_STREQ(getXmlAttribute(list, "other"), "c");
    EXPECT_STREQ(getXmlAttribute(list, "joined"), "xy");
    list->dropReference();
}

}  // namespace
