// UWindow: the top-level view, the root of a view tree that lives in one
// native window of the platform layer (an IPlatformWindow, made when the
// window first opens). It carries what makes a view tree a window: a style
// word, a window type, a normal, minimised or maximised state, size limits,
// opacity, an own background and scheme, a menu bar and an outline, the
// keyboard-focus view, child windows, listeners told when it closes, and the
// state it stores in the defaults when it closes and reads back when it
// opens. It reports what happens to it to its controller (IController::
// notify) and posts "closeWindow" and "redrawWindow" to itself.
#pragma once

#include <vector>

#include "base/fslotregistry.h"
#include "coregraphics/cgcontext.h"
#include "gui/graphics/ubrush.h"
#include "gui/views/iplatformwindow.h"
#include "gui/views/iwindow.h"
#include "gui/views/uview.h"

namespace Kestrovan {

class FMessage;
class IController;
class UMenuBar;
class UWindow;

// The object behind a window's platform window, as its screen reaches it:
// its class name ("CocoaWindow") and the lending of its context for drawing
// outside the window's display pass.
class UNativeWindow {
public:
    virtual ~UNativeWindow() = default;
    virtual const char* getNativeClassName() const = 0;
    // The window's context with one graphics state saved, focused on the
    // content view; null when it cannot draw.
    virtual CGContextRef beginWindowDrawing() = 0;
    // Restores the state, unfocuses, and has the window flushed at the next
    // idle pass.
    virtual void endWindowDrawing(CGContextRef context) = 0;
};

class IWindowShape;

class UWindow : public UView {
    FCLASS(UWindow, UView)

public:
    // State word bits.
    enum StateFlags : uint32 {
        kDrawn = 0x1,
        kMaximizeAfterLayout = 0x4,
        kMenuListsDescendants = 0x8,
        kUpdatesDeferred = 0x10,
        kPlaced = 0x20,
        kOwnBackground = 0x40,
        kMoving = 0x80,
        kOpened = 0x100,
        kOpening = 0x200,
        kClosed = 0x400
    };
    // Style bits.
    enum Style : uint32 {
        kSizable = 0x1,
        kMaximize = 0x4,
        kMinimize = 0x8,
        kCloseButton = 0x10,
        kMenu = 0x20,
        kTitle = 0x40,
        kFrame = 0x80,
        kKeepFocus = 0x100,
        kNoErase = 0x200,
        kFocusNavigation = 0x400,
        kSizeGrip = 0x800,
        kRememberSize = 0x1000,
        kRememberPosition = 0x2000,
        kRememberViews = 0x4000,
        kClientMovable = 0x8000,
        kCloseWindowKeys = 0x20000,
        kSystemBackground = 0x40000,  // the system's dialog background
        kFollowsParentActivation = 0x20000000,
        kTransparent = 0x40000000,
        kWindowStyle = 0xfd,
        kPanelStyle = 0xd0,
        kDialogStyle = kSystemBackground | kFrame | kTitle | kMenu | kCloseButton,
        kSkinStyle = 0x8200
    };
    // The window types.
    enum Type : int32 {
        kDocumentWindow = 0,
        kPanel = 1,
        kModalDialog = 2,
        kPopup = 3,
        kDocumentLikeWindow = 4,
        kDesktopWindow = 5,
        kOverlayWindow = 6,
        kChildWindow = 7
    };
    // Window states.
    enum WindowState : int32 { kNormal = 0, kMinimized = 1, kMaximized = 2 };

    // Limits 80 x 20 to 10000 x 10000, opacity 1.0; a scheme override in
    // force is kept for the first opening.
    explicit UWindow(const URect& frame, const char* title = "", uint32 style = 0);
    // An empty frame, style 0 and all limits 0.
    UWindow();
    ~UWindow() override;
    UWindow(const UWindow&) = delete;
    UWindow& operator=(const UWindow&) = delete;
    // A copy of the window with references of its own to what it shares.
    CmObject* clone() const override;

    // FUnknown: IWindow (the window's face, counted with the window), else
    // as the object.
    int32 getInterface(const FUID& iid, void** obj) override;
    // The window's IWindow face, no reference added.
    IWindow* asIWindow() { return &face; }

