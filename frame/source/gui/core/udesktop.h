// UDesktop and the tooltip collection: of them, this header holds what the
// view base, the devices and the platform-services controller rely on: the
// keyboard focus view, the list of views that want idle calls and the idle
// operation that calls them, the current cursor, the wait cursor and the
// shown or hidden mouse cursor, the modal count, the activation, the closing
// of all windows, and the tooltip collection's forgetting of a view. One of
// each per process.
//
// Kept in this header so that the view library reaches them without linking
// the application core, which completes the classes in place.
#pragma once

#include <algorithm>
#include <vector>

namespace Kestrovan {

class UView;
class UCursor;
class UWindow;

class UDesktop {
public:
    static UDesktop* instance() {
        static UDesktop desktop;
        return &desktop;
    }
    UView* getFocusView() const { return focusView; }
    void setFocusView(UView* view) { focusView = view; }
    // A view that holds the focus for a while (a text field opened over a
    // control); null when none.
    UView* getTemporaryFocusView() const { return temporaryFocusView; }
    void setTemporaryFocusView(UView* view) { temporaryFocusView = view; }
    void setWantsIdle(UView* view, bool wants) {
        auto found = std::find(idleViews.begin(), idleViews.end(), view);
        if (wants && found == idleViews.end())
            idleViews.push_back(view);
        else if (!wants && found != idleViews.end())
            idleViews.erase(found);
    }
    bool wantsIdle(const UView* view) const {
        return std::find(idleViews.begin(), idleViews.end(), view) != idleViews.end();
    }
    UCursor* getCursor() const { return cursor; }
    void setCursor(UCursor* newCursor, UView* view) {
        cursor = newCursor;
        cursorView = view;
    }
    // The wait cursor: shown while a long operation of the main thread runs.
    bool isWaitCursor() const { return waitCursor; }
    void setWaitCursor(bool on) { waitCursor = on; }
    // The idle operation: onIdle of every view that asked for idle calls, in
    // the order they asked; a view may stop asking meanwhile. A template only
    // so that this header needs no view class.
    template <class View = UView>
    void onIdle() {
        std::vector<UView*> views = idleViews;
        for (UView* view : views)
            if (wantsIdle(view))
                static_cast<View*>(view)->onIdle();
    }
    // The mouse cursor: hidden while not shown.
    bool isMouseCursorShown() const { return mouseCursorShown; }
    void showMouseCursor(bool show) { mouseCursorShown = show; }
    // Modal windows running now: each run enters (true) and leaves (false).
    void enterModal(bool enter) { modalCount += enter ? 1 : (modalCount > 0 ? -1 : 0); }
    int getModalCount() const { return modalCount; }
    // Whether the application is in front, as the controller last said.
    void onActivate(bool activated) { active = activated; }
    bool isActive() const { return active; }
    // Asks every window whether it may close, then closes them all without
    // asking again; false when one refused. The windows belong to the window
    // layer, which sets the closer; without one there is no window to ask.
    // While it runs the desktop is closing all windows.
    bool closeAllWindows() {
        if (!windowCloser)
            return true;
        closingAll = true;
        bool closed = windowCloser();
        closingAll = false;
        return closed;
    }
    bool isClosingAllWindows() const { return closingAll; }
    static inline bool (*windowCloser)() = nullptr;
    // The window that takes all mouse input while a window is moved or a
    // control tracks a click (null for none), and the window that last
    // received a mouse event. Not counted.
    UWindow* getCaptureWindow() const { return captureWindow; }
    void setCaptureWindow(UWindow* window) { captureWindow = window; }
    UWindow* getMouseWindow() const { return mouseWindow; }
    void setMouseWindow(UWindow* window) { mouseWindow = window; }
    // The first open window of the type in the desktop's order; null
    // without one. The window layer, which keeps the windows, sets the
    // finder.
    UWindow* findWindowByType(int type) const {
        return windowFinder ? windowFinder(type) : nullptr;
    }
    static inline UWindow* (*windowFinder)(int type) = nullptr;

    // Forgets a view that goes away (focus and idle list).
    void forgetView(UView* view) {
        setWantsIdle(view, false);
        if (focusView == view)
            focusView = nullptr;
        if (temporaryFocusView == view)
            temporaryFocusView = nullptr;
        if (cursorView == view)
            cursorView = nullptr;
    }

private:
    UView* focusView = nullptr;
    UView* temporaryFocusView = nullptr;
    UView* cursorView = nullptr;
    UWindow* captureWindow = nullptr;
    UWindow* mouseWindow = nullptr;
    UCursor* cursor = nullptr;
    bool waitCursor = false;
    bool mouseCursorShown = true;
    bool active = true;
    bool closingAll = false;
    int modalCount = 0;
    std::vector<UView*> idleViews;
};

class UToolTipCollection {
public:
    // Nothing is shown before the collection exists: nothing to forget or
    // hide.
    static void forgetView(UView*) {}
    static void hide() {}
};

}  // namespace Kestrovan
