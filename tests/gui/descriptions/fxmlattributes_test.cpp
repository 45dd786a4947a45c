/*
 * Tests the helpers that description nodes use for XML attribute lists: parsing numbers, sizes,
 * colours, booleans and style words, writing them back, and storing lists and simple values in a
 * binary stream. Tests start from a list made by listOf or from an empty one, and often preset the
 * output variables to show that a refused value leaves them alone. Where the code has a faster
 * path, such as remembered texts or an FXmlAttributeReading opened on a list, the answers are
 * compared with those of the plain search. Colour names depend on the global UScheme::mainScheme
 * at the moment of reading.
 */
#include "gui/descriptions/fxmlattributes.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/rect.h"
#include "containers/cmarray.h"
#include "containers/fmemorystream.h"
#include "gui/descriptions/fstylewords.h"
#include "gui/descriptions/uschemecolors.h"
#include "gui/graphics/ucolor.h"
#include "gui/views/uscheme.h"
#include "storage/fxmlattribute.h"
#include "support/nativepaths.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// The attributes are appended with add and not with setXmlAttribute, which would replace an
// earlier one of the same name. This is how the tests get lists with duplicate names.
std::unique_ptr<CmArray> listOf(std::initializer_list<std::pair<const char*, const char*>> pairs) {
    std::unique_ptr<CmArray> list(newXmlAttributeList());
    for (const auto& [name, value] : pairs) list->add(new FXmlAttribute(name, value));
    return list;
}

// A leading # selects hexadecimal. Without a hex digit after it the caller's default is returned,
// while a decimal text without digits, such as "abc", gives 0. Text before a number is skipped and
// text after it ignored, so "x-5" is -5 and "12px" is 12. Large decimals wrap: 4294967297 is
// 2^32+1 and gives 1, and "#1FF" gives 255, not 511.
TEST(DescriptionSyntax, Integers) {
    const struct {
        const char* value;
        int32 expected;
    } cases[] = {
        {"#1F", 31}, {"#FF", 255}, {"#1FF", 255}, {"# ", -7},        {"#xyz", -7},   {"12px", 12},
        {"abc", 0},  {"", -7},     {"x-5", -5},   {"4294967297", 1}, {"  42,7", 42},
    };
    for (const auto& c : cases) {
        auto list = listOf({{"v", c.value}});
        // The default of -7 is not a value that any row spells out, so a result of -7 means that
        // the text was treated as having no number.
        EXPECT_EQ(getXmlIntAttribute(list.get(), "v", -7), c.expected) << c.value;
    }
    auto list = listOf({{"v", "15"}, {"v", "99"}, {"empty", ""}});
    EXPECT_EQ(getXmlIntAttribute(list.get(), "missing", 3), 3);
    EXPECT_EQ(getXmlIntAttribute(list.get(), "v", 0), 15);  // the first of a name wins
    int32 number = 5;
    // An empty value counts as no number here: the function returns false and the variable keeps
    // its 5.
    EXPECT_FALSE(getXmlNumberAttribute(list.get(), "empty", number));
    EXPECT_EQ(number, 5);
    EXPECT_TRUE(getXmlNumberAttribute(list.get(), "v", number));
    EXPECT_EQ(number, 15);
}

