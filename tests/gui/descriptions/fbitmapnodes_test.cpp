// The resource nodes: their attributes read and written back, their binary
// form and what re-reading does to the object a node holds.
#include "gui/descriptions/fbitmapnodes.h"

#include <gtest/gtest.h>

#include <vector>

#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "gui/graphics/udibitmap.h"
#include "gui/views/ucursor.h"
#include "nodesupport.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Values in "size" are left, top, width and height, so 10,20,30,40 becomes the edges 10, 20,
// 10+30=40 and 20+40=60. With both attributes given, right is 3 from "rect", where "size" would
// have made it 40.
TEST(FBitmapNodes, ASectionTakesRectBeforeSizeAndWritesRectOnly) {
    auto both =
        readNode<FSectionNode>({{"path", "a"}, {"rect", "1,2,3,4"}, {"size", "10,20,30,40"}});
    EXPECT_EQ(both->rect.right, 3);
    auto sized = readNode<FSectionNode>({{"path", "a"}, {"size", "10,20,30,40"}});
    EXPECT_EQ(sized->rect.left, 10);
    EXPECT_EQ(sized->rect.top, 20);
    EXPECT_EQ(sized->rect.right, 40);
    EXPECT_EQ(sized->rect.bottom, 60);
    EXPECT_EQ(writtenValue(*sized, "rect"), "10,20,40,60");
    EXPECT_EQ(writtenValue(*sized, "size"), "<absent>");
    EXPECT_TRUE(sized->isValid());
    // A section needs one of the two attributes; a path alone leaves it invalid.
    EXPECT_FALSE(readNode<FSectionNode>({{"path", "a"}})->isValid());
}

// A "*" (2147483647) or the largest values in a size: its far edges wrap at
// the 32-bit limits as the numbers do, and the size reads back as given.
TEST(FBitmapNodes, ASizeWhoseEdgeLiesBeyondTheLargestNumberWrapsAndWritesBackAsGiven) {
    // Here right is 1+2=3, while bottom is 1+2147483647, which wraps to -2147483648. Writing takes
    // top off again, and -2147483648-1 wraps back to 2147483647, so the size survives although the
    // edge is negative.
    auto frame = readNode<FDynamicBitmapNode>({{"path", "knob"}, {"center", "1,1,2,*"}});
    EXPECT_EQ(frame->center.right, 3);
    // The smallest 32-bit number is spelled as a subtraction because 2147483648 does not fit an
    // int, and the minus sign would only apply after that.
    EXPECT_EQ(frame->center.bottom, -2147483647 - 1);
    EXPECT_EQ(writtenValue(*frame, "center"), "1,1,2,2147483647");
    auto section = readNode<FSectionNode>({{"path", "a"}, {"size", "2147483647,5,1,2"}});
    EXPECT_EQ(section->rect.right, -2147483647 - 1);
    EXPECT_EQ(section->rect.bottom, 7);
}

TEST(FBitmapNodes, AFilmStripRunsAtOneHundredWithoutAPositiveInterval) {
    // The null entry stands for a node without the attribute, which must end at the same 100 as
    // zero and a negative value.
    for (const char* interval : std::vector<const char*>{"0", "-5", nullptr}) {
        Attributes attributes{{"path", "s"}, {"framecount", "3"}};
        if (interval)
            attributes.emplace_back("interval", interval);
        EXPECT_EQ(readNode<FFilmStripNode>(attributes)->interval, 100);
    }
    auto strip = readNode<FFilmStripNode>(
        {{"path", "s"}, {"framecount", "3"}, {"interval", "40"}, {"framealign", "horizontal"}});
    EXPECT_EQ(strip->interval, 40);
    EXPECT_EQ(strip->framealign, 1);
    EXPECT_TRUE(strip->isValid());
    // Without a frame count the strip is not valid, whatever its interval became.
    EXPECT_FALSE(readNode<FFilmStripNode>({{"path", "s"}})->isValid());
    auto copy = binaryCopy(*strip);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->framecount, 3);
    EXPECT_EQ(copy->interval, 40);
}

TEST(FBitmapNodes, PathsAreKeptWithSlashesAndWrittenWithBackslashes) {
    // The first literal holds a single backslash, escaped for C++. Both spellings must end in the
    // same kept path and the same written one.
    for (const char* given : {"images\\knob.png", "images/knob.png"}) {
        auto node = readNode<FBitmapNode>({{"path", given}});
        EXPECT_EQ(text8(node->path), "images/knob.png");
        EXPECT_EQ(writtenValue(*node, "path"), "images\\knob.png");
    }
}