    // --- CmObject and UView ----------------------------------------------------

    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;
    int32 handleMessage(FMessage& message) override;
    void drawRect(const URect& region) override;
    bool drawBackground(const URect& region) override;
    bool onActivate(bool active) override;
    // Marks the area (window coordinates) of the platform window; false
    // without one and while another window is the exclusive window.
    bool invalidRect(const URect& rect) override;
    bool isOpen() override { return (flags & kOpen) != 0; }
    bool open() override;
    bool close() override;
    UScheme* getScheme() override;
    const UBrush* getBackgroundColor() override;
    void setEnabled(bool enable) override;
    void setTitle(const char16* text) override;
    bool setFrame(const URect& newFrame, bool redraw) override;
    void onMoved() override;
    void onSizeChanged(const URect& oldBounds) override;
    bool canResize(URect& size) override;
    void updateBounds() override;
    UWindow* getWindow() override { return this; }
    bool isWindowOpen() override { return platformWindow != nullptr || headlessOpen; }
    bool isUpdateDeferred() override { return (windowState & kUpdatesDeferred) != 0; }
    // The window's screen (a reference added for the caller), made on first
    // demand when a native window is behind the window; null without one.
    UScreen* getScreen(Point& offset) override;
    Point& localToWindow(Point& p) override {
        p = Point(0, 0);
        return p;
    }

    // --- The window's own operations -------------------------------------------

    // The kind of window; a plain window is a document window.
    virtual int32 getWindowType() const { return kDocumentWindow; }
    virtual bool isRunningModal();
    virtual bool isInModalSession();
    virtual void setDocumentEdited(bool edited);
    // Draws what is invalid at once, unless updates are deferred.
    virtual void updateNow();
    // Closes with the controller's consent (and that of every child
    // window); true when the window closed.
    virtual bool requestClose();
    virtual bool canClose() { return true; }
    virtual void closeWindow();
    // Minimises (true) or restores (false); open child windows follow as
    // childWindowsFollowMinimize says.
    virtual bool minimize(bool on);
    virtual bool maximize(bool on);
    // The process-wide switch that makes every child window follow its
    // parent's minimising and restoring (set by the windows browser); off,
    // only restoring is followed, by children without "minimize".
    static inline bool childWindowsFollowMinimize = false;
    // The frame's top-left, constrained to the desktop.
    virtual void setPosition(const UPoint& topLeft);
    virtual void getPosition(UPoint& out) { out = Point(frame.left, frame.top); }
    virtual void setSize(const UPoint& size);
    virtual void getSize(UPoint& out) { out = Point(bounds.getWidth(), bounds.getHeight()); }
    virtual void setSizeLimits(const URect& limits);
    virtual void getSizeLimits(URect& out) { out = sizeLimits; }
    virtual void setSavedRect(const URect& r) { savedRect = r; }
    virtual void getSavedRect(URect& out) { out = savedRect; }
    virtual void emptyHook() {}
    virtual void centerOnScreen();
    virtual Point& windowToScreen(Point& p);
    virtual bool onSizeStart();
    virtual bool onSizeEnd();
    virtual void toFront();
    virtual bool isFrontWindow();
    // Drops the previous shape, holds the new one and applies it; with
    // null while a shape was set, the plain rectangle is applied once.
    virtual void setShape(IWindowShape* shape);
    IWindowShape* getShape() const { return shape; }
    virtual void setBackgroundColor(const UBrush& brush);
    // The default scheme's colour of the name (a skin colour) goes to the
    // platform window, when it offers IPlatformWindow2; the own background
    // stays. Nothing for a name the scheme does not know.
    void setBackgroundColorByName(const char* name);
    virtual void setOpacity(float opacity);
    // The focus view while it is still in the window's tree.
    virtual UView* getFocusView();
    virtual void setFocusView(UView* view) { focusView = view; }
    virtual bool isFocusView(const UView* view) { return view && view == focusView; }
    virtual bool setMenuBar(UMenuBar* bar);
    // What a window asks of a menu bar (the window only for the entry
    // requests); the menus library fills the handler when it loads.
    enum class MenuBarRequest {
        kInstall,
        kUninstall,
        kAddReference,
        kDropReference,
        kAddWindowEntry,
        kUpdateWindowEntry,
        kRemoveWindowEntry
    };
    using MenuBarHandler = void (*)(UMenuBar* bar, MenuBarRequest request, UWindow* window);
    static inline MenuBarHandler menuBarHandler = nullptr;
    static inline const FSlot menuBarHandlerSlot{&menuBarHandler, "UWindow::menuBarHandler",
                                                 "kestrovan_gui_views",
                                                 FSlot::filledBy("kestrovan_gui_menus")};
    // Adding and removing a child window adds and removes its entry in the
    // Windows menus: in window mode 1 (an application of kind 1) of this
    // window's menu bar and of the ancestors that list their descendants,
    // else of the application's menu bar.
    virtual void addChildWindow(UWindow* child);
    virtual void removeChildWindow(UWindow* child);
    virtual UWindow* getParentWindow() { return parentWindow; }
    virtual const std::vector<UWindow*>& getChildWindows() { return childWindows; }
    virtual void setHelpId(const char* id);
    virtual bool setRepresentedFile(const FPath* path);
    virtual int32 reservedMetric() { return 20; }
    virtual UScheme* getDefaultScheme();
    // The mouse in window coordinates; false when the window cannot tell.
    virtual bool getWindowMousePosition(UPoint& point) { return getMousePosition(point); }
    // The name of the pane that takes the keyboard when the window is
    // entered (its root view hands it over).
    virtual void setEnterTarget(const char* name) { enterTarget.assignText8(name ? name : ""); }
    const String& getEnterTarget() const { return enterTarget; }

