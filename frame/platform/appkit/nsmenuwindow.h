// The window of an open menu: a borderless window (override-redirect on
// X11) that draws the entries of one menu with Cairo and Pango: titles,
// check marks, key equivalents, submenu arrows, separators, disabled
// entries in grey, the highlighted entry. NSMenuTracking runs the nested
// event loop that opens one such window per menu level, follows the mouse
// and the keys, and answers the chosen entry.
#pragma once

#include <vector>

#include "appkit/nsmenu.h"
#include "appkit/nswindow.h"

class NSMenuWindow : public NSWindow {
public:
    // Sized for the menu's shown entries, its top-left corner at the point
    // (screen coordinates, y up); not yet ordered in.
    NSMenuWindow(NSMenu* menu, NSPoint topLeft);
    ~NSMenuWindow() override;
    const char* className() const override { return "NSMenuWindow"; }
    bool canBecomeKeyWindow() const override { return false; }
    // A menu opened over a modal window is used while it runs.
    bool worksWhenModal() const override { return true; }

    NSMenu* menu() const { return shown; }
    // The entries shown (not hidden), top to bottom.
    const std::vector<NSMenuItem*>& rows() const { return entries; }
    // The row at a screen point; -1 outside the rows.
    NSInteger rowAtScreenPoint(NSPoint screenPoint) const;
    // The row's rectangle from the content's top-left (y down).
    NSRect rowRect(NSInteger row) const;
    NSInteger highlightedRow() const { return highlighted; }
    void setHighlightedRow(NSInteger row);
    // Whether the row's entry can be chosen or opened.
    bool isRowSelectable(NSInteger row) const;
    // Draws the whole menu into the buffer and shows it.
    void redraw();

    // The sizes of rows.
    static constexpr int kRowHeight = 22;
    static constexpr int kSeparatorHeight = 9;

private:
    NSMenu* shown;
    std::vector<NSMenuItem*> entries;
    std::vector<int> tops;
    NSInteger highlighted = -1;
};

namespace NSMenuTracking {

// Opens the menu with its top-left corner at the point (screen, y up) and
// tracks the mouse and the keys until an entry is chosen (answered) or the
// menu is dismissed (null): Escape, a click outside the menus. Runs the
// application's events in NSEventTrackingRunLoopMode meanwhile.
NSMenuItem* track(NSMenu* menu, NSPoint topLeft);

// The menu windows open now, outermost first (for tests and the drawing).
const std::vector<NSMenuWindow*>& openWindows();

// Ends the tracking under way as a dismissal does (track answers null):
// called on the main thread from a timer or a pass that runs inside the
// tracking. False when no menu is open.
bool cancel();

}  // namespace NSMenuTracking
