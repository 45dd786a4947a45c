#include "coretext/ctfont.h"

#include <hb-ot.h>
#include <hb.h>
#include <strings.h>

#include <cmath>

#include "coretext/ctobjects.h"

namespace CTStandIn {

PangoContext* context() {
    static PangoContext* shared = [] {
        PangoFontMap* map = pango_cairo_font_map_new();
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 72);
        PangoContext* made = pango_font_map_create_context(map);
        g_object_unref(map);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options(made, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(made, false);
        return made;
    }();
    return shared;
}

std::string utf8Of(CFStringRef string) {
    CFIndex length = CFStringGetLength(string);
    std::u16string units(static_cast<size_t>(length), u'\0');
    if (length)
        CFStringGetCharacters(string, CFRangeMake(0, length), units.data());
    // Unpaired surrogates would stop the conversion: they become U+FFFD.
    for (size_t i = 0; i < units.size(); i++) {
        char16_t u = units[i];
        bool high = u >= 0xD800 && u < 0xDC00, low = u >= 0xDC00 && u < 0xE000;
        if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000)
            i++;
        else if (high || low)
            units[i] = 0xFFFD;
    }
    gchar* text = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(units.data()), length, nullptr,
                                  nullptr, nullptr);
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

}  // namespace CTStandIn

namespace {

struct FamilyEntry {
    const char* mac;
    const char* installed;
};

// The one table of the Mac families the framework names.
constexpr FamilyEntry kFamilies[] = {
    {"", "DejaVu Sans"},
    {"System", "DejaVu Sans"},
    {"Lucida Grande", "DejaVu Sans"},
    {"Geneva", "DejaVu Sans"},
    {"Helvetica", "DejaVu Sans"},
    {"Arial", "DejaVu Sans"},
    {"Osaka", "DejaVu Sans"},
    {"Symbol", "DejaVu Sans"},
    {"Courier", "DejaVu Sans Mono"},
    {"Monaco", "DejaVu Sans Mono"},
    {"Times", "DejaVu Serif"},
    {"Times Roman", "DejaVu Serif"},
};

CTFontSymbolicTraits traitsOf(PangoFont* font) {
    if (!font)
        return 0;
    PangoFontDescription* found = pango_font_describe(font);
    CTFontSymbolicTraits traits = 0;
    if (pango_font_description_get_weight(found) >= PANGO_WEIGHT_SEMIBOLD)
        traits |= kCTFontBoldTrait;
    if (pango_font_description_get_style(found) != PANGO_STYLE_NORMAL)
        traits |= kCTFontItalicTrait;
    PangoStretch stretch = pango_font_description_get_stretch(found);
    if (stretch < PANGO_STRETCH_NORMAL)
        traits |= kCTFontCondensedTrait;
    if (stretch > PANGO_STRETCH_NORMAL)
        traits |= kCTFontExpandedTrait;
    pango_font_description_free(found);
    return traits;
}

CTFontObject* load(PangoFontDescription* description, CGFloat size,
                   const CGAffineTransform& matrix) {
    pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
    PangoFont* font = pango_font_map_load_font(pango_context_get_font_map(CTStandIn::context()),
                                               CTStandIn::context(), description);
    if (!font) {
        pango_font_description_free(description);
        return nullptr;
    }
    auto* made = new CTFontObject;
    made->description = description;
    made->font = font;
    made->size = size;
    made->matrix = matrix;
    made->metrics = pango_font_get_metrics(font, nullptr);
    return made;
}

// A metric of the face from its tables, in pixels at the font's size.
CGFloat faceMetric(CTFontRef font, hb_ot_metrics_tag_t tag) {
    if (!font)
        return 0;
    hb_font_t* scaled = pango_font_get_hb_font(font->font);
    if (!scaled)
        return 0;
    hb_face_t* face = hb_font_get_face(scaled);
    hb_font_t* plain = hb_font_create(face);
    hb_position_t value = 0;
    bool found = hb_ot_metrics_get_position(plain, tag, &value);
    hb_font_destroy(plain);
    unsigned int upem = hb_face_get_upem(face);
    return found && upem ? CGFloat(value) / upem * font->size : 0;
}

}  // namespace

std::string CTFontMapFamilyName(const std::string& name) {
    for (const FamilyEntry& entry : kFamilies)
        if (strcasecmp(entry.mac, name.c_str()) == 0)
            return entry.installed;
    return name;
}

CTFontRef CTFontCreateWithName(CFStringRef name, CGFloat size, const CGAffineTransform* matrix) {
    if (!name)
        return nullptr;
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description,
                                      CTFontMapFamilyName(CTStandIn::utf8Of(name)).c_str());
    return load(description, size > 0 ? size : 12, matrix ? *matrix : CGAffineTransformIdentity);
}

