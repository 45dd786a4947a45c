// The scheme: its tables, activation, skins and colour themes, its slots and
// control factories, and the system scheme.
#include "gui/views/uscheme.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coregraphics/hitheme.h"
#include "gui/core/ulanguage.h"
#include "gui/graphics/ufonttable.h"
#include "gui/graphics/umainschemecolors.h"
#include "gui/views/uview.h"
#include "support/freshprocess.h"
#include "support/fuzzseedfile.h"
#include "support/schemenode.h"
#include "support/temporaryfolder.h"

namespace Kestrovan {
namespace {

using KestrovanTest::SchemeNode;

// Keeps the low byte of each 16-bit unit, which loses nothing for ASCII face names such as
// "Monaco".
std::string nameOf(const UFont& font) {
    std::string out;
    for (const char16* c = font.getName(); *c; c++) out += static_cast<char>(*c);
    return out;
}

// The section as the scheme section fuzz target reads it: per entry a tag
// byte (0 size, 1 font, 2 colour), then name, data and value, each ended by 0.
std::string fuzzInputOf(const SchemeNode& section) {
    std::string out;
    // The closing zero is added for an empty text too, so an entry always gives three terminated
    // strings after its tag byte and the next entry starts where a reader expects it.
    auto add = [&out](const String& text) {
        // narrow() converts the string it is called on, so it works on a copy; 65001 is the UTF-8
        // code page.
        String narrow(text);
        narrow.narrow(65001);
        // A null from chars8() counts as empty text, since appending a null pointer to a
        // std::string is undefined.
        out += narrow.chars8() ? narrow.chars8() : "";
        out += '\0';
    };
    for (int32 i = 0; i < section.getChildCount(); i++) {
        SchemeNode* entry = section.getChild(i);
        int32 tag = entry->getTagId();
        out += static_cast<char>(tag == UScheme::kSizeTag    ? 0
                                 : tag == UScheme::kFontTag  ? 1
                                 : tag == UScheme::kColorTag ? 2
                                                             : tag);
        add(entry->name);
        add(entry->data);
        add(entry->value);
    }
    return out;
}

// A scheme activated as the application activates it.
struct ActiveScheme : UScheme {
    // initFonts() also rewrites metrics 6 and 12 from the theme, so a test must set those two
    // after construction for its values to last.
    ActiveScheme() {
        initColors();
        initFonts();
    }
};

// Asks the theme at run time instead of holding a fixed colour, so the tests expect whatever
// highlight the platform gives.
UColor themeHighlight() {
    CFObject<CGColorRef> colour;
    HIThemeBrushCreateCGColor(kThemeBrushPrimaryHighlightColor, &colour);
    return colorFromNSColor(colour);
}

// A lookup matches the whole name with its case: "datafield" misses although "datafieldledback"
// starts with it, and "Buttonface" misses for its capital. A miss, an empty name and a null name
// give -1.
TEST(UScheme, LooksNamesUpExactly) {
    struct Case {
        // The three lookups share one signature, so a pointer to each lets one table and one loop
        // check them.
        int32 (*find)(const char*);
        const char* name;
        int32 index;
    } cases[] = {
        {&UScheme::findColor, "buttonface", 0},
        {&UScheme::findColor, "Buttonface", -1},
        {&UScheme::findColor, "datafieldledback", 38},
        {&UScheme::findColor, "datafield", -1},
        {&UScheme::findMetric, "expansionboxheight", 17},
        {&UScheme::findMetric, "margin", 0},
        {&UScheme::findFont, "smallsongpos", 13},
        {&UScheme::findFont, "data", 4},
        {&UScheme::findFont, "", -1},
        {&UScheme::findFont, nullptr, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.find(c.name), c.index) << (c.name ? c.name : "null");
    EXPECT_STREQ(UScheme::getColorName(35), "hyperlink");
    EXPECT_STREQ(UScheme::getMetricName(12), "tabheight");
    EXPECT_STREQ(UScheme::getFontName(7), "monospaced");
    // Index 38 is in use, as the lookup of "datafieldledback" showed, so 39 is the first index
    // past it. An index out of range gives null, not an empty name.
    EXPECT_EQ(UScheme::getColorName(39), nullptr);
    EXPECT_EQ(UScheme::getMetricName(-1), nullptr);
}

TEST(UScheme, ANewSchemeHasTheDefaultMetricsAndAWhiteKeyColour) {
    UScheme scheme;
    // In the order of the metric names: slot 0 "margin" is 8, slot 6 "scrollbarwidth" 15, slot 12
    // "tabheight" 23 and slot 17 "expansionboxheight" 11.
    const int32 defaults[UScheme::kMetricCount] = {8,  28, 82, 20, 80, 2, 15, 14, 18,
                                                   18, 2,  2,  23, 50, 3, 16, 11, 11};
    for (int32 i = 0; i < UScheme::kMetricCount; i++)
        EXPECT_EQ(scheme.getMetric(i), defaults[i]) << UScheme::getMetricName(i);
    // The cast chooses the constructor: an int32 is the number of a named colour, here white,
    // while a uint32, as below, is an RGB value.
    EXPECT_EQ(scheme.getKeyColor(), UColor(int32(1)));
    EXPECT_FALSE(scheme.isSkinDefined());
    scheme.setKeyColor(UColor(uint32(0x123456)));
    EXPECT_EQ(scheme.getKeyColor().getRGB(), 0x123456u);
}

TEST(UScheme, ActivationTakesNamedSystemAndThemeColours) {
    ActiveScheme scheme;
    // A slot keeps its colour twice, in a pen for lines and in a brush for fills, and activation
    // has to leave the two equal.
    for (int32 i = 0; i < UScheme::kColorCount; i++)
        EXPECT_EQ(scheme.getPen(i).color, scheme.getBrush(i).getColor()) << i;
    struct Named {
        const char* name;
        int32 namedColour;
    } named[] = {{"hyperlink", 18}, {"windowback", 4},   {"dialogback", 4}, {"panelback", 4},
                 {"menuback", 4},   {"tooltipback", 25}, {"frame", 0},      {"framebottom", 7}};
    for (const Named& n : named)
        EXPECT_EQ(scheme.getColor(UScheme::findColor(n.name)), UColor(n.namedColour)) << n.name;
    EXPECT_EQ(scheme.getColor(UScheme::findColor("buttonbottom")), getSystemColor(8));
    EXPECT_EQ(scheme.getColor(UScheme::findColor("sortmarker")), getSystemColor(29));
    EXPECT_EQ(scheme.getColor(UScheme::findColor("select")), themeHighlight());
    EXPECT_EQ(scheme.getColor(UScheme::findColor("listselect")), themeHighlight());
    // Shows that the two checks above can tell the theme's highlight from system colour 20; were
    // they equal, a scheme that took the wrong one would still pass.
    EXPECT_NE(themeHighlight(), getSystemColor(20));
}

TEST(UScheme, TakesFontsFromTheFontTableAtTheTablesSizesAndTheThemesMetrics) {
    UScheme scheme;
    // Values the theme does not give, so the 15 and 23 expected below can only come from
    // initFonts() replacing them.
    scheme.setMetric(6, 99);
    scheme.setMetric(12, 99);
    scheme.initFonts();
    UFontTable* table = UFontTable::instance();
    // One size per font slot. Slot 6, at 14, is the one bold slot, which the style check in the
    // loop singles out.
    const int32 sizes[UScheme::kFontCount] = {13, 11, 10, 9, 11, 10, 14, 12, 9, 11, 12, 11, 12, 10};
    for (int32 i = 0; i < UScheme::kFontCount; i++) {
        EXPECT_EQ(scheme.getFont(i).getSize(), sizes[i]) << i;
        EXPECT_EQ(scheme.getFont(i).getStyle(), i == 6 ? UFont::kBold : 0) << i;
    }
    // An ASSERT, because the next check dereferences the table's answer, which is null for a face
    // it lacks.
    ASSERT_NE(table->findFont(u"Lucida Grande"), nullptr);
    EXPECT_EQ(nameOf(scheme.getFont(0)), nameOf(*table->findFont(u"Lucida Grande")));
    EXPECT_EQ(nameOf(scheme.getFont(7)), nameOf(*table->findFont(u"Monaco")));
    EXPECT_EQ(scheme.getMetric(6), 15);
    EXPECT_EQ(scheme.getMetric(12), 23);

    // The language is shared by the whole program, so it is put back at once. That is early enough
    // to leave the fonts alone: initFonts() reads it while it runs, and the fonts it made stay as
    // they are.
    int32 language = ULanguage::instance().getLanguage();
    ULanguage::instance().setLanguage(ULanguage::kJapanese);
    scheme.initFonts();
    ULanguage::instance().setLanguage(language);
    // In Japanese each slot takes Osaka in place of its own face but keeps its size, so slot 6 is
    // still 14.
    for (int32 i = 0; i < UScheme::kFontCount; i++)
        EXPECT_EQ(nameOf(scheme.getFont(i)), nameOf(*table->findFont(u"Osaka"))) << i;
    EXPECT_EQ(scheme.getFont(6).getSize(), 14);
}

// With no font at all the scheme still gets fonts: the faces of its table,
// which the platform resolves as it can.
TEST(UScheme, FontsOfAnEmptyFontTableFallBackToTheTablesFaces) {
    // In this style the child is a fresh start of the test program, so no earlier test has built
    // the shared font table there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The configuration names a cache folder but no font folder, and its variable is set before
    // the first use of the font table, so the table comes up with 0 fonts. The checks run in the
    // child and the parent sees only its exit code; the block has to end by exiting, as merely
    // returning would fail the test.
    EXPECT_EXIT(
        {
            KestrovanTest::TemporaryFolder folder;
            folder.write("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" +
                                           folder.path() + "</cachedir></fontconfig>\n");
            setenv("FONTCONFIG_FILE", (folder / "fonts.conf").c_str(), 1);
            ASSERT_EQ(UFontTable::instance()->getCount(), 0);
            UScheme scheme;
            EXPECT_EQ(scheme.initFonts(), 1);
            EXPECT_EQ(nameOf(scheme.getFont(0)), "Lucida Grande");
            EXPECT_EQ(nameOf(scheme.getFont(8)), "Monaco");
            EXPECT_EQ(scheme.getFont(8).getSize(), 9);
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0), "");
}

TEST(UScheme, SkinColoursAreMadeReplacedFoundAndForgottenOnReset) {
    ActiveScheme scheme;
    // A miss answers 0 and leaves the caller's colour as it was, which this starting value makes
    // visible.
    UColor found(uint32(0x010203));
    EXPECT_EQ(scheme.findSkinColor("knob", found), 0);
    EXPECT_EQ(found.getRGB(), 0x010203u);
    // The second "knob" replaces the first, while "Knob" differs in case and is a colour of its
    // own, so three calls leave two colours.
    scheme.setSkinColor("knob", UColor(uint32(0xAA0000)));
    scheme.setSkinColor("knob", UColor(uint32(0x00BB00)));
    scheme.setSkinColor("Knob", UColor(uint32(0x0000CC)));
    EXPECT_EQ(scheme.getSkinColorCount(), 2);
    EXPECT_EQ(scheme.findSkinColor("knob", found), 1);
    EXPECT_EQ(found.getRGB(), 0x00BB00u);

    UColor out;
    // A skin colour beats the default passed along. Without one the default is used, and the three
    // getters differ in its form: the number of a named colour, an RGB value, or a slot of this
    // scheme.
    scheme.getNamedColor("knob", 18, out);
    EXPECT_EQ(out.getRGB(), 0x00BB00u);
    scheme.getNamedColor("lever", 18, out);
    EXPECT_EQ(out, UColor(int32(18)));
    scheme.getNamedColorRGB("lever", 0x445566, out);
    EXPECT_EQ(out.getRGB(), 0x445566u);
    scheme.getNamedColorScheme("lever", 35, out);
    EXPECT_EQ(out, scheme.getColor(35));

    scheme.setSkinDefined();
    EXPECT_EQ(scheme.resetSchemeToDefaults(), 1);
    EXPECT_EQ(scheme.getSkinColorCount(), 0);
    EXPECT_FALSE(scheme.isSkinDefined());
    EXPECT_EQ(scheme.findSkinColor("knob", found), 0);
}

TEST(UScheme, ASkinsSchemeSectionSetsMetricsFontsAndColours) {
    ActiveScheme scheme;
    SchemeNode section;
    // Usable and unusable entries are mixed. "gutter" is no metric and "wide" is no number, so
    // both are passed over, with tabwidth staying at 50, while the entries around them still take
    // effect.
    section.add(UScheme::kSizeTag, "margin", "10");
    section.add(UScheme::kSizeTag, "scrollbarwidth", "30");
    section.add(UScheme::kSizeTag, "gutter", "5");
    section.add(UScheme::kSizeTag, "tabwidth", "wide");
    section.add(UScheme::kColorTag, "text", "#102030");
    // A colour entry whose name is no scheme slot becomes a skin colour, and the second "knob"
    // replaces the first. The unreadable text for "frame" leaves slot 6 at its colour from
    // activation.
    section.add(UScheme::kColorTag, "knob", "#405060");
    section.add(UScheme::kColorTag, "knob", "#708090");
    section.add(UScheme::kColorTag, "frame", "not a colour");
    // For a font the size is followed by a list of faces, tried in order: "Nowhere" is missing, so
    // "data" gets Monaco at 20. Where no face is found, as for "label", the size of 30 is dropped
    // too.
    section.add(UScheme::kFontTag, "data", "20", "Nowhere, Monaco");
    section.add(UScheme::kFontTag, "label", "30", "Nowhere");
    section.add(UScheme::kFontTag, "caption", "30", "Monaco");
    // Carries a metric's name under a tag that is none of the three, so margin has to end at 10
    // and not at 40.
    section.add(4, "margin", "40");
    // A copy, because getFont() gives access to the scheme's own font, which the load could
    // change.
    UFont label(scheme.getFont(1));

    EXPECT_EQ(scheme.loadSchemeFromDescription(section), 1);
    EXPECT_TRUE(scheme.isSkinDefined());
    EXPECT_EQ(scheme.getMetric(0), 10);
    EXPECT_EQ(scheme.getMetric(6), 30);
    EXPECT_EQ(scheme.getMetric(13), 50);
    EXPECT_EQ(scheme.getColor(26).getRGB(), 0x102030u);
    EXPECT_EQ(scheme.getPen(26).color.getRGB(), 0x102030u);
    EXPECT_EQ(scheme.getColor(6), UColor(int32(0)));
    UColor knob;
    ASSERT_EQ(scheme.findSkinColor("knob", knob), 1);
    EXPECT_EQ(knob.getRGB(), 0x708090u);
    // "text" and "frame" are slots of the scheme, so neither counts here, not even "frame" with
    // its bad value.
    EXPECT_EQ(scheme.getSkinColorCount(), 1);
    EXPECT_EQ(nameOf(scheme.getFont(4)), nameOf(*UFontTable::instance()->findFont(u"Monaco")));
    EXPECT_EQ(scheme.getFont(4).getSize(), 20);
    EXPECT_EQ(nameOf(scheme.getFont(1)), nameOf(label));
    EXPECT_EQ(scheme.getFont(1).getSize(), label.getSize());

    // A reset keeps the skin's metrics but for the two of the theme.
    scheme.resetSchemeToDefaults();
    EXPECT_EQ(scheme.getMetric(0), 10);
    EXPECT_EQ(scheme.getMetric(6), 15);
    // Fonts and colours, unlike the margin, go back to their state after activation: "data" drops
    // from the skin's 20 to the table's 11.
    EXPECT_EQ(scheme.getFont(4).getSize(), 11);
    EXPECT_EQ(scheme.getColor(26), getSystemColor(29));
    // List text is the text colour, never the light face of the list.
    EXPECT_EQ(scheme.getColor(UScheme::findColor("listfore")), getSystemColor(29));
    EXPECT_NE(scheme.getColor(UScheme::findColor("listfore")),
              scheme.getColor(UScheme::findColor("listback")));
}

TEST(UScheme, SavedEntriesReplaceTheirTagAndReadBack) {
    ActiveScheme written;
    // One value of each kind is moved off its default, so a reader that merely kept the defaults
    // would fail.
    written.setMetric(0, 12);
    written.getFont(7).setSize(17);
    written.getBrush(3).getColor().setRGB(0xABCDEF);
    SchemeNode section;
    // "old" has the colour tag and must go when the colours are saved. Tag 2 belongs to none of
    // the three kinds saved, so that entry must stay.
    section.add(UScheme::kColorTag, "old", "#000000");
    section.add(2, "other", "");
    // The second round finds the entries of the first; if saving appended, the counts below would
    // be doubled.
    for (int32 round = 0; round < 2; round++) {
        written.saveColors(section, true);
        written.saveMetrics(section, true);
        written.saveFonts(section, true);
    }
    EXPECT_EQ(section.countTag(UScheme::kColorTag), UScheme::kColorCount);
    EXPECT_EQ(section.countTag(UScheme::kSizeTag), UScheme::kMetricCount);
    EXPECT_EQ(section.countTag(UScheme::kFontTag), UScheme::kFontCount);
    EXPECT_EQ(section.countTag(2), 1);

    std::string seed = fuzzInputOf(section);
    // The length goes along because the text contains zero bytes, at which a C string would end.
    KestrovanTest::keepFuzzSeed("schemesection", "saved-section", seed.data(), seed.size());

    ActiveScheme read;
    read.loadSchemeFromDescription(section);
    // The description's colour text holds 8 bits a channel.
    for (int32 i = 0; i < UScheme::kColorCount; i++)
        EXPECT_EQ(read.getColor(i).getRGB(), written.getColor(i).getRGB()) << i;
    for (int32 i = 0; i < UScheme::kMetricCount; i++)
        EXPECT_EQ(read.getMetric(i), written.getMetric(i)) << i;
    for (int32 i = 0; i < UScheme::kFontCount; i++) {
        EXPECT_EQ(nameOf(read.getFont(i)), nameOf(written.getFont(i))) << i;
        EXPECT_EQ(read.getFont(i).getSize(), written.getFont(i).getSize()) << i;
    }
    // The names written are the ones the slots are looked up by; a name the reader did not know
    // would have become a skin colour.
    EXPECT_EQ(read.getSkinColorCount(), 0);
}

// applyColorAttributes() accepts these local types, so a theme needs no more than getItems(), and
// its items no more than getId() and getColor().
struct ThemeItem {
    const char* id;
    UColor colour;
    const char* getId() const { return id; }
    UColor getColor() const { return colour; }
};
struct Theme {
    std::vector<ThemeItem> items;
    const std::vector<ThemeItem>& getItems() const { return items; }
};

TEST(UScheme, ColourThemeItemsNamedForTheSchemeSetItsColours) {
    ActiveScheme scheme;
    UColor text = scheme.getColor(26);
    // None of these may take effect: the first lacks the "scheme." prefix, the second names no
    // slot, and the third has nothing after the prefix. Unlike a scheme section, a theme makes no
    // skin colour from an unknown name.
    Theme ignored{{{"text", UColor(uint32(0x111111))},
                   {"scheme.knob", UColor(uint32(0x222222))},
                   {"scheme.", UColor(uint32(0x333333))}}};
    // Answers 1 and marks the skin as defined even though no item was taken.
    EXPECT_EQ(scheme.applyColorAttributes(ignored), 1);
    EXPECT_TRUE(scheme.isSkinDefined());
    EXPECT_EQ(scheme.getColor(26), text);
    EXPECT_EQ(scheme.getSkinColorCount(), 0);
    Theme taken{{{"scheme.text", UColor(uint32(0x445566))}}};
    scheme.applyColorAttributes(taken);
    EXPECT_EQ(scheme.getColor(26).getRGB(), 0x445566u);
    EXPECT_EQ(scheme.getPen(26).color.getRGB(), 0x445566u);
}

TEST(UScheme, ACloneOwnsItsValuesAndSkinColours) {
    ActiveScheme scheme;
    scheme.setSkinColor("a", UColor(uint32(0x010101)));
    scheme.setSkinColor("b", UColor(uint32(0x020202)));
    scheme.setSkinDefined();
    // The clone comes with a reference of its own, which the caller drops at the end.
    auto* copy = static_cast<UScheme*>(scheme.clone());
    EXPECT_TRUE(copy->isSkinDefined());
    EXPECT_EQ(copy->getSkinColorCount(), 2);
    // Changes a skin colour, a metric and a font of the copy; the original's 0x010101, 8 and 13
    // then show that the two share none of them.
    copy->setSkinColor("a", UColor(uint32(0x0A0A0A)));
    copy->setMetric(0, 1);
    copy->getFont(0).setSize(40);
    UColor a;
    scheme.findSkinColor("a", a);
    EXPECT_EQ(a.getRGB(), 0x010101u);
    EXPECT_EQ(scheme.getMetric(0), 8);
    EXPECT_EQ(scheme.getFont(0).getSize(), 13);
    EXPECT_EQ(nameOf(copy->getFont(1)), nameOf(scheme.getFont(1)));
    copy->dropReference();
}

TEST(UScheme, TheOverrideSlotWinsWhileSetAndSkinsReachTheMainScheme) {
    ActiveScheme main, other;
    UScheme::mainScheme = &main;
    // Without an override getCurrent() gives back the scheme it is passed, null included. While
    // the override slot is set, that scheme wins over the one passed.
    EXPECT_EQ(UScheme::getCurrent(&main), &main);
    EXPECT_EQ(UScheme::getCurrent(nullptr), nullptr);
    UScheme::overrideScheme = &other;
    EXPECT_EQ(UScheme::getCurrent(&main), &other);
    UScheme::overrideScheme = nullptr;

    SchemeNode section;
    section.add(UScheme::kColorTag, "knob", "#010203");
    // A value other than the theme's, so the 15 read later shows that the reset reached this
    // scheme through the main slot.
    main.setMetric(6, 1);
    UScheme::resetToDefaults();
    EXPECT_FALSE(main.isSkinDefined());
    UScheme::loadFromDescription(&section);
    // The null call must change nothing, so the skin flag and the one colour of the call before it
    // remain. The cast gives the null its node type.
    UScheme::loadFromDescription(static_cast<SchemeNode*>(nullptr));
    // The slot points at a local object, so it is emptied before that object goes out of scope.
    UScheme::mainScheme = nullptr;
    EXPECT_TRUE(main.isSkinDefined());
    EXPECT_EQ(main.getMetric(6), 15);
    EXPECT_EQ(main.getSkinColorCount(), 1);
    EXPECT_EQ(other.getSkinColorCount(), 0);
    UScheme::resetToDefaults();  // no main scheme: nothing to do
}

TEST(UScheme, TheGraphicsLibraryReachesTheMainSchemesKeyAndSkinColours) {
    UScheme* previous = UScheme::mainScheme;
    UScheme::mainScheme = nullptr;
    UColor out(uint32(0x123456));
    // Without a main scheme the key colour is a null pointer and the lookup answers false, so a
    // caller has to test the pointer before reading it.
    EXPECT_EQ(UMainSchemeColors::getKeyColor(), nullptr);
    EXPECT_FALSE(UMainSchemeColors::findSkinColor("knob", out));

    UScheme main;
    main.setKeyColor(UColor(uint32(0xFF00FF)));
    main.setSkinColor("knob", UColor(uint32(0x010203)));
    UScheme::mainScheme = &main;
    ASSERT_NE(UMainSchemeColors::getKeyColor(), nullptr);
    EXPECT_EQ(UMainSchemeColors::getKeyColor()->getRGB(), 0xFF00FFu);
    // Case counts here as well, and a miss leaves the caller's colour at 0x123456.
    EXPECT_FALSE(UMainSchemeColors::findSkinColor("Knob", out));
    EXPECT_EQ(out.getRGB(), 0x123456u);
    EXPECT_TRUE(UMainSchemeColors::findSkinColor("knob", out));
    EXPECT_EQ(out.getRGB(), 0x010203u);
    UScheme::mainScheme = previous;
}

// Writes the style into the title, so a test can tell from the view alone which factory ran and
// which style reached it.
UView* made(const URect& frame, int32 style, UValue*, const char16*) {
    return new UView(frame, ("style " + std::to_string(style)).c_str());
}

// Unlike nameOf(), accepts a null text, which gives an empty string.
std::string titleOf(UView* view) {
    std::string out;
    for (const char16* c = view->getTitle(); c && *c; c++) out += static_cast<char>(*c);
    return out;
}
UView* madeNative(const URect& frame, int32, UValue*, const char16*) {
    return new UView(frame, "native");
}

TEST(UScheme, MakesControlsOnlyThroughRegisteredFactories) {
    UScheme scheme;
    USystemScheme system;
    // The control libraries loaded with the program register their kinds at
    // start-up; the test starts from none.
    for (int32 kind = 0; kind <= 8; kind++) registerSchemeControl(kind, nullptr);
    // Goes one step beyond each end: -1 and 9 have to give null just as an empty kind does.
    for (int32 kind = -1; kind <= 9; kind++)
        EXPECT_EQ(scheme.createControl(kind, URect(0, 0, 10, 10), 0, nullptr, nullptr), nullptr);
    // A refused registration answers false: kinds 6, 7 and 9 for the common table, and kind 0 for
    // the system scheme's.
    EXPECT_FALSE(registerSchemeControl(6, &made));
    EXPECT_FALSE(registerSchemeControl(7, &made));
    EXPECT_FALSE(registerSchemeControl(9, &made));
    EXPECT_FALSE(registerSystemSchemeControl(0, &madeNative));
    ASSERT_TRUE(registerSchemeControl(0, &made));
    ASSERT_TRUE(registerSchemeControl(2, &made));
    ASSERT_TRUE(registerSystemSchemeControl(2, &madeNative));

    UView* button = scheme.createControl(0, URect(1, 2, 3, 4), 7, nullptr, u"OK");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(titleOf(button), "style 7");
    EXPECT_TRUE(button->getFrame().isEqual(URect(1, 2, 3, 4)));
    button->dropReference();
    // Kind 2 has a factory in both tables and the system scheme prefers its own. Kind 0 is only in
    // the common table, so the system scheme falls back to it below, and kind 3 is in neither and
    // gives null.
    UView* box = system.createControl(2, URect(0, 0, 10, 10), 0, nullptr, nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(titleOf(box), "native");
    box->dropReference();
    UView* same = system.createControl(0, URect(0, 0, 10, 10), 3, nullptr, nullptr);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(titleOf(same), "style 3");
    same->dropReference();
    EXPECT_EQ(system.createControl(3, URect(0, 0, 10, 10), 0, nullptr, nullptr), nullptr);

    // The tables outlive this test, so its factories are taken out again; registering null empties
    // a kind.
    registerSchemeControl(0, nullptr);
    registerSchemeControl(2, nullptr);
    registerSystemSchemeControl(2, nullptr);
    EXPECT_EQ(scheme.createControl(0, URect(0, 0, 10, 10), 0, nullptr, nullptr), nullptr);
}

TEST(USystemScheme, ItsDataFontsAreTheMessageFont) {
    USystemScheme system;
    system.initColors();
    system.initFonts();
    // Compares addresses: slots 4 and 5 answer with the very font of slot 0, not with an equal
    // copy.
    EXPECT_EQ(&system.getFont(4), &system.getFont(0));
    EXPECT_EQ(&system.getFont(5), &system.getFont(0));
    EXPECT_EQ(system.getFont(6).getSize(), 14);
    EXPECT_STREQ(system.getClassName(), "USystemScheme");
    EXPECT_TRUE(system.isOfClass("UScheme", true));

    SchemeNode section;
    section.add(UScheme::kFontTag, "data", "21", "Monaco");
    system.loadSchemeFromDescription(section);
    // The qualified call reaches the slot behind the override. The section did set it to 21, but
    // the system scheme still answers with slot 0 at 13.
    EXPECT_EQ(system.UScheme::getFont(4).getSize(), 21);
    EXPECT_EQ(system.getFont(4).getSize(), 13);

    auto* copy = static_cast<UScheme*>(system.clone());
    // The clone has to keep its class; a plain UScheme would answer slot 4 with a font of its own.
    EXPECT_STREQ(copy->getClassName(), "USystemScheme");
    EXPECT_EQ(&copy->getFont(4), &copy->getFont(0));
    copy->dropReference();
}

TEST(USchemeDefinedFont, StartsFromTheMainSchemesFont) {
    ActiveScheme main;
    UScheme::mainScheme = &main;
    USchemeDefinedFont font(7, UColor(int32(12)), 1, 0.5f);
    // The slot is emptied before the checks, so the font must have taken name and size from the
    // main scheme while it was constructed.
    UScheme::mainScheme = nullptr;
    EXPECT_EQ(nameOf(font), nameOf(main.getFont(7)));
    EXPECT_EQ(font.getSize(), 12);
    EXPECT_EQ(font.getColor(), UColor(int32(12)));
    EXPECT_EQ(font.getMode(), 1);
    EXPECT_FLOAT_EQ(font.getFactor(), 0.5f);
    // With no main scheme to ask, slot 7 still gives size 12, the size it has in the scheme's own
    // table.
    USchemeDefinedFont without(7, UColor(int32(0)), 0, 1.0f);
    EXPECT_EQ(without.getSize(), 12);
}

}  // namespace
}  // namespace Kestrovan
