// The delegate of every native window of a CocoaWindow and the four window
// classes those windows are made of. The delegate turns the window's
// notifications into framework calls (activation, moves, resizes, zoom,
// miniaturising, closing), constrains live resizing and zooming by the
// framework window's size limits, supplies the one field editor that the
// window's text fields share, and runs an idle pass per tick of a blocking
// modal loop's timer.
#pragma once

#include <vector>

#include "appkit/nswindow.h"
#include "carbon/carbonwindows.h"

class DWQLCocoa1250611512_TextField_FieldEditor;

namespace Kestrovan {
class CocoaWindow;
class UWindow;
}  // namespace Kestrovan

class DWQLCocoa1250611512_WindowDelegate : public NSObject, public NSWindowDelegate {
public:
    // Makes itself the delegate of the window's native window.
    explicit DWQLCocoa1250611512_WindowDelegate(Kestrovan::CocoaWindow* window);
    ~DWQLCocoa1250611512_WindowDelegate() override;
    const char* className() const override { return "DWQLCocoa1250611512_WindowDelegate"; }

    Kestrovan::CocoaWindow* frameworkWindow() const { return window; }

    void windowDidBecomeKey(NSWindow*) override;
    void windowDidBecomeMain(NSWindow*) override;
    void windowDidResignKey(NSWindow*) override;
    void windowDidResignMain(NSWindow*) override;
    // What the framework window's requestClose answers.
    bool windowShouldClose(NSWindow*) override;
    void windowWillClose(NSWindow*) override {}
    void windowDidMove(NSWindow*) override;
    void windowDidResize(NSWindow*) override;
    bool windowShouldZoom(NSWindow*, NSRect) override;
    NSRect windowWillUseStandardFrame(NSWindow*, NSRect defaultFrame) override;
    NSSize windowWillResizeToSize(NSWindow*, NSSize proposed) override;
    void windowDidMiniaturize(NSWindow*) override;
    void windowDidDeminiaturize(NSWindow*) override;
    // The shared field editor for the framework's text fields, rebound to
    // the client's control; null for other clients.
    NSTextView* windowWillReturnFieldEditor(NSWindow*, NSObject* client) override;
    // One idle pass of the platform event handler.
    void onTimer();

    DWQLCocoa1250611512_TextField_FieldEditor* fieldEditor() const { return textFieldFieldEditor; }

private:
    Kestrovan::UWindow* uwindow() const;

    Kestrovan::CocoaWindow* window;
    DWQLCocoa1250611512_TextField_FieldEditor* textFieldFieldEditor = nullptr;
};

// Documents and modal dialogs: may become key; a window of a framework
// window with style 0x200000 is pinned to the modal-panel level.
class DWQLCocoa1250611512_DocumentWindow : public NSWindow {
public:
    using NSWindow::NSWindow;
    const char* className() const override { return "DWQLCocoa1250611512_DocumentWindow"; }
    bool canBecomeKeyWindow() const override { return true; }
    void setLevel(NSInteger level) override;
};

class DWQLCocoa1250611512_FloatingWindow : public NSPanel {
public:
    using NSPanel::NSPanel;
    const char* className() const override { return "DWQLCocoa1250611512_FloatingWindow"; }
    bool canBecomeKeyWindow() const override { return true; }
};

// Popups: work while a modal window runs, and close themselves (through
// their delegate's resign-key) when a menu of the menu bar starts tracking
// or when the user turns to one of the program's Carbon windows, which need
// not take the key: each time the popup becomes key, on the run loop's next
// turn, it watches every visible Carbon window for a mouse-down and for
// moving, sizing, zooming and collapsing, until it is hidden or closed: then
// it takes its handlers off and lets go of the windows.
class DWQLCocoa1250611512_PopupWindow : public NSPanel {
public:
    DWQLCocoa1250611512_PopupWindow(NSRect contentRect, NSUInteger styleMask);
    ~DWQLCocoa1250611512_PopupWindow() override;
    const char* className() const override { return "DWQLCocoa1250611512_PopupWindow"; }
    bool canBecomeKeyWindow() const override { return true; }
    bool worksWhenModal() const override { return true; }
    // Hidden (or closed): the Carbon windows are no longer watched.
    void orderOut() override;
    void menuTrackingStart();
    // The popup became key: the Carbon windows are watched from the next
    // turn of the run loop.
    void didBecomeKey();
    void installCarbonEventHandlers();
    // Any watched event of a Carbon window resigns the popup's key (the
    // window still handles the event).
    static OSStatus popupWindowCarbonEventHandler(EventHandlerCallRef next, EventRef event,
                                                  void* popup);
    // The Carbon windows watched since the popup last became key.
    size_t countWatchedWindows() const { return windowEventHandlers.size(); }

private:
    // A handler on a Carbon window, which is kept until the handler goes.
    struct WatchedWindow {
        WindowRef window;
        EventHandlerRef handler;
    };
    // Takes every handler off its window and lets go of the window.
    void removeCarbonEventHandlers();
    std::vector<WatchedWindow> windowEventHandlers;
};

// Overlays: never key or main; drawn only by the framework.
class DWQLCocoa1250611512_OverlayWindow : public NSWindow {
public:
    using NSWindow::NSWindow;
    const char* className() const override { return "DWQLCocoa1250611512_OverlayWindow"; }
    bool canBecomeKeyWindow() const override { return false; }
    bool canBecomeMainWindow() const override { return false; }
};
