/*
 * Checks how display nodes turn attribute text into fields, fields back into attribute text, and
 * what is left of them after the binary form. readNode builds a node from name and value pairs,
 * writtenValue gives the text written for one attribute, and binaryCopy passes a node through
 * write and read into a second node. The first two tests stay with the text form, including
 * validity and default values. The third compares copies with their sources field by field, then
 * reads shortened byte streams, which have to fail.
 */
#include "gui/descriptions/fdisplaynodes.h"

#include <gtest/gtest.h>

#include "gui/graphics/ucolor.h"
#include "nodesupport.h"
#include "support/fixedtranslator.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Labels and text views share the attribute name "just" but not its written form: a label's
// default is written as an empty string, while a text view writes "left|top" for the same low
// bits.
TEST(FDisplayNodeAttributes, JustificationOfLabelsAndTextViews) {
    struct Case {
        const char* just;
        uint32 value;
        const char* written;
    };
    // Words may be separated by a space when read, but are joined with "|" when written. "right
    // top" gives 2 + 0x10 = 0x12. A missing attribute and the unknown word "middle" both end at
    // the default of 1, which is written as an empty string, while "center" is 0 and keeps its
    // word.
    const Case cases[] = {{nullptr, 1, ""},
                          {"center", 0, "center"},
                          {"right top", 0x12, "right|top"},
                          {"middle", 1, ""},
                          {"wordwrap", 0x40, "wordwrap"}};
    for (const Case& c : cases) {
        // A null entry means the attribute is not passed at all, which is a different input from
        // an empty value.
        auto label = c.just ? readNode<FLabelNode>({{"just", c.just}}) : readNode<FLabelNode>({});
        EXPECT_EQ(label->just, c.value) << (c.just ? c.just : "none");
        EXPECT_EQ(writtenValue(*label, "just"), c.written) << (c.just ? c.just : "none");
    }
    auto autowidth = readNode<FLabelNode>({{"style", "autowidth"}});
    EXPECT_EQ(writtenValue(*autowidth, "style"), "autowidth");

    auto alert = readNode<FTextViewNode>({{"just", "left top"}, {"style", "auto-size"}});
    // The text view keeps its style in the same number as its justification: "left top" supplies
    // 0x11 and "auto-size" adds 0x4000. Writing has to separate them again, so "just" and "style"
    // each get back just their own words.
    EXPECT_EQ(alert->just, 0x4011u);
    EXPECT_EQ(writtenValue(*alert, "just"), "left|top");
    EXPECT_EQ(writtenValue(*alert, "style"), "auto-size");
    // An unset maxwidth is left out of the written attributes, which is not the same as being
    // written with an empty value.
    EXPECT_EQ(writtenValue(*alert, "maxwidth"), "<absent>");
    auto centred =
        readNode<FTextViewNode>({{"just", "center"}, {"style", "edit"}, {"maxwidth", "90"}});
    EXPECT_EQ(centred->just, 0x1000u);
    EXPECT_EQ(writtenValue(*centred, "just"), "");
    EXPECT_EQ(writtenValue(*centred, "maxwidth"), "90");
    auto plain = readNode<FTextViewNode>({});
    EXPECT_EQ(writtenValue(*plain, "style"), "<absent>");
}

