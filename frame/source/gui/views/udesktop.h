// UDesktop: the root window of the user interface, one per process. Its own
// view tree stays empty: the top-level windows are not its children, it only
// refers to them (plain pointers, no references). It keeps what belongs to
// the whole application: the window order (front to back), the window the
// mouse is in, the window that tracks the mouse and the active window; the
// keyboard focus view, the focus view saved while the application is
// inactive and a temporary focus view; the current cursor with its owner,
// the cursor stack and the wait cursor; the modal count; the views that want
// idle calls. Windows report to it; it searches them with the window filters,
// broadcasts messages to them, closes them, answers screen geometry and the
// mouse position, and offers IDesktop, IDesktop2 and IDesktop3.
//
// Its own state flags live in the state word of its window part: 0x400 while
// all windows are being closed, 0x1000 when a document window has closed
// (the next idle pass brings the new front document window to front),
// 0x2000 while focus changes are suspended (the window manager restores a
// layout). The desktop's windows share the one tooltip collection
// (gui/views/utooltip.h); a document window coming to the front hides it.
#pragma once

#include <vector>

#include "base/fslotregistry.h"
#include "containers/cmlinkedlist.h"
#include "gui/core/udesktop.h"
#include "gui/views/utooltip.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

class CmContainer;
class CmObjectFilter;
class FNPath;
class UValue;

class UDesktop : public UWindow, public IDesktop3 {
    FCLASS(UDesktop, UWindow)

public:
    // The desktop's flags in its window state word.
    enum DesktopFlags : uint32 {
        kClosingAllWindows = 0x400,
        kDocumentWindowClosed = 0x1000,
        kFocusSuspended = 0x2000,
        // The window manager's two flags while it restores a layout (the
        // first also suspends the focus changes).
        kRestoringLayout = 0x2000,
        kApplyingLayout = 0x4000
    };
    // closeWindowsOfClass closes at most this many windows.
    static constexpr int32 kMaxClassCloses = 1000;
    // The attribute of the desktop that holds the cursor stack.
    static constexpr const char* kCursorStack = "cursorStack";

    // Every field empty; the frame covers the screens when the platform
    // tells them. Becomes the process's desktop.
    UDesktop();
    // Releases the windows still in the order and the cursors it holds; the
    // process has no desktop afterwards.
    ~UDesktop() override;
    UDesktop(const UDesktop&) = delete;
    UDesktop& operator=(const UDesktop&) = delete;

    // The process's desktop, made when there is none yet.
    static UDesktop* instance();
    // The process's desktop, or null.
    static UDesktop* peekInstance() { return current; }
    // Drops the reference of the process's desktop when one exists (the
    // platform-services controller, which made it, when it goes).
    static void releaseInstance();
    // The class factory's create function of the three desktop interfaces:
    // the desktop with one reference added, or null without one.
    static FObject* createDesktopInterface();

    // --- FUnknown, CmObject, UView, UWindow --------------------------------------

    // IDesktop, IDesktop2, IDesktop3 (the IDesktop3 part, one reference
    // added); any other identifier as FObject answers it: not IWindow.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return UWindow::addReference(); }
    int32 dropReference() override { return UWindow::dropReference(); }
    // The broadcast: every window of the order, front to back, that is still
    // in the order when its turn comes. 1.
    int32 handleMessage(FMessage& message) override;
    // A second desktop with the same state and window order; it holds
    // references of its own to the windows and cursors. It starts without
    // focus views, idle views, cursor owner and active, mouse and tracking
    // windows: those tell only this desktop when they go. It does not become
    // the process's desktop.
    CmObject* clone() const override;
    // The application became active (true) or inactive: the focus view is
    // saved and given back. 1.
    bool onActivate(bool active) override;
    // The mouse in screen coordinates.
    bool getMousePosition(UPoint& point) override;
    bool getMousePosition(Point& point);
    // The idle pass: every idle view's onIdle, then the bringing to front of
    // the front document window after a document window closed.
    void onIdle() override;
    bool onDragEnter(const Point&, UDragPack*) override { return true; }
    bool onDragLeave(const Point&, UDragPack*) override { return true; }
    bool onDragOver(const Point& where, UDragPack* pack) override;
    int32 onDrop(const Point& where, UDragPack* pack) override;
    // A new screen for the desktop (no context); the caller owns it.
    UScreen* getScreen(Point& offset) override;
    int32 getWindowType() const override { return kDesktopWindow; }
    bool isRunningModal() override { return modalCount > 0; }
    bool isInModalSession() override { return modalCount > 0; }
    // The desktop's own close request: its controller and every window of
    // the order are asked, nothing is closed.
    bool requestClose() override;
    void closeWindow() override {}
    // The application's focus view (the desktop's own window part has none).
    UView* getFocusView() override { return appFocusView; }
    bool isFocusView(const UView* view) override { return view && view == appFocusView; }
    // Makes the view the focus view through its window; -1 (noFocus())
    // clears the focus silently; null changes nothing.
    void setFocusView(UView* view) override;

