// Fonts the program activates from a folder of its own: a face activated
// after text was already set (the font maps had read their faces) is found
// by the fonts made from then on, and by the window system's text.
#include "coretext/ctfontcollection.h"

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include "coretext/ctfont.h"
#include "support/expandedfont.h"
#include "support/fontconfigleaks.h"

namespace {

CTFontRef dejaVuSans() {
    CFStringRef family =
        CFStringCreateWithCString(kCFAllocatorDefault, "DejaVu Sans", kCFStringEncodingUTF8);
    CTFontRef made = CTFontCreateWithName(family, 14, nullptr);
    CFRelease(family);
    return made;
}

// The stretch of the face the default font map (the window system's) gives
// for DejaVu Sans asked for expanded.
PangoStretch defaultMapStretch() {
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* context = pango_font_map_create_context(map);
    PangoFontDescription* wanted = pango_font_description_from_string("DejaVu Sans 14");
    pango_font_description_set_stretch(wanted, PANGO_STRETCH_EXPANDED);
    PangoFont* font = pango_context_load_font(context, wanted);
    PangoFontDescription* found = font ? pango_font_describe(font) : nullptr;
    PangoStretch stretch = found ? pango_font_description_get_stretch(found) : PANGO_STRETCH_NORMAL;
    if (found)
        pango_font_description_free(found);
    if (font)
        g_object_unref(font);
    pango_font_description_free(wanted);
    g_object_unref(context);
    return stretch;
}

TEST(FontActivation, AFaceActivatedAfterTextWasSetIsFound) {
    // Text set first: the machine has no expanded face.
    CTFontRef before = dejaVuSans();
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(CTFontCreateCopyWithSymbolicTraits(before, 0, nullptr, kCTFontExpandedTrait, 0x63),
              nullptr);
    EXPECT_EQ(defaultMapStretch(), PANGO_STRETCH_NORMAL);
    CFRelease(before);

    ASSERT_TRUE(KestrovanTest::activateExpandedDejaVuSans());
    CTFontRef plain = dejaVuSans();
    CTFontRef expanded =
        CTFontCreateCopyWithSymbolicTraits(plain, 0, nullptr, kCTFontExpandedTrait, 0x63);
    ASSERT_NE(expanded, nullptr);
    EXPECT_TRUE(CTFontGetSymbolicTraits(expanded) & kCTFontExpandedTrait);
    EXPECT_EQ(defaultMapStretch(), PANGO_STRETCH_EXPANDED);
    CFRelease(expanded);
    CFRelease(plain);
}

}  // namespace