TEST(DescriptionSyntax, SizesRectanglesAndPoints) {
    auto list = listOf({{"size", "0,0,*,20"},
                        {"expr", "0,0,20,scheme.margin"},
                        {"three", "1,2,3"},
                        {"rect", "1,2,*,4"},
                        {"point", "7, -3"}});
    // The outputs start with values that do not occur in the attributes, so a reader that failed
    // to set one of them would be noticed.
    Point position(9, 9);
    int32 width = -1, height = -1;
    ASSERT_TRUE(getXmlSizeAttribute(list.get(), "size", position, width, height));
    EXPECT_EQ(position.h, 0);
    // A star stands for the largest int32, in sizes as well as in rectangles.
    EXPECT_EQ(width, 2147483647);
    EXPECT_EQ(height, 20);
    // Three of the four parts are plain numbers, yet one that is not makes the whole size fail
    // before any output is changed. Callers can thus try an expression next without having to
    // restore anything.
    EXPECT_FALSE(getXmlSizeAttribute(list.get(), "expr", position, width, height));
    EXPECT_EQ(height, 20);  // untouched
    Rect rect;
    EXPECT_FALSE(getXmlRectAttribute(list.get(), "three", rect));
    ASSERT_TRUE(getXmlRectAttribute(list.get(), "rect", rect));
    EXPECT_EQ(rect.right, 2147483647);
    EXPECT_EQ(rect.bottom, 4);
    Point point;
    ASSERT_TRUE(getXmlPointAttribute(list.get(), "point", point));
    EXPECT_EQ(point.v, -3);

    // What the writers set reads back.
    std::unique_ptr<CmArray> written(newXmlAttributeList());
    setXmlSizeAttribute(written.get(), "size", Point(-4, 5), 60, 70);
    setXmlRectAttribute(written.get(), "rect", Rect(1, 2, 3, 4));
    // The last argument selects the # form. 255 is also the highest value that the # rows of the
    // integer test give back.
    setXmlNumberAttribute(written.get(), "hex", 255, true);
    EXPECT_EQ(std::string(getXmlAttribute(written.get(), "size")), "-4,5,60,70");
    EXPECT_EQ(std::string(getXmlAttribute(written.get(), "rect")), "1,2,3,4");
    EXPECT_EQ(std::string(getXmlAttribute(written.get(), "hex")), "#FF");
    EXPECT_EQ(getXmlIntAttribute(written.get(), "hex", 0), 255);
}

// Three sources are tried with the same call: a # value, a colour name the scheme knows, and a
// skin colour added by name. The result is a finished colour, so a later change of the scheme does
// not affect values already read.
TEST(DescriptionSyntax, ColoursResolveThroughTheSchemeAtReadingTime) {
    UScheme scheme;
    scheme.getColor(UScheme::findColor("buttonface")).setChannels(0x1111, 0x2222, 0x3333);
    scheme.setSkinColor("skinback", UColor(0x102030u));
    // The global pointer refers to a local scheme, so it must be cleared before the test returns;
    // clearing it also sets up the last lookup.
    UScheme::mainScheme = &scheme;
    auto list = listOf({{"hex", "#FF0000"},
                        {"scheme", "buttonface"},
                        {"skin", "skinback"},
                        {"none", "nosuchcolor"}});
    UColor color;
    ASSERT_TRUE(getXmlColorAttribute(list.get(), "hex", color));
    EXPECT_EQ(color.getRGB(), 0xFF0000u);
    ASSERT_TRUE(getXmlColorAttribute(list.get(), "scheme", color));
    // The channel comes back as 0x2222, which shows that the scheme's 16-bit channels are kept at
    // full width and not reduced to 8 bits.
    EXPECT_EQ(color.green, 0x2222);
    ASSERT_TRUE(getXmlColorAttribute(list.get(), "skin", color));
    EXPECT_EQ(color.getRGB(), 0x102030u);
    EXPECT_FALSE(getXmlColorAttribute(list.get(), "none", color));
    // A name that is not found leaves the colour from the previous reading in the variable, so
    // callers must look at the return value.
    EXPECT_EQ(color.getRGB(), 0x102030u);
    UScheme::mainScheme = nullptr;
    // Without a main scheme a name cannot be resolved, and the call returns false instead of using
    // the missing scheme.
    EXPECT_FALSE(getXmlColorAttribute(list.get(), "scheme", color));

    std::unique_ptr<CmArray> written(newXmlAttributeList());
    setXmlColorAttribute(written.get(), "c", UColor(0x123456u));
    EXPECT_EQ(std::string(getXmlAttribute(written.get(), "c")), "#123456");
}