    // --- Input -------------------------------------------------------------------

    // Mouse event kinds of handleMouseEvent.
    enum MouseEventKind : int32 {
        kMouseMove = 0,
        kMouseLeave = 1,
        kMouseDown = 2,
        kMouseUp = 3,
        kDragEnter = 4,
        kDragLeave = 5,
        kDragOver = 6
    };
    // A mouse event of the platform window (point in window coordinates);
    // true when it was handled.
    virtual bool handleMouseEvent(int32 kind, const Point& where, int16 buttons, int32 modifiers);
    // Finds the view under the point anew (enter and exit calls); true when
    // a view (or the window) has the mouse.
    virtual bool trackMouseOver(const Point& where);
    virtual void onViewMoved(UView* view);
    virtual void beginMoveTracking(const Point& where);
    virtual void endMoveTracking();
    bool onMouseDown(const Point& where) override;
    bool onMouseUp(const Point& where) override;
    bool onMouseMove(const Point& where) override;
    bool onMouseEnter(const Point&) override { return false; }
    bool onMouseExit(const Point&) override { return true; }
    bool onKeyDown(const UKeyCode& key) override;
    bool onKeyUp(const UKeyCode& key) override;
    // The last mouse position in window coordinates while the mouse is in
    // the window; else the desktop's mouse position made local.
    bool getMousePosition(UPoint& point) override;
    UView* getMouseView() const { return mouseView; }

    // What the layers above lend window input: a view's context menu and
    // the online help (each absent until registered).
    // Builds and shows the view's context menu at the point (the view's
    // window coordinates); true when one was shown.
    static inline bool (*contextMenuShower)(UView* view, const Point& where) = nullptr;
    static inline const FSlot contextMenuShowerSlot{
        &contextMenuShower, "UWindow::contextMenuShower", "kestrovan_gui_views",
        FSlot::filledBy("kestrovan_gui_app")};
    // Shows the online help for a help id; set while the help exists.
    static inline bool (*helpShower)(const char* helpId) = nullptr;
    static inline const FSlot helpShowerSlot{
        &helpShower, "UWindow::helpShower", "kestrovan_gui_views",
        FSlot::optional("the online help fills it while a help map is loaded; the uploader reads "
                        "no help map, so there it stays empty by design")};

