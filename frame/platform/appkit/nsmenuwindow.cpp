/*
 * Shows menus as borderless pop-up windows drawn with cairo and Pango, and runs the event loop
 * that lets the user pick an entry. A window fixes its rows and their tops when it is built;
 * drawing, hit testing and the keyboard all work from those tables. NSMenuTracking::track opens
 * the top menu, then feeds mouse and key events to a shared list of open windows, one per submenu
 * level, until an entry is chosen, the menu is dismissed or cancel is called. The chosen entry is
 * handed back to the caller; its action is not sent here. That list doubles as the sign that
 * tracking is running, so only one tracking runs at a time.
 */
#include "appkit/nsmenuwindow.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <string>

#include "appkit/nsapplication.h"
#include "appkit/nsbackend.h"
#include "appkit/nsnotificationcenter.h"
#include "appkit/nsscreen.h"
#include "appkit/nsstringobject.h"

namespace {

constexpr int kLeftMargin = 22;   // room for the check mark
constexpr int kRightMargin = 24;  // room for the submenu arrow
constexpr int kKeyGap = 24;       // between the title and the key text
constexpr int kMinWidth = 120;
constexpr const char* kFont = "Sans 13px";

std::string utf8(const std::u16string& text) {
    return NSUTF8FromUTF16(text);
}

// The key equivalent as shown: the modifiers (the Command key is the
// Control key here) and the key.
std::string keyText(const NSMenuItem* item) {
    const std::u16string& key = item->keyEquivalent();
    if (key.empty())
        return std::string();
    std::string text;
    NSUInteger mask = item->keyEquivalentModifierMask();
    if (mask & NSControlKeyMask)
        text += "Super+";
    if (mask & NSAlternateKeyMask)
        text += "Alt+";
    // An upper-case letter asks for Shift even when the mask lacks it, the same rule
    // NSKeyEquivalentMatches follows. Key "S" with only the Command mask gives "Ctrl+Shift+S", key
    // "s" gives "Ctrl+S".
    if (mask & NSShiftKeyMask || (key.size() == 1 && key[0] >= u'A' && key[0] <= u'Z'))
        text += "Shift+";
    // Put in front rather than appended, so Ctrl leads whatever modifiers were collected before.
    if (mask & NSCommandKeyMask)
        text = "Ctrl+" + text;
    char16_t c = key[0];
    switch (c) {
        case 0x1B:
            return text + "Esc";
        case 0x0D:
            return text + "Return";
        case 0x08:
            return text + "Backspace";
        case 0x09:
            return text + "Tab";
        case 0x20:
            return text + "Space";
        case NSUpArrowFunctionKey:
            return text + "Up";
        case NSDownArrowFunctionKey:
            return text + "Down";
        case NSLeftArrowFunctionKey:
            return text + "Left";
        case NSRightArrowFunctionKey:
            return text + "Right";
        default:
            break;
    }
    // The function key codes are consecutive, so the distance from F1 gives the number: F5 is 4
    // past F1, plus 1 makes 5.
    if (c >= NSF1FunctionKey && c <= NSF12FunctionKey)
        return text + "F" + std::to_string(c - NSF1FunctionKey + 1);
    if (c >= u'a' && c <= u'z')
        c = char16_t(c - u'a' + u'A');
    // Only the first character of the key equivalent is shown.
    return text + utf8(std::u16string(1, c));
}

// The pixel size of a text in the menu font.
int textWidth(const std::string& text, bool bold) {
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string(kFont);
    if (bold)
        pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, text.c_str(), -1);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    return width;
}

// A row number is an index into this list, not into the menu: with entries A, hidden B and C, C is
// row 1 here but item 2 of the menu.
std::vector<NSMenuItem*> shownEntries(NSMenu* menu) {
    std::vector<NSMenuItem*> rows;
    for (NSMenuItem* item : menu->itemArray())
        if (!item->isHidden())
            rows.push_back(item);
    return rows;
}

// Adds up row heights plus 4 pixels of padding above and below, and takes the widest row. A 60
// pixel title with a 40 pixel key text needs 22 + 60 + 24 + 24 + 40 = 170; anything under 120 is
// widened to kMinWidth.
NSSize menuSize(NSMenu* menu) {
    int width = kMinWidth;
    int height = 4;
    for (NSMenuItem* item : shownEntries(menu)) {
        if (item->isSeparatorItem()) {
            height += NSMenuWindow::kSeparatorHeight;
            continue;
        }
        height += NSMenuWindow::kRowHeight;
        int needed = kLeftMargin + textWidth(item->title(), item->hasBoldTitle()) + kRightMargin;
        std::string key = keyText(item);
        if (!key.empty())
            needed += kKeyGap + textWidth(key, false);
        width = std::max(width, needed);
    }
    return {CGFloat(width), CGFloat(height + 4)};
}