TEST(DescriptionSyntax, Booleans) {
    // The start of the text decides and case is ignored, which is why "10" and "Yes please" count
    // as true.
    for (const char* yes : {"1", "10", "YES", "True", "Yes please"}) EXPECT_TRUE(parseXmlBool(yes));
    for (const char* no : {"no", "0", "", "false"}) EXPECT_FALSE(parseXmlBool(no));
    EXPECT_FALSE(parseXmlBool(nullptr));
}

// Flags combine every matching row, while a choice takes the flags of a matching row alone.
// Spaces, bars and commas separate words: "border|transparent,led" gives 0x1+0x200+0x20 = 0x221. A
// digit also ends a word, so "border2" matches border, but a letter in front does not, so
// "noborder" gives 0. The results need 64 bits, since "select extLastCol" gives 0x400200000. An
// answer of 0 from a choice can mean a row with the value 0, as for push, or no match.
TEST(DescriptionStyleWords, WholeWordsAgainstTheTables) {
    const struct {
        const char* text;
        const StyleWord* table;
        bool choice;
        int64 expected;
    } cases[] = {
        {"push", StyleWords::switchKind, true, 0},
        {"onoff repeat", StyleWords::switchKind, true, 1},
        {"off", StyleWords::switchKind, true, 3},
        {"onoff", StyleWords::switchOption, false, 0},
        {"vertical-small", StyleWords::sliderKind, false, 2},
        {"border2", StyleWords::textDisplay, false, 1},
        {"noborder", StyleWords::textDisplay, false, 0},
        {"nopush push", StyleWords::checkBoxOption, false, 0},
        {"border|transparent,led", StyleWords::textDisplay, false, 0x221},
        {"windowstyle|title", StyleWords::windowKind, true, 0xFD},
        {"windowstyle|title", StyleWords::windowOption, false, 0x40},
        {"solidrect", StyleWords::decorStyle, true, -1},
        {"select extLastCol", StyleWords::listBoxStyle, false, 0x400200000},
        {"anything", StyleWords::optionToggleStyle, false, 0},
    };
    for (const auto& c : cases) {
        int64 got = c.choice ? parseStyleWord(c.text, c.table) : parseStyleFlags(c.text, c.table);
        EXPECT_EQ(got, c.expected) << c.text;
    }
    EXPECT_EQ(parseStyleFlags(nullptr, StyleWords::attach), 0);
    EXPECT_EQ(parseAttachment("all"), 0xF00u);
    EXPECT_EQ(parseAttachment("left|right"), 0x500u);
    EXPECT_EQ(parseButtonStyle("toggle onoff"), 0x20001u);
    // The two words come out as 0x1 for border and 0x100000 for no-updown, the same bits that the
    // valuebox element stores in its style field.
    EXPECT_EQ(parseValueBoxStyle("border no-updown"), 0x100001u);
    EXPECT_EQ(parseAnimationMode("repeat done-draw-nothing"), 0x201);
}