    // --- Window order and state ---------------------------------------------------

    // A window opens: it goes to the front of the order; a document window
    // takes nothing from the front document window but its focus.
    void addWindow(UWindow* window);
    // A window closed: it leaves the order and every reference to it. 1.
    bool windowClosed(UWindow* window);
    void bringWindowToFront(UWindow* window);
    void sendWindowToBack(UWindow* window);
    bool isWindowInFrontList(UWindow* window) const;
    // Asks the desktop's controller and every window, then closes them all
    // without asking again; false (nothing closed) when one refused.
    bool closeAllWindows();
    bool isClosingAllWindows() const { return (getWindowState() & kClosingAllWindows) != 0; }
    // Closes the windows of the class one at a time (at most 1000); true when
    // one closed.
    bool closeWindowsOfClass(const char* className);
    void setMouseWindow(UWindow* window);
    UWindow* getMouseWindow() const { return mouseWindow; }
    // The window that sees the mouse alone while a button is held; the
    // window the mouse is in, when another, is told that the mouse left it.
    void setTrackingWindow(UWindow* window);
    UWindow* getTrackingWindow() const { return trackingWindow; }
    // The platform activated (true) or deactivated the window. A popup
    // that closes on deactivation and holds the mouse is deactivated when
    // another window (not one of its own) is activated, and when the
    // program is (onActivate).
    void setActiveWindowEx(UWindow* window, bool active);
    UWindow* getActiveWindow() const { return activeWindow; }
    // Makes the window the active one as it is (null: none), without
    // telling the platform or moving the focus.
    void setActiveWindow(UWindow* window) { activeWindow = window; }
    // A modal run begins (true) or ends.
    void enterModal(bool enter) { modalCount += enter ? 1 : -1; }
    int32 getModalCount() const { return modalCount; }
    // A window goes away: every reference to it is cleared.
    void forgetWindow(UWindow* window);
    // The windows of the order, front first (a copy).
    std::vector<UWindow*> getWindows() const;

    // --- Window searches -------------------------------------------------------------

    UWindow* findWindow(CmObjectFilter& filter) const;
    bool collectWindows(CmObjectFilter& filter, CmContainer& container) const;
    UWindow* findWindowByType(int32 type) const;
    UWindow* findWindowByTitle(const ConstString& title) const;
    UWindow* findWindowByController(IController* controller) const;
    UWindow* findWindowByControllerId(const char* className) const;
    bool collectWindowsByControllerId(const char* className, CmContainer& container) const;
    bool collectWindowsByClass(const char* className, CmContainer& container) const;
    UWindow* findWindowByModel(const char* className, CmObject* model) const;
    UWindow* findWindowByModels(const char* className, CmObject* models) const;
    bool collectWindowsByModel(const char* className, CmObject* model,
                               CmContainer& container) const;
    bool collectWindowsByModels(const char* className, CmObject* models,
                                CmContainer& container) const;
    UWindow* findWindowByDefaultIdAndModel(const char* identifier, CmObject* model) const;
    // The window is the first of its own type in the order.
    bool isFrontWindowOfType(UWindow* window) const;
    bool collectViewsOfClass(const char* className, CmDLinkedList& container, bool deep) const;