// Centres the text vertically in a row whose top is y, in whatever source colour the caller has
// set.
void drawText(cairo_t* cr, const std::string& text, double x, double y, bool bold) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string(kFont);
    if (bold)
        pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, text.c_str(), -1);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    cairo_move_to(cr, x, y + (NSMenuWindow::kRowHeight - height) / 2.0);
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(font);
    g_object_unref(layout);
}

}  // namespace

// The point is the menu's upper left corner in screen coordinates, where y grows upwards, so the
// frame's origin lies one menu height below it.
NSMenuWindow::NSMenuWindow(NSMenu* menu, NSPoint topLeft)
    : NSWindow(CGRectMake(topLeft.x, topLeft.y - menuSize(menu).height, menuSize(menu).width,
                          menuSize(menu).height),
               NSBorderlessWindowMask),
      shown(menu) {
    // The menu is held for the window's lifetime because the rows point at the entries it owns;
    // the destructor gives this reference back.
    shown->retain();
    setLevel(NSPopUpMenuWindowLevel);
    setHasShadow(true);
    entries = shownEntries(menu);
    // Starts below the same 4 pixel padding that menuSize counts, and must step by the same
    // heights.
    int top = 4;
    for (NSMenuItem* item : entries) {
        tops.push_back(top);
        top += item->isSeparatorItem() ? kSeparatorHeight : kRowHeight;
    }
    // One element more than there are rows: the bottom of the last row, which lets rowRect and
    // rowAtScreenPoint read tops[row + 1] for every valid row.
    tops.push_back(top);
}

NSMenuWindow::~NSMenuWindow() {
    shown->release();
}

// In the window's drawing coordinates, measured down from the top edge; an empty rectangle for a
// row outside the list.
NSRect NSMenuWindow::rowRect(NSInteger row) const {
    if (row < 0 || size_t(row) >= entries.size())
        return CGRectMake(0, 0, 0, 0);
    return CGRectMake(0, tops[size_t(row)], frame().size.width,
                      tops[size_t(row) + 1] - tops[size_t(row)]);
}

NSInteger NSMenuWindow::rowAtScreenPoint(NSPoint screenPoint) const {
    NSRect box = frame();
    if (!NSPointInRect(screenPoint, box))
        return -1;
    // Screen y grows upwards while tops grow downwards, so the distance is taken from the upper
    // edge. For a box at y 100 with height 50, a point at y 140 is 10 pixels from the top. The
    // padding above and below the rows belongs to no row and gives -1.
    double fromTop = box.origin.y + box.size.height - screenPoint.y;
    for (size_t i = 0; i < entries.size(); i++)
        if (fromTop >= tops[i] && fromTop < tops[i + 1])
            return NSInteger(i);
    return -1;
}

// Accepts any number, including the -1 that stands for no row, so a highlighted row can be passed
// without a check. Once it answers true, the number is a valid index into the rows.
bool NSMenuWindow::isRowSelectable(NSInteger row) const {
    if (row < 0 || size_t(row) >= entries.size())
        return false;
    NSMenuItem* item = entries[size_t(row)];
    return !item->isSeparatorItem() && item->isEnabled();
}

void NSMenuWindow::setHighlightedRow(NSInteger row) {
    // Mouse moves within one row arrive repeatedly; leaving here spares a full repaint for each.
    if (row == highlighted)
        return;
    highlighted = row;
    redraw();
}

