/*
 * Makes the fonts for menus and controls and turns a font into the Pango description used for
 * drawing. Fonts made here are autoreleased, so a caller that keeps one must retain it, whereas
 * the Pango description belongs to the caller.
 */
#include "appkit/nsfont.h"

#include <pango/pango.h>

NSFont* NSFont::menuFontOfSize(CGFloat size) {
    auto* font = new NSFont("Sans", size > 0 ? size : 13, 0);
    font->autorelease();
    return font;
}

NSFont* NSFont::controlContentFontOfSize(CGFloat size) {
    auto* font = new NSFont("Sans", size > 0 ? size : 13, 0);
    font->autorelease();
    return font;
}

PangoFontDescription* NSFont::createPangoDescription(const NSFont* font) {
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description,
                                      font ? font->familyName().c_str() : "DejaVu Sans");
    double size = font && font->pointSize() > 0 ? font->pointSize() : 13;
    // An absolute size is in device units times PANGO_SCALE (1024), so 13 becomes 13312 and does
    // not depend on the resolution.
    pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
    NSUInteger traits = font ? font->traits() : 0;
    if (traits & NSBoldFontMask)
        pango_font_description_set_weight(description, PANGO_WEIGHT_BOLD);
    if (traits & NSItalicFontMask)
        pango_font_description_set_style(description, PANGO_STYLE_ITALIC);
    // A description has a single stretch, so condensed wins when both width traits are set.
    if (traits & NSCondensedFontMask)
        pango_font_description_set_stretch(description, PANGO_STRETCH_CONDENSED);
    else if (traits & NSExpandedFontMask)
        pango_font_description_set_stretch(description, PANGO_STRETCH_EXPANDED);
    return description;
}

CGFloat NSFont::systemFontSizeForControlSize(NSUInteger controlSize) {
    return controlSize == 1 ? 11 : controlSize >= 2 ? 9 : 13;
}

NSFontManager* NSFontManager::sharedFontManager() {
    static NSFontManager* manager = new NSFontManager;
    return manager;
}

NSFont* NSFontManager::convertFont(NSFont* font, NSUInteger trait) {
    if (!font)
        return nullptr;
    // Traits are only added: italic (1) converted with bold (2) gives 3. The original font is left
    // unchanged.
    auto* converted = new NSFont(font->familyName(), font->pointSize(), font->traits() | trait);
    converted->autorelease();
    return converted;
}
