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
#include <cstdint>
#include <vector>

#include "base/fstring.h"
#include "containers/cmobject.h"
#include "gui/core/iplatformeventhandler.h"
#include "gui/core/iplatforminfo.h"

namespace Kestrovan {

class UView;
class UCursor;
class UPoint;
class UWindow;
class FMessage;

// What the desktop needs of cursors: making one the platform's current
// cursor, finding one by name (no reference added) and counting references.
// The cursor library fills it when it loads; without it cursors are
// recorded but neither counted nor shown.
struct UDesktopCursorServices {
    void (*show)(UCursor* cursor) = nullptr;
    UCursor* (*find)(const char* name) = nullptr;
    void (*reference)(UCursor* cursor, bool add) = nullptr;
};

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
    using CursorServices = UDesktopCursorServices;
    static inline CursorServices cursorServices;
    // As a cursor: keep the current one (setCursor and pushCursor).
    static UCursor* keepCursor() { return reinterpret_cast<UCursor*>(~uintptr_t(0)); }

    // The cursor that the views asked for (the desktop holds a reference)
    // and who set it.
    UCursor* getCursor() const { return cursor; }
    UView* getCursorOwner() const { return cursorView; }
    // Makes the cursor current (null: the default) for its owner and shows
    // it, or "arrow" for null after a cursor; while the wait cursor is up
    // the change is recorded only. keepCursor(): false, nothing changes.
    bool setCursor(UCursor* newCursor, UView* owner) {
        if (newCursor == keepCursor())
            return false;
        UCursor* old = cursor;
        hold(newCursor);
        cursor = newCursor;
        cursorView = newCursor ? owner : nullptr;
        if (!waitCursor)
            showOrArrow(newCursor, old != nullptr);
        release(old);
        return true;
    }
    // The wait cursor: shown while a long operation of the main thread runs.
    // On: the given cursor or the one named "wait" (none: nothing). Off: the
    // given cursor is shown, else "arrow"; the current one is not re-shown.
    bool isWaitCursor() const { return waitCursor != nullptr; }
    bool hasWaitCursor() const { return waitCursor != nullptr; }
    void setWaitCursor(bool on, UCursor* with = nullptr) {
        if (on == (waitCursor != nullptr))
            return;
        if (on) {
            UCursor* wait = with ? with : find("wait");
            if (!wait)
                return;
            hold(wait);
            waitCursor = wait;
            show(wait);
            return;
        }
        UCursor* old = waitCursor;
        waitCursor = nullptr;
        release(old);
        showOrArrow(with, true);
    }
    // Saves the current cursor and owner on the cursor stack, then makes the
    // cursor current as setCursor does (keepCursor(): keeps the current one).
    bool pushCursor(UCursor* newCursor, UView* owner) {
        hold(cursor);
        cursorStack.push_back({cursor, cursorView});
        if (newCursor != keepCursor())
            setCursor(newCursor, owner);
        return true;
    }
    // The cursor and owner saved last become current again (shown unless the
    // wait cursor is up, "arrow" for none after a cursor); false when the
    // stack is empty.
    bool popCursor() {
        if (cursorStack.empty())
            return false;
        SavedCursor saved = cursorStack.back();
        cursorStack.pop_back();
        UCursor* old = cursor;
        cursor = saved.cursor;  // the entry's reference passes on
        cursorView = saved.owner;
        if (!waitCursor)
            showOrArrow(cursor, old != nullptr);
        release(old);
        return true;
    }
    int32 getCursorStackDepth() const { return int32(cursorStack.size()); }
    // Shows the current cursor; without one the wait cursor; else "arrow".
    void restoreCursor() {
        if (cursor)
            show(cursor);
        else if (waitCursor)
            show(waitCursor);
        else
            show(find("arrow"));
    }
    // Forgets an object that goes away: as the cursor's owner (the cursor
    // is dropped and, unless the wait cursor is up, "arrow" shown) and as a
    // focus view.
    void releaseCursorOwner(const void* object) {
        if (object && object == cursorView) {
            UCursor* old = cursor;
            cursor = nullptr;
            cursorView = nullptr;
            if (old && !waitCursor)
                show(find("arrow"));
            release(old);
        }
        if (object == focusView)
            focusView = nullptr;
        if (object == savedFocusView)
            savedFocusView = nullptr;
        if (object == temporaryFocusView)
            temporaryFocusView = nullptr;
    }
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