// Repaints the whole menu from the entries' present state, so the background wipes out the
// previous highlight. Does nothing while the window has no buffer.
void NSMenuWindow::redraw() {
    cairo_surface_t* surface = buffer();
    if (!surface)
        return;
    cairo_t* cr = cairo_create(surface);
    double width = frame().size.width;
    double height = frame().size.height;
    cairo_set_source_rgb(cr, 0.96, 0.96, 0.96);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
    cairo_set_line_width(cr, 1);
    // The half pixel offset centres the 1 pixel line on a pixel row, which keeps the border sharp.
    cairo_rectangle(cr, 0.5, 0.5, width - 1, height - 1);
    cairo_stroke(cr);
    for (size_t i = 0; i < entries.size(); i++) {
        NSMenuItem* item = entries[i];
        NSRect row = rowRect(NSInteger(i));
        if (item->isSeparatorItem()) {
            cairo_set_source_rgb(cr, 0.78, 0.78, 0.78);
            cairo_rectangle(cr, 1, row.origin.y + 4, width - 2, 1);
            cairo_fill(cr);
            continue;
        }
        bool lit = NSInteger(i) == highlighted && item->isEnabled();
        if (lit) {
            cairo_set_source_rgb(cr, 0.22, 0.46, 0.84);
            cairo_rectangle(cr, 1, row.origin.y, width - 2, row.size.height);
            cairo_fill(cr);
        }
        // The colour chosen here stays the cairo source for the mark, both texts and the submenu
        // arrow below.
        if (lit)
            cairo_set_source_rgb(cr, 1, 1, 1);
        else if (item->isEnabled())
            cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        else
            cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
        if (item->state() == NSOnState) {
            // The check mark.
            double y = row.origin.y + row.size.height / 2;
            cairo_set_line_width(cr, 2);
            cairo_move_to(cr, 6, y);
            cairo_line_to(cr, 9, y + 4);
            cairo_line_to(cr, 15, y - 5);
            cairo_stroke(cr);
        } else if (item->state() == NSMixedState) {
            cairo_rectangle(cr, 6, row.origin.y + row.size.height / 2 - 1, 9, 2);
            cairo_fill(cr);
        }
        drawText(cr, item->title(), kLeftMargin, row.origin.y, item->hasBoldTitle());
        std::string key = keyText(item);
        // The key text ends kRightMargin before the right edge. With width 170 and a 40 pixel key
        // it starts at 106, which leaves the 24 pixel kKeyGap after a 60 pixel title ending at 82.
        if (!key.empty())
            drawText(cr, key, width - kRightMargin - textWidth(key, false), row.origin.y, false);
        if (item->hasSubmenu()) {
            double y = row.origin.y + row.size.height / 2;
            cairo_move_to(cr, width - 14, y - 5);
            cairo_line_to(cr, width - 8, y);
            cairo_line_to(cr, width - 14, y + 5);
            cairo_close_path(cr);
            cairo_fill(cr);
        }
    }
    cairo_destroy(cr);
    flushWindow();
}

// Tracking

