/*
 * Holds the shared behaviour of controls and their cells, with three helpers for measuring text,
 * building rounded paths and drawing labels. Size and font settings live in the cell where there
 * is one, and changing them asks the owning control to redraw. Measuring and drawing both lay text
 * out with Pango from the same font description, so a size computed for a label agrees with what
 * is drawn.
 */
#include "appkit/nscontrol.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "appkit/nsfont.h"
#include "appkit/nsstringobject.h"
#include "coregraphics/cgobjects.h"

NSCell::~NSCell() {
    if (titleFont)
        titleFont->release();
}

// Values above the largest constant are taken as mini, so 7 becomes 2.
void NSCell::setControlSize(NSUInteger value) {
    size = std::min<NSUInteger>(value, NSMiniControlSize);
    NSSend(owner, &NSView::setNeedsDisplay, true);
}

// Retains before releasing, so setting the font already in use does not destroy it.
void NSCell::setFont(NSFont* value) {
    if (value)
        value->retain();
    if (titleFont)
        titleFont->release();
    titleFont = value;
    NSSend(owner, &NSView::setNeedsDisplay, true);
}

NSFont* NSCell::font() const {
    if (titleFont)
        return titleFont;
    // Looked up on each call and not stored, so the default font follows later changes of control
    // size.
    return NSFont::controlContentFontOfSize(NSFont::systemFontSizeForControlSize(size));
}

// Uses the action and target passed in, not the stored ones; a null action sends nothing and
// returns false.
bool NSControl::sendAction(SEL action, NSObject* target) {
    if (!action)
        return false;
    // The target may end this control's window: the control stays until the
    // pool drains.
    retain()->autorelease();
    return NSSendAction(action, target, this);
}

void NSControl::setEnabled(bool on) {
    if (enabled == on)
        return;
    enabled = on;
    setNeedsDisplay(true);
}

void NSControl::setControlSize(NSUInteger value) {
    if (NSCell* own = cell()) {
        own->setControlSize(value);
        return;
    }
    size = std::min<NSUInteger>(value, NSMiniControlSize);
    setNeedsDisplay(true);
}

// Without a cell the frame stays as it is.
void NSControl::sizeToFit() {
    if (NSCell* own = cell())
        setFrameSize(own->cellSize());
}

// The one-pixel surface exists only because Pango needs a Cairo context to make a layout; nothing
// is drawn on it. Empty text is measured with sample letters, giving the height of a line but a
// width of 0.
NSSize NSTextLineSize(const std::u16string& text, NSFont* font) {
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* description = NSFont::createPangoDescription(font);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    std::string utf8 = NSUTF8FromUTF16(text.empty() ? std::u16string(u"Wp") : text);
    pango_layout_set_text(layout, utf8.c_str(), int(utf8.size()));
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    return {text.empty() ? 0.0 : CGFloat(width), CGFloat(height)};
}

void NSAddRoundedRect(CGContextRef context, NSRect r, CGFloat radius) {
    CGFloat x0 = r.origin.x, y0 = r.origin.y;
    CGFloat x1 = x0 + r.size.width, y1 = y0 + r.size.height;
    // Limits the radius to half the shorter side so that opposite corners cannot overlap: a 40 by
    // 18 rectangle with radius 12 gets 9, which makes its ends half circles.
    radius = std::min({radius, r.size.width / 2, r.size.height / 2});
    // Replaces any path already begun in the context, and leaves filling or stroking to the
    // caller.
    CGContextBeginPath(context);
    CGContextMoveToPoint(context, x0 + radius, y0);
    CGContextAddArcToPoint(context, x1, y0, x1, y1, radius);
    CGContextAddArcToPoint(context, x1, y1, x0, y1, radius);
    CGContextAddArcToPoint(context, x0, y1, x0, y0, radius);
    CGContextAddArcToPoint(context, x0, y0, x1, y0, radius);
    CGContextClosePath(context);
}

void NSDrawControlText(const std::u16string& text, NSFont* font, NSRect rect, bool centred,
                       CGFloat r, CGFloat g, CGFloat b) {
    NSGraphicsContext* current = NSGraphicsContext::currentContext();
    if (!current || !current->graphicsPort() || text.empty())
        return;
    CGContextObject* context = current->graphicsPort();
    cairo_t* cr = context->cairo;
    context->prepareAllPixels();
    context->touch();
    // The save and restore pair confines the clip and the text colour to this call, so an early
    // return added between them would leak both.
    cairo_save(cr);
    cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    cairo_clip(cr);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* description = NSFont::createPangoDescription(font);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    std::string utf8 = NSUTF8FromUTF16(text);
    pango_layout_set_text(layout, utf8.c_str(), int(utf8.size()));
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    // Text wider than the rectangle loses both ends when centred, and only its right end
    // otherwise.
    double x = centred ? rect.origin.x + (rect.size.width - width) / 2 : rect.origin.x;
    double y = rect.origin.y + (rect.size.height - height) / 2;
    cairo_set_source_rgb(cr, r, g, b);
    // Rounds down to whole units to keep the glyphs sharp: a 41 wide text in a 100 wide rectangle
    // at 0 starts at 29, not 29.5.
    cairo_move_to(cr, std::floor(x), std::floor(y));
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    cairo_restore(cr);
}