TEST(FDisplayNodeAttributes, FieldsDefaultsAndValidity) {
    auto image = readNode<FImageNode>(
        {{"bitmap", "logo"}, {"style", "hrepeat keepaspect"}, {"margins", "1,2,3,4"}});
    EXPECT_TRUE(image->isValid());
    // Both style words end up as bits of one number, 0x100 + 0x2.
    EXPECT_EQ(image->style, 0x102u);
    EXPECT_EQ(image->margins, Rect(1, 2, 3, 4));
    EXPECT_EQ(writtenValue(*image, "style"), "hrepeat|keepaspect");
    EXPECT_EQ(writtenValue(*image, "margins"), "1,2,3,4");
    // An image needs a source to be valid: a bitmap or a collection will do, and with neither it
    // is invalid.
    EXPECT_FALSE(readNode<FImageNode>({})->isValid());
    EXPECT_TRUE(readNode<FImageNode>({{"collection", "c"}})->isValid());

    auto scale = readNode<FBitmapScaleNode>(
        {{"bitmap", "b"}, {"offset", "5"}, {"segmentsize", "3"}, {"maximum", "max"}});
    // The bitmap alone is not enough here. isValid looks at the fields when called, so filling in
    // the background after the read turns the answer to true.
    EXPECT_FALSE(scale->isValid());
    // A point needs two numbers. "5" has one, so the offset becomes 0,0 and not 5,0.
    EXPECT_EQ(scale->offset, Point(0, 0));
    EXPECT_EQ(scale->segmentsize, 3);
    scale->background.assignText8("bg");
    EXPECT_TRUE(scale->isValid());
    EXPECT_EQ(writtenValue(*scale, "offset"), "0,0");

    EXPECT_FALSE(readNode<FBitmapDisplayNode>({{"style", "inactive-dimmed"}})->isValid());

    auto scroll = readNode<FScrollDisplayNode>({{"step", "#10"}});
    // A leading "#" marks a hexadecimal number, so "#10" is 16.
    EXPECT_EQ(scroll->step, 16);
    // Reading attributes replaces the constructor's value even when the attribute is missing: a
    // fresh node has a rate of 150, a node read without "rate" has 0. Code that builds nodes
    // directly therefore starts from another value than code that reads them.
    EXPECT_EQ(scroll->rate, 0);
    EXPECT_EQ(FScrollDisplayNode().rate, 150);
    EXPECT_EQ(writtenValue(*scroll, "rate"), "0");

    EXPECT_FALSE(readNode<FGraphicsViewNode>({})->isValid());
    EXPECT_TRUE(readNode<FLinkViewNode>({{"name", "home"}})->isValid());
    // The translator has to exist before the link is read, since href is translated during the
    // read and holds "Seite" as wide text afterwards.
    FixedTranslator translator(u"Site", u"Seite");
    auto link = readNode<FLinkViewNode>({{"href", "Site"}});
    EXPECT_TRUE(link->href.isWideText());
    EXPECT_EQ(text8(link->href), "Seite");

    auto list = readNode<FListBoxNode>({{"style", "hscroll vlines extLastCol"}});
    // The list style is wider than 32 bits. "extLastCol" is bit 34, seen as 4 after the shift, and
    // the two other words fill the lower half with 0x80001.
    EXPECT_EQ(list->style >> 32, 4u);
    EXPECT_EQ(list->style & 0xFFFFFFFF, 0x80001u);
    EXPECT_EQ(writtenValue(*list, "style"), "hscroll|vlines|extLastCol");
    auto matrix = readNode<FMatrixViewNode>({{"style", "select"}});
    EXPECT_TRUE(matrix->isTag(77));
    EXPECT_EQ(writtenValue(*matrix, "style"), "select");

    auto bar = readNode<FProgressBarNode>({{"style", "nodigits"}});
    EXPECT_EQ(writtenValue(*bar, "style"), "nodigits");

    auto editor = readNode<FTextEditorNode>({{"style", "border"}});
    // No background colour is a null pointer, not a black colour, and it is written as an empty
    // value.
    EXPECT_EQ(editor->bgcolor.get(), nullptr);
    EXPECT_EQ(writtenValue(*editor, "bgcolor"), "");
    auto red = readNode<FPathSelectorNode>({{"bgcolor", "#FF0000"}, {"style", "dirs-only"}});
    ASSERT_NE(red->bgcolor.get(), nullptr);
    // A colour that has a name is written by that name, whatever form it was read in.
    EXPECT_EQ(writtenValue(*red, "bgcolor"), "red");
    EXPECT_EQ(writtenValue(*red, "style"), "dirs-only");
}