namespace {

// The open windows from the top menu at index 0 to the deepest submenu, each opened from a row of
// the one before. The list owns the reference each window was created with.
std::vector<NSMenuWindow*>& levels() {
    static std::vector<NSMenuWindow*> open;
    return open;
}

// Set by cancel until the tracking has ended; the event cancel posts (of
// this subtype) wakes the tracking, which waits for its events.
bool cancelled = false;
constexpr short kCancelSubtype = 0x4D43;

// Closes the windows at this index and deeper, deepest first; 0 closes all, and an index past the
// end does nothing. Each window leaves the list before it is released, so the list never holds a
// dead pointer.
void closeFrom(size_t level) {
    auto& open = levels();
    while (open.size() > level) {
        NSMenuWindow* window = open.back();
        open.pop_back();
        window->orderOut();
        window->release();
    }
}

NSMenuWindow* openLevel(NSMenu* menu, NSPoint topLeft) {
    auto* window = new NSMenuWindow(menu, topLeft);
    // Kept on the screen: moved left of its parent or up when it would
    // leave it.
    NSRect box = window->frame();
    std::vector<NSScreenInfo> screens = NSGetWindowBackend()->screens();
    if (!screens.empty()) {
        NSRect screen = screens[0].frame;
        // On a screen from 0 to 1000, a 200 pixel wide menu at x 900 moves to 800. The max keeps
        // the left edge visible when the menu is wider than the screen.
        if (box.origin.x + box.size.width > screen.origin.x + screen.size.width)
            box.origin.x =
                std::max(screen.origin.x, screen.origin.x + screen.size.width - box.size.width);
        if (box.origin.y < screen.origin.y)
            box.origin.y = screen.origin.y;
        window->setFrameOrigin(box.origin);
    }
    levels().push_back(window);
    window->orderFront();
    window->redraw();
    return window;
}

// Opens the submenu of the highlighted row of the level, closing deeper ones.
void openSubmenu(size_t level) {
    NSMenuWindow* window = levels()[level];
    NSInteger row = window->highlightedRow();
    // Comes before the checks, so moving to a row without a submenu also closes the one opened
    // from another row. The window of this level itself stays open.
    closeFrom(level + 1);
    if (!window->isRowSelectable(row))
        return;
    NSMenuItem* item = window->rows()[size_t(row)];
    NSMenu* sub = item->submenu();
    if (!sub)
        return;
    // Updated before the window is opened, so its first drawing already shows the right enabled
    // flags.
    if (sub->autoenablesItems())
        sub->update();
    NSRect box = window->frame();
    NSRect rect = window->rowRect(row);
    // Overlaps the parent by 2 pixels. The added 4 makes up for the submenu's top padding, so its
    // first row lines up with the row it opens from.
    NSPoint topLeft{box.origin.x + box.size.width - 2,
                    box.origin.y + box.size.height - rect.origin.y + 4};
    openLevel(sub, topLeft);
}

// Events may belong to different windows, so points are compared in screen coordinates; an event
// without a window is taken to hold a screen point already.
NSPoint screenPointOf(NSEvent* event) {
    NSPoint point = event->locationInWindow();
    if (NSWindow* window = event->window())
        return window->convertBaseToScreen(point);
    return point;
}

// The deepest level holding the point and the row there; false outside.
bool hit(NSPoint point, size_t& level, NSInteger& row) {
    auto& open = levels();
    // Searched from the deepest level because a submenu overlaps its parent and lies in front. The
    // row may be -1 although the answer is true, when the point is on the padding.
    for (size_t i = open.size(); i-- > 0;) {
        if (NSPointInRect(point, open[i]->frame())) {
            level = i;
            row = open[i]->rowAtScreenPoint(point);
            return true;
        }
    }
    return false;
}

// The next selectable row from row in the direction; row itself when none.
NSInteger step(NSMenuWindow* window, NSInteger row, int direction) {
    NSInteger count = NSInteger(window->rows().size());
    for (NSInteger next = row + direction; next >= 0 && next < count; next += direction)
        if (window->isRowSelectable(next))
            return next;
    // With nothing highlighted, Up would start at -2 and find nothing, so the search begins again
    // from the far end: row 4 of 5. From a highlighted row the search does not wrap around.
    if (row < 0)
        for (NSInteger next = direction > 0 ? 0 : count - 1; next >= 0 && next < count;
             next += direction)
            if (window->isRowSelectable(next))
                return next;
    return row;
}

}  // namespace

// Answers the live list, not a copy: it changes as levels open and close.
const std::vector<NSMenuWindow*>& NSMenuTracking::openWindows() {
    return levels();
}

// Only asks for the end: the windows are closed by track once its loop wakes, and track then
// answers null. False when no menu is being tracked.
bool NSMenuTracking::cancel() {
    if (levels().empty())
        return false;
    cancelled = true;
    NSApplication::sharedApplication()->postEvent(
        NSEvent::otherEventWithType(NSApplicationDefined, {0, 0}, 0, NSDate::now(), 0,
                                    kCancelSubtype, 0, 0),
        false);
    return true;
}

