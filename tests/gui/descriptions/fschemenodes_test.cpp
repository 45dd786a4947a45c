/*
 * Checks colour, size and font nodes and their exchange with the main scheme. Values given in a
 * node win, and missing ones are filled in from the scheme, so the tests create a MainScheme
 * before they read nodes that depend on it. A font node is resolved in steps, through its face
 * list, the standard families and the scheme's font of the same name, and a failed step leaves the
 * caller's font unchanged. The last tests load a description into the scheme, save the scheme into
 * nodes and XML, and load that XML again.
 */
#include "gui/descriptions/fschemenodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "containers/fmemorystream.h"
#include "gui/descriptions/fstructurenodes.h"
#include "gui/descriptions/fviewnode.h"
#include "gui/graphics/ufont.h"
#include "nodesupport.h"
#include "support/fontconfigleaks.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Narrows the name one unit at a time, which is exact for ASCII names but not for others. A null
// name gives an empty string.
std::string familyOf(const UFont& font) {
    std::string out;
    for (const char16* c = font.getName(); c && *c; c++) out += static_cast<char>(*c);
    return out;
}

TEST(FColorAndSizeNodes, AttributesBinaryAndDefaults) {
    MainScheme scheme;
    auto color = readNode<FColorNode>({{"name", "back"}, {"value", "#D0784A"}});
    // Channels have 16 bits and the text has 8 for each, which go into the upper half: "D0"
    // becomes 0xD000.
    EXPECT_EQ(color->value.red, 0xD000);
    EXPECT_EQ(color->value.green, 0x7800);
    EXPECT_EQ(color->value.blue, 0x4A00);
    EXPECT_EQ(writtenAttributes(*color),
              (Attributes{{"name", "back"}, {"data", ""}, {"value", "#D0784A"}}));
    // These channels use their lower halves too. The binary copy must return them exactly, which
    // the six-digit text could not do: 0x1234 would shrink to 12.
    color->value.setChannels(0x1234, 0x5678, 0x9ABC);
    auto stored = binaryCopy(*color);
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->value == color->value);
    auto schemeName = readNode<FColorNode>({{"value", "buttonface"}});
    // A name the scheme knows is replaced by the scheme's present colour during the read. An
    // unknown name gives a default-constructed colour.
    EXPECT_TRUE(schemeName->value == scheme->getColor(UScheme::findColor("buttonface")));
    auto unknown = readNode<FColorNode>({{"value", "nosuchcolour"}});
    EXPECT_TRUE(unknown->value == UColor());

    struct Case {
        Attributes attributes;
        int32 value;
    };
    // A missing or empty value falls back to the scheme's metric of that name, 8 for margin and 28
    // for buttonheight. "px" is not empty, so it is read as a number and gives 0, not 8. A name
    // the scheme doesn't know has nothing to fall back to and is also 0.
    const Case sizes[] = {
        {{{"name", "margin"}}, 8},
        {{{"name", "buttonheight"}, {"value", ""}}, 28},
        {{{"name", "margin"}, {"value", "3px"}}, 3},
        {{{"name", "margin"}, {"value", "px"}}, 0},
        {{{"name", "mine"}}, 0},
    };
    for (const Case& c : sizes)
        EXPECT_EQ(readNode<FSizeNode>(c.attributes)->value, c.value) << c.attributes.size();
    auto size = readNode<FSizeNode>({{"name", "gap"}, {"value", "-4"}});
    EXPECT_EQ(writtenAttributes(*size),
              (Attributes{{"name", "gap"}, {"data", ""}, {"value", "-4"}}));
    auto sizeCopy = binaryCopy(*size);
    ASSERT_NE(sizeCopy, nullptr);
    EXPECT_EQ(sizeCopy->value, -4);
}