    // The windows the desktop knows (plain pointers), front first: a window
    // enters when it first opens and leaves when it closes.
    void addWindow(UView* window) {
        if (std::find(windows.begin(), windows.end(), window) == windows.end())
            windows.insert(windows.begin(), window);
    }
    void windowClosed(UView* window) { std::erase(windows, window); }
    void moveWindowToBack(UView* window) {
        if (std::find(windows.begin(), windows.end(), window) == windows.end())
            return;
        std::erase(windows, window);
        windows.push_back(window);
    }
    void moveWindowToFront(UView* window) {
        std::erase(windows, window);
        windows.insert(windows.begin(), window);
    }
    const std::vector<UView*>& getWindows() const { return windows; }
    // The desktop's state bits: 0x2000 and 0x4000 while the window manager
    // restores a layout.
    enum StateBits : unsigned { kRestoringLayout = 0x2000, kApplyingLayout = 0x4000 };
    unsigned getState() const { return desktopState; }
    void setState(unsigned bits, bool on) {
        desktopState = on ? (desktopState | bits) : (desktopState & ~bits);
    }
    // The active window and the window under the mouse (plain pointers).
    void setActiveWindowEx(UView* window, bool active) {
        if (active)
            activeWindow = window;
        else if (activeWindow == window)
            activeWindow = nullptr;
    }
    UView* getActiveWindow() const { return activeWindow; }
    // Forgets a window that goes away (active, mouse window and list).
    void forgetWindow(UView* window) {
        if (activeWindow == window)
            activeWindow = nullptr;
        if (static_cast<void*>(mouseWindow) == window)
            mouseWindow = nullptr;
        if (static_cast<void*>(captureWindow) == window)
            captureWindow = nullptr;
        windowClosed(window);
    }
    // A focus taken for a moment (a pop-up's) goes back; the window's focus
    // view becomes the keyboard focus.
    void releaseTemporaryFocus() {}
    void updateFocus(UView* view) { focusView = view; }
    // The windows changed (opened, closed, retitled): the count of changes
    // stands in for the desktop's change signal until its dependents exist.
    void signalWindowsChanged() { windowChanges++; }
    int getWindowChanges() const { return windowChanges; }
    // The mouse in screen coordinates: through the window the mouse is in
    // when it can tell, else from the platform's event handler; false when
    // neither can. A template only so that this header needs no view class.
    template <class View = UView, class ViewPoint = UPoint>
    bool getMousePosition(Point& point) {
        if (mouseWindow) {
            View* window = mouseWindow;
            ViewPoint inside;
            if (window->getMousePosition(inside)) {
                Point screen(inside.h, inside.v);
                window->localToScreenPoint(screen);
                point = screen;
                return true;
            }
        }
        IPlatformEventHandler* handler = getPlatformEventHandler();
        return handler && handler->getMouseLocation(point);
    }

    // Screens, from the platform information service (the platform layer
    // sets the finder; its answer is not counted). Without the service every
    // query answers the desktop frame: one screen, index 0.
    static inline IPlatformInfo* (*platformInfo)() = nullptr;
    // The rectangle covering the screens, taken anew from the platform when
    // it answers.
    const Rect& getDesktopFrame() {
        updateFrame();
        return desktopFrame;
    }
    // The area windows are kept on when the platform cannot tell (screen
    // coordinates, v down); empty means nothing is constrained.
    void setDesktopFrame(int32 left, int32 top, int32 right, int32 bottom) {
        desktopFrame = Rect(left, top, right, bottom);
    }
    void updateFrame() {
        IPlatformInfo* info = platformInfo ? platformInfo() : nullptr;
        Rect covering;
        if (info && info->getDesktopRect(covering))
            desktopFrame = covering;
    }
    int32 getScreenCount() {
        IPlatformInfo* info = platformInfo ? platformInfo() : nullptr;
        return info ? info->getScreenCount() : 1;
    }
    int32 getMainScreenIndex() {
        IPlatformInfo* info = platformInfo ? platformInfo() : nullptr;
        return info ? info->getMainScreenIndex() : 0;
    }
    // One screen's rectangle (workArea: the part windows may use); false for
    // a screen the platform does not have.
    bool getScreenRect(int32 index, Rect& rect, bool workArea) {
        IPlatformInfo* info = platformInfo ? platformInfo() : nullptr;
        if (!info) {
            rect = getDesktopFrame();
            return true;
        }
        return info->getScreenRect(index, workArea, rect);
    }
    const Rect& getMainScreenRect() {
        static Rect mainRect;
        if (!getScreenRect(getMainScreenIndex(), mainRect, false))
            mainRect = getDesktopFrame();
        return mainRect;
    }
    // The main screen's rectangle; with two or more screens the part of it
    // that the screen at the main index shares, unless that is less than 100
    // wide.
    const Rect& getMainScreenArea() {
        static Rect area;
        area = getMainScreenRect();
        Rect screen;
        if (getScreenCount() >= 2 && getScreenRect(getMainScreenIndex(), screen, false)) {
            Rect shared;
            if (area.intersectInto(screen, shared) && shared.getWidth() >= 100)
                area = shared;
        }
        return area;
    }
    // Centres the rectangle (its size kept) on the main screen.
    Rect& centerRectOnScreen(Rect& rect) {
        Rect screen = getMainScreenRect();
        if (getScreenCount() >= 2)
            getScreenRect(getMainScreenIndex(), screen, false);
        rect.center(screen);
        return rect;
    }
    // The first screen whose rectangle holds the point; 0 when none does.
    int32 findScreenIndex(const Point& point) {
        int32 count = getScreenCount();
        for (int32 i = 0; i < count; i++) {
            Rect screen;
            if (getScreenRect(i, screen, false) && screen.containsPoint(point))
                return i;
        }
        return 0;
    }
    // Moves the rectangle (its size kept) inside the first screen that holds
    // the point, less the inset on every side; false when no screen does.
    bool moveRectOntoScreen(const Point& point, Rect& rect, int32 inset) {
        int32 count = getScreenCount();
        for (int32 i = 0; i < count; i++) {
            Rect screen;
            if (!getScreenRect(i, screen, false) || !screen.containsPoint(point))
                continue;
            screen.inset(inset);
            rect.moveInside(screen);
            return true;
        }
        return false;
    }