// Ruling words out by the bytes of the text first finds what a search of
// every word finds: flags and choices over texts with words inside longer
// ones, first occurrences that are not whole, hyphens and bytes above 0x7F.
TEST(DescriptionStyleWords, TablesAnswerAsAWordByWordSearch) {
    const StyleWord* tables[] = {StyleWords::textDisplay,  StyleWords::windowKind,
                                 StyleWords::windowOption, StyleWords::sliderOption,
                                 StyleWords::sliderKind,   StyleWords::frameStyle,
                                 StyleWords::attach,       StyleWords::justification,
                                 StyleWords::listBoxStyle, StyleWords::bitmapTextRotation,
                                 StyleWords::switchKind,   StyleWords::knobMode};
    // The literal is split after \xA9 because the b of "border" is a hex digit and would otherwise
    // be taken into the escape. The other texts place words inside longer ones or put a partial
    // match before a whole one, so finding the first occurrence is not enough.
    const char* texts[] = {"transparent",
                           "border|transparent,led",
                           "no-title title",
                           "x-rotate-90 rotate-90",
                           "rotate-90x",
                           "\xC3\xA9"
                           "border bottom",
                           "vertical-small-reversed",
                           "lightstriplinearmax lightstriplinear",
                           "windowstyle|title|sizable",
                           "l",
                           "on",
                           "relativ-circular"};
    for (const StyleWord* table : tables) {
        for (const char* text : texts) {
            int64 flags = 0, choice = 0;
            bool chosen = false;
            // A table has no stored length; it ends at the row whose word is null.
            for (const StyleWord* row = table; row->word; row++) {
                if (!matchesStyleWord(text, row->word))
                    continue;
                flags |= row->flags;
                // A separate flag records that a row was chosen, because a matching row may have
                // the value 0. Testing choice for 0 instead would let a later match replace it.
                if (!chosen)
                    choice = row->flags;
                chosen = true;
            }
            EXPECT_EQ(parseStyleFlags(text, table), flags) << text;
            EXPECT_EQ(parseStyleWord(text, table), choice) << text;
        }
    }
}

// "center" is a known word with the value 0 and must not be mistaken for no match, which returns
// the default. Horizontal and vertical words combine, so "left top" is 0x1+0x10 = 0x11.
TEST(DescriptionStyleWords, Justification) {
    EXPECT_EQ(parseJustification("center", 9), 0u);
    EXPECT_EQ(parseJustification("left top", 9), 0x11u);
    EXPECT_EQ(parseJustification("middle", 9), 9u);
    EXPECT_EQ(parseJustification(nullptr, 9), 9u);
    EXPECT_EQ(parseJustificationOrLeft("middle"), 1u);
}

// A field set from an attribute ends as assigning the text (or "" for none)
// leaves it, whatever it held: its width too, which the binary form keeps.
TEST(DescriptionAttributeLists, FieldsSetFromTextsEndAsAnAssignmentLeavesThem) {
    // The four kinds are a new string, an empty 8-bit text, a filled 8-bit text and a 16-bit text.
    // They differ in width and in whether a buffer exists, which comparing characters alone would
    // not reveal.
    auto held = [](int32 kind) {
        switch (kind) {
            case 0:
                return String();
            case 1:
                return String("");
            case 2:
                return String("8-bit");
            default:
                return String(u"16-bit");
        }
    };
    for (int32 kind = 0; kind < 4; kind++) {
        for (const char* text : {static_cast<const char*>(nullptr), "", "x"}) {
            // A second string with the same start is assigned directly and serves as the model, so
            // the test states no width of its own.
            String expected = held(kind);
            expected.assignText8(text ? text : "");
            String field = held(kind);
            setXmlText(field, text);
            std::string label = std::to_string(kind) + (text ? text : "(null)");
            EXPECT_EQ(field.isWideText(), expected.isWideText()) << label;
            // Whether there is a buffer at all is compared as well, since an empty string can
            // exist with or without one.
            EXPECT_EQ(field.getBuffer() == nullptr, expected.getBuffer() == nullptr) << label;
            EXPECT_EQ(text8(field), text8(expected)) << label;
        }
    }
}

