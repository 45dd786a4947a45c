// The window of a tooltip: a small borderless window (override-redirect on
// X11) that shows a text on a pale yellow ground with a grey border, one
// line per line of the text, below and to the right of the mouse and kept
// on the screen. The application shows one tooltip at a time: showing
// another replaces it.
//
// Views' tooltip rectangles (NSView::addToolTipRect) are served here: when
// the mouse moves into a rectangle of a view in a window, its text shows
// near the mouse; it goes when the mouse leaves the rectangle or the
// window, when the view's rectangles are removed, when the view leaves the
// window or goes, and when the window is hidden, closed or goes.
#pragma once

#include <string>

#include "appkit/nswindow.h"

class NSToolTipWindow : public NSWindow {
public:
    // Sized for the text, its top-left corner at the point (screen
    // coordinates, y up); not yet ordered in.
    NSToolTipWindow(const std::u16string& text, NSPoint topLeft);
    const char* className() const override { return "NSToolTipWindow"; }
    bool canBecomeKeyWindow() const override { return false; }
    bool canBecomeMainWindow() const override { return false; }

    const std::u16string& text() const { return shown; }
    // Draws the tooltip into the buffer and shows it.
    void redraw();

    // The tooltip on the screen now: shown with the text below and to the
    // right of the point (screen coordinates, y up), kept on the screen
    // that holds the point; an empty text hides it.
    static void showToolTip(const std::u16string& text, NSPoint mouse);
    static void hideToolTip();
    // The tooltip window on the screen, or null.
    static NSToolTipWindow* current();

    // The mouse is at the point of the window (window coordinates, y up;
    // screen coordinates for the tooltip): the rectangle under it shows
    // its text (the innermost view's, the last added of a view), else the
    // window's tooltip goes.
    static void mouseMovedInWindow(NSWindow* window, NSPoint windowPoint, NSPoint screenPoint);
    // The view whose rectangle is shown (null when none, or when the
    // tooltip was shown directly), and the rectangle's tag.
    static NSView* ownerView();
    static NSInteger ownerTag();
    // Hides the tooltip when it belongs to the view or a view inside it.
    static void hideToolTipOfView(NSView* view);
    // Hides the tooltip when it belongs to a view of the window.
    static void hideToolTipInWindow(NSWindow* window);

    // The room around the text and the offset from the mouse.
    static constexpr int kMargin = 4;
    static constexpr int kMouseOffset = 20;

private:
    std::u16string shown;
};