NSMenuItem* NSMenuTracking::track(NSMenu* menu, NSPoint topLeft) {
    if (!menu || !levels().empty())
        return nullptr;
    cancelled = false;
    NSApplication* app = NSApp;
    NSNotificationCenter::defaultCenter()->postNotificationName(
        "NSMenuDidBeginTrackingNotification", menu);
    openLevel(menu, topLeft);
    NSMenuItem* chosen = nullptr;
    bool done = false;
    const unsigned long long mask =
        NSLeftMouseDownMask | NSLeftMouseUpMask | NSLeftMouseDraggedMask | NSMouseMovedMask |
        NSKeyDownMask | NSEventMaskFromType(NSRightMouseDown) | NSEventMaskFromType(NSRightMouseUp) |
        NSApplicationDefinedMask;
    // The application's own events that are not the cancel's wake a loop
    // that waits after the tracking: queued again as they were when it ends.
    std::vector<NSEvent*> aside;
    // In seconds, for telling the opening click from a later one: a release outside 0.2 seconds
    // after opening is ignored, one after 0.8 seconds dismisses the menu.
    double opened = NSDate::now();
    while (!done && !cancelled) {
        // Drained at the end of every pass, so anything needed after the pass must be retained.
        NSAutoreleasePool pool;
        NSEvent* event = app->nextEventMatchingMask(mask, NSDate::distantFuture(),
                                                    NSEventTrackingRunLoopMode, true);
        if (!event)
            continue;
        switch (event->type()) {
            case NSMouseMoved:
            case NSLeftMouseDragged: {
                size_t level = 0;
                NSInteger row = -1;
                // Outside all the menus the highlight and the open submenus stay as they are.
                if (!hit(screenPointOf(event), level, row))
                    break;
                NSMenuWindow* window = levels()[level];
                window->setHighlightedRow(window->isRowSelectable(row) ? row : -1);
                openSubmenu(level);
                break;
            }
            case NSLeftMouseDown:
            case NSLeftMouseUp:
            case NSRightMouseDown:
            case NSRightMouseUp: {
                bool up = event->type() == NSLeftMouseUp || event->type() == NSRightMouseUp;
                size_t level = 0;
                NSInteger row = -1;
                if (!hit(screenPointOf(event), level, row)) {
                    // A press outside dismisses; the release of the click
                    // that opened the menu does not.
                    done = !up || NSDate::now() - opened > 0.5;
                    break;
                }
                NSMenuWindow* window = levels()[level];
                // A click on a separator, a disabled entry or the padding leaves the menu open.
                if (!window->isRowSelectable(row))
                    break;
                window->setHighlightedRow(row);
                NSMenuItem* item = window->rows()[size_t(row)];
                // An entry with a submenu is never chosen, only opened. Others are chosen on
                // release, so both a click and a press, drag and release work.
                if (item->hasSubmenu()) {
                    openSubmenu(level);
                } else if (up) {
                    chosen = item;
                    done = true;
                }
                break;
            }
            case NSKeyDown: {
                char16_t c = event->charactersIgnoringModifiers().empty()
                                 ? 0
                                 : event->charactersIgnoringModifiers()[0];
                // Keys go to the deepest open menu. The list cannot be empty here, as the loop
                // starts with one level and the Left key never closes level 0.
                size_t level = levels().size() - 1;
                NSMenuWindow* window = levels()[level];
                NSInteger row = window->highlightedRow();
                if (c == 0x1B) {
                    done = true;
                } else if (c == NSDownArrowFunctionKey || c == NSUpArrowFunctionKey) {
                    window->setHighlightedRow(
                        step(window, row, c == NSDownArrowFunctionKey ? 1 : -1));
                } else if (c == NSRightArrowFunctionKey) {
                    if (window->isRowSelectable(row) && window->rows()[size_t(row)]->hasSubmenu()) {
                        openSubmenu(level);
                        NSMenuWindow* inner = levels().back();
                        // The last window is still this one when no submenu was opened; otherwise
                        // the submenu starts with its first selectable row highlighted.
                        if (inner != window)
                            inner->setHighlightedRow(step(inner, -1, 1));
                    }
                } else if (c == NSLeftArrowFunctionKey) {
                    if (level > 0)
                        closeFrom(level);
                } else if (c == 0x0D || c == 0x03 || c == 0x20) {
                    if (window->isRowSelectable(row)) {
                        NSMenuItem* item = window->rows()[size_t(row)];
                        if (item->hasSubmenu()) {
                            openSubmenu(level);
                            NSMenuWindow* inner = levels().back();
                            if (inner != window)
                                inner->setHighlightedRow(step(inner, -1, 1));
                        } else {
                            chosen = item;
                            done = true;
                        }
                    }
                }
                break;
            }
            case NSApplicationDefined:
                if (event->subtype() != kCancelSubtype) {
                    // Outlives this pass's pool; released after being queued again below.
                    event->retain();
                    aside.push_back(event);
                }
                break;
            default:
                break;
        }
    }
    // A cancel wins over an entry chosen in the same pass.
    if (cancelled)
        chosen = nullptr;
    cancelled = false;
    // Each event goes to the front of the queue, so they are posted last to first: for A then B, B
    // is posted and then A before it, which restores the order A, B.
    for (auto each = aside.rbegin(); each != aside.rend(); ++each) {
        app->postEvent(*each, true);
        (*each)->release();
    }
    // Must come before the windows close: they release their menus, which may hold the last
    // reference to the entry. The pools of the loop are gone by now, so the entry lives until the
    // caller's pool is drained.
    if (chosen)
        chosen->retain()->autorelease();
    closeFrom(0);
    return chosen;
}