// The readers remember recent texts: the same text read again, in turns over
// tables that share words, and texts too long to remember, answer alike.
TEST(DescriptionStyleWords, TextsReadAgainAnswerAlike) {
    std::string longText(60, 'x');
    longText += "|left|right";
    for (int32 round = 0; round < 3; round++) {
        for (int32 i = 0; i < 12; i++) {
            // The same text has a different meaning in each table: "left" is 0x100 for attach, 1
            // for justification and nothing for text styles. An answer remembered by text alone
            // would therefore be wrong on the next line.
            EXPECT_EQ(parseAttachment("left"), 0x100u);
            EXPECT_EQ(parseJustification("left", 9), 1u);
            EXPECT_EQ(parseTextStyle("left"), 0u);
            EXPECT_EQ(parseAttachment("left|right"), 0x500u);
            EXPECT_EQ(parseTextStyle("border|transparent"), 0x201u);
            // The 60 letters in front match no word, and the two words at the end must still be
            // found: 0x100+0x400 for attach and 1+2 for justification.
            EXPECT_EQ(parseAttachment(longText.c_str()), 0x500u);
            EXPECT_EQ(parseJustification(longText.c_str(), 9), 3u);
            // Twelve different texts, "l0" to "l11", are read in turn in each round, so remembered
            // answers have to give way or live side by side while the fixed texts keep coming
            // back.
            EXPECT_EQ(parseJustification(("l" + std::to_string(i)).c_str(), 9), 9u);
        }
    }
}

TEST(DescriptionStyleWords, FlagsTurnBackIntoWordsThatParseAgain) {
    // Words come out in the order of the table and not of any source text, so
    // "border|transparent,led" returns as "border|led|transparent".
    EXPECT_EQ(text8(styleFlagsToWords(0, 0x221, StyleWords::textDisplay)),
              "border|led|transparent");
    EXPECT_EQ(text8(styleFlagsToWords(0, 0, StyleWords::textDisplay)), "");
    // The two numbers are the high and low 32 bits of one 64-bit value, so all ones here match the
    // -1 that "solidrect" parses to. A single word is returned only if the value fits a row, and
    // 0x12345 fits none.
    EXPECT_EQ(text8(styleFlagsToWord(0xFFFFFFFF, 0xFFFFFFFF, StyleWords::decorStyle)), "solidrect");
    EXPECT_EQ(text8(styleFlagsToWord(0, 0x400F0, StyleWords::windowKind)), "dialogstyle");
    EXPECT_EQ(text8(styleFlagsToWord(0, 0x12345, StyleWords::windowKind)), "");
    // The high half 4 and the low half 0x200000 together form 0x400200000, the value that these
    // two words gave when parsed.
    EXPECT_EQ(text8(styleFlagsToWords(4, 0x200000, StyleWords::listBoxStyle)), "select|extLastCol");
    // A row of 0 never appears.
    EXPECT_EQ(text8(styleFlagsToWords(0, 1, StyleWords::scrollBarStyle)), "vertical");
    String words = styleFlagsToWords(0, 0x3C01, StyleWords::sliderOption);
    // The result has to be converted to 8 bits, here UTF-8, before chars8 can pass it to the
    // parser. The lowest bit of 0x3C01 is not carried by these words, so 0x3C00 comes back.
    words.narrow(65001);
    EXPECT_EQ(parseStyleFlags(words.chars8(), StyleWords::sliderOption), 0x3C00);
}