CTFontRef CTFontCreateCopyWithSymbolicTraits(CTFontRef font, CGFloat size,
                                             const CGAffineTransform* matrix,
                                             CTFontSymbolicTraits value,
                                             CTFontSymbolicTraits mask) {
    if (!font)
        return nullptr;
    PangoFontDescription* description = pango_font_description_copy(font->description);
    if (mask & kCTFontBoldTrait)
        pango_font_description_set_weight(
            description, value & kCTFontBoldTrait ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    if (mask & kCTFontItalicTrait)
        pango_font_description_set_style(
            description, value & kCTFontItalicTrait ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    if (mask & (kCTFontCondensedTrait | kCTFontExpandedTrait)) {
        PangoStretch stretch = value & kCTFontCondensedTrait  ? PANGO_STRETCH_CONDENSED
                               : value & kCTFontExpandedTrait ? PANGO_STRETCH_EXPANDED
                                                              : PANGO_STRETCH_NORMAL;
        pango_font_description_set_stretch(description, stretch);
    }
    CTFontObject* made =
        load(description, size > 0 ? size : font->size, matrix ? *matrix : font->matrix);
    if (made && (traitsOf(made->font) & mask) != (value & mask)) {
        CFRelease(made);
        return nullptr;
    }
    return made;
}

CTFontSymbolicTraits CTFontGetSymbolicTraits(CTFontRef font) {
    return font ? traitsOf(font->font) : 0;
}

CFStringRef CTFontCopyFamilyName(CTFontRef font) {
    if (!font)
        return nullptr;
    PangoFontDescription* found = pango_font_describe(font->font);
    const char* family = pango_font_description_get_family(found);
    CFStringRef name =
        CFStringCreateWithCString(kCFAllocatorDefault, family ? family : "", kCFStringEncodingUTF8);
    pango_font_description_free(found);
    return name;
}

CGFloat CTFontGetSize(CTFontRef font) {
    return font ? font->size : 0;
}

CGAffineTransform CTFontGetMatrix(CTFontRef font) {
    return font ? font->matrix : CGAffineTransformIdentity;
}

CGFloat CTFontGetAscent(CTFontRef font) {
    return font ? CGFloat(pango_font_metrics_get_ascent(font->metrics)) / PANGO_SCALE : 0;
}

CGFloat CTFontGetDescent(CTFontRef font) {
    return font ? CGFloat(pango_font_metrics_get_descent(font->metrics)) / PANGO_SCALE : 0;
}

CGFloat CTFontGetLeading(CTFontRef font) {
    if (!font)
        return 0;
    int gap = pango_font_metrics_get_height(font->metrics) -
              pango_font_metrics_get_ascent(font->metrics) -
              pango_font_metrics_get_descent(font->metrics);
    return gap > 0 ? CGFloat(gap) / PANGO_SCALE : 0;
}

// The height of a letter's ink above the baseline, for faces whose tables do
// not give the cap height or x-height.
static CGFloat inkHeight(CTFontRef font, const char* letter) {
    PangoLayout* layout = pango_layout_new(CTStandIn::context());
    pango_layout_set_font_description(layout, font->description);
    pango_layout_set_text(layout, letter, -1);
    PangoRectangle ink;
    pango_layout_get_extents(layout, &ink, nullptr);
    CGFloat height = CGFloat(pango_layout_get_baseline(layout) - ink.y) / PANGO_SCALE;
    g_object_unref(layout);
    return height;
}

CGFloat CTFontGetCapHeight(CTFontRef font) {
    CGFloat height = faceMetric(font, HB_OT_METRICS_TAG_CAP_HEIGHT);
    return height > 0 || !font ? height : inkHeight(font, "H");
}

CGFloat CTFontGetXHeight(CTFontRef font) {
    CGFloat height = faceMetric(font, HB_OT_METRICS_TAG_X_HEIGHT);
    return height > 0 || !font ? height : inkHeight(font, "x");
}

CGFloat CTFontGetSlantAngle(CTFontRef font) {
    if (!font)
        return 0;
    CGFloat angle = 0;
    if (hb_font_t* scaled = pango_font_get_hb_font(font->font))
        angle = hb_style_get_value(scaled, HB_STYLE_TAG_SLANT_ANGLE);
    // A sheared face leans by the shear as well.
    return angle - std::atan(font->matrix.c) * 180 / M_PI;
}

CGFloat CTFontGetUnderlinePosition(CTFontRef font) {
    return font ? CGFloat(pango_font_metrics_get_underline_position(font->metrics)) / PANGO_SCALE
                : 0;
}

CGFloat CTFontGetUnderlineThickness(CTFontRef font) {
    return font ? CGFloat(pango_font_metrics_get_underline_thickness(font->metrics)) / PANGO_SCALE
                : 0;
}