TEST(FBitmapNodes, AlphaAndMaskAreWrittenBackAsTheyWereRead) {
    auto none = readNode<FBitmapNode>({{"path", "a"}});
    EXPECT_EQ(none->alpha, -1);
    // An empty text differs from "<absent>": the attribute is written, but with no value, when
    // alpha is -1 or there is no mask.
    EXPECT_EQ(writtenValue(*none, "alpha"), "");
    EXPECT_EQ(writtenValue(*none, "mask"), "");
    auto half = readNode<FBitmapNode>({{"path", "a"}, {"alpha", "128"}, {"mask", "#FF00FF"}});
    // A decimal 128 comes back as two hex digits after a "#", 8*16=128, and the next check reads
    // that form in again, so a written file keeps its alpha.
    EXPECT_EQ(writtenValue(*half, "alpha"), "#80");
    EXPECT_EQ(readNode<FBitmapNode>({{"path", "a"}, {"alpha", "#80"}})->alpha, 128);
    ASSERT_NE(half->getMask(), nullptr);
    // A colour with a known name is written by that name, not in the form it was given.
    EXPECT_EQ(writtenValue(*half, "mask"), "magenta");
}

TEST(FBitmapNodes, TheBinaryFormCarriesThePixelsOfAPicture) {
    auto node =
        readNode<FBitmapNode>({{"name", "k"}, {"path", "a"}, {"mask", "#00FF00"}, {"alpha", "7"}});
    Held<UDIBitmap> picture(new UDIBitmap(Point(3, 2), 32));
    node->setBitmapObject(picture.get());
    Held<FMemoryStream> stream(new FMemoryStream);
    ASSERT_TRUE(node->write(*stream));
    // Reading starts at the stream's position, which stands at the end after the write.
    stream->rewind();
    FBitmapNode copy;
    ASSERT_TRUE(copy.read(*stream));
    EXPECT_EQ(copy.alpha, 7);
    ASSERT_NE(copy.getMask(), nullptr);
    // Colour parts are 16 bits wide with the 8-bit value in the upper byte, so FF is 0xFF00 and
    // not 0xFFFF.
    EXPECT_EQ(copy.getMask()->green, 0xFF00);
    CmObject* object = copy.getBitmapObject();
    ASSERT_NE(object, nullptr);
    // The class is checked first because the static_cast below does no check of its own.
    ASSERT_TRUE(object->isOfClass(UDIBitmap::kClassName, true));
    auto* read = static_cast<UDIBitmap*>(object);
    EXPECT_EQ(read->getWidth(), 3);
    EXPECT_EQ(read->getHeight(), 2);
    // The test never sets opacity or a transparent colour on the bitmap; both come from the node's
    // alpha of 7 and its mask.
    EXPECT_EQ(read->getOpacity(), 7);
    EXPECT_NE(read->getTransparentColor(), nullptr);
}

TEST(FBitmapNodes, AnAnimationKeepsItsUnknownAttributes) {
    auto node = readNode<FAnimationNode>(
        {{"name", "a"}, {"speed", "fast"}, {"mode", "repeat|backward"}, {"class", "x"}});
    // The two words joined by "|" set one bit each, 0x20 and 0x01, and are written back in the
    // same form.
    EXPECT_EQ(node->mode, 0x21);
    Attributes written = writtenAttributes(*node);
    EXPECT_EQ(writtenValue(*node, "speed"), "fast");
    EXPECT_EQ(writtenValue(*node, "bitmap"), "");
    EXPECT_EQ(writtenValue(*node, "mode"), "repeat|backward");
    String kind;
    EXPECT_TRUE(node->getAnimationClass(kind));
    EXPECT_EQ(text8(kind), "x");
    // With no class attribute the call still succeeds and answers "filmstrip", whereas a missing
    // bitmap name is reported as false.
    FAnimationNode bare;
    EXPECT_TRUE(bare.getAnimationClass(kind));
    EXPECT_EQ(text8(kind), "filmstrip");
    EXPECT_FALSE(bare.getBitmapName(kind));
    auto copy = binaryCopy(*node);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(writtenValue(*copy, "speed"), "fast");
    EXPECT_EQ(copy->mode, 0x21);
}

TEST(FBitmapNodes, ACursorDropsItsCursorOnlyWhenPathOrHotSpotChange) {
    auto node = readNode<FCursorNode>({{"path", "c.cur"}, {"hotspot", "3,4"}});
    EXPECT_EQ(node->hotspot.h, 3);
    auto* cursor = new UCursor(nullptr);
    node->setCursorObject(cursor);
    // The test gives up its own reference, so from here the node's reference keeps the cursor
    // alive. Once the hot spot changes below, the pointer must not be followed any more.
    cursor->dropReference();
    // Reading equal values again must leave the held cursor in place; only the pointer is compared
    // to show it.
    CmArray* same = attributeList({{"path", "c.cur"}, {"hotspot", "3,4"}});
    node->readAttributes(same);
    same->dropReference();
    EXPECT_EQ(node->getCursorObject(), cursor);
    CmArray* moved = attributeList({{"path", "c.cur"}, {"hotspot", "5,4"}});
    node->readAttributes(moved);
    moved->dropReference();
    EXPECT_EQ(node->getCursorObject(), nullptr);
    EXPECT_EQ(node->hotspot.h, 5);
    // The hot spot is not part of the binary form.
    auto copy = binaryCopy(*node);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->hotspot.h, 0);
    EXPECT_EQ(text8(copy->path), "c.cur");
}

}  // namespace