TEST(FFontNodeAttributes, ReadWrittenAndStoredWithTheirLosses) {
    FFontNode fresh;
    EXPECT_EQ(fresh.size, 12);
    EXPECT_FALSE(fresh.isValid());
    auto font = readNode<FFontNode>({{"name", "smalldata"},
                                     {"face", "Foo, Bar"},
                                     {"size", "9pt"},
                                     {"style", "italic bold"},
                                     {"mode", "opaque"},
                                     {"color", "#D0784A"}});
    EXPECT_TRUE(font->isValid());
    EXPECT_EQ(font->size, 9);
    // Bold and italic are added to 3, and they are written in a fixed order whatever the order in
    // the input.
    EXPECT_EQ(font->style, 0x3);
    EXPECT_EQ(font->mode, 1);
    EXPECT_EQ(writtenAttributes(*font), (Attributes{{"name", "smalldata"},
                                                    {"data", ""},
                                                    {"face", "Foo, Bar"},
                                                    {"size", "9"},
                                                    {"style", "bold|italic"},
                                                    {"mode", "opaque"},
                                                    {"color", "#D0784A"}}));
    auto plain = readNode<FFontNode>({{"face", "X"}, {"size", ""}, {"mode", "transparent"}});
    // An empty size keeps the 12 of a fresh node.
    EXPECT_EQ(plain->size, 12);
    EXPECT_EQ(plain->mode, 0);
    EXPECT_EQ(writtenValue(*plain, "style"), "");
    // A mode of 0 has no written word, so "transparent" is read but comes back as an empty value.
    EXPECT_EQ(writtenValue(*plain, "mode"), "");
    EXPECT_EQ(writtenValue(*plain, "color"), "black");

    // Style and mode are stored in 16 bits, so these values are chosen not to fit. 0x12345 loses
    // its leading 1 and becomes 0x2345. -0x10001 is 0xFFFEFFFF in 32 bits, its lower half is
    // 0xFFFF, and that reads back as -1 with its sign.
    font->style = 0x12345;
    font->mode = -0x10001;
    auto copy = binaryCopy(*font);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(text8(copy->face), "Foo, Bar");
    EXPECT_EQ(copy->size, 9);
    EXPECT_EQ(copy->style, 0x2345);
    EXPECT_EQ(copy->mode, -1);
    EXPECT_TRUE(copy->color == font->color);
}

TEST(FFontNodeResolution, FaceListStandardFamiliesAndSchemeFonts) {
    MainScheme scheme;
    // The odd starting font makes it visible whether a call wrote to it.
    UFont font(0, u"Untouched", 3);
    auto node = readNode<FFontNode>({{"face", "No Such Family,, DejaVu Sans Mono , DejaVu Sans"},
                                     {"size", "15"},
                                     {"style", "bold"},
                                     {"color", "#102030"}});
    // The faces are tried from left to right. The unknown family and the empty entry between the
    // commas are skipped, and the blanks around a name are ignored, so the second family wins
    // here. The test needs both DejaVu families to be installed.
    ASSERT_TRUE(node->resolveFace(font));
    EXPECT_EQ(familyOf(font), "DejaVu Sans Mono");
    EXPECT_EQ(font.getSize(), 15);
    EXPECT_EQ(font.getStyle(), 1);
    EXPECT_EQ(font.getColor().getRGB(), 0x102030u);
    // The same two families in the other order give the other result, so the position in the list
    // decides.
    node->face.assignText8("DejaVu Sans, DejaVu Sans Mono");
    ASSERT_TRUE(node->resolveFont(font));
    EXPECT_EQ(familyOf(font), "DejaVu Sans");

    // Standard family names: here the font table finds their stand-ins
    // first, so the standard font is asked for on its own.
    auto standard = readNode<FFontNode>({{"face", "Nothing, courier"}, {"size", "10"}});
    UFont made(0, u"Untouched", 3);
    auto none = readNode<FFontNode>({{"face", "Nothing, No Such"}});
    // No entry names a known family, so both calls return false and leave the font as it was. That
    // lets a caller go on with what it had.
    EXPECT_FALSE(none->resolveStandardFace(made));
    EXPECT_FALSE(none->resolveFace(made));
    EXPECT_EQ(familyOf(made), "Untouched");
    ASSERT_TRUE(standard->resolveStandardFace(made));
    UFont courier(3, 10);
    // The family behind "courier" depends on the installed fonts, so the result is compared with
    // standard font 3 and not with a fixed name.
    EXPECT_EQ(familyOf(made), familyOf(courier));
    EXPECT_EQ(made.getSize(), 10);
    EXPECT_EQ(made.getFactor(), 1.0f);

    // The template's fonts: the scheme's "smalldata" made bold in its own
    // colour, or in the node's colour with the scheme font's style.
    UFont& smalldata = scheme->getFont(UScheme::findFont("smalldata"));
    smalldata.setStyle(UFont::kItalic);
    smalldata.setColor(UColor(0x336699u));
    smalldata.setMode(1);
    auto bold = readNode<FFontNode>({{"name", "smalldata"}, {"style", "bold"}});
    UFont first;
    ASSERT_TRUE(bold->resolveFont(first));
    EXPECT_EQ(first.getSize(), smalldata.getSize());
    // The node's style replaces the scheme font's: the result is bold, not bold and italic.
    EXPECT_EQ(first.getStyle(), UFont::kBold);
    EXPECT_EQ(first.getColor().getRGB(), 0x336699u);
    // The mode is the node's 0, not the scheme font's 1, while the colour and the size come from
    // the scheme.
    EXPECT_EQ(first.getMode(), 0);
    auto coloured = readNode<FFontNode>({{"name", "smalldata"}, {"color", "#D0784A"}});
    UFont second;
    ASSERT_TRUE(coloured->resolveSchemeFont(second));
    // Without a style in the node the scheme font's italic is kept, and the node's colour is used.
    EXPECT_EQ(second.getStyle(), UFont::kItalic);
    EXPECT_EQ(second.getColor().red, 0xD000);
    auto black = readNode<FFontNode>({{"name", "smalldata"}, {"color", "#000000"}});
    UFont third;
    ASSERT_TRUE(black->resolveSchemeFont(third));
    // Black counts as no colour given, so even an explicit "#000000" ends with the scheme font's
    // colour. Black can't be asked for through this path.
    EXPECT_EQ(third.getColor().getRGB(), 0x336699u);

    UFont kept(0, u"Kept", 7);
    // Neither the name nor the face can be resolved here, and the next node has neither of them.
    // Both calls have to leave the font's family and size alone.
    EXPECT_FALSE(readNode<FFontNode>({{"name", "nosuch"}, {"face", "No Such"}})->resolveFont(kept));
    EXPECT_FALSE(readNode<FFontNode>({})->resolveFont(kept));
    EXPECT_EQ(familyOf(kept), "Kept");
    EXPECT_EQ(kept.getSize(), 7);
}