    // Asks a window's only child view, a base view, to close its window;
    // filled by the library of the base view.
    static inline void (*baseViewCloser)(UView* baseView) = nullptr;
    static inline const FSlot baseViewCloserSlot{&baseViewCloser, "UWindow::baseViewCloser",
                                                 "kestrovan_gui_views",
                                                 FSlot::filledBy("kestrovan_gui_app")};

    // The operations of IWindow.
    virtual void attachToDesktop();
    virtual void setParentWindow(IWindow* parent);
    virtual void setOpen(bool on);
    // 0, 1 or 2 (others ignored): stored and told to the platform window,
    // without messages.
    virtual void setWindowState(int32 state);
    virtual void bringToFront() { toFront(); }
    virtual const char16* getWindowTitle() { return getTitle(); }
    virtual void setWindowTitle(const char16* text) { setTitle(text); }
    virtual bool askToClose() { return requestClose(); }
    virtual void redrawWindow() { updateNow(); }
    virtual void addCloseListener(ICloseWindowNotification* listener);
    virtual void removeCloseListener(ICloseWindowNotification* listener);
    virtual IValue2* getValueInterface(const char* name);

    // --- Non-virtual operations -------------------------------------------------

    void show(bool modalSession);
    void runModal();
    bool postClose();
    void setPlatformWindow(IPlatformWindow* window);
    IPlatformWindow* getPlatformWindow() const { return platformWindow; }
    void* getNativeWindow();
    bool isMinimized() const { return state == kMinimized; }
    bool isMaximized() const { return state == kMaximized; }
    int32 getState() const { return state; }
    void setMinimized(bool on);
    void setMaximized(bool on);
    void setState(int32 newState);
    void setUpdateDeferred(bool on) { setWindowState(kUpdatesDeferred, on); }
    void setStyleFlag(uint32 bit, bool on);
    void setStyleFlags(uint32 style);
    uint32 getStyle() const { return style; }
    bool hasStyle(uint32 bits) const { return (style & bits) == bits; }
    void setScheme(UScheme* scheme);
    UMenuBar* getMenuBar() const { return menuBar; }
    float getOpacity() const { return opacity; }
    const String& getHelpId() const { return helpId; }
    int32 getStateVersion() const { return stateVersion; }
    void setStateVersion(int32 version) { stateVersion = version; }

    // The controller to which the window reports its messages, no reference
    // added; null without one.
    IController* getController() const { return controller; }
    // Holds a reference to the new controller and drops the old one's; a
    // controller that is the window itself is not stored.
    void setController(IController* newController);
    void setFocusController(IController* newFocus);
    IController* getFocusController() const { return focusController; }
    // The name under which the window stores its state, made on first
    // demand and kept.
    const char* getIdentifier();
    void setIdentifier(const char* name);
    // One window may be the exclusive window: invalidation of the others is
    // ignored while it is set.
    static void setExclusiveWindow(UWindow* window);
    static UWindow* getExclusiveWindow() { return exclusiveWindow; }
    // The window and, recursively, its child windows may close.
    static bool canCloseAll(UWindow* window);
    // The platform window reports the window's frame (screen) and bounds.
    void updateFrameFromPlatform(const URect& newFrame, const URect& newBounds);
    // Pulls a top-left back onto the desktop; true when it moved it.
    bool constrainPosition(UPoint& topLeft);
    // Sends the message (an ID and the "Window" object when withWindow) to
    // the controller and answers its answer; 0 without controller.
    int32 notifyController(const char* id, bool withWindow);
    int32 notifyController(FMessage& message);

    // The windows that exist now, in the order they were made.
    static const std::vector<UWindow*>& getWindowList();