    // --- Focus --------------------------------------------------------------------------

    // "Nobody has the focus": all bits set.
    static UView* noFocus() { return reinterpret_cast<UView*>(~uintptr_t(0)); }
    // The window's own focus view becomes the application's focus view.
    void updateFocus(UWindow* window);
    UView* getTemporaryFocusView() const { return temporaryFocusView; }
    void setTemporaryFocusView(UView* view) { temporaryFocusView = view; }
    // The temporary focus view loses the focus, when it lies in the window
    // (any window for null).
    void releaseTemporaryFocus(UWindow* window = nullptr);
    UView* getSavedFocusView() const { return savedFocusView; }
    // Keyboard focus traversal (Tab, arrows).
    virtual bool handleFocusKey(const UKeyCode& key);
    bool advanceFocus(bool forward, bool controlsOnly, int32 mode);
    // Forgets an object that goes away: as the cursor's owner and as a focus
    // view.
    void releaseCursorOwner(const CmObject* object);
    // Forgets a view that goes away (focus, cursor and idle list).
    void forgetView(UView* view);
    // Whether the application is in front, as the controller last said.
    bool isActive() const { return active; }

    // --- Mouse ----------------------------------------------------------------------------

    int32 getMousePositionXY(int32& x, int32& y) override;
    int32 setMousePosition(int32 x, int32 y) override;
    void moveMouseTo(const UPoint& where);
    void showMouseCursor(bool show);
    bool isMouseCursorShown() const { return mouseCursorShown; }
    // The value of the topmost view under the mouse that has one (value and
    // name out); false when none.
    bool findValueUnderMouse(UValue** value, String& name, bool checkHit);
    IValue2* getValueUnderMouse() override;
    int32 getValueUnderMouseEx(IValue2** out, IStringResult* name) override;
    IWindow* getFrontDocumentWindow() override;
    IWindow* getFrontPanelWindow() override;
    // The file paths a drag carries (its objects that are paths); false
    // when it carries none.
    static bool dragPaths(UDragPack* pack, std::vector<FNPath>& paths);
    // Offers dropped paths to the application: true at the first it can open
    // (the drag over the desktop), and the drop itself: 2 when the
    // application opened at least one, else 0.
    bool canOpenDroppedPaths(std::vector<FNPath>& paths);
    int32 openDroppedPaths(std::vector<FNPath>& paths);

    // --- Cursors ----------------------------------------------------------------------------

    using CursorServices = UDesktopCursorServices;
    static inline CursorServices cursorServices;
    // As a cursor: keep the current one (setCursor and pushCursor).
    static UCursor* keepCursor() { return reinterpret_cast<UCursor*>(~uintptr_t(0)); }
    UCursor* getCursor() const { return cursor; }
    CmObject* getCursorOwner() const { return cursorOwner; }
    // Makes the cursor current (null: the default) for its owner and shows
    // it, or "arrow" for null after a cursor; while the wait cursor is up
    // the change is recorded only. keepCursor(): false, nothing changes.
    bool setCursor(UCursor* newCursor, CmObject* owner);
    // On: the given cursor or the one named "wait" (none: nothing). Off: the
    // given cursor is shown, else "arrow".
    void setWaitCursor(bool on, UCursor* with = nullptr);
    bool hasWaitCursor() const { return waitCursor != nullptr; }
    bool isWaitCursor() const { return waitCursor != nullptr; }
    // Shows the current cursor again: the current one, else the wait
    // cursor, else the built-in "arrow".
    void getCurrentPlatformCursor();
    // Saves the current cursor and owner on the cursor stack, then makes the
    // cursor current (keepCursor(): keeps the current one).
    bool pushCursor(UCursor* newCursor, CmObject* owner);
    // The cursor and owner saved last become current again; false when the
    // stack is empty.
    bool popCursor();
    int32 getCursorStackDepth() const;
    // Shows the current cursor; without one the wait cursor; else "arrow".
    void restoreCursor();