TEST(FFontNodeResolution, EnclosingFontIsTheInnermostFontAround) {
    MainScheme scheme;
    FTagNode root;
    // The tree is root with outer and outside, outer with direct and inner, and inner with frame,
    // which holds deep. The sizes 30 and 21 tell which font node was used.
    auto* outer = new FFontNode("smalldata");
    outer->size = 30;
    auto* inner = new FFontNode;
    inner->face.assignText8("courier");
    inner->size = 21;
    auto* frame = new FTagNode;
    auto* deep = new FViewNode;
    auto* direct = new FViewNode;
    auto* outside = new FViewNode;
    root.addChild(outer);
    root.addChild(outside);
    outer->addChild(direct);
    outer->addChild(inner);
    inner->addChild(frame);
    frame->addChild(deep);

    UFont font(0, u"Before", 5);
    // The outer font is a sibling of this view, not a parent, so it doesn't count.
    EXPECT_FALSE(outside->getEnclosingFont(font));
    EXPECT_EQ(familyOf(font), "Before");
    // The search goes up past the plain frame node and stops at the first font, inner, with size
    // 21.
    ASSERT_TRUE(deep->getEnclosingFont(font));
    EXPECT_EQ(font.getSize(), 21);
    ASSERT_TRUE(direct->getEnclosingFont(font));
    // The outer node has a name but no face, so it resolves to the scheme's font, and the size
    // comes from there, not from the 30 set on the node.
    EXPECT_EQ(font.getSize(), scheme->getFont(UScheme::findFont("smalldata")).getSize());
    // A font node is not its own enclosing font: the search starts at the parent. That gives outer
    // for inner, and nothing for outer or for a node without a parent.
    ASSERT_TRUE(inner->getEnclosingFont(font));
    EXPECT_FALSE(outer->getEnclosingFont(font));
    FFontNode lone;
    EXPECT_FALSE(lone.getEnclosingFont(font));
}

TEST(FFontNodeResolution, SetFromFontCopiesTheFontButNotNameOrData) {
    UFont font(0, u"DejaVu Sans", 17, static_cast<int16>(0x8001), 1);
    font.setColor(UColor(0x445566u));
    FFontNode node("label");
    node.data.assignText8("d");
    node.setFromFont(font);
    EXPECT_EQ(text8(node.face), "DejaVu Sans");
    EXPECT_TRUE(node.face.isWideText());
    EXPECT_EQ(node.size, 17);
    // The font's style is a signed 16-bit value, and its sign is kept when it is widened: 0x8001
    // is -32767, not 32769.
    EXPECT_EQ(node.style, -0x7FFF);
    EXPECT_EQ(node.mode, 1);
    EXPECT_EQ(node.color.getRGB(), 0x445566u);
    EXPECT_EQ(text8(node.name), "label");
    EXPECT_EQ(text8(node.data), "d");
}

// --- the scheme's entries through the nodes ---------------------------------------

