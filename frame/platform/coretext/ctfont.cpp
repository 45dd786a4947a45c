/*
 * Makes font objects from Pango font descriptions and answers their metrics, traits and text
 * widths. A font comes either from the cache by name or from the copies kept in the font it was
 * derived from; both ways end in load, which fills the object once. Caches keep one reference and
 * hand the caller another. A font's own lock guards what is learnt later: widths, the measuring
 * layout, copies and the two letter heights; cacheLock guards the fonts made by name.
 */
#include "coretext/ctfont.h"

#include <hb-ot.h>
#include <hb.h>
#include <strings.h>

#include <cmath>

#include "coretext/ctobjects.h"

namespace CTStandIn {

// The one Pango context that every font is loaded with and every layout made from, built on first
// use and kept until the process ends. Layouts and fonts must share it, or measured widths would
// not match what is drawn.
PangoContext* context() {
    static PangoContext* shared = [] {
        PangoFontMap* map = pango_cairo_font_map_new();
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 72);
        PangoContext* made = pango_font_map_create_context(map);
        // The context holds its own reference to the map, so the map lives on.
        g_object_unref(map);
        cairo_font_options_t* options = cairo_font_options_create();
        // Without hinting and rounding, advances stay fractional and grow in proportion to the
        // size, instead of snapping to whole pixels.
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options(made, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(made, false);
        return made;
    }();
    return shared;
}

// The caller owns the layout and frees it with g_object_unref. It takes no font lock, so it may be
// called with font->lock held.
PangoLayout* newLayout(CTFontRef font, const std::string& text, bool underline) {
    PangoLayout* layout = pango_layout_new(context());
    pango_layout_set_font_description(layout, font->description);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    if (underline) {
        PangoAttrList* list = pango_attr_list_new();
        pango_attr_list_insert(list, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        pango_layout_set_attributes(layout, list);
        pango_attr_list_unref(list);
    }
    return layout;
}

// Looks the text up among the font's known widths and lays it out only when it is new. Takes
// font->lock, which is not recursive, so it must not be called by code that holds that lock.
double widthOf(CTFontRef font, const std::string& text, bool underline) {
    // Enough for the texts of a window and more; a font that measures more
    // distinct texts than this starts afresh.
    constexpr size_t kKeptWidths = 4096;
    // The first letter keeps the two styles of one text apart: "ab" is stored as "uab" or "pab".
    std::string key = (underline ? 'u' : 'p') + text;
    std::lock_guard<std::mutex> hold(font->lock);
    auto found = font->widths.find(key);
    if (found != font->widths.end())
        return found->second;
    if (!font->measuring) {
        font->measuring = newLayout(font, text, underline);
    } else {
        pango_layout_set_text(font->measuring, text.data(), static_cast<int>(text.size()));
        // The layout is reused from text to text and still has the attributes of the last one, so
        // they are changed only when the underline differs. A plain layout is one with no
        // attribute list at all.
        if (underline != (pango_layout_get_attributes(font->measuring) != nullptr)) {
            PangoAttrList* list = nullptr;
            if (underline) {
                list = pango_attr_list_new();
                pango_attr_list_insert(list, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
            }
            pango_layout_set_attributes(font->measuring, list);
            if (list)
                pango_attr_list_unref(list);
        }
    }
    PangoRectangle logical;
    // Only the first line counts, which is also the one that CTLineDraw shows. Extents come in
    // Pango units, 1024 to a pixel: 10240 gives 10.
    pango_layout_line_get_extents(pango_layout_get_line_readonly(font->measuring, 0), nullptr,
                                  &logical);
    double width = double(logical.width) / PANGO_SCALE;
    if (font->widths.size() >= kKeptWidths)
        font->widths.clear();
    font->widths.emplace(std::move(key), width);
    return width;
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
        // A proper pair is kept by stepping over its second half, which would otherwise be taken
        // for a lone one. D83D DE00 passes unchanged; D83D before a letter is replaced.
        if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000)
            i++;
        else if (high || low)
            units[i] = 0xFFFD;
    }
    gchar* text = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(units.data()), length, nullptr,
                                  nullptr, nullptr);
    // A failed conversion gives null, which becomes the empty text.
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

// Describes the face Pango really loaded, which may differ from the one asked for;
// CTFontCreateCopyWithSymbolicTraits relies on that to notice a substitute.
CTFontSymbolicTraits traitsOf(PangoFont* font) {
    if (!font)
        return 0;
    PangoFontDescription* found = pango_font_describe(font);
    CTFontSymbolicTraits traits = 0;
    // Semibold (600) and heavier counts as bold, medium (500) does not. Below, oblique counts as
    // italic, since anything but upright does.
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

// Takes over the description: it is freed here when no font is found, and otherwise belongs to the
// new object, whose destructor frees it. Callers must not touch it afterwards.
CTFontObject* load(PangoFontDescription* description, CGFloat size,
                   const CGAffineTransform& matrix) {
    // An absolute size is in Pango units, so 12 pixels become 12288.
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
    made->traits = traitsOf(font);
    return made;
}

// The fonts made by name, by installed family, size and matrix; one
// reference each is the cache's. Emptied when the installed fonts change.
using NameKey =
    std::tuple<std::string, CGFloat, CGFloat, CGFloat, CGFloat, CGFloat, CGFloat, CGFloat>;

std::mutex cacheLock;

// The map is never destroyed, so fonts can still be asked for while static objects are torn down
// at exit.
std::map<NameKey, CTFontRef>& fontCache() {
    static auto* cache = new std::map<NameKey, CTFontRef>;
    return *cache;
}

// A metric of the face from its tables, in pixels at the font's size.
CGFloat faceMetric(CTFontRef font, hb_ot_metrics_tag_t tag) {
    if (!font)
        return 0;
    // This object belongs to the Pango font and must not be destroyed here. It also keeps the face
    // alive after the plain font is gone.
    hb_font_t* scaled = pango_font_get_hb_font(font->font);
    if (!scaled)
        return 0;
    hb_face_t* face = hb_font_get_face(scaled);
    // A new HarfBuzz font is scaled to the face's units per em, so the value arrives in design
    // units and is scaled by hand below: 1024 of 2048 at size 12 gives 6. A metric the tables lack
    // gives 0.
    hb_font_t* plain = hb_font_create(face);
    hb_position_t value = 0;
    bool found = hb_ot_metrics_get_position(plain, tag, &value);
    hb_font_destroy(plain);
    unsigned int upem = hb_face_get_upem(face);
    return found && upem ? CGFloat(value) / upem * font->size : 0;
}

}  // namespace

// The first match in the table wins and case does not matter, so "monaco" gives "DejaVu Sans
// Mono".
std::string CTFontMapFamilyName(const std::string& name) {
    for (const FamilyEntry& entry : kFamilies)
        if (strcasecmp(entry.mac, name.c_str()) == 0)
            return entry.installed;
    return name;
}

CTFontObject::~CTFontObject() {
    // Each copy holds one reference for this font. A null entry records traits that could not be
    // had.
    for (auto& [key, copy] : copies)
        if (copy)
            CFRelease(copy);
    if (measuring)
        g_object_unref(measuring);
    if (font)
        g_object_unref(font);
    if (description)
        pango_font_description_free(description);
    if (metrics)
        pango_font_metrics_unref(metrics);
}

void CTStandIn::forgetFonts() {
    std::map<NameKey, CTFontRef> dropped;
    {
        // The map is only emptied under the lock; the references are dropped after it is released,
        // so no font is destroyed with cacheLock held. Fonts that callers still hold stay valid.
        std::lock_guard<std::mutex> hold(cacheLock);
        dropped.swap(fontCache());
    }
    for (auto& [key, font] : dropped)
        if (font)
            CFRelease(font);
}

CTFontRef CTFontCreateWithName(CFStringRef name, CGFloat size, const CGAffineTransform* matrix) {
    if (!name)
        return nullptr;
    std::string family = CTFontMapFamilyName(CTStandIn::utf8Of(name));
    // A negative size is treated like 0.
    CGFloat at = size > 0 ? size : 12;
    CGAffineTransform m = matrix ? *matrix : CGAffineTransformIdentity;
    // The key has the mapped family, so "Geneva" and "Arial" at the same size and matrix share one
    // object.
    NameKey key(family, at, m.a, m.b, m.c, m.d, m.tx, m.ty);
    // Held through the load as well, so two threads asking for the same font cannot load it twice.
    std::lock_guard<std::mutex> hold(cacheLock);
    auto found = fontCache().find(key);
    if (found == fontCache().end()) {
        PangoFontDescription* description = pango_font_description_new();
        pango_font_description_set_family(description, family.c_str());
        // A failed load is stored as null and answered from the cache until forgetFonts empties
        // it.
        found = fontCache().emplace(key, load(description, at, m)).first;
    }
    return found->second ? static_cast<CTFontRef>(CFRetain(found->second)) : nullptr;
}

// Looks for a copy made earlier, else changes a duplicate of the font's description, loads it and
// checks the face found. The lock is let go during the load, so two threads may make the same
// copy; the first one stored is kept.
CTFontRef CTFontCreateCopyWithSymbolicTraits(CTFontRef font, CGFloat size,
                                             const CGAffineTransform* matrix,
                                             CTFontSymbolicTraits value,
                                             CTFontSymbolicTraits mask) {
    if (!font)
        return nullptr;
    CGFloat at = size > 0 ? size : font->size;
    CGAffineTransform m = matrix ? *matrix : font->matrix;
    CTFontObject::CopyKey key(at, m.a, m.b, m.c, m.d, m.tx, m.ty, value, mask);
    {
        std::lock_guard<std::mutex> hold(font->lock);
        auto found = font->copies.find(key);
        if (found != font->copies.end())
            return found->second ? static_cast<CTFontRef>(CFRetain(found->second)) : nullptr;
    }
    PangoFontDescription* description = pango_font_description_copy(font->description);
    // Only traits named in mask are changed; the others stay as the description has them.
    if (mask & kCTFontBoldTrait)
        pango_font_description_set_weight(
            description, value & kCTFontBoldTrait ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    if (mask & kCTFontItalicTrait)
        pango_font_description_set_style(
            description, value & kCTFontItalicTrait ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // Width is one setting for two traits, so either bit in mask replaces it. Condensed wins if
    // value has both.
    if (mask & (kCTFontCondensedTrait | kCTFontExpandedTrait)) {
        PangoStretch stretch = value & kCTFontCondensedTrait  ? PANGO_STRETCH_CONDENSED
                               : value & kCTFontExpandedTrait ? PANGO_STRETCH_EXPANDED
                                                              : PANGO_STRETCH_NORMAL;
        pango_font_description_set_stretch(description, stretch);
    }
    CTFontObject* made = load(description, at, m);
    // Pango answers with the nearest face rather than failing. If bold (2) was asked for and the
    // face has 0 there, the copy is dropped, and null is remembered below.
    if (made && (made->traits & mask) != (value & mask)) {
        CFRelease(made);
        made = nullptr;
    }
    std::lock_guard<std::mutex> hold(font->lock);
    // The reference from load goes to the map; the caller gets one of its own at the end.
    auto [slot, added] = font->copies.emplace(key, made);
    if (!added) {
        // Made meanwhile on another thread: that one stays.
        if (made)
            CFRelease(made);
        made = const_cast<CTFontObject*>(slot->second);
    }
    return made ? static_cast<CTFontRef>(CFRetain(made)) : nullptr;
}

CTFontSymbolicTraits CTFontGetSymbolicTraits(CTFontRef font) {
    return font ? font->traits : 0;
}

// Asks the loaded face, not the description, so a substituted family shows. The caller releases
// the string.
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
    // What the line height has beyond ascent and descent. With 15360, 11264 and 3072 units the gap
    // is 1024, or 1 pixel; a height smaller than the two together gives 0.
    int gap = pango_font_metrics_get_height(font->metrics) -
              pango_font_metrics_get_ascent(font->metrics) -
              pango_font_metrics_get_descent(font->metrics);
    return gap > 0 ? CGFloat(gap) / PANGO_SCALE : 0;
}

// The height of a letter's ink above the baseline, for faces whose tables do
// not give the cap height or x-height.
static CGFloat inkHeight(CTFontRef font, const char* letter) {
    // Runs with font->lock held by learnHeights, so it uses a layout of its own and not widthOf,
    // which would wait for that lock forever.
    PangoLayout* layout = CTStandIn::newLayout(font, letter, false);
    PangoRectangle ink;
    pango_layout_get_extents(layout, &ink, nullptr);
    // Layout coordinates grow downwards, so the ink's top is subtracted from the baseline: 11264
    // less 2048 is 9216 units, or 9 pixels.
    CGFloat height = CGFloat(pango_layout_get_baseline(layout) - ink.y) / PANGO_SCALE;
    g_object_unref(layout);
    return height;
}

// The cap height and x-height, learnt once per font.
static void learnHeights(CTFontRef font) {
    std::lock_guard<std::mutex> hold(font->lock);
    if (font->heightsKnown)
        return;
    // A zero or negative height from the tables counts as missing, and the letter is measured
    // instead.
    CGFloat cap = faceMetric(font, HB_OT_METRICS_TAG_CAP_HEIGHT);
    font->capHeight = cap > 0 ? cap : inkHeight(font, "H");
    CGFloat x = faceMetric(font, HB_OT_METRICS_TAG_X_HEIGHT);
    font->xHeight = x > 0 ? x : inkHeight(font, "x");
    font->heightsKnown = true;
}

CGFloat CTFontGetCapHeight(CTFontRef font) {
    if (!font)
        return 0;
    // The field can be read without the lock afterwards, since learnHeights sets it only once.
    learnHeights(font);
    return font->capHeight;
}

CGFloat CTFontGetXHeight(CTFontRef font) {
    if (!font)
        return 0;
    learnHeights(font);
    return font->xHeight;
}

CGFloat CTFontGetSlantAngle(CTFontRef font) {
    if (!font)
        return 0;
    // Stays 0 if there is no HarfBuzz font. An upright face with c = 0.25 in its matrix gives
    // about -14 degrees, which is a lean to the right.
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