    // The state word (kOpened, kClosed, ...), and its bits set or cleared.
    uint32 getWindowState() const { return windowState; }
    void setWindowState(uint32 bits, bool on) {
        windowState = on ? (windowState | bits) : (windowState & ~bits);
    }
    // Attaches the view tree without a platform window, the desktop or the
    // stored state: for windows that a test draws and drives itself. Nothing
    // appears on the screen; windows of the program open with open.
    void attachHeadless() {
        headlessOpen = true;
        windowState |= kOpened;
        flags |= kOpen;
        attached(nullptr);
    }
    // The object behind the platform window that lends its context to
    // drawing outside the display pass (null: the platform window's own).
    UNativeWindow* getNativeObject() const { return nativeObject; }
    void setNativeObject(UNativeWindow* object) { nativeObject = object; }
    void viewMoved(UView* view) { onViewMoved(view); }
    // A view leaves the window: forgotten as mouse and focus view here and
    // by the desktop.
    void forgetView(UView* view);
    UView* mouseView = nullptr;
    UView* focusView = nullptr;

protected:
    // Copies every field of the window part into a new window of a derived
    // class (its clone), with references of its own to what it shares.
    void copyWindowFields(UWindow* copy) const;
    // Stores the state into the defaults before closing.
    void storeStateBeforeClose();
    // Applies the stored state from the defaults when first opened.
    void applyStoredState();
    // Tells each close listener once (with the window's IWindow) and
    // empties the list.
    void tellCloseListeners();

private:
    // IWindow, forwarding to the window and counted with it.
    class Face : public IWindow {
    public:
        explicit Face(UWindow* window) : window(window) {}
        int32 getInterface(const FUID& iid, void** obj) override {
            return window->getInterface(iid, obj);
        }
        int32 addReference() override { return window->addReference(); }
        int32 dropReference() override { return window->dropReference(); }
        void attachToDesktop() override { window->attachToDesktop(); }
        void setParentWindow(IWindow* parent) override { window->setParentWindow(parent); }
        void setOpen(bool on) override { window->setOpen(on); }
        void setWindowState(int32 state) override { window->setWindowState(state); }
        void bringToFront() override { window->bringToFront(); }
        const char16* getWindowTitle() override { return window->getWindowTitle(); }
        void setWindowTitle(const char16* text) override { window->setWindowTitle(text); }
        bool askToClose() override { return window->askToClose(); }
        void redrawWindow() override { window->redrawWindow(); }
        void addCloseListener(ICloseWindowNotification* l) override { window->addCloseListener(l); }
        void removeCloseListener(ICloseWindowNotification* l) override {
            window->removeCloseListener(l);
        }
        IValue2* getValueInterface(const char* name) override {
            return window->getValueInterface(name);
        }

    private:
        UWindow* window;
    };

    void init();
    UView* soleBaseView();

    // The menu bars whose Windows menus list this window's children.
    std::vector<UMenuBar*> windowsMenuBars();
    static bool isWindowMode1();
    static UMenuBar* applicationMenuBar();
    // Passes the request to the handler; nothing for a null bar.
    static void askMenuBar(UMenuBar* bar, MenuBarRequest request, UWindow* window = nullptr) {
        if (bar && menuBarHandler)
            menuBarHandler(bar, request, window);
    }

    uint32 windowState = 0;
    IPlatformWindow* platformWindow = nullptr;
    IController* controller = nullptr;
    IController* focusController = nullptr;
    URect savedRect;
    URect sizeLimits{80, 20, 10000, 10000};
    UBrush background;
    String helpId;
    String identifier;
    int32 stateVersion = 0;
    UMenuBar* menuBar = nullptr;
    IWindowShape* shape = nullptr;
    uint32 style = 0;
    float opacity = 1.0f;
    int32 state = kNormal;
    UScheme* ownScheme = nullptr;
    std::vector<UWindow*> childWindows;
    UWindow* parentWindow = nullptr;
    std::vector<ICloseWindowNotification*> closeListeners;
    UNativeWindow* nativeObject = nullptr;
    bool headlessOpen = false;
    String enterTarget;
    Face face{this};

    static inline UWindow* exclusiveWindow = nullptr;
};

// Defers the updates of a window for the scope; the end draws once unless
// they were deferred before.
class UpdateDeferral {
public:
    explicit UpdateDeferral(UWindow* window);
    explicit UpdateDeferral(UView* view);
    ~UpdateDeferral();
    UpdateDeferral(const UpdateDeferral&) = delete;
    UpdateDeferral& operator=(const UpdateDeferral&) = delete;

private:
    UWindow* window = nullptr;
    bool wasDeferred = false;
};

}  // namespace Kestrovan
