/*
 * Finds the tooltip rectangle under the mouse and creates, places, paints and removes the one
 * window that shows its text. A mouse move walks the window's view tree; a new hit goes through
 * showToolTip, which hides the previous tooltip before it builds the next. The window and the
 * owner of its rectangle are kept in two function-local statics. hideToolTip resets both, so the
 * owner has to be recorded after showToolTip and not before.
 */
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
    // The caller unrefs the layout. Measuring and painting both come through here, so the window's
    // size fits the text it draws.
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
    // The size is needed before the window and its buffer exist, so the text is measured on a
    // one-pixel scratch surface.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    PangoLayout* layout = layoutOf(cr, text);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    const int margins = 2 * NSToolTipWindow::kMargin;
    // A text measured at 60 by 14 pixels gives a window of 68 by 22; a width or height of zero
    // counts as one pixel.
    return {CGFloat(std::max(width, 1) + margins), CGFloat(std::max(height, 1) + margins)};
}

NSToolTipWindow*& shownWindow() {
    static NSToolTipWindow* window = nullptr;
    return window;
}

// Whose rectangle the tooltip shows.
struct Owner {
    // Not retained: the view's destructor hides the tooltip it owns, which clears this pointer.
    NSView* view = nullptr;
    NSInteger tag = 0;
    NSWindow* window = nullptr;
};

Owner& owner() {
    static Owner shown;
    return shown;
}

std::u16string utf16Of(const std::string& utf8) {
    std::u16string out;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        char32_t code = 0xFFFD;
        // 9 marks a byte that cannot start a sequence. Like a sequence cut off by the end of the
        // string, it becomes one U+FFFD and uses up one byte.
        size_t extra = c < 0x80         ? 0
                       : (c >> 5) == 6  ? 1
                       : (c >> 4) == 14 ? 2
                       : (c >> 3) == 30 ? 3
                                        : 9;
        if (extra == 0) {
            code = c;
        } else if (extra <= 3 && i + extra < utf8.size()) {
            code = c & (0x3F >> extra);
            for (size_t k = 1; k <= extra; k++) {
                unsigned char next = static_cast<unsigned char>(utf8[i + k]);
                if ((next & 0xC0) != 0x80) {
                    code = 0xFFFD;
                    // Only the good bytes are skipped, so the offending one is read again as a
                    // start: C3 41 gives U+FFFD and then "A".
                    extra = k - 1;
                    break;
                }
                code = (code << 6) | (next & 0x3F);
            }
        } else {
            extra = 0;
        }
        i += extra + 1;
        if (code > 0x10FFFF || (code >= 0xD800 && code < 0xE000))
            code = 0xFFFD;
        if (code >= 0x10000) {
            // A surrogate pair carries the code less 0x10000 in two halves of ten bits: U+1F600
            // leaves 0xF600, which gives D83D and DE00.
            code -= 0x10000;
            out.push_back(char16_t(0xD800 + (code >> 10)));
            out.push_back(char16_t(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(char16_t(code));
        }
    }
    return out;
}

struct Found {
    NSView* view = nullptr;
    NSInteger tag = 0;
    // Points into the view's own tooltip list, so it is good only until that list changes.
    const std::string* text = nullptr;
};

// The last rectangle under the point (window coordinates) in the tree,
// inner views after outer ones.
void findRect(NSView* view, NSPoint point, Found& found) {
    if (!view || view->isHidden())
        return;
    NSRect visible = view->convertRectToView(view->visibleRect(), nullptr);
    if (!NSPointInRect(point, visible))
        return;
    const auto& tips = view->toolTips();
    for (size_t i = 0; i < tips.size(); i++) {
        NSRect r = NSIntersectionRect(view->convertRectToView(tips[i].rect, nullptr), visible);
        // A later match overwrites an earlier one, and the children are searched afterwards, so
        // the last added and innermost rectangle wins. The tag counts from 1, as addToolTipRect
        // returns it.
        if (NSPointInRect(point, r))
            found = {view, NSInteger(i + 1), &tips[i].text};
    }
    for (NSView* child : view->subviews()) findRect(child, point, found);
}

}  // namespace

// Window frames start at the bottom left with y up, so the height is taken off: a top at 500 and a
// height of 22 put the origin at 478.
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
    // The half-pixel inset centres the one-pixel line on whole pixels, which keeps the border
    // sharp.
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
        // The box would run off the bottom, so its lower edge goes 10 above the mouse instead.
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
    owner() = Owner();
    NSToolTipWindow* window = shownWindow();
    if (!window)
        return;
    // Cleared before orderOut, so a nested call would find no window and could not release it
    // twice.
    shownWindow() = nullptr;
    window->orderOut();
    window->release();
}

NSToolTipWindow* NSToolTipWindow::current() {
    return shownWindow();
}

void NSToolTipWindow::mouseMovedInWindow(NSWindow* window, NSPoint windowPoint,
                                         NSPoint screenPoint) {
    if (!window)
        return;
    Found found;
    if (window->isVisible())
        findRect(window->contentView(), windowPoint, found);
    if (!found.view) {
        hideToolTipInWindow(window);
        return;
    }
    Owner& shown = owner();
    // Moves within the same rectangle leave the tooltip where it first appeared.
    if (shown.view == found.view && shown.tag == found.tag && current())
        return;
    showToolTip(utf16Of(*found.text), screenPoint);
    // An empty text leaves no window, and then no owner is recorded either.
    if (current())
        owner() = {found.view, found.tag, window};
}

NSView* NSToolTipWindow::ownerView() {
    return owner().view;
}

NSInteger NSToolTipWindow::ownerTag() {
    return owner().tag;
}

void NSToolTipWindow::hideToolTipOfView(NSView* view) {
    // Climbs from the owner towards the root, so a tooltip of a nested view is found too.
    for (NSView* v = owner().view; v && view; v = v->superview())
        if (v == view) {
            hideToolTip();
            return;
        }
}

void NSToolTipWindow::hideToolTipInWindow(NSWindow* window) {
    if (window && owner().window == window)
        hideToolTip();
}
