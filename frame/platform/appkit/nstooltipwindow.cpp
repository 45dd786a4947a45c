#include "appkit/nstooltipwindow.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <vector>

#include "appkit/nsbackend.h"
#include "appkit/nsstringobject.h"

namespace {

constexpr const char* kFont = "Sans 11px";

// A layout of the text in the tooltip font on the context.
PangoLayout* layoutOf(cairo_t* cr, const std::u16string& text) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string(kFont);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    std::string utf8 = NSUTF8FromUTF16(text);
    pango_layout_set_text(layout, utf8.c_str(), int(utf8.size()));
    return layout;
}

// The size of the window for the text: the text's pixels and the margins.
NSSize toolTipSize(const std::u16string& text) {
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    PangoLayout* layout = layoutOf(cr, text);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    const int margins = 2 * NSToolTipWindow::kMargin;
    return {CGFloat(std::max(width, 1) + margins), CGFloat(std::max(height, 1) + margins)};
}

NSToolTipWindow*& shownWindow() {
    static NSToolTipWindow* window = nullptr;
    return window;
}

}  // namespace

NSToolTipWindow::NSToolTipWindow(const std::u16string& text, NSPoint topLeft)
    : NSWindow(CGRectMake(topLeft.x, topLeft.y - toolTipSize(text).height, toolTipSize(text).width,
                          toolTipSize(text).height),
               NSBorderlessWindowMask),
      shown(text) {
    setLevel(NSPopUpMenuWindowLevel);
    setHasShadow(true);
}

void NSToolTipWindow::redraw() {
    cairo_surface_t* surface = buffer();
    if (!surface)
        return;
    cairo_t* cr = cairo_create(surface);
    const double width = frame().size.width;
    const double height = frame().size.height;
    cairo_set_source_rgb(cr, 1.0, 1.0, 0.82);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, 0.5, 0.5, width - 1, height - 1);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    PangoLayout* layout = layoutOf(cr, shown);
    cairo_move_to(cr, kMargin, kMargin);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    cairo_destroy(cr);
    flushWindow();
}

void NSToolTipWindow::showToolTip(const std::u16string& text, NSPoint mouse) {
    hideToolTip();
    if (text.empty())
        return;
    NSPoint topLeft = {mouse.x, mouse.y - kMouseOffset};
    auto* window = new NSToolTipWindow(text, topLeft);
    // Kept on the screen that holds the mouse: moved left or above the
    // mouse where it would leave it.
    NSRect box = window->frame();
    std::vector<NSScreenInfo> screens = NSGetWindowBackend()->screens();
    for (const NSScreenInfo& screen : screens) {
        const NSRect& area = screen.frame;
        if (!NSPointInRect(mouse, area))
            continue;
        double right = area.origin.x + area.size.width;
        if (box.origin.x + box.size.width > right)
            box.origin.x = std::max(area.origin.x, right - box.size.width);
        if (box.origin.y < area.origin.y)
            box.origin.y = mouse.y + kMouseOffset / 2;
        window->setFrameOrigin(box.origin);
        break;
    }
    shownWindow() = window;
    window->orderFront();
    window->redraw();
}

void NSToolTipWindow::hideToolTip() {
    NSToolTipWindow* window = shownWindow();
    if (!window)
        return;
    shownWindow() = nullptr;
    window->orderOut();
    window->release();
}

NSToolTipWindow* NSToolTipWindow::current() {
    return shownWindow();
}
