/*
 * Turns an attributed string into a line that is measured at once and can be drawn many times.
 * Creation reads the attributes, takes the text as UTF-8 and gets the width from the font's store
 * of widths; the Pango layout waits for the first drawing. Drawing sets up the transforms from
 * glyph space to the context, shows the line through the context's shadow step and moves the text
 * position on, so that lines drawn one after another join up.
 */
#include "coretext/ctline.h"

#include <string>

#include "coregraphics/cgobjects.h"
#include "coretext/ctobjects.h"

const CFStringRef kCTFontAttributeName =
    CFStringCreateWithCString(kCFAllocatorDefault, "NSFont", kCFStringEncodingASCII);
const CFStringRef kCTForegroundColorAttributeName =
    CFStringCreateWithCString(kCFAllocatorDefault, "CTForegroundColor", kCFStringEncodingASCII);
const CFStringRef kCTUnderlineStyleAttributeName =
    CFStringCreateWithCString(kCFAllocatorDefault, "NSUnderline", kCFStringEncodingASCII);

struct CTLineObject : CFTypeObject {
    ~CTLineObject() override {
        if (layout)
            g_object_unref(layout);
        // Released without a check, so a line may only be made once a font is at hand, as the
        // creating function ensures.
        CFRelease(font);
    }
    // Made when the line is first drawn; measuring needs none.
    mutable PangoLayout* layout = nullptr;
    std::string text;
    bool underline = false;
    CTFontRef font = nullptr;  // retained
    bool hasColour = false;
    // Means something only when hasColour is set; otherwise the context's fill colour at the time
    // of drawing is used.
    CGFloat colour[4] = {0, 0, 0, 1};
    double width = 0;
};

namespace {

// The empty name maps to the system family. The reference is kept for the whole process, so
// callers retain the font if they store it and never release this one.
CTFontRef systemFont() {
    static CTFontRef font = [] {
        CFStringRef name =
            CFStringCreateWithCString(kCFAllocatorDefault, "", kCFStringEncodingASCII);
        CTFontRef made = CTFontCreateWithName(name, 12, nullptr);
        CFRelease(name);
        return made;
    }();
    return font;
}

}  // namespace

CTLineRef CTLineCreateWithAttributedString(CFAttributedStringRef string) {
    if (!string)
        return nullptr;
    // The attributes at the first character serve the whole text.
    CFDictionaryRef attributes = CFAttributedStringGetAttributes(string, 0, nullptr);
    auto font = static_cast<CTFontRef>(CFDictionaryGetValue(attributes, kCTFontAttributeName));
    if (!font)
        font = systemFont();
    if (!font)
        return nullptr;
    auto* line = new CTLineObject;
    line->font = static_cast<CTFontRef>(CFRetain(font));
    if (auto colour = static_cast<const CGColorObject*>(
            CFDictionaryGetValue(attributes, kCTForegroundColorAttributeName))) {
        line->hasColour = true;
        // The components are copied, so the line does not depend on the colour object afterwards.
        for (int i = 0; i < 4; i++) line->colour[i] = colour->components[i];
    }
    int32_t underline = 0;
    if (auto number = static_cast<CFNumberRef>(
            CFDictionaryGetValue(attributes, kCTUnderlineStyleAttributeName)))
        CFNumberGetValue(number, kCFNumberIntType, &underline);

    line->text = CTStandIn::utf8Of(CFAttributedStringGetString(string));
    // Any style but 0 draws a single underline.
    line->underline = underline != 0;
    line->width = CTStandIn::widthOf(font, line->text, line->underline);
    return line;
}

double CTLineGetTypographicBounds(CTLineRef line, CGFloat* ascent, CGFloat* descent,
                                  CGFloat* leading) {
    if (ascent)
        *ascent = line ? CTFontGetAscent(line->font) : 0;
    if (descent)
        *descent = line ? CTFontGetDescent(line->font) : 0;
    if (leading)
        *leading = line ? CTFontGetLeading(line->font) : 0;
    return line ? line->width : 0;
}

void CTLineDraw(CTLineRef line, CGContextRef context) {
    if (!line || !context)
        return;
    cairo_t* cr = context->cairo;
    // cairo_save does not cover the current path, so it is copied here and put back at the end.
    cairo_path_t* path = cairo_has_current_point(cr) ? cairo_copy_path(cr) : nullptr;
    cairo_save(cr);
    cairo_new_path(cr);
    CGPoint at = context->textPosition;
    CGAffineTransform t = context->textMatrix;
    // Each step applies inside the one before: text position, text matrix, flip, then the font's
    // own matrix nearest to the glyphs.
    cairo_translate(cr, at.x, at.y);
    cairo_matrix_t text;
    cairo_matrix_init(&text, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(cr, &text);
    // Glyph space is y up; Pango draws with v down.
    cairo_scale(cr, 1, -1);
    CGAffineTransform shear = line->font->matrix;
    if (shear.c != 0 || shear.b != 0 || shear.a != 1 || shear.d != 1) {
        cairo_matrix_t m;
        // b and c change sign because y is flipped here. With c = 0.25, a point 8 above the
        // baseline has y = -8 and moves right by 2.
        cairo_matrix_init(&m, shear.a, -shear.b, -shear.c, shear.d, 0, 0);
        cairo_transform(cr, &m);
    }
    cairo_move_to(cr, 0, 0);
    if (!line->layout)
        line->layout = CTStandIn::newLayout(line->font, line->text, line->underline);
    PangoLayoutLine* first = pango_layout_get_line_readonly(line->layout, 0);
    // Gives the ink's left, top, right and bottom in the flipped glyph space, relative to the
    // baseline origin.
    auto inkBounds = [first](double* box) {
        PangoRectangle ink;
        pango_layout_line_get_pixel_extents(first, &ink, nullptr);
        box[0] = ink.x, box[1] = ink.y;
        box[2] = ink.x + ink.width, box[3] = ink.y + ink.height;
    };
    context->withShadow(line->hasColour ? line->colour : context->state.fill, inkBounds,
                        [&](const CGFloat* colour) {
                            // The colour comes from withShadow and need not be the line's own, so
                            // the callback must draw with the one it is given.
                            CGStandIn::setSource(context, colour);
                            pango_cairo_show_layout_line(cr, first);
                        });
    // The saved path is in the coordinates of the outer transform, so that must be back before the
    // path is appended.
    cairo_restore(cr);
    cairo_new_path(cr);
    if (path) {
        cairo_append_path(cr, path);
        cairo_path_destroy(path);
    }
    // The advance goes through the text matrix: a width of 30 with a = 2 and b = 0 moves the
    // position by 60 in x.
    context->textPosition.x += line->width * t.a;
    context->textPosition.y += line->width * t.b;
}