TEST(SchemeSectionNodes, TheSchemeTakesAndSavesItsEntriesThroughTheNodes) {
    // The scheme gets its initial colours and fonts before the description is prepared, so that
    // the entries are laid over known values.
    MainScheme scheme;
    scheme->initColors();
    scheme->initFonts();
    auto description = preparedDescription(
        "<skin><scheme>"
        "<size name=\"buttonheight\" value=\"31\"/>"
        "<size name=\"nosuch\" value=\"5\"/>"
        "<color name=\"buttonface\" value=\"#102030\"/>"
        "<color name=\"accent\" value=\"#A0B0C0\"/>"
        "<font name=\"label\" face=\"No Such, DejaVu Sans Mono\" size=\"15\" style=\"bold\"/>"
        "<font name=\"data\" face=\"No Such\" size=\"40\"/>"
        "</scheme></skin>");
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(scheme->getMetric(UScheme::findMetric("buttonheight")), 31);
    EXPECT_EQ(scheme->getColor(UScheme::findColor("buttonface")).getRGB(), 0x102030u);
    UColor accent;
    // "accent" is not looked up by index like "buttonface" but by its name among the skin colours,
    // where the description has put it.
    ASSERT_EQ(scheme->findSkinColor("accent", accent), 1);
    EXPECT_EQ(accent.getRGB(), 0xA0B0C0u);
    UFont& label = scheme->getFont(UScheme::findFont("label"));
    EXPECT_EQ(familyOf(label), "DejaVu Sans Mono");
    EXPECT_EQ(label.getSize(), 15);
    EXPECT_EQ(label.getStyle(), 1);
    // This entry names a family that can't be found, so the scheme's font is kept as a whole: the
    // size of 40 is not taken over either.
    EXPECT_NE(scheme->getFont(UScheme::findFont("data")).getSize(), 40);

    // Saved into a section as nodes with their fields, the scheme reads
    // back from that section the same values.
    UIDescription saved;
    ASSERT_TRUE(saved.saveScheme(&*scheme));
    FTagNode* section = saved.getSchemeNode();
    // The colours first, then the metrics, then the fonts.
    std::vector<int32> runs;
    // Takes down a tag number just where it differs from the one before. Three entries in the
    // result mean that each kind stands together in one block; a size between two colours would
    // give more.
    for (int32 i = 0; i < section->getChildCount(); i++)
        if (runs.empty() || runs.back() != section->getChild(i)->getTagId())
            runs.push_back(section->getChild(i)->getTagId());
    EXPECT_EQ(runs, (std::vector<int32>{FTagNode::kColor, FTagNode::kSize, FTagNode::kFont}));
    // The tag number passed along, 23 for sizes, 22 for colours and 37 for fonts, is what makes
    // the cast to the node class right. With another number the cast would give a pointer of the
    // wrong type.
    auto* height = static_cast<FSizeNode*>(section->findChild("buttonheight", 23, false));
    ASSERT_NE(height, nullptr);
    EXPECT_EQ(height->value, 31);
    auto* face = static_cast<FColorNode*>(section->findChild("buttonface", 22, false));
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->value.getRGB(), 0x102030u);
    auto* labelNode = static_cast<FFontNode*>(section->findChild("label", 37, false));
    ASSERT_NE(labelNode, nullptr);
    // The family that was found is saved, not the list it was chosen from, so "No Such" is gone.
    EXPECT_EQ(text8(labelNode->face), "DejaVu Sans Mono");
    EXPECT_EQ(labelNode->size, 15);
    EXPECT_EQ(labelNode->style, 1);
    EXPECT_TRUE(labelNode->data.isEmpty());

    FMemoryStream stream;
    ASSERT_TRUE(saved.writeXml(&stream));
    // The saved text has no skin element around it, so one is added to make it readable as a
    // description. The length is passed explicitly, so the stream needs no closing zero.
    std::string xml = "<skin>" +
                      std::string(reinterpret_cast<const char*>(stream.getData()),
                                  static_cast<size_t>(stream.getSize())) +
                      "</skin>";
    // A second scheme is set up before the XML is read, so the checks below compare what arrives
    // from the text with the values first loaded.
    MainScheme other;
    other->initColors();
    other->initFonts();
    auto again = preparedDescription(xml);
    ASSERT_NE(again, nullptr) << xml;
    EXPECT_EQ(other->getMetric(UScheme::findMetric("buttonheight")), 31);
    EXPECT_EQ(other->getColor(UScheme::findColor("buttonface")).getRGB(), 0x102030u);
    EXPECT_EQ(familyOf(other->getFont(UScheme::findFont("label"))), "DejaVu Sans Mono");
    EXPECT_EQ(other->getFont(UScheme::findFont("label")).getSize(), 15);
}

TEST(SchemeSectionNodes, SetSchemeColorFindsOrAppendsTheEntry) {
    UIDescription description;
    description.setSchemeColor("back", UColor(0x010203u));
    // The same name again changes the existing entry, so three calls leave two children and the
    // later colour wins.
    description.setSchemeColor("back", UColor(0x040506u));
    description.setSchemeColor("fore", UColor(0x070809u));
    FTagNode* section = description.getSchemeNode();
    EXPECT_EQ(section->getChildCount(), 2);
    UColor found;
    ASSERT_TRUE(description.findSchemeColor("back", found));
    EXPECT_EQ(found.getRGB(), 0x040506u);
    // The appended entry is linked to its section in both directions, which lookups that go
    // upwards depend on.
    EXPECT_EQ(section->getChild(1)->getParent(), section);
}

}  // namespace