// A field that the binary form leaves out does not make the copy fail; the copy just holds another
// value than its source. The checks below therefore fix which fields may be relied on after a
// binary load.
TEST(FDisplayNodeBinary, RoundTripsWithTheirLosses) {
    auto label = readNode<FLabelNode>({{"just", "right"}, {"style", "autowidth"}});
    auto labelCopy = binaryCopy(*label);
    ASSERT_NE(labelCopy, nullptr);
    EXPECT_EQ(labelCopy->just, 2u);
    EXPECT_EQ(labelCopy->style, 1u);

    auto text = readNode<FTextViewNode>({{"just", "left top"}, {"maxwidth", "50"}});
    auto textCopy = binaryCopy(*text);
    ASSERT_NE(textCopy, nullptr);
    EXPECT_EQ(textCopy->just, 0x11u);
    // The maxwidth of 50 is not stored, so the copy has -1. The justification bits do survive.
    EXPECT_EQ(textCopy->maxwidth, -1);

    auto image =
        readNode<FImageNode>({{"bitmap", "b"}, {"collection", "c"}, {"margins", "1,1,2,2"}});
    auto imageCopy = binaryCopy(*image);
    ASSERT_NE(imageCopy, nullptr);
    EXPECT_EQ(text8(imageCopy->bitmap), "b");
    // The bitmap is stored but the collection is not, so an image that has just a collection would
    // lose its source here.
    EXPECT_TRUE(imageCopy->collection.isEmpty());
    EXPECT_EQ(imageCopy->margins, Rect(1, 1, 2, 2));

    auto scale =
        readNode<FBitmapScaleNode>({{"bitmap", "b"}, {"background", "g"}, {"offset", "3,4"}});
    auto scaleCopy = binaryCopy(*scale);
    ASSERT_NE(scaleCopy, nullptr);
    EXPECT_EQ(scaleCopy->offset, Point(3, 4));
    EXPECT_EQ(text8(scaleCopy->background), "g");

    auto scroll =
        readNode<FScrollDisplayNode>({{"bitmapfont", "f"}, {"modeval", "m"}, {"rate", "9"}});
    auto scrollCopy = binaryCopy(*scroll);
    ASSERT_NE(scrollCopy, nullptr);
    // The bitmap font is lost, while the modeval text and the rate come through.
    EXPECT_TRUE(scrollCopy->bitmapfont.isEmpty());
    EXPECT_EQ(text8(scrollCopy->modeval), "m");
    EXPECT_EQ(scrollCopy->rate, 9);

    auto bar = readNode<FProgressBarNode>({{"style", "animated"}});
    auto barCopy = binaryCopy(*bar);
    ASSERT_NE(barCopy, nullptr);
    // The progress bar's style is not stored, so "animated" is gone.
    EXPECT_EQ(barCopy->style, 0u);

    auto list = readNode<FListBoxNode>({{"style", "hscroll vlines extLastCol"}});
    auto listCopy = binaryCopy(*list);
    ASSERT_NE(listCopy, nullptr);
    // The lower 32 bits of the list style are stored. 0x400080001 comes back as 0x80001, which
    // loses "extLastCol".
    EXPECT_EQ(listCopy->style, 0x80001u);

    auto link = readNode<FLinkViewNode>({{"href", "http://x"}});
    auto linkCopy = binaryCopy(*link);
    ASSERT_NE(linkCopy, nullptr);
    EXPECT_EQ(text8(linkCopy->href), "http://x");

    auto display = readNode<FBitmapDisplayNode>({{"bitmap", "d"}, {"style", "inactive-nodraw"}});
    auto displayCopy = binaryCopy(*display);
    ASSERT_NE(displayCopy, nullptr);
    EXPECT_EQ(displayCopy->style, 2u);

    auto graphics = readNode<FGraphicsViewNode>({{"script", "draw"}});
    auto graphicsCopy = binaryCopy(*graphics);
    ASSERT_NE(graphicsCopy, nullptr);
    EXPECT_EQ(text8(graphicsCopy->script), "draw");

    // Editors store a colour-present flag and the colour only when held.
    auto plain = readNode<FTextEditorNode>({{"style", "wordwrap"}});
    MemoryStreamer plainBytes;
    ASSERT_TRUE(plain->write(plainBytes));
    auto red = readNode<FTextEditorNode>({{"style", "wordwrap"}, {"bgcolor", "#FF0000"}});
    MemoryStreamer redBytes;
    ASSERT_TRUE(red->write(redBytes));
    // Both nodes have the same style and both store the flag, so the difference in length is the
    // colour alone: 6 bytes, room for three 16-bit channels.
    EXPECT_EQ(redBytes.bytes().size(), plainBytes.bytes().size() + 6);
    auto redCopy = binaryCopy(*red);
    ASSERT_NE(redCopy, nullptr);
    ASSERT_NE(redCopy->bgcolor.get(), nullptr);
    EXPECT_EQ(redCopy->bgcolor.get()->getRGB(), 0xFF0000u);
    auto plainCopy = binaryCopy(*plain);
    ASSERT_NE(plainCopy, nullptr);
    EXPECT_EQ(plainCopy->bgcolor.get(), nullptr);
    EXPECT_EQ(plainCopy->style, 2u);

    // Cut forms fail, also where the stored part after the common one is
    // only numbers or the script.
    for (FViewNode* node :
         std::initializer_list<FViewNode*>{scroll.get(), graphics.get(), red.get()}) {
        MemoryStreamer streamer;
        ASSERT_TRUE(node->write(streamer));
        std::vector<uint8> bytes = streamer.bytes();
        // One byte less is the smallest cut, so it falls in the last stored field. A read that
        // ignored the result of that last step would wrongly report success.
        bytes.resize(bytes.size() - 1);
        MemoryStreamer cut(bytes);
        // newInstance makes an empty node of the same class as the source, so the read goes
        // through that class's own code although the loop knows just the base type.
        std::unique_ptr<FTagNode> back(node->newInstance());
        EXPECT_FALSE(back->read(cut)) << node->getTagId();
    }
}

}  // namespace
