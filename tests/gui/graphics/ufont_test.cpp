/*
 * Builds fonts from standard kinds, sizes and styles and compares their names, numbers, metrics,
 * platform fonts and stored form with fixed expectations. Each test makes its own fonts, so they
 * can run in any order. The metrics object is the one thing fonts share here: copies and resized
 * fonts point to the same one until the family changes.
 */
#include "gui/graphics/ufont.h"

#include <gtest/gtest.h>

#include "support/archiveroundtrip.h"

using namespace Kestrovan;

namespace {

std::u16string nameOf(const UFont& font) {
    return font.getName();
}

TEST(UFont, StandardKindsAndTheirLookupNames) {
    struct Case {
        int32 kind;
        int32 number;
        const char16* family;
    } cases[] = {{0, 0, u"Lucida Grande"}, {1, 3, u"Geneva"},        {2, 21, u"Helvetica"},
                 {3, 22, u"Courier"},      {4, 20, u"Times Roman"},  {5, 23, u"Symbol"},
                 {6, 0, u"Lucida Grande"}, {-1, 0, u"Lucida Grande"}};
    for (const Case& c : cases) {
        UFont font(c.kind, 12);
        EXPECT_EQ(font.getFontNumber(), c.number) << c.kind;
        EXPECT_EQ(nameOf(font), c.family) << c.kind;
    }
    // The lookup by name ignores case, and it does not accept the family names the kinds resolve
    // to: "times" gives 4, yet "Times Roman" gives -1.
    EXPECT_EQ(UFont::isStandardFamilyName(u"times"), 4);
    EXPECT_EQ(UFont::isStandardFamilyName(u"SYSTEM"), 0);
    EXPECT_EQ(UFont::isStandardFamilyName(u"Times Roman"), -1);
    EXPECT_EQ(UFont::isStandardFamilyName(u"Lucida Grande"), -1);
    EXPECT_EQ(UFont::isStandardFamilyName(u"Osaka"), -1);
    EXPECT_EQ(nameOf(UFont()), u"");
}

TEST(UFont, MetricsArePerPointAndSharedByCopies) {
    UFont font(2, 12);
    UFontMetrics* metrics = font.getMetrics();
    ASSERT_NE(metrics, nullptr);
    EXPECT_NEAR(metrics->ascent, 0.928, 0.01);
    EXPECT_NEAR(metrics->descent, 0.236, 0.01);
    // The metrics hold for one point and are multiplied by the size, so a new size needs no new
    // object: an ascent of 0.928 means about 27.8 at size 30.
    font.setSize(30);
    EXPECT_EQ(font.getMetrics(), metrics);
    UFont larger(font, 40);
    EXPECT_EQ(larger.getMetrics(), metrics);
    UFont assigned;
    assigned = larger;
    EXPECT_EQ(assigned.getMetrics(), metrics);
    assigned = assigned;
    EXPECT_EQ(assigned.getMetrics(), metrics);
    larger.setFamily(22, u"Courier");
    EXPECT_NE(larger.getMetrics(), metrics);
}

TEST(UFont, PlatformFontsTakeTheStyleTraits) {
    struct Case {
        int16 style;
        CTFontSymbolicTraits traits;
    } cases[] = {{0, 0},
                 {UFont::kUnderline, 0},
                 {UFont::kBold, kCTFontBoldTrait},
                 {UFont::kItalic, kCTFontItalicTrait},
                 {UFont::kBold | UFont::kItalic, kCTFontBoldTrait | kCTFontItalicTrait}};
    for (const Case& c : cases) {
        UFont font(4, 14, c.style);
        CTFontRef platform = nullptr;
        ASSERT_TRUE(font.createPlatformFont(platform));
        // The mask drops other traits the face may carry. Underline has no trait of its own, so it
        // expects 0 like the plain style.
        EXPECT_EQ(CTFontGetSymbolicTraits(platform) & (kCTFontBoldTrait | kCTFontItalicTrait),
                  c.traits)
            << c.style;
        EXPECT_EQ(CTFontGetSize(platform), 14);
        // The caller owns the font it was handed and has to release it on each pass.
        CFRelease(platform);
    }
}

TEST(UFont, BinaryFormIsEmpty) {
    UFont font(1, 10);
    KestrovanTest::ArchiveRoundTrip archive;
    EXPECT_TRUE(archive.save(font));
    EXPECT_TRUE(archive.stream.bytes().empty());
    EXPECT_TRUE(archive.load(font));
}

}  // namespace