    // Forgets a view that goes away (focus and idle list).
    void forgetView(UView* view) {
        setWantsIdle(view, false);
        releaseCursorOwner(view);
    }

private:
    struct SavedCursor {
        UCursor* cursor;
        UView* owner;
    };
    static UCursor* find(const char* name) {
        return cursorServices.find ? cursorServices.find(name) : nullptr;
    }
    static void show(UCursor* shown) {
        if (shown && cursorServices.show)
            cursorServices.show(shown);
    }
    void showOrArrow(UCursor* shown, bool arrowForNone) {
        if (shown)
            show(shown);
        else if (arrowForNone)
            show(find("arrow"));
    }
    static void hold(UCursor* held) {
        if (held && cursorServices.reference)
            cursorServices.reference(held, true);
    }
    static void release(UCursor* held) {
        if (held && cursorServices.reference)
            cursorServices.reference(held, false);
    }

    Rect desktopFrame;
    UView* focusView = nullptr;
    UView* savedFocusView = nullptr;
    UView* temporaryFocusView = nullptr;
    UView* cursorView = nullptr;
    UWindow* captureWindow = nullptr;
    UWindow* mouseWindow = nullptr;
    UCursor* cursor = nullptr;
    UCursor* waitCursor = nullptr;
    std::vector<SavedCursor> cursorStack;
    bool mouseCursorShown = true;
    bool active = true;
    bool closingAll = false;
    int modalCount = 0;
    std::vector<UView*> idleViews;
    std::vector<UView*> windows;
    unsigned desktopState = 0;
    UView* activeWindow = nullptr;
    int windowChanges = 0;
};

// The tooltip collection: one per process; the view library implements it
// (gui/views/utooltip.cpp), where the tooltip displays live too.
// A window's native tooltips, as its platform window offers them.
class IPlatformToolTips : public FUnknown {
public:
    static constexpr FUID iid{0x3C7E21A4, 0x9B5D4F08, 0xA6E1730D, 0x52F8C4B9};

    virtual void updateToolTips(UView* view, const char16* text) = 0;
    virtual void removeToolTips(UView* view) = 0;

protected:
    ~IPlatformToolTips() = default;
};

class IToolTipDisplay {
public:
    virtual ~IToolTipDisplay() = default;
    // The point in the window's coordinates.
    virtual void show(UWindow* window, const Point& where, UView* view) = 0;
    virtual void hide() = 0;
};

class UToolTipCollection : public CmObject {
    FCLASS(UToolTipCollection, CmObject)

public:
    // Mode bits: the native tooltip, the displays.
    enum Mode : int32 { kNative = 1, kDisplays = 2 };

    UToolTipCollection() = default;
    UToolTipCollection(const UToolTipCollection&) = delete;
    UToolTipCollection& operator=(const UToolTipCollection&) = delete;

    // The one collection of the process.
    static UToolTipCollection* instance();

    static void setEnabled(bool enabled);
    static bool isEnabled();

    // Shows the tooltip of the view under the point (window coordinates).
    // 1.
    int32 update(UWindow* window, const Point& where);
    // Removes the tooltip shown (of the one collection). 1.
    static int32 hide();
    // A view goes away: its tooltip is hidden when shown, and displays
    // tracking it stop.
    static void forgetView(UView* view);
    // The innermost open view under the point that has a tooltip, or null.
    static UView* findToolTipView(UWindow* window, const Point& where);
    // The view's tooltip text at the point (window coordinates); empty
    // without a view.
    static void getToolTipText(UView* view, const Point& where, String& text);
    // Tells the displays about the tooltip view under the mouse.
    void notifyDisplaysAtMouse(UWindow* window);

    UView* getView() const { return view; }
    const String& getText() const { return text; }
    int32 getModes() const { return modes; }
    void setModes(int32 bits) { modes = bits; }
    void addDisplay(IToolTipDisplay* display) { displays.push_back(display); }
    void removeDisplay(IToolTipDisplay* display);

    // Answers 0 to every message.
    int32 handleMessage(FMessage&) override { return 0; }
    // The collection is one of a kind.
    CmObject* clone() const override { return nullptr; }

    // The native tooltips of a window (one reference for the caller), or
    // null; the platform layer sets the finder.
    static inline IPlatformToolTips* (*toolTipsOf)(UWindow* window) = nullptr;

private:
    UView* view = nullptr;
    String text;
    int32 modes = kNative | kDisplays;
    std::vector<IToolTipDisplay*> displays;
};

}  // namespace Kestrovan