TEST(DescriptionAttributeLists, SetReplacesInPlaceAndTheBinaryFormRoundTrips) {
    std::unique_ptr<CmArray> list(newXmlAttributeList());
    setXmlAttribute(list.get(), "name", "a");
    setXmlIntAttribute(list.get(), "count", 3);
    setXmlAttribute(list.get(), "name", "b");
    // Setting name a second time must change the existing entry, so the count stays at 2 and name
    // keeps its first place.
    ASSERT_EQ(list->getCount(), 2);
    EXPECT_EQ(std::string(getXmlAttributeNameAt(list.get(), 0)), "name");
    EXPECT_EQ(std::string(getXmlAttributeValueAt(list.get(), 0)), "b");
    EXPECT_EQ(getXmlAttributeNameAt(list.get(), 2), nullptr);

    // The clone owns its values: changing the copy must not reach the original list.
    std::unique_ptr<CmArray> copy(cloneXmlAttributes(list.get()));
    setXmlAttribute(copy.get(), "name", "changed");
    EXPECT_EQ(std::string(getXmlAttribute(list.get(), "name")), "b");
    std::unique_ptr<CmArray> merged(newXmlAttributeList());
    setXmlAttribute(merged.get(), "count", "9");
    // Copying overwrites attributes that already exist and keeps their position, so count stays
    // first but its "9" becomes "3".
    copyXmlAttributes(merged.get(), copy.get());
    EXPECT_EQ(std::string(getXmlAttributeNameAt(merged.get(), 0)), "count");
    EXPECT_EQ(std::string(getXmlAttribute(merged.get(), "count")), "3");

    FMemoryStream stream;
    ASSERT_TRUE(writeXmlAttributes(list.get(), stream));
    // Writing leaves the position at the end, so the stream must be rewound before it can be read.
    stream.rewind();
    std::unique_ptr<CmArray> read(newXmlAttributeList());
    ASSERT_TRUE(readXmlAttributes(read.get(), stream));
    ASSERT_EQ(read->getCount(), 2);
    EXPECT_EQ(std::string(getXmlAttribute(read.get(), "count")), "3");

    // A list cut short fails at the first missing text.
    FMemoryStream cut(stream.getData(), static_cast<int32>(stream.getSize() - 3));
    std::unique_ptr<CmArray> partial(newXmlAttributeList());
    EXPECT_FALSE(readXmlAttributes(partial.get(), cut));
}

TEST(DescriptionBinaryPrimitives, PointsRectanglesColoursAndTextsRoundTrip) {
    FMemoryStream stream;
    ASSERT_TRUE(writeTagPoint(stream, Point(-1, 2)));
    ASSERT_TRUE(writeTagRect(stream, Rect(1, 2, 3, 4)));
    UColor color;
    color.setChannels(1, 2, 3);
    ASSERT_TRUE(writeTagColor(stream, color));
    // A point is two int32 values, a rectangle four, and a colour three 16-bit channels, with
    // nothing stored between them. The text is written after this check, as its length does not
    // belong to the sum.
    EXPECT_EQ(stream.getSize(), 8 + 16 + 6);
    ASSERT_TRUE(writeTagString(stream, String(u"wide \u00e9")));
    // Big-endian: the point's first int32 is -1, the rectangle's left 1.
    EXPECT_EQ(stream.getData()[0], 0xFF);
    // The point fills bytes 0 to 7, so the rectangle's left edge occupies bytes 8 to 11 and its
    // lowest byte comes last.
    EXPECT_EQ(stream.getData()[11], 1);
    stream.rewind();
    Point point;
    Rect rect;
    UColor back;
    String text;
    // The stream does not say what kind of value follows, so the reads must repeat the order of
    // the writes.
    ASSERT_TRUE(readTagPoint(stream, point) && readTagRect(stream, rect) &&
                readTagColor(stream, back) && readTagString(stream, text));
    EXPECT_EQ(point.h, -1);
    EXPECT_EQ(rect.bottom, 4);
    EXPECT_EQ(back.blue, 3);
    EXPECT_EQ(text8(text), "wide \xc3\xa9");
    // Everything has been consumed by now, so one more read has to report failure.
    EXPECT_FALSE(readTagPoint(stream, point));
}

}  // namespace

namespace {

// Every look-up of the list, as texts ("-" for null).
std::vector<std::string> lookUps(CmArray* list) {
    // The result holds the answers by name, then name and value for each index, then the answers
    // by name from a single pass. Null becomes "-" so that it stays distinct from an empty value,
    // and "nam" is there because a mere prefix of a name must not match.
    std::vector<std::string> seen;
    auto text = [](const char* value) { return value ? std::string(value) : std::string("-"); };
    for (const char* name : {"name", "size", "", "absent", "nam", "style", "title"})
        seen.push_back(text(getXmlAttribute(list, name)));
    // The range runs one step beyond the list at both ends, so out-of-range indexes are part of
    // the comparison.
    for (int32 i = -1; i <= list->getCount(); i++) {
        seen.push_back(text(getXmlAttributeNameAt(list, i)));
        seen.push_back(text(getXmlAttributeValueAt(list, i)));
    }
    // The same names in one pass.
    const char* const names[] = {"name", "size", "", "absent", "nam", "style", "title"};
    const char* texts[std::size(names)];
    getXmlAttributes(list, names, static_cast<int32>(std::size(names)), texts);
    for (const char* value : texts) seen.push_back(text(value));
    return seen;
}

}  // namespace