    // --- Idle views ----------------------------------------------------------------------

    // True appends the view (no duplicate check), false removes one
    // occurrence.
    void setIdleView(UView* view, bool wants);
    void setWantsIdle(UView* view, bool wants) { setIdleView(view, wants); }
    bool wantsIdle(const UView* view) const;

    // --- Screens ----------------------------------------------------------------------------

    // The platform information service (the platform layer's event handler
    // sets the finder as it starts). Without it every query answers the
    // desktop frame: one screen, index 0.
    static inline IPlatformInfo* (*platformInfo)() = nullptr;
    static inline const FSlot platformInfoSlot{&platformInfo, "UDesktop::platformInfo",
                                               "kestrovan_gui_views",
                                               FSlot::setWhileStarting("kestrovan_mac")};
    const Rect& getDesktopFrame() {
        updateFrame();
        return desktopFrame;
    }
    // The area the windows are kept on when the platform cannot tell
    // (screen coordinates, v down); empty: nothing is constrained.
    void setDesktopFrame(int32 left, int32 top, int32 right, int32 bottom);
    void updateFrame();
    int32 getScreenCount();
    int32 getMainScreenIndex();
    // One screen's rectangle (workArea: the part windows may use); false for
    // a screen the platform does not have.
    bool getScreenRect(int32 index, Rect& rect, bool workArea);
    const Rect& getMainScreenRect();
    const Rect& getMainScreenArea();
    Rect& centerRectOnScreen(Rect& rect);
    // Centres the rectangle, its size kept, on the screen it belongs to:
    // the main screen with fewer than two screens, else the screen holding
    // the largest part of it, else the screen holding its top-left corner,
    // else the main screen. Unchanged when that screen is empty.
    Rect& getScreenRectFor(Rect& rect);
    // The first screen whose rectangle holds the point; 0 when none does.
    int32 findScreenIndex(const Point& point);
    // Moves the rectangle (its size kept) inside the first screen that holds
    // the point, less the inset; false when no screen does.
    bool moveRectOntoScreen(const Point& point, Rect& rect, int32 inset);

    // --- Window changes ----------------------------------------------------------------

    // The windows changed (opened, closed, retitled): counted, and the
    // dependents hear a deferred change 1.
    void signalWindowsChanged() {
        windowChanges++;
        deferChange(1);
    }
    int32 getWindowChanges() const { return windowChanges; }

    // The capture window is the tracking window.
    UWindow* getCaptureWindow() const { return trackingWindow; }
    void setCaptureWindow(UWindow* window) { setTrackingWindow(window); }

private:
    // A desktop that is not the process's (clone).
    struct CloneTag {};
    explicit UDesktop(CloneTag);
    static inline UDesktop* current = nullptr;
    // The desktop that instance() made, kept until it goes.
    static inline UDesktop* made = nullptr;

    static void show(UCursor* shown);
    static UCursor* find(const char* name);
    static void hold(UCursor* held);
    static void release(UCursor* held);
    void showOrArrow(UCursor* shown, bool arrowForNone);
    void dropCursorStack();
    // Asks the window and its child windows whether they may close, without
    // closing them.
    static bool asksToClose(UWindow* window);
    static bool inWindow(UView* view, UWindow* window);
    // The capture window, when it is a popup closing on deactivation, is
    // deactivated unless the window activated (null: another program) is
    // the popup or one of its own.
    void captureLosesActivation(UWindow* activated);

    UView* appFocusView = nullptr;
    UView* savedFocusView = nullptr;
    UView* temporaryFocusView = nullptr;
    UWindow* activeWindow = nullptr;
    UWindow* mouseWindow = nullptr;
    UWindow* trackingWindow = nullptr;
    CmLinkedList windowOrder;
    int32 modalCount = 0;
    UCursor* cursor = nullptr;
    CmObject* cursorOwner = nullptr;
    UCursor* waitCursor = nullptr;
    CmLinkedList idleViews;
    Rect desktopFrame;
    bool mouseCursorShown = true;
    bool active = true;
    int32 windowChanges = 0;
};

}  // namespace Kestrovan
