// The window of a tooltip: a small borderless window (override-redirect on
// X11) that shows a text on a pale yellow ground with a grey border, one
// line per line of the text, below and to the right of the mouse and kept
// on the screen. The application shows one tooltip at a time: showing
// another replaces it.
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

    // The room around the text and the offset from the mouse.
    static constexpr int kMargin = 4;
    static constexpr int kMouseOffset = 20;

private:
    std::u16string shown;
};