// An element's attributes taken in one pass answer every look-up as the list
// does (first of a name, empty names and values, absent ones); a writer on
// the list closes the reading, a reading of another list in between leaves
// it open again after, and lists it does not take are walked as always.
TEST(DescriptionAttributeLists, AnOpenReadingAnswersAsTheListDoes) {
    auto list = listOf({{"name", "first"},
                        {"size", "0,0,10,10"},
                        {"name", "second"},
                        {"", "nameless"},
                        {"style", ""},
                        {"title", "T"}});
    // These answers are taken before any reading is open and serve as the reference for the rest
    // of the test.
    std::vector<std::string> walked = lookUps(list.get());
    {
        FXmlAttributeReading reading(list.get());
        ASSERT_EQ(FXmlAttributeReading::of(list.get()), &reading);
        EXPECT_EQ(lookUps(list.get()), walked);

        auto other = listOf({{"name", "other"}});
        {
            FXmlAttributeReading inner(other.get());
            // Only the innermost reading is active. The outer list has none for the moment, and
            // its look-ups walk the list with the same results.
            EXPECT_EQ(FXmlAttributeReading::of(list.get()), nullptr);
            EXPECT_EQ(lookUps(list.get()), walked);
            EXPECT_EQ(std::string(getXmlAttribute(other.get(), "name")), "other");
        }
        // Leaving the inner scope makes the outer reading current again, so readings must end in
        // the reverse order of their start.
        EXPECT_EQ(FXmlAttributeReading::of(list.get()), &reading);

        // The reading holds what it took at its start, so a write has to close it; otherwise the
        // next look-up would still return "first".
        setXmlAttribute(list.get(), "name", "changed");
        EXPECT_EQ(FXmlAttributeReading::of(list.get()), nullptr);
        EXPECT_EQ(std::string(getXmlAttribute(list.get(), "name")), "changed");
    }
    // Destroying a reading that a write has already closed must not make it current again.
    EXPECT_EQ(FXmlAttributeReading::of(list.get()), nullptr);

    // A 16-bit value, and more attributes than the table holds.
    auto wide = listOf({{"name", "x"}, {"title", "y"}});
    static_cast<FXmlAttribute*>(wide->at(1))->value.widen(0);
    std::unique_ptr<CmArray> many(newXmlAttributeList());
    // The loop adds one entry more than the table can hold, and title comes after all of these. A
    // table filled only partly would answer that title is absent.
    for (int32 i = 0; i <= FXmlAttributeReading::kMostEntries; i++)
        many->add(new FXmlAttribute(("a" + std::to_string(i)).c_str(), std::to_string(i).c_str()));
    many->add(new FXmlAttribute("title", "last"));
    for (CmArray* untaken : {wide.get(), many.get()}) {
        std::vector<std::string> expected = lookUps(untaken);
        // The look-ups narrowed the value in place.
        static_cast<FXmlAttribute*>(wide->at(1))->value.widen(0);
        FXmlAttributeReading reading(untaken);
        // The reading declines both lists as a whole, so the look-ups that follow go to the list
        // itself and still see its last entry.
        EXPECT_EQ(FXmlAttributeReading::of(untaken), nullptr);
        EXPECT_EQ(lookUps(untaken), expected);
    }
    EXPECT_EQ(std::string(getXmlAttribute(wide.get(), "title")), "y");
    EXPECT_EQ(std::string(getXmlAttribute(many.get(), "title")), "last");
}
